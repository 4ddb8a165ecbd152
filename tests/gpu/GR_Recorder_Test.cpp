// The geometry recorder's expansion of strips and fans into lists, and its
// recolouring of the vertices that took the draw colour.
#include <gtest/gtest.h>

#include <vector>

#include "gpu/GR_Recorder.h"

namespace {

// Each vertex carries its index in x, so the output order can be read straight from the recorded
// list.
std::vector<GR_Vertex36> Numbered(int n)
{
    std::vector<GR_Vertex36> v(size_t(n), GR_Vertex36{});
    for (int i = 0; i < n; ++i) v[size_t(i)].x = float(i);
    return v;
}

std::vector<int> Order(const GraphicsRecorder& r, int list)
{
    std::vector<int> out;
    for (const GR_Vertex36& v : r.Of(list).vertices) out.push_back(int(v.x));
    return out;
}

// Every second strip triangle is emitted reversed: five vertices give 0 1 2, then 3 2 1, then 2 3
// 4. A fan repeats vertex 0 for each triangle. Two strip vertices make no triangle, and kind 9
// goes to the points unchanged.
TEST(GraphicsRecorder, StripsAndFansBecomeListsKeepingTheirWinding)
{
    struct Case {
        int kind, n, list;
        std::vector<int> order;
    } cases[] = {
        {kGR_TriangleStrip, 5, GraphicsRecorder::kTriangles, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
        {kGR_TriangleFan, 4, GraphicsRecorder::kTriangles, {0, 1, 2, 0, 2, 3}},
        {kGR_LineStrip, 3, GraphicsRecorder::kLines, {0, 1, 1, 2}},
        {kGR_TriangleStrip, 2, GraphicsRecorder::kTriangles, {}},
        {kGR_TriangleList, 3, GraphicsRecorder::kTriangles, {0, 1, 2}},
        {9, 2, GraphicsRecorder::kPoints, {0, 1}},
    };
    for (const Case& c : cases) {
        GraphicsRecorder r;
        // The temporary vector dies at the end of this statement, so the recorder has to keep
        // copies.
        r.AddPrimitive(c.kind, c.n, Numbered(c.n).data());
        EXPECT_EQ(Order(r, c.list), c.order) << "kind " << c.kind << " of " << c.n;
    }
}

// The lowest colour bit tells the two sorts of vertex apart: even values equal to the baked colour
// are replaced, odd ones are a vertex's own. The new colour loses that bit, so 0xFF0000FF is
// stored as 0xFF0000FE.
TEST(GraphicsRecorder, RecolouringChangesOnlyTheVerticesOfTheBakedColour)
{
    std::vector<GR_Vertex36> v = Numbered(3);
    v[0].colour = 0xFF00FF00;
    v[1].colour = 0xFF123457;  // a colour of its own: lowest bit set
    v[2].colour = 0xFF00FF00;
    GraphicsRecorder r;
    r.bakedColour = int32_t(0xFF00FF00);
    r.AddPrimitive(kGR_TriangleList, 3, v.data());
    r.Recolour(0xFF0000FF);
    const auto& out = r.Of(GraphicsRecorder::kTriangles).vertices;
    EXPECT_EQ(out[0].colour, 0xFF0000FEu) << "the lowest bit cleared";
    EXPECT_EQ(out[1].colour, 0xFF123457u);
    EXPECT_EQ(out[2].colour, 0xFF0000FEu);

    GraphicsRecorder fixed;
    // An odd baked colour switches recolouring off, so vertex 0 keeps its value.
    fixed.bakedColour = int32_t(0xFF00FF01);  // nothing took the draw colour
    fixed.AddPrimitive(kGR_TriangleList, 3, v.data());
    fixed.Recolour(0xFF0000FF);
    EXPECT_EQ(fixed.Of(GraphicsRecorder::kTriangles).vertices[0].colour, 0xFF00FF00u);
}

} // namespace
