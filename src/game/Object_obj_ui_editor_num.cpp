// The events of obj_ui_editor_num, compiled: a number field of the layout
// editor (axis "x" or "y") with a small calculator: digits on the top row,
// plus and minus on the numpad, evaluated left to right; Enter stores the
// result for the selected control at once.
#include <string>

#include "code/Game_LinkRecord.h"
#include "data/Ini_Main.h"
#include "draw/Graphics_Builtins.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Touch_Common.h"
#include "shell/Function_Input.h"

namespace {

// Keeps a running calculation across steps: the text being typed lives in the global gx or gy, and
// the instance holds edit, sum and subtract. A press opens editing and clears sum; each step then
// appends digits, moves finished operands into sum, and on Enter adds the rest, writes the result
// to the layout file and ends editing. subtract is 0 with no minus waiting, 1 while the next
// operand is to be taken away, and 2 briefly within a step.
constexpr int32_t kBackspace = 8, kEnter = 13, kShift = 16, kNumpadAdd = 107, kNumpadSubtract = 109;
constexpr int32_t kFont24 = 1;

// The global this field edits, or null for a field of neither axis.
RValue* Field(CInstance* self)
{
    // The controller sets axis only after the instance has been created, so its kind is checked
    // before it is read as text; callers must handle the null.
    const RValue* axis = Access_Var(self, iv::axis);
    if (RValue_Kind(axis) != VALUE_STRING) return nullptr;
    const std::string name = Game_ToText(axis);
    if (name == "x") return Access_Global(gv::gx);
    if (name == "y") return Access_Global(gv::gy);
    return nullptr;
}

bool Pressed(CInstance* self, CInstance* other, int32_t key)
{
    return Access_Call(self, other, bf::keyboard_check_pressed, {double(key)}) > 0.5;
}

// real(field): the empty text reads 0.
double FieldReal(CInstance* self, CInstance* other, RValue* field)
{
    // Plus and minus empty the field, so Enter straight after an operator arrives here and
    // contributes 0 to the total.
    if (RValue_Kind(field) == VALUE_STRING && Game_ToText(field)[0] == '\0') return 0;
    GameTemp value;
    Game_Call(self, other, &value, bf::real, {field});
    return RValue_Kind(&value) == VALUE_REAL ? value.value.val : 0;
}

// string(value): the field as text, as string() gives a number.
std::string FieldText(CInstance* self, CInstance* other, RValue* field)
{
    return Access_String(self, other, field);
}

} // namespace

void fsl_Object_obj_ui_editor_num_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ui_editor_num_Create_0");
    Access_SetReal(self, iv::edit, 0);
    frame.SetLine(1);
    Access_SetReal(self, iv::subtract, 0);
}

void fsl_Object_obj_ui_editor_num_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ui_editor_num_Mouse_4");
    RValue* field = Field(self);
    if (field == nullptr) return;
    Access_SetReal(self, iv::edit, 1);
    frame.SetLine(1);
    Access_SetReal(self, iv::sum, 0);
    frame.SetLine(2);
    // With Shift held, the field is filled from the selected control's section, where a missing
    // entry reads 0; otherwise typing starts from an empty text.
    if (Keyboard_Check(kShift)) {
        // Editing starts from the stored value.
        frame.SetLine(3);
        Ini_Open(kTouchLayoutFile);
        const std::string section = Access_String(self, other, Access_Global(gv::gid));
        const std::string axis = Game_ToText(Access_Var(self, iv::axis));
        GameTemp stored;
        RValue_SetReal(&stored, Ini_ReadReal(section.c_str(), axis.c_str(), 0));
        RValue_SetString(field, FieldText(self, other, &stored).c_str());
        frame.SetLine(5);
        Ini_Close();
    } else {
        frame.SetLine(7);
        RValue_SetString(field, "");
    }
}

void fsl_Object_obj_ui_editor_num_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ui_editor_num_Step_0");
    RValue* field = Field(self);
    if (field == nullptr || !Access_Equals(Access_Var(self, iv::edit), 1)) return;
    // Digits continue the field's text, also when an id button has just put a
    // number there: the shown number's text goes on.
    for (int32_t digit = 0; digit <= 9; ++digit) {
        frame.SetLine(2);
        // The top row's key codes equal the characters' codes, so '0' + 7 is both the key to test
        // and the character to append. Digits come before the operators, so one pressed in the
        // same step still belongs to the operand.
        if (!Pressed(self, other, '0' + digit)) continue;
        RValue_SetString(field, (FieldText(self, other, field) + char('0' + digit)).c_str());
    }
    const bool backspace = Pressed(self, other, kBackspace), add = Pressed(self, other, kNumpadAdd);
    const bool minus = Pressed(self, other, kNumpadSubtract), enter = Pressed(self, other, kEnter);
    frame.SetLine(5);
    // Settles a waiting minus before any key acts. For 12 - 5: minus puts 12 in sum and sets
    // subtract to 1; Enter after the 5 makes sum 7 and empties the field, so the total below is 0
    // + 7.
    if ((backspace || add || minus || enter) && Access_Equals(Access_Var(self, iv::subtract), 1)) {
        frame.SetLine(6);
        Access_SetReal(self, iv::sum, Access_Real(self, iv::sum) - FieldReal(self, other, field));
        RValue_SetString(field, "");
        Access_SetReal(self, iv::subtract, 2);
        frame.SetLine(9);
        // A further minus waits for the next operand: in 9 - 3 - 2 the second minus leaves sum at
        // 6, and Enter then makes it 4.
        if (minus) Access_SetReal(self, iv::subtract, 1);
    }
    frame.SetLine(11);
    if (backspace) {
        const std::string text = FieldText(self, other, field);
        RValue_SetString(field, text.empty() ? "" : text.substr(0, text.size() - 1).c_str());
    }
    frame.SetLine(13);
    // After a settled minus the field is already empty, so this adds 0; otherwise it adds the
    // operand just typed.
    if (add) {
        Access_SetReal(self, iv::sum, Access_Real(self, iv::sum) + FieldReal(self, other, field));
        RValue_SetString(field, "");
    }
    frame.SetLine(17);
    if (minus && Access_Equals(Access_Var(self, iv::subtract), 0)) {
        Access_SetReal(self, iv::sum, Access_Real(self, iv::sum) + FieldReal(self, other, field));
        RValue_SetString(field, "");
        Access_SetReal(self, iv::subtract, 1);
    }
    frame.SetLine(22);
    // Clears the mark left by a settled minus, so that the next minus is taken as a first one
    // again.
    if (Access_Equals(Access_Var(self, iv::subtract), 2)) Access_SetReal(self, iv::subtract, 0);
    frame.SetLine(23);
    if (!enter) return;
    frame.SetLine(24);
    Access_SetReal(self, iv::edit, 0);
    frame.SetLine(25);
    Ini_Open(kTouchLayoutFile);
    GameTemp total;
    // The last operand has not been added yet unless a minus took it above: for 3 + 4, sum is 3
    // and the field still holds 4.
    RValue_SetReal(&total, FieldReal(self, other, field) + Access_Real(self, iv::sum));
    RValue_SetString(field, FieldText(self, other, &total).c_str());
    frame.SetLine(27);
    const std::string section = Access_String(self, other, Access_Global(gv::gid));
    const std::string axis = Game_ToText(Access_Var(self, iv::axis));
    // The number is read back from the field's text, so the file gets the value as shown,
    // including any rounding by the text conversion.
    Ini_WriteReal(section.c_str(), axis.c_str(), FieldReal(self, other, field));
    frame.SetLine(28);
    Ini_Close();
}

void fsl_Object_obj_ui_editor_num_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ui_editor_num_Draw_0");
    Instance_DrawSelf(self);
    frame.SetLine(1);
    Ship_FontSet(self, other, kFont24, 1, 1, kColourWhite);
    RValue* field = Field(self);
    if (field == nullptr) return;
    frame.SetLine(2);
    GameTemp text, ignored, x, y;
    RValue_SetReal(&x, Access_Builtin(self, bv::x));
    RValue_SetReal(&y, Access_Builtin(self, bv::y));
    if (Access_Equals(Access_Var(self, iv::edit), 0)) {
        Game_Call(self, other, &ignored, bf::draw_text, {&x, &y, field});
        return;
    }
    frame.SetLine(3);
    // The bar marks where typing goes on.
    RValue_SetString(&text, (FieldText(self, other, field) + "|").c_str());
    Game_Call(self, other, &ignored, bf::draw_text, {&x, &y, &text});
}
