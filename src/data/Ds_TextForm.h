// The text form of the ds_* containers: a byte stream of a form number, the
// container's counts and its values, written as hexadecimal text (ds_*_write)
// and read back (ds_*_read). The text comes from anywhere (ini files, saved
// games, the network), so the readers refuse what does not fit the bytes it
// holds and leave the container as it was. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"

class CStream;
class CDS_Stack;
class CDS_Queue;
class CDS_List;
class CDS_Map;
class CDS_Priority;
class CDS_Grid;

// Value encodings of Ds_ReadValue.
enum : int32_t {
    kDsValueCurrent = 0,
    kDsValueLegacy = 1,  // kind word, real and text for every value
    kDsValueOlder = 2,
};

// Form numbers. A list or map that owns nested lists or maps is written in its
// nested form, which carries each of them whole after its marked kind word;
// a list or map without any keeps the current form byte for byte.
enum : int32_t {
    kDsFormStack = 102,
    kDsFormQueue = 202,
    kDsFormList = 302,
    kDsFormListNested = 303,
    kDsFormMap = 402,
    kDsFormMapNested = 403,
    kDsFormPriority = 502,
    kDsFormGrid = 602,
};

// Appends the value in the current encoding. Pointers are written as their
// 64-bit value; a kind the form cannot carry is written as its kind word
// alone, with a line on the debug console.
void Ds_WriteValue(CStream& stream, const RValue& value);
// Releases the value, then reads one in the given encoding. False, the value
// undefined, when the bytes left cannot hold what the value claims. A stored
// pointer reads back as a 64-bit integer.
bool Ds_ReadValue(RValue& value, CStream& stream, int32_t version);

// A new text (memory manager; the caller frees it) of the container's form.
void CDS_Stack_WriteText(const CDS_Stack* stack, char** out);
void CDS_Queue_WriteText(const CDS_Queue* queue, char** out);
void CDS_List_WriteText(const CDS_List* list, char** out);
void CDS_Map_WriteText(const CDS_Map* map, char** out);
void CDS_Priority_WriteText(const CDS_Priority* queue, char** out);
void CDS_Grid_WriteText(const CDS_Grid* grid, char** out);

// True when the text is one of the kind's forms and the container now holds
// what it describes; false, the container unchanged, for any other form number
// or a text that is not whole (odd or non-hexadecimal digits, cut values,
// counts that are negative or larger than the text can carry). legacy reads
// every value in the legacy encoding.
bool CDS_Stack_ReadText(CDS_Stack* stack, const char* text, bool legacy);
bool CDS_Queue_ReadText(CDS_Queue* queue, const char* text, bool legacy);
bool CDS_List_ReadText(CDS_List* list, const char* text, bool legacy);
bool CDS_Priority_ReadText(CDS_Priority* queue, const char* text, bool legacy);
bool CDS_Grid_ReadText(CDS_Grid* grid, const char* text, bool legacy);
// The map is cleared first, whatever the text holds. It also reads the old
// colon form ("F:K:V,..."), whose repeated keys all stay; legacy is not used.
bool CDS_Map_ReadText(CDS_Map* map, const char* text, bool legacy);
