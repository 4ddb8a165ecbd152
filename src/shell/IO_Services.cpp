// Connects the keyboard, mouse and gamepad state to its readers: the world's
// event passes, the builtin variables, the run cycle and the error reports.

#include "code/Code_Error.h"
#include "draw/skeleton/Skeleton_Events.h"
#include "platform/Platform_Window.h"
#include "shell/Gamepad_Class.h"
#include "shell/Gamepad_Devices.h"
#include "shell/IO_Gesture.h"
#include "shell/IO_Main.h"
#include "shell/IO_Record.h"
#include "shell/IO_VirtualButtons.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Services.h"
#include "shell/Window_Main.h"
#include "world/Event_Passes.h"
#include "world/Game_Save.h"
#include "world/Variable_Instance.h"
#include "world/Variable_GameGlobals.h"

namespace {

// A free function, so that the builtin variables and the event input below share one way to the
// room position of device 0.
int32_t MouseRoomX()
{
    return Window_MouseRoomX(0);
}

int32_t MouseRoomY()
{
    return Window_MouseRoomY(0);
}

// The event passes read the current state of the system mouse (device 0).
// Without a window (headless) there is nothing to point at.
class IOEventInput final : public IEventInput {
public:
    // The key tests take no device number, unlike the mouse tests below, which fix theirs at 0.
    bool KeyHeld(int32_t key) override { return IO_KeyHeld(key); }
    bool KeyPressed(int32_t key) override { return IO_KeyPressed(key); }
    bool KeyReleased(int32_t key) override { return IO_KeyReleased(key); }

    bool WindowVisible() override { return Window_Handle() != nullptr; }
    bool MouseButtonDown(int32_t button) override { return IO_MouseButtonDown(button, 0); }
    bool MouseButtonPressed(int32_t button) override { return IO_MouseButtonPressed(button, 0); }
    bool MouseButtonReleased(int32_t button) override { return IO_MouseButtonReleased(button, 0); }
    bool MouseWheelUp() override { return IO_GetMouseWheelUp(0); }
    bool MouseWheelDown() override { return IO_GetMouseWheelDown(0); }
    // The leading :: picks the free function above; without it the method would call itself
    // without end.
    int32_t MouseRoomX() override { return ::MouseRoomX(); }
    int32_t MouseRoomY() override { return ::MouseRoomY(); }
    void UpdateGestures() override { Gesture_Step(); }
};

// Event_SetInput is handed this object's address, so it has static storage and outlives the call.
// It holds no state of its own.
IOEventInput s_eventInput;

// event_data: the map of the skeleton animation event or gesture being performed.
int32_t EventDataMap()
{
    // A map handle of 0 counts as a map, hence the test against 0 and not for truth. A skeleton
    // answer of 0 is returned as it is; -1 passes the question on to the gesture, so the skeleton
    // wins when both have a map.
    const int32_t skeleton = Skeleton_EventDataMap();
    return skeleton >= 0 ? skeleton : Gesture_EventDataMap();
}

}  // namespace

// Only hands over function addresses and the event input object; no input is sampled here. The
// services run later, when the tables' owners call them.
void IO_InstallServices()
{
    Event_SetInput(&s_eventInput);

    GlobalVariableServices& variables = g_GlobalVariableServices;
    variables.mouseRoomX = MouseRoomX;
    variables.mouseRoomY = MouseRoomY;
    // The accessors take a device number that the variables do not supply, so small lambdas fix it
    // at 0. The keyboard accessors further down need no such wrapper and go in directly.
    variables.mouseButton = [] { return IO_GetMouseButton(0); };
    variables.setMouseButton = [](int32_t button) { IO_SetMouseButton(button, 0); };
    variables.mouseLastButton = [] { return IO_GetMouseLastButton(0); };
    variables.setMouseLastButton = [](int32_t button) { IO_SetMouseLastButton(button, 0); };
    variables.keyHeld = IO_GetCurrentKey;
    variables.setKeyHeld = IO_SetCurrentKey;
    variables.lastKey = IO_GetLastKey;
    variables.setLastKey = IO_SetLastKey;
    variables.lastChar = IO_GetLastChar;
    variables.setLastChar = IO_SetLastCharUnit;
    variables.typedText = IO_GetKeyboardString;
    variables.setTypedText = IO_SetKeyboardString;

    // EventDataMap asks the skeleton and the gesture at the moment of the call, so the variable
    // follows whichever event is running then.
    Run_FillService(g_InstanceVariableGameState.eventDataMap, &EventDataMap);
    Run_FillService(g_RunFrameServices.ioUpdate, &IO_Update);
    Run_FillService(g_RunFrameServices.copyTouchPoints, &IO_CopyTouchPoints);
    Run_FillService(g_IOServices.systemKeyDown, &Platform_Input_KeyDown);
    Run_FillService(g_IOServices.systemCursor, &Platform_Input_GlobalMouse);
    Run_FillService(g_RunFrameServices.clearInput, &IO_Clear);
    // The same function as the run cycle's clearInput, so an error report drops input in just the
    // way a frame does.
    Run_FillService(g_ErrorServices.ioClear, &IO_Clear);
    Run_FillService(g_RunServices.startInput, &IO_Init);
    Run_FillService(g_RunServices.endInput, &IO_End);
    Run_FillService(g_IOServices.openRecordFile, &IO_OpenRecordFile);
    Run_FillService(g_IOServices.playbackReadFrame, &IO_PlaybackReadFrame);
    Run_FillService(g_IOServices.recordWriteFrame, &IO_RecordWriteFrame);
    Run_FillService(g_IOServices.closeRecordFile, &IO_CloseRecordFile);
    Run_FillService(g_IOServices.startGamepads, &Gamepad_Init);
    Run_FillService(g_IOServices.pollGamepads, &Gamepad_PollAll);
    Run_FillService(g_IOServices.endGamepads, &Gamepad_End);
    Run_FillService(g_RunFrameServices.postGamepadsDiscovered, &Gamepad_RepostConnected);
    // The table's life is split over two service tables: the run's start-up creates it, and the
    // input shutdown releases it through the next entry.
    Run_FillService(g_RunServices.createVirtualButtons, &IO_CreateVirtualButtons);
    Run_FillService(g_IOServices.releaseVirtualButtons, &IO_ReleaseVirtualButtons);
    Run_FillService(g_IOServices.updateVirtualButtons, &IO_UpdateVirtualButtons);
    // This sets the flags of the table's slots to 0, which frees the buttons themselves and not
    // just their presses.
    Run_FillService(g_RunFrameServices.clearVirtualButtonPresses, &IO_ClearVirtualButtons);
    Run_FillService(g_RunFrameServices.drawVirtualButtons, &IO_DrawVirtualButtons);
    // The input block of a saved game is the virtual-button table.
    Run_FillService(g_GameSaveServices.saveInput, &IO_SaveVirtualButtons);
    // Saving and loading have to stay a pair: the loader expects the values in exactly the order
    // and widths that the saver writes.
    Run_FillService(g_GameSaveServices.loadInput, &IO_LoadVirtualButtons);
}
