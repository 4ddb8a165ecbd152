// A small skeleton of our own for tests: a root, an arm 10 right of it and a
// hand bone 20 along the arm; a "hand" slot showing an 8 × 4 region 4 along
// the hand bone, a "box" slot with a 10 × 10 bounding box on the root; a
// default skin and a "red" skin whose hand lies on another region; the
// animation "wave" turning the arm from 0 to 90 degrees in a second (with an
// event "clap" at 0.5 s) and "rest" holding it at 0. The atlas has one
// 64 × 64 page, "body.png".
#pragma once

#include <cstring>

inline constexpr const char* kSkeletonFixtureAtlas = R"(
body.png
size: 64,64
format: RGBA8888
filter: Nearest,Nearest
repeat: none
hand
  rotate: false
  xy: 0, 0
  size: 8, 4
  orig: 8, 4
  offset: 0, 0
  index: -1
hand_red
  rotate: false
  xy: 8, 0
  size: 8, 4
  orig: 8, 4
  offset: 0, 0
  index: -1
)";

inline constexpr const char* kSkeletonFixtureJson = R"({
  "skeleton": {"hash": "fixture", "width": 40, "height": 20},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "length": 20},
    {"name": "hand", "parent": "arm", "x": 20}
  ],
  "slots": [
    {"name": "hand", "bone": "hand", "attachment": "hand"},
    {"name": "box", "bone": "root", "attachment": "box"}
  ],
  "skins": {
    "default": {
      "hand": {"hand": {"x": 4, "width": 8, "height": 4}},
      "box": {"box": {"type": "boundingbox", "vertexCount": 4, "vertices": [-5, -5, 5, -5, 5, 5, -5, 5]}}
    },
    "red": {
      "hand": {"hand": {"path": "hand_red", "x": 4, "width": 8, "height": 4}}
    }
  },
  "events": {"clap": {}},
  "animations": {
    "wave": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
      "events": [{"time": 0.5, "name": "clap", "int": 3, "string": "hands"}]
    },
    "rest": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}]}}
    }
  }
})";
