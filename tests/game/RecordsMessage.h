// Records-protocol message bytes as the protocol lays them out, for the
// tests that script a records server.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "support/ScriptedPeer.h"

namespace records_message {

struct Message {
    Bytes bytes;
    Message& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Message& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Message& F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
        return *this;
    }
    Message& Text(const std::string& v)
    {
        bytes.insert(bytes.end(), v.begin(), v.end());
        bytes.push_back(0);
        return *this;
    }
    Bytes Framed() const { return ScriptedPeer::Frame(bytes); }
};

} // namespace records_message
