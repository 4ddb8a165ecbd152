#include "world/Collision_Search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "world/Collision_Main.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

// One query run: the candidates' filter, the test and where matches go.
struct SearchRun {
    const CollisionQuery& query;
    CollisionTest test;
    void* context;
    InstanceMatches* list;
    CInstance* found = nullptr;

    // True when the search may stop: the first match without a list.
    bool Consider(CInstance* instance)
    {
        if (!Instance_IsLive(instance) || (query.notMe && instance == query.self) ||
            !test(instance, context))
            return false;
        if (list != nullptr) {
            list->push_back(instance);
            return false;
        }
        found = instance;
        return true;
    }
};

bool InTarget(const CInstance* instance, int32_t target)
{
    return target == kTargetAll || instance->object_index == target ||
           Object_IsDescendantOf(instance->object_index, target);
}

// The tree's callback: false stops the search.
bool VisitTreeEntry(CInstance* instance, void* context)
{
    SearchRun& run = *static_cast<SearchRun*>(context);
    if (instance == nullptr || !InTarget(instance, run.query.target)) return true;
    return !run.Consider(instance);
}

// One axis of the search rectangle, in order. Every box the exact tests
// accept must overlap it: the corners are floored (truncation would lose
// boxes just left of or above 0), past the ends of the integer range they
// are the end, where far boxes stop, and an axis with a NaN corner, which no
// exact test rejects, is the whole range.
void SearchSpan(float a, float b, int32_t& low, int32_t& high)
{
    if (std::isnan(a) || std::isnan(b)) {
        low = std::numeric_limits<int32_t>::min();
        high = std::numeric_limits<int32_t>::max();
        return;
    }
    low = Real_TruncToInt32(std::floor(std::min(a, b)));
    high = Real_TruncToInt32(std::floor(std::max(a, b)));
}

InstanceRTree::Rect SearchRect(const CollisionQuery& query)
{
    InstanceRTree::Rect rect;
    SearchSpan(query.x1, query.x2, rect.min_x, rect.max_x);
    SearchSpan(query.y1, query.y2, rect.min_y, rect.max_y);
    return rect;
}

CInstance* SearchTree(SearchRun& run)
{
    Collision_UpdateMoved();
    const InstanceRTree::Rect rect = SearchRect(run.query);
    RTree_Search(CollisionTree, rect.min_x, rect.min_y, rect.max_x, rect.max_y, VisitTreeEntry, &run);
    return run.found;
}

CInstance* ScanTarget(SearchRun& run)
{
    const int32_t target = run.query.target;
    if (target == kTargetAll) {
        if (Run_Room == nullptr) return nullptr;
        for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr;) {
            CInstance* next = instance->room_list_next;
            if (run.Consider(instance)) return instance;
            instance = next;
        }
        return nullptr;
    }
    if (target < 0) return nullptr;
    if (target >= kInstanceIdBase) {
        CInstance* instance = Instance_FindById(target);
        return instance != nullptr && run.Consider(instance) ? instance : nullptr;
    }
    CObject* object = Object_Get(target);
    if (object == nullptr) return nullptr;
    for (auto* node = object->descendant_instances.GetFirst(); node != nullptr;
         node = node->m_pNext)
        if (run.Consider(node->m_pValue)) return node->m_pValue;
    return nullptr;
}

} // namespace

CInstance* Collision_ScanTarget(const CollisionQuery& query, CollisionTest test, void* context,
                                InstanceMatches* list)
{
    SearchRun run{query, test, context, list};
    return ScanTarget(run);
}

CInstance* Collision_SearchStrategy(const CollisionQuery& query, CollisionTest test, void* context,
                                    InstanceMatches* list)
{
    SearchRun run{query, test, context, list};
    const int32_t target = query.target;
    if (!g_CollisionTreeInUse || CollisionTree == nullptr || target >= kInstanceIdBase)
        return ScanTarget(run);
    if (target == kTargetAll) return SearchTree(run);
    if (target < 0) return nullptr;
    const CObject* object = Object_Get(target);
    if (object == nullptr) return nullptr;
    // A few instances are quicker to test one by one than to find in the tree.
    if (object->descendant_instances.GetCount() < CollisionTree->Root()->level)
        return ScanTarget(run);
    return SearchTree(run);
}
