// A list of assets of one kind read from a game-data chunk or made at run
// time: slots by index (a slot may be empty) with a name each. The list owns
// its assets and their names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ByteReader.h"

template <typename T>
class AssetList {
public:
    struct Slot {
        std::unique_ptr<T> asset;
        std::string name;
    };

    int32_t Count() const { return int32_t(m_slots.size()); }
    bool InRange(int32_t index) const { return index >= 0 && index < Count(); }
    // Null for a bad index or an empty slot.
    T* Get(int32_t index) const { return InRange(index) ? m_slots[size_t(index)].asset.get() : nullptr; }
    // "<undefined>" for a bad index or an empty slot.
    const char* Name(int32_t index) const
    {
        return Get(index) != nullptr ? m_slots[size_t(index)].name.c_str() : "<undefined>";
    }
    // The first filled slot of that name; -1 when none.
    int32_t Find(const char* name) const
    {
        if (name == nullptr) return -1;
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].asset != nullptr && m_slots[i].name == name) return int32_t(i);
        return -1;
    }
    // A new slot at the end named prefix + its index.
    int32_t Append(std::unique_ptr<T> asset, const char* prefix)
    {
        const int32_t index = Count();
        m_slots.push_back({std::move(asset), prefix + std::to_string(index)});
        return index;
    }
    Slot& At(int32_t index) { return m_slots[size_t(index)]; }
    std::vector<Slot>& Slots() { return m_slots; }
    void Clear() { m_slots.clear(); }

    // Reads a chunk of a count and entry offsets (0: an empty slot); each
    // entry begins with its name's offset and the rest goes to `read`
    // (record reader, whole-data reader, asset), which answers null or what
    // was wrong. A damaged entry empties the list and fails with it named.
    template <typename Read>
    bool Load(ByteReader& chunk, const char* tag, Read read)
    {
        Clear();
        uint32_t count = 0;
        if (!chunk.u32(count)) return chunk.fail("no %s count", tag);
        if (!chunk.require(count, 4)) return chunk.fail("%u entries do not fit the chunk", count);
        m_slots.resize(count);
        const ByteReader data(chunk.block(), chunk.blockSize(), tag);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t offset = 0;
            chunk.u32(offset);
            if (offset == 0) continue;
            ByteReader record = data.From(offset, tag);
            uint32_t nameOffset = 0;
            const char* name = nullptr;
            auto asset = std::make_unique<T>();
            const char* problem = "name is outside the data";
            if (record.ok() && record.u32(nameOffset) && data.textAt(nameOffset, name))
                problem = read(record, data, *asset);
            if (problem != nullptr) {
                Clear();
                return chunk.fail("entry %u%s%s (at %u): %s", i, name != nullptr ? " " : "",
                                  name != nullptr ? name : "", offset, problem);
            }
            m_slots[i] = {std::move(asset), name != nullptr ? name : ""};
        }
        return true;
    }

private:
    std::vector<Slot> m_slots;
};
