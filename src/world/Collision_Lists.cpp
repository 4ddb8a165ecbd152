#include "world/Collision_Lists.h"

#include <algorithm>
#include <vector>

#include "code/Code_Function.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Tables.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"

void DsList_AddInstanceIds(const InstanceMatches& found, CDS_List* list, float px, float py, bool ordered)
{
    std::vector<CInstance*> matches(found.begin(), found.end());
    if (ordered) {
        auto distance = [&](const CInstance* instance) {
            const float dx = instance->x - px;
            const float dy = instance->y - py;
            return dx * dx + dy * dy;
        };
        // A merge sort, which stays inside the list even when a distance is NaN.
        std::stable_sort(matches.begin(), matches.end(),
                         [&](const CInstance* a, const CInstance* b) { return distance(a) < distance(b); });
    }
    for (const CInstance* instance : matches) {
        RValue id;
        RValue_SetReal(&id, double(instance->id));
        CDS_List_Add(list, &id);
    }
}

namespace {

// The tail every list form shares: the user's list (checked before the world
// is asked), then the query into a found list, the count as the result and
// the ids appended.
template <typename Query>
void RunListQuery(RValue& result, const BuiltinArgs& args, int listArgument, float px, float py, Query query)
{
    CDS_List* list = DsList_FromIndex(VVGetInt32(args, listArgument));
    if (list == nullptr) return;
    // instance_position_list is registered with one argument fewer than it
    // reads: a call without the ordered flag appends in the order found.
    const bool ordered = listArgument + 1 < args.Count() && VVGetBool(args, listArgument + 1);
    InstanceMatches found;
    query(&found);
    RValue_SetReal(&result, double(found.size()));
    DsList_AddInstanceIds(found, list, px, py, ordered);
}

// collision_point_list(x, y, obj, prec, notme, list, ordered)
void F_CollisionPointList(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CollisionQueryArgs q = Collision_ReadQueryArgs(args, CollisionShape::Point);
    RunListQuery(result, args, q.next, q.px, q.py, [&](InstanceMatches* found) {
        Collision_Point(self, q.x1, q.y1, q.target, q.precise, q.notMe, found);
    });
}

// collision_rectangle_list, collision_ellipse_list (nearest the box's centre)
// and collision_line_list (nearest the first end): x1, y1, x2, y2, obj, prec,
// notme, list, ordered.
template <CInstance* (*Query)(CInstance*, float, float, float, float, int32_t, bool, bool, InstanceMatches*),
          bool FromFirstEnd>
void F_CollisionShapeList(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CollisionQueryArgs q = Collision_ReadQueryArgs(args, CollisionShape::Box);
    const float px = FromFirstEnd ? q.x1 : q.px;
    const float py = FromFirstEnd ? q.y1 : q.py;
    RunListQuery(result, args, q.next, px, py, [&](InstanceMatches* found) {
        Query(self, q.x1, q.y1, q.x2, q.y2, q.target, q.precise, q.notMe, found);
    });
}

// collision_circle_list(x, y, r, obj, prec, notme, list, ordered): the ellipse
// test over the circle's box.
void F_CollisionCircleList(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CollisionQueryArgs q = Collision_ReadQueryArgs(args, CollisionShape::Circle);
    RunListQuery(result, args, q.next, q.px, q.py, [&](InstanceMatches* found) {
        Collision_Ellipse(self, q.x1, q.y1, q.x2, q.y2, q.target, q.precise, q.notMe, found);
    });
}

// instance_position_list(x, y, obj, list[, ordered])
void F_InstancePositionList(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const int32_t target = VVGetInt32(args, 2);
    RunListQuery(result, args, 3, x, y, [&](InstanceMatches* found) { Instance_FindAtPoint(x, y, target, found); });
}

// instance_place_list(x, y, obj, list, ordered): what the caller would meet at
// (x, y); nothing without a calling instance.
void F_InstancePlaceList(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const int32_t target = VVGetInt32(args, 2);
    RunListQuery(result, args, 3, x, y, [&](InstanceMatches* found) {
        if (self != nullptr) Instance_FindAtPlace(self, x, y, target, found);
    });
}

} // namespace

void Function_CollisionList_Register()
{
    Function_Bind("collision_point_list", F_CollisionPointList);
    Function_Bind("collision_rectangle_list", F_CollisionShapeList<Collision_Rectangle, false>);
    Function_Bind("collision_circle_list", F_CollisionCircleList);
    Function_Bind("collision_ellipse_list", F_CollisionShapeList<Collision_Ellipse, false>);
    Function_Bind("collision_line_list", F_CollisionShapeList<Collision_Line, true>);
    Function_Bind("instance_position_list", F_InstancePositionList);
    Function_Bind("instance_place_list", F_InstancePlaceList);
}
