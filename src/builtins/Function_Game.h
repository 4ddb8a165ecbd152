// Game control shared with the runtime and the compiled game: ending the
// game, and the instance entry points of the compiled code. Instances are
// answered as ids; targets are -1 self, -2 other, -3 all, an id above 99999
// or an object index (with the object's descendants).
#pragma once

#include <cstdint>

#include "world/Instance_Class.h"
#include "world/Object_Main.h"

struct RValue;

// Asks the frame loop to end the game once the current frame is done.
void Game_End();

// instance_create for compiled code: the new instance's id, or -1 when the
// object does not exist.
int32_t Instance_Create(float x, float y, int32_t objectIndex);
// instance_destroy for compiled code: the target is argument 0 (self when
// there is none), events are performed unless argument 1 says not to.
void Instance_DestroyTarget(CInstance* self, CInstance* other, int argc, RValue** args);
// Whether the target names at least one live instance.
bool Instance_Exists(CInstance* self, CInstance* other, int32_t target);
// instance_change for compiled code.
void Instance_Change(CInstance* instance, int32_t objectIndex, bool performEvents);

// Visits the live instances of the target (self and other resolved from the
// caller) until the visitor answers false.
template <typename Visit>
void Instance_ForEachLive(CInstance* self, CInstance* other, int32_t target, Visit visit)
{
    InstanceIterator walk;
    for (InstanceIterator_Init(walk, target, self, other, false); CInstance* instance = InstanceIterator_Next(walk);
         InstanceIterator_Step(walk))
        if (Instance_IsLive(instance) && !visit(instance)) return;
}

// Builtin registrar run by InitFSLFunctions.
void Function_Game_Register();
