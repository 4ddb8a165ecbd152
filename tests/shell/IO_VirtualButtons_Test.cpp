// The virtual-button table: buttons added, shown and freed by handle, the
// table emptied, and its saved-game block read back whole or refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/IBuffer.h"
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

    std::vector<uint8_t> otherFormat = bytes, tooMany = bytes;
    otherFormat[0] = 0x52;
    tooMany[4] = 129;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"another format", otherFormat},
        {"more slots than a table has", tooMany},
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
