// The path builtins: existence, names and properties of paths, and the
// editing of their points and of whole paths. Getters give their stated
// default for a missing path; setters and editors then do nothing.
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "world/Path_Class.h"
#include "world/Path_Main.h"

namespace {

// Takes the path index from argument 0 and gives null for a path that does not exist. The getters
// and editors below rely on that null to choose their default or to do nothing. The pointer is not
// const because the editors change the path through it.
CPath* PathArg(const BuiltinArgs& args)
{
    return Path_Data(VVGetInt32(args, 0));
}

// path_exists(ind)
void F_PathExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Path_Exists(VVGetInt32(args, 0)) ? 1.0 : 0.0);
}

// path_name(ind), path_get_name(ind)
void F_PathGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The index is passed on untested, so the name given for a missing path is up to Path_GetName.
    RValue_SetString(&result, Path_GetName(VVGetInt32(args, 0)));
}

// A property of a path, or the default for a missing one.
using PathProperty = double (*)(const CPath& path);
// Get and Missing are template arguments, so each property becomes a function of its own with the
// signature Function_Bind takes. Missing is an int because a double cannot be a template argument
// before C++20.
template <PathProperty Get, int Missing> void F_PathGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CPath* path = PathArg(args);
    RValue_SetReal(&result, path != nullptr ? Get(*path) : double(Missing));
}
double LengthOf(const CPath& p) { return p.length; }
double KindOf(const CPath& p) { return p.kind; }
// Registered with 0 as its default, so a missing path reads the same as an open one; the other
// properties use -1.
double ClosedOf(const CPath& p) { return p.closed ? 1.0 : 0.0; }
double PrecisionOf(const CPath& p) { return p.precision; }
// An existing path without points gives 0, which stays distinct from the -1 of a missing path.
double NumberOf(const CPath& p) { return double(p.points.size()); }

// path_get_time(ind, pos): the traversal time at that share of the path.
void F_PathGetTime(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CPath* path = PathArg(args);
    const float pos = VVGetFloat(args, 1);
    // A plain share of the total time, with no clamping: for a time of 80, pos 0.5 gives 40 and
    // pos 1.5 gives 120.
    RValue_SetReal(&result, path != nullptr ? double(path->time * pos) : -1.0);
}

// path_get_point_x/y/speed(ind, n): 0 for a point the path does not have.
using PointPart = float PathPoint::*;
// Part is a pointer to a member of PathPoint, so one body serves x, y and speed.
template <PointPart Part> void F_PathGetPoint(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CPath* path = PathArg(args);
    const int32_t n = VVGetInt32(args, 1);
    double value = -1.0;
    // Points count from 0. With three points, n from 0 to 2 reads a point, while n = 3 or n = -1
    // gives 0; the -1 set above remains only for a missing path.
    if (path != nullptr) value = n >= 0 && size_t(n) < path->points.size() ? double(path->points[size_t(n)].*Part) : 0.0;
    RValue_SetReal(&result, value);
}

// path_get_x/y/speed(ind, pos): at that share of the path's length.
enum class Along { kX, kY, kSpeed };
template <Along A> void F_PathGetAlong(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CPath* path = PathArg(args);
    const float pos = VVGetFloat(args, 1);
    if (path == nullptr) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    float x = 0.0f, y = 0.0f, speed = 0.0f;
    // One call fills in all three values, and A then picks the one to return. Reading x, y and
    // speed at the same pos from a script therefore works the position out three times.
    CPath_GetPosition(path, pos, x, y, speed);
    RValue_SetReal(&result, A == Along::kX ? x : A == Along::kY ? y : speed);
}

// The editors: each acts on an existing path and writes no result.
using PathEdit = void (*)(CPath* path, const BuiltinArgs& args);
// Wraps an edit function as a builtin. The null test here is the only one, so the edit functions
// may count on a real path; they take their own values from argument 1 onwards.
template <PathEdit Edit> void F_PathEdit(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPath* path = PathArg(args)) Edit(path, args);
}
void SetKind(CPath* p, const BuiltinArgs& a) { CPath_SetKind(p, VVGetInt32(a, 1)); }
void SetClosed(CPath* p, const BuiltinArgs& a) { CPath_SetClosed(p, VVGetBool(a, 1)); }
void SetPrecision(CPath* p, const BuiltinArgs& a) { CPath_SetPrecision(p, VVGetInt32(a, 1)); }
// Arguments 1 to 3 describe the point. Inserting and changing put the point's index at 1 instead,
// which moves these values to 2 to 4.
void AddPoint(CPath* p, const BuiltinArgs& a) { CPath_AddPoint(p, VVGetFloat(a, 1), VVGetFloat(a, 2), VVGetFloat(a, 3)); }
void InsertPoint(CPath* p, const BuiltinArgs& a)
{
    // The index goes on as the script gave it; no range is checked at this level, nor in
    // ChangePoint or DeletePoint.
    CPath_InsertPoint(p, VVGetInt32(a, 1), VVGetFloat(a, 2), VVGetFloat(a, 3), VVGetFloat(a, 4));
}
void ChangePoint(CPath* p, const BuiltinArgs& a)
{
    CPath_ChangePoint(p, VVGetInt32(a, 1), VVGetFloat(a, 2), VVGetFloat(a, 3), VVGetFloat(a, 4));
}
void DeletePoint(CPath* p, const BuiltinArgs& a) { CPath_DeletePoint(p, VVGetInt32(a, 1)); }
// The unused argument list is there to match PathEdit, as in Reverse, Mirror and Flip.
void ClearPoints(CPath* p, const BuiltinArgs&) { CPath_Clear(p); }
void Reverse(CPath* p, const BuiltinArgs&) { CPath_Reverse(p); }
void Mirror(CPath* p, const BuiltinArgs&) { CPath_Mirror(p); }
void Flip(CPath* p, const BuiltinArgs&) { CPath_Flip(p); }
void Rotate(CPath* p, const BuiltinArgs& a) { CPath_Rotate(p, VVGetFloat(a, 1)); }
void Rescale(CPath* p, const BuiltinArgs& a) { CPath_Rescale(p, VVGetFloat(a, 1), VVGetFloat(a, 2)); }
void Shift(CPath* p, const BuiltinArgs& a) { CPath_Shift(p, VVGetFloat(a, 1), VVGetFloat(a, 2)); }

// path_add()
void F_PathAdd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Path_Add());
}

// path_duplicate(ind)
void F_PathDuplicate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    // Tested first so that a missing path is reported and gives 0, and Path_Duplicate sees only an
    // index that exists.
    if (!Path_Exists(index)) {
        Error_ReportRuntime("Trying to duplicate non-existing path.", false);
        RValue_SetReal(&result, 0.0);
        return;
    }
    RValue_SetReal(&result, Path_Duplicate(index));
}

// path_assign(ind, source)
void F_PathAssign(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Neither index is tested beforehand; a false return covers every failure with one message,
    // and no result is written.
    if (!Path_Assign(VVGetInt32(args, 0), VVGetInt32(args, 1)))
        Error_ReportRuntime("Error assigning a path.", false);
}

// path_append(ind, source)
void F_PathAppend(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CPath* path = PathArg(args);
    const CPath* source = Path_Data(VVGetInt32(args, 1));
    // The target is tested before the source, so when both are missing only the first message is
    // reported. With equal indices both pointers name the same path, which matters to any change
    // in CPath_Append.
    if (path == nullptr)
        Error_ReportRuntime("Appending to non-existing path.", false);
    else if (source == nullptr)
        Error_ReportRuntime("Appending a non-existing path.", false);
    else
        CPath_Append(path, source);
}

// path_delete(ind)
void F_PathDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    if (!Path_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing path.", false);
        RValue_SetReal(&result, 0.0);
        return;
    }
    // A 0 without a report means the path existed but Path_Delete returned false; a missing path
    // also gives 0, but after a report.
    RValue_SetReal(&result, Path_Delete(index) ? 1.0 : 0.0);
}

} // namespace

// Binds the path builtins of the "Resource.." table.
void Function_PathResource_Register()
{
    Function_Bind("path_exists", F_PathExists);
    // Two script names share this routine, so a change to it affects both.
    Function_Bind("path_name", F_PathGetName);
    Function_Bind("path_get_name", F_PathGetName);
    // The second template argument is the value for a missing path and is chosen here, not in the
    // property function.
    Function_Bind("path_get_length", F_PathGet<LengthOf, -1>);
    Function_Bind("path_get_time", F_PathGetTime);
    Function_Bind("path_get_kind", F_PathGet<KindOf, -1>);
    Function_Bind("path_get_closed", F_PathGet<ClosedOf, 0>);
    Function_Bind("path_get_precision", F_PathGet<PrecisionOf, -1>);
    Function_Bind("path_get_number", F_PathGet<NumberOf, -1>);
    Function_Bind("path_get_point_x", F_PathGetPoint<&PathPoint::x>);
    Function_Bind("path_get_point_y", F_PathGetPoint<&PathPoint::y>);
    Function_Bind("path_get_point_speed", F_PathGetPoint<&PathPoint::speed>);
    Function_Bind("path_get_x", F_PathGetAlong<Along::kX>);
    Function_Bind("path_get_y", F_PathGetAlong<Along::kY>);
    Function_Bind("path_get_speed", F_PathGetAlong<Along::kSpeed>);
    // Each editor is bound through F_PathEdit, which brings the test for a missing path; bound
    // directly, these functions would not match the builtin signature.
    Function_Bind("path_set_kind", F_PathEdit<SetKind>);
    Function_Bind("path_set_closed", F_PathEdit<SetClosed>);
    Function_Bind("path_set_precision", F_PathEdit<SetPrecision>);
    Function_Bind("path_add", F_PathAdd);
    Function_Bind("path_duplicate", F_PathDuplicate);
    Function_Bind("path_assign", F_PathAssign);
    Function_Bind("path_append", F_PathAppend);
    Function_Bind("path_delete", F_PathDelete);
    Function_Bind("path_add_point", F_PathEdit<AddPoint>);
    Function_Bind("path_insert_point", F_PathEdit<InsertPoint>);
    Function_Bind("path_change_point", F_PathEdit<ChangePoint>);
    Function_Bind("path_delete_point", F_PathEdit<DeletePoint>);
    Function_Bind("path_clear_points", F_PathEdit<ClearPoints>);
    Function_Bind("path_reverse", F_PathEdit<Reverse>);
    Function_Bind("path_mirror", F_PathEdit<Mirror>);
    Function_Bind("path_flip", F_PathEdit<Flip>);
    Function_Bind("path_rotate", F_PathEdit<Rotate>);
    Function_Bind("path_rescale", F_PathEdit<Rescale>);
    Function_Bind("path_shift", F_PathEdit<Shift>);
}
