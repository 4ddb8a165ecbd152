// The ds_* builtins over the index tables of data/Ds_Tables.h, and the entry
// points through which the engine and the compiled game reach containers by
// index without an argument array. Every builtin given an index that names
// nothing of its kind reports "Data structure with index does not exist." and
// changes nothing. Main thread only; the map builtins hold "DsMutex" while
// they run.
#pragma once

#include <cstdint>

struct RValue;

// Queues by index for the purchase and callback code: each wraps the builtin
// of the same name; a negative index does nothing (size 0).
int32_t DsQueue_CreateIndex();
// count items, each a double and then a pointer: an item with a pointer is
// enqueued as a pointer value (not owned), any other as the real.
void DsQueue_Enqueue(int32_t index, int32_t count, ...);
void DsQueue_Dequeue(int32_t index, RValue* result);
int32_t DsQueue_Size(int32_t index);
void DsQueue_ClearIndex(int32_t index);

// ds_grid_create for the compiled game and the engine: a new grid of that
// size at the first free grid index.
int32_t DsGrid_Create(int32_t width, int32_t height);
// The cell (x, y) of a grid, for the compiled game to read. An id that names
// no grid is reported as not existing, and a cell outside the grid as a
// "reading" bounds line while the runtime checks are on; either way the caller
// is handed a readable value, never null: cell (0, 0) for a cell outside the
// grid, and an undefined value shared by all callers for a grid without cells
// or an id that names none.
const RValue* DsGrid_GetCellPtr(int32_t id, int32_t x, int32_t y);
// The release-mode switch: the reporting (checked) or the quiet forms of
// ds_grid_set and ds_grid_get behind their names. The quiet forms still test
// the id and the bounds, so a wrong call never writes or reads outside a grid.
void DsGrid_SelectAccessors(bool checked);

// The registrars of the "DS.." category's routines.
void Function_Data_Structures_Register();
void Function_DsListMap_Register();
void Function_DsGrid_Register();
void Function_DsText_Register();
