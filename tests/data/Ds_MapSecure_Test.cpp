// Secure map files and buffers: they load on the machine that saved them and
// nowhere else, and a damaged header or a short file loads as nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "data/Buffer_Manager.h"
#include "data/Digest.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Map.h"
#include "data/Ds_MapSecure.h"
#include "data/FileBuiltinsFixture.h"
#include "foundation/Platform_Queries.h"

namespace {

class SecureMaps : public FileBuiltinsTest {
protected:
    void SetUp() override
    {
        FileBuiltinsTest::SetUp();
        Machine("machine-a");
    }
    void TearDown() override
    {
        Platform_SetMachineIdFile("");
        Buffer_FreeAll();
        FileBuiltinsTest::TearDown();
    }
    // Makes this process a machine of that id ("" for one without an id).
    void Machine(const std::string& id)
    {
        Platform_SetMachineIdFile(files.Write("machine-id", id.empty() ? "" : id + "\n"));
    }
    // A map of a number, a text and a nested list of two.
    int32_t SampleMap()
    {
        const int32_t map = int32_t(Real("ds_map_create"));
        Call("ds_map_add", {MakeReal(map), MakeText("score"), MakeReal(12)});
        Call("ds_map_add", {MakeReal(map), MakeText("name"), MakeText("Vega")});
        const double list = Real("ds_list_create");
        Call("ds_list_add", {MakeReal(list), MakeReal(1), MakeReal(2)});
        Call("ds_map_add_list", {MakeReal(map), MakeText("path"), MakeReal(list)});
        return map;
    }
    double Load(const char* name) { return Real("ds_map_secure_load", {MakeText(name)}); }
};

TEST_F(SecureMaps, ASavedMapLoadsBackOnThisMachineOnly)
{
    const int32_t map = SampleMap();
    EXPECT_EQ(Real("ds_map_secure_save", {MakeReal(map), MakeText("progress.dat")}), 0.0);
    const std::string stored = files.Read("save/progress.dat");
    ASSERT_GT(stored.size(), kDsMapSecureHeaderLength);
    for (size_t i = 0; i < kDsMapSecureHeaderLength; ++i)
        ASSERT_TRUE(std::isxdigit(uint8_t(stored[i])) && !std::isupper(uint8_t(stored[i]))) << i;

    const double loaded = Load("progress.dat");
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Text("json_encode", {MakeReal(loaded)}), Text("json_encode", {MakeReal(map)}));

    Machine("machine-b");
    EXPECT_EQ(Load("progress.dat"), -1.0);
    // Without a readable id the fixed text stands in, and files still round-trip.
    Machine("");
    EXPECT_EQ(Platform_GetMachineGuid(), "NOT SUPPORTED");
    Call("ds_map_secure_save", {MakeReal(map), MakeText("other.dat")});
    EXPECT_GE(Load("other.dat"), 0.0);
    // And on the machine the tests run on, with its own id.
    Platform_SetMachineIdFile("");
    Call("ds_map_secure_save", {MakeReal(map), MakeText("here.dat")});
    EXPECT_GE(Load("here.dat"), 0.0);
}

TEST_F(SecureMaps, DamagedShortAndMissingFilesLoadAsNothing)
{
    Call("ds_map_secure_save", {MakeReal(SampleMap()), MakeText("good.dat")});
    const std::string good = files.Read("save/good.dat");
    std::string changed = good;
    changed[17] = changed[17] == 'a' ? 'b' : 'a';
    std::string upper = good;
    for (size_t i = 0; i < kDsMapSecureHeaderLength; ++i) upper[i] = char(std::toupper(uint8_t(upper[i])));
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"one header character changed", changed},
        {"header in upper case", upper},
        {"shorter than the header", good.substr(0, 79)},
        {"header and broken JSON", good.substr(0, 80) + "eyJh"},
    };
    for (const Case& c : cases) {
        files.Write("save/bad.dat", c.bytes);
        EXPECT_EQ(Load("bad.dat"), -1.0) << c.label;
    }
    EXPECT_EQ(Load("missing.dat"), -1.0);
}

TEST_F(SecureMaps, ADestroyedMapIsStoredAsAnEmptyObject)
{
    const int32_t map = int32_t(Real("ds_map_create"));
    Call("ds_map_destroy", {MakeReal(map)});
    Call("ds_map_secure_save", {MakeReal(map), MakeText("empty.dat")});
    char encoded[16] = {};
    Base64_Encode("{ }", 4, encoded);
    EXPECT_EQ(files.Read("save/empty.dat"), DsMapSecure_MakeHeader() + encoded);
    const double loaded = Load("empty.dat");
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Real("ds_map_size", {MakeReal(loaded)}), 0.0);
}

TEST_F(SecureMaps, BuffersLoadFromWhereTheSaveBegan)
{
    const int32_t buffer = Buffer_Create(16, 1, 1);
    const int32_t map = SampleMap();
    EXPECT_EQ(Real("ds_map_secure_save_buffer", {MakeReal(map), MakeReal(buffer)}), 0.0);
    EXPECT_GT(Real("buffer_tell", {MakeReal(buffer)}), double(kDsMapSecureHeaderLength));
    EXPECT_EQ(Real("ds_map_secure_load_buffer", {MakeReal(buffer)}), -1.0) << "read from behind the text";
    Call("buffer_seek", {MakeReal(buffer), MakeReal(0), MakeReal(0)});
    const double loaded = Real("ds_map_secure_load_buffer", {MakeReal(buffer)});
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Text("json_encode", {MakeReal(loaded)}), Text("json_encode", {MakeReal(map)}));
    EXPECT_EQ(Real("ds_map_secure_load_buffer", {MakeReal(buffer + 5)}), -1.0);
}

// Chains of 20,000 maps, and of as many lists, each held by the one before:
// encoding writes them to a bounded depth, with one runtime error and null
// below it; saving does the same; destroying the first destroys every one.
// None of it recurses once per level, which ran out of stack.
TEST_F(SecureMaps, DeepChainsAreEncodedToABoundAndDestroyedWhole)
{
    constexpr int kLength = 20000;
    std::vector<int32_t> maps;  // the innermost first; one bucket each keeps them small
    for (int i = 0; i < kLength; ++i) {
        auto* map = new CDS_Map(1);
        if (!maps.empty()) {
            RValue key = MakeText("next");
            RValue inner = MakeReal(maps.back());
            inner.kind |= kDsMarkMap;
            CDS_Map_Add(map, &key, &inner);
            RValue_Release(&key);
        }
        DsMutexGuard lock;
        maps.push_back(g_DsMaps.Store(map));
    }
    std::vector<int32_t> lists;
    for (int i = 0; i < kLength; ++i) {
        const double list = Real("ds_list_create");
        if (!lists.empty()) {
            Call("ds_list_add", {MakeReal(list), MakeReal(lists.back())});
            Call("ds_list_mark_as_list", {MakeReal(list), MakeReal(0)});
        }
        lists.push_back(int32_t(list));
    }
    const double root = Real("ds_map_create");
    Call("ds_map_add_map", {MakeReal(root), MakeText("maps"), MakeReal(maps.back())});
    Call("ds_map_add_list", {MakeReal(root), MakeText("lists"), MakeReal(lists.back())});

    const std::string text = Text("json_encode", {MakeReal(root)});
    EXPECT_EQ(text.rfind(R"({ "maps": { "next": { "next": )", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find(R"("lists": [ [ [ )"), std::string::npos);
    EXPECT_NE(text.find("null"), std::string::npos);
    EXPECT_LT(text.size(), size_t(20000));
    const std::string reported = errors.Take();
    EXPECT_EQ(reported.find("nested deeper than"), reported.rfind("nested deeper than")) << reported;
    EXPECT_NE(reported.find("nested deeper than"), std::string::npos) << reported;

    EXPECT_EQ(Real("ds_map_secure_save", {MakeReal(root), MakeText("deep.dat")}), 0.0);
    EXPECT_GT(files.Read("save/deep.dat").size(), kDsMapSecureHeaderLength);
    EXPECT_NE(errors.Take().find("nested deeper than"), std::string::npos);

    Call("ds_map_destroy", {MakeReal(root)});
    for (int i = 0; i < kLength; i += 997) {
        EXPECT_EQ(DsMap_FromIndex(maps[size_t(i)]), nullptr) << i;
        EXPECT_EQ(g_DsLists.Get(lists[size_t(i)]), nullptr) << i;
    }
    EXPECT_EQ(Real("ds_map_create"), 0.0);
    EXPECT_EQ(Real("ds_list_create"), 0.0);
    EXPECT_TRUE(errors.Take().empty());
}

} // namespace
