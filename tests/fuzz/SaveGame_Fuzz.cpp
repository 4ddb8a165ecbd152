// Fuzz target of saved games: arbitrary bytes loaded into a small running
// game. A save that does not hold together must be refused without reading
// outside the buffer, and a load must leave no instance or room behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code/Code_Error.h"
#include "data/IBuffer.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "world/Game_Save.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;
    g_pOutputConsole = &s_quiet;
    g_Headless = true;
    if (size > (1u << 20)) return 0;

    Object_Init();
    Object_LinkParents();
    Run_Room = Room_Construct();
    g_CurrentRoomIndex = 0;
    Buffer_Standard buffer(int32_t(size), eBuffer_Fixed, 1);
    if (size > 0) std::memcpy(buffer.m_pData, data, size);
    buffer.m_usedSize = int32_t(size);
    Game_LoadFromBuffer(&buffer);

    Room_Destroy(Run_Room);
    Run_Room = nullptr;
    for (CRoom*& kept : KeptRooms) Room_Destroy(kept);
    KeptRooms.clear();
    Instance_DeleteAll();
    Object_Free();
    g_PendingRoomChange = kRoomChangeNone;
    return 0;
}
