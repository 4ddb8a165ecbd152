// The window layer on SDL: a PlatformWindow is an SDL window made with the GL
// flag. Every window holds a start of the video subsystem; the cursors live
// while a window does.
#include "platform/Platform_Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Platform_Text.h"
#include "platform/sdl/Platform_VideoSDL.h"

namespace {

// Holds the text of the last failed create; Platform_Window_LastError hands out a pointer into it,
// so that pointer lasts only until the string next changes.
std::string s_lastError;
PlatformWindowHandler s_handler = nullptr;
// Counts live windows. The step from 0 to 1 loads the cursors and the step back to 0 frees them,
// so a create and a destroy must each change it exactly once.
int s_windowCount = 0;
// Indexed by the kPlatformCursor numbers. A slot is null while no window lives, for the "none"
// cursor, and where SDL could not make the shape.
SDL_Cursor* s_cursors[kPlatformCursorCount] = {};
// Outlives the windows: a cursor chosen before the first window exists is remembered here and
// applied once that window is made.
int s_currentCursor = kPlatformCursorArrow;

// The largest client size the limits can name; "no maximum" is this.
constexpr int kNoMaximum = 16384;

// A PlatformWindow is only another name for the SDL pointer. No wrapper object stands behind it,
// so nothing can be stored per window through this type.
SDL_Window* ToSDL(PlatformWindow* window)
{
    return reinterpret_cast<SDL_Window*>(window);
}

PlatformWindow* FromSDL(SDL_Window* window)
{
    return reinterpret_cast<PlatformWindow*>(window);
}

// Virtual-key numbers of the keys the game can test. Letters and digits are
// their upper-case ASCII codes; the punctuation keys take the numbers of the
// US layout's keys.
int VirtualKey(SDL_Keycode key, bool& extended)
{
    extended = false;
    // SDL's letter keycodes are lower-case ASCII, so SDLK_c gives 65 + 2 = 67, the code of 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + int(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + int(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + int(key - SDLK_F1);
    // F13 to F24 need a range of their own because SDL's keycodes do not run on from F12 to F13,
    // while the numbers returned do: F12 is 123 and F13 is 124.
    if (key >= SDLK_F13 && key <= SDLK_F24) return 124 + int(key - SDLK_F13);
    // SDL places keypad 0 after keypad 9, so only 1 to 9 fit this range (keypad 5 gives 101) and 0
    // has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + int(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_CLEAR: return 12;
    case SDLK_RETURN: return 13;
    // Shares 13 with the main Return key; the extended flag is all that tells the two apart.
    case SDLK_KP_ENTER: extended = true; return 13;
    case SDLK_LSHIFT: return 16;
    // Both shifts give 16 with no extended flag, so a caller cannot tell left from right here;
    // Platform_Input_KeyDown does that by scancode.
    case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: return 17;
    case SDLK_RCTRL: extended = true; return 17;
    case SDLK_LALT: return 18;
    case SDLK_RALT: extended = true; return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: extended = true; return 33;
    case SDLK_PAGEDOWN: extended = true; return 34;
    case SDLK_END: extended = true; return 35;
    case SDLK_HOME: extended = true; return 36;
    case SDLK_LEFT: extended = true; return 37;
    case SDLK_UP: extended = true; return 38;
    case SDLK_RIGHT: extended = true; return 39;
    case SDLK_DOWN: extended = true; return 40;
    case SDLK_PRINTSCREEN: extended = true; return 44;
    case SDLK_INSERT: extended = true; return 45;
    case SDLK_DELETE: extended = true; return 46;
    case SDLK_HELP: return 47;
    case SDLK_LGUI: extended = true; return 91;
    case SDLK_RGUI: extended = true; return 92;
    case SDLK_APPLICATION: extended = true; return 93;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: extended = true; return 111;
    case SDLK_NUMLOCKCLEAR: extended = true; return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    // 0 stands for "no number": Translate drops key events that get it.
    default: return 0;
    }
}

// Each KMOD mask covers the left and the right key, so either one sets the bit.
int ModifierBits(Uint16 mod)
{
    int bits = 0;
    if (mod & KMOD_SHIFT) bits |= kPlatformModShift;
    if (mod & KMOD_ALT) bits |= kPlatformModAlt;
    if (mod & KMOD_CTRL) bits |= kPlatformModCtrl;
    return bits;
}

// SDL numbers the middle button 2 and the right 3; the window's are the other
// way round.
int Button(Uint8 button)
{
    // Buttons past these three, such as the side buttons, give 0, and Translate then sends no
    // message.
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

// The inverse of Button for test events; a number other than 2 or 3 becomes the left button.
Uint8 SDLButton(int button)
{
    return button == 2 ? SDL_BUTTON_RIGHT : button == 3 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
}

// The handler runs at once, inside the event pump. With no handler set the message is dropped, not
// kept for later.
void Deliver(const PlatformWindowMessage& message)
{
    if (s_handler) s_handler(message);
}

// The keys whose press also types a control character; text input leaves
// them out, the keyboard string needs them (backspace above all).
uint16_t ControlCharacter(SDL_Keycode key)
{
    switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: return 0;
    }
}

// Turns one SDL event into zero or more window messages. SDL_GetWindowFromID gives null for an id
// it no longer knows, for example when a handler destroyed the window while later events were
// still queued, so a handler must accept a null window.
void Translate(const SDL_Event& e)
{
    PlatformWindowMessage m;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        m.event = e.type == SDL_KEYDOWN ? PlatformWindowEvent::KeyDown : PlatformWindowEvent::KeyUp;
        m.window = FromSDL(SDL_GetWindowFromID(e.key.windowID));
        m.key = VirtualKey(e.key.keysym.sym, m.extended);
        m.repeat = e.key.repeat != 0;
        m.modifiers = ModifierBits(e.key.keysym.mod);
        // Keys without a number stop here, before the control character is looked up. None is lost
        // by that, since the keys in ControlCharacter all have a number.
        if (m.key == 0) return;
        Deliver(m);
        // KeyDown goes out first and Char second, and auto-repeated presses pass here too, so a
        // held backspace keeps sending character 8. Releases type nothing.
        const uint16_t control = e.type == SDL_KEYDOWN ? ControlCharacter(e.key.keysym.sym) : 0;
        if (control != 0) {
            // The same message is sent again with only the event and character changed, so this
            // Char still carries the key, modifiers and repeat flag. Chars from SDL_TEXTINPUT do
            // not.
            m.event = PlatformWindowEvent::Char;
            m.character = control;
            Deliver(m);
        }
        return;
    }
    case SDL_TEXTINPUT: {
        m.event = PlatformWindowEvent::Char;
        m.window = FromSDL(SDL_GetWindowFromID(e.text.windowID));
        const std::u16string units = Platform_Utf8ToUtf16(e.text.text);
        // One message goes out per UTF-16 unit, so a character beyond the 16-bit range arrives as
        // two: U+1F600 comes as D83D and then DE00, and the receiver has to join them.
        for (char16_t unit : units) {
            m.character = uint16_t(unit);
            Deliver(m);
        }
        return;
    }
    case SDL_MOUSEMOTION:
        m.event = PlatformWindowEvent::MouseMove;
        m.window = FromSDL(SDL_GetWindowFromID(e.motion.windowID));
        m.x = e.motion.x;
        m.y = e.motion.y;
        Deliver(m);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        m.event = e.type == SDL_MOUSEBUTTONDOWN ? PlatformWindowEvent::MouseDown : PlatformWindowEvent::MouseUp;
        m.window = FromSDL(SDL_GetWindowFromID(e.button.windowID));
        m.button = Button(e.button.button);
        m.x = e.button.x;
        m.y = e.button.y;
        if (m.button != 0) Deliver(m);
        return;
    case SDL_MOUSEWHEEL: {
        m.event = PlatformWindowEvent::MouseWheel;
        m.window = FromSDL(SDL_GetWindowFromID(e.wheel.windowID));
        int y = e.wheel.y;
        // A flipped wheel event has its sign reversed (natural scrolling). Undoing that makes a
        // positive delta mean the same direction on each setup.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        // One notch counts 120, so two notches away from the user give 240.
        m.wheelDelta = y * 120;
        // Position and held buttons are read from SDL's current mouse state, not from the event,
        // so they are those of the moment the event is handled.
        const Uint32 buttons = SDL_GetMouseState(&m.x, &m.y);
        // The button bits are added to the keyboard bits in the same field, which only wheel
        // messages do here.
        m.modifiers = ModifierBits(Uint16(SDL_GetModState()));
        if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) m.modifiers |= kPlatformModLeftButton;
        if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) m.modifiers |= kPlatformModRightButton;
        if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) m.modifiers |= kPlatformModMiddleButton;
        Deliver(m);
        return;
    }
    case SDL_WINDOWEVENT:
        m.window = FromSDL(SDL_GetWindowFromID(e.window.windowID));
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m.event = PlatformWindowEvent::Size;
            // The event's own numbers go in first. The call below may replace them, and its result
            // is ignored, so they stand when it leaves them alone.
            m.width = e.window.data1;
            m.height = e.window.data2;
            // A full-screen window: the size the server has given it, not the
            // desktop's size the library assumes as soon as it is asked.
            Platform_SDL_FullScreenServerSize(SDL_GetWindowFromID(e.window.windowID), m.width, m.height);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m.event = PlatformWindowEvent::Size;
            // A minimise is sent as a Size message with no width or height filled in; the receiver
            // must test this flag before using the size.
            m.minimised = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m.event = PlatformWindowEvent::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m.event = PlatformWindowEvent::FocusLost; break;
        case SDL_WINDOWEVENT_CLOSE: m.event = PlatformWindowEvent::Close; break;
        // Other window events, such as moves and exposes, are dropped here before Deliver is
        // reached.
        default: return;
        }
        Deliver(m);
        return;
    case SDL_QUIT:
        // Quit belongs to no window, so the window field keeps its default.
        m.event = PlatformWindowEvent::Quit;
        Deliver(m);
        return;
    default:
        return;
    }
}

void LoadCursors()
{
    // The order must follow the kPlatformCursor numbers, since the index is the cursor number. The
    // "none" entry only keeps the later ones in place and is never created.
    static const SDL_SystemCursor kTable[kPlatformCursorCount] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR,
        SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_ARROW,
        SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
        SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_SIZEALL,
    };
    for (int i = 0; i < kPlatformCursorCount; ++i)
        if (i != kPlatformCursorNone) s_cursors[i] = SDL_CreateSystemCursor(kTable[i]);
}

void FreeCursors()
{
    for (SDL_Cursor*& cursor : s_cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        // Clearing the slot matters because ApplyCursor tests it: a stale pointer would be handed
        // to SDL after the free.
        cursor = nullptr;
    }
}

void ApplyCursor()
{
    // Without a window there are no cursors loaded; the choice waits in s_currentCursor.
    if (s_windowCount == 0) return;
    if (s_currentCursor == kPlatformCursorNone) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // A shape that could not be made leaves the previous cursor in use, but the pointer is still
    // shown again in case "none" had hidden it.
    if (s_cursors[s_currentCursor]) SDL_SetCursor(s_cursors[s_currentCursor]);
    SDL_ShowCursor(SDL_ENABLE);
}

} // namespace

PlatformWindow* Platform_Window_Create(const PlatformWindowDesc& desc)
{
    // From here on this call holds one start of the video subsystem. It must be given back on
    // failure below, or later by Platform_Window_Destroy.
    if (!Platform_SDL_StartVideo(s_lastError)) return nullptr;
    // Some video drivers fix the window's buffers when it is made.
    Platform_SDL_SetGLAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // The cast is needed because SDL's centring value is an unsigned constant while positions are
    // signed.
    const int x = desc.centred ? int(SDL_WINDOWPOS_CENTERED) : desc.x;
    const int y = desc.centred ? int(SDL_WINDOWPOS_CENTERED) : desc.y;
    // A width or height of 0 or less is raised to 1, so a caller may leave the size unset.
    SDL_Window* window = SDL_CreateWindow("", x, y, std::max(desc.width, 1), std::max(desc.height, 1), flags);
    if (!window) {
        // The error text is copied before the subsystem is released, since shutting down may
        // change what SDL_GetError returns.
        s_lastError = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Platform_SDL_NoteSurfaceSize(window);
    // The count is raised before ApplyCursor runs, because that function does nothing while the
    // count is 0.
    if (s_windowCount++ == 0) {
        LoadCursors();
        ApplyCursor();
    }
    // Typed characters arrive as SDL_TEXTINPUT only while text input is on; without it just the
    // control characters would reach the handler.
    SDL_StartTextInput();
    return FromSDL(window);
}

void Platform_Window_Destroy(PlatformWindow* window)
{
    if (!window) return;
    // The window goes first, then the cursors, and the start of video last, since both of the
    // others belong to the running video subsystem.
    SDL_DestroyWindow(ToSDL(window));
    if (--s_windowCount == 0) {
        FreeCursors();
        // Events of the window that is gone must not reach the next one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Balances the start taken in Platform_Window_Create; it is reached once per destroyed window,
    // not just for the last.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* Platform_Window_LastError()
{
    return s_lastError.c_str();
}

void Platform_Window_Show(PlatformWindow* window)
{
    if (window) SDL_ShowWindow(ToSDL(window));
}

void Platform_Window_Raise(PlatformWindow* window)
{
    if (window) SDL_RaiseWindow(ToSDL(window));
}

void Platform_Window_SetTitle(PlatformWindow* window, const char* utf8)
{
    if (window) SDL_SetWindowTitle(ToSDL(window), utf8 ? utf8 : "");
}

bool Platform_Window_GetClientSize(PlatformWindow* window, int& width, int& height)
{
    // The outputs are zeroed first, so a null window leaves 0 by 0 along with the false result.
    width = height = 0;
    if (!window) return false;
    if (!Platform_SDL_FullScreenServerSize(ToSDL(window), width, height))
        SDL_GetWindowSize(ToSDL(window), &width, &height);
    return true;
}

void Platform_Window_SetClientSize(PlatformWindow* window, int width, int height)
{
    // A size with a zero or negative side is ignored and the window keeps the one it has.
    if (window && width > 0 && height > 0) SDL_SetWindowSize(ToSDL(window), width, height);
}

bool Platform_Window_GetPosition(PlatformWindow* window, int& x, int& y)
{
    x = y = 0;
    if (!window) return false;
    SDL_GetWindowPosition(ToSDL(window), &x, &y);
    return true;
}

void Platform_Window_SetPosition(PlatformWindow* window, int x, int y)
{
    if (window) SDL_SetWindowPosition(ToSDL(window), x, y);
}

void Platform_Window_SetFullScreen(PlatformWindow* window, bool on)
{
    // Full screen here covers the desktop at its current mode and changes no display mode; 0
    // returns to a normal window.
    if (window) SDL_SetWindowFullscreen(ToSDL(window), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Platform_Window_SetSizeLimits(PlatformWindow* window, int minWidth, int minHeight, int maxWidth,
                                   int maxHeight)
{
    if (!window) return;
    // SDL takes no 0 for "none": the smallest and the largest sizes stand in.
    SDL_SetWindowMinimumSize(ToSDL(window), std::max(minWidth, 1), std::max(minHeight, 1));
    // Each side is handled alone: a maximum of 800 by 0 limits the width to 800 and leaves the
    // height at kNoMaximum.
    SDL_SetWindowMaximumSize(ToSDL(window), maxWidth > 0 ? maxWidth : kNoMaximum,
                             maxHeight > 0 ? maxHeight : kNoMaximum);
}

bool Platform_Window_GetFrameSize(PlatformWindow* window, int& top, int& left, int& bottom,
                                  int& right)
{
    top = left = bottom = right = 0;
    // SDL answers 0 for success. A driver that cannot tell the border sizes gives false, and the
    // caller should then not rely on the numbers.
    return window && SDL_GetWindowBordersSize(ToSDL(window), &top, &left, &bottom, &right) == 0;
}

bool Platform_Window_HasFocus(PlatformWindow* window)
{
    return window && (SDL_GetWindowFlags(ToSDL(window)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool Platform_Window_GetDisplayDpi(PlatformWindow* window, float& x, float& y)
{
    // With no window yet, the first display is asked; a negative index means SDL could not place
    // the window on a display.
    const int display = window ? SDL_GetWindowDisplayIndex(ToSDL(window)) : 0;
    float diagonal = 0;
    // A success with a density of 0 also counts as failure, so a caller may divide by x and y
    // after true. After false they may be unset.
    return display >= 0 && SDL_GetDisplayDPI(display, &diagonal, &x, &y) == 0 && x > 0 && y > 0;
}

void Platform_Window_WarpMouse(PlatformWindow* window, int x, int y)
{
    if (window) SDL_WarpMouseInWindow(ToSDL(window), x, y);
}

void Platform_Window_SetCursor(int cursor)
{
    // This check guards the index into s_cursors; a number out of range leaves the present cursor
    // as it is.
    if (cursor < 0 || cursor >= kPlatformCursorCount) return;
    s_currentCursor = cursor;
    ApplyCursor();
}

bool Platform_Window_CursorShown()
{
    // SDL_QUERY reads the shown state without changing it.
    return s_windowCount > 0 && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void Platform_Window_SetHandler(PlatformWindowHandler handler)
{
    // Replaces the previous handler; null stops delivery, while events are still taken off the
    // queue.
    s_handler = handler;
}

void Platform_Window_PumpEvents()
{
    // Whoever started the event system (the audio layer does so too) also
    // turned SIGINT and SIGTERM into quit events: they wait here, window or not.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

int Platform_Window_VirtualKeyOfName(const char* keyName, bool& extended)
{
    extended = false;
    if (!keyName) return 0;
    // Names are SDL's own: "A" gives 65, and "Left" gives 37 with extended set.
    const SDL_Keycode key = SDL_GetKeyFromName(keyName);
    return key == SDLK_UNKNOWN ? 0 : VirtualKey(key, extended);
}

// Builds an SDL event and queues it, so a test passes through the same Translate path as real
// input. Nothing reaches the handler until the next Platform_Window_PumpEvents. SDL's own keyboard
// and mouse state is not changed by a pushed event.
bool Platform_Window_PushTestEvent(PlatformWindow* window, const PlatformTestEvent& t)
{
    if (!window) return false;
    const Uint32 id = SDL_GetWindowID(ToSDL(window));
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    switch (t.kind) {
    case PlatformTestEvent::KeyDown:
    case PlatformTestEvent::KeyUp: {
        const SDL_Keycode key = SDL_GetKeyFromName(t.keyName.c_str());
        if (key == SDLK_UNKNOWN) return false;
        const bool down = t.kind == PlatformTestEvent::KeyDown;
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = t.repeat ? 1 : 0;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        Uint16 mod = 0;
        // The left-hand keys stand for each modifier; ModifierBits accepts either side, so the
        // bits come back as they went in.
        if (t.modifiers & kPlatformModShift) mod |= KMOD_LSHIFT;
        if (t.modifiers & kPlatformModAlt) mod |= KMOD_LALT;
        if (t.modifiers & kPlatformModCtrl) mod |= KMOD_LCTRL;
        e.key.keysym.mod = mod;
        break;
    }
    case PlatformTestEvent::Text:
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        // The event holds a fixed buffer and the copy includes the closing zero, so the text must
        // be shorter than the buffer; longer text is refused, not cut.
        if (t.text.size() >= sizeof e.text.text) return false;
        std::memcpy(e.text.text, t.text.c_str(), t.text.size() + 1);
        break;
    case PlatformTestEvent::MouseMove:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = t.x;
        e.motion.y = t.y;
        break;
    case PlatformTestEvent::MouseDown:
    case PlatformTestEvent::MouseUp: {
        const bool down = t.kind == PlatformTestEvent::MouseDown;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = SDLButton(t.button);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = t.x;
        e.button.y = t.y;
        break;
    }
    case PlatformTestEvent::Wheel:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        // Counted in notches, so 1 here reaches the handler as a delta of 120.
        e.wheel.y = t.wheel;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        break;
    case PlatformTestEvent::Resize:
    case PlatformTestEvent::FocusGained:
    case PlatformTestEvent::FocusLost:
    case PlatformTestEvent::Close:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = t.kind == PlatformTestEvent::Resize        ? SDL_WINDOWEVENT_SIZE_CHANGED
                         : t.kind == PlatformTestEvent::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                         : t.kind == PlatformTestEvent::FocusLost   ? SDL_WINDOWEVENT_FOCUS_LOST
                                                                    : SDL_WINDOWEVENT_CLOSE;
        // Only the resize event uses these two; the other kinds carry them unread.
        e.window.data1 = t.width;
        e.window.data2 = t.height;
        break;
    }
    // SDL answers 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error; only the first counts as true.
    return SDL_PushEvent(&e) == 1;
}

bool Platform_Window_PushTestQuit()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    return SDL_PushEvent(&e) == 1;
}

bool Platform_Input_KeyDown(int virtualKey)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // SDL owns the key array and gives its length, so each scancode is checked against that before
    // it is read.
    const auto down = [&](SDL_Scancode code) { return int(code) < count && keys[code] != 0; };
    switch (virtualKey) {
    // 160 to 165 name the left and right modifiers one by one. VirtualKey folds each pair into 16,
    // 17 or 18, so these are read straight from their scancodes.
    case 160: return down(SDL_SCANCODE_LSHIFT);
    case 161: return down(SDL_SCANCODE_RSHIFT);
    case 162: return down(SDL_SCANCODE_LCTRL);
    case 163: return down(SDL_SCANCODE_RCTRL);
    case 164: return down(SDL_SCANCODE_LALT);
    case 165: return down(SDL_SCANCODE_RALT);
    default: break;
    }
    // Goes from held keys to numbers, not the other way, so the keyboard layout is respected and
    // one number can match several keys: 13 is down for Return or keypad Enter, 16 for either
    // shift.
    for (int code = 0; code < count; ++code) {
        if (keys[code] == 0) continue;
        bool extended = false;
        if (VirtualKey(SDL_GetKeyFromScancode(SDL_Scancode(code)), extended) == virtualKey) return true;
    }
    return false;
}

bool Platform_Input_GlobalMouse(int& x, int& y)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    // These are desktop coordinates, not relative to a window. On the false path above x and y are
    // left untouched.
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

// Queues a key event for the first scancode that the layout maps to the number: 13 finds the main
// Return before keypad Enter. The event is seen by the next pump but does not make
// Platform_Input_KeyDown report the key as held.
bool Platform_Input_SendKey(int virtualKey, bool down)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const SDL_Keycode key = SDL_GetKeyFromScancode(SDL_Scancode(code));
        bool extended = false;
        if (key == SDLK_UNKNOWN || VirtualKey(key, extended) != virtualKey) continue;
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        SDL_Window* focus = SDL_GetKeyboardFocus();
        // With no focused window the id is 0, and Translate then delivers the key with a null
        // window.
        e.key.windowID = focus != nullptr ? SDL_GetWindowID(focus) : 0;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_Scancode(code);
        e.key.keysym.mod = Uint16(SDL_GetModState());
        return SDL_PushEvent(&e) == 1;
    }
    return false;
}

bool Platform_Input_NumLock()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && (SDL_GetModState() & KMOD_NUM) != 0;
}

void Platform_Input_SetNumLock(bool on)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    const SDL_Keymod mod = SDL_GetModState();
    // Changes only the modifier flags SDL reports, keeping the other bits; the keyboard's own lock
    // is not switched.
    SDL_SetModState(on ? SDL_Keymod(mod | KMOD_NUM) : SDL_Keymod(mod & ~KMOD_NUM));
}
