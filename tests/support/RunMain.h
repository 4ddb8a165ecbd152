// The runner's whole run with a command line given as words; its exit code.
#pragma once

#include <string>
#include <vector>

#include "shell/Run_Main.h"

inline int Run_MainWith(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return Run_Main(int(argv.size()), argv.data());
}
