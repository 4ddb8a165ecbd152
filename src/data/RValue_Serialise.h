// Values written into byte buffers and read back as value records: a kind item,
// then the payload by kind; arrays nest depth-first, row by row. The saved game
// stores every variable this way. The typed helpers fill the buffer's scratch
// value and hand it to the buffer's typed write.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"
#include "foundation/RefArray.h"

class IBuffer;

// Arrays nested deeper than this are neither written nor read: a record that
// claims more is refused, and an array that holds itself cannot run the writer
// into the ground.
constexpr int kValueRecordMaxDepth = kArrayMaxNesting;

// Appends the value's record to the buffer. An array nested deeper than
// kValueRecordMaxDepth is written as an array without rows and reported on the
// debug console.
void RValue_Serialise(const RValue* value, IBuffer* buffer);

// Reads one record into a value that holds nothing; arrays come back as new
// records owned by the value they are read into, and the stored form of a
// missing text comes back as a string without record. A record of a kind
// whose payload the record does not keep (a script object, an accessor, an
// iterator, a vector) or of no kind at all comes back undefined. A record
// that does not fit the bytes left, nests too deep or has an unterminated
// text is refused: the failure is reported on the debug console, the value is
// left undefined and the answer is false.
bool RValue_Deserialise(RValue* value, IBuffer* buffer);

int32_t IBuffer_WriteS32(IBuffer* buffer, int32_t n);
int32_t IBuffer_WriteU32(IBuffer* buffer, uint32_t n);
int32_t IBuffer_WriteU64(IBuffer* buffer, uint32_t low, uint32_t high);
// The pointer's full width: pointers are 64 bits here.
int32_t IBuffer_WritePointer(IBuffer* buffer, const void* pointer);
// An s32 item; the real -3 converted when the buffer has none left.
int32_t IBuffer_ReadS32(IBuffer* buffer);
// A fixed-size item read only when all of it lies within the written bytes
// (a buffer may be larger than the section it holds); false, and 0, when it
// does not.
bool IBuffer_ReadWithin(IBuffer* buffer, int32_t type, double& out);
