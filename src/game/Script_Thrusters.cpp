// The thruster scripts: keyboard (thrust commands and engine sounds from the
// thruster keys), keygrid (the force's game-speed scaling and the on-screen
// key grid) and sliderProp (a thruster's angle and sense copied into a control).
#include "code/Function_Math.h"
#include "builtins/Function_String.h"
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Ship_Common.h"
#include "shell/Function_Input.h"
#include "world/Instance_Class.h"

namespace {

// ord() of the key in row `row`, column `column` of the ship's thruster table.
double KeyCode(CInstance* self, CInstance* other, int32_t row, int32_t column)
{
    // A missing cell gives code 0 instead of passing a null on to the text conversion. The callers
    // use column 0 or, for the alternate keys, column 3.
    RValue* key = Access_Cell(Access_Var(self, iv::thrustProp), row, column);
    if (key == nullptr) return 0;
    return String_Ord(Game_ToText(key));
}

double EffectsGain()
{
    // Both volumes scale the gain, so either one at 0 mutes the effects. With 0.5 and 0.8 this
    // gives 0.4, and the fire sound, which takes 0.12 of it, plays at 0.048.
    return Access_GlobalReal(gv::master_volume) * Access_GlobalReal(gv::sound_effect_volume);
}

} // namespace

// Here self is the control being filled and other the ship that owns the thruster table. Argument
// 0 is the table row and argument 1 the mode; keygrid calls it with a key cell as self.
RValue* fsl_Script_sliderProp(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_sliderProp");
    Game_ScriptResultInit(result);
    // Takes the place of an argument that was not passed, so args is not read beyond argc.
    RValue undefined;
    RValue_SetUndefined(&undefined);
    RValue* tid = argc > 0 ? args[0] : &undefined;
    RValue* mode = argc > 1 ? args[1] : &undefined;
    RValue_Assign(Access_Var(self, iv::tid), tid);
    const int32_t row = Game_ToInt32(tid);
    RValue* table = Access_Var(other, iv::thrustProp);
    frame.SetLine(1);
    Access_Assign(Access_Var(self, iv::angle), Access_Cell(table, row, 1));
    frame.SetLine(2);
    Access_Assign(Access_Var(self, iv::rot), Access_Cell(table, row, 2));
    frame.SetLine(3);
    // Mode 2 also fills a second, opposite pair: angle 90 and sense 1 give 270 and -1. The sum is
    // not wrapped, so 270 becomes 450.
    if (Access_Equals(mode, 2)) {
        frame.SetLine(4);
        Access_SetReal(self, iv::angle2, Access_CellReal(table, row, 1) + 180);
        frame.SetLine(5);
        Access_SetReal(self, iv::rot2, Access_CellReal(table, row, 2) * -1);
    }
    return result;
}

RValue* fsl_Script_keygrid(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_keygrid");
    Game_ScriptResultInit(result);
    // Scaled in place and ahead of the early return, so it happens even when no grid is built.
    // Each further call scales the already scaled force again: 10 at speed 0.5 becomes 5, then
    // 2.5.
    Access_SetReal(self, iv::force, Access_Real(self, iv::force) * Access_GlobalReal(gv::game_speed));
    frame.SetLine(1);
    if (!Access_Equals(Access_Global(gv::androidDebug), 0) || Game_RealToInt32(Access_Builtin(self, bv::os_type)) != 0)
        return result;
    frame.SetLine(2);
    Access_SetReal(self, iv::i, 0);
    for (int32_t n = 0; n < 6; ++n) {
        // A cell that could not be made is skipped: the with statement would
        // otherwise run its body on the ship itself.
        frame.SetLine(4);
        if (CInstance* cell = Ship_Create(0, 0, Obj::obj_key_grid)) {
            Game_With(self, other, cell->id, [&] {
                frame.SetLine(5);
                // The body captures self and other by reference and relies on Game_With to switch
                // them: in here self is the new cell and other the ship.
                CInstance* grid = self;
                CInstance* ship = other;
                // The ship's i is the cell number, while the cell's own i, zeroed below, walks the
                // thruster rows. Mixing them up would pair letters with the wrong places.
                const int32_t k = Game_RealToInt32(Access_Real(ship, iv::i));
                Access_Assign(Access_Var(grid, iv::drawx), Access_Item(Access_Var(ship, iv::keyX), k));
                Access_Assign(Access_Var(grid, iv::drawy), Access_Item(Access_Var(ship, iv::keyY), k));
                RValue* letter = Access_Item(Access_Global(gv::keymap), k);
                Access_Assign(Access_Var(grid, iv::letter), letter);
                Access_SetReal(grid, iv::vector, 0);
                Access_SetReal(grid, iv::i, 0);
                const int32_t column = Access_Equals(Access_Global(gv::alternate_key), 1) ? 3 : 0;
                // Rows run from 0 to thrusterCount inclusive, so a thrusterCount of 3 means four
                // rows.
                const int32_t count = Game_RealToInt32(Access_Real(ship, iv::thrusterCount) + 1);
                for (int32_t t = 0; t < count; ++t) {
                    frame.SetLine(11);
                    const int32_t row = Game_RealToInt32(Access_Real(grid, iv::i));
                    RValue* key = Access_Cell(Access_Var(ship, iv::thrustProp), row, column);
                    // There is no break after a match: if several rows share the letter, the last
                    // one's angle and sense stay in the cell. vector remains 0 for a letter that
                    // no thruster uses.
                    if (Access_SameText(key, letter)) {
                        Access_SetReal(grid, iv::vector, 1);
                        RValue thruster, mode, scratch;
                        RValue_SetReal(&thruster, row);
                        RValue_SetReal(&mode, 1);
                        RValue_SetUndefined(&scratch);
                        RValue* scriptArgs[] = {&thruster, &mode};
                        fsl_Script_sliderProp(grid, ship, &scratch, 2, scriptArgs);
                        RValue_Release(&scratch);
                    }
                    Game_AddInPlace(Access_Var(grid, iv::i), 1);
                }
            });
        }
        frame.SetLine(20);
        // Stepped even when no cell was created, so the later cells keep their own letter and
        // position.
        Game_AddInPlace(Access_Var(self, iv::i), 1);
    }
    return result;
}

// Turns key edges into thrust states: a press writes 1 to the row's entry in the global thrust and
// a release writes 0, so the entry holds its value between calls. Once the game is over or won,
// nothing is written and the entries stay as they were.
RValue* fsl_Script_keyboard(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_keyboard");
    Game_ScriptResultInit(result);
    if (Ship_Exists(self, other, Obj::obj_game_over) || Ship_Exists(self, other, Obj::obj_win)) return result;
    frame.SetLine(1);
    Access_SetReal(self, iv::i, 0);
    frame.SetLine(2);
    const int32_t count = Game_RealToInt32(Access_Real(self, iv::thrusterCount) + 1);
    for (int32_t n = 0; n < count; ++n) {
        frame.SetLine(3);
        if (Access_Equals(Access_Global(gv::alternate_key), 0)) {
            Access_SetReal(self, iv::key, 0);
        } else {
            frame.SetLine(4);
            // With alternate_key neither 0 nor 1, key keeps its earlier value and so does the
            // column read below.
            if (Access_Equals(Access_Global(gv::alternate_key), 1)) Access_SetReal(self, iv::key, 3);
        }
        frame.SetLine(5);
        const int32_t row = Game_RealToInt32(Access_Real(self, iv::i));
        const int32_t column = Game_RealToInt32(Access_Real(self, iv::key));
        const double code = KeyCode(self, other, row, column);
        if (Access_Call(self, other, bf::keyboard_check_pressed, {code}) > 0.5) {
            frame.SetLine(6);
            Access_SetItemReal(Access_Global(gv::thrust), row, 1);
            frame.SetLine(7);
            // The handle of this playback is kept so that the gain applies to it alone. The last
            // argument, 0, makes it play once.
            Access_SetReal(self, iv::s_fire,
                           Access_Call(self, other, bf::audio_play_sound, {double(Snd::snd_thruster_fire), 10, 0}));
            frame.SetLine(8);
            Access_Call(self, other, bf::audio_sound_gain, {Access_Real(self, iv::s_fire), EffectsGain() * 0.12, 0});
            frame.SetLine(9);
            // One looping engine sound serves all the thrusters. Without this check, each further
            // key pressed would start another loop on top of it.
            if (!(Access_Call(self, other, bf::audio_is_playing, {double(Snd::snd_thruster1)}) > 0.5)) {
                frame.SetLine(10);
                Access_SetReal(self, iv::s_thruster,
                               Access_Call(self, other, bf::audio_play_sound, {double(Snd::snd_thruster1), 11, 1}));
                frame.SetLine(11);
                Access_Call(self, other, bf::audio_sound_gain,
                            {Access_Real(self, iv::s_thruster), EffectsGain() * 0.18, 0});
                frame.SetLine(12);
                // The pitch is drawn anew whenever the loop starts, between 0.5 and 0.9.
                Access_Call(self, other, bf::audio_sound_pitch,
                            {Access_Real(self, iv::s_thruster), 0.7 + Math_RandomRange(-0.2, 0.2)});
            }
        }
        frame.SetLine(15);
        // Not an else of the press test: a key pressed and released within the same step passes
        // both, and its thrust ends at 0.
        if (Access_Call(self, other, bf::keyboard_check_released, {code}) > 0.5) {
            frame.SetLine(16);
            Access_SetItemReal(Access_Global(gv::thrust), row, 0);
            frame.SetLine(17);
            if (Access_Call(self, other, bf::audio_is_playing, {double(Snd::snd_thruster1)}) > 0.5) {
                frame.SetLine(18);
                // Before the loop is silenced, every thruster key is checked for still being held.
                // The scan counts with j because i still holds the outer row.
                Access_SetReal(self, iv::j, 0);
                frame.SetLine(19);
                Access_SetReal(self, iv::on, 0);
                frame.SetLine(20);
                const int32_t keys = Game_RealToInt32(Access_Real(self, iv::thrusterCount) + 1);
                for (int32_t m = 0; m < keys; ++m) {
                    frame.SetLine(21);
                    const int32_t other_row = Game_RealToInt32(Access_Real(self, iv::j));
                    // This asks whether the key is down now, not whether it just changed. With two
                    // keys held and one let go, the other sets on to 1 and the engine sound goes
                    // on.
                    if (Keyboard_Check(Game_RealToInt32(KeyCode(self, other, other_row, column))))
                        Access_SetReal(self, iv::on, 1);
                    frame.SetLine(22);
                    Game_AddInPlace(Access_Var(self, iv::j), 1);
                }
                frame.SetLine(24);
                // Given the sound itself rather than a handle, this stops every playing instance
                // of it, whichever key started it.
                if (Access_Equals(Access_Var(self, iv::on), 0))
                    Access_Call(self, other, bf::audio_stop_sound, {double(Snd::snd_thruster1)});
            }
        }
        frame.SetLine(27);
        Game_AddInPlace(Access_Var(self, iv::i), 1);
    }
    return result;
}
