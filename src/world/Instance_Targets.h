// The instances a variable target names, walked for the interpreter's reads
// and writes through a target (code/Variable_Target.h): all instances, one
// instance by id, or an object's instances and those changing into it.
#pragma once

#include "code/Code_Instances.h"

// Puts the target reads and writes into the interpreter's hooks.
void InstanceTargets_Fill(CodeInstanceHooks& hooks);
