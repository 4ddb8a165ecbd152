// The thruster scripts: keyboard (thrust commands and engine sounds from the
// thruster keys), keygrid (the force's game-speed scaling and the on-screen
// key grid) and sliderProp (a thruster's angle and sense copied into a control).
#include "builtins/Function_Math.h"
#include "builtins/Function_String.h"
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Ship_Access.h"
#include "game/Ship_Common.h"
#include "shell/Function_Input.h"
#include "world/Instance_Class.h"

namespace {

// ord() of the key in row `row`, column `column` of the ship's thruster table.
double KeyCode(CInstance* self, CInstance* other, int32_t row, int32_t column)
{
    RValue* key = Ship_Cell(Ship_Var(self, iv::thrustProp), row, column);
    if (key == nullptr) return 0;
    return String_Ord(Game_ToText(key));
}

double EffectsGain()
{
    return Ship_GlobalReal(gv::master_volume) * Ship_GlobalReal(gv::sound_effect_volume);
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
    RValue_Assign(Ship_Var(self, iv::tid), tid);
    const int32_t row = Game_ToInt32(tid);
    RValue* table = Ship_Var(other, iv::thrustProp);
    Ship_Assign(Ship_Var(self, iv::angle), Ship_Cell(table, row, 1));
    Ship_Assign(Ship_Var(self, iv::rot), Ship_Cell(table, row, 2));
    if (Ship_Equals(mode, 2)) {
        Ship_SetReal(self, iv::angle2, Ship_CellReal(table, row, 1) + 180);
        Ship_SetReal(self, iv::rot2, Ship_CellReal(table, row, 2) * -1);
    }
    return result;
}

RValue* fsl_Script_keygrid(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_keygrid");
    Game_ScriptResultInit(result);
    Ship_SetReal(self, iv::force, Ship_Real(self, iv::force) * Ship_GlobalReal(gv::game_speed));
    if (!Ship_Equals(Ship_Global(gv::androidDebug), 0) || Game_RealToInt32(Ship_Builtin(self, bv::os_type)) != 0)
        return result;
    const int32_t keyGrid = Ship_ObjectIndex("obj_key_grid");
    Ship_SetReal(self, iv::i, 0);
    for (int32_t n = 0; n < 6; ++n) {
        // A cell that could not be made is skipped: the with statement would
        // otherwise run its body on the ship itself.
        if (CInstance* cell = Ship_Create(0, 0, keyGrid)) {
            Game_With(self, other, cell->id, [&] {
                CInstance* grid = self;
                CInstance* ship = other;
                const int32_t k = Game_RealToInt32(Ship_Real(ship, iv::i));
                Ship_Assign(Ship_Var(grid, iv::drawx), Ship_Item(Ship_Var(ship, iv::keyX), k));
                Ship_Assign(Ship_Var(grid, iv::drawy), Ship_Item(Ship_Var(ship, iv::keyY), k));
                RValue* letter = Ship_Item(Ship_Global(gv::keymap), k);
                Ship_Assign(Ship_Var(grid, iv::letter), letter);
                Ship_SetReal(grid, iv::vector, 0);
                Ship_SetReal(grid, iv::i, 0);
                const int32_t column = Ship_Equals(Ship_Global(gv::alternate_key), 1) ? 3 : 0;
                const int32_t count = Game_RealToInt32(Ship_Real(ship, iv::thrusterCount) + 1);
                for (int32_t t = 0; t < count; ++t) {
                    const int32_t row = Game_RealToInt32(Ship_Real(grid, iv::i));
                    RValue* key = Ship_Cell(Ship_Var(ship, iv::thrustProp), row, column);
                    if (Ship_SameText(key, letter)) {
                        Ship_SetReal(grid, iv::vector, 1);
                        RValue thruster, mode, scratch;
                        RValue_SetReal(&thruster, row);
                        RValue_SetReal(&mode, 1);
                        RValue_SetUndefined(&scratch);
                        RValue* scriptArgs[] = {&thruster, &mode};
                        fsl_Script_sliderProp(grid, ship, &scratch, 2, scriptArgs);
                        RValue_Release(&scratch);
                    }
                    Game_AddInPlace(Ship_Var(grid, iv::i), 1);
                }
            });
        }
        Game_AddInPlace(Ship_Var(self, iv::i), 1);
    }
    return result;
}

RValue* fsl_Script_keyboard(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_keyboard");
    Game_ScriptResultInit(result);
    if (Ship_Exists(self, other, Obj::obj_game_over) || Ship_Exists(self, other, Obj::obj_win)) return result;
    Ship_SetReal(self, iv::i, 0);
    const int32_t count = Game_RealToInt32(Ship_Real(self, iv::thrusterCount) + 1);
    for (int32_t n = 0; n < count; ++n) {
        if (Ship_Equals(Ship_Global(gv::alternate_key), 0)) Ship_SetReal(self, iv::key, 0);
        else if (Ship_Equals(Ship_Global(gv::alternate_key), 1)) Ship_SetReal(self, iv::key, 3);
        const int32_t row = Game_RealToInt32(Ship_Real(self, iv::i));
        const int32_t column = Game_RealToInt32(Ship_Real(self, iv::key));
        const double code = KeyCode(self, other, row, column);
        if (Ship_Call(self, other, bf::keyboard_check_pressed, {code}) > 0.5) {
            Ship_SetItemReal(Ship_Global(gv::thrust), row, 1);
            Ship_SetReal(self, iv::s_fire, Ship_Call(self, other, bf::audio_play_sound, {double(kSoundThrusterFire), 10, 0}));
            Ship_Call(self, other, bf::audio_sound_gain, {Ship_Real(self, iv::s_fire), EffectsGain() * 0.12, 0});
            if (!(Ship_Call(self, other, bf::audio_is_playing, {double(kSoundThruster1)}) > 0.5)) {
                Ship_SetReal(self, iv::s_thruster,
                             Ship_Call(self, other, bf::audio_play_sound, {double(kSoundThruster1), 11, 1}));
                Ship_Call(self, other, bf::audio_sound_gain, {Ship_Real(self, iv::s_thruster), EffectsGain() * 0.18, 0});
                Ship_Call(self, other, bf::audio_sound_pitch,
                          {Ship_Real(self, iv::s_thruster), 0.7 + Math_RandomRange(-0.2, 0.2)});
            }
        }
        if (Ship_Call(self, other, bf::keyboard_check_released, {code}) > 0.5) {
            Ship_SetItemReal(Ship_Global(gv::thrust), row, 0);
            if (Ship_Call(self, other, bf::audio_is_playing, {double(kSoundThruster1)}) > 0.5) {
                Ship_SetReal(self, iv::j, 0);
                Ship_SetReal(self, iv::on, 0);
                const int32_t keys = Game_RealToInt32(Ship_Real(self, iv::thrusterCount) + 1);
                for (int32_t m = 0; m < keys; ++m) {
                    const int32_t other_row = Game_RealToInt32(Ship_Real(self, iv::j));
                    if (Keyboard_Check(Game_RealToInt32(KeyCode(self, other, other_row, column))))
                        Ship_SetReal(self, iv::on, 1);
                    Game_AddInPlace(Ship_Var(self, iv::j), 1);
                }
                if (Ship_Equals(Ship_Var(self, iv::on), 0))
                    Ship_Call(self, other, bf::audio_stop_sound, {double(kSoundThruster1)});
            }
        }
        Game_AddInPlace(Ship_Var(self, iv::i), 1);
    }
    return result;
}
