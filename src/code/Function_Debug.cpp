// The debugging builtins of the code-execution subsystem.
#include <string>

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"

namespace {

// debug_get_callstack(): the compiled code's call frames, innermost first, as
// a one-row array of texts ("name:line", line counted from 1, or the name
// alone for a frame without a statement), ended by the real 0.
void F_DebugGetCallstack(RValue& result, CInstance* self, CInstance* other, int argc,
                         RValue* args)
{
    int32_t count = 0;
    for (const CallFrame* frame = CallFrame_Head(); frame != nullptr; frame = frame->pPrev)
        ++count;

    RValue_Release(&result);
    RefArray* array = Array_Create(&result);
    array->rowCount = 1;
    array->rows = static_cast<RefArrayRow*>(MEMORY_ALLOC_CLEAR(sizeof(RefArrayRow)));
    array->rows[0].length = count + 1;
    // Zero-filled values are the real 0, which the last entry keeps.
    array->rows[0].elements =
        static_cast<RValue*>(MEMORY_ALLOC_CLEAR(size_t(count + 1) * sizeof(RValue)));
    result.pRefArray = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;

    RValue* element = array->rows[0].elements;
    for (const CallFrame* frame = CallFrame_Head(); frame != nullptr; frame = frame->pPrev) {
        std::string text = frame->pName != nullptr ? frame->pName : "";
        if (frame->line >= 0) {
            text += ':';
            text += std::to_string(int64_t(frame->line) + 1);
        }
        RValue_MakeString(element++, text.c_str());
    }
}

} // namespace

void Function_Debug_Register()
{
    Function_Bind("debug_get_callstack", F_DebugGetCallstack);
}
