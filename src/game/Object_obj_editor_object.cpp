// The events of obj_editor_object, compiled: the level editor's pieces that
// the mouse selects (left press), drags cell by cell (left held), lets go
// (left release), deselects (right press anywhere) and deletes (right press
// on it with nothing selected, or Shift with the right button brushing over).
#include "code/Game_LinkRecord.h"
#include "game/Editor_Objects.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"
#include "shell/Function_Input.h"

namespace {

// Selection is one global id shared by all pieces, while draggable belongs to each piece, and a
// piece moves only when it has both. A left press sets them, the held button moves the piece to
// the placement preview, and the release clears draggable but keeps the selection. A right press
// anywhere clears the selection, and while one is held a plain right press deletes nothing.
constexpr int32_t kKeyShift = 16;
constexpr double kRight = 2;
// Colours are stored with red in the low byte: 255 + 255 * 256 = 65535 is full red and green.
constexpr double kYellow = 65535;

bool EditorOn()
{
    return Access_Equals(Access_Global(gv::editor), 1);
}

// False for every piece while nothing is selected, since noone is no instance's id.
bool Selected(CInstance* self)
{
    return Access_Equals(Access_Global(gv::editor_selected), Access_Builtin(self, bv::id));
}

} // namespace

void fsl_Object_obj_editor_object_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_editor_object_Create_0");
    Access_SetReal(self, iv::draggable, 0);
}

void fsl_Object_obj_editor_object_Mouse_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_editor_object_Mouse_4");
    if (!EditorOn()) return;
    Access_SetReal(self, iv::draggable, 1);
    frame.SetLine(2);
    // The first piece pressed keeps the selection; pressing another makes that one draggable but
    // it will not move.
    if (Access_Equals(Access_Global(gv::editor_selected), kNoone))
        Access_SetGlobalReal(gv::editor_selected, Access_Builtin(self, bv::id));
}

// The selection must still be set when this runs: if Mouse_54 cleared it first, one right press
// would both deselect and delete.
void fsl_Object_obj_editor_object_Mouse_5(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_editor_object_Mouse_5");
    if (EditorOn() && Access_Equals(Access_Global(gv::editor_selected), kNoone)) Ship_Destroy(self, other, kSelf);
}

// Runs when the pointer enters the piece, so a sweep with both held deletes piece after piece,
// whatever is selected.
void fsl_Object_obj_editor_object_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_editor_object_Mouse_10");
    if (EditorOn() && Access_Call(self, other, bf::mouse_check_button, {kRight}) > 0.5 && Keyboard_Check(kKeyShift))
        Ship_Destroy(self, other, kSelf);
}

// Runs while the left button is held anywhere, so a piece the pointer has outrun still follows.
void fsl_Object_obj_editor_object_Mouse_50(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_editor_object_Mouse_50");
    if (!Selected(self) || !Access_Equals(Access_Var(self, iv::draggable), 1)) return;
    // The piece's own position is the fallback, so without a preview it stays put.
    const double x = Access_BuiltinOf(Obj::obj_placement_preview, bv::x, Access_Builtin(self, bv::x));
    const double y = Access_BuiltinOf(Obj::obj_placement_preview, bv::y, Access_Builtin(self, bv::y));
    frame.SetLine(2);
    const bool physics =
        Access_Call(self, other, bf::object_get_physics, {Access_Builtin(self, bv::object_index)}) > 0.5;
    // A physics body overwrites x and y with its own position, so such a piece has to be moved
    // through the body.
    Access_SetBuiltin(self, physics ? bv::phy_position_x : bv::x, x);
    Access_SetBuiltin(self, physics ? bv::phy_position_y : bv::y, y);
}

// Pressing empty space leaves the selection as it is.
void fsl_Object_obj_editor_object_Mouse_53(CInstance*, CInstance*)
{
}

void fsl_Object_obj_editor_object_Mouse_54(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_editor_object_Mouse_54");
    if (EditorOn()) Access_SetGlobalReal(gv::editor_selected, kNoone);
}

// Listens for a release anywhere, so a drag also ends when the pointer is off the piece.
void fsl_Object_obj_editor_object_Mouse_56(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_editor_object_Mouse_56");
    Access_SetReal(self, iv::draggable, 0);
}

void fsl_Object_obj_editor_object_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_editor_object_Draw_0");
    if (!EditorOn()) {
        Menu_DrawSelf(self);
        return;
    }
    // In the editor an unselected piece draws nothing here.
    if (!Selected(self)) return;
    // The alpha of 100 draws fully opaque: the drawing clamps it to 1.
    Menu_Sprite(int32_t(Access_Builtin(self, bv::sprite_index)), Access_Builtin(self, bv::image_index),
                Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), Access_Builtin(self, bv::image_xscale),
                Access_Builtin(self, bv::image_yscale), Access_Builtin(self, bv::image_angle), kYellow, 100);
}

void Editor_MarkerCreate(CInstance* self)
{
    Access_SetBuiltin(self, bv::image_speed, 0);
}

// The plain sprite goes first, so that the yellow copy of a selected marker lands on top of it.
void Editor_MarkerDraw(CInstance* self, CInstance* other)
{
    Menu_DrawSelf(self);
    fsl_Object_obj_editor_object_Draw_0(self, other);
}
