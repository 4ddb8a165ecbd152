// The thruster scripts: keyboard (thrust commands and engine sounds from the
// thruster keys), keygrid (the force's game-speed scaling and the on-screen
// key grid) and sliderProp (a thruster's angle and sense copied into a control).
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Ship_Access.h"
#include "game/Ship_Code.h"
#include "game/Ship_Common.h"
#include "shell/Function_Input.h"
#include "world/Instance_Class.h"

namespace {

// ord() of the key in row `row`, column `column` of the ship's thruster table.
double KeyCode(CInstance* self, CInstance* other, int32_t row, int32_t column)
{
    RValue* key = Ship_Cell(Ship_Var(self, Slot::thrustProp), row, column);
    if (key == nullptr) return 0;
    RValue code;
    RValue_SetUndefined(&code);
    Ship_CallValues(self, other, "ord", code, {key});
    const double result = RValue_Kind(&code) == VALUE_REAL ? code.val : 0.0;
    RValue_Release(&code);
    return result;
}

double EffectsGain()
{
    return Ship_GlobalReal(Slot::master_volume) * Ship_GlobalReal(Slot::sound_effect_volume);
}

} // namespace

RValue* fsl_Script_sliderProp(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_sliderProp");
    Game_ScriptResultInit(result);
    RValue undefined;
    RValue_SetUndefined(&undefined);
    RValue* tid = argc > 0 ? args[0] : &undefined;
    RValue* mode = argc > 1 ? args[1] : &undefined;
    RValue_Assign(Ship_Var(self, Slot::tid), tid);
    const int32_t row = Game_ToInt32(tid);
    RValue* table = Ship_Var(other, Slot::thrustProp);
    Ship_Assign(Ship_Var(self, Slot::angle), Ship_Cell(table, row, 1));
    Ship_Assign(Ship_Var(self, Slot::rot), Ship_Cell(table, row, 2));
    if (Ship_Equals(mode, 2)) {
        Ship_SetReal(self, Slot::angle2, Ship_CellReal(table, row, 1) + 180);
        Ship_SetReal(self, Slot::rot2, Ship_CellReal(table, row, 2) * -1);
    }
    return result;
}

RValue* fsl_Script_keygrid(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_keygrid");
    Game_ScriptResultInit(result);
    Ship_SetReal(self, Slot::force, Ship_Real(self, Slot::force) * Ship_GlobalReal(Slot::game_speed));
    if (!Ship_Equals(Ship_Global(Slot::androidDebug), 0) || Game_RealToInt32(Ship_Builtin(self, "os_type")) != 0)
        return result;
    const int32_t keyGrid = Ship_ObjectIndex("obj_key_grid");
    Ship_SetReal(self, Slot::i, 0);
    for (int32_t n = 0; n < 6; ++n) {
        // A cell that could not be made is skipped: the with statement would
        // otherwise run its body on the ship itself.
        if (CInstance* cell = Ship_Create(0, 0, keyGrid)) {
            CInstance* withSelf = self;
            CInstance* withOther = other;
            Ship_With(withSelf, withOther, cell->id, [](CInstance* grid, CInstance* ship) {
                const int32_t k = Game_RealToInt32(Ship_Real(ship, Slot::i));
                Ship_Assign(Ship_Var(grid, Slot::drawx), Ship_Item(Ship_Var(ship, Slot::keyX), k));
                Ship_Assign(Ship_Var(grid, Slot::drawy), Ship_Item(Ship_Var(ship, Slot::keyY), k));
                RValue* letter = Ship_Item(Ship_Global(Slot::keymap), k);
                Ship_Assign(Ship_Var(grid, Slot::letter), letter);
                Ship_SetReal(grid, Slot::vector, 0);
                Ship_SetReal(grid, Slot::i, 0);
                const int32_t column = Ship_Equals(Ship_Global(Slot::alternate_key), 1) ? 3 : 0;
                const int32_t count = Game_RealToInt32(Ship_Real(ship, Slot::thrusterCount) + 1);
                for (int32_t t = 0; t < count; ++t) {
                    const int32_t row = Game_RealToInt32(Ship_Real(grid, Slot::i));
                    RValue* key = Ship_Cell(Ship_Var(ship, Slot::thrustProp), row, column);
                    if (Ship_SameText(key, letter)) {
                        Ship_SetReal(grid, Slot::vector, 1);
                        RValue thruster, mode, scratch;
                        RValue_SetReal(&thruster, row);
                        RValue_SetReal(&mode, 1);
                        RValue_SetUndefined(&scratch);
                        RValue* scriptArgs[] = {&thruster, &mode};
                        fsl_Script_sliderProp(grid, ship, &scratch, 2, scriptArgs);
                        RValue_Release(&scratch);
                    }
                    Game_AddInPlace(Ship_Var(grid, Slot::i), 1);
                }
            });
        }
        Game_AddInPlace(Ship_Var(self, Slot::i), 1);
    }
    return result;
}

RValue* fsl_Script_keyboard(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_keyboard");
    Game_ScriptResultInit(result);
    if (Ship_Exists(self, other, Obj::obj_game_over) || Ship_Exists(self, other, Obj::obj_win)) return result;
    Ship_SetReal(self, Slot::i, 0);
    const int32_t count = Game_RealToInt32(Ship_Real(self, Slot::thrusterCount) + 1);
    for (int32_t n = 0; n < count; ++n) {
        if (Ship_Equals(Ship_Global(Slot::alternate_key), 0)) Ship_SetReal(self, Slot::key, 0);
        else if (Ship_Equals(Ship_Global(Slot::alternate_key), 1)) Ship_SetReal(self, Slot::key, 3);
        const int32_t row = Game_RealToInt32(Ship_Real(self, Slot::i));
        const int32_t column = Game_RealToInt32(Ship_Real(self, Slot::key));
        const double code = KeyCode(self, other, row, column);
        if (Ship_Call(self, other, "keyboard_check_pressed", {code}) > 0.5) {
            Ship_SetItemReal(Ship_Global(Slot::thrust), row, 1);
            Ship_SetReal(self, Slot::s_fire, Ship_Call(self, other, "audio_play_sound", {double(kSoundThrusterFire), 10, 0}));
            Ship_Call(self, other, "audio_sound_gain", {Ship_Real(self, Slot::s_fire), EffectsGain() * 0.12, 0});
            if (!(Ship_Call(self, other, "audio_is_playing", {double(kSoundThruster1)}) > 0.5)) {
                Ship_SetReal(self, Slot::s_thruster,
                             Ship_Call(self, other, "audio_play_sound", {double(kSoundThruster1), 11, 1}));
                Ship_Call(self, other, "audio_sound_gain", {Ship_Real(self, Slot::s_thruster), EffectsGain() * 0.18, 0});
                Ship_Call(self, other, "audio_sound_pitch",
                          {Ship_Real(self, Slot::s_thruster), 0.7 + Ship_Call(self, other, "random_range", {-0.2, 0.2})});
            }
        }
        if (Ship_Call(self, other, "keyboard_check_released", {code}) > 0.5) {
            Ship_SetItemReal(Ship_Global(Slot::thrust), row, 0);
            if (Ship_Call(self, other, "audio_is_playing", {double(kSoundThruster1)}) > 0.5) {
                Ship_SetReal(self, Slot::j, 0);
                Ship_SetReal(self, Slot::on, 0);
                const int32_t keys = Game_RealToInt32(Ship_Real(self, Slot::thrusterCount) + 1);
                for (int32_t m = 0; m < keys; ++m) {
                    const int32_t other_row = Game_RealToInt32(Ship_Real(self, Slot::j));
                    if (Keyboard_Check(Game_RealToInt32(KeyCode(self, other, other_row, column))))
                        Ship_SetReal(self, Slot::on, 1);
                    Game_AddInPlace(Ship_Var(self, Slot::j), 1);
                }
                if (Ship_Equals(Ship_Var(self, Slot::on), 0))
                    Ship_Call(self, other, "audio_stop_sound", {double(kSoundThruster1)});
            }
        }
        Game_AddInPlace(Ship_Var(self, Slot::i), 1);
    }
    return result;
}
