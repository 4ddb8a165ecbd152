// A view of a room as the room data gives it: the part of the room it shows,
// the port it shows it in and the instance it follows. The rooms keep their
// views in this form and the cameras are made from it.
#pragma once

#include <cstdint>

struct RoomView {
    bool visible = false;
    float viewX = 0.0f, viewY = 0.0f, viewW = 640.0f, viewH = 480.0f;
    int32_t portX = 0, portY = 0, portW = 640, portH = 480;
    float angle = 0.0f;
    int32_t borderH = 32, borderV = 32;
    int32_t speedH = -1, speedV = -1;
    int32_t objectFollowing = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};
