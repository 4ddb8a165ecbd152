// Vector sprite data blocks for tests, written word by word from a small
// description: shapes of fill and line triangles, placed items per frame,
// and optional run-length masks. Coordinates are in twips (20 to a pixel).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/ByteBuilder.h"

// A colour word as the data stores it: the bytes red, green, blue, alpha.
constexpr uint32_t VectorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

struct VectorFillSpec {
    uint32_t type = 1;  // 1 solid, 2 gradient, 3 bitmap
    uint32_t colour = VectorRGBA(255, 0, 0);
    uint32_t gradientKind = 0;
    std::vector<uint32_t> stops;  // ratio, colour word pairs
    float matrix[6] = {1, 0, 0, 0, 1, 0};
};

struct VectorSubshapeSpec {
    int32_t fill = 0;
    int32_t line = -1;
    std::vector<float> fillPoints;  // x, y pairs in twips
    std::vector<uint32_t> fillTriangles;
    std::vector<float> linePoints;
    std::vector<uint32_t> lineTriangles;
    std::vector<uint32_t> fillFringeEdges;
    std::vector<float> fillFringeOffsets;
};

struct VectorShapeSpec {
    int32_t id = 1;
    std::vector<VectorFillSpec> fills{VectorFillSpec{}};
    std::vector<uint32_t> lineColours;
    std::vector<VectorSubshapeSpec> subshapes;
};

struct VectorPlacedSpec {
    uint32_t item = 0;
    int32_t depth = 1;
    int32_t clipDepth = 0;
    bool drawn = true;
    float matrix[6] = {1, 0, 0, 0, 1, 0};
    int32_t multiply[4] = {256, 256, 256, 256};  // the colour transform: red, green, blue, alpha
    int32_t add[4] = {0, 0, 0, 0};
};

struct VectorBlockSpec {
    int32_t version = 6;  // 4 writes the header without a version word
    std::vector<VectorShapeSpec> shapes;
    std::vector<std::vector<VectorPlacedSpec>> frames{{VectorPlacedSpec{}}};
    float bounds[4] = {0, 200, 0, 200};  // left, right, top, bottom in twips
    uint32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;  // run-length bytes
};

inline ByteBuilder VectorBlock(const VectorBlockSpec& spec)
{
    ByteBuilder b;
    auto floats = [&](const std::vector<float>& v) {
        for (float f : v) b.f32(f);
    };
    auto words = [&](const std::vector<uint32_t>& v) {
        for (uint32_t w : v) b.u32(w);
    };
    if (spec.version == 4) {
        b.u32(0);
    } else {
        b.u32(0x80000000u);
        b.u32(uint32_t(spec.version));
    }
    b.u32(uint32_t(spec.shapes.size()));
    for (const VectorShapeSpec& shape : spec.shapes) {
        b.u32(1);
        b.u32(uint32_t(shape.id));
        for (int i = 0; i < 4; ++i) b.u32(0);
        b.u32(1);  // one group
        b.u32(uint32_t(shape.fills.size()));
        b.u32(uint32_t(shape.lineColours.size()));
        b.u32(uint32_t(shape.subshapes.size()));
        for (const VectorFillSpec& fill : shape.fills) {
            b.u32(fill.type);
            if (fill.type == 1) {
                b.u32(fill.colour);
            } else if (fill.type == 2) {
                b.u32(fill.gradientKind);
                if (spec.version >= 8) b.u32(0xFFFFFFFFu);
                for (float m : fill.matrix) b.f32(m);
                for (int i = 0; i < 3; ++i) b.u32(0);
                b.u32(uint32_t(fill.stops.size() / 2));
                words(fill.stops);
            }
        }
        words(shape.lineColours);
        for (const VectorSubshapeSpec& s : shape.subshapes) {
            b.u32(0);
            b.u32(uint32_t(s.fill));
            b.u32(uint32_t(s.line));
            b.u32(uint32_t(s.fillPoints.size() / 2));
            b.u32(0);
            b.u32(uint32_t(s.fillTriangles.size() / 3));
            b.u32(uint32_t(s.linePoints.size() / 2));
            b.u32(uint32_t(s.lineTriangles.size() / 3));
            if (spec.version >= 5) {
                b.u32(uint32_t(s.fillFringeEdges.size() / 2));
                b.u32(uint32_t(s.fillFringeOffsets.size() / 2));
            }
            if (spec.version >= 6) {
                b.u32(0);
                b.u32(0);
            }
            floats(s.fillPoints);
            words(s.fillTriangles);
            floats(s.linePoints);
            words(s.lineTriangles);
            if (spec.version >= 5) {
                words(s.fillFringeEdges);
                floats(s.fillFringeOffsets);
            }
        }
    }
    b.u32(0);
    b.u32(uint32_t(spec.frames.size()));
    for (float f : spec.bounds) b.f32(f);
    b.u32(uint32_t(spec.masks.size()));
    b.u32(spec.maskWidth);
    b.u32(spec.maskHeight);
    for (const std::vector<VectorPlacedSpec>& frame : spec.frames) {
        b.u32(uint32_t(frame.size()));
        for (float f : spec.bounds) b.f32(f);
        for (const VectorPlacedSpec& p : frame) {
            b.u32(p.drawn ? 1 : 0);
            b.u32(p.item);
            b.u32(uint32_t(p.depth));
            b.u32(uint32_t(p.clipDepth));
            for (int32_t m : p.multiply) b.u32(uint32_t(m));
            for (int32_t a : p.add) b.u32(uint32_t(a));
            for (int i = 0; i < 4; ++i) b.f32(0);
            for (float m : p.matrix) b.f32(m);
            for (int i = 0; i < 3; ++i) b.u32(0);
        }
    }
    for (const std::vector<uint8_t>& mask : spec.masks) {
        b.u32(uint32_t(mask.size()));
        for (uint8_t byte : mask) b.u8(byte);
        while (b.data.size() % 4 != 0) b.u8(0);
    }
    return b;
}

// A square shape of `side` twips with its corner at (x, y), cut into two triangles.
inline VectorSubshapeSpec VectorSquare(float x, float y, float side, int32_t fill = 0)
{
    VectorSubshapeSpec s;
    s.fill = fill;
    s.fillPoints = {x, y, x + side, y, x + side, y + side, x, y + side};
    s.fillTriangles = {0, 1, 2, 0, 2, 3};
    return s;
}

// The block as the words a sprite entry's kind-specific part holds.
inline std::vector<uint32_t> VectorWords(const VectorBlockSpec& spec)
{
    const ByteBuilder b = VectorBlock(spec);
    std::vector<uint32_t> words(b.data.size() / 4);
    std::memcpy(words.data(), b.data.data(), words.size() * 4);
    return words;
}

// A block without shapes or frames.
inline std::vector<uint32_t> VectorEmptyWords()
{
    VectorBlockSpec spec;
    spec.frames.clear();
    return VectorWords(spec);
}
