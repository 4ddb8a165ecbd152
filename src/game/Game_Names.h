// The names the compiled game shares with the runner: its variables by slot and
// the builtin variables and functions it reaches through the link record's
// name tables. Each list is given once and makes both the slot numbers the
// game code uses and the tables the runner resolves at load.
#pragma once

#include <cstdint>

#include "code/Game_LinkRecord.h"

// The 93 global variables, in slot order (slots 0 to 92).
#define GAME_GLOBAL_VARIABLES(X) \
    X(alternate_key) X(androidDebug) X(assist_mode) X(back_pause) X(ball_count) \
    X(balls_collected) X(batteries_charged) X(battery_count) X(board) X(board_last_level) \
    X(board_last_zone) X(board_loaded) X(board_scroll) X(buffer) X(checkpointList) X(checkpointX) \
    X(checkpointY) X(control_mirror) X(controls_custom) X(controls_throttle) X(controls_type) \
    X(controls_vector) X(controls_vibration) X(delta) X(die) X(editor) X(editor_place) \
    X(editor_selected) X(file) X(fric) X(game_mode) X(game_speed) X(gid) X(grav) X(grav_dir) \
    X(gun) X(gun_testing) X(gx) X(gy) X(hits) X(ironman_level) X(ironman_stars) X(ironman_zone) \
    X(keymap) X(last_level) X(level) X(level_name) X(levelcount) X(levelData) X(master_volume) \
    X(menu) X(music) X(music_play) X(music_volume) X(normal_stars_file) X(normal_times_file) \
    X(online) X(options_file) X(pan_toggle) X(power_curve) X(RoomBeforePause) X(sandbox_file) \
    X(sandbox_ship_file) X(scroll) X(ship) X(slider_deadzone) X(slow) X(socket) \
    X(sound_effect_volume) X(stop) X(target_count) X(targets_hit) X(temp) X(thrust) X(time_mode) \
    X(timer) X(ui_left) X(ui_top) X(ui_top2) X(UIeditorslider) X(uiscoll) X(uiscroll) \
    X(uiscroll_max) X(UIToggle) X(uname) X(version) X(vibration_collision) X(vibrator) X(zone) \
    X(zoom) X(zoom_max) X(zoom_start) X(zoom_toggle)

// The 269 instance variables, in slot order (slots 93 to 361). SHARED marks a
// name that is a global variable too: it has no record of its own, and the
// game code reaches it by the global's slot.
#define GAME_INSTANCE_VARIABLES(X, SHARED) \
    X(active) X(actual) X(alignment) X(an) X(angle) X(angle2) X(Aship) X(axis) X(base) \
    X(betweenPoint) X(bottom) X(bro) SHARED(buffer) X(c) X(cc) X(channel) X(charge) X(clicked) \
    X(cmax) X(col_dir) X(col_dist) X(col_obstacle) X(col_ship) X(collision_count) \
    X(collision_counter) X(color) X(connection) X(control) X(count) X(count_off) X(count_on) \
    X(cpoint) X(cstate) X(date) X(delay) X(destroy) X(dfps) X(dir) X(display) X(dist) \
    X(draggable) X(draw_dist) X(draw_fps) X(draw_x) X(drawx) X(drawy) X(drawY) X(dt) X(dur) X(dx) \
    X(dy) X(edit) X(eme) X(endPointCurrent) X(endPointDifference) X(endPointOld) X(EntryY) \
    X(extrax) X(extray) X(field) SHARED(file) X(fire) X(fire_count) X(fixed) X(fixed_rot) \
    X(force) X(g) X(gapx) X(gapy) X(gol) X(gotrecord) SHARED(grav) SHARED(grav_dir) \
    X(gravityScale) X(grid_offset) X(grid_show) X(grid_size) X(hblur_amount) X(hours) \
    X(hresolution) X(i) X(in) X(in_beam) X(index) X(init) X(initscroll) X(initx) X(instance) \
    X(inView) X(ip) X(j) X(k) X(key) X(keyX) X(keyY) X(l) X(laserControl) X(left) X(left_pressed) \
    X(len) X(length) X(letter) X(letters) X(lines) X(list_size) X(loc) X(lt) X(lx) X(ly) X(mag) \
    X(max_dist) X(max_speed) X(maxLength) X(message_id) X(min_speed) X(minutes) X(mirror) \
    X(mismatch) X(mouse_device) X(mouse_move) X(mousex) X(mousey) X(move) X(move_speed) X(mx) \
    X(Mx) X(my) X(My) X(n) X(name) X(name_ok) X(NameX) X(neg) X(newname) X(num) X(object) \
    X(objective) X(objectivesComplete) X(objectiveState) X(oid) X(ointerupt1) X(ointerupt2) \
    X(ointerupt3) X(old_speed_x) X(old_speed_y) X(oldx) X(oldy) X(on) X(ostate) X(out) X(ox) \
    X(oy) X(pan_max) X(panx) X(pany) X(PartEmitter) X(Particle) X(PartSystem) X(pc) X(percent) \
    X(pla) X(placeX) X(placeY) X(plat) X(port) X(pos) X(pow) X(pressed) X(prev_panx) X(prev_pany) \
    X(prev_sliderx) X(r) X(ratio) X(reason) X(reload) X(right) X(rm) X(rot) X(rot2) \
    X(rotate_speed) X(rpercent) X(rub) X(s) X(s_fire) X(s_thruster) X(sap) X(scale) X(ScoreX) \
    X(screenName) SHARED(scroll) X(scrollmax) X(second) X(seconds) X(selected) SHARED(ship) \
    X(shipx) X(shipy) X(sil) X(size) X(sliderx) X(sound_thrust) X(sourceX) X(sourceY) X(star) \
    X(stars) X(StartX) X(StartY) SHARED(stop) X(subtract) X(sum) X(surf) X(surfx) X(surfy) X(sx) \
    X(sy) X(t) X(t_texture) X(taken) SHARED(temp) X(text) X(throttle) SHARED(thrust) \
    X(thrusterCount) X(thrusters_sprite) X(thrustProp) X(tid) X(time) X(time_start) X(top) \
    X(total) X(totalstars) X(type) X(type_event) X(u_sampler) X(u_texture_size) X(u_uvs) \
    X(unlocked) X(up) X(uspeed) X(uvs) X(vector) X(vel) SHARED(vibrator) X(view) X(view_scale) \
    X(width) X(ww) X(x_force) X(x_pos) X(x0) X(x1) X(x2) X(x3) X(xcomp) X(xview) X(y_force) \
    X(y_pos) X(y0) X(y1) X(y2) X(y3) X(ycomp) X(year) X(yview) X(z) X(zc) SHARED(zone) \
    SHARED(zoom) X(zoom_prev)

// The builtin variables the game code reaches by name, after the slots.
#define GAME_BUILTIN_VARIABLES(X) \
    X(image_index) X(x) X(view_xview) X(view_wview) X(y) X(view_yview) X(view_hview) \
    X(bbox_right) X(bbox_left) X(bbox_bottom) X(bbox_top) X(image_blend) X(image_alpha) \
    X(sprite_width) X(os_type) X(alarm) X(working_directory) X(phy_position_x) X(phy_position_y) \
    X(sprite_height) X(sprite_index) X(view_hport) X(application_surface) X(phy_speed_x) \
    X(phy_speed_y) X(phy_angular_velocity) X(phy_fixed_rotation) X(phy_rotation) X(phy_inertia) \
    X(phy_linear_velocity_x) X(phy_linear_velocity_y) X(image_angle) X(phy_com_x) X(phy_com_y) \
    X(room_height) X(depth) X(room_speed) X(image_speed) X(room) X(phy_position_xprevious) \
    X(phy_position_yprevious) X(id) X(object_index) X(mouse_x) X(mouse_y) X(phy_bullet) \
    X(visible) X(room_persistent) X(image_xscale) X(image_yscale) X(undefined) X(async_load) \
    X(fps) X(phy_speed) X(delta_time) X(fps_real) X(xprevious) X(yprevious)

// The builtins and extension functions the game code calls by index.
#define GAME_BUILTIN_FUNCTIONS(X) \
    X(real) X(string) X(floor) X(string_format) X(ini_close) X(draw_line_width) X(point_distance) \
    X(instance_nearest) X(place_meeting) X(draw_text) X(ds_grid_height) X(round) \
    X(collision_point) X(collision_line) X(keyboard_check_pressed) X(audio_play_sound) \
    X(audio_sound_gain) X(audio_is_playing) X(audio_sound_pitch) X(keyboard_check_released) \
    X(audio_stop_sound) X(buffer_seek) X(buffer_read) X(network_destroy) X(ini_read_string) \
    X(network_send_packet) X(buffer_tell) X(ini_write_string) X(ds_exists) X(ds_grid_destroy) \
    X(ds_grid_add) X(ds_grid_sort) X(get_string) X(file_text_open_read) X(file_text_read_string) \
    X(string_pos) X(file_text_readln) X(string_char_at) X(string_length) X(regex_setinput) \
    X(regex_setexpression) X(regex_search) X(file_text_close) X(surface_create) \
    X(draw_clear_alpha) X(sprite_create_from_surface) X(draw_set_blend_mode_ext) X(surface_free) \
    X(sprite_delete) X(draw_sprite_part_ext) X(shader_get_uniform) X(surface_exists) \
    X(surface_copy_part) X(draw_surface_ext) X(file_text_open_write) X(file_text_write_string) \
    X(file_text_writeln) X(file_text_write_real) X(file_text_eof) X(file_text_read_real) \
    X(io_clear) X(mouse_check_button) X(physics_world_update_speed) \
    X(physics_world_update_iterations) X(physics_mass_properties) X(physics_apply_impulse) \
    X(physics_apply_local_impulse) X(extension_stubfunc_real) X(physics_apply_local_force) \
    X(physics_apply_force) X(distance_to_object) X(collision_rectangle) X(rectangle_in_rectangle) \
    X(point_in_rectangle) X(part_type_color1) X(part_emitter_region) X(part_emitter_burst) \
    X(part_system_create) X(part_type_create) X(part_type_shape) X(part_type_size) \
    X(part_type_scale) X(part_type_alpha3) X(part_type_speed) X(part_type_direction) \
    X(part_type_gravity) X(part_type_orientation) X(part_type_blend) X(part_type_life) \
    X(part_emitter_create) X(room_restart) X(room_goto) X(device_mouse_check_button_pressed) \
    X(device_mouse_x) X(device_mouse_y) X(device_mouse_check_button) \
    X(device_mouse_check_button_released) X(draw_text_transformed) X(power) \
    X(window_set_fullscreen) X(ds_map_find_value) X(randomize) X(application_surface_enable) \
    X(os_is_network_connected) X(buffer_create) X(network_create_socket) X(network_set_config) \
    X(network_connect) X(random_set_seed) X(ds_list_destroy) X(date_current_datetime) \
    X(date_get_year) X(date_get_second_of_year) X(screen_save) X(frac) \
    X(instance_deactivate_object) X(instance_activate_region) X(mouse_check_button_pressed) \
    X(string_copy) X(mouse_wheel_down) X(mouse_wheel_up) X(mouse_check_button_released) \
    X(draw_line) X(object_get_physics) X(sprite_get_texture) X(sprite_get_uvs) \
    X(shader_get_sampler_index) X(texture_set_stage)

// Global slots: gv::zone.
namespace gv {
enum : int32_t {
#define GAME_NAME_ENUM(n) n,
    GAME_GLOBAL_VARIABLES(GAME_NAME_ENUM)
    kCount
};
} // namespace gv

// Instance slots: iv::speed. A shared name's slot is its global's, so iv::zone
// and gv::zone are the same slot; its own position in the table is kept only
// so that the names after it stay where the table has them.
namespace iv {
enum : int32_t {
    kBeforeFirst = gv::kCount - 1,
#define GAME_NAME_SHARED_POSITION(n) shared_##n,
    GAME_INSTANCE_VARIABLES(GAME_NAME_ENUM, GAME_NAME_SHARED_POSITION)
    kEnd
};
#define GAME_NAME_NONE(n)
#define GAME_NAME_SHARED_SLOT(n) constexpr int32_t n = gv::n;
GAME_INSTANCE_VARIABLES(GAME_NAME_NONE, GAME_NAME_SHARED_SLOT)
constexpr int32_t kFirst = kBeforeFirst + 1;
constexpr int32_t kCount = kEnd - kFirst;
} // namespace iv

// Every slot of both kinds.
constexpr int32_t kGameSlotCount = iv::kEnd;

// Builtin variables by their place in the list: bv::image_index.
namespace bv {
enum : int32_t {
    GAME_BUILTIN_VARIABLES(GAME_NAME_ENUM)
    kCount
};
} // namespace bv

// Builtin functions by their place in the list: bf::string_format.
namespace bf {
enum : int32_t {
    GAME_BUILTIN_FUNCTIONS(GAME_NAME_ENUM)
    kCount
};
} // namespace bf

// The name-table entries; their ids are what the runner resolved at load and
// are read at each use.
LinkNameEntry* Game_BuiltinVariable(int32_t which);
LinkNameEntry* Game_Builtin(int32_t which);

#undef GAME_NAME_ENUM
#undef GAME_NAME_SHARED_POSITION
#undef GAME_NAME_NONE
#undef GAME_NAME_SHARED_SLOT
