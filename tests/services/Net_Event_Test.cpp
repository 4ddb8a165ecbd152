// A networking event reaches every instance whose object has the networking
// event (own or inherited), with its map shown in async_load for the event
// only.
#include <gtest/gtest.h>

#include <vector>

#include "data/Ds_Map.h"
#include "services/Network_Main.h"
#include "support/CompiledCodeScope.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/World_Services.h"

namespace {

// Runs a plain function as the handler of networking events and checks what it saw when the
// dispatch functions were called on a small room. SetUp gives the network services a setAsyncLoad
// callback that stores the map index in s_asyncLoad; fsl_networking reads that index while the
// event runs and appends a record to s_heard, which the tests then inspect. The fixture builds the
// objects only: each test gives the listener its event, rebuilds the event lists and adds
// instances before it dispatches.
int32_t s_asyncLoad = -1;
struct Heard {
    int32_t self, other, asyncLoad;
    double type;
};
std::vector<Heard> s_heard;

// The map has to be read here, while the event runs, since s_asyncLoad is back at -1 by the time a
// test can look. A missing map or a missing "type" key is recorded as type -1, so it shows up as a
// failed comparison instead of a null dereference.
void fsl_networking(CInstance* self, CInstance* other)
{
    CDS_Map* map = DsMap_FromIndex(s_asyncLoad);
    RValue key;
    RValue_MakeString(&key, "type");
    CDS_MapEntry* entry = map != nullptr ? CDS_Map_Find(map, &key) : nullptr;
    RValue_Release(&key);
    s_heard.push_back({self->id, other->id, s_asyncLoad, entry != nullptr ? entry->value.val : -1});
}

LinkCodeEntry s_codeTable[] = {{"fsl_networking", {fsl_networking}}};

// These follow the order of the list given to World_Build, where obj_child names kListener as its
// parent; reorder one and the other must change too.
constexpr int32_t kListener = 0, kChild = 1, kDeaf = 2;

class NetEvents : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_listener", -100}, {"obj_child", kListener}, {"obj_deaf", -100}});
        Event_InstallPerformer();
        g_NetworkServices.setAsyncLoad = [](int32_t map) { s_asyncLoad = map; };
        s_heard.clear();
    }
    void TearDown() override
    {
        g_NetworkServices.setAsyncLoad = nullptr;
        Network_DestroyAll();
        World_SetEventPerformer(nullptr);
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }
    LinkRecordScope m_code{s_codeTable};
};

} // namespace

TEST_F(NetEvents, PerformedAtOnceOnEveryListenerWithTheMapInAsyncLoad)
{
    World_GiveEvent(kListener, EVENT_OTHER, kNetworkEventSubtype, 0);
    Object_RebuildEventLists();
    World_AddToRoom(100001, kListener);
    World_AddToRoom(100002, kDeaf);
    World_AddToRoom(100003, kChild);

    Network_DispatchConnectResultEvent(5, true);
    // Three instances but two records: 100002 is of kDeaf, which neither has the event nor
    // inherits it.
    ASSERT_EQ(s_heard.size(), 2u);
    EXPECT_EQ(s_heard[0].self, 100001);
    EXPECT_EQ(s_heard[0].other, 100001) << "each instance is its own other";
    EXPECT_EQ(s_heard[1].self, 100003) << "the handler is inherited";
    for (const Heard& heard : s_heard) {
        EXPECT_GE(heard.asyncLoad, 0);
        EXPECT_EQ(heard.type, 4);
    }
    EXPECT_EQ(s_asyncLoad, -1) << "async_load is cleared after the event";

    // Every event shows a map of its own keys only.
    Network_DispatchDataEvent(5, -1, 0);
    EXPECT_EQ(s_heard.back().type, 3);
    EXPECT_EQ(s_asyncLoad, -1);
}

TEST_F(NetEvents, AMapTheGameMadeIsNeverTouched)
{
    // The handler destroys the map it was shown, then makes maps of its own,
    // which take the freed index; later events leave them alone.
    World_GiveEvent(kListener, EVENT_OTHER, kNetworkEventSubtype, 0);
    Object_RebuildEventLists();
    World_AddToRoom(100001, kListener);
    Network_DispatchConnectResultEvent(5, true);
    ASSERT_EQ(s_heard.size(), 1u);
    const int32_t shown = s_heard[0].asyncLoad;
    ASSERT_GE(shown, 0);

    struct Case {
        const char* name;
        bool destroyShownMap;
    } cases[] = {{"the game destroyed the shown map", true}, {"the game left it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.destroyShownMap && DsMap_FromIndex(shown) != nullptr) DsMap_DestroyIndex(shown);
        std::vector<int32_t> games;
        for (int i = 0; i < 3; ++i) {
            // Each map holds exactly one pair, so a size other than 1 after the events would show
            // that one of them had added keys to it or emptied it.
            games.push_back(DsMap_CreateWithPairs(1, "mine", double(i), static_cast<const char*>(nullptr)));
        }
        Network_DispatchDataEvent(5, -1, 0);
        Network_DispatchConnectResultEvent(5, false);
        for (size_t i = 0; i < games.size(); ++i) {
            CDS_Map* map = DsMap_FromIndex(games[i]);
            ASSERT_NE(map, nullptr) << i;
            EXPECT_EQ(CDS_Map_Size(map), 1) << "game map " << games[i];
            // The last record comes from the connect result, the later of the two events.
            EXPECT_NE(games[i], s_heard.back().asyncLoad) << "an event shows a map of its own";
        }
        for (int32_t map : games) DsMap_DestroyIndex(map);
    }
}
