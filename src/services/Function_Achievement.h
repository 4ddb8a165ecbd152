// Achievement, leaderboard, challenge and cloud-save builtins of every
// platform, and the map a cloud request's answer becomes.
#pragma once

#include <cstdint>

// The asynchronous subtype of a cloud answer.
constexpr int32_t kCloudEventSubtype = 67;

// The map of a cloud answer: the request id, its status and the bytes it
// received (status 0: a description, a zero byte, then the result text).
int32_t Cloud_MakeResultMap(int32_t id, int32_t status, const uint8_t* bytes, int32_t size);

void Function_Achievement_Register();

// Once a step in the input phase: the achievement cache, then the pause flag.
void TaviFunctions_Tick();
// At shutdown: the cache's last save.
void TaviFunctions_Shutdown();
