// Saved games as outside input, in a game the runner runs: a save the game
// wrote, each value its loader reads changed in turn to the ends of the
// value's type, -1, 0 and the same field of the record before it, loaded and
// played on. A refused load must leave the game as it was; a load that is
// taken must play on (frames, new instances, tiles, layers and cameras, the
// saved room change, another save, the runner's own fitting and drawing)
// with the ids of the game finding what they name, and without a sanitizer
// report.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "draw/Camera_Class.h"
#include "foundation/Shell_Services.h"
#include "shell/IO_VirtualButtons.h"
#include "support/SaveGamePlay.h"
#include "support/TempFolder.h"
#include "world/Instance_Class.h"
#include "world/Layer_Main.h"
#include "world/Room_Main.h"

namespace {

class SaveGame : public testing::Test {
protected:
    TempFolder folder{"save_game"};
};

// The save the game writes holds every part the loader reads: the running
// room with instances, layers made at run time and tiles, a kept room with a
// deactivated instance and a tile map, cameras, a pending room change and a
// virtual key.
TEST_F(SaveGame, TheGameSavesEveryPart)
{
    SaveGamePlay game(folder.path);
    ASSERT_FALSE(game.Written().empty());
    ASSERT_FALSE(game.Reads().empty());  // loads the save

    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_Room->m_Tiles.count, 2);
    EXPECT_NE(Room_FindLayerByName(Run_Room, "Orbit"), nullptr);
    int32_t instances = 0;
    for (CInstance* in = Run_Room->m_Active.GetFirst(); in != nullptr; in = in->room_list_next) ++instances;
    EXPECT_EQ(instances, 2);
    ASSERT_GE(KeptRooms.size(), 1u);
    ASSERT_NE(KeptRooms[0], nullptr);
    EXPECT_NE(KeptRooms[0]->m_Deactivated.GetFirst(), nullptr);
    EXPECT_NE(Room_FindLayerByName(KeptRooms[0], "Run"), nullptr);
    EXPECT_EQ(g_PendingRoomChange, 0);
    EXPECT_GE(CCameraManager_Count(), 4);
    ASSERT_NE(IO_GetVirtualButton(0), nullptr);
    EXPECT_NE(IO_GetVirtualButton(0)->flags, 0);
}

TEST_F(SaveGame, EveryValueOfASaveIsRefusedOrPlayedOn)
{
    SaveGamePlay game(folder.path);
    ASSERT_FALSE(game.Written().empty());
    const std::string counters = game.IdCounters();
    const SavePlayOutcome own = game.LoadAndPlay(game.Written());
    EXPECT_TRUE(own.loaded);
    EXPECT_EQ(own.problem, "");

    const std::vector<SaveVariant> variants = SaveVariants(game.Written(), game.Reads());
    ASSERT_FALSE(variants.empty());
    for (const SaveVariant& variant : variants) {
        const SavePlayOutcome outcome = game.LoadAndPlay(variant.bytes);
        EXPECT_EQ(outcome.problem, "") << variant.label;
    }
    // Whatever was loaded, the game's own save brings every id counter back.
    EXPECT_EQ(game.IdCounters(), counters);
}

// A save of another game's globals ends the game on a fatal error, which
// drops every report after it: the runner is left as it was found, so that
// a headless run after this one still says its errors.
TEST_F(SaveGame, AGameEndedByASaveOfAnotherGameLeavesTheErrorStateAsItWas)
{
    const bool before[] = {g_ErrorFlag, g_FatalErrorShown, g_ErrorOccurred};
    bool ended = false;
    {
        SaveGamePlay game(folder.path);
        for (const SaveVariant& variant : SaveVariants(game.Written(), game.Reads()))
            if (game.LoadAndPlay(variant.bytes).ended) {
                ended = true;
                break;
            }
    }
    ASSERT_TRUE(ended) << "no save of the variants ended the game";
    const bool after[] = {g_ErrorFlag, g_FatalErrorShown, g_ErrorOccurred};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
}

} // namespace
