// The iterator behind the compiled code's with-statements: it runs the body
// once per target instance with self set to that instance and other to the
// instance that ran the statement. The instances are collected up front, so
// destroying one during the loop cannot break the walk; the iterator only
// hands out the pointers, and a destroyed instance stays allocated until the
// room removes its dead instances, after the frame.
#pragma once

#include <cstdint>

#include "code/Code_Instances.h"  // WithIterator, the kWithTarget* targets, WithIterator_End

// Fills the iterator and sets self and other for the first visit. Answers the
// count of instances to visit: 0 none, -1 for local, global and noone.
int32_t WithIterator_Init(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target);
// Sets self to the next instance to visit; false when the walk is over.
bool WithIterator_Next(WithIterator* iterator, CInstance** self);

// The object branch of WithIterator_Init: the live instances of the object and
// its descendants, then those changing into it or waiting for activation,
// each taken once.
int32_t WithList_BuildForObject(WithIterator* iterator, CInstance** self, CInstance** other, int32_t objectIndex);
