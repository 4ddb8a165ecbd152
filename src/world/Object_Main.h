// The table of object definitions by object index, and what walks it: lookups,
// the parent chain and the per-object instance lists. Object_Init makes the
// table before the game data is read; Object_Free deletes every definition.
#pragma once

#include <cstdint>

#include "foundation/Hash.h"
#include "world/Object_Class.h"

// Definitions by object index (512 buckets); null before Object_Init.
extern Hash<CObject>* ObjectHash;
// Object indices handed out so far; indices are never reused.
extern int32_t ObjectCount;

// An empty table, ObjectCount 0 (an earlier table is freed first).
void Object_Init();
// Deletes every definition and the table; ObjectCount 0.
void Object_Free();

// The definition of the index, null when it has none.
CObject* Object_Get(int32_t index);
// The name of the index's definition, "<undefined>" when it has none.
const char* Object_GetName(int32_t index);
// The lowest object index whose definition is named exactly the text, -1 when none.
int32_t Object_FindByName(const char* name);
// A new definition under index ObjectCount, named "__newobject" and its index.
int32_t Object_Add();
// Sets each definition's parent from its parent index (0 to 99999 with a
// definition); other parent indices leave it as it is.
void Object_LinkParents();

// True when the object is the ancestor object or has it as parent,
// grandparent and so on (walked through parent indices).
bool Object_IsDescendantOf(int32_t objectIndex, int32_t ancestorIndex);

// Appends the instance to the definition's instance list and to the
// descendant list of the definition and of each ancestor.
void Object_AddInstance(CObject* definition, CInstance* instance);
// Takes the instance off those lists again.
void Object_RemoveInstance(CObject* definition, CInstance* instance);
