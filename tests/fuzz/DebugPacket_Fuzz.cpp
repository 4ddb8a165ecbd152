// Fuzz target of the debugger's request reader: arbitrary bytes after a
// request head whose length is right, answered as a connected debugger's
// request would be. Nothing may read outside the request, and a reply's
// length word must be its size.
//
// The first byte picks the form. 0: the bytes are the request's command and
// arguments. 1: a batch whose first watches fail (a builtin's runtime error),
// ask for another request while theirs is being answered, and open a dialog,
// followed by the bytes as more commands of the batch; none of it may pause,
// open a dialog or answer the inner request. 2: a batch that repeats one
// command from the bytes many times: its reply stays under the bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/vm/VM_Exec.h"
#include "debugger/Debug_Main.h"
#include "debugger/Debug_Wire.h"
#include "foundation/Dialog_Message.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "shell/Dialog_File.h"
#include "support/VMAssembler.h"

namespace {

std::vector<uint8_t> s_inner;  // the bytes as a request of their own

void Put(std::vector<uint8_t>& out, uint32_t v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}

void FailingBuiltin(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 0);
    Error_ReportRuntime("a builtin that fails", false);
}

// What a pause loop or a poll thread would do inside the request: answer the
// next one. It must be refused.
void NestedBuiltin(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 0);
    const uint8_t* reply = nullptr;
    size_t length = 0;
    if (Debug_AnswerRequest(s_inner.data(), s_inner.size(), &reply, &length)) __builtin_trap();
}

void DialogBuiltin(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    std::string output;
    int exitCode = 0;
    RValue_SetReal(&result, Dialog_RunProgram({"dialog"}, output, exitCode) ? 1 : 0);
}

bool NeverOpens(const std::vector<std::string>&, std::string&, int&)
{
    __builtin_trap();
}

int NeverPauses()
{
    __builtin_trap();
}

void AddWatch(std::vector<uint8_t>& out, const char* call)
{
    const std::vector<uint8_t> code = VM_Assemble(std::string("call.i ") + call + " 0\nret.v");
    Put(out, 10);
    Put(out, 1);
    Put(out, 1);
    Put(out, 1);
    out.push_back(0);
    Put(out, uint32_t(code.size()));
    out.insert(out.end(), code.begin(), code.end());
    for (int i = 0; i < 4; ++i) Put(out, 0);
}

bool SetUp()
{
    VM_Install();
    Function_Add("fuzz_fail", FailingBuiltin, 0, 0);
    Function_Add("fuzz_nested", NestedBuiltin, 0, 0);
    Function_Add("fuzz_dialog", DialogBuiltin, 0, 0);
    // A windowed game with a debugger connected, where a failing watch
    // would once have paused and a dialog would have opened.
    g_Headless = false;
    g_ErrorDialogEnabled = true;
    g_ErrorServices.debugIsConnected = [] { return true; };
    g_ErrorServices.debugPauseLoop = NeverPauses;
    g_ModalDialogHooks = {Debug_StartPollThread, Debug_StopPollThread};
    Dialog_SetFileDialogRunner(NeverOpens);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUp();
    (void)ready;
    if (size < 5 || size > 65536) return 0;
    const uint8_t form = data[0] % 3;
    ++data;
    --size;
    s_inner.assign(16, 0);
    s_inner.insert(s_inner.end(), data, data + size);
    const uint32_t innerHead[3] = {0xbe11c0de, 44, uint32_t(s_inner.size())};
    std::memcpy(s_inner.data(), innerHead, 12);

    std::vector<uint8_t> request(12);
    if (form == 0) {
        request.insert(request.end(), data, data + size);
    } else if (form == 1) {
        Put(request, 19);
        Put(request, 3u + data[0] % 4);  // the watches, then up to three commands of the bytes
        AddWatch(request, "fuzz_fail");
        AddWatch(request, "fuzz_nested");
        AddWatch(request, "fuzz_dialog");
        request.insert(request.end(), data + 1, data + size);
    } else {
        // One command and its arguments (the bytes), over and over to near
        // the largest request.
        const size_t one = std::min<size_t>(size, 64);
        const size_t times = std::min<size_t>((1u << 20) / (one + 4), 1u + (size_t(data[0]) << 10));
        Put(request, 19);
        Put(request, uint32_t(times));
        for (size_t i = 0; i < times; ++i) request.insert(request.end(), data, data + one);
    }
    const uint32_t head[3] = {0xbe11c0de, 44, uint32_t(request.size())};
    std::memcpy(request.data(), head, 12);
    const uint8_t* reply = nullptr;
    size_t length = 0;
    if (Debug_AnswerRequest(request.data(), request.size(), &reply, &length) && reply != nullptr) {
        uint32_t announced = 0;
        std::memcpy(&announced, reply + 4, 4);
        if (announced != length || length > kDebugReplyLimit) __builtin_trap();
    }
    Debug_SetPaused(false);
    Debug_ClearBreakpoints();
    return 0;
}
