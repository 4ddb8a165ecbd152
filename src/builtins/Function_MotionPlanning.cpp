// The mp_* builtins: stepping the calling instance towards a goal, planning
// routes into paths, and the motion grids.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "builtins/Function_Game.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Tables.h"
#include "foundation/Error_Report.h"
#include "foundation/RValue.h"
#include "foundation/Size_Bound.h"
#include "world/Instance_Commands.h"
#include "world/MotionPlanning.h"
#include "world/Path_Main.h"

namespace {

void SetBool(RValue& result, bool value)
{
    RValue_SetReal(&result, value ? 1.0 : 0.0);
}

using StepRoutine = bool (*)(CInstance*, float, float, float, int32_t, bool);

// The plain form steps around every solid (or every instance, checkall); the
// _object form around the object's instances.
template <StepRoutine Step, bool ObjectTarget>
void F_Step(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const float stepSize = VVGetFloat(args, 2);
    const int32_t target = ObjectTarget ? VVGetInt32(args, 3) : kTargetAll;
    const bool checkAll = ObjectTarget ? true : VVGetBool(args, 3);
    SetBool(result, self != nullptr && Step(self, x, y, stepSize, target, checkAll));
}

// The path a planning builtin writes into; a missing one is reported and the
// builtin gives no result.
CPath* PathToAssign(int32_t index)
{
    CPath* path = Path_Data(index);
    if (path == nullptr) Error_ReportRuntime("Trying to assign to a non-existing path.", false);
    return path;
}

// False for a real argument at inf or nan, which the number getters read as 0.
bool FiniteArg(const BuiltinArgs& args, int index)
{
    return RValue_Kind(&args[index]) != VALUE_REAL || std::isfinite(args[index].val);
}

// mp_linear_path(path, xg, yg, stepsize, checkall or obj) and the potential
// forms, which take a length factor before the last argument.
template <bool Potential, bool ObjectTarget>
void F_PlanPath(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CPath* path = PathToAssign(VVGetInt32(args, 0));
    if (path == nullptr) return;
    // A goal at inf or nan is not reached, and the path stays as it was.
    if (!FiniteArg(args, 1) || !FiniteArg(args, 2)) {
        SetBool(result, false);
        return;
    }
    const float x = VVGetFloat(args, 1);
    const float y = VVGetFloat(args, 2);
    const float stepSize = VVGetFloat(args, 3);
    const float factor = Potential ? VVGetFloat(args, 4) : 0.0f;
    const int last = Potential ? 5 : 4;
    const int32_t target = ObjectTarget ? VVGetInt32(args, last) : kTargetAll;
    const bool checkAll = ObjectTarget ? true : VVGetBool(args, last);
    bool found = false;
    if (self != nullptr)
        found = Potential ? MP_PotentialPath(self, path, x, y, stepSize, factor, target, checkAll)
                          : MP_LinearPath(self, path, x, y, stepSize, target, checkAll);
    SetBool(result, found);
}

// mp_potential_settings(maxrot, rotstep, ahead, onspot)
void F_PotentialSettings(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    MP_PotentialSettings(VVGetFloat(args, 0), VVGetFloat(args, 1), VVGetFloat(args, 2), VVGetBool(args, 3));
}

// mp_grid_create(left, top, hcells, vcells, cellwidth, cellheight)
void F_GridCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = VVGetInt32(args, i);
    // A negative count makes no cells.
    if (!Size_AllowedArea("mp_grid_create", v[2], v[3], kMpGridMaxCells, "cells")) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    RValue_SetReal(&result, CGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}

void F_GridDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CGrid_Destroy(VVGetInt32(args, 0));
}

void F_GridClearAll(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CGrid_ClearAll(VVGetInt32(args, 0));
}

template <int32_t Value>
void F_GridSetCell(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CGrid_SetCell(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2), Value);
}

void F_GridGetCell(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, CGrid_GetCell(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2)));
}

template <int32_t Value>
void F_GridSetRectangle(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t v[5];
    for (int i = 0; i < 5; ++i) v[i] = VVGetInt32(args, i);
    CGrid_SetRectangle(v[0], v[1], v[2], v[3], v[4], Value);
}

// mp_grid_add_instances(grid, target, prec)
void F_GridAddInstances(RValue&, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t grid = VVGetInt32(args, 0);
    const int32_t target = VVGetInt32(args, 1);
    const bool precise = VVGetBool(args, 2);
    if (CGrid_Get(grid) == nullptr) return;
    Instance_ForEachLive(self, other, target, [&](CInstance* instance) {
        CGrid_AddInstance(grid, instance, precise);
        return true;
    });
}

// mp_grid_path(grid, path, xstart, ystart, xgoal, ygoal, allowdiag)
void F_GridPath(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t grid = VVGetInt32(args, 0);
    CPath* path = PathToAssign(VVGetInt32(args, 1));
    if (path == nullptr) return;
    int32_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = VVGetInt32(args, 2 + i);
    SetBool(result, CGrid_Path(grid, path, v[0], v[1], v[2], v[3], VVGetBool(args, 6)));
}

void F_GridDraw(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CGrid_Draw(VVGetInt32(args, 0));
}

// mp_grid_to_ds_grid(grid, ds_grid): registered with one argument but reads
// two; a call with one passes no ds_grid, which the check below refuses.
void F_GridToDsGrid(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CGrid* grid = CGrid_Get(VVGetInt32(args, 0));
    CDS_Grid* target = argc > 1 ? g_DsGrids.Get(VVGetInt32(args, 1)) : nullptr;
    if (grid == nullptr || target == nullptr) {
        Error_ReportRuntime("Invalid source or destination grid", false);
        return;
    }
    if (grid->hcells != target->m_Width || grid->vcells != target->m_Height) {
        Error_ReportRuntime("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    for (int32_t i = 0; i < grid->hcells; ++i) {
        for (int32_t j = 0; j < grid->vcells; ++j) {
            RValue value;
            RValue_SetReal(&value, grid->At(i, j));
            CDS_Grid_SetCell(target, i, j, &value);
        }
    }
}

} // namespace

void Function_MotionPlanning_Register()
{
    Function_Bind("mp_linear_step", F_Step<MP_LinearStep, false>);
    Function_Bind("mp_linear_step_object", F_Step<MP_LinearStep, true>);
    Function_Bind("mp_potential_step", F_Step<MP_PotentialStep, false>);
    Function_Bind("mp_potential_step_object", F_Step<MP_PotentialStep, true>);
    Function_Bind("mp_potential_settings", F_PotentialSettings);
    Function_Bind("mp_linear_path", F_PlanPath<false, false>);
    Function_Bind("mp_linear_path_object", F_PlanPath<false, true>);
    Function_Bind("mp_potential_path", F_PlanPath<true, false>);
    Function_Bind("mp_potential_path_object", F_PlanPath<true, true>);
    Function_Bind("mp_grid_create", F_GridCreate);
    Function_Bind("mp_grid_destroy", F_GridDestroy);
    Function_Bind("mp_grid_clear_all", F_GridClearAll);
    Function_Bind("mp_grid_clear_cell", F_GridSetCell<0>);
    Function_Bind("mp_grid_add_cell", F_GridSetCell<-1>);
    Function_Bind("mp_grid_get_cell", F_GridGetCell);
    Function_Bind("mp_grid_clear_rectangle", F_GridSetRectangle<0>);
    Function_Bind("mp_grid_add_rectangle", F_GridSetRectangle<-1>);
    Function_Bind("mp_grid_add_instances", F_GridAddInstances);
    Function_Bind("mp_grid_path", F_GridPath);
    Function_Bind("mp_grid_draw", F_GridDraw);
    Function_Bind("mp_grid_to_ds_grid", F_GridToDsGrid);
}
