// Records the networking events the layer performs: each event's keys and
// values in the order they were added, the payload of a data event while its
// buffer still exists, and whether the map in async_load held exactly those
// keys. Installs itself for its lifetime.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/IBuffer.h"
#include "services/Network_Event.h"
#include "services/Network_Main.h"
#include "support/ScriptedPeer.h"

// Turns each networking event into a record that a test can read after the event's map and buffer
// are gone. A NetEventRecorder points the network layer's deliver hook at its static Deliver,
// which copies the fields as text, checks them against the map and appends the record to the
// recorder in s_current. It then calls onEvent, where a test can act as the game. The hook and
// s_current are shared, so only one recorder can be in use at a time.
struct NetEventRecord {
    std::vector<std::pair<std::string, std::string>> fields;  // key, value as text
    Bytes payload;
    bool mapMatches = true;

    std::string Keys() const
    {
        std::string keys;
        for (const auto& [key, value] : fields) keys += (keys.empty() ? "" : ",") + key;
        return keys;
    }
    std::string Get(const std::string& key) const
    {
        for (const auto& [k, value] : fields)
            if (k == key) return value;
        return "<none>";
    }
    double Number(const std::string& key) const { return std::stod(Get(key)); }
    std::string PayloadText() const { return std::string(payload.begin(), payload.end()); }
};

class NetEventRecorder {
public:
    NetEventRecorder()
    {
        s_current = this;
        g_NetworkServices.deliver = &Deliver;
    }
    ~NetEventRecorder()
    {
        g_NetworkServices.deliver = nullptr;
        s_current = nullptr;
    }
    // Not copyable, because s_current holds the address of this one object.
    NetEventRecorder(const NetEventRecorder&) = delete;
    NetEventRecorder& operator=(const NetEventRecorder&) = delete;

    std::vector<NetEventRecord> events;
    // Called inside each event, after it is recorded (the game's handler).
    std::function<void(const NetEventRecord&)> onEvent;

    std::vector<NetEventRecord> OfType(int type) const
    {
        std::vector<NetEventRecord> found;
        for (const NetEventRecord& e : events)
            if (e.Get("type") == std::to_string(type)) found.push_back(e);
        return found;
    }

private:
    // Whole numbers come out without a decimal point, so type 3 becomes "3" and matches
    // std::to_string in OfType.
    static std::string Text(double number)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.15g", number);
        return text;
    }

    static void Deliver(int32_t map, const NetEventField* fields, int32_t count)
    {
        NetEventRecord record;
        CDS_Map* contents = DsMap_FromIndex(map);
        // Equal sizes, together with every field being found below, rule out extra keys in the
        // map.
        record.mapMatches = contents != nullptr && CDS_Map_Size(contents) == count;
        for (int32_t i = 0; i < count; ++i) {
            const NetEventField& f = fields[i];
            record.fields.emplace_back(f.key, f.text != nullptr ? std::string(f.text) : Text(f.number));
            RValue key;
            RValue_MakeString(&key, f.key);
            CDS_MapEntry* entry = contents != nullptr ? CDS_Map_Find(contents, &key) : nullptr;
            RValue_Release(&key);
            if (entry == nullptr) {
                record.mapMatches = false;
                continue;
            }
            if (f.text != nullptr) {
                const char* stored = RValue_GetStringPtr(&entry->value);
                record.mapMatches = record.mapMatches && stored != nullptr && std::string(stored) == f.text;
            } else {
                record.mapMatches = record.mapMatches && entry->value.val == f.number;
            }
        }
        if (record.Get("type") == "3") {
            IBuffer* buffer = Buffer_FromIndex(int32_t(record.Number("buffer")));
            // The length comes from the event's size field; when the buffer is not found the
            // payload stays empty.
            if (buffer != nullptr) record.payload.assign(buffer->m_pData, buffer->m_pData + int(record.Number("size")));
        }
        s_current->events.push_back(record);
        // The reference points into events, so a handler that causes another event must first copy
        // what it still needs.
        if (s_current->onEvent) s_current->onEvent(s_current->events.back());
    }

    static inline NetEventRecorder* s_current = nullptr;
};

inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
