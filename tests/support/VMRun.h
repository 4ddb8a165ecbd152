// Runs test bytecode on the interpreter: a code object over assembled words,
// with the interpreter and its error hooks installed for the test's lifetime.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/vm/VM_Exec.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "support/VMAssembler.h"

// A code object that owns a copy of the words.
inline std::unique_ptr<CCode> VM_MakeCode(const std::vector<uint8_t>& words, const char* name = "test_code",
                                          int32_t locals = 8)
{
    auto code = std::make_unique<CCode>(-1, 0);
    auto* block = static_cast<uint8_t*>(MEMORY_ALLOC(words.size() + 1));
    if (!words.empty()) std::memcpy(block, words.data(), words.size());
    code->m_pVM = new VMBuffer(block, int32_t(words.size()), locals, 0);
    code->m_pName = name;
    code->m_localsCount = locals;
    return code;
}

class VMScope {
public:
    VMScope() : m_savedHook(g_pCodeVMExec), m_savedServices(g_ErrorServices) { VM_Install(); }
    ~VMScope()
    {
        g_pCodeVMExec = m_savedHook;
        g_ErrorServices = m_savedServices;
    }
    VMScope(const VMScope&) = delete;
    VMScope& operator=(const VMScope&) = delete;

private:
    CodeVMExecHook m_savedHook;
    ErrorServices m_savedServices;
};

// Runs the source and answers the run's result (undefined when it gave none).
inline RValue VM_RunSource(const std::string& source, CInstance* self = nullptr, CInstance* other = nullptr,
                           std::vector<RValue> args = {})
{
    std::unique_ptr<CCode> code = VM_MakeCode(VM_Assemble(source));
    RValue result;
    RValue_SetUndefined(&result);
    VM_Exec(code.get(), self, other, &result, nullptr, int(args.size()), args.data(), 0, nullptr);
    return result;
}

// Replaces each "|" of the source with a line break, or with a branch to the
// next instruction, which keeps the dispatch loop from fusing the
// instructions on either side.
inline std::string VM_Gaps(const std::string& source, bool apart)
{
    std::string out;
    int n = 0;
    for (char c : source) {
        if (c != '|') {
            out += c;
        } else if (apart) {
            const std::string label = "@gap" + std::to_string(n++);
            out += "\nb " + label + "\n" + label + ":\n";
        } else {
            out += '\n';
        }
    }
    return out;
}
