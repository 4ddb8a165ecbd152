// The game's scripts, which game code calls directly: self and other are the
// caller's, the arguments are pointers to values (null with a count of 0), and
// the result goes to a temporary or the caller's scratch value.
#pragma once

#include "code/Game_LinkRecord.h"

// Gives the scripts one shared signature, so that each can be handed as a plain function to a
// caller such as Game_CallScript, which takes the script, the two instances, a place for the
// result and a list of argument pointers. The price is that the compiler cannot tell a wrong
// script, or a wrong number or order of arguments, from a right one: the caller has to match what
// the script reads. Self and other come by value, unlike in Gun_Shoot and Gun_Recoil, so a script
// that changes its own copy leaves the caller's pointers alone.
RValue* fsl_Script_font_set(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_time_string(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_time_real(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_star(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_stars_zone(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_gold_stars(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_medal_stars(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_medal(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_sandbox_stars_level(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_sandbox_stars_zone(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_sandbox_ships(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
// Hud_DrawArrows calls this once for each target, ball or battery that needs an arrow, with that
// instance as self, the display as other and one argument, the sprite's index as a real. The
// docking arrow does not come this way: there Hud_CopyArrowSize and Hud_PlaceArrow are called
// directly. A change to the argument list has to be made in that call as well, since a mismatch
// still compiles.
RValue* fsl_Script_Arrow(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_line_energizer_random(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_line_energizer_draw(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_setLevelData(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_levelData0(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_levelData1(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_levelData2(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_levelData3(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_levelData4(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
// The number is part of the name and not an index: nothing in the type links this function to
// levelData0 to levelData4, so code that picks one by number has to name each function itself.
RValue* fsl_Script_levelData100(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_checkLine(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_checkEndPoint(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_findCollisionPoint(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_battery_direction(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_sliderProp(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_keygrid(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_keyboard(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_lose_star(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_star_loss(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_UIEditor(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_UIEditorSlider(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_packet_client(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_connected_c(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_nametaken(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
// A separate function from fsl_Script_get_record below, with the same signature. Calling one in
// place of the other compiles without a warning, so the prefix has to be checked by eye; the same
// goes for the two get_board and the two version_check functions.
RValue* fsl_Script_scr_get_record(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_get_board(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_version_check(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_create_name(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_send_record(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_get_record(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_get_board(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_level_win(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_level_loss(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_level_start(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_level_quit(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_version_check(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_draw_board(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_clip_square(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_clip_side(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
// The spelling is part of the linked name. The definition and its callers have to use it letter
// for letter, here and in the _side form, or the build fails; fsl_Script_clip_square above is
// another function.
RValue* fsl_Script_clip_sqaure_complex(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_clip_sqaure_complex_side(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_clipping(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_scr_clipping_side(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_blur_create(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_blur_create_ext(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_blur_draw(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_blur_end(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_editorPlace(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_wall_128_place(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_SaveLevel(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_wall_128_save(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_LoadLevel(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_LoadLevelSelector(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
// Spelled without the underscore that the _place and _save functions have after "wall", so a name
// built by analogy with those two does not resolve.
RValue* fsl_Script_wall128_load(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
RValue* fsl_Script_checkPointRestore(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
