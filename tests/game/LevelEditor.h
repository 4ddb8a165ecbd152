// What the level editor's tests look at: the walls of the running room.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "game/Game_Access.h"
#include "game/ShipLevel.h"

namespace level_editor {

using Walls = std::vector<std::pair<double, double>>;

// The places of every obj_wall128 of the room, sorted.
inline Walls WallsInRoom()
{
    Walls out;
    for (CInstance* wall : ship_game::All(Obj::obj_wall128))
        out.emplace_back(Access_Builtin(wall, bv::x), Access_Builtin(wall, bv::y));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace level_editor
