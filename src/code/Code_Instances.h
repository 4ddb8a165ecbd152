// What the interpreter needs of instances and objects, which live in the
// world above it: the instances a variable target names, the instances a
// with-statement visits, and the names of objects for error reports. The
// world fills the hooks at start-up; until it does, no target names an
// instance, a with visits none and every object is "<undefined>". Main
// thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Targets a with-statement may name besides object indexes and instance ids.
constexpr int32_t kWithTargetSelf = -1;
constexpr int32_t kWithTargetOther = -2;
constexpr int32_t kWithTargetAll = -3;
constexpr int32_t kWithTargetNoone = -4;
constexpr int32_t kWithTargetGlobal = -5;
constexpr int32_t kWithTargetSelfAlias = -6;
constexpr int32_t kWithTargetLocal = -7;

// The state of one with-statement's walk (world/With_Iterator.h).
struct WithIterator {
    CInstance* saved_self = nullptr;
    CInstance* saved_other = nullptr;
    // A none-marker (null) first, then the instances still to visit; the
    // cursor points one past the next entry to take.
    CInstance** list = nullptr;
    CInstance** cursor = nullptr;
};

struct CodeInstanceHooks {
    // The reads and writes of a variable through a target (code/Variable_Target.h).
    bool (*getFromTarget)(int32_t target, int32_t id, int32_t arrayIndex, RValue* result) = nullptr;
    bool (*getSlotFromTarget)(int32_t target, int32_t slot, int32_t arrayIndex, RValue* result) = nullptr;
    bool (*setOnTarget)(int32_t target, int32_t id, int32_t arrayIndex, RValue* value) = nullptr;
    bool (*setSlotOnTarget)(int32_t target, int32_t slot, int32_t arrayIndex, RValue* value) = nullptr;
    const char* (*targetObjectName)(int32_t target) = nullptr;
    // The with-statement's walk: fills the iterator and sets self and other
    // for the first visit, answering the count to visit (0 none, -1 for
    // local, global and noone); then moves self to the next.
    int32_t (*withInit)(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target) = nullptr;
    bool (*withNext)(WithIterator* iterator, CInstance** self) = nullptr;
    // The name of the object index's definition, "<undefined>" when it has none.
    const char* (*objectName)(int32_t objectIndex) = nullptr;
    // The object index of an instance.
    int32_t (*objectIndexOf)(const CInstance* instance) = nullptr;
};
void Code_InstallInstances(const CodeInstanceHooks& hooks);
const CodeInstanceHooks& Code_Instances();

// Through the hooks.
const char* Code_ObjectName(int32_t objectIndex);
int32_t Code_ObjectIndexOf(const CInstance* instance);  // -1 without the world
int32_t Code_WithInit(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target);
bool Code_WithNext(WithIterator* iterator, CInstance** self);

// Frees the with-statement's list and restores self and other.
void WithIterator_End(WithIterator* iterator, CInstance** self, CInstance** other);
