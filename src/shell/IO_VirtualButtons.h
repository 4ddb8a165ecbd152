// The table of virtual buttons: 128 slots of rectangles in GUI coordinates
// that each stand for a key or a mouse button, and their drawing. Made at
// start-up, emptied at every room end, released at input shutdown, and
// carried in a saved game as the input block. Main thread only.
#pragma once

#include <cstdint>

class IBuffer;
class IniFile;

struct VirtualButton {
    int16_t flags = 0;  // kVirtualButtonInUse, kVirtualButtonShown; 0: free
    int16_t id = 0;     // the slot's index; the handle is id + 1
    int32_t x = 0, y = 0, right = 0, bottom = 0, w = 0, h = 0;
    int32_t u = 0, v = 0;
    int32_t key = 0;     // key code 0-255; 0: the mouse button below
    int32_t button = 0;  // 1 left, 2 right, 3 middle
};

constexpr int32_t kVirtualButtonSlots = 128;
constexpr int16_t kVirtualButtonInUse = 1;
constexpr int16_t kVirtualButtonShown = 2;
// The first value of the input block of a saved game.
constexpr int32_t kVirtualButtonSaveFormat = 851;

// A new table of free slots, each with its index as id.
void IO_CreateVirtualButtons();
void IO_ReleaseVirtualButtons();
int32_t IO_VirtualButtonCount();
// The slot, or null without a table or outside it.
VirtualButton* IO_GetVirtualButton(int32_t slot);
// The first free slot, -1 when every slot is used.
int32_t IO_FindFreeVirtualButton();
void IO_DeleteVirtualButton(int32_t slot);
void IO_ClearVirtualButtons();

// Fills free slots with the buttons that options.ini describes: section
// IO_VIRTUAL_BUTTONS gives NUM_BUTTONS, each section IO_BUTTON_<i> a button's
// X, Y, W, H, U, V, its KEY (a VK_ constant's name, or a character) and its
// BUTTON (an MB_ constant's name). They are in use, not shown.
void IO_ReadVirtualButtonsIni(const IniFile& ini);
// The TEXTURE text of options.ini's button section; kept, not used.
const char* IO_VirtualButtonsTexture();

// Turns the touch points that lie inside buttons into their key's (or mouse
// button's) pressed, held and released flags, consuming the points; once per
// live sampling.
void IO_UpdateVirtualButtons();

// Draws every shown button as an opaque white rectangle over the finished
// frame, in window pixels: GUI coordinates scaled onto the window inside the
// application surface's margins. Nothing when no button is shown.
void IO_DrawVirtualButtons();

// The input block: 851, the slot count, and twelve values a slot.
void IO_SaveVirtualButtons(IBuffer* buffer);
// Reads the block back whole or not at all: false, and the table as it was,
// when the block is not of this format, names more slots than a table holds,
// gives a key an id other than its slot's, or does not lie within the buffer.
bool IO_LoadVirtualButtons(IBuffer* buffer);

// virtual_key_add, virtual_key_delete, virtual_key_show, virtual_key_hide
// and their older names.
void Function_VirtualKey_Register();
