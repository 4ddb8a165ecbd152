// Fuzz target of the interpreter: arbitrary bytes run as the bytecode of a
// code object, in a sandbox: no builtins, scripts or instances to reach, a
// few locals and globals, and a limit on branches so that loops end. The code
// is checked before it runs; nothing may read or write outside the image or
// the stack, and nothing may leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Exec.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    static bool s_ready = false;
    if (!s_ready) {
        g_pDebugConsole = &s_quiet;
        g_pOutputConsole = &s_quiet;
        g_pTraceConsole = &s_quiet;
        g_Headless = true;
        Variable_InitNameTables(4, 4);
        g_pGlobalObject = VVObjectBase_Alloc(4, VALUE_UNSET, false);
        VM_Install();
        s_ready = true;
    }
    if (size > (1u << 16)) return 0;

    // Every input starts with errors armed again.
    g_FatalErrorShown = false;
    g_ErrorFlag = false;
    g_PendingRoomChange = kRoomChangeNone;

    CCode code(-1, 0);
    auto* words = static_cast<uint8_t*>(MEMORY_ALLOC(size + 1));
    if (size > 0) std::memcpy(words, data, size);
    code.m_pVM = new VMBuffer(words, int32_t(size), 8, 0);
    code.m_pName = "fuzz";
    code.m_localsCount = 8;
    g_VMBranchLimit = g_VMBranchCounter + 10000;

    RValue result = {{0.0}, 0, VALUE_UNDEFINED};
    VM_Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
    RValue_Release(&result);
    return 0;
}
