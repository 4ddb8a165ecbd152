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

int32_t s_asyncLoad = -1;
struct Heard {
    int32_t self, other, asyncLoad;
    double type;
};
std::vector<Heard> s_heard;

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
    ASSERT_EQ(s_heard.size(), 2u);
    EXPECT_EQ(s_heard[0].self, 100001);
    EXPECT_EQ(s_heard[0].other, 100001) << "each instance is its own other";
    EXPECT_EQ(s_heard[1].self, 100003) << "the handler is inherited";
    for (const Heard& heard : s_heard) {
        EXPECT_EQ(heard.asyncLoad, Network_EventMap());
        EXPECT_EQ(heard.type, 4);
    }
    EXPECT_EQ(s_asyncLoad, -1) << "async_load is cleared after the event";

    // The one map serves every event.
    const int32_t map = Network_EventMap();
    Network_DispatchDataEvent(5, -1, 0);
    EXPECT_EQ(Network_EventMap(), map);
    EXPECT_EQ(s_heard.back().type, 3);
    EXPECT_EQ(CDS_Map_Size(DsMap_FromIndex(map)), 6);
}
