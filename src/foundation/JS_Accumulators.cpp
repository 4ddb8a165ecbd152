/*
 * Builds texts and linked lists of value pairs for the routines that own them. Text growth is left
 * to TextBuffer, while the list functions keep head, tail and count in step. The mode links adding
 * to clearing: it decides whether a node took references and whether they are given back.
 */
#include "foundation/JS_Accumulators.h"

#include <cstring>

void TextAcc_Init(JS_TextAcc& acc)
{
    // Init frees first, so the buffer must already be in a valid state on entry.
    TextAcc_Free(acc);
    std::memset(TextBuffer_Reserve(acc.buffer, kJSTextAccBlock - 1), 0, kJSTextAccBlock - 1);
}

size_t TextAcc_Append(JS_TextAcc& acc, const char* text)
{
    // Null gives the same result as an empty text: length 0 plus one.
    if (text == nullptr) return 1;
    const size_t length = std::strlen(text);
    TextBuffer_Append(acc.buffer, text);
    return length + 1;
}

void TextAcc_AppendChar(JS_TextAcc& acc, char c)
{
    const char piece[2] = {c, 0};
    TextBuffer_Append(acc.buffer, piece);
}

const char* TextAcc_Text(const JS_TextAcc& acc)
{
    return acc.buffer.text != nullptr ? acc.buffer.text : "";
}

void TextAcc_Free(JS_TextAcc& acc)
{
    TextBuffer_Free(acc.buffer);
}

void PairList_Add(JS_PairList& list, const RValue& first, const RValue& second)
{
    auto* node = new JS_PairNode;
    if (list.mode == kPairsNodesOnly) {
        node->first = first;
        node->second = second;
    } else {
        RValue_CopyConstruct(&node->first, &first);
        RValue_CopyConstruct(&node->second, &second);
    }
    if (list.tail != nullptr) list.tail->next = node;
    else list.head = node;
    list.tail = node;
    ++list.count;
}

void PairList_Clear(JS_PairList& list, int mode)
{
    const int treat = mode == 0 ? list.mode : mode;
    for (JS_PairNode* node = list.head; node != nullptr;) {
        // The link is read before the node is deleted.
        JS_PairNode* next = node->next;
        if (treat != kPairsNodesOnly) {
            RValue_Release(&node->first);
            RValue_SetUndefined(&node->first);
            RValue_Release(&node->second);
            RValue_SetUndefined(&node->second);
        }
        delete node;
        node = next;
    }
    list.head = list.tail = nullptr;
    list.count = 0;
}
