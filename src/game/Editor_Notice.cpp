/*
 * Holds one notice and its countdown in file-level state; a new notice replaces both.
 */
#include "game/Editor_Notice.h"

#include <utility>

namespace {

std::vector<std::string> s_lines;
int32_t s_stepsLeft = 0;

} // namespace

void EditorNotice_Show(std::vector<std::string> lines, int32_t steps)
{
    s_lines = std::move(lines);
    s_stepsLeft = steps;
}

void EditorNotice_Clear()
{
    s_lines.clear();
    s_stepsLeft = 0;
}

void EditorNotice_Step()
{
    // Testing for above 0 first keeps a finished countdown at 0 instead of going negative.
    if (s_stepsLeft > 0 && --s_stepsLeft == 0) s_lines.clear();
}

const std::vector<std::string>& EditorNotice_Lines()
{
    return s_lines;
}
