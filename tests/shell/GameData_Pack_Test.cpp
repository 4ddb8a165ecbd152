// The packed game data against its asset table: every slot at its index with
// its name, sprites with their sizes, origins and frame counts; the indices the
// game's code uses; the texture page the wall texture shares; masks that are
// the pieces' shapes; sounds and rooms as the runtime reads them; and packing
// the same sources twice gives the same bytes.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "draw/GR_TPE.h"
#include "draw/Texture_Pages.h"
#include "foundation/ByteReader.h"
#include "gpu/GR_Texture.h"
#include "support/GameDataChunks.h"
#include "support/TempFolder.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The packed container, read with every offset checked.
class Packed {
public:
    explicit Packed(std::vector<uint8_t> data) : m_data(std::move(data)) {}

    bool Ok() const { return m_ok; }
    uint32_t Word(size_t at)
    {
        if (at + 4 > m_data.size()) {
            m_ok = false;
            return 0;
        }
        uint32_t word;
        std::memcpy(&word, &m_data[at], 4);
        return word;
    }
    std::string Text(size_t at)
    {
        if (at >= m_data.size()) {
            m_ok = false;
            return {};
        }
        const char* begin = reinterpret_cast<const char*>(&m_data[at]);
        return std::string(begin, strnlen(begin, m_data.size() - at));
    }
    uint8_t Byte(size_t at)
    {
        if (at >= m_data.size()) {
            m_ok = false;
            return 0;
        }
        return m_data[at];
    }
    // Offsets of the entries of a chunk (a count, then one offset each).
    std::vector<uint32_t> Entries(const char* tag)
    {
        for (const GameDataChunk& chunk : GameData_Chunks(m_data)) {
            if (std::memcmp(chunk.name, tag, 4) == 0) {
                const size_t at = chunk.bodyOffset;
                std::vector<uint32_t> entries(Word(at));
                for (size_t i = 0; i < entries.size() && m_ok; ++i) entries[i] = Word(at + 4 + 4 * i);
                return entries;
            }
        }
        m_ok = false;
        return {};
    }

private:
    std::vector<uint8_t> m_data;
    bool m_ok = true;
};

struct Table {
    json_object* root = json_object_from_file(ORBIT_GAMEDATA_SOURCES "/assets.json");
    ~Table() { json_object_put(root); }
    std::vector<json_object*> Slots(const char* kind) const
    {
        json_object* list = nullptr;
        std::vector<json_object*> slots;
        if (!json_object_object_get_ex(root, kind, &list)) return slots;
        for (size_t i = 0; i < json_object_array_length(list); ++i)
            slots.push_back(json_object_array_get_idx(list, i));
        return slots;
    }
};

int Field(json_object* slot, const char* key, int fallback)
{
    json_object* value = nullptr;
    return json_object_object_get_ex(slot, key, &value) ? json_object_get_int(value) : fallback;
}

std::string Name(json_object* slot)
{
    json_object* value = nullptr;
    return json_object_object_get_ex(slot, "name", &value) ? json_object_get_string(value) : "";
}

TEST(GameDataPack, EverySlotSitsAtItsIndexWithItsNameSizeAndOrigin)
{
    Table table;
    ASSERT_NE(table.root, nullptr);
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));

    // Names are string references: the offset of the text after its length.
    const std::pair<const char*, const char*> kinds[] = {{"sprites", "SPRT"}, {"backgrounds", "BGND"},
                                                         {"fonts", "FONT"},   {"sounds", "SOND"},
                                                         {"shaders", "SHDR"}, {"objects", "OBJT"},
                                                         {"rooms", "ROOM"}};
    for (const auto& [kind, tag] : kinds) {
        const std::vector<json_object*> slots = table.Slots(kind);
        const std::vector<uint32_t> entries = packed.Entries(tag);
        ASSERT_EQ(entries.size(), slots.size()) << kind;
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(packed.Text(packed.Word(entries[i])), Name(slots[i])) << kind << " " << i;
    }

    const std::vector<json_object*> sprites = table.Slots("sprites");
    const std::vector<uint32_t> entries = packed.Entries("SPRT");
    for (size_t i = 0; i < sprites.size() && i < entries.size(); ++i) {
        const uint32_t at = entries[i];
        json_object* slot = sprites[i];
        EXPECT_EQ(packed.Word(at + 4), uint32_t(Field(slot, "width", 1))) << Name(slot);
        EXPECT_EQ(packed.Word(at + 8), uint32_t(Field(slot, "height", 1))) << Name(slot);
        EXPECT_EQ(packed.Word(at + 48), uint32_t(Field(slot, "xorigin", 0))) << Name(slot);
        EXPECT_EQ(packed.Word(at + 52), uint32_t(Field(slot, "yorigin", 0))) << Name(slot);
        EXPECT_EQ(packed.Word(at + 56), uint32_t(Field(slot, "frames", 1))) << Name(slot);
    }
    EXPECT_TRUE(packed.Ok());
}

// The name at an index of a chunk, or "" when the chunk has no such entry.
std::string NameAt(Packed& packed, const char* tag, size_t index)
{
    const std::vector<uint32_t> entries = packed.Entries(tag);
    return index < entries.size() ? packed.Text(packed.Word(entries[index])) : std::string();
}

uint32_t EntryOf(Packed& packed, const char* tag, const std::string& name)
{
    for (uint32_t at : packed.Entries(tag))
        if (packed.Text(packed.Word(at)) == name) return at;
    ADD_FAILURE() << name << " is not in " << tag;
    return 0;
}

TEST(GameDataPack, TheIndicesTheCodeUsesHoldTheirAssets)
{
    // Numbers the game's compiled code uses directly, whatever the table says.
    struct Fixed {
        const char* tag;
        size_t index;
        const char* name;
    };
    const Fixed fixed[] = {
        {"SPRT", 0, "spr_tut_controls"}, {"SPRT", 50, "Back_spr"}, {"SPRT", 145, "Side_spr"},
        {"SPRT", 149, "spr_battery_charge"},
        // The ships' thrusters sprites.
        {"SPRT", 12, "spr_ship1"}, {"SPRT", 14, "spr_ship2"}, {"SPRT", 15, "spr_ship3"}, {"SPRT", 16, "spr_ship5"},
        {"SPRT", 17, "spr_ship6"}, {"SPRT", 18, "spr_ship4"}, {"SPRT", 19, "spr_ship7"}, {"SPRT", 20, "spr_ship8"},
        {"SPRT", 22, "spr_ship12"}, {"SPRT", 23, "spr_ship13"}, {"SPRT", 25, "spr_ship15"},
        {"SPRT", 26, "spr_ship16"}, {"SPRT", 27, "spr_ship21"},
        {"FONT", 0, "font12"}, {"FONT", 1, "font24"}, {"FONT", 2, "font28"}, {"FONT", 6, "font48"},
        {"FONT", 7, "font54"}, {"FONT", 8, "font80"},
        {"SOND", 0, "sound1"}, {"SOND", 1, "snd_thruster_fire"}, {"SOND", 2, "snd_thruster1"},
        {"SHDR", 3, "shd_blur"}, {"SHDR", 4, "sha_mask"},
        {"OBJT", 0, "obj_create_ship"}, {"OBJT", 2, "obj_ship"}, {"OBJT", 4, "obj_ship1"}, {"OBJT", 17, "obj_ship21"},
        {"OBJT", 18, "obj_solid"}, {"OBJT", 21, "obj_wall"}, {"OBJT", 31, "obj_wall128"}, {"OBJT", 45, "obj_30_8"},
        {"OBJT", 57, "obj_player_block"}, {"OBJT", 66, "obj_electric"}, {"OBJT", 67, "obj_physics_sensor"},
        {"OBJT", 81, "obj_energizer"}, {"OBJT", 86, "obj_damaged_ship"}, {"OBJT", 89, "obj_craftD"},
        {"OBJT", 90, "obj_craftC"}, {"OBJT", 152, "obj_star_loss"}, {"OBJT", 153, "obj_inside_field"},
        {"OBJT", 197, "obj_android_overlay"}, {"OBJT", 208, "obj_game_start"}, {"OBJT", 209, "obj_control"},
        {"OBJT", 210, "obj_gui"}, {"OBJT", 212, "obj_unpause"}, {"OBJT", 233, "obj_level_editor_control"},
        {"OBJT", 238, "obj_gravityField"}, {"OBJT", 239, "obj_laser_control"},
        {"ROOM", 0, "rm_game_start"}, {"ROOM", 1, "rm_start_windows"}, {"ROOM", 2, "rm_start"},
        {"ROOM", 3, "rm_options"}, {"ROOM", 6, "rm_zone_select"}, {"ROOM", 7, "rm_level_select"},
        {"ROOM", 11, "rm_assist_mode"}, {"ROOM", 16, "rm_sandbox4"}, {"ROOM", 17, "rm_Beginner1"},
        {"ROOM", 29, "rm_Advanced5"}, {"ROOM", 30, "rm_menu"}, {"ROOM", 32, "rm_menu_tut"},
        {"ROOM", 35, "rm_1_1"}, {"ROOM", 38, "rm_1_5"}, {"ROOM", 53, "rm_1_18"}, {"ROOM", 76, "rm_3_4"},
        {"ROOM", 81, "rm_level_editor"},
    };
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));
    for (const Fixed& f : fixed) EXPECT_EQ(NameAt(packed, f.tag, f.index), f.name) << f.tag << " " << f.index;
    EXPECT_EQ(packed.Entries("OBJT").size(), 240u);
    EXPECT_EQ(packed.Entries("ROOM").size(), 82u);
    EXPECT_TRUE(packed.Ok());
}

// Sprite entry: frame count at 56, then one texture-page entry offset per
// frame, then the mask count and the masks, one bit a pixel, rows padded to
// bytes. A page entry holds eleven 16-bit values, the page last.
TEST(GameDataPack, TheWallTextureSharesItsPageWithTheAngledPieces)
{
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));
    auto pageOf = [&](const std::string& name) { return packed.Word(packed.Word(EntryOf(packed, "SPRT", name) + 60) + 20) & 0xFFFF; };
    const uint32_t page = pageOf("Back_spr");
    for (const char* piece : {"spr_wall_45_1", "spr_wall_45_2", "spr_wall_45_3", "spr_wall_45_4", "spr_30_1", "spr_30_2",
                              "spr_30_3", "spr_30_4", "spr_30_5", "spr_30_6", "spr_30_7", "spr_30_8"})
        EXPECT_EQ(pageOf(piece), page) << piece;
    EXPECT_TRUE(packed.Ok());
}

TEST(GameDataPack, SlopeMasksAreExactlyTheirTriangles)
{
    // Tests of a pixel's centre against the pieces' physics triangles; a
    // centre on the long side counts as inside.
    struct Slope {
        const char* sprite;
        bool (*solid)(double x, double y);
    };
    const Slope slopes[] = {
        {"spr_wall_45_1", [](double x, double y) { return y <= x; }},
        {"spr_wall_45_2", [](double x, double y) { return y >= 128 - x; }},
        {"spr_wall_45_3", [](double x, double y) { return y >= x; }},
        {"spr_wall_45_4", [](double x, double y) { return y <= 128 - x; }},
        {"spr_30_1", [](double x, double y) { return y <= x / 2; }},
        {"spr_30_4", [](double x, double y) { return x <= 128 - y / 2; }},
        {"spr_30_7", [](double x, double y) { return y >= 256 - x / 2; }},
    };
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));
    for (const Slope& slope : slopes) {
        const uint32_t at = EntryOf(packed, "SPRT", slope.sprite);
        const uint32_t width = packed.Word(at + 4), height = packed.Word(at + 8), frames = packed.Word(at + 56);
        const uint32_t masks = at + 60 + 4 * frames;
        ASSERT_EQ(packed.Word(masks), 1u) << slope.sprite;
        const uint32_t rowBytes = (width + 7) / 8;
        int wrong = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const bool bit = (packed.Byte(masks + 4 + y * rowBytes + x / 8) & (0x80 >> (x % 8))) != 0;
                if (bit != slope.solid(x + 0.5, y + 0.5)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << slope.sprite;
    }
    EXPECT_TRUE(packed.Ok());
}

TEST(GameDataPack, CollisionBoxesSetByHandAreTheBoxesTheCodeExpects)
{
    // Box words of a sprite entry: left 12, right 16, bottom 20, top 24; the
    // box mode at 40 (2: set by hand) and the collision kind at 44 (0: box).
    struct Box {
        const char* sprite;
        uint32_t left, top, right, bottom;
    };
    const Box boxes[] = {
        {"spr_ball", 0, 16, 31, 31},       // the lower half, which the delivery test uses
        {"spr_beam", 40, 64, 87, 207},     // the beam's 48 x 144 sensor below the origin
        {"spr_energizer", 20, 4, 44, 28},  // 25 x 25 around the origin
        {"spr_button_zone", 0, 0, 1023, 511},
        {"spr_ship_preview", 0, 0, 319, 319},  // a click anywhere in the square picks the ship
    };
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));
    for (const Box& box : boxes) {
        const uint32_t at = EntryOf(packed, "SPRT", box.sprite);
        EXPECT_EQ(packed.Word(at + 12), box.left) << box.sprite;
        EXPECT_EQ(packed.Word(at + 24), box.top) << box.sprite;
        EXPECT_EQ(packed.Word(at + 16), box.right) << box.sprite;
        EXPECT_EQ(packed.Word(at + 20), box.bottom) << box.sprite;
        EXPECT_EQ(packed.Word(at + 40), 2u) << box.sprite;
        EXPECT_EQ(packed.Word(at + 44), 0u) << box.sprite;
    }
    EXPECT_TRUE(packed.Ok());
}

TEST(GameDataPack, MusicIsStreamedAndEffectsCarryTheirWaves)
{
    // Sound entry: name, kind, extension, file name, effects, volume, pitch,
    // group, audio block.
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));
    const uint32_t music = EntryOf(packed, "SOND", "sound1");
    EXPECT_EQ(packed.Word(music + 4), 100u);
    EXPECT_EQ(packed.Text(packed.Word(music + 12)), "music.ogg");
    EXPECT_EQ(int32_t(packed.Word(music + 32)), -1);
    const std::vector<uint32_t> blocks = packed.Entries("AUDO");
    for (const char* effect : {"snd_thruster_fire", "snd_thruster1", "snd_thruster2"}) {
        const uint32_t at = EntryOf(packed, "SOND", effect);
        const uint32_t block = packed.Word(at + 32);
        ASSERT_LT(block, blocks.size()) << effect;
        EXPECT_EQ(packed.Text(blocks[block] + 4).substr(0, 4), "RIFF") << effect;
    }
    EXPECT_TRUE(packed.Ok());
}

TEST(GameDataPack, TheLevelRoomFollowsTheLevelChecklist)
{
    // Room entry: size at 8, speed at 16, the instance list's offset at 48, the
    // physics flag at 56; an instance is x, y, object, id, ...
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));
    const uint32_t room = EntryOf(packed, "ROOM", "rm_1_5");
    EXPECT_EQ(packed.Word(room + 16), 60u);
    EXPECT_EQ(packed.Word(room + 56), 1u);
    EXPECT_EQ(packed.Word(room + 36) & 1u, 1u) << "view 0 is on";
    const uint32_t list = packed.Word(room + 48);
    const uint32_t count = packed.Word(list);
    ASSERT_GT(count, 3u);
    std::vector<uint32_t> objects, ids;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = packed.Word(list + 4 + 4 * i);
        objects.push_back(packed.Word(at + 8));
        ids.push_back(packed.Word(at + 12));
    }
    EXPECT_EQ(objects.front(), 209u) << "obj_control is the first instance";
    EXPECT_EQ(std::count(objects.begin(), objects.end(), 0u), 1) << "one obj_create_ship";
    EXPECT_EQ(std::count(objects.begin(), objects.end(), 67u), 1) << "one finish";
    EXPECT_GT(std::count(objects.begin(), objects.end(), 29u), 0) << "walls";
    // The poles whose creation code the game knows keep their ids.
    EXPECT_NE(std::find(ids.begin(), ids.end(), 106078u), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 106083u), ids.end());
    EXPECT_TRUE(packed.Ok());
}

TEST(GameDataPack, InstanceIdsAreUniqueAcrossRooms)
{
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));
    std::set<uint32_t> seen;
    for (uint32_t room : packed.Entries("ROOM")) {
        const uint32_t list = packed.Word(room + 48);
        const uint32_t count = packed.Word(list);
        for (uint32_t i = 0; i < count && packed.Ok(); ++i)
            EXPECT_TRUE(seen.insert(packed.Word(packed.Word(list + 4 + 4 * i) + 12)).second)
                << packed.Text(packed.Word(room));
    }
    EXPECT_FALSE(seen.empty());
    EXPECT_TRUE(packed.Ok());
}

// Sources that cannot make sound data stop the packer with a message that
// names the fault, and nothing half-made is taken for the game.
TEST(GameDataPack, SourcesThatDoNotHoldTogetherAreRefusedByName)
{
    const struct {
        const char* fault;
        const char* sprite;  // the one sprite slot
        const char* second;  // the second room's one instance
        const char* said;
    } cases[] = {
        {"an id given twice", R"({"name": "spr_a", "width": 4, "height": 4})", R"({"object": "obj_a", "id": 100005})",
         "the instance id 100005 is used twice"},
        {"a box outside its sprite", R"({"name": "spr_a", "width": 4, "height": 4, "collision_box": [0, 0, 4, 3]})",
         R"({"object": "obj_a"})", "spr_a: the collision box does not lie inside the sprite"},
        {"an object not in the table", R"({"name": "spr_a", "width": 4, "height": 4})", R"({"object": "obj_b"})",
         "object \"obj_b\" is not in the asset table"},
    };
    for (const auto& c : cases) {
        TempFolder folder("gamedata_refused");
        std::filesystem::create_directories(folder.Join("rooms"));
        folder.Write("assets.json", std::string(R"({"sprites": [)") + c.sprite +
                                        R"(], "objects": [{"name": "obj_a"}], "rooms": [{"name": "rm_a"}, {"name": "rm_b"}]})");
        folder.Write("code.txt", "");
        folder.Write("rooms/rm_a.json", R"({"instances": [{"object": "obj_a", "id": 100005}]})");
        folder.Write("rooms/rm_b.json", std::string(R"({"instances": [)") + c.second + "]}");
        const std::string out = folder.Join("out.fgd"), said = folder.Join("said.txt");
        const std::string command = std::string("\"") + ORBIT_FGPACK + "\" \"" + folder.path + "\" \"" + out + "\" 2>\"" + said + "\"";
        EXPECT_NE(std::system(command.c_str()), 0) << c.fault;
        const std::vector<uint8_t> text = ReadAll(said);
        EXPECT_NE(std::string(text.begin(), text.end()).find(c.said), std::string::npos)
            << c.fault << ": " << std::string(text.begin(), text.end());
        EXPECT_TRUE(ReadAll(out).empty()) << c.fault;
    }
}

// The texture reader patches the page entries met before it to the pages'
// texture ids; the packed file gives it them first. A texture made before the
// game's own keeps the ids apart from the page numbers.
TEST(GameDataPack, PageEntriesArePatchedToTheTextureIdsOfTheirPages)
{
    std::vector<uint8_t> data = ReadAll(ORBIT_GAMEDATA_FILE);
    GR_Texture_ResetTable();
    // No pages read before: a table of them would patch the entries as they come.
    Texture_SetPageEntryChunk(nullptr, 0);
    ASSERT_EQ(GR_Texture_CreateFromImage(nullptr, 0, 0, ImageSource::File), 0);
    std::vector<size_t> entries;  // where each page entry's page number lies
    std::vector<int16_t> pages;   // and the number as packed
    bool readTPAG = false, readTXTR = false;
    for (const GameDataChunk& chunk : GameData_Chunks(data)) {
        ByteReader body = GameData_ChunkBody(data, chunk, "chunk");
        if (chunk.tag == GameData_Tag("TPAG")) {
            uint32_t count = 0, offset = 0;
            ASSERT_TRUE(body.u32(count));
            for (uint32_t i = 0; i < count; ++i) {
                ASSERT_TRUE(body.u32(offset));
                ASSERT_LE(offset + 22u, data.size());
                entries.push_back(offset + 20);
                int16_t page;
                std::memcpy(&page, &data[offset + 20], 2);
                pages.push_back(page);
            }
            body = GameData_ChunkBody(data, chunk, "chunk");
            readTPAG = GR_TPE_LoadTPAG(body);
        } else if (chunk.tag == GameData_Tag("TXTR")) {
            readTXTR = Texture_LoadTXTR(body);
        }
    }
    ASSERT_TRUE(readTPAG && readTXTR);
    const std::vector<int>& ids = Texture_PageIds();
    ASSERT_FALSE(entries.empty());
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_GE(pages[i], 0);
        ASSERT_LT(size_t(pages[i]), ids.size());
        int16_t patched;
        std::memcpy(&patched, &data[entries[i]], 2);
        EXPECT_EQ(patched, ids[size_t(pages[i])]) << "entry " << i;
    }
    Texture_SetPageEntryChunk(nullptr, 0);
    GR_Texture_FreeAll();
}

// Every page carries the packer's mark after its PNG header, which lets the
// game skip the zlib stream's check when it decodes the page. A page entry is
// its flags, then the offset of its image.
TEST(GameDataPack, EveryPageCarriesThePackersMark)
{
    Packed packed(ReadAll(ORBIT_GAMEDATA_FILE));
    const std::vector<uint32_t> pages = packed.Entries("TXTR");
    ASSERT_FALSE(pages.empty());
    const uint8_t mark[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 'o', 'c', 'P', 'K'};
    for (size_t i = 0; i < pages.size(); ++i) {
        const uint32_t image = packed.Word(pages[i] + 4);
        for (size_t k = 0; k < sizeof(mark); ++k)
            EXPECT_EQ(packed.Byte(image + (k < 4 ? k : 33 + k - 4)), mark[k]) << "page " << i << ", byte " << k;
    }
    EXPECT_TRUE(packed.Ok());
}

TEST(GameDataPack, PackingTwiceGivesTheSameBytes)
{
    TempFolder folder("gamedata_pack");
    const std::string first = folder.Join("first.fgd"), second = folder.Join("second.fgd");
    for (const std::string& out : {first, second}) {
        const std::string command =
            std::string("\"") + ORBIT_FGPACK + "\" \"" + ORBIT_GAMEDATA_SOURCES + "\" \"" + out + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::vector<uint8_t> a = ReadAll(first), b = ReadAll(second);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == ReadAll(ORBIT_GAMEDATA_FILE)) << "the build's packed file differs from a fresh pack";
}

}  // namespace
