// draw_path on the null device: one line strip of a vertex every four pixels
// of length, where the path lies or moved to a point, the closed path's extra
// vertex, and the error for a path that does not exist.
#include "world/Path_Draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "draw/Draw_State.h"
#include "draw/GR_TPE.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_StateCache.h"
#include "support/BuiltinCall.h"
#include "support/DrawnVertices.h"
#include "support/ErrorCapture.h"
#include "world/Path_Class.h"
#include "world/Path_Main.h"

namespace {

struct Vertex {
    float x, y, z;
    uint32_t colour;
};

class PathDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GR_State_Init();
        GR_Batch_SetMethod(0);
        Path_Init();
        m_path = Path_Add();
        CPath* path = Path_Data(m_path);
        CPath_SetClosed(path, false);
        CPath_AddPoint(path, 10.0f, 20.0f, 100.0f);
        CPath_AddPoint(path, 50.0f, 20.0f, 100.0f);  // 40 long: ten vertices
        m_device->draws.clear();
    }
    void TearDown() override
    {
        Path_FreeAll();
        GR_Batch_FreeAll();
        Draw_ResetColour();
        Draw_SetAlpha(1.0f);
    }
    void Draw(double x, double y, bool absolute)
    {
        RValue result = Builtin_Call("draw_path", {Builtin_Real(m_path), Builtin_Real(x), Builtin_Real(y),
                                                   Builtin_Real(absolute ? 1 : 0)});
        RValue_Release(&result);
        GR_FlushBatch();
    }
    std::vector<Vertex> Strip()
    {
        std::vector<Vertex> v;
        if (m_device->draws.size() == 1 && m_device->draws[0].primitive == kGR_LineStrip)
            v = DrawnVertices<Vertex>(*m_device);
        m_device->draws.clear();
        return v;
    }

    NullDeviceScope m_device;
    BuiltinRegistryScope m_builtins;
    int32_t m_path = -1;
};

TEST_F(PathDrawTest, AStripOfAVertexEveryFourPixels)
{
    Draw_SetColour(0x00FF00);
    Draw_SetAlpha(0.5f);
    struct Case {
        const char* name;
        double x, y;
        bool absolute, closed;
        size_t count;
        float firstX, firstY, lastX;
    } cases[] = {
        {"where it lies, whatever the point", 500, 500, true, false, 10, 10, 20, 46},
        {"moved to the point", 100, 200, false, false, 10, 100, 200, 136},
        // Closed: there and back, 80 long, 20 + 1 vertices ending a step short of the start.
        {"closed", 0, 0, true, true, 21, 10, 20, 10 + 40.0f / 21.0f * 2},
    };
    for (const Case& c : cases) {
        CPath_SetClosed(Path_Data(m_path), c.closed);
        Draw(c.x, c.y, c.absolute);
        const std::vector<Vertex> v = Strip();
        ASSERT_EQ(v.size(), c.count) << c.name;
        EXPECT_FLOAT_EQ(v.front().x, c.firstX) << c.name;
        EXPECT_FLOAT_EQ(v.front().y, c.firstY) << c.name;
        EXPECT_NEAR(v.back().x, c.lastX, 1e-3f) << c.name;
        EXPECT_EQ(v.front().colour, GR_ColourToARGB(0x00FF00, 0.5f)) << c.name;
    }
}

TEST_F(PathDrawTest, AShortPathDrawsNothingAndAMissingPathIsAnError)
{
    ErrorCapture errors;
    CPath* path = Path_Data(m_path);
    CPath_ChangePoint(path, 1, 11.0f, 20.0f, 100.0f);  // one pixel: no vertex
    Draw(0, 0, true);
    EXPECT_TRUE(m_device->draws.empty());
    EXPECT_TRUE(errors.Empty());
    RValue result = Builtin_Call("draw_path", {Builtin_Real(m_path + 5), Builtin_Real(0), Builtin_Real(0),
                                               Builtin_Real(1)});
    RValue_Release(&result);
    EXPECT_NE(errors.Take().find("Trying to drawn non-existing path."), std::string::npos);
}

// A path of any length draws at most the fixed number of segments, spread
// over its whole length; one whose length is no number draws nothing.
TEST_F(PathDrawTest, AFarPathDrawsABoundedStripOverItsLength)
{
    const size_t most = kPathDrawMaxSegments;
    struct Case {
        float endX;
        size_t count;  // open; closed has one more
        bool placed;   // its positions are numbers (a far length's square is not)
    } cases[] = {
        {10.0f + 4.0f * most, most, true},  // just at the bound: a vertex every four pixels
        {10.0f + 4.0f * most + 8.0f, most, true},
        {3e9f, most, true},
        {2147483648.0f, most, true},
        {1e20f, most, false},
        {-1e20f, most, false},
        {INFINITY, most, false},
        {NAN, 0, false},
    };
    for (const Case& c : cases) {
        for (bool closed : {false, true}) {
            CPath* path = Path_Data(m_path);
            CPath_SetClosed(path, closed);
            CPath_ChangePoint(path, 1, c.endX, 20.0f, 100.0f);
            Draw(0, 0, true);
            const std::vector<Vertex> v = Strip();
            const size_t want = c.count == 0 ? 0 : c.count + (closed ? 1 : 0);
            ASSERT_EQ(v.size(), want) << c.endX << (closed ? " closed" : " open");
            if (!closed && c.placed) {
                EXPECT_NEAR(v.back().x, c.endX, std::fabs(c.endX - 10.0f) * 2.0f / float(most)) << c.endX;
            }
        }
    }
}

} // namespace
