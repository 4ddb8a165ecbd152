// Every kind of resource that something running can hold, deleted while it is
// held: the sweep's small game (support/BuiltinSweep.h) is started afresh, the
// resource is put to use, deleted, and the game plays on through frames, a
// room change, a save and its load, with the use asked for again after the
// deletion. Under the sanitizer build a read of a freed resource ends the
// program with its report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "support/BuiltinSweep.h"
#include "support/TempFolder.h"

namespace {

// An argument: a real, a text, or the id the game holds of the kind that the
// named builtin's first argument names.
struct Arg {
    enum { kReal, kText, kHeld } what;
    double real = 0.0;
    const char* text = nullptr;
};
Arg R(double d) { return {Arg::kReal, d, nullptr}; }
Arg T(const char* t) { return {Arg::kText, 0.0, t}; }
// The held id of the kind `of`'s first argument names.
Arg H(const char* of) { return {Arg::kHeld, 0.0, of}; }

struct Step {
    const char* builtin;
    std::vector<Arg> args;
};

int IndexOf(const char* name)
{
    int index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    return index;
}

SweepValue ValueOf(const BuiltinSweepGame& game, const Arg& arg)
{
    SweepValue value;
    switch (arg.what) {
    case Arg::kReal:
        value.real = arg.real;
        value.label = std::to_string(arg.real);
        break;
    case Arg::kText:
        value.text = true;
        value.letters = arg.text;
        value.label = arg.text;
        break;
    case Arg::kHeld:
        value = game.Ordinary(IndexOf(arg.text), 0);
        break;
    }
    return value;
}

// Plays the step: the call in the game's step, then a frame, a room change, a
// save and its load; true when all of it went through.
bool Play(BuiltinSweepGame& game, const Step& step)
{
    const int index = IndexOf(step.builtin);
    if (index < 0) return false;
    std::vector<SweepValue> values;
    for (const Arg& arg : step.args) values.push_back(ValueOf(game, arg));
    const SweepOutcome outcome = game.Cycle(index, values);
    return outcome.called && !outcome.ended && outcome.saved && outcome.loadTaken;
}

TEST(ResourceDelete, EachKindDeletedWhileInUsePlaysOn)
{
    const Arg ship = H("instance_exists");
    struct Case {
        const char* kind;
        std::vector<Step> uses;  // put it to use; asked for again after the deletion
        Step deletion;
    };
    const Case cases[] = {
        {"sprite, an instance's and a layer sprite's",
         {{"variable_instance_set", {ship, T("sprite_index"), H("sprite_delete")}},
          {"variable_instance_set", {ship, T("mask_index"), H("sprite_delete")}}},
         {"sprite_delete", {H("sprite_delete")}}},
        {"background, a layer's",
         {{"layer_background_create", {H("layer_destroy"), H("background_delete")}}},
         {"background_delete", {H("background_delete")}}},
        {"path, the one the keeper follows", {{"path_start", {H("path_delete"), R(2), R(1), R(0)}}},
         {"path_delete", {H("path_delete")}}},
        {"time line, running on an instance",
         {{"variable_instance_set", {ship, T("timeline_index"), H("timeline_delete")}},
          {"variable_instance_set", {ship, T("timeline_running"), R(1)}}},
         {"timeline_delete", {H("timeline_delete")}}},
        {"font, the one drawn with", {{"draw_set_font", {H("font_delete")}}}, {"font_delete", {H("font_delete")}}},
        {"sound, playing", {{"audio_play_sound", {H("sound_delete"), R(1), R(1)}}},
         {"sound_delete", {H("sound_delete")}}},
        {"object, with its instances", {}, {"object_delete", {H("object_delete")}}},
        // The game's keeper makes the call in its step: object 0 is its own,
        // whose instances' walk is running.
        {"object, the one whose step runs", {}, {"object_delete", {R(0)}}},
        {"object, its instances destroyed and placed in the other room",
         {{"instance_destroy", {H("object_delete")}}},
         {"object_delete", {H("object_delete")}}},
        {"instance, the one asked after", {}, {"instance_destroy", {ship}}},
        {"surface, the drawing target and a view's",
         {{"view_set_surface_id", {R(0), H("surface_free")}}, {"surface_set_target", {H("surface_free")}}},
         {"surface_free", {H("surface_free")}}},
        {"camera, a view's", {{"view_set_camera", {R(0), H("camera_destroy")}}},
         {"camera_destroy", {H("camera_destroy")}}},
        {"layer, with a tile map and a sprite on it", {}, {"layer_destroy", {H("layer_destroy")}}},
        {"tile map", {{"tilemap_set", {H("tilemap_set"), R(2), R(1), R(1)}}},
         {"layer_tilemap_destroy", {H("tilemap_set")}}},
        {"layer sprite", {}, {"layer_sprite_destroy", {H("layer_sprite_destroy")}}},
        {"tile", {}, {"tile_delete", {H("tile_delete")}}},
        {"particle system, emitting", {}, {"part_system_destroy", {H("part_system_destroy")}}},
        {"particle type, streamed", {}, {"part_type_destroy", {H("part_type_destroy")}}},
        {"vertex format, of a buffer", {}, {"vertex_format_delete", {H("vertex_format_delete")}}},
        {"vertex buffer", {}, {"vertex_delete_buffer", {H("vertex_delete_buffer")}}},
        {"motion-planning grid", {}, {"mp_grid_destroy", {H("mp_grid_destroy")}}},
        {"buffer", {}, {"buffer_delete", {H("buffer_delete")}}},
        {"ds_list", {}, {"ds_list_destroy", {H("ds_list_destroy")}}},
        {"ds_map", {}, {"ds_map_destroy", {H("ds_map_destroy")}}},
        {"ds_grid", {}, {"ds_grid_destroy", {H("ds_grid_destroy")}}},
        {"ds_stack", {}, {"ds_stack_destroy", {H("ds_stack_destroy")}}},
        {"ds_queue", {}, {"ds_queue_destroy", {H("ds_queue_destroy")}}},
        {"ds_priority", {}, {"ds_priority_destroy", {H("ds_priority_destroy")}}},
    };
    TempFolder folder{"resource_delete"};
    BuiltinSweepGame game(folder.path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(game.Open());
        for (const Step& use : c.uses) EXPECT_TRUE(Play(game, use)) << use.builtin;
        EXPECT_TRUE(Play(game, c.deletion)) << c.deletion.builtin;
        for (const Step& use : c.uses) EXPECT_TRUE(Play(game, use)) << use.builtin << " after the deletion";
    }
}

} // namespace
