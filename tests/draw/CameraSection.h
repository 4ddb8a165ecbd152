// A saved camera section made by the manager itself, with the cameras' ids
// then set by hand: what a saved game from elsewhere may hold.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/IBuffer.h"
#include "draw/Camera_Class.h"
#include "support/FormWriter.h"

// The section of plain cameras with the ids given; the manager is left empty.
inline std::vector<uint8_t> CameraSection_WithIds(const std::vector<int32_t>& ids)
{
    CCameraManager_Reset();
    for (size_t i = 0; i < ids.size(); ++i) CCameraManager_CreateCamera();
    Buffer_Standard buffer(1, eBuffer_Grow, 1);
    CCameraManager_Serialise(&buffer);
    std::vector<uint8_t> bytes(buffer.m_pData, buffer.m_pData + buffer.m_usedSize);
    CCameraManager_Reset();
    // The count, then each camera's present flag, id and record.
    for (size_t i = 0; i < ids.size(); ++i) Form_Patch32(bytes, 8 + i * (4 + kCameraRecordSize), uint32_t(ids[i]));
    return bytes;
}

// Reads the section into the manager, as a saved game's load does.
inline bool CameraSection_Load(const std::vector<uint8_t>& bytes)
{
    Buffer_Standard buffer(int32_t(bytes.size()), eBuffer_Fixed, 1);
    std::memcpy(buffer.m_pData, bytes.data(), bytes.size());
    buffer.m_usedSize = int32_t(bytes.size());
    return CCameraManager_Deserialise(&buffer);
}
