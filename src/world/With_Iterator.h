// The iterator behind the compiled code's with-statements: it runs the body
// once per target instance with self set to that instance and other to the
// instance that ran the statement. The instances are collected up front, so
// destroying one during the loop cannot break the walk; the iterator only
// hands out the pointers, and a destroyed instance stays allocated until the
// room removes its dead instances, after the frame.
#pragma once

#include <cstdint>

class CInstance;

// Targets a with-statement may name besides object indexes and instance ids.
constexpr int32_t kWithTargetSelf = -1;
constexpr int32_t kWithTargetOther = -2;
constexpr int32_t kWithTargetAll = -3;
constexpr int32_t kWithTargetNoone = -4;
constexpr int32_t kWithTargetGlobal = -5;
constexpr int32_t kWithTargetSelfAlias = -6;
constexpr int32_t kWithTargetLocal = -7;

struct WithIterator {
    CInstance* saved_self = nullptr;
    CInstance* saved_other = nullptr;
    // A none-marker (null) first, then the instances still to visit; the
    // cursor points one past the next entry to take.
    CInstance** list = nullptr;
    CInstance** cursor = nullptr;
};

// Fills the iterator and sets self and other for the first visit. Answers the
// count of instances to visit: 0 none, -1 for local, global and noone.
int32_t WithIterator_Init(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target);
// Sets self to the next instance to visit; false when the walk is over.
bool WithIterator_Next(WithIterator* iterator, CInstance** self);
// Frees the list and restores self and other.
void WithIterator_End(WithIterator* iterator, CInstance** self, CInstance** other);

// The object branch of WithIterator_Init: the live instances of the object and
// its descendants, then those changing into it or waiting for activation,
// each taken once.
int32_t WithList_BuildForObject(WithIterator* iterator, CInstance** self, CInstance** other, int32_t objectIndex);
