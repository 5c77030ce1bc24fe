#pragma once

#include <string>

// What the command line of a game program asks for.
struct LaunchOptions {
    bool climb = false; // --climb: straight into the climb, without the title screen
    bool edit = false;  // --edit: straight into the level editor
    bool help = false;  // -h, --help: the usage, and nothing else
    std::string replay; // --replay FILE: watch this kept climb, then the title screen
    std::string notice; // --notice TEXT: a line the title screen shows (the launcher's word on a tower file)
    std::string error;  // why the command line was refused; empty when it was not
};

LaunchOptions parseLaunchOptions(int argc, const char* const* argv);
// The programs' usage text, for standard output (--help) or standard error.
std::string launchUsage(const std::string& program);
