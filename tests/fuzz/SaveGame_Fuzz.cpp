// Fuzz target of saved games: arbitrary bytes loaded into a small running
// game with its camera and input blocks. A save that does not hold together
// must be refused without reading outside the buffer, and a load must leave
// no instance, room or camera behind it.
//
// Run with --seeds=DIR (before any corpus folder) to write seed saves into
// DIR and end: a whole save of the small game with two cameras, and the same
// with camera ids at the top of their range (the last id, which leaves the id
// counter no next one; the one before it, alone, then followed by a camera
// without an id or by itself again).
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSeeds.h"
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

namespace {

void StartGame()
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;
    g_pOutputConsole = &s_quiet;
    g_Headless = true;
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
}

void EndGame()
{
    Room_Destroy(Run_Room);
    Run_Room = nullptr;
    for (CRoom*& kept : KeptRooms) Room_Destroy(kept);
    KeptRooms.clear();
    Instance_DeleteAll();
    Object_Free();
    CCameraManager_Reset();
    IO_ReleaseVirtualButtons();
    g_PendingRoomChange = kRoomChangeNone;
}

std::vector<uint8_t> BytesOf(const Buffer_Standard& buffer)
{
    return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_usedSize);
}

int WriteSeeds(const char* folder)
{
    StartGame();
    CCameraManager_CreateCamera()->viewX = 64;
    CCameraManager_CreateCamera()->target = 100001;
    Buffer_Standard save(64, eBuffer_Grow, 1);
    Buffer_Standard section(64, eBuffer_Grow, 1);
    if (!Game_SaveToBuffer(&save)) std::abort();
    CCameraManager_Serialise(&section);
    EndGame();
    const std::vector<uint8_t> whole = BytesOf(save), cameras = BytesOf(section);
    // The camera section lies in the save as the manager writes it: its
    // count, then per camera a present flag, the id and the record.
    const auto at = std::search(whole.begin(), whole.end(), cameras.begin(), cameras.end());
    if (at == whole.end()) std::abort();
    const size_t firstId = size_t(at - whole.begin()) + 8, secondId = firstId + 4 + size_t(kCameraRecordSize);

    struct Seed {
        int32_t first, second;
    } seeds[] = {
        {0, 1}, {INT_MAX, 1}, {INT_MAX - 1, -1}, {INT_MAX - 1, INT_MAX - 1}, {INT_MAX - 1, 1},
    };
    int n = 0;
    for (const Seed& seed : seeds) {
        std::vector<uint8_t> bytes = whole;
        for (size_t k = 0; k < 4; ++k) {
            bytes[firstId + k] = uint8_t(uint32_t(seed.first) >> (8 * k));
            bytes[secondId + k] = uint8_t(uint32_t(seed.second) >> (8 * k));
        }
        FuzzSeeds_Write(folder, n++, bytes);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSeeds_OnRequest(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    StartGame();
    Buffer_Standard buffer(int32_t(size), eBuffer_Fixed, 1);
    if (size > 0) std::memcpy(buffer.m_pData, data, size);
    buffer.m_usedSize = int32_t(size);
    Game_LoadFromBuffer(&buffer);
    EndGame();
    return 0;
}
