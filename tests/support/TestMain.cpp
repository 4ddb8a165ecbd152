// The entry of every test program.
#include <gtest/gtest.h>

#include "code/Code_Error.h"
#include "gpu/GR_D3D.h"
#include "shell/Run_Frame.h"
#include "shell/Window_Main.h"

namespace {

// Every test leaves the graphics device and the main window as a fresh
// process has them, whatever its fixture put back: a program run whole then
// gives each test what it gets alone under ctest. A run of the game changes
// more than its fixture knows of (the windowed size the device remembers,
// the full-screen flag, the sizes in use, a pending resize), and the next
// run opens at those sizes.
class DeviceAsFound : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        Window_ResetForTests();
        g_ResizeCountdown = 0;
        // A device still alive belongs to a scope that ends later and puts
        // its own settings back.
        if (g_GRDevice.device == nullptr) g_GRDevice = GR_DeviceContext{};
        // "-noerrors" on a run's command line turns the error and input
        // dialogs off for the process, as in a player's process that was
        // started with it; the next run here is a process of its own, whose
        // dialogs (a name prompt the test answers) are on.
        g_ErrorDialogEnabled = true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new DeviceAsFound);
    return RUN_ALL_TESTS();
}
