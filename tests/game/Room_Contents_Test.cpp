// Every room of the packed game against what the game's documents place in
// it: the placed instances with creation code (by object, place and id), the
// menu, editor and selection rooms' buttons, the tutorial signs, the level
// controller that opens every play room, and the level editor room's form.
// The table was taken from the documents once and is kept here, apart from
// the room files it checks, so a room file that loses or moves a documented
// instance (or a room packed empty) fails by name. The signs' places are the levels' own: at a level's
// first view none of them lies under a panel of the display. Wall pieces laid
// in rows and columns leave no thin open strip between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Sprite_Facts.h"
#include "game/DrawnQuads.h"
#include "game/GameFixture.h"
#include "game/LevelReplay.h"
#include "game/Level_Table.h"
#include "support/ErrorCapture.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

// The lowest int32 value serves as the mark because no row of the table places an instance there.
// Matches and Describe test x alone for it, so a row without a known place must put it in x; the y
// beside it is then not read.
constexpr int32_t kAnywhere = INT_MIN;  // a sign: its room is known, its place is the level's

// One row is one expected instance, so an object standing twice in a room takes two rows. Rooms
// and objects are kept by name and looked up when the test runs, which leaves the table
// independent of the index numbers the game gives them.
struct Documented {
    const char* room;
    const char* object;
    // In room pixels, compared exactly with the record's own x and y, before any sprite origin or
    // scale is applied.
    int32_t x, y;
    // With an id the row accepts just the record carrying that id, so swapping two like instances
    // is noticed even when both places are still filled.
    int32_t id;  // 0: the documents give none
};

// Rows are matched greedily from the top, a record once taken being gone for later rows. If a room
// ever has both placed and kAnywhere rows of the same object, the placed rows must come first, or
// the loose row may take the record that a placed row needs. In the present table no room mixes
// the two for one object.
const Documented kDocumented[] = {
    // The placed instances that carry creation code, with their ids.
    {"rm_start_windows", "obj_laser_mount_top", 2528, 1024, 100028},
    {"rm_start_windows", "obj_laser_mount_top", 1280, 224, 100029},
    {"rm_start_windows", "obj_laser_mount_top", 1536, 32, 100030},
    {"rm_start_windows", "obj_pole2", 2112, 192, 100031},
    {"rm_start_windows", "obj_block_hor", 1696, 640, 100034},
    {"rm_options_controls", "obj_back", 272, 80, 100078},
    {"rm_options_controls_custom", "obj_back", 272, 80, 100087},
    {"rm_zone_select", "obj_back", 272, 80, 100101},
    {"rm_testing_select", "obj_back", 272, 80, 100112},
    {"rm_level_select_training", "obj_back", 272, 80, 100119},
    {"rm_sandbox_ship", "obj_back", 272, 80, 100126},
    {"rm_level_select_training", "obj_ship_select_training", 128, 832, 100121},
    {"rm_level_select_training", "obj_ship_select_training", 576, 832, 100122},
    {"rm_level_select_training", "obj_ship_select_training", 1024, 832, 100123},
    {"rm_level_select_training", "obj_ship_select_training", 1472, 832, 100124},
    {"rm_sandbox_ship", "obj_ship_select_training", 128, 832, 100127},
    {"rm_sandbox_ship", "obj_ship_select_training", 576, 832, 100128},
    {"rm_sandbox_ship", "obj_ship_select_training", 1024, 832, 100129},
    {"rm_sandbox_ship", "obj_ship_select_training", 1472, 832, 100130},
    {"rm_sandbox_ship", "obj_ship_select_training", 1920, 832, 100131},
    {"rm_sandbox_ship", "obj_ship_select_training", 2368, 832, 100132},
    {"rm_sandbox_ship", "obj_ship_select_training", 2816, 832, 100133},
    {"rm_sandbox_ship", "obj_ship_select_training", 3264, 832, 100135},
    {"rm_sandbox_ship", "obj_ship_select_training", 3712, 832, 100136},
    {"rm_sandbox_ship", "obj_ship_select_training", 4160, 832, 100137},
    {"rm_testing", "obj_pole", 5120, 3072, 100443},
    {"rm_testing", "obj_pole", 5952, 3328, 100444},
    {"rm_testing", "obj_pole2", 6848, 4608, 100458},
    {"rm_testing", "obj_pole2", 6848, 4032, 100460},
    {"rm_testing", "obj_pole2", 6656, 4320, 100459},
    {"rm_testing", "obj_pole2", 2944, 6912, 100891},
    {"rm_testing", "obj_pole2", 2560, 6464, 100894},
    {"rm_testing", "obj_pole2", 2880, 7808, 100892},
    {"rm_testing", "obj_pole2", 2816, 8064, 100893},
    {"rm_sandbox1", "obj_gun", 5856, 6336, 101936},
    {"rm_sandbox2", "obj_gun", 7744, 6400, 102223},
    {"rm_sandbox3", "obj_gun", 7680, 4608, 102283},
    {"rm_sandbox4", "obj_pole", 6020, 7040, 102334},
    {"rm_sandbox4", "obj_pole", 6468, 6656, 102335},
    {"rm_sandbox4", "obj_pole", 7044, 7040, 102336},
    {"rm_sandbox4", "obj_pole", 7492, 6656, 102337},
    {"rm_sandbox4", "obj_pole", 8068, 7040, 102358},
    {"rm_sandbox4", "obj_pole", 8516, 6656, 102359},
    {"rm_sandbox4", "obj_pole", 5444, 6656, 102488},
    {"rm_sandbox4", "obj_block", 8064, 6272, 102360},
    {"rm_sandbox4", "obj_block_hor", 7552, 5504, 102379},
    {"rm_sandbox4", "obj_pole2", 5184, 5824, 102399},
    {"rm_sandbox4", "obj_pole2", 5056, 5504, 102400},
    {"rm_sandbox4", "obj_pole2", 5184, 5056, 102401},
    {"rm_sandbox4", "obj_pole2", 5056, 4736, 102402},
    {"rm_sandbox4", "obj_laser_mount_top", 8960, 6976, 102455},
    {"rm_sandbox4", "obj_laser_mount_top", 5184, 6592, 102510},
    {"rm_sandbox4", "obj_laser_mount_top", 6400, 5488, 102512},
    {"rm_sandbox4", "obj_laser_mount_top", 6400, 5520, 102513},
    {"rm_sandbox4", "obj_laser_mount_spin", 7040, 3584, 102533},
    {"rm_Beginner1", "obj_block_small", 3328, 6464, 102626},
    {"rm_Beginner1", "obj_block_small", 2688, 6464, 102627},
    {"rm_Beginner1", "obj_block_small_hor", 2112, 6144, 102628},
    {"rm_Beginner1", "obj_block_small_hor", 2112, 5376, 102630},
    {"rm_Beginner1", "obj_block_small_hor", 2112, 5760, 102629},
    {"rm_Beginner1", "obj_block", 1728, 4672, 102640},
    {"rm_Beginner1", "obj_gravityField", 4160, 1984, 102741},
    {"rm_Beginner1", "obj_gravityField", 5504, 1856, 102786},
    {"rm_Beginner1", "obj_gravityField", 4160, 1856, 102745},
    {"rm_Beginner1", "obj_gravityField", 8256, 1088, 102834},
    {"rm_Beginner1", "obj_gravityField", 5504, 1728, 102785},
    {"rm_Beginner1", "obj_gravityField", 8128, 1088, 102835},
    {"rm_Beginner1", "obj_laser_mount_top", 2880, 3778, 102806},
    {"rm_Beginner1", "obj_laser_mount_top", 6656, 1728, 102811},
    {"rm_Beginner1", "obj_laser_mount_top", 3648, 2816, 102807},
    {"rm_Beginner1", "obj_laser_mount_top", 3136, 2176, 102808},
    {"rm_Beginner1", "obj_laser_mount_top", 5568, 2880, 102809},
    {"rm_Beginner1", "obj_laser_mount_top", 5728, 2720, 102810},
    {"rm_Beginner2", "obj_gun", 4224, 4480, 103323},
    {"rm_Beginner2", "obj_block_small", 1600, 6464, 103377},
    {"rm_Beginner2", "obj_block_small", 2624, 1856, 103554},
    {"rm_Beginner2", "obj_block_small", 4032, 1664, 103557},
    {"rm_Beginner2", "obj_block_small", 3072, 1856, 103555},
    {"rm_Beginner2", "obj_block_small", 3584, 1664, 103556},
    {"rm_Beginner2", "obj_block_small_hor", 1216, 6016, 103378},
    {"rm_Beginner2", "obj_block_small_hor", 2304, 2560, 103550},
    {"rm_Beginner2", "obj_block_small_hor", 4544, 2304, 103552},
    {"rm_Beginner2", "obj_block_small_hor", 2240, 2176, 103551},
    {"rm_Beginner2", "obj_block_small_hor", 4480, 1920, 103553},
    {"rm_Beginner2", "obj_gravityField", 1856, 5312, 103558},
    {"rm_Beginner2", "obj_gravityField", 2112, 6080, 103560},
    {"rm_Beginner2", "obj_gravityField", 1728, 5312, 103559},
    {"rm_Beginner2", "obj_gravityField", 2112, 6208, 103561},
    {"rm_Beginner4", "obj_gun", 3328, 3776, 104148},
    {"rm_Intermediate2", "obj_pole2", 2368, 3712, 104651},
    {"rm_Intermediate2", "obj_pole2", 1728, 4608, 104652},
    {"rm_Intermediate2", "obj_block_hor", 1984, 4032, 104675},
    {"rm_Intermediate2", "obj_block_hor", 3584, 4224, 104676},
    {"rm_Intermediate3", "obj_pole", 2912, 3648, 104736},
    {"rm_Intermediate3", "obj_pole", 4000, 3968, 104737},
    {"rm_Intermediate3", "obj_pole2", 3200, 4416, 104738},
    {"rm_Intermediate3", "obj_block_hor", 3776, 3456, 104739},
    {"rm_Intermediate3", "obj_gun", 2432, 3712, 104902},
    {"rm_Intermediate4", "obj_laser_mount_top", 2784, 4160, 104941},
    {"rm_Intermediate4", "obj_pole", 1856, 3776, 104959},
    {"rm_Intermediate4", "obj_pole2", 2304, 3936, 104975},
    {"rm_Intermediate4", "obj_laser_mount_top", 3648, 4032, 104990},
    {"rm_Intermediate4", "obj_laser_mount_top", 3904, 4288, 104991},
    {"rm_Intermediate4", "obj_block", 1952, 5312, 104993},
    {"rm_Intermediate4", "obj_laser_mount_top", 1600, 4096, 104994},
    {"rm_Intermediate4", "obj_laser_mount_top", 1600, 3712, 104995},
    {"rm_Intermediate4", "obj_laser_mount_top", 1600, 5184, 105029},
    {"rm_Intermediate4", "obj_laser_mount_top", 1600, 4960, 105030},
    {"rm_Intermediate4", "obj_laser_mount_top", 1600, 5408, 105031},
    {"rm_Intermediate4", "obj_laser_mount_top", 3200, 5120, 105023},
    {"rm_Intermediate4", "obj_laser_mount_top", 2496, 3456, 105075},
    {"rm_Advanced3", "obj_laser_mount_top", 1728, 4288, 105333},
    {"rm_Advanced3", "obj_laser_mount_top", 1728, 4928, 105334},
    {"rm_Advanced3", "obj_pole", 3200, 4352, 105346},
    {"rm_Advanced3", "obj_pole", 4160, 4608, 105347},
    {"rm_Advanced3", "obj_gun", 2240, 4608, 105390},
    {"rm_Advanced4", "obj_gun", 5504, 4032, 105432},
    {"rm_Advanced4", "obj_pole", 4032, 3520, 105511},
    {"rm_Advanced4", "obj_pole", 4576, 4736, 105512},
    {"rm_1_2", "obj_pole", 3200, 1024, 105863},
    {"rm_1_2", "obj_pole", 3584, 1376, 105864},
    {"rm_1_2", "obj_pole", 4096, 1024, 105874},
    {"rm_1_3", "obj_gun2", 1920, 4416, 105920},
    {"rm_1_3", "obj_pole2", 1600, 3968, 105944},
    {"rm_1_3", "obj_pole2", 1952, 2944, 105945},
    {"rm_1_5", "obj_pole", 4896, 3968, 106078},
    {"rm_1_5", "obj_pole", 4896, 3008, 106083},
    {"rm_1_7", "obj_laser_mount_top", 2784, 3712, 106187},
    {"rm_1_7", "obj_laser_mount_top", 3232, 3712, 106188},
    {"rm_1_8", "obj_laser_mount_top", 2080, 4032, 106248},
    {"rm_1_8", "obj_laser_mount_top", 3616, 3776, 106250},
    {"rm_1_8", "obj_laser_mount_top", 2976, 3520, 106249},
    {"rm_1_8", "obj_laser_mount_top", 4000, 3776, 106251},
    {"rm_1_9", "obj_laser_mount_top", 3264, 4864, 106383},
    {"rm_1_9", "obj_gun", 3968, 5632, 106424},
    {"rm_1_9", "obj_laser_mount_top", 4224, 4288, 106426},
    {"rm_1_15t", "obj_pole2", 3072, 4352, 107000},
    {"rm_1_15t", "obj_pole2", 4736, 5696, 107127},
    {"rm_1_15t", "obj_laser_mount_top", 3328, 4608, 107001},
    {"rm_1_15t", "obj_laser_mount_top", 5008, 5952, 107128},
    {"rm_1_15t", "obj_laser_mount_top", 2368, 4096, 107036},
    {"rm_1_15t", "obj_laser_mount_top", 5120, 4928, 107133},
    {"rm_1_15t", "obj_laser_mount_top", 4032, 5376, 107182},
    {"rm_1_15t", "obj_laser_mount_top", 3136, 3328, 107037},
    {"rm_1_15t", "obj_laser_mount_top", 4032, 4864, 107132},
    {"rm_1_15t", "obj_laser_mount_top", 5888, 4160, 107180},
    {"rm_1_15t", "obj_laser_mount_top", 2304, 3264, 107038},
    {"rm_1_15t", "obj_laser_mount_top", 4992, 4032, 107181},
    {"rm_1_15t", "obj_laser_mount_top", 5296, 5376, 107129},
    {"rm_1_12tt", "obj_pole2", 3776, 4672, 107343},
    {"rm_1_12tt", "obj_laser_mount_top", 3744, 4928, 107344},
    {"rm_1_12tt", "obj_laser_mount_top", 3424, 4352, 107355},
    {"rm_1_12t", "obj_laser_mount_top", 3008, 3488, 107503},
    {"rm_1_12t", "obj_laser_mount_top", 3008, 5600, 107504},
    {"rm_1_12t", "obj_laser_mount_top", 1792, 3904, 107505},
    {"rm_1_12t", "obj_laser_mount_top", 1984, 5184, 107506},
    {"rm_1_12t", "obj_laser_mount_top", 3424, 4352, 107507},
    {"rm_1_12t", "obj_laser_mount_top", 4160, 5760, 107508},
    {"rm_1_17", "obj_pole", 4032, 4160, 107752},
    {"rm_1_17", "obj_pole", 5888, 3328, 107767},
    {"rm_1_18", "obj_pole", 4832, 4096, 107926},
    {"rm_1_18", "obj_laser_mount_top", 4576, 6336, 107938},
    {"rm_1_18", "obj_laser_mount_top", 5024, 6336, 107939},
    {"rm_1_9t", "obj_gun", 2944, 3712, 108086},
    {"rm_1_9t", "obj_pole2", 2624, 2784, 108087},
    {"rm_1_9t", "obj_pole", 3360, 3008, 108106},
    {"rm_1_9t", "obj_pole", 4736, 3328, 108125},
    {"rm_1_9t", "obj_pole", 4736, 2304, 108126},
    {"rm_1_9t", "obj_pole", 5184, 3008, 108127},
    {"rm_1_9t", "obj_pole", 5184, 2624, 108128},
    {"rm_1_9old", "obj_pole2", 2176, 5184, 108229},
    {"rm_1_9old", "obj_block_hor", 3200, 5088, 108230},
    {"rm_1_9old", "obj_pole2", 2240, 4320, 108233},
    {"rm_1_9old", "obj_block", 3871, 4448, 108244},
    {"rm_1_9old", "obj_gun", 1088, 4096, 108248},
    {"rm_1_9old", "obj_laser_mount_top", 2240, 3840, 108283},
    {"rm_1_9old", "obj_laser_mount_top", 2432, 4480, 108284},
    {"rm_1_9old", "obj_laser_mount_top", 3360, 4800, 108285},
    {"rm_2_1", "obj_pole2", 2368, 4448, 108480},
    {"rm_2_1", "obj_pole2", 2688, 3936, 108481},
    {"rm_2_1", "obj_pole", 3680, 3264, 108482},
    {"rm_2_1", "obj_pole", 4192, 3072, 108483},
    {"rm_2_1t", "obj_pole2", 3200, 4448, 108521},
    {"rm_2_1t", "obj_pole2", 3008, 3936, 108522},
    {"rm_2_1t", "obj_pole", 2336, 3008, 108529},
    {"rm_2_1t", "obj_pole", 1824, 3456, 108553},
    {"rm_2_3", "obj_pole2", 3392, 3776, 108800},
    {"rm_2_7", "obj_laser_mount_top", 4096, 4480, 109098},
    {"rm_2_7", "obj_laser_mount_top", 4288, 4672, 109099},
    {"rm_2_7", "obj_gun", 5120, 3904, 109108},
    {"rm_2_7", "obj_laser_mount_top", 4800, 2880, 109160},
    {"rm_2_7", "obj_laser_mount_top", 5564, 2176, 109161},
    {"rm_2_5t", "obj_block", 4000, 4288, 109385},
    {"rm_2_5t", "obj_block_hor", 4736, 4800, 109390},
    {"rm_2_6t", "obj_gun", 3712, 2432, 109470},
    {"rm_2_8t", "obj_block", 3968, 3968, 109707},
    {"rm_2_8t", "obj_pole", 3744, 3072, 109719},
    {"rm_2_9t", "obj_pole2", 4928, 2912, 109777},
    {"rm_2_9t", "obj_pole2", 5504, 2400, 109778},
    {"rm_2_9t", "obj_pole", 3936, 1664, 109779},
    {"rm_2_9t", "obj_pole", 4352, 1472, 109780},
    {"rm_2_9t", "obj_pole", 4672, 1216, 109781},
    {"rm_2_9t", "obj_pole", 5216, 1376, 109782},
    {"rm_2_9t", "obj_block", 3392, 1888, 109783},
    {"rm_2_13t", "obj_pole2", 6400, 4544, 110194},
    {"rm_2_13t", "obj_pole2", 6464, 5248, 110195},
    {"rm_2_13t", "obj_gun", 2816, 1856, 110340},
    {"rm_2_13t", "obj_laser_mount_top", 3584, 4224, 110352},
    {"rm_2_13t", "obj_laser_mount_top", 3840, 4192, 110353},
    {"rm_2_13t", "obj_laser_mount_top", 3776, 4672, 110354},
    {"rm_100_1", "obj_pole", 2720, 3520, 110420},
    {"rm_100_1", "obj_pole2", 2432, 4768, 110421},
    {"rm_100_1", "obj_pole2", 2944, 5280, 110450},
    {"rm_100_3", "obj_pole", 4640, 6656, 110689},
    {"rm_3_4", "obj_laser_mount_top", 4192, 3584, 110867},
    {"rm_3_4", "obj_laser_mount_top", 4320, 4608, 110868},
    {"rm_3_4", "obj_laser_mount_top", 2688, 3584, 110869},
    // The menu, editor and selection rooms.
    {"rm_game_start", "obj_game_start", 0, 0, 0},
    {"rm_start", "obj_play", 1280, 272, 0},
    {"rm_start", "obj_options", 1280, 720, 0},
    {"rm_start", "obj_qiut", 1280, 1168, 0},
    {"rm_options", "obj_game_start", 0, 0, 0},
    {"rm_options", "obj_controls_vibration", 768, 496, 0},
    {"rm_options", "obj_controls_alternate", 768, 752, 0},
    {"rm_options", "obj_zoom", 768, 1024, 0},
    {"rm_options", "obj_music_play", 1792, 496, 0},
    {"rm_options", "obj_controls_vector", 1792, 752, 0},
    {"rm_options", "obj_pan", 1792, 1024, 0},
    {"rm_options_controls", "obj_game_start", 0, 0, 0},
    {"rm_options_controls", "obj_simple", 320, 384, 0},
    {"rm_options_controls", "obj_standard", 960, 384, 0},
    {"rm_options_controls", "obj_advanced", 1600, 384, 0},
    {"rm_options_controls", "obj_custom", 2240, 384, 0},
    {"rm_options_controls", "obj_controls_vibration", 768, 1024, 0},
    {"rm_options_controls", "obj_controls_vector", 1792, 864, 0},
    {"rm_options_controls", "obj_controls_alternate", 1792, 1184, 0},
    {"rm_options_controls_custom", "obj_game_start", 0, 0, 0},
    {"rm_options_controls_custom", "obj_simple", 320, 384, 0},
    {"rm_options_controls_custom", "obj_standard", 960, 384, 0},
    {"rm_options_controls_custom", "obj_advanced", 1600, 384, 0},
    {"rm_options_controls_custom", "obj_custom", 2240, 384, 0},
    {"rm_options_controls_custom", "obj_controls_vibration", 448, 896, 0},
    {"rm_options_controls_custom", "obj_controls_vector", 448, 1280, 0},
    {"rm_options_controls_custom", "obj_controls_button", 1280, 896, 0},
    {"rm_options_controls_custom", "obj_controls_sliders", 2112, 896, 0},
    {"rm_options_controls_custom", "obj_controls_combined", 2112, 1088, 0},
    {"rm_options_controls_custom", "obj_controls_throttle", 2112, 1280, 0},
    {"rm_zone_select", "obj_beginner_zone", 704, 352, 0},
    {"rm_zone_select", "obj_intermediate_zone", 1856, 352, 0},
    {"rm_zone_select", "obj_zone_advanced", 1280, 960, 0},
    {"rm_level_select", "obj_level_select_creator", 0, 0, 0},
    {"rm_level_select", "obj_level_preview", 64, 144, 0},
    {"rm_level_select", "obj_go_level", 1600, 1088, 0},
    {"rm_level_select", "obj_gamemode_sandbox", 2272, 576, 0},
    {"rm_level_select", "obj_gamemode_timetrial", 2304, 96, 0},
    {"rm_level_select", "spr_gamemode_standard", 2272, 1184, 0},
    {"rm_level_select", "obj_mode_sandbox", 1344, 1184, 0},
    {"rm_level_select", "obj_mode_sandbox", 1616, 1184, 0},
    {"rm_testing_select", "obj_level_select_creator", 0, 0, 0},
    {"rm_testing_select", "obj_level_preview", 56, 240, 0},
    {"rm_testing_select", "obj_go_training", 1280, 1280, 0},
    {"rm_testing_select", "obj_gravity_down", 776, 720, 0},
    {"rm_testing_select", "obj_gravity_up", 1048, 720, 0},
    {"rm_testing_select", "obj_grav_dir_down", 776, 544, 0},
    {"rm_testing_select", "obj_grav_dir_up", 1048, 544, 0},
    {"rm_testing_select", "obj_gun_testing", 904, 336, 0},
    {"rm_level_select_training", "obj_level_preview_training", 992, 192, 0},
    {"rm_level_select_training", "obj_go_training", 1280, 1280, 0},
    {"rm_sandbox_ship", "obj_training_select_scroll", 0, 992, 0},
    {"rm_menu", "obj_craftA", 352, 640, 0},
    {"rm_menu", "obj_craftB", 976, 640, 0},
    {"rm_menu", "obj_craftC", 1584, 640, 0},
    {"rm_menu", "obj_craftD", 2224, 640, 0},
    {"rm_menu", "obj_simple", 512, 224, 0},
    {"rm_menu", "obj_standard", 1280, 224, 0},
    {"rm_menu", "obj_advanced", 2048, 224, 0},
    {"rm_menu", "obj_go", 1280, 1280, 0},
    {"rm_menu", "obj_level1", 352, 992, 0},
    {"rm_menu", "obj_level2", 816, 992, 0},
    {"rm_menu", "obj_level3", 1296, 992, 0},
    {"rm_menu", "obj_level4", 1744, 992, 0},
    {"rm_menu", "obj_level5", 2224, 992, 0},
    {"rm_menu", "obj_tut", 32, 32, 0},
    {"rm_menu_tut", "obj_simple", 512, 224, 0},
    {"rm_menu_tut", "obj_standard", 1280, 224, 0},
    {"rm_menu_tut", "obj_advanced", 2048, 224, 0},
    {"rm_menu_tut", "obj_tutlevel1", 352, 640, 0},
    {"rm_menu_tut", "obj_tutlevel2", 816, 640, 0},
    {"rm_menu_tut", "obj_tutlevel3", 1296, 640, 0},
    {"rm_menu_tut", "obj_tutlevel4", 1744, 640, 0},
    {"rm_menu_tut", "obj_tutlevel5", 2224, 640, 0},
    {"rm_menu_tut", "obj_tutlevel6", 352, 992, 0},
    {"rm_menu_tut", "obj_tutlevel7", 816, 992, 0},
    {"rm_menu_tut", "obj_tutlevel8", 1296, 992, 0},
    {"rm_menu_tut", "obj_tutlevel9", 1744, 992, 0},
    {"rm_menu_tut", "obj_tutlevel10", 2224, 992, 0},
    {"rm_menu_tut", "obj_go_tut", 1744, 1280, 0},
    {"rm_menu_tut", "obj_assist_mode", 832, 1280, 0},
    {"rm_menu_tut", "obj_tut", 32, 32, 0},
    {"rm_assist_mode", "obj_friction", 768, 320, 0},
    {"rm_assist_mode", "obj_slow", 768, 704, 0},
    {"rm_assist_mode", "obj_stop", 1792, 704, 0},
    {"rm_assist_mode", "obj_allow_collision", 1280, 1088, 0},
    {"rm_assist_mode", "obj_auto_gun", 1792, 320, 0},
    {"rm_pause", "obj_unpause", 0, 0, 0},
    {"rm_ui_editor", "obj_ui_editor_control", 0, 0, 0},
    {"rm_level_editor", "obj_level_editor_control", 0, 0, 0},
    {"rm_level_editor", "obj_placement_preview", 32, 0, 0},
    {"rm_level_editor", "obj_goal_editor", 96, -96, 0},
    {"rm_level_editor", "obj_ship_editor", -64, -96, 0},
    {"rm_start_windows", "obj_menu_stage1", 0, 0, 0},
    {"rm_start_windows", "obj_laser_control", kAnywhere, kAnywhere, 0},
    {"rm_start_windows", "obj_shader_control", kAnywhere, kAnywhere, 0},
    // The tutorial signs (placed where the level shows them) and the damaged-ship marker.
    {"rm_1_1", "obj_tut_controls", kAnywhere, kAnywhere, 0},
    {"rm_Beginner1", "obj_tut_controls", kAnywhere, kAnywhere, 0},
    {"rm_Beginner1", "obj_tut_checkpoint", kAnywhere, kAnywhere, 0},
    {"rm_1_1", "obj_tut_docking", kAnywhere, kAnywhere, 0},
    {"rm_Beginner1", "obj_tut_docking", kAnywhere, kAnywhere, 0},
    {"rm_1_2", "obj_tut_losing_stars", kAnywhere, kAnywhere, 0},
    {"rm_Beginner1", "obj_tut_losing_stars", kAnywhere, kAnywhere, 0},
    {"rm_1_2", "obj_tut_loss_state", kAnywhere, kAnywhere, 0},
    {"rm_1_3", "obj_tut_targets", kAnywhere, kAnywhere, 0},
    {"rm_Beginner2", "obj_tut_targets", kAnywhere, kAnywhere, 0},
    {"rm_1_11", "obj_tut_batteries", kAnywhere, kAnywhere, 0},
    {"rm_Beginner3", "obj_tut_batteries", kAnywhere, kAnywhere, 0},
    {"rm_1_10", "obj_tut_vector_triangle", kAnywhere, kAnywhere, 0},
    {"rm_2_11t", "obj_angled_gravity", kAnywhere, kAnywhere, 0},
    {"rm_1_18", "obj_tut_damaged_ship", kAnywhere, kAnywhere, 0},
    {"rm_100_3", "obj_magnetic_field", kAnywhere, kAnywhere, 0},
    {"rm_Beginner1", "obj_magnetic_field", kAnywhere, kAnywhere, 0},
    {"rm_Beginner1", "obj_gravity_warning", kAnywhere, kAnywhere, 0},
    {"rm_Beginner1", "obj_gravity_warning", kAnywhere, kAnywhere, 0},
    {"rm_Beginner1", "obj_gravity_warning", kAnywhere, kAnywhere, 0},
    {"rm_Beginner2", "obj_gravity_warning", kAnywhere, kAnywhere, 0},
    {"rm_Beginner2", "obj_gravity_warning", kAnywhere, kAnywhere, 0},
    {"rm_1_18", "obj_damaged_ship", 2112, 3488, 0},
};

// The play rooms: each opens with its level controller, obj_control.
const char* const kPlayRooms[] = {
    "rm_1_12t", "rm_1_12tt", "rm_1_13t", "rm_1_15t", "rm_1_2", "rm_1_3", "rm_1_4t", "rm_sandbox2",
    "rm_sandbox3", "rm_sandbox4", "rm_Beginner1", "rm_Beginner2", "rm_Beginner3", "rm_Beginner4",
    "rm_Intermediate1", "rm_Intermediate2", "rm_Intermediate3", "rm_Intermediate4", "rm_Advanced1",
    "rm_Advanced2", "rm_Advanced3", "rm_Advanced4", "rm_Advanced5", "rm_1_5t", "rm_1_8t", "rm_1_9old",
    "rm_1_1", "rm_1_9t", "rm_2_1t", "rm_1_5", "rm_1_7", "rm_1_8", "rm_1_9", "rm_1_10", "rm_1_11", "rm_1_12",
    "rm_1_13", "rm_2_2", "rm_1_15", "rm_2_4", "rm_2_4t", "rm_2_5", "rm_1_16", "rm_1_17", "rm_1_18", "rm_2_5t",
    "rm_2_6t", "rm_2_7t", "rm_2_8t", "rm_2_1", "rm_2_3", "rm_2_6", "rm_2_7", "rm_sandbox1", "rm_t1", "rm_t2",
    "rm_t4", "rm_2_9t", "rm_2_11t", "rm_2_13t", "rm_100_1", "rm_100_3", "rm_3_4", "rm_testing",
    "Prototype_Level",
};

// The caller has already looked up the object's index and chosen the room, so row.object and
// row.room are not read here. The row {rm_1_2, obj_pole, 3200, 1024, 105863} needs object, x, y
// and id to agree; a sign's row with kAnywhere and id 0 is met by the object alone.
bool Matches(const RoomInstanceRecord& record, int32_t object, const Documented& row)
{
    return record.objectIndex == object && (row.x == kAnywhere || (record.x == row.x && record.y == row.y)) &&
           (row.id == 0 || record.id == row.id);
}

// Gives the failure text for a row and leaves out what the row does not know. The first obj_pole
// of rm_1_2 becomes "rm_1_2: obj_pole at (3200, 1024) id 105863", and a sign is just "rm_1_1:
// obj_tut_controls".
std::string Describe(const Documented& row)
{
    std::string text = std::string(row.room) + ": " + row.object;
    if (row.x != kAnywhere) text += " at (" + std::to_string(row.x) + ", " + std::to_string(row.y) + ")";
    if (row.id != 0) text += " id " + std::to_string(row.id);
    return text;
}

// Adds nothing to the fixture it derives from; it gives these tests their suite name, and their
// lookups of rooms, objects and backgrounds rely on the game data that base provides.
class RoomContents : public EmbeddedGame {};

// Each documented instance is found in its room, each record standing for
// one row only: two rows of the same sign need two signs.
TEST_F(RoomContents, EveryDocumentedInstanceStandsInItsRoom)
{
    // Kept outside the loop and keyed by room name because the rows of one room are scattered over
    // the table: rm_Beginner1 appears among the placed instances and again among the signs. Marks
    // made by the early rows must still hold for the late ones.
    std::map<std::string, std::vector<bool>> taken;  // room -> records already matched
    // Misses are gathered instead of failing at the first, so one run names the complete set of
    // lost instances.
    std::vector<std::string> missing;
    for (const Documented& row : kDocumented) {
        const int32_t index = Room_Find(row.room);
        const int32_t object = Object_FindByName(row.object);
        // A negative index means the name was not found. The row is reported and skipped before
        // Room_Get is reached, since there would be no room to take records from.
        if (index < 0 || object < 0) {
            missing.push_back(Describe(row) + (index < 0 ? " (no such room)" : " (no such object)"));
            continue;
        }
        const std::vector<RoomInstanceRecord>& records = Room_Get(index)->m_InstanceRecords;
        std::vector<bool>& used = taken[row.room];
        // The first row of a room grows its empty vector to one false mark per record. For later
        // rows the size is already right, so the call changes nothing and earlier marks survive.
        used.resize(records.size());
        // Scans for the first record that is both unused and a match. The bound is tested before
        // used[k] and records[k] are read, and k ending at records.size() means nothing was found.
        // With three obj_gravity_warning rows for rm_Beginner1, the second scan passes the record
        // marked by the first, and the third passes two.
        size_t k = 0;
        while (k < records.size() && (used[k] || !Matches(records[k], object, row))) ++k;
        // An unmatched row marks nothing, so a moved instance is reported once and does not take a
        // record away from another row.
        if (k == records.size()) missing.push_back(Describe(row));
        else used[k] = true;
    }
    std::string list;
    for (const std::string& line : missing) list += "\n  " + line;
    EXPECT_TRUE(missing.empty()) << missing.size() << " documented instances are not in their rooms:" << list;
}

// A play room's first instance is its controller; in rm_2_7 the controller
// comes after the laser mounts, and the menu scene of rm_start_windows opens
// with its laser control. A room packed empty fails here too.
TEST_F(RoomContents, EveryPlayRoomOpensWithItsController)
{
    // Both objects are looked up once, before the loop, and compared by index with the records of
    // each play room.
    const int32_t control = Object_FindByName("obj_control");
    const int32_t mount = Object_FindByName("obj_laser_mount_top");
    std::vector<std::string> wrong;
    for (const char* name : kPlayRooms) {
        const int32_t index = Room_Find(name);
        if (index < 0) {
            wrong.push_back(std::string(name) + ": no such room");
            continue;
        }
        const std::vector<RoomInstanceRecord>& records = Room_Get(index)->m_InstanceRecords;
        // Finds the earliest controller in the order the room file lists its instances. That order
        // is what this test checks; the instances' coordinates play no part.
        const auto first = std::find_if(records.begin(), records.end(),
                                        [&](const RoomInstanceRecord& r) { return r.objectIndex == control; });
        if (first == records.end()) {
            wrong.push_back(std::string(name) + ": no obj_control");
        } else if (std::string(name) == "rm_2_7") {
            // Searching from the back yields the last mount, and base() of a reverse iterator
            // points one past it in forward order. With mounts ending at position 3, base() is
            // position 4: a controller at 4 or later passes, one at 2 fails.
            const auto lastMount = std::find_if(records.rbegin(), records.rend(),
                                                [&](const RoomInstanceRecord& r) { return r.objectIndex == mount; });
            // The case of no mounts needs its own test. rend().base() equals begin(), and no
            // position is less than that, so without the first condition a room that lost its
            // mounts would pass.
            if (lastMount == records.rend() || first < lastMount.base())
                wrong.push_back("rm_2_7: obj_control does not come after the laser mounts");
        } else if (first != records.begin()) {
            // The difference from begin() is the zero-based position, so a controller pushed back
            // by one new instance is reported as instance 1.
            wrong.push_back(std::string(name) + ": obj_control is instance " + std::to_string(first - records.begin()));
        }
    }
    const CRoom* menu = Room_Get(Room_Find("rm_start_windows"));
    // An empty list is tested first, because front() may not be called on an empty vector; either
    // case gives the same message.
    if (menu->m_InstanceRecords.empty() ||
        menu->m_InstanceRecords.front().objectIndex != Object_FindByName("obj_laser_control"))
        wrong.push_back("rm_start_windows: obj_laser_control is not its first instance");
    std::string list;
    for (const std::string& line : wrong) list += "\n  " + line;
    EXPECT_TRUE(wrong.empty()) << list;
}

// Every room of the game is in the table, as a play room or by its rows: no
// room goes unchecked.
TEST_F(RoomContents, EveryRoomOfTheGameIsInTheTable)
{
    // A set, because a play room usually also has rows in kDocumented and must be counted once.
    // The 65 play rooms and the 17 further rooms named only by the rows make the 82 expected
    // below.
    std::set<std::string> known(std::begin(kPlayRooms), std::end(kPlayRooms));
    for (const Documented& row : kDocumented) known.insert(row.room);
    std::vector<std::string> unchecked;
    // Room indices may have gaps, so each one is asked for with Room_Exists before its name is
    // read. A room added to the game without a row or a play room entry shows up here by name.
    for (int32_t index = 0; index < Room_Count(); ++index)
        if (Room_Exists(index) && known.count(Room_GetName(index)) == 0) unchecked.push_back(Room_GetName(index));
    EXPECT_TRUE(unchecked.empty()) << testing::PrintToString(unchecked);
    // This counts the names in the table, not the rooms in the game. The check above cannot see a
    // table name that no room carries, nor a room dropped from both places at once; a fixed total
    // notices either. Adding a room therefore means changing this number too.
    EXPECT_EQ(known.size(), 82u) << "the game's rooms";
}

// The level editor's room has its documented form: 8096 x 8096 at 60 steps,
// light grey under back_space tiled in slot 0 (the only slot in use), and
// view 0 alone, 2560 x 1440 on a port of that size, following nothing.
TEST_F(RoomContents, TheLevelEditorRoomShowsSpaceTiledBehindItsOneView)
{
    const CRoom* room = Room_Get(Room_Find("rm_level_editor"));
    // An assertion rather than an expectation: the lines below dereference the pointer, so the
    // test has to stop here if the room is gone.
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_Width, 8096);
    EXPECT_EQ(room->m_Height, 8096);
    EXPECT_EQ(room->m_Speed, 60);
    // 12632256 is 192 * 65536 + 192 * 256 + 192, that is 192 in each of the three colour channels,
    // so the value reads the same whichever end red is stored at.
    EXPECT_EQ(room->m_Colour, 12632256);

    // The background is found by name and its index compared with the slot's further down, so the
    // test holds even if backgrounds are renumbered.
    const int32_t space = Background_Find("back_space");
    ASSERT_GE(space, 0) << "no background back_space";
    const CBackground* picture = Background_Get(space);
    ASSERT_NE(picture, nullptr);
    // A background can be known by name and still have no picture behind it, which would leave the
    // tiled slot with nothing to show. The size is checked as well, since it sets the step of the
    // tiling.
    EXPECT_NE(picture->entry, nullptr) << "back_space has no texture";
    EXPECT_EQ(picture->width, 512);
    EXPECT_EQ(picture->height, 512);

    // A 512 pixel picture covers an 8096 pixel room only by repeating, so both tile flags matter:
    // with one of them lost, a single row or column would be left. Zero offset and zero speed keep
    // the tiles starting at the room's corner and standing still.
    const RoomBackground& slot = room->m_Backgrounds[0];
    EXPECT_EQ(slot.index, space);
    EXPECT_TRUE(slot.visible);
    EXPECT_FALSE(slot.foreground);
    EXPECT_TRUE(slot.tileH);
    EXPECT_TRUE(slot.tileV);
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
    EXPECT_EQ(slot.speedH, 0);
    EXPECT_EQ(slot.speedV, 0);
    // The remaining seven of the eight slots must be hidden and must name no background either; -1
    // is the empty index. Checking both finds a picture left in a slot that happens to be switched
    // off.
    for (int32_t i = 1; i < 8; ++i) {
        EXPECT_FALSE(room->m_Backgrounds[i].visible) << "slot " << i;
        EXPECT_EQ(room->m_Backgrounds[i].index, -1) << "slot " << i;
    }

    // The room's own switch for views is checked apart from view 0's visible flag, because the two
    // are separate settings and the view needs both.
    EXPECT_TRUE(room->m_ViewsEnabled);
    const RoomView& view = room->m_Views[0];
    EXPECT_TRUE(view.visible);
    // View and port have the same size, so one room pixel takes one port pixel and the editor is
    // shown unscaled.
    EXPECT_EQ(view.viewW, 2560);
    EXPECT_EQ(view.viewH, 1440);
    EXPECT_EQ(view.portW, 2560);
    EXPECT_EQ(view.portH, 1440);
    // -1 stands for no object to follow, so the room itself does not tie the view to an instance.
    EXPECT_EQ(view.objectFollowing, -1);
    for (int32_t i = 1; i < 8; ++i) EXPECT_FALSE(room->m_Views[i].visible) << "view " << i;
}

// The square wall pieces of a room: the placed instances of every child of
// obj_solid_tex, each painting the wall texture over its sprite's box. A
// turned piece paints a turned box and is left out.
struct Box {
    // Edges in room pixels, with right and bottom lying just past the piece: a box from 0 that is
    // 64 wide has right 64, and a neighbour starting at 64 touches it with a gap of 0. The field
    // order matters, as boxes are built from plain brace lists.
    int32_t left, top, right, bottom;
};

// Rebuilds each piece's painted box from its placed record and its sprite, without starting the
// room. The boxes come back in record order, may overlap, and may be none at all for a room
// without such walls.
std::vector<Box> WallPieces(const CRoom* room)
{
    const int32_t squareWall = Object_FindByName("obj_solid_tex");
    std::vector<Box> pieces;
    for (const RoomInstanceRecord& r : room->m_InstanceRecords) {
        const CObject* object = Object_Get(r.objectIndex);
        // The missing object is ruled out first, as the ancestor test is handed the pointer. A
        // turn of any angle drops the piece, even a quarter turn that would still give an upright
        // box.
        if (object == nullptr || r.rotation != 0 || !Object_IsAncestor(object, squareWall)) continue;
        const SpriteFacts* sprite = WorldSprite_Get(object->sprite_index);
        // An object with no sprite paints nothing and so has no box to contribute.
        if (sprite == nullptr) continue;
        // The record's x is where the sprite's origin lands, and the origin moves with the scale.
        // With an origin of 32 and a scale of 2, a piece placed at x 100 starts at 100 - 64 = 36.
        // Rounding brings a fractional product to a whole pixel, so that pieces meant to touch can
        // be compared exactly.
        const int32_t left = r.x - int32_t(std::lround(sprite->xorigin * r.xscale));
        const int32_t top = r.y - int32_t(std::lround(sprite->yorigin * r.yscale));
        // Right and bottom are taken from the rounded left and top plus the rounded size, so the
        // box's size depends on sprite and scale alone and not on where the piece stands.
        pieces.push_back({left, top, left + int32_t(std::lround(sprite->width * r.xscale)),
                          top + int32_t(std::lround(sprite->height * r.yscale))});
    }
    return pieces;
}

// Swaps the two axes, which turns columns into rows: {0, 10, 64, 42} becomes {10, 0, 42, 64}.
// Applying it twice gives the first box back, and the seam test relies on that to report columns
// in the room's own coordinates.
Box Transposed(const Box& b)
{
    return {b.top, b.left, b.bottom, b.right};
}

// The parts of `strip` that no piece covers, cut along the pieces' edges.
std::vector<Box> Uncovered(const Box& strip, const std::vector<Box>& pieces)
{
    // The strip's own edges are the outermost cuts, so the cells made below cover it exactly and
    // never reach outside it.
    std::vector<int32_t> xs{strip.left, strip.right}, ys{strip.top, strip.bottom};
    for (const Box& p : pieces) {
        // Pieces that lie outside the strip or merely touch its border are skipped. This includes
        // the two walls the strip runs between, since their edges are the strip's top and bottom.
        if (p.right <= strip.left || p.left >= strip.right || p.bottom <= strip.top || p.top >= strip.bottom) continue;
        // Edges strictly inside the strip become cuts; one on or beyond the border would add an
        // empty or outside cell.
        for (int32_t x : {p.left, p.right})
            if (x > strip.left && x < strip.right) xs.push_back(x);
        for (int32_t y : {p.top, p.bottom})
            if (y > strip.top && y < strip.bottom) ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    // unique removes equal neighbours only, so the sort has to come first. Without this step, two
    // pieces sharing an edge would make cells of zero width.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<Box> open;
    // Written as i + 1 < size so that the unsigned count is not reduced by one. Neighbouring cuts
    // bound a cell: cuts 0, 64, 96, 128 give three columns.
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            // As the edges of the pieces reaching into the strip are cuts, a piece covers a cell
            // entirely or not at all, and asking whether one piece contains it is enough. For the
            // strip {0, 64, 128, 72} and a piece {64, 0, 96, 128}, the cells 0 to 64 and 96 to 128
            // stay open and 64 to 96 is covered.
            const bool covered = std::any_of(pieces.begin(), pieces.end(), [&](const Box& p) {
                return p.left <= xs[i] && p.right >= xs[i + 1] && p.top <= ys[j] && p.bottom >= ys[j + 1];
            });
            if (!covered) open.push_back({xs[i], ys[j], xs[i + 1], ys[j + 1]});
        }
    return open;
}

// The open strips narrower than `narrowest` between a piece and one below it
// that it overlaps across, merged along the row: {left, top, right, bottom}.
std::set<std::array<int32_t, 4>> SeamsBelow(const std::vector<Box>& pieces, int32_t narrowest)
{
    // Stored as {top, bottom, left, right}, unlike Box, so that the set's ordering puts cells of
    // the same strip height next to each other from left to right. The merge below depends on it.
    // The set also drops a cell that several pairs of pieces produce alike.
    std::set<std::array<int32_t, 4>> cells;
    for (const Box& a : pieces)
        for (const Box& b : pieces) {
            // Each ordered pair is tried, so both "a above b" and "b above a" are seen. For the
            // wrong way round, and for a piece paired with itself, the gap is negative and the
            // pair is passed over.
            const int32_t gap = b.top - a.bottom;
            // Across, the strip is just the part the two pieces share; down, it is the space from
            // the upper one's bottom to the lower one's top. Pieces at 0 to 64 and 32 to 128
            // across share 32 to 64.
            const Box strip{std::max(a.left, b.left), a.bottom, std::min(a.right, b.right), b.top};
            // A gap of 0 means the rows meet, a gap of narrowest or more counts as an intended
            // opening, and pieces that share no column do not face each other.
            if (gap <= 0 || gap >= narrowest || strip.left >= strip.right) continue;
            // A third piece may fill the strip wholly or in part, so only what stays open counts
            // as a seam.
            for (const Box& c : Uncovered(strip, pieces)) cells.insert({c.top, c.bottom, c.left, c.right});
        }
    std::set<std::array<int32_t, 4>> seams;
    // The seam being built, in Box order {left, top, right, bottom}, while the cells are in the
    // other order; hence the crossed indices below.
    std::array<int32_t, 4> run{};
    bool open = false;
    for (const auto& c : cells) {  // ordered by top, bottom, left
        // A cell joins the run if it has the same top and bottom and starts no later than the run
        // ends. Cells {64, 72, 0, 32} and {64, 72, 32, 96} become the one seam {0, 64, 96, 72}, so
        // a long gap under many pieces is reported once.
        if (open && c[0] == run[1] && c[1] == run[3] && c[2] <= run[2]) {
            // The larger right edge is kept because cells from different pairs can overlap, and
            // one lying inside the run must not shorten it.
            run[2] = std::max(run[2], c[3]);
            continue;
        }
        // A cell that does not join closes the run before it; the flag keeps the blank starting
        // run from being stored as a seam.
        if (open) seams.insert(run);
        run = {c[2], c[0], c[3], c[1]};
        open = true;
    }
    // The last run has no following cell to close it, so it is stored here. With no cells at all,
    // the flag is still false and the result is empty.
    if (open) seams.insert(run);
    return seams;
}

// Where wall pieces are laid in rows and columns, the next row starts where
// the last one ends: a strip narrower than the smallest piece (32 pixels)
// left open between two walls is no passage a room means, and shows as a
// dark line across the wall. Rows are checked as they are, columns through
// the same check on the room turned about its diagonal.
TEST_F(RoomContents, NoWallRowsLeaveASeamBetweenThem)
{
    // The limit itself is let through: a gap of 31 pixels is reported, one of 32 is not.
    constexpr int32_t kSmallestPiece = 32;
    std::vector<std::string> seams;
    size_t walled = 0;
    for (int32_t index = 0; index < Room_Count(); ++index) {
        if (!Room_Exists(index)) continue;
        const std::vector<Box> pieces = WallPieces(Room_Get(index));
        // Adds 1 for a room that has pieces. The count is there for the check at the end: if
        // WallPieces stopped finding walls, no seam could be found either, and the test would
        // otherwise pass having looked at nothing.
        walled += !pieces.empty();
        std::vector<Box> turned;
        for (const Box& b : pieces) turned.push_back(Transposed(b));
        // Seams of the turned room are turned back before they are reported. The turned seam {0,
        // 64, 96, 72} becomes {64, 0, 72, 96} and reads "open 8 x 96 at (64, 0) between wall
        // columns", in the coordinates of the room file.
        const auto describe = [&](const std::array<int32_t, 4>& s, bool column) {
            const Box b = column ? Transposed({s[0], s[1], s[2], s[3]}) : Box{s[0], s[1], s[2], s[3]};
            seams.push_back(std::string(Room_GetName(index)) + ": open " + std::to_string(b.right - b.left) + " x " +
                            std::to_string(b.bottom - b.top) + " at (" + std::to_string(b.left) + ", " +
                            std::to_string(b.top) + ") between wall " + (column ? "columns" : "rows"));
        };
        for (const auto& s : SeamsBelow(pieces, kSmallestPiece)) describe(s, false);
        for (const auto& s : SeamsBelow(turned, kSmallestPiece)) describe(s, true);
    }
    // A lower bound, so that further walled rooms do not break the test while losing some does.
    EXPECT_GE(walled, 66u) << "rooms with square wall pieces";
    std::string list;
    for (const std::string& line : seams) list += "\n  " + line;
    EXPECT_TRUE(seams.empty()) << seams.size() << " seams:" << list;
}

// A level the level screens start whose room holds tutorial signs.
struct SignedLevel {
    // The pair that starts the level again later. For a room shared by several levels, it is the
    // first one met, going by zone and then by level.
    int32_t zone, level;
    // The name is copied into a string, so it stays usable after the run it was read in has ended.
    std::string room;
    std::vector<int32_t> signs;  // the sign objects in its room, each once
};

// Reads the room's placed records rather than live instances, so it works while another room is
// running. Objects are listed in the order they first appear.
std::vector<int32_t> SignsIn(int32_t room)
{
    std::vector<int32_t> signs;
    for (const RoomInstanceRecord& record : Room_Get(room)->m_InstanceRecords) {
        const int32_t object = record.objectIndex;
        // The common parent itself is not a sign, and a kind placed several times is entered once.
        // The later check finds the drawn quads by the object's sprite, so a second entry would
        // report the same faults twice.
        if (object != Obj::obj_tutorial && Object_IsDescendantOf(object, Obj::obj_tutorial) &&
            std::find(signs.begin(), signs.end(), object) == signs.end())
            signs.push_back(object);
    }
    return signs;
}

// The levels of the zone screen's three zones, as many as each zone's level
// count, from the tables the game fills; a room that two levels share is
// taken once.
void CollectSignedLevels(std::vector<SignedLevel>& levels)
{
    // Declared outside the zone loop, so a room reached from two different zones is also taken
    // once.
    std::set<int32_t> seen;
    for (int32_t zone = 1; zone <= 3; ++zone) {
        // The zone is set before the level data script is called, so the script runs with this
        // zone as the current one. Count and cells are read afterwards, within the same pass,
        // before the next zone's turn.
        Access_SetGlobalReal(gv::zone, zone);
        GameTemp result, zoneValue;
        fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
        RValue_SetReal(&zoneValue, zone);
        RValue* count = Level_Count("the sign test", &zoneValue);
        // No count gives 0 levels, and the inner loop is then skipped for that zone.
        const int32_t levelCount = count != nullptr ? Game_ToInt32(count) : 0;
        for (int32_t level = 1; level <= levelCount; ++level) {
            // Levels are numbered from 1, and column 0 of a level's row gives its room. A cell
            // that does not exist becomes -1, which the test on the next lines is left to reject.
            RValue* cell = Access_Cell(Access_Global(gv::levelData), level, 0);
            const int32_t room = cell != nullptr ? Game_ToInt32(cell) : -1;
            // The order matters: a number that is no room is rejected before it can enter the set.
            // insert tells through its second member whether the room is new, and a room without
            // signs is remembered too, so it is not searched again.
            if (!Room_Exists(room) || !seen.insert(room).second) continue;
            std::vector<int32_t> signs = SignsIn(room);
            if (!signs.empty()) levels.push_back({zone, level, Room_GetName(room), std::move(signs)});
        }
    }
}

// The tables as the game start leaves them, read in the game's first frame.
std::vector<SignedLevel> LevelsWithSigns()
{
    std::vector<SignedLevel> levels;
    TempFolder folder("signed_levels");
    // The tables are read from inside a running game by the first callback, which fills the local
    // list by reference. The entries hold numbers and copied names, so the list can be returned
    // once the run is over.
    level_run::Run(folder, {nullptr, nullptr, 1, [&] { CollectSignedLevels(levels); }, [](int32_t) { return false; }});
    return levels;
}

// Writes a rectangle as seen from the view's corner instead of the room's: with the view at x
// 2000, a left edge at 2100 is printed as 100. Places are rounded to whole pixels for the text
// alone; the checks use the unrounded values.
std::string Where(const drawn_quads::Rect& rect, double viewX, double viewY)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)-(%.0f, %.0f)", rect.left - viewX, rect.top - viewY,
                  rect.right - viewX, rect.bottom - viewY);
    return text;
}

// How near a sign may come to a panel of the display: closer than this, it
// reads as tucked under the panel (8 pixels of a 1280 x 720 window).
constexpr double kPanelClearance = 16;

// The panels of the display drawn since the draws were cleared, named in
// `drawn`, and every sign of `signs` drawn where one of them is or within
// kPanelClearance of it, or across an edge of the view (partly shown), said
// in `faults` with the places from the view's corner.
void LookForHiddenSigns(const std::string& room, const std::vector<int32_t>& signs, std::vector<std::string>& drawn,
                        std::vector<std::string>& faults)
{
    CInstance* gui = ship_game::First(Obj::obj_gui);
    // Without the display's instance there is no view to read. Returning early leaves `drawn`
    // empty, and the caller's count of three panels then fails, so the case does not go by
    // unnoticed.
    if (gui == nullptr) return;
    const double viewX = Access_Builtin(gui, bv::view_xview), viewY = Access_Builtin(gui, bv::view_yview);
    // Brought to the same form as the quads, left, top, right and bottom in room pixels, so the
    // two can be compared directly.
    const drawn_quads::Rect view{viewX, viewY, viewX + Access_Builtin(gui, bv::view_wview),
                                 viewY + Access_Builtin(gui, bv::view_hview)};
    // The three names here are what the caller counts; adding a panel means raising the number it
    // expects. The keycap's sprite is read from its object instead of being named.
    const struct {
        const char* name;
        int32_t sprite;
    } panels[] = {{"the objective panel", Spr::spr_objective},
                  {"the star panel", Spr::spr_star_grid},
                  {"a keycap", Object_Get(Obj::obj_key_grid)->sprite_index}};
    for (const auto& panel : panels) {
        const std::vector<drawn_quads::Rect> panelQuads = drawn_quads::SpriteQuads(panel.sprite);
        // Entered once per kind however many quads it has, so a display with several keycaps still
        // adds one name.
        if (!panelQuads.empty()) drawn.push_back(panel.name);
        // A sign that was not drawn has no quads and makes no fault, so signs further along in the
        // level pass here without a special case.
        for (int32_t sign : signs)
            for (const drawn_quads::Rect& signQuad : drawn_quads::SpriteQuads(Object_Get(sign)->sprite_index))
                for (const drawn_quads::Rect& panelQuad : panelQuads) {
                    // The panel grown by the clearance on all four sides: one from 100 to 300
                    // across is treated as 84 to 316, so a sign ending at 90 is reported although
                    // the two do not touch.
                    const drawn_quads::Rect near{panelQuad.left - kPanelClearance, panelQuad.top - kPanelClearance,
                                                 panelQuad.right + kPanelClearance,
                                                 panelQuad.bottom + kPanelClearance};
                    if (drawn_quads::Overlap(signQuad, near))
                        faults.push_back(room + ": " + Object_GetName(sign) + " at " + Where(signQuad, viewX, viewY) +
                                         " lies under " + panel.name + " at " + Where(panelQuad, viewX, viewY));
                }
    }
    // A loop of its own, outside the one over the panels; inside it, a cut sign would be reported
    // once for each panel.
    for (int32_t sign : signs)
        for (const drawn_quads::Rect& signQuad : drawn_quads::SpriteQuads(Object_Get(sign)->sprite_index)) {
            // A quad whose edge lies exactly on the view's edge still counts as whole.
            const bool whole = signQuad.left >= view.left && signQuad.top >= view.top &&
                               signQuad.right <= view.right && signQuad.bottom <= view.bottom;
            // A quad wholly outside the view does not overlap it and is no fault; the fault is a
            // quad partly in and partly out.
            if (drawn_quads::Overlap(signQuad, view) && !whole)
                faults.push_back(room + ": " + Object_GetName(sign) + " at " + Where(signQuad, viewX, viewY) +
                                 " is cut by the view's edge");
        }
}

// Each level with signs, started from the level screen as a player starts
// it: in its first view, the ship at rest on its start, no sign is drawn
// where a panel of the display is drawn (the objective panel, the star
// panel, which is the clock's in a time trial, or a keycap) or close beside
// one, and none is cut by the view's edge: a sign shows whole or not at all.
// Both are the quads the game draws, in room pixels; a 1280 x 720 window
// shows the whole view at half that size.
TEST(RoomSigns, NoSignStandsUnderAPanelOrAcrossTheViewsEdgeAtItsLevelsFirstView)
{
    // Made before the first run, so errors raised while the tables are read count as well as those
    // from the levels. The checks below add its text to their messages, which are built only if
    // the check fails.
    ErrorCapture errors;
    const std::vector<SignedLevel> levels = LevelsWithSigns();
    // The test stops if no level was collected, since the loop would then do nothing and the
    // remaining checks would pass on no evidence.
    ASSERT_FALSE(levels.empty()) << "no level of the tables holds a sign: " << errors.Take();
    std::vector<std::string> faults;
    for (const SignedLevel& signedLevel : levels) {
        const std::string& room = signedLevel.room;
        // Made anew inside the loop, so each level is started with a folder of its own and not
        // with what an earlier level left behind.
        TempFolder folder("signed_level");
        // Belongs to one level, as the count of panels is checked level by level, while `faults`
        // gathers over the whole test.
        std::vector<std::string> drawn;
        // The draws of the room's third frame alone: the keycaps have taken
        // their places by then.
        const level_replay::Flight flight =
            level_replay::Fly(folder, room, signedLevel.zone, signedLevel.level, 3, [&](int32_t frame) {
                // Draws pile up until they are cleared. Clearing at 1 and looking at 2 leaves just
                // those made between the two calls; if one of the numbers is moved, the other must
                // move with it, and the 3 frames asked for must still reach the look.
                if (frame == 1) drawn_quads::ClearDraws();
                if (frame == 2) LookForHiddenSigns(room, signedLevel.signs, drawn, faults);
                // No key is pressed or released in any frame, which keeps the ship at rest on its
                // start and the view where the level first puts it.
                return std::vector<level_replay::KeyChange>{};
            });
        // An expectation, so a level that does not start is named and the others are still flown.
        EXPECT_TRUE(flight.inItsRoom) << room << " (zone " << signedLevel.zone << ", level " << signedLevel.level
                                      << ") was not started: " << errors.Take();
        // The three kinds of panel must have been drawn in the frame that was looked at. If one
        // were missing, no sign could be found under it, and the empty list of faults would prove
        // nothing for this level.
        EXPECT_EQ(drawn.size(), 3u) << room << ": the display drew only " << testing::PrintToString(drawn);
    }
    std::string list;
    for (const std::string& line : faults) list += "\n  " + line;
    EXPECT_TRUE(faults.empty()) << faults.size() << " signs are hidden in part at their level's start:" << list;
    // Checked last, after the final level, so an error the game raised during a flight fails the
    // test even where the signs themselves are well placed.
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

} // namespace
