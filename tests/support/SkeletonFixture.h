// A small skeleton of our own for tests: a root, an arm 10 right of it and a
// hand bone 20 along the arm; a "hand" slot showing an 8 × 4 region 4 along
// the hand bone, a "box" slot with a 10 × 10 bounding box on the root; a
// default skin and a "red" skin whose hand lies on another region; the
// animation "wave" turning the arm from 0 to 90 degrees in a second (with an
// event "clap" at 0.5 s) and "rest" holding it at 0. The atlas has one
// 64 × 64 page, "body.png".
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// A 1 x 1 white PNG, the page picture of stored skeleton blocks.
inline const std::vector<uint8_t> kSkeletonFixturePage = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0x0f, 0x04, 0x00, 0x09, 0xfb, 0x03,
    0xfd, 0xfb, 0x5e, 0x6b, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The skeleton block of a sprite entry: a word the reader skips, the JSON,
// atlas and picture lengths, the page's width and height, then those bytes.
inline std::vector<uint8_t> SkeletonStoredBlock(const std::string& json, const std::string& atlas,
                                                const std::vector<uint8_t>& page, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> block;
    for (uint32_t w : {0u, uint32_t(json.size()), uint32_t(atlas.size()), uint32_t(page.size()), width, height})
        for (int i = 0; i < 4; ++i) block.push_back(uint8_t(w >> (8 * i)));
    block.insert(block.end(), json.begin(), json.end());
    block.insert(block.end(), atlas.begin(), atlas.end());
    block.insert(block.end(), page.begin(), page.end());
    return block;
}
