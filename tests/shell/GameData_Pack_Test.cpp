// The packed game data against its asset table: every slot at its index with
// its name, sprites with their sizes, origins and frame counts; and packing
// the same sources twice gives the same bytes.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    // Offsets of the entries of a chunk (a count, then one offset each).
    std::vector<uint32_t> Entries(const char* tag)
    {
        for (size_t at = 8; at + 8 <= m_data.size();) {
            const uint32_t size = Word(at + 4);
            if (std::memcmp(&m_data[at], tag, 4) == 0) {
                std::vector<uint32_t> entries(Word(at + 8));
                for (size_t i = 0; i < entries.size() && m_ok; ++i) entries[i] = Word(at + 12 + 4 * i);
                return entries;
            }
            at += 8 + size_t(size);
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
    for (const char* kind : {"sprites", "fonts", "objects", "rooms"}) {
        const char* tag = std::string(kind) == "sprites" ? "SPRT"
                          : std::string(kind) == "fonts" ? "FONT"
                          : std::string(kind) == "objects" ? "OBJT" : "ROOM";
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
