// Fuzz target of saved games: arbitrary bytes loaded into a small running
// game with its camera and input blocks. A save that does not hold together
// must be refused without reading outside the buffer, and a load must leave
// no instance, room or camera behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code/Code_Error.h"
#include "data/IBuffer.h"
#include "draw/Camera_Class.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "shell/IO_VirtualButtons.h"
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

    g_GameSaveServices.saveCameras = CCameraManager_Serialise;
    g_GameSaveServices.readCameras = CCameraManager_ReadSection;
    g_GameSaveServices.installCameras = CCameraManager_InstallSection;
    g_GameSaveServices.saveInput = IO_SaveVirtualButtons;
    g_GameSaveServices.loadInput = IO_LoadVirtualButtons;
    IO_CreateVirtualButtons();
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
    CCameraManager_Reset();
    IO_ReleaseVirtualButtons();
    g_PendingRoomChange = kRoomChangeNone;
    return 0;
}
