// The list of time lines (TMLN chunk and timeline_add), and the time-line
// pass that performs the moments an instance's time-line position passes.
// Indices of the list do move: deleting a time line shifts the later ones
// down and leaves the last slot empty.
#pragma once

#include <cstdint>

class ByteReader;
class CInstance;
class CTimeLine;

// Makes the list anew (empty) and installs the time-line pass.
void TimeLine_Init();
void TimeLine_FreeAll();
// Reads the TMLN chunk; a damaged record empties the list and fails.
bool TimeLine_Load(ByteReader& chunk);
int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
// "<undefined>" for a bad index or an empty slot.
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_Find(const char* name);
CTimeLine* TimeLine_Get(int32_t index);
// A new empty time line "__newtimeline<count>" at the end.
int32_t TimeLine_Add();
bool TimeLine_Delete(int32_t index);

// Runs one moment's action on self with other: its handler, or its script
// with no arguments, with the event variables naming the time line (type
// 100000, number the moment's step). Nothing while a room change is pending.
void Timeline_PerformMoment(CInstance* self, CInstance* other, int32_t index, int32_t moment);
// The time-line pass over the running room's instances.
void Event_TimelinePass();
