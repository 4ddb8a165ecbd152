/*
 * Keeps a table of named constants, with names and values in two parallel arrays. Constant_Add
 * appends without looking for duplicates, and both searches run from the newest entry back, so a
 * later definition hides an earlier one. Constant_RegisterBuiltins empties the table before
 * filling it from the arrays below, so Code_Constant_Prepare, which adds the kept option
 * constants, has to run after it. The option texts live in a separate list that Constant_Free
 * leaves alone. Constant_FindByName asks the asset finders before the table; Constant_Lookup
 * searches the table alone.
 */
#include "code/Code_Constant.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code/Script_Main.h"
#include "foundation/Console.h"
#include "foundation/Dialog_Message.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"

// The sprites', objects' and rooms' finders are installed by the world at
// start-up; the scripts are the interpreter's own.
ConstantServices g_ConstantServices = {
    .scriptFind = Script_Find,
};

namespace {

// Two parallel arrays (memory manager) that grow by one entry per definition.
char** s_pNames = nullptr;
// The value at index i belongs to the name at index i. The block can move when an entry is added,
// so a pointer into it holds only until the next Constant_Add or Constant_Free.
RValue* s_pValues = nullptr;
// Number of entries in both arrays, and the index the next definition takes.
int32_t s_count = 0;

// Untrimmed name and value texts in the order they were kept. They are parsed only in
// Code_Constant_Prepare, and they stay here when the table is freed.
std::vector<std::pair<std::string, std::string>> s_optionConstants;

// Folds only the 26 ASCII capitals, independent of the locale; bytes of UTF-8 sequences come back
// unchanged and so compare exactly.
char Constant_LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Both texts must be non-null.
bool Constant_NamesEqualIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (Constant_LowerAscii(*a) != Constant_LowerAscii(*b)) return false;
    // The loop also ends when just one text runs out, so this tells equal names from a prefix:
    // "pi" against "pie" compares the terminator with 'e' and fails.
    return *a == *b;
}

// Bytes of UTF-8 sequences are never blanks: only ASCII white space is cut.
bool Constant_IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns a view into the caller's text, which must outlive it. The view need not end at a
// terminator, so it can't be passed on as a C string. Null and all-blank texts give an empty view.
std::string_view Constant_Trim(const char* text)
{
    std::string_view view = text != nullptr ? std::string_view(text) : std::string_view();
    while (!view.empty() && Constant_IsBlank(view.front())) view.remove_prefix(1);
    while (!view.empty() && Constant_IsBlank(view.back())) view.remove_suffix(1);
    return view;
}

bool Constant_IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The number a whole text spells: an optional sign, then hex digits after
// "0x" or "$", or a decimal real (digits, fraction, exponent). Anything else,
// a trailing word or an empty text included, spells no number.
bool Constant_ParseNumber(std::string_view text, double& number)
{
    bool negative = false;
    // The sign is taken off by hand because std::from_chars rejects a leading '+', and because a
    // minus may stand before a hex prefix: "-$FF" gives -255.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::chars_format format = std::chars_format::general;
    if (text.starts_with("0x") || text.starts_with("0X") || text.starts_with('$')) {
        // std::from_chars doesn't accept a "0x" prefix even in hex format, so the prefix has to go
        // first: one character for "$", two for "0x".
        text.remove_prefix(text.front() == '$' ? 1 : 2);
        if (text.empty()) return false;
        // The hex format of std::from_chars would also take a fraction and a 'p' exponent, such as
        // "1.8p3"; this check limits the text to plain digits.
        for (char c : text)
            if (!Constant_IsHexDigit(c)) return false;
        format = std::chars_format::hex;
    } else if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) {
        return false;
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    // The end test refuses trailing text, so "12 apples" is no number although 12 was read. A
    // value out of range for a double is reported through error and refused too.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    number = negative ? -value : value;
    return true;
}

// A row of the fixed tables. The name points to a string literal, and Constant_Add makes its own
// copy of it.
struct BuiltinConstant {
    const char* name;
    double value;
};

// N is deduced from the array, so a table can gain rows without a count to update. Rows are added
// in order, so of two equal names in one table the later one is found.
template <size_t N>
void Constant_AddTable(const BuiltinConstant (&table)[N])
{
    for (const BuiltinConstant& entry : table) Constant_AddReal(entry.name, entry.value);
}

// A run of names that take consecutive values from the first one.
template <size_t N>
void Constant_AddRun(const char* const (&names)[N], double first)
{
    for (size_t i = 0; i < N; ++i) Constant_AddReal(names[i], first + double(i));
}

// pi is the single-precision value, widened.
constexpr double kSinglePrecisionPi = double(float(3.14159265358979323846));

// c_orange shows the colour layout: 64 * 65536 + 160 * 256 + 255 = 4235519. The bm_ names form two
// sets that reuse numbers, bm_add and bm_zero both being 1, so a number alone doesn't tell which
// name was meant.
constexpr BuiltinConstant kLanguageConstants[] = {
    {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
    {"true", 1}, {"false", 0}, {"pi", kSinglePrecisionPi},
    {"pr_pointlist", 1}, {"pr_linelist", 2}, {"pr_linestrip", 3}, {"pr_trianglelist", 4},
    {"pr_trianglestrip", 5}, {"pr_trianglefan", 6},
    // Colours are blue * 65536 + green * 256 + red.
    {"c_aqua", 16776960}, {"c_black", 0}, {"c_blue", 16711680}, {"c_dkgray", 4210752},
    {"c_fuchsia", 16711935}, {"c_gray", 8421504}, {"c_green", 32768}, {"c_lime", 65280},
    {"c_ltgray", 12632256}, {"c_maroon", 128}, {"c_navy", 8388608}, {"c_olive", 32896},
    {"c_purple", 8388736}, {"c_red", 255}, {"c_silver", 12632256}, {"c_teal", 8421376},
    {"c_white", 16777215}, {"c_yellow", 65535}, {"c_orange", 4235519},
    {"bm_normal", 0}, {"bm_add", 1}, {"bm_max", 2}, {"bm_subtract", 3}, {"bm_zero", 1}, {"bm_one", 2},
    {"bm_src_color", 3}, {"bm_src_colour", 3}, {"bm_inv_src_color", 4}, {"bm_inv_src_colour", 4},
    {"bm_src_alpha", 5}, {"bm_inv_src_alpha", 6}, {"bm_dest_alpha", 7}, {"bm_inv_dest_alpha", 8},
    {"bm_dest_color", 9}, {"bm_dest_colour", 9}, {"bm_inv_dest_colour", 10}, {"bm_src_alpha_sat", 11},
};

// Registered only under the newer runtime model; under the older one these names aren't added to
// the table.
constexpr BuiltinConstant kTextureFilterConstants[] = {
    {"tf_point", 0}, {"tf_linear", 1}, {"tf_anisotropic", 2},
    {"mip_off", 0}, {"mip_on", 1}, {"mip_markedonly", 2},
};

// Registered twice; lookups find the later entries.
constexpr BuiltinConstant kAudioConstants[] = {
    {"audio_falloff_none", 0}, {"audio_falloff_inverse_distance", 1},
    {"audio_falloff_inverse_distance_clamped", 2}, {"audio_falloff_linear_distance", 3},
    {"audio_falloff_linear_distance_clamped", 4}, {"audio_falloff_exponent_distance", 5},
    {"audio_falloff_exponent_distance_clamped", 6},
    {"audio_old_system", 0}, {"audio_new_system", 1},
    {"audio_mono", 0}, {"audio_stereo", 1}, {"audio_3d", 2},
};

// Values repeat between groups and between synonyms: fa_left and fa_top are both 0, vk_enter and
// vk_return both 13. The general vk_shift is 16, while the left and right keys have their own
// codes, 160 and 161.
constexpr BuiltinConstant kInputConstants[] = {
    {"fa_left", 0}, {"fa_center", 1}, {"fa_right", 2}, {"fa_top", 0}, {"fa_middle", 1}, {"fa_bottom", 2},
    {"mb_any", -1}, {"mb_none", 0}, {"mb_left", 1}, {"mb_right", 2}, {"mb_middle", 3},
    // Keys are the desktop virtual-key codes.
    {"vk_nokey", 0}, {"vk_anykey", 1}, {"vk_enter", 13}, {"vk_return", 13}, {"vk_shift", 16},
    {"vk_control", 17}, {"vk_alt", 18}, {"vk_escape", 27}, {"vk_space", 32}, {"vk_backspace", 8},
    {"vk_tab", 9}, {"vk_pause", 19}, {"vk_printscreen", 44}, {"vk_left", 37}, {"vk_right", 39},
    {"vk_up", 38}, {"vk_down", 40}, {"vk_home", 36}, {"vk_end", 35}, {"vk_delete", 46},
    {"vk_insert", 45}, {"vk_pageup", 33}, {"vk_pagedown", 34},
    {"vk_f1", 112}, {"vk_f2", 113}, {"vk_f3", 114}, {"vk_f4", 115}, {"vk_f5", 116}, {"vk_f6", 117},
    {"vk_f7", 118}, {"vk_f8", 119}, {"vk_f9", 120}, {"vk_f10", 121}, {"vk_f11", 122}, {"vk_f12", 123},
    {"vk_numpad0", 96}, {"vk_numpad1", 97}, {"vk_numpad2", 98}, {"vk_numpad3", 99}, {"vk_numpad4", 100},
    {"vk_numpad5", 101}, {"vk_numpad6", 102}, {"vk_numpad7", 103}, {"vk_numpad8", 104},
    {"vk_numpad9", 105},
    {"vk_divide", 111}, {"vk_multiply", 106}, {"vk_subtract", 109}, {"vk_add", 107}, {"vk_decimal", 110},
    {"vk_lshift", 160}, {"vk_lcontrol", 162}, {"vk_lalt", 164}, {"vk_rshift", 161},
    {"vk_rcontrol", 163}, {"vk_ralt", 165},
};

// Numbered from 32769 in this order, so gp_face1 is 32769 and the twentieth name, gp_axisrv, is
// 32788.
constexpr const char* kGamepadInputs[] = {
    "gp_face1", "gp_face2", "gp_face3", "gp_face4", "gp_shoulderl", "gp_shoulderr", "gp_shoulderlb",
    "gp_shoulderrb", "gp_select", "gp_start", "gp_stickl", "gp_stickr", "gp_padu", "gp_padd", "gp_padl",
    "gp_padr", "gp_axislh", "gp_axislv", "gp_axisrh", "gp_axisrv",
};

// Rows aren't in numeric order; the number beside a name counts, not its position.
constexpr BuiltinConstant kEventTypeConstants[] = {
    {"ev_create", 0}, {"ev_destroy", 1}, {"ev_clean_up", 12}, {"ev_step", 3}, {"ev_alarm", 2},
    {"ev_keyboard", 5}, {"ev_mouse", 6}, {"ev_collision", 4}, {"ev_other", 7}, {"ev_draw", 8},
    {"ev_keypress", 9}, {"ev_keyrelease", 10}, {"ev_trigger", 11},
};

// ev_cleanup is a second spelling of ev_clean_up with the same number, 12, and exists only under
// the newer runtime model.
constexpr BuiltinConstant kNewerEventTypeConstants[] = {
    {"ev_cleanup", 12}, {"ev_gesture", 13}, {"ev_pre_create", 14},
};

// The numbers are not unique across the table: ev_left_button, ev_outside and ev_step_normal are
// all 0, so a number has meaning only together with its event type. Within the groups there are
// fixed offsets: a joystick2 entry is its joystick1 partner plus 15 (left 16 and 31), and ev_userN
// is 10 + N, up to ev_user15 at 25.
constexpr BuiltinConstant kEventNumberConstants[] = {
    {"ev_left_button", 0}, {"ev_right_button", 1}, {"ev_middle_button", 2}, {"ev_no_button", 3},
    {"ev_left_press", 4}, {"ev_right_press", 5}, {"ev_middle_press", 6}, {"ev_left_release", 7},
    {"ev_right_release", 8}, {"ev_middle_release", 9}, {"ev_mouse_enter", 10}, {"ev_mouse_leave", 11},
    {"ev_global_press", 12}, {"ev_global_release", 13},
    {"ev_joystick1_left", 16}, {"ev_joystick1_right", 17}, {"ev_joystick1_up", 18},
    {"ev_joystick1_down", 19},
    {"ev_joystick1_button1", 21}, {"ev_joystick1_button2", 22}, {"ev_joystick1_button3", 23},
    {"ev_joystick1_button4", 24}, {"ev_joystick1_button5", 25}, {"ev_joystick1_button6", 26},
    {"ev_joystick1_button7", 27}, {"ev_joystick1_button8", 28},
    {"ev_joystick2_left", 31}, {"ev_joystick2_right", 32}, {"ev_joystick2_up", 33},
    {"ev_joystick2_down", 34},
    {"ev_joystick2_button1", 36}, {"ev_joystick2_button2", 37}, {"ev_joystick2_button3", 38},
    {"ev_joystick2_button4", 39}, {"ev_joystick2_button5", 40}, {"ev_joystick2_button6", 41},
    {"ev_joystick2_button7", 42}, {"ev_joystick2_button8", 43},
    {"ev_global_left_button", 50}, {"ev_global_right_button", 51}, {"ev_global_middle_button", 52},
    {"ev_global_left_press", 53}, {"ev_global_right_press", 54}, {"ev_global_middle_press", 55},
    {"ev_global_left_release", 56}, {"ev_global_right_release", 57}, {"ev_global_middle_release", 58},
    {"ev_mouse_wheel_up", 60}, {"ev_mouse_wheel_down", 61},
    {"ev_outside", 0}, {"ev_boundary", 1}, {"ev_game_start", 2}, {"ev_game_end", 3},
    {"ev_room_start", 4}, {"ev_room_end", 5}, {"ev_no_more_lives", 6}, {"ev_animation_end", 7},
    {"ev_end_of_path", 8}, {"ev_no_more_health", 9},
    {"ev_user0", 10}, {"ev_user1", 11}, {"ev_user2", 12}, {"ev_user3", 13}, {"ev_user4", 14},
    {"ev_user5", 15}, {"ev_user6", 16}, {"ev_user7", 17}, {"ev_user8", 18}, {"ev_user9", 19},
    {"ev_user10", 20}, {"ev_user11", 21}, {"ev_user12", 22}, {"ev_user13", 23}, {"ev_user14", 24},
    {"ev_user15", 25},
    {"ev_close_button", 30},
    {"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2},
};

// Numbered from 0, which makes ev_gesture_flick 5 and ev_gesture_rotate_end 12.
constexpr const char* kGestureNumbers[] = {
    "ev_gesture_tap", "ev_gesture_double_tap", "ev_gesture_drag_start", "ev_gesture_dragging",
    "ev_gesture_drag_end", "ev_gesture_flick", "ev_gesture_pinch_start", "ev_gesture_pinch_in",
    "ev_gesture_pinch_out", "ev_gesture_pinch_end", "ev_gesture_rotate_start", "ev_gesture_rotating",
    "ev_gesture_rotate_end",
};
// Must keep the order of kGestureNumbers: it is numbered from 64, so a global gesture is the plain
// one plus 64, as in ev_global_gesture_flick at 69.
constexpr const char* kGlobalGestureNumbers[] = {
    "ev_global_gesture_tap", "ev_global_gesture_double_tap", "ev_global_gesture_drag_start",
    "ev_global_gesture_dragging", "ev_global_gesture_drag_end", "ev_global_gesture_flick",
    "ev_global_gesture_pinch_start", "ev_global_gesture_pinch_in", "ev_global_gesture_pinch_out",
    "ev_global_gesture_pinch_end", "ev_global_gesture_rotate_start", "ev_global_gesture_rotating",
    "ev_global_gesture_rotate_end",
};

// The numbering skips 65. These values overlap those of the global gestures, for example 64 for
// both ev_gui and ev_global_gesture_tap.
constexpr BuiltinConstant kAsyncEventConstants[] = {
    {"ev_async", 62}, {"ev_dialog", 63}, {"ev_gui", 64}, {"ev_iap", 66}, {"ev_cloud", 67},
    {"ev_networking", 68}, {"ev_steam", 69}, {"ev_social", 70}, {"ev_push_notification", 71},
    {"ev_save_load", 72}, {"ev_audio_recording", 73}, {"ev_audio_playback", 74},
    {"ev_system_event", 75},
    {"ty_real", 0}, {"ty_string", 1},
};

// The external-call conventions exist only outside restricted (Steam) mode.
constexpr BuiltinConstant kExternalCallConstants[] = {
    {"dll_cdecl", 0}, {"dll_stdcall", 1},
};

// The fa_ values here are single bits and can be combined, 1 + 2 for read-only and hidden. They
// share only their prefix with the alignment names in kInputConstants.
constexpr BuiltinConstant kFileAndCursorConstants[] = {
    {"fa_readonly", 1}, {"fa_hidden", 2}, {"fa_sysfile", 4}, {"fa_volumeid", 8}, {"fa_directory", 16},
    {"fa_archive", 32},
    // No cursor has -5.
    {"cr_default", 0}, {"cr_none", -1}, {"cr_arrow", -2}, {"cr_cross", -3}, {"cr_beam", -4},
    {"cr_size_nesw", -6}, {"cr_size_ns", -7}, {"cr_size_nwse", -8}, {"cr_size_we", -9},
    {"cr_uparrow", -10}, {"cr_hourglass", -11}, {"cr_drag", -12}, {"cr_nodrop", -13},
    {"cr_hsplit", -14}, {"cr_vsplit", -15}, {"cr_multidrag", -16}, {"cr_sqlwait", -17}, {"cr_no", -18},
    {"cr_appstart", -19}, {"cr_help", -20}, {"cr_handpoint", -21}, {"cr_size_all", -22},
};

// Numbered from 0 to 13 in this order, from pt_shape_pixel to pt_shape_snow.
constexpr const char* kParticleShapes[] = {
    "pt_shape_pixel", "pt_shape_disk", "pt_shape_square", "pt_shape_line", "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow",
};

// Each prefix group starts again at 0, so the numbers are distinct only within a group.
constexpr BuiltinConstant kParticleSystemConstants[] = {
    {"ps_distr_linear", 0}, {"ps_distr_gaussian", 1}, {"ps_distr_invgaussian", 2},
    {"ps_shape_rectangle", 0}, {"ps_shape_ellipse", 1}, {"ps_shape_diamond", 2}, {"ps_shape_line", 3},
    {"ps_force_constant", 0}, {"ps_force_linear", 1}, {"ps_force_quadratic", 2},
    {"ps_deflect_vertical", 0}, {"ps_deflect_horizontal", 1},
    {"ps_change_all", 0}, {"ps_change_shape", 1}, {"ps_change_motion", 2},
};

// Numbered from 0, so ef_explosion is 0 and ef_snow is 11.
constexpr const char* kEffects[] = {
    "ef_explosion", "ef_ring", "ef_ellipse", "ef_firework", "ef_smoke", "ef_smokeup", "ef_star",
    "ef_spark", "ef_flare", "ef_cloud", "ef_rain", "ef_snow",
};

// os_win32 and os_windows are two names for the same number. The os_ rows are repeated in
// kPlatformSystems, so a changed number has to be changed there as well, or the later entry hides
// this one.
constexpr BuiltinConstant kDisplayAndSystemConstants[] = {
    {"display_landscape", 0}, {"display_portrait", 1}, {"display_landscape_flipped", 2},
    {"display_portrait_flipped", 3},
    {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1},
};

// os_psp's number belongs to another system under the newer runtime model.
constexpr BuiltinConstant kOldModelSystemConstants[] = {
    {"os_psp", 2},
};

// The os_ numbers up to 18 appear again through kPlatformSystemRun and must agree with it; os_tvos
// is defined only here. phy_joint_angle is 8 and phy_joint_motor_speed 7, so this part can't
// become a run in the listed order. The phy_debug_render_ values are single bits meant for
// combining: shapes and joints together give 3.
constexpr BuiltinConstant kSystemConstants[] = {
    {"os_ios", 3}, {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6}, {"os_winphone", 7},
    {"os_tizen", 8}, {"os_win8native", 9}, {"os_wiiu", 10}, {"os_3ds", 11}, {"os_psvita", 12},
    {"os_bb10", 13}, {"os_ps4", 14}, {"os_xboxone", 15}, {"os_ps3", 16}, {"os_xbox360", 17},
    {"os_uwp", 18}, {"os_tvos", 20},
    {"phy_joint_anchor_1_x", 0}, {"phy_joint_anchor_1_y", 1}, {"phy_joint_anchor_2_x", 2},
    {"phy_joint_anchor_2_y", 3}, {"phy_joint_reaction_force_x", 4}, {"phy_joint_reaction_force_y", 5},
    {"phy_joint_reaction_torque", 6}, {"phy_joint_angle", 8}, {"phy_joint_motor_speed", 7},
    {"phy_joint_motor_torque", 9}, {"phy_joint_max_motor_torque", 10}, {"phy_joint_translation", 11},
    {"phy_joint_speed", 12}, {"phy_joint_motor_force", 13}, {"phy_joint_max_motor_force", 14},
    {"phy_joint_length_1", 15}, {"phy_joint_length_2", 16}, {"phy_joint_damping_ratio", 17},
    {"phy_joint_frequency", 18},
    {"phy_debug_render_shapes", 1}, {"phy_debug_render_joints", 2}, {"phy_debug_render_coms", 4},
    {"phy_debug_render_aabb", 8}, {"phy_debug_render_obb", 16}, {"phy_debug_render_core_shapes", 32},
    {"phy_debug_render_collision_pairs", 64},
};

// Selector numbers from 0 to 2; all three are registered under both runtime models.
constexpr BuiltinConstant kMatrixConstants[] = {
    {"matrix_view", 0}, {"matrix_projection", 1}, {"matrix_world", 2},
};

// Numbered from 0, ending with ov_achievements at 5.
constexpr const char* kOverlayPages[] = {
    "ov_friends", "ov_community", "ov_players", "ov_settings", "ov_gamegroup", "ov_achievements",
};

// Each prefix group has its own numbering, and ugc_result_success stands alone at 1 rather than 0.
constexpr BuiltinConstant kLeaderboardAndWorkshopConstants[] = {
    {"lb_sort_none", 0}, {"lb_sort_ascending", 1}, {"lb_sort_descending", 2},
    {"lb_disp_none", 0}, {"lb_disp_numeric", 1}, {"lb_disp_time_sec", 2}, {"lb_disp_time_ms", 3},
    {"ugc_result_success", 1},
    {"ugc_filetype_community", 0}, {"ugc_filetype_microtrans", 1},
    {"ugc_visibility_public", 0}, {"ugc_visibility_friends_only", 1}, {"ugc_visibility_private", 2},
};

// Numbered from 0 to 11. These names mix upper and lower case, which matters to
// Constant_FindByName, as it compares exactly, but not to Constant_Lookup.
constexpr const char* kWorkshopQueries[] = {
    "ugc_query_RankedByVote", "ugc_query_RankedByPublicationDate",
    "ugc_query_AcceptedForGameRankedByAcceptanceDate", "ugc_query_RankedByTrend",
    "ugc_query_FavoritedByFriendsRankedByPublicationDate",
    "ugc_query_CreatedByFriendsRankedByPublicationDate", "ugc_query_RankedByNumTimesReported",
    "ugc_query_CreatedByFollowedUsersRankedByPublicationDate", "ugc_query_NotYetRated",
    "ugc_query_RankedByTotalVotesAsc", "ugc_query_RankedByVotesUp", "ugc_query_RankedByTextSearch",
};
// Numbered from 0 to 6.
constexpr const char* kWorkshopSortOrders[] = {
    "ugc_sortorder_CreationOrderDesc", "ugc_sortorder_CreationOrderAsc", "ugc_sortorder_TitleAsc",
    "ugc_sortorder_LastUpdatedDesc", "ugc_sortorder_SubscriptionDateDesc",
    "ugc_sortorder_VoteScoreDesc", "ugc_sortorder_ForModeration",
};
// Numbered from 0 to 8.
constexpr const char* kWorkshopLists[] = {
    "ugc_list_Published", "ugc_list_VotedOn", "ugc_list_VotedUp", "ugc_list_VotedDown",
    "ugc_list_WillVoteLater", "ugc_list_Favorited", "ugc_list_Subscribed", "ugc_list_UsedOrPlayed",
    "ugc_list_Followed",
};
// Numbered from 0 to 11.
constexpr const char* kWorkshopMatches[] = {
    "ugc_match_Items", "ugc_match_Items_Mtx", "ugc_match_Items_ReadyToUse", "ugc_match_Collections",
    "ugc_match_Artwork", "ugc_match_Videos", "ugc_match_Screenshots", "ugc_match_AllGuides",
    "ugc_match_WebGuides", "ugc_match_IntegratedGuides", "ugc_match_UsableInGame",
    "ugc_match_ControllerBindings",
};

// These buffer_ names number the buffer kinds from 0; the data types in kBufferTypes have a
// separate numbering, so buffer_grow and buffer_u8 are both 1.
constexpr BuiltinConstant kTimeAndBufferConstants[] = {
    {"timezone_local", 0}, {"timezone_utc", 1},
    {"buffer_fixed", 0}, {"buffer_grow", 1}, {"buffer_wrap", 2}, {"buffer_fast", 3},
    {"buffer_vbuffer", 4}, {"buffer_network", 5},
};

// Numbered from 1, not 0: buffer_u8 is 1, buffer_string 11 and buffer_text 13. A new type can only
// go at the end without shifting the others.
constexpr const char* kBufferTypes[] = {
    "buffer_u8", "buffer_s8", "buffer_u16", "buffer_s16", "buffer_u32", "buffer_s32", "buffer_f16",
    "buffer_f32", "buffer_f64", "buffer_bool", "buffer_string", "buffer_u64", "buffer_text",
};

// buffer_surface_copy is not a seek base; it merely shares the number 0 with buffer_seek_start.
constexpr BuiltinConstant kBufferSeekConstants[] = {
    {"buffer_seek_start", 0}, {"buffer_seek_relative", 1}, {"buffer_seek_end", 2},
    {"buffer_surface_copy", 0},
};

// The platform constants.
constexpr BuiltinConstant kPlatformSystems[] = {
    {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1},
};
// Numbered from 3, which leaves 2 to os_psp under the older model. os_uwp lands on 18, in
// agreement with kSystemConstants, and os_amazon takes 19, the number that table skips.
constexpr const char* kPlatformSystemRun[] = {
    "os_ios", "os_android", "os_symbian", "os_linux", "os_winphone", "os_tizen", "os_win8native",
    "os_wiiu", "os_3ds", "os_psvita", "os_bb10", "os_ps4", "os_xboxone", "os_ps3", "os_xbox360",
    "os_uwp", "os_amazon",
};
// 0x10000 plus the number of the same system.
constexpr const char* kNativeSystemRun[] = {
    "os_llvm_win32", "os_llvm_macosx", "os_llvm_psp", "os_llvm_ios", "os_llvm_android",
    "os_llvm_symbian", "os_llvm_linux", "os_llvm_winphone",
};
// Numbered from 0 to 4. The -1, 256 and 2 of the other device names break the sequence and are
// added singly; device_tablet shares 2 with device_ios_ipad.
constexpr const char* kDeviceRun[] = {
    "device_ios_iphone", "device_ios_iphone_retina", "device_ios_ipad", "device_ios_ipad_retina",
    "device_ios_iphone5",
};
// Numbered from 0, so browser_unknown is 0 while browser_not_a_browser, added separately, is -1.
constexpr const char* kBrowserRun[] = {
    "browser_unknown", "browser_ie", "browser_firefox", "browser_chrome", "browser_safari",
    "browser_safari_mobile", "browser_opera", "browser_android_default", "browser_windows_store",
    "browser_tizen", "browser_ie_mobile",
};
constexpr const char* kChallengeRun[] = {
    "of_challenge_win", "of_challenge_lose", "of_challenge_tie",
};
// Numbered from 1002 to 1011. achievement_stat_event is 1015 and is added separately because of
// the gap.
constexpr const char* kAchievementEventRun[] = {
    "achievement_our_info", "achievement_friends_info", "achievement_leaderboard_info",
    "achievement_achievement_info", "achievement_pic_loaded", "achievement_challenge_completed",
    "achievement_challenge_completed_by_remote", "achievement_challenge_received",
    "achievement_challenge_list_received", "achievement_challenge_launched",
};
constexpr const char* kAchievementFilterRun[] = {
    "achievement_filter_all_players", "achievement_filter_friends_only",
    "achievement_filter_favorites_only", "achievement_filter_friends_alt",
};
// Numbered from 0 to 8; asset_unknown is added separately as -1.
constexpr const char* kAssetKindRun[] = {
    "asset_object", "asset_sprite", "asset_sound", "asset_room", "asset_background", "asset_path",
    "asset_script", "asset_font", "asset_timeline",
};
// Numbered from 1, so ds_type_map is 1 and ds_type_priority 6, and no kind has 0.
constexpr const char* kDataStructureRun[] = {
    "ds_type_map", "ds_type_list", "ds_type_stack", "ds_type_queue", "ds_type_grid", "ds_type_priority",
};
constexpr const char* kSocialLoginRun[] = {
    "fb_login_default", "fb_login_fallback_to_webview", "fb_login_no_fallback_to_webview",
    "fb_login_forcing_webview", "fb_login_use_system_account", "fb_login_forcing_safari",
};
constexpr const char* kKeyboardTypeRun[] = {
    "kbv_type_default", "kbv_type_ascii", "kbv_type_url", "kbv_type_email", "kbv_type_numbers",
    "kbv_type_phone", "kbv_type_phone_name",
};
// Registered only under the newer runtime model, like the other two kbv_ lists, each counted from
// 0.
constexpr const char* kKeyboardReturnKeyRun[] = {
    "kbv_returnkey_default", "kbv_returnkey_go", "kbv_returnkey_google", "kbv_returnkey_join",
    "kbv_returnkey_next", "kbv_returnkey_route", "kbv_returnkey_search", "kbv_returnkey_send",
    "kbv_returnkey_yahoo", "kbv_returnkey_done", "kbv_returnkey_continue", "kbv_returnkey_emergency",
};
constexpr const char* kKeyboardCapitalizeRun[] = {
    "kbv_autocapitalize_none", "kbv_autocapitalize_words", "kbv_autocapitalize_sentences",
    "kbv_autocapitalize_characters",
};

} // namespace

// Copies both the name and the value into a new last slot. The value must not point into the table
// itself, because the reallocation can move the entries before the value is read.
void Constant_Add(const char* name, const RValue* value)
{
    int32_t slot = s_count;
    // The address is kept as an integer because the old pointer may no longer be valid once the
    // block has been reallocated, and it is needed only for comparison.
    uintptr_t oldValues = reinterpret_cast<uintptr_t>(s_pValues);
    // Reallocation zero-fills the new entry: a null name and the real 0.
    s_pNames = static_cast<char**>(MEMORY_REALLOC(s_pNames, sizeof(char*) * size_t(slot + 1)));
    s_pValues = static_cast<RValue*>(MEMORY_REALLOC(s_pValues, sizeof(RValue) * size_t(slot + 1)));
    ++s_count;
    // Arrays stored in the table name their slot's address as owner, so after a move those owners
    // have to be shifted to the new block. Only the slot entries that existed before take part; on
    // the first definition there are none.
    if (oldValues != 0 && reinterpret_cast<uintptr_t>(s_pValues) != oldValues)
        Array_FollowMovedOwners(s_pValues, oldValues, slot);

    // A null name is stored as an empty text, so the searches can compare each stored name without
    // a null check.
    const char* text = name != nullptr ? name : "";
    size_t length = std::strlen(text);
    s_pNames[slot] = static_cast<char*>(MEMORY_ALLOC(length + 1));
    std::memcpy(s_pNames[slot], text, length + 1);

    // An array copied in takes the slot as its owner, never the object that
    // happens to be written around the definition.
    ContextStackScope noOwner(nullptr);
    RValue_CopyConstruct(&s_pValues[slot], value);
}

// The local needs no release, as a real number holds no reference.
void Constant_AddReal(const char* name, double value)
{
    RValue real;
    RValue_SetReal(&real, value);
    Constant_Add(name, &real);
}

// Ignores ASCII case, unlike Constant_FindByName, and returns the stored value itself rather than
// a copy. Don't hold the pointer across a Constant_Add, which may move the values.
RValue* Constant_Lookup(const char* name)
{
    if (name == nullptr) return nullptr;
    for (int32_t i = s_count - 1; i >= 0; --i)
        if (Constant_NamesEqualIgnoringCase(s_pNames[i], name)) return &s_pValues[i];
    return nullptr;
}

// The result must already be a valid RValue, since its old content is released first. On failure
// it holds -1 and the return value is false, which tells a miss from a constant that really is -1,
// such as self.
bool Constant_FindByName(const char* name, RValue* result)
{
    RValue_Release(result);
    RValue_SetReal(result, -1.0);
    if (name == nullptr) return false;

    const ConstantServices& s = g_ConstantServices;
    // The order settles name clashes: a sprite wins over a room of the same name, and any asset
    // wins over a constant. The list is built on each call, so finders installed later are picked
    // up.
    const ConstantAssetFind kinds[] = {
        s.spriteFind, s.soundFind, s.objectFind, s.audioFind, s.backgroundFind, s.pathFind,
        s.fontFind, s.timeLineFind, s.scriptFind, s.roomFind, s.shaderFind,
    };
    for (ConstantAssetFind find : kinds) {
        // A kind whose finder hasn't been installed is passed over.
        if (find == nullptr) continue;
        int32_t index = find(name);
        // Index 0 is a valid asset, so only negative indices count as not found.
        if (index >= 0) {
            RValue_SetReal(result, double(index));
            return true;
        }
    }

    for (int32_t i = s_count - 1; i >= 0; --i) {
        // The comparison is exact, so "C_Red" doesn't find c_red here.
        if (std::strcmp(s_pNames[i], name) != 0) continue;
        ContextStackScope noOwner(nullptr);
        // The copy may overwrite result without a release because it holds only the plain -1 set
        // above.
        RValue_CopyConstruct(result, &s_pValues[i]);
        return true;
    }
    return false;
}

// Accepts an ASCII letter or underscore followed by letters, digits or underscores: "_x1" passes,
// while "1x", "a b", an empty text and names with UTF-8 letters fail.
bool Constant_IsValidName(const char* text)
{
    if (text == nullptr || text[0] == '\0') return false;
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!isLetter(text[0])) return false;
    for (const char* p = text + 1; *p != '\0'; ++p)
        if (!isLetter(*p) && !(*p >= '0' && *p <= '9')) return false;
    return true;
}

// Only a bad name is a failure. A value that spells no number still defines the constant, as 0: "
// speed " with "0x1F" defines speed as 31, and with "fast" as 0.
bool Constant_DefineFromExtension(const char* nameText, const char* valueText)
{
    // The trimmed view is copied to get a terminated text, which the check and the definition both
    // need.
    std::string name(Constant_Trim(nameText));
    if (!Constant_IsValidName(name.c_str())) {
        char message[1024];
        // snprintf cuts an overlong name to fit the buffer and still terminates the message.
        std::snprintf(message, sizeof(message), "Constant name %s  is not valid.", name.c_str());
        Dialog_ShowMessage(message);
        return false;
    }
    double value = 0.0;
    if (!Constant_ParseNumber(Constant_Trim(valueText), value)) value = 0.0;
    Constant_AddReal(name.c_str(), value);
    return true;
}

// Stops at the first invalid name and returns false; constants defined before it stay in the
// table. The kept list isn't emptied, so a second call without a fresh table adds the entries
// again.
bool Code_Constant_Prepare()
{
    g_pTraceConsole->Output("Code_Constant_Prepare() \n");
    for (const auto& [name, value] : s_optionConstants)
        if (!Constant_DefineFromExtension(name.c_str(), value.c_str())) return false;
    return true;
}

void Constant_RegisterBuiltins()
{
    // A restart into another game registers again: nothing of the earlier
    // game's table may survive, and the flags are the running game's.
    Constant_Free();
    bool newerModel = g_NewerRuntimeModel;
    // Without an installed steamFlag the mode counts as unrestricted, and the dll_ names are
    // registered.
    bool steam = g_ConstantServices.steamFlag != nullptr && g_ConstantServices.steamFlag();

    Constant_AddTable(kLanguageConstants);
    if (newerModel) Constant_AddTable(kTextureFilterConstants);
    Constant_AddTable(kAudioConstants);
    Constant_AddTable(kInputConstants);
    // The starting numbers of the runs are given only at these calls, so a list and its start have
    // to be read together.
    Constant_AddRun(kGamepadInputs, 32769);
    Constant_AddTable(kEventTypeConstants);
    if (newerModel) Constant_AddTable(kNewerEventTypeConstants);
    Constant_AddTable(kEventNumberConstants);
    if (newerModel) {
        Constant_AddRun(kGestureNumbers, 0);
        Constant_AddRun(kGlobalGestureNumbers, 64);
    }
    Constant_AddTable(kAsyncEventConstants);
    if (!steam) Constant_AddTable(kExternalCallConstants);
    Constant_AddTable(kFileAndCursorConstants);
    Constant_AddRun(kParticleShapes, 0);
    Constant_AddTable(kParticleSystemConstants);
    Constant_AddRun(kEffects, 0);
    Constant_AddTable(kDisplayAndSystemConstants);
    if (!newerModel) Constant_AddTable(kOldModelSystemConstants);
    Constant_AddTable(kSystemConstants);
    // This second pass adds new entries instead of replacing the first ones, so Constant_Count and
    // an index-based listing see the audio names twice.
    Constant_AddTable(kAudioConstants);
    Constant_AddTable(kMatrixConstants);
    Constant_AddRun(kOverlayPages, 0);
    Constant_AddTable(kLeaderboardAndWorkshopConstants);
    Constant_AddRun(kWorkshopQueries, 0);
    Constant_AddRun(kWorkshopSortOrders, 0);
    Constant_AddRun(kWorkshopLists, 0);
    Constant_AddRun(kWorkshopMatches, 0);
    Constant_AddTable(kTimeAndBufferConstants);
    Constant_AddRun(kBufferTypes, 1);
    Constant_AddTable(kBufferSeekConstants);

    // Comes last, so where a name occurs in both sets the platform entry is the one found.
    Constant_RegisterOSConstants();
}

// Only appends: calling it again without Constant_Free duplicates its entries.
void Constant_RegisterOSConstants()
{
    bool newerModel = g_NewerRuntimeModel;
    Constant_AddTable(kPlatformSystems);
    // Under the newer model os_psp isn't defined at all, yet os_llvm_psp still is, at 65536 + 2.
    if (!newerModel) Constant_AddReal("os_psp", 2);
    Constant_AddRun(kPlatformSystemRun, 3);
    Constant_AddRun(kNativeSystemRun, 65536);
    Constant_AddReal("device_ios_unknown", -1);
    Constant_AddRun(kDeviceRun, 0);
    Constant_AddReal("device_emulator", 256);
    Constant_AddReal("device_tablet", 2);
    Constant_AddReal("browser_not_a_browser", -1);
    Constant_AddRun(kBrowserRun, 0);
    Constant_AddRun(kChallengeRun, 0);
    Constant_AddReal("leaderboard_type_number", 0);
    Constant_AddReal("leaderboard_type_time_mins_secs", 1);
    Constant_AddRun(kAchievementEventRun, 1002);
    Constant_AddReal("achievement_stat_event", 1015);
    Constant_AddRun(kAchievementFilterRun, 0);
    Constant_AddReal("achievement_type_achievement_challenge", 0);
    Constant_AddReal("achievement_type_achievement_score", 1);
    Constant_AddReal("asset_unknown", -1);
    Constant_AddRun(kAssetKindRun, 0);
    Constant_AddRun(kDataStructureRun, 1);
    Constant_AddRun(kSocialLoginRun, 0);
    if (newerModel) {
        Constant_AddRun(kKeyboardTypeRun, 0);
        Constant_AddRun(kKeyboardReturnKeyRun, 0);
        Constant_AddRun(kKeyboardCapitalizeRun, 0);
    }
}

// Releases the copied names and the values before the arrays that hold them. Pointers from
// Constant_Lookup and Constant_GetName are dead afterwards.
void Constant_Free()
{
    for (int32_t i = 0; i < s_count; ++i) {
        MemoryManager_Free(s_pNames[i]);
        RValue_Release(&s_pValues[i]);
    }
    MemoryManager_Free(s_pNames);
    MemoryManager_Free(s_pValues);
    // Null pointers and a zero count let the next Constant_Add start a new table at slot 0 instead
    // of reallocating freed blocks.
    s_pNames = nullptr;
    s_pValues = nullptr;
    s_count = 0;
}

// Counts definitions, not distinct names, so hidden duplicates are included.
int32_t Constant_Count()
{
    return s_count;
}

// Gives null for an index outside 0 to count - 1. Each name has its own allocation, so the pointer
// survives later additions and ends only with Constant_Free.
const char* Constant_GetName(int32_t index)
{
    return index >= 0 && index < s_count ? s_pNames[index] : nullptr;
}

// Affects only the kept texts; constants that Code_Constant_Prepare has already defined remain in
// the table.
void Constant_ClearOptionConstants()
{
    s_optionConstants.clear();
}

// Stores copies, so the caller's texts may go away. Nothing is checked here: a null name becomes
// an empty one, which later makes Code_Constant_Prepare fail, while a null value ends up as 0.
void Constant_KeepOptionConstant(const char* nameText, const char* valueText)
{
    s_optionConstants.emplace_back(nameText != nullptr ? nameText : "", valueText != nullptr ? valueText : "");
}
