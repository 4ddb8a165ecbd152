// The virtual-button table: buttons added, shown and freed by handle, the
// table emptied, and its saved-game block read back whole or refused whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Constant.h"
#include "data/IBuffer.h"
#include "data/IniFile.h"
#include "shell/IO_Main.h"
#include "shell/IO_VirtualButtons.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"

namespace {

class VirtualButtons : public testing::Test {
protected:
    void SetUp() override
    {
        Builtins_RegisterAll();
        IO_CreateVirtualButtons();
    }
    void TearDown() override
    {
        IO_ReleaseVirtualButtons();
        Function_Free();
    }
    static std::vector<uint8_t> Saved()
    {
        Buffer_Standard buffer(64, eBuffer_Grow, 1);
        IO_SaveVirtualButtons(&buffer);
        return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_usedSize);
    }
    static bool Load(const std::vector<uint8_t>& bytes)
    {
        // Larger than the block: only the written bytes count.
        Buffer_Standard buffer(int32_t(bytes.size()) + 64, eBuffer_Fixed, 1);
        if (!bytes.empty()) std::memcpy(buffer.m_pData, bytes.data(), bytes.size());
        buffer.m_usedSize = int32_t(bytes.size());
        return IO_LoadVirtualButtons(&buffer);
    }
    ErrorCapture m_errors;
};

TEST_F(VirtualButtons, AddedShownAndFreedByHandle)
{
    EXPECT_EQ(CallForReal("virtual_key_add", {10, 20, 30, 40, 32}), 1.0);
    EXPECT_EQ(CallForReal("Tavi_AddVirtualKey", {0, 0, 5, 5, 65}), 2.0);
    const VirtualButton* first = IO_GetVirtualButton(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->right, 40);
    EXPECT_EQ(first->bottom, 60);
    EXPECT_EQ(first->key, 32);
    EXPECT_EQ(first->flags, kVirtualButtonInUse);
    CallForReal("virtual_key_show", {1});
    EXPECT_EQ(first->flags, kVirtualButtonInUse | kVirtualButtonShown);
    CallForReal("virtual_key_hide", {1});
    CallForReal("virtual_key_delete", {1});
    EXPECT_EQ(first->flags, 0);
    EXPECT_EQ(CallForReal("virtual_key_add", {1, 1, 1, 1, 1}), 1.0);  // the first free slot again

    for (double handle : {0.0, 129.0}) {
        CallForReal("virtual_key_show", {handle});
        EXPECT_NE(m_errors.Take().find("Illegal virtual key handle"), std::string::npos) << handle;
    }
    IO_ClearVirtualButtons();
    EXPECT_EQ(IO_GetVirtualButton(1)->flags, 0);
}

TEST_F(VirtualButtons, TheSavedBlockReadsBackWholeOrNotAtAll)
{
    CallForReal("virtual_key_add", {10, 20, 30, 40, 32});
    CallForReal("virtual_key_show", {1});
    const std::vector<uint8_t> bytes = Saved();
    ASSERT_EQ(bytes.size(), size_t(8 + 44 * 128));
    IO_ClearVirtualButtons();
    CallForReal("virtual_key_add", {1, 2, 3, 4, 5});
    const std::vector<uint8_t> changed = Saved();

    std::vector<uint8_t> otherFormat = bytes, tooMany = bytes, otherSlot = bytes;
    otherFormat[0] = 0x52;
    tooMany[4] = 129;
    otherSlot[8 + 44 + 2] = 0;  // slot 1 with the id of slot 0: its handle would name slot 0
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"another format", otherFormat},
        {"more slots than a table has", tooMany},
        {"a key whose id is not its slot's", otherSlot},
        {"cut in the last slot", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)},
        {"cut after the count", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_EQ(Saved(), changed) << c.what;
    }
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Saved(), bytes);
    EXPECT_EQ(IO_GetVirtualButton(0)->flags, kVirtualButtonInUse | kVirtualButtonShown);
}

} // namespace

// A touch inside a button presses its key in the step it enters, holds it
// while it stays and releases it when it leaves; a mouse button works the
// same, and slots past 31 never respond.
TEST_F(VirtualButtons, TouchesInsideAButtonDriveItsKeyOrMouseButton)
{
    IO_ResetForTests();
    const double key = CallBuiltinReal("virtual_key_add",
                                       {MakeReal(10), MakeReal(10), MakeReal(20), MakeReal(20), MakeReal(65)});
    VirtualButton* mouse = IO_GetVirtualButton(IO_FindFreeVirtualButton());
    ASSERT_NE(mouse, nullptr);
    *mouse = VirtualButton{kVirtualButtonInUse, mouse->id, 40, 10, 60, 30, 20, 20, 0, 0, 0, 2};
    // Slots 2 to 31 lie elsewhere; 32 to 39 cover everything with key 66.
    for (int32_t i = IO_FindFreeVirtualButton(); i < 40; i = IO_FindFreeVirtualButton()) {
        const int32_t x = i < 32 ? 1000 : 0;
        *IO_GetVirtualButton(i) =
            VirtualButton{kVirtualButtonInUse, int16_t(i), x, 0, x + 100, 100, 100, 100, 0, 0, 66, 0};
    }
    ASSERT_EQ(key, 1);

    const struct {
        int32_t x, y;
        bool touching;
        bool pressed, held, released;  // of key 65
        bool rightPressed;
    } kSteps[] = {
        {15, 15, true, true, false, false, false},
        {16, 15, true, false, true, false, false},
        {29, 29, true, false, true, false, false},
        {30, 15, true, false, false, true, false},  // the right edge is outside
        {45, 15, true, false, false, false, true},
        {45, 15, false, false, false, false, false},
    };
    for (const auto& step : kSteps) {
        // Flags are only ever set by the update: each step starts clear.
        for (bool* table : {g_InputState.pressed, g_InputState.held, g_InputState.released})
            std::memset(table, 0, kIOKeyCount);
        g_InputState.mouse[0] = MouseDeviceState{};
        g_TouchPoints[0] = TouchPoint{step.touching ? kIOTouchDown : 0, step.x, step.y, {0, 0}};
        IO_UpdateVirtualButtons();
        const std::string at = std::to_string(step.x) + "," + std::to_string(step.y);
        EXPECT_EQ(g_InputState.pressed[65], step.pressed) << at;
        EXPECT_EQ(g_InputState.held[65], step.held) << at;
        EXPECT_EQ(g_InputState.released[65], step.released) << at;
        EXPECT_EQ(g_InputState.mouse[0].pressed[1], step.rightPressed) << at;
        EXPECT_EQ(g_TouchPoints[0].state, 0) << at;  // consumed
        EXPECT_FALSE(g_InputState.pressed[66] || g_InputState.held[66]) << at;
    }
    IO_ResetForTests();
}

// Buttons described in options.ini fill free slots, in use and hidden; their
// KEY and BUTTON name constants or give a character.
TEST_F(VirtualButtons, OptionsIniDescribesButtons)
{
    Constant_RegisterBuiltins();
    VirtualButton* taken = IO_GetVirtualButton(0);
    taken->flags = kVirtualButtonInUse;  // the first free slot is 1
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=5\nTEXTURE=pad.png\n"
                       "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=1\nV=2\nKEY=VK_SPACE\n"
                       "[IO_BUTTON_1]\nX=5\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
                       "[IO_BUTTON_2]\nKEY=jump\nBUTTON=left\n"
                       "[IO_BUTTON_3]\nKEY=VK_NO_SUCH_KEY\n"
                       "[IO_BUTTON_4]\nKEY=\" x\"\n");
    IO_ReadVirtualButtonsIni(ini);
    struct Expected {
        int32_t x, y, right, bottom, u, v, key, button;
    } expected[] = {
        {10, 20, 40, 60, 1, 2, 32, 0},
        {5, 0, 5, 0, 0, 0, 0, 2},
        {0, 0, 0, 0, 0, 0, 'j', 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int i = 0; i < 5; ++i) {
        const VirtualButton& b = *IO_GetVirtualButton(i + 1);
        const Expected& e = expected[i];
        EXPECT_EQ(b.flags, kVirtualButtonInUse) << i;
        EXPECT_EQ((std::vector<int32_t>{b.x, b.y, b.right, b.bottom, b.u, b.v, b.key, b.button}),
                  (std::vector<int32_t>{e.x, e.y, e.right, e.bottom, e.u, e.v, e.key, e.button}))
            << i;
    }
    EXPECT_EQ(IO_GetVirtualButton(6)->flags, 0);
    EXPECT_STREQ(IO_VirtualButtonsTexture(), "pad.png");
    Constant_Free();
}

// A count past the table fills every slot and reads no further; edges past
// the integer range stop at its ends instead of wrapping round.
TEST_F(VirtualButtons, OptionsIniIsBoundedByTheTable)
{
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=2147483647\n"
                       "[IO_BUTTON_0]\nX=2147483000\nW=1000\nY=-2147483000\nH=-1000\n"
                       "[IO_BUTTON_1]\nX=-5\nW=2147483647\nY=2147483647\nH=-2147483647\n");
    IO_ReadVirtualButtonsIni(ini);
    for (int32_t i = 0; i < kVirtualButtonSlots; ++i) EXPECT_EQ(IO_GetVirtualButton(i)->flags, kVirtualButtonInUse);
    const VirtualButton& far = *IO_GetVirtualButton(0);
    EXPECT_EQ(far.right, INT32_MAX);
    EXPECT_EQ(far.bottom, INT32_MIN);
    const VirtualButton& wide = *IO_GetVirtualButton(1);
    EXPECT_EQ(wide.right, 2147483642);
    EXPECT_EQ(wide.bottom, 0);
}
