// A path: defining points, each with a speed factor in percent, turned into
// a polyline of internal points (straight through the points, or smoothed by
// subdividing quadratic curves) that instances follow by a fraction of its
// length. Every change rebuilds the polyline, its length and its time.
#pragma once

#include <cstdint>
#include <vector>

class ByteReader;

struct PathPoint {
    float x = 0.0f, y = 0.0f, speed = 100.0f;
};

struct PathInternalPoint {
    float x = 0.0f, y = 0.0f, speed = 100.0f;
    float distance = 0.0f;  // along the polyline from the first internal point
};

constexpr int32_t kPathKindStraight = 0;
constexpr int32_t kPathKindSmooth = 1;

class CPath {
public:
    int32_t kind = kPathKindStraight;
    bool closed = true;
    int32_t precision = 4;
    std::vector<PathPoint> points;
    std::vector<PathInternalPoint> internal;
    float length = 0.0f;
    float time = 0.0f;
};

// Kind, closed flag, precision and points from a PATH record (the reader
// stands after the name offset); false, with the reader's failure, when the
// record is cut.
bool CPath_LoadFromChunk(CPath* path, ByteReader& record);
void CPath_Assign(CPath* path, const CPath* source);
void CPath_Clear(CPath* path);
// The point at the index; (0, 0, 1) outside the points.
PathPoint CPath_GetPoint(const CPath* path, int32_t index);
int32_t CPath_AddPoint(CPath* path, float x, float y, float speed);
// The points replaced by these, rebuilt once: how the runner's own route
// builders fill a path, a rebuild a point being quadratic in its length.
void CPath_SetPoints(CPath* path, std::vector<PathPoint> points);
void CPath_InsertPoint(CPath* path, int32_t index, float x, float y, float speed);
void CPath_ChangePoint(CPath* path, int32_t index, float x, float y, float speed);
void CPath_DeletePoint(CPath* path, int32_t index);
void CPath_Append(CPath* path, const CPath* other);
void CPath_Reverse(CPath* path);
void CPath_Shift(CPath* path, float dx, float dy);
// About the middle of the points' bounding box.
void CPath_Mirror(CPath* path);
void CPath_Flip(CPath* path);
void CPath_Rotate(CPath* path, float degrees);
void CPath_Rescale(CPath* path, float sx, float sy);
// A kind other than 0 or 1 becomes straight.
void CPath_SetKind(CPath* path, int32_t kind);
void CPath_SetClosed(CPath* path, bool closed);
// Clamped to 0 … 8.
void CPath_SetPrecision(CPath* path, int32_t precision);
// The point at fraction t of the length, with its speed factor.
void CPath_GetPosition(const CPath* path, float t, float& x, float& y, float& speed);
// Rebuilds the internal points, then the length and the time.
void CPath_Recompute(CPath* path);
// How many rebuilds any path has had since the process began: what tests read
// to see that a route is built once, not once a point.
uint64_t CPath_RecomputeCount();
