#include "shell/Run_Install.h"

#include <cstring>
#include <memory>
#include <string>

#include "audio/Audio_Main.h"
#include "audio/Sound_Hardware.h"
#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Script_Main.h"
#include "code/vm/VM_Exec.h"
#include "data/Buffer_Async.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/File_Handles.h"
#include "data/File_Process.h"
#include "data/LoadSave.h"
#include "data/Support_File.h"
#include "debugger/DebugOverlay.h"
#include "debugger/DebugOverlay_Menu.h"
#include "debugger/Debug_Main.h"
#include "draw/Model3D.h"
#include "draw/Camera_Class.h"
#include "draw/Draw_State.h"
#include "draw/Background_Main.h"
#include "draw/Font_Main.h"
#include "draw/Function_Surface.h"
#include "draw/GR_TextureData.h"
#include "world/Particle_Draw.h"
#include "world/Particle_Effect.h"
#include "world/Particle_System.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Graphics_Text.h"
#include "draw/Screen_Save.h"
#include "draw/Sprite_Main.h"
#include "foundation/Console.h"
#include "foundation/Dialog_Message.h"
#include "foundation/GC_Main.h"
#include "foundation/Profiler.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_BuiltinImages.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Shader.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"
#include "gpu/VertexBuffer.h"
#include "gpu/VertexFormat.h"
#include "physics/Physics_Main.h"
#include "platform/Platform_Window.h"
#include "services/DLL_Main.h"
#include "services/Extension_Main.h"
#include "services/Function_Achievement.h"
#include "services/Network_Main.h"
#include "services/Os_Queries.h"
#include "services/Service_Async.h"
#include "services/Storefront_Main.h"
#include "shell/Async_Queue.h"
#include "shell/Async_SaveLoad.h"
#include "shell/GameData_Header.h"
#include "shell/IO_Main.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Score.h"
#include "shell/Run_Main.h"
#include "shell/Run_Services.h"
#include "shell/Run_StartUp.h"
#include "shell/Runner_Form.h"
#include "shell/Usage_Report.h"
#include "shell/Window_Main.h"
#include "world/Game_Save.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Backgrounds.h"
#include "world/Room_Class.h"
#include "world/Room_Draw.h"
#include "world/Room_Main.h"
#include "world/Variable_GameGlobals.h"
#include "world/World_Services.h"

namespace {

// What the command line and options.ini ask of the device, the batcher and
// the textures; set before the device is made and the texture pages are read,
// in every pass, so a switch of an earlier pass does not linger.
void ApplyGraphicsSwitches()
{
    const RunnerSwitches& s = g_RunnerSwitches;
    GR_DeviceContext& device = g_GRDevice;
    device.alternateSync = s.manualVSync;
    device.softwareVertices = s.softwareVertices;
    device.manualClears = s.intelWorkarounds;
    device.vanillaGfx = s.vanillaGFX;
    GR_Batch_SetMethod(s.vertexBufferMethod);
    Texture_SetOnDemand(s.createTexturesOnDemand);
    Texture_SetCompressed(s.compressTextures);
}

// A headless run draws into the null device; any other run needs the window.
bool InitGraphics()
{
    if (!g_Headless && Window_Handle() == nullptr) {
        Dialog_ShowMessage("Failed to create mainwindow");
        return false;
    }
    ApplyGraphicsSwitches();
    g_pTraceConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(Window_Handle(), g_GameDataHeader.windowWidth, g_GameDataHeader.windowHeight,
                     int(g_GameDataHeader.infoFlags)))
        return false;
    Background_InitTextures();
    Font_InitTextures();
    return true;
}

void StartFrame()
{
    GR_D3D_StartFrame();
    DebugOverlay_BeginFrame();
}

void EndFrame(bool present)
{
    if (GR_InScene()) DebugOverlay_Draw(g_GRDevice.backBufferWidth, g_GRDevice.backBufferHeight);
    GR_D3D_EndFrame(present);
    Font_FrameEnded();
}

// The fonts, then the text state with the default font.
void FreeFonts()
{
    Font_Shutdown();
    GR_Text_Free();
}

// Text drawing opens the debug overlay's marker through the frame services.
void InstallText()
{
    TextMarkerHooks markers;
    markers.begin = [](uint32_t colour, const char* name) {
        Run_CallService(g_RunFrameServices.beginMarker, colour, name);
    };
    markers.end = [] { Run_CallService(g_RunFrameServices.endMarker); };
    GR_Text_SetMarkerHooks(markers);
    DrawTextureHooks textures = Draw_GetTextureHooks();
    if (textures.entryFromHandle == nullptr)
        textures.entryFromHandle = [](int64_t handle) -> const TPE* { return Draw_EntryFromHandle(handle); };
    Draw_SetTextureHooks(textures);
}

void RegisterBuiltinImages()
{
    BuiltinImages_Register(BuiltinImages_Table());
}

// The game's interpolation setting is the one the device was made with.
void ApplyTextureInterpolation()
{
    GR_Texture_SetInterpolation(g_GRDevice.defaultInterpolation);
}

// A headless run has no window to lose the focus to another.
bool MainWindowActive()
{
    return Window_Handle() == nullptr || Window_HasFocus();
}

// "-steam", a game started by another game, or, once the header is read, the
// game data's Steam bit.
bool SteamFlag()
{
    return g_RunnerSwitches.steam || g_LaunchedGame || g_GameDataHeader.steam;
}

// A game that ends leaves no state behind for the next start: the cache goes
// back to its defaults and the device takes them.
void ResetGpuState()
{
    GR_State_Init();
    GR_State_ResetDefaults();
}

// Every step starts with the device holding every cached state; what the
// batch still holds is drawn first, under the states it was made with.
void ApplyRenderStates()
{
    GR_FlushBatch();
    GR_State_ApplyAll();
}

// A snapshot reads the current target at the back buffer's size, with what
// is still batched drawn first; the device hands pixels out as words with red
// in bits 16-23, so blue comes first in memory.
bool ReadScreen(ScreenPixels& screen)
{
    IGRDevice* device = GR_Device();
    const int width = g_GRDevice.backBufferWidth;
    const int height = g_GRDevice.backBufferHeight;
    if (device == nullptr || width <= 0 || height <= 0) return false;
    GR_FlushBatch();
    screen.width = width;
    screen.height = height;
    screen.bgra = true;
    screen.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return device->ReadRenderTarget(0, 0, width, height, screen.pixels.data(), width * 4);
}

void MousePosition(int32_t* x, int32_t* y)
{
    *x = IO_GetMouseX(0);
    *y = IO_GetMouseY(0);
}

void AppSurfaceRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    const WindowRect r = Window_GetAppSurfaceRect();
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

void ClientSize(int32_t& width, int32_t& height)
{
    width = Window_GetClientWidth();
    height = Window_GetClientHeight();
}

void RoomToPixel(float x, float y, int32_t& pixelX, int32_t& pixelY)
{
    Window_RoomToPixel(g_ViewCurrent, x, y, pixelX, pixelY);
}

void RoomSize(int32_t& width, int32_t& height)
{
    width = Run_Room != nullptr ? Run_Room->m_Width : 0;
    height = Run_Room != nullptr ? Run_Room->m_Height : 0;
}

// The last surface reset inside the GUI pass gives the GUI its view back.
bool RestoreGuiView()
{
    if (!g_RoomDraw.insideGui) return false;
    GUI_SetupProjection();
    return true;
}

// The cameras' side of the world: the rooms' views, the window's mouse
// conversions and what a camera follows.
class CWorldCameras final : public IWorldCameras {
public:
    int32_t MakeFromView(const RoomView& view) override
    {
        const CCamera* camera = CCameraManager_CreateFromView(&view);
        return camera != nullptr ? camera->id : -1;
    }
    int32_t Copy(int32_t camera) override
    {
        const CCamera* copy = CCameraManager_Duplicate(camera);
        return copy != nullptr ? copy->id : -1;
    }
    void Destroy(int32_t camera) override { CCameraManager_DestroyCamera(camera); }
};

bool CameraTarget(int32_t target, float& x, float& y)
{
    CInstance* instance = nullptr;
    if (target > 99999) {
        instance = Instance_FindById(target);
        if (instance != nullptr && !Instance_IsLive(instance)) instance = nullptr;
    } else if (CObject* object = Object_Get(target)) {
        for (SLinkedListNode<CInstance>* node = object->instances.GetFirst(); node != nullptr && instance == nullptr;
             node = node->m_pNext)
            if (Instance_IsLive(node->m_pValue)) instance = node->m_pValue;
    }
    if (instance == nullptr) return false;
    Instance_RefreshBBox(instance);
    x = instance->x;
    y = instance->y;
    return true;
}

// With the newer runtime model, camera scripts run on a bare instance that
// lives while a room runs; without it only the object model's global object
// runs them.
std::unique_ptr<CInstance> s_cameraScriptInstance;

void StartRoomCameras(CRoom*)
{
    if (g_NewerRuntimeModel) ParticleSystem_RoomStart();
    if (g_NewerRuntimeModel && s_cameraScriptInstance == nullptr)
        s_cameraScriptInstance = std::make_unique<CInstance>(0.0f, 0.0f, 0, -1, false);
}

void EndRoomCameras()
{
    if (g_NewerRuntimeModel) ParticleSystem_RoomEnd();
    s_cameraScriptInstance.reset();
}

// A camera script runs with the camera's id as event_object; its result is dropped.
void RunCameraScript(int32_t script, int32_t cameraId)
{
    CInstance* self = g_ObjectModelFlag ? VVObjectBase_AsSelf(g_pGlobalObject) : s_cameraScriptInstance.get();
    if (self == nullptr) return;
    const int32_t savedEventObject = g_CurrentEventObject;
    g_CurrentEventObject = cameraId;
    RValue result;
    RValue_SetUndefined(&result);
    Script_Perform(script, self, self, 0, &result, nullptr);
    RValue_Release(&result);
    g_CurrentEventObject = savedEventObject;
}

void InstallCameras()
{
    static CWorldCameras s_worldCameras;
    World_SetCameras(&s_worldCameras);
    CameraHooks hooks;
    hooks.roomSize = [](int32_t& width, int32_t& height) {
        RoomSize(width, height);
        return Run_Room != nullptr;
    };
    hooks.targetPosition = CameraTarget;
    hooks.runScript = RunCameraScript;
    Run_FillService(g_RunFrameServices.startRoomLayersAndViews, &StartRoomCameras);
    Run_FillService(g_RunFrameServices.endRoomViews, &EndRoomCameras);
    Camera_SetHooks(hooks);
    g_WindowCameraServices.viewProjection = [](int32_t id, float matrix[16]) {
        const CCamera* camera = CCameraManager_GetCamera(id);
        if (camera != nullptr) std::memcpy(matrix, camera->viewProjection.m, sizeof(camera->viewProjection.m));
        return camera != nullptr;
    };
    g_WindowCameraServices.inverseViewProjection = [](int32_t id, float matrix[16]) {
        CCamera* camera = CCameraManager_GetCamera(id);
        if (camera == nullptr) return false;
        if (camera->rebuildPending) CCamera_Update(camera);
        std::memcpy(matrix, camera->inverseViewProjection.m, sizeof(camera->inverseViewProjection.m));
        return true;
    };
}

// Surfaces read the window and the room through hooks.
void InstallSurfaces()
{
    SurfaceBuiltinHooks hooks;
    hooks.appSurfaceRect = AppSurfaceRect;
    hooks.clientSize = ClientSize;
    hooks.roomToPixel = RoomToPixel;
    hooks.roomSize = RoomSize;
    Surface_SetBuiltinHooks(hooks);
    SurfaceHooks targets;
    targets.restoreGuiView = RestoreGuiView;
    Surface_SetHooks(targets);
}

// Room drawing lives in the world and reads the window and input through hooks.
void InstallRoomDrawing()
{
    RoomDrawHooks hooks = Room_GetDrawHooks();
    if (hooks.surfaceStackDepth == nullptr) hooks.surfaceStackDepth = [] { return int32_t(Surface_StackDepth()); };
    if (hooks.resetSurfaceStack == nullptr) hooks.resetSurfaceStack = Surface_ResetAllTargets;
    if (hooks.windowColour == nullptr) hooks.windowColour = Window_GetColour;
    if (hooks.cursorFrame == nullptr) hooks.cursorFrame = [] { return g_StepCounter; };
    if (hooks.mousePosition == nullptr) hooks.mousePosition = MousePosition;
    if (hooks.appSurfaceEnabled == nullptr) hooks.appSurfaceEnabled = Window_AppSurfaceEnabled;
    Room_SetDrawHooks(hooks);
}

// Every structure of every kind goes, and no event id is left naming a map
// whose index a later structure may take.
void FreeDataStructures()
{
    Ds_DestroyAll();
    AsyncLoadMap = -1;
}

// Every buffer goes, and so does a buffer group the game left open.
void FreeBuffers()
{
    Buffer_AsyncReset();
    Buffer_FreeAll();
}

// The deferred load of game_load, at the start of a step.
void CarryOutGameLoad()
{
    Game_ProcessPendingLoad();
}

// Sockets are polled in the step's sockets pass and closed at shutdown; their
// events show their map in async_load.
// The remote debugger: started at start-up only when the command line names
// its port, polled at the end of every frame, and holding the frame's step
// while it pauses the game.
void InstallDebugger()
{
    Run_FillService(g_RunServices.startDebugger, +[] {
        if (g_RunnerSwitches.debuggerPort < 0 ||
            !Debug_StartServer(g_RunnerSwitches.debuggerAddress.c_str(), g_RunnerSwitches.debuggerPort))
            return;
        if (g_RunnerSwitches.debuggerPingPort >= 0)
            Debug_StartKeepAlive(g_RunnerSwitches.debuggerPingHost.c_str(), g_RunnerSwitches.debuggerPingPort);
        if (g_RunnerSwitches.debuggerWait) Debug_SetWaiting();
    });
    Run_FillService(g_RunServices.debuggerWaiting, &Debug_IsWaiting);
    g_ScriptAwaitDebugger = &Debug_AwaitBreakpoints;
    // A modal dialog holds the main thread: the debugger is answered from a thread meanwhile.
    g_ModalDialogHooks.begin = &Debug_StartPollThread;
    g_ModalDialogHooks.end = &Debug_StopPollThread;
    Run_FillService(g_RunServices.stopDebugger, &Debug_StopServer);
    // "-profiledump" names the report file; a bare name lands in the save area.
    Run_FillService(g_RunServices.initProfiler, +[](const char* file, int32_t interval) {
        ProfilerNaming naming;
        naming.builtinName = [](int32_t index) -> const char* {
            const char* name = nullptr;
            if (index < Function_Count()) Function_GetInfo(index, &name, nullptr, nullptr, nullptr);
            return name;
        };
        naming.codeName = [](int32_t index) -> const char* {
            for (const CCode* code = g_pCodeList; code != nullptr; code = code->m_pNext)
                if (code->m_codeIndex == index) return code->m_pName;
            return nullptr;
        };
        naming.gameFile = [] { return g_RunnerSwitches.gameFile.c_str(); };
        Profiler_SetNaming(naming);
        std::string placed;
        if (file != nullptr && std::strpbrk(file, "/\\") == nullptr) placed = LoadSave_MapSavePath(file);
        // The save area may not be made yet.
        if (!placed.empty()) File_CreateParentDirectories(placed.c_str());
        Profiler_Init(placed.empty() ? file : placed.c_str(), interval);
    });
    Run_FillService(g_RunServices.dumpProfiler, &Profiler_DumpIfRequested);
    Run_FillService(g_RunServices.stopProfiler, &Profiler_Shutdown);
    Run_FillService(g_RunFrameServices.beginProfilerFrame, &Profiler_FrameBegin);
    Run_FillService(g_RunFrameServices.endProfilerFrame, &Profiler_FrameEnd);
    Run_FillService(g_RunFrameServices.profilerOverhead, &Profiler_Overhead);
    Run_FillService(g_RunFrameServices.beginMarker, &DebugOverlay_BeginMarker);
    Run_FillService(g_RunFrameServices.endMarker, &DebugOverlay_EndMarker);
    DebugOverlayInput overlayInput;
    overlayInput.leftReleased = [] { return IO_MouseButtonReleased(1, 0); };
    overlayInput.mouseX = [] { return IO_GetMouseX(0); };
    overlayInput.mouseY = [] { return IO_GetMouseY(0); };
    DebugOverlay_SetInput(overlayInput);
    Run_FillService(g_RunFrameServices.debuggerUpdate, +[] {
        Debug_Update();
        g_PausedByDebugger = Debug_IsPaused();
        // A game that waited for the debugger enters its first room once
        // released, under the object model too: nothing else would.
        if (Debug_TakeStartRelease()) Run_EnterFirstRoom();
    });
}

void InstallNetwork()
{
    Run_FillService(g_RunFrameServices.pollNetwork, +[] {
        Network_PollAll();
        Storefront_Update();
    });
    Run_FillService(g_RunServices.shutdownSteam, &Storefront_Shutdown);
    Storefront_SetExecutablePath(Win32_GetExePath());
    Run_FillService(g_RunServices.closeNetworkSlots, &Network_DestroyAll);
    Run_FillService(g_RunServices.freeExternalLibraries, &DLL_FreeAll);
    Run_FillService(g_RunServices.runExtensionInits, &Extension_RunInitFunctions);
    Run_FillService(g_RunServices.runExtensionFinals, &Extension_RunFinalFunctions);
    // What a library's "RegisterCallbacks" entry receives to post events with maps.
    g_DllServices.callbacks[0] = reinterpret_cast<void*>(&Async_PostEvent);
    g_DllServices.callbacks[1] = reinterpret_cast<void*>(&DsMap_CreateWithPairs);
    g_DllServices.callbacks[2] = reinterpret_cast<void*>(&DsMap_AddRealLocked);
    g_DllServices.callbacks[3] = reinterpret_cast<void*>(&DsMap_AddStringLocked);
    g_ServiceAsync.currentRequestId = &Async_CurrentRequestId;
    g_ServiceAsync.takeRequestId = &Async_TakeRequestId;
    g_ServiceAsync.postEvent = +[](int32_t map, int32_t subtype) { Async_PostEvent(map, subtype); };
    Run_FillService(g_NetworkServices.setAsyncLoad, +[](int32_t map) { AsyncLoadMap = map; });
    Run_FillService(g_NetworkServices.debugDump, +[] { return g_RunnerSwitches.networkDebug; });
}

// What game code asks about the machine: the window's focus and display, the
// device's adapters; the pause flag moves on once a step.
void InstallOsQueries()
{
    Run_FillService(g_RunFrameServices.serviceTick, &TaviFunctions_Tick);
    Run_FillService(g_RunServices.shutdownPlatformServices, &TaviFunctions_Shutdown);
    Run_FillService(g_RunFrameServices.sendUsageReport, &Run_SendUsagePing);
    Run_FillService(g_OsQueryServices.windowHasFocus, &MainWindowActive);
    Run_FillService(g_OsQueryServices.displayDpi,
                    +[](float& x, float& y) { return Platform_Window_GetDisplayDpi(Window_Handle(), x, y); });
    Run_FillService(g_OsQueryServices.adapters, +[] {
        std::vector<OsAdapterFacts> out;
        for (const GR_AdapterInfo& adapter : g_GRDevice.adapters) {
            OsAdapterFacts facts;
            facts.description = adapter.description;
            facts.deviceName = adapter.deviceName;
            facts.width = adapter.desktopWidth;
            facts.height = adapter.desktopHeight;
            facts.refreshRate = adapter.refreshRate;
            facts.bitsPerPixel = adapter.bitsPerPixel;
            out.push_back(facts);
        }
        return out;
    });
}

} // namespace

void Run_InstallServices()
{
    // Bytecode runs on the interpreter, with the debug information's lines.
    VM_Install();
    g_CodeDebugInfo.source = DebugInfo_GetSource;
    g_CodeDebugInfo.lineTable = DebugInfo_GetLineTable;

    Shell_SetMessagePump(Window_PumpMessages);

    RunServices& run = g_RunServices;
    // Script objects no one reaches go at the start of every step and at the game's end.
    constexpr void (*collect)() = [] { GC_Collect(); };
    Run_FillService(run.collectGarbage, collect);
    Run_FillService(g_RunFrameServices.collectGarbage, collect);
    Run_FillService(run.registerBuiltinImages, &RegisterBuiltinImages);
    Run_FillService(run.registerCameraBuiltins, &Camera_RegisterFunctions);
    // Vertex buffers and models go with the formats their vertices are written in.
    Run_FillService(run.freeVertexFormats, +[] {
        Model3D_FreeAll();
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
    });
    Run_FillService(run.resetWindowState, &Window_Reset);
    Run_FillService(run.createMainWindow, &CreateMainWindow);
    Run_FillService(run.initGraphics, &InitGraphics);
    Run_FillService(run.setWindowCursor, &Window_SetCursor);
    Run_FillService(run.shutdownGraphics, &GR_D3D_ReleaseResources);
    Run_FillService(run.destroyMainWindow, &Window_Destroy);
    Run_FillService(run.freeSprites, &Sprite_FreeAll);
    Run_FillService(run.freeBackgrounds, &Background_DeleteAll);
    Background_InstallRoomHooks();
    Particle_InstallHooks();
    Run_FillService(run.freeParticles, &Particle_ResetAll);
    Run_FillService(run.createParticleTextures, &Particle_CreateTextures);
    Run_FillService(g_RunFrameServices.updateParticles, &Particle_UpdateSystems);
    Run_FillService(g_RunFrameServices.clearEffectParticles, &Effect_Clear);
    Run_FillService(run.freeDataStructures, &FreeDataStructures);
    Run_FillService(run.freeBuffers, &FreeBuffers);
    g_BufferAsyncServices.queue = Buffer_QueueAsyncRequest;
    // A file the game never closed still reaches the disk.
    Run_FillService(run.closeOpenFiles, &File_CloseAll);
    Run_FillService(g_FileHandleServices.freeAsyncRequests, &Async_Free);
    g_FileProcessServices.parameterCount = Run_GetParameterCount;
    g_FileProcessServices.parameter = Run_GetParameter;
    Run_FillService(run.setCirclePrecision, &Draw_SetCirclePrecision);
    Run_FillService(run.setDrawColour, &Draw_SetColour);
    Run_FillService(run.resetDrawingDefaults, &GR_Text_Reset);
    Run_FillService(run.freeFonts, &FreeFonts);
    Run_FillService(run.saveHighscores, &Highscore_Save);
    Draw_Init();
    g_OptionServices.setDrawColour = Draw_SetColour;
    g_OptionServices.setWindowColour = Window_SetColour;
    Run_FillService(run.freeTextures, &GR_Texture_FreeAll);
    Run_FillService(run.resetGpuState, &ResetGpuState);
    Run_FillService(run.beginDeviceFrame, &StartFrame);
    Run_FillService(run.applyTextureInterpolation, &ApplyTextureInterpolation);
    // The texture records read image blocks through the picture decoders.
    Texture_SetDecoder(Texture_DecodeImage);
    Texture_SetBandDecoder(Texture_DecodeImageBands);
    Screen_SetReadHook(ReadScreen);

    // What the device's reset and release ask of the state cache and the batcher.
    GR_DeviceHooks device;
    device.applyStates = GR_State_ResetDefaults;
    device.sceneOpen = GR_InScene;
    device.setScreenSize = GR_D3D_SetScreenSize;
    device.releaseResources = [] {
        GR_Batch_FreeAll();
        Shader_FreeAll();
    };
    device.popAllRenderTargets = GR_PopAllRenderTargets;
    device.freeAllSurfaces = Surface_FreeAll;
    GR_D3D_SetHooks(device);

    Run_FillService(run.quitSoundHardware, &Sound_QuitHardware);
    Run_FillService(run.stopAllSounds, +[] { Audio_StopAll(false); });
    g_AudioServices.postEvent = +[](int32_t map, int32_t subtype, int32_t buffer) {
        Async_PostEventWithBuffer(map, subtype, buffer);
    };

    RunFrameServices& frame = g_RunFrameServices;
    Run_FillService(frame.soundTick, &Sound_Tick);
    Run_FillService(frame.startFrame, &StartFrame);
    Run_FillService(frame.endFrame, &EndFrame);
    Run_FillService(frame.drawRoom, +[] {
        Room_Draw();
        Window_RecordRoomViews();
    });
    Run_FillService(frame.applyRenderStates, &ApplyRenderStates);
    InstallRoomDrawing();
    InstallText();
    InstallSurfaces();
    InstallCameras();
    Run_FillService(frame.reapplyWindowSize, &Window_ApplyPendingSize);
    Run_FillService(frame.restoreDevice, &Window_ApplyFullscreen);
    Run_FillService(frame.mainWindowActive, &MainWindowActive);
    // Rooms with a physics world move their instances by the simulation.
    Physics_Install();
    Run_FillService(frame.stepPhysicsWorld, &Physics_StepRoom);
    InstallNetwork();
    InstallDebugger();
    InstallOsQueries();
    Run_FillService(frame.carryOutGameLoad, &CarryOutGameLoad);
    g_GameSaveServices.stepCounter = [] { return g_StepCounter; };
    g_GameSaveServices.setStepCounter = [](int32_t steps) { g_StepCounter = steps; };
    g_GameSaveServices.drawEventsEnabled = [] { return g_DrawEnabled; };
    g_GameSaveServices.setDrawEventsEnabled = [](bool enabled) { g_DrawEnabled = enabled; };
    Run_FillService(g_GameSaveServices.saveCameras, &CCameraManager_Serialise);
    Run_FillService(g_GameSaveServices.readCameras, &CCameraManager_ReadSection);
    Run_FillService(g_GameSaveServices.installCameras, &CCameraManager_InstallSection);
    g_GameSaveServices.fitRoom = [](CRoom* room) { Display_FitRoom(room); };

    // The error reports apply a pending display change before their box.
    Run_FillService(g_ErrorServices.applyPendingDisplayChange, &Run_ApplyPendingDisplayChange);

    // asset_get_index asks the asset tables that exist.
    ConstantServices& constants = g_ConstantServices;
    Run_FillService(constants.spriteFind, &Sprite_Find);
    Run_FillService(constants.roomFind, &Room_Find);
    Run_FillService(constants.audioFind, &Audio_FindByName);
    Run_FillService(constants.steamFlag, &SteamFlag);

    GlobalVariableServices& variables = g_GlobalVariableServices;
    Run_FillService(variables.browserWidth, &Window_GetClientWidth);
    Run_FillService(variables.browserHeight, &Window_GetClientHeight);

    IO_InstallServices();
}
