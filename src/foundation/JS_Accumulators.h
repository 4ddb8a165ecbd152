// The text accumulator and the list of value pairs that the built-in objects'
// routines build their results in. Each belongs to the routine that made it
// and is freed by it; neither is shared between threads.
#pragma once

#include <cstddef>

#include "foundation/RValue.h"
#include "foundation/TextBuffer.h"

// One zero-terminated text, starting as a zero-filled block of 32,768 bytes.
// A text that would not fit grows the block instead of running past it.
struct JS_TextAcc {
    TextBuffer buffer;
};
inline constexpr size_t kJSTextAccBlock = 32768;
void TextAcc_Init(JS_TextAcc& acc);
// Appends the text (a null text appends nothing) and returns its length plus
// one.
size_t TextAcc_Append(JS_TextAcc& acc, const char* text);
void TextAcc_AppendChar(JS_TextAcc& acc, char c);
const char* TextAcc_Text(const JS_TextAcc& acc);
void TextAcc_Free(JS_TextAcc& acc);

// How a cleared list treats its nodes: 1 releases both values and deletes the
// node, 2 frees the node alone (its values belong to someone else), 3
// releases both values and frees the node.
enum JS_PairMode : int { kPairsReleaseDelete = 1, kPairsNodesOnly = 2, kPairsReleaseFree = 3 };
struct JS_PairNode {
    RValue first;
    RValue second;
    JS_PairNode* next = nullptr;
};
struct JS_PairList {
    JS_PairNode* head = nullptr;
    JS_PairNode* tail = nullptr;
    int count = 0;
    JS_PairMode mode = kPairsReleaseDelete;
};
// Appends copies of both values (taking references unless the list's mode
// leaves its values to someone else, when the cells are copied as they are).
void PairList_Add(JS_PairList& list, const RValue& first, const RValue& second);
// Treats every node by `mode` (0: the list's own mode), then empties the list.
void PairList_Clear(JS_PairList& list, int mode = 0);
