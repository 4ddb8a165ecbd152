// The particle builtins of the physics world: thin calls into the running
// room's world. Each one with a result answers -1 until it has a value, and
// a room without a world is reported under the builtin's name.

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Tables.h"
#include "foundation/RValue.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/PhysicsWorld_Particles.h"
#include "physics/Physics_Checks.h"

namespace {

// The running room's world, or null with "<name>() ..." reported; a builtin
// with a result has it set to -1 first.
CPhysicsWorld* ParticleWorld(const char* name, RValue* result)
{
    // The -1 goes in before the world is looked up, so a caller that gets null back can simply
    // return and its result is already right. Builtins without a result pass null here, and their
    // result value is left untouched.
    if (result != nullptr) RValue_SetReal(result, -1);
    CPhysicsWorld* world = PhysicsWorld_Current();
    // Callers must test the returned pointer, since the report does not stop them. Here it means
    // the call turns into a no-op that leaves one report behind.
    if (world == nullptr) {
        char text[256];
        // snprintf cuts the text at 255 characters and still ends it with a zero, so a long
        // builtin name can shorten the message but not overrun the array.
        std::snprintf(text, sizeof(text),
                      "%s() The current room does not have a physics world representation", name);
        Error_ReportRuntime(text, false);
    }
    return world;
}

// Looks up a buffer for the data builtins, which call it only after ParticleWorld has succeeded. A
// call that lacks both a world and a valid buffer therefore reports the world alone. Null means
// the report is already made and the caller has nothing more to do.
IBuffer* BufferOrReport(int32_t index)
{
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) Error_ReportRuntime("Illegal Buffer Index", false);
    return buffer;
}

// physics_particle_create(flags, x, y, xv, yv, colour, alpha, category)
void F_Create(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Arguments are read only once there is a world. Position and velocity go on as the script
    // gave them, without the multiplication by the world's scale that the joint builtins do before
    // their calls. On success the -1 set by ParticleWorld is overwritten with the value the world
    // returns.
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_create", &result))
        RValue_SetReal(&result, PhysicsWorld_CreateParticle(
                                    w, VVGetUint32(a, 0), VVGetFloat(a, 1), VVGetFloat(a, 2),
                                    VVGetFloat(a, 3), VVGetFloat(a, 4), VVGetInt32(a, 5),
                                    VVGetFloat(a, 6), VVGetInt32(a, 7)));
}

// physics_particle_delete(index)
void F_Delete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Null is passed because this builtin has no result to preset.
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_delete", nullptr))
        PhysicsWorld_DestroyParticle(w, VVGetInt32(a, 0));
}

// physics_particle_delete_region_circle(x, y, radius)
void F_DeleteCircle(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_delete_region_circle", nullptr))
        PhysicsWorld_DestroyParticlesInCircle(w, VVGetFloat(a, 0), VVGetFloat(a, 1),
                                              VVGetFloat(a, 2));
}

// physics_particle_delete_region_box(x, y, half width, half height)
void F_DeleteBox(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The third and fourth arguments are half extents, so a script that wants a region 40 wide
    // passes 20.
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_delete_region_box", nullptr))
        PhysicsWorld_DestroyParticlesInBox(w, VVGetFloat(a, 0), VVGetFloat(a, 1), VVGetFloat(a, 2),
                                           VVGetFloat(a, 3));
}

// physics_particle_delete_region_poly(list): the list holds x0, y0, x1, y1, ...
void F_DeletePoly(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    CPhysicsWorld* w = ParticleWorld("physics_particle_delete_region_poly", nullptr);
    if (w == nullptr) return;
    const CDS_List* list = DsList_FromIndex(VVGetInt32(a, 0));
    // An unknown list ends the call without a report, unlike an unknown buffer in the data
    // builtins.
    if (list == nullptr) return;
    const int32_t entries = CDS_List_Size(list);
    // This test has to come before the vector is sized: a negative count cast to size_t would ask
    // for an enormous array.
    if (entries <= 0) return;
    // Two list entries make one point and the division drops an odd last entry: 7 entries give 3
    // points, read from entries 0 to 5, and entry 6 is ignored.
    std::vector<b2Vec2> points(size_t(entries / 2));
    // Point i takes entries 2i and 2i + 1, so point 2 comes from entries 4 and 5. Because the
    // point count was rounded down, the highest index read stays below the list's size. The values
    // are narrowed to float, which is what b2Vec2 holds.
    for (size_t i = 0; i < points.size(); ++i)
        points[i].Set(float(RValue_ToReal(CDS_List_Get(list, int32_t(2 * i)))),
                      float(RValue_ToReal(CDS_List_Get(list, int32_t(2 * i + 1)))));
    // The vector owns the points and is freed when this function returns, so the pointer handed
    // over is good for the length of this call only.
    PhysicsWorld_DestroyParticlesInPolygon(w, points.data(), int32_t(points.size()));
}

// physics_particle_set_flags(index, flags)
void F_SetFlags(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_set_flags", nullptr))
        PhysicsWorld_SetParticleFlags(w, VVGetInt32(a, 0), VVGetUint32(a, 1));
}

// physics_particle_set_category_flags(category, flags)
void F_SetCategoryFlags(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_set_category_flags", nullptr))
        PhysicsWorld_SetCategoryFlags(w, VVGetInt32(a, 0), VVGetUint32(a, 1));
}

// physics_particle_draw(type mask, category, sprite, subimage)
void F_Draw(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // A missing world is reported as physics_particles_draw, while the name bound for scripts is
    // physics_particle_draw. F_DrawExt reports under the same text, so the message alone does not
    // tell the two apart.
    if (CPhysicsWorld* w = ParticleWorld("physics_particles_draw", nullptr))
        PhysicsWorld_DrawParticles(w, VVGetUint32(a, 0), VVGetInt32(a, 1), VVGetInt32(a, 2),
                                   VVGetInt32(a, 3));
}

// physics_particle_draw_ext(type mask, category, sprite, subimage, xscale,
// yscale, angle in degrees, colour, alpha)
void F_DrawExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The angle is the one argument converted on the way, from degrees to radians: 90 becomes 90 *
    // 3.14159 / 180, about 1.5708. Scales, colour and alpha pass through as given.
    if (CPhysicsWorld* w = ParticleWorld("physics_particles_draw", nullptr))
        PhysicsWorld_DrawParticlesExt(w, VVGetUint32(a, 0), VVGetInt32(a, 1), VVGetInt32(a, 2),
                                      VVGetInt32(a, 3), VVGetFloat(a, 4), VVGetFloat(a, 5),
                                      VVGetFloat(a, 6) * 3.1415927410125732f / 180.0f,
                                      VVGetInt32(a, 7), VVGetFloat(a, 8));
}

// physics_particle_count()
void F_Count(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_count", &result))
        RValue_SetReal(&result, w->particles->Count());
}

// physics_particle_get_data(buffer, flags): every particle; the result stays -1.
void F_GetData(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    CPhysicsWorld* w = ParticleWorld("physics_particle_data", &result);
    if (w == nullptr) return;
    // The last two arguments are a half-open range of particle indices: with 10 particles it is 0
    // to 10, covering 0 through 9. Since the result is -1 on success too, a script cannot use it
    // to tell whether data was written.
    if (IBuffer* buffer = BufferOrReport(VVGetInt32(a, 0)))
        PhysicsWorld_ParticleDataToBuffer(w, buffer, VVGetUint32(a, 1), 0, w->particles->Count());
}

// physics_particle_get_data_particle(index, buffer, flags)
void F_GetDataParticle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    CPhysicsWorld* w = ParticleWorld("physics_particle_get_data_particle", &result);
    if (w == nullptr) return;
    const int32_t index = VVGetInt32(a, 0);
    // The same range call as in F_GetData narrowed to one particle: index 5 gives the range 5 to
    // 6. The result is not set again after ParticleWorld, so it stays -1 here as well.
    if (IBuffer* buffer = BufferOrReport(VVGetInt32(a, 1)))
        PhysicsWorld_ParticleDataToBuffer(w, buffer, VVGetUint32(a, 2), index, index + 1);
}

// physics_particle_group_begin(flags, group flags, x, y, angle, xv, yv,
// angular velocity, colour, alpha, strength, category)
void F_GroupBegin(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Starts a group that later calls shape and finish: a circle, a box, or points followed by the
    // polygon call, then F_GroupEnd. Nothing is kept in this code between those builtins; the
    // world passed to each is their only link. The angle goes on unconverted, unlike in F_DrawExt,
    // and there is no result, as the index comes from F_GroupEnd.
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_group_begin", nullptr))
        PhysicsWorld_GroupBegin(w, VVGetUint32(a, 0), VVGetUint32(a, 1), VVGetFloat(a, 2),
                                VVGetFloat(a, 3), VVGetFloat(a, 4), VVGetFloat(a, 5),
                                VVGetFloat(a, 6), VVGetFloat(a, 7), VVGetInt32(a, 8),
                                VVGetFloat(a, 9), VVGetFloat(a, 10), VVGetInt32(a, 11));
}

// physics_particle_group_circle(radius)
void F_GroupCircle(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_group_circle", nullptr))
        PhysicsWorld_GroupCircle(w, VVGetFloat(a, 0));
}

// physics_particle_group_box(half width, half height)
void F_GroupBox(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_group_box", nullptr))
        PhysicsWorld_GroupBox(w, VVGetFloat(a, 0), VVGetFloat(a, 1));
}

// physics_particle_group_polygon()
void F_GroupPolygon(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // Takes no coordinates of its own; the outline is given beforehand through F_GroupAddPoint.
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_group_polygon", nullptr))
        PhysicsWorld_GroupPolygon(w);
}

// physics_particle_group_add_point(x, y)
void F_GroupAddPoint(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Adds one corner per call, so a triangle takes three calls before F_GroupPolygon.
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_group_add_point", nullptr))
        PhysicsWorld_GroupAddPoint(w, VVGetFloat(a, 0), VVGetFloat(a, 1));
}

// physics_particle_group_end(): the new group's index.
void F_GroupEnd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // This is where a script learns the group's index, which the join, delete, data and query
    // builtins take as their argument. Without a world it gets -1.
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_group_end", &result))
        RValue_SetReal(&result, PhysicsWorld_GroupEnd(w));
}

// physics_particle_group_join(to, from)
void F_GroupJoin(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The order matters: the first argument is the group that receives, the second the one that is
    // merged into it.
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_group_join", nullptr))
        PhysicsWorld_GroupJoin(w, VVGetInt32(a, 0), VVGetInt32(a, 1));
}

// physics_particle_group_delete(group)
void F_GroupDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_group_delete", nullptr))
        PhysicsWorld_GroupDelete(w, VVGetInt32(a, 0));
}

// physics_particle_group_get_data(group, buffer, flags)
void F_GroupGetData(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    CPhysicsWorld* w = ParticleWorld("physics_particle_group_get_data", &result);
    if (w == nullptr) return;
    // The group comes first and the buffer second in the script's arguments, so the buffer is read
    // from index 1. The result stays -1 even when data is written.
    if (IBuffer* buffer = BufferOrReport(VVGetInt32(a, 1)))
        PhysicsWorld_GroupParticleData(w, VVGetInt32(a, 0), buffer, VVGetUint32(a, 2));
}

// The group queries: physics_particle_group_get_<value>(group) and kin.
struct GroupQueryName {
    // Serves twice: as the name the builtin is bound under and as the name in the missing world
    // report, so the two cannot drift apart.
    const char* name;
    ParticleGroupQuery query;
};
// A new row is enough to add a query, because registration walks the whole table by its size. Rows
// are addressed only by position through the template argument N, so their order carries no
// meaning.
constexpr GroupQueryName kGroupQueries[] = {
    {"physics_particle_group_count", kGroupCount},
    {"physics_particle_group_get_mass", kGroupMass},
    {"physics_particle_group_get_inertia", kGroupInertia},
    {"physics_particle_group_get_centre_x", kGroupCentreX},
    {"physics_particle_group_get_centre_y", kGroupCentreY},
    {"physics_particle_group_get_vel_x", kGroupVelocityX},
    {"physics_particle_group_get_vel_y", kGroupVelocityY},
    {"physics_particle_group_get_ang_vel", kGroupAngularVelocity},
    {"physics_particle_group_get_x", kGroupX},
    {"physics_particle_group_get_y", kGroupY},
    {"physics_particle_group_get_angle", kGroupAngle},
    {"physics_particle_get_group_flags", kGroupFlags},
};

// A bound function has a fixed signature with no room for extra data, so the table row is baked in
// as a template argument. Each N yields a separate function; F_GroupQuery<1>, for example, answers
// physics_particle_group_get_mass.
template <int N>
void F_GroupQuery(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    if (CPhysicsWorld* w = ParticleWorld(kGroupQueries[N].name, &result))
        RValue_SetReal(&result, PhysicsWorld_GroupValue(w, VVGetInt32(a, 0), kGroupQueries[N].query));
}

// physics_particle_set_group_flags(group, flags)
void F_SetGroupFlags(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    if (CPhysicsWorld* w = ParticleWorld("physics_particle_set_group_flags", nullptr))
        PhysicsWorld_SetGroupFlags(w, VVGetInt32(a, 0), VVGetUint32(a, 1));
}

// The system's settings: physics_particle_get_<setting>() and the setters;
// lengths in pixels.
struct Setting {
    const char* getterReport; // the name the getter reports a missing world under
    // Used both to bind the setter and to report a missing world. The getter's bound name is not
    // stored but built in BindSettings.
    const char* setter;
    // The lambdas in the table capture nothing, which is what lets them convert to these plain
    // function pointers. Both are called only after the world has been found, so they use it
    // without a null test.
    float (*get)(const CPhysicsWorld*);
    void (*set)(CPhysicsWorld*, const BuiltinArgs&);
};
// Every getterReport must begin with the 17 characters "physics_particle_", because BindSettings
// skips that many to build the getter's name. Of these settings only the radius is converted
// between pixels and metres.
const Setting kSettings[] = {
    {"physics_particle_max_count", "physics_particle_set_max_count",
     [](const CPhysicsWorld* w) { return float(w->particles->MaxCount()); },
     [](CPhysicsWorld* w, const BuiltinArgs& a) { w->particles->SetMaxCount(VVGetInt32(a, 0)); }},
    {"physics_particle_radius", "physics_particle_set_radius",
     [](const CPhysicsWorld* w) { return w->particles->Radius() / w->scale; },
     [](CPhysicsWorld* w, const BuiltinArgs& a) {
         // Pixels times scale gives metres, and the getter divides by the same scale to undo it.
         // With a scale of 0.1, setting 5 stores 0.5, and reading it back gives 0.5 / 0.1 = 5.
         const float radius = w->scale * VVGetFloat(a, 0);
         // The check runs on the scaled value, the one that is actually stored. The comparison
         // with zero would not stop positive infinity by itself, hence the finite check before it.
         // Zero or a negative radius leaves the old one in place, with no report made here.
         if (Physics_CheckFinite("physics_particle_set_radius", {radius}) && radius > 0.0f)
             w->particles->SetRadius(radius);
     }},
    {"physics_particle_density", "physics_particle_set_density",
     [](const CPhysicsWorld* w) { return w->particles->Density(); },
     [](CPhysicsWorld* w, const BuiltinArgs& a) {
         const float density = VVGetFloat(a, 0);
         // As with the radius, a density of zero or less is ignored and the former value stays.
         if (Physics_CheckFinite("physics_particle_set_density", {density}) && density > 0.0f)
             w->particles->SetDensity(density);
     }},
    {"physics_particle_damping", "physics_particle_set_damping",
     [](const CPhysicsWorld* w) { return w->particles->Damping(); },
     [](CPhysicsWorld* w, const BuiltinArgs& a) {
         const float damping = VVGetFloat(a, 0);
         // No sign test here, so zero and negative values are stored as long as they are finite.
         if (Physics_CheckFinite("physics_particle_set_damping", {damping}))
             w->particles->SetDamping(damping);
     }},
    {"physics_particle_gravity_scale", "physics_particle_set_gravity_scale",
     [](const CPhysicsWorld* w) { return w->particles->GravityScale(); },
     [](CPhysicsWorld* w, const BuiltinArgs& a) {
         const float scale = VVGetFloat(a, 0);
         // Zero and negative scales are accepted too; only the finite check can refuse a value.
         if (Physics_CheckFinite("physics_particle_set_gravity_scale", {scale}))
             w->particles->SetGravityScale(scale);
     }},
};

// One function per table row, for the same reason as F_GroupQuery. A script asking in a room
// without a world gets -1, which reads like a number from the getter, so the report is what tells
// them apart.
template <int N>
void F_GetSetting(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (CPhysicsWorld* w = ParticleWorld(kSettings[N].getterReport, &result))
        RValue_SetReal(&result, kSettings[N].get(w));
}

template <int N>
void F_SetSetting(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The arguments are wrapped only when a world exists, and the temporary lives until the setter
    // returns, so a setter may use the reference but must not keep it.
    if (CPhysicsWorld* w = ParticleWorld(kSettings[N].setter, nullptr))
        kSettings[N].set(w, BuiltinArgs(argc, argv));
}

// The comma fold expands to one Function_Bind call per index, run from left to right, so each row
// pairs its name with its own F_GroupQuery instance.
template <int... N>
void BindGroupQueries(std::integer_sequence<int, N...>)
{
    (Function_Bind(kGroupQueries[N].name, F_GroupQuery<N>), ...);
}

// Adding 17 steps over "physics_particle_" in the getter's report name: "physics_particle_radius"
// leaves "radius", which is bound as "physics_particle_get_radius". The built string is a
// temporary that lasts until the end of the first fold, so its pointer is good during each bind
// call but not afterwards. The setters need no such step, as their full names are in the table.
template <int... N>
void BindSettings(std::integer_sequence<int, N...>)
{
    (Function_Bind(("physics_particle_get_" + std::string(kSettings[N].getterReport + 17)).c_str(),
                   F_GetSetting<N>),
     ...);
    (Function_Bind(kSettings[N].setter, F_SetSetting<N>), ...);
}

} // namespace

// Makes the builtins callable by name; the functions themselves sit in an unnamed namespace, so
// other files can reach them only through these bindings. For the functions outside the tables the
// bound name and the report name are separate literals, so renaming one means looking at the other
// as well.
void Function_PhysicsParticle_Register()
{
    Function_Bind("physics_particle_create", F_Create);
    Function_Bind("physics_particle_delete", F_Delete);
    Function_Bind("physics_particle_delete_region_circle", F_DeleteCircle);
    Function_Bind("physics_particle_delete_region_box", F_DeleteBox);
    Function_Bind("physics_particle_delete_region_poly", F_DeletePoly);
    Function_Bind("physics_particle_set_flags", F_SetFlags);
    Function_Bind("physics_particle_set_category_flags", F_SetCategoryFlags);
    Function_Bind("physics_particle_draw", F_Draw);
    Function_Bind("physics_particle_draw_ext", F_DrawExt);
    Function_Bind("physics_particle_count", F_Count);
    Function_Bind("physics_particle_get_data", F_GetData);
    Function_Bind("physics_particle_get_data_particle", F_GetDataParticle);
    Function_Bind("physics_particle_group_begin", F_GroupBegin);
    Function_Bind("physics_particle_group_circle", F_GroupCircle);
    Function_Bind("physics_particle_group_box", F_GroupBox);
    Function_Bind("physics_particle_group_polygon", F_GroupPolygon);
    Function_Bind("physics_particle_group_add_point", F_GroupAddPoint);
    Function_Bind("physics_particle_group_end", F_GroupEnd);
    Function_Bind("physics_particle_group_join", F_GroupJoin);
    Function_Bind("physics_particle_group_delete", F_GroupDelete);
    Function_Bind("physics_particle_group_get_data", F_GroupGetData);
    // The sequence runs from 0 to one less than the table's size and is worked out at compile
    // time, so the N in each instance is always a valid row.
    BindGroupQueries(std::make_integer_sequence<int, int(std::size(kGroupQueries))>());
    Function_Bind("physics_particle_set_group_flags", F_SetGroupFlags);
    // Binds two builtins per row, first all the getters and then all the setters.
    BindSettings(std::make_integer_sequence<int, int(std::size(kSettings))>());
}
