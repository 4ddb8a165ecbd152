// Which instances a rectangle, line or place query tests: a scan of the
// target's instances, or a search of the collision tree under the query's
// rectangle when the tree is on and the target is large enough for it to pay.
#pragma once

#include <cstdint>

#include "world/Instance_Commands.h"

class CInstance;

// The query's exact test of one candidate.
using CollisionTest = bool (*)(CInstance* candidate, void* context);

// A query's candidates: the target (-3, an object index, an instance id),
// the calling instance and whether to skip it, and the rectangle that holds
// every instance the test can accept (corners in any order; for a segment
// its bounding rectangle).
struct CollisionQuery {
    CInstance* self = nullptr;
    int32_t target = kTargetAll;
    bool notMe = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Runs the test over the query's candidates, skipping destroyed and
// deactivated instances. Without a list the first match is returned; with
// one every match is appended and the result is null.
CInstance* Collision_SearchStrategy(const CollisionQuery& query, CollisionTest test, void* context,
                                    InstanceMatches* list);
// The same over the target's instances by list scan alone.
CInstance* Collision_ScanTarget(const CollisionQuery& query, CollisionTest test, void* context,
                                InstanceMatches* list);
