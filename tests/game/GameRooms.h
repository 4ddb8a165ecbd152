// The rooms of the game's asset table, in its order, for the tests that run
// or check each room of the game.
#pragma once

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

inline std::vector<std::string> Game_RoomNames()
{
    std::ifstream in(std::string(ORBIT_GAMEDATA_SOURCES) + "/assets.json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t rooms = text.find("\"rooms\"");
    std::vector<std::string> names;
    if (rooms == std::string::npos) return names;
    const std::regex name("\"name\"\\s*:\\s*\"([A-Za-z0-9_]+)\"");
    for (auto it = std::sregex_iterator(text.begin() + std::ptrdiff_t(rooms), text.end(), name);
         it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}
