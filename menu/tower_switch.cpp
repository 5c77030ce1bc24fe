#include "menu/tower_switch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The launcher's options that choose each program.
std::vector<std::string> windowOptions(Preset preset)
{
    switch (preset) {
    case PresetWide: return {"--wide"};
    case PresetWindowed: return {"--windowed"};
    case PresetWindowedBasic: return {"--windowed", "--basic"};
    case PresetBasic: return {"--basic"};
    case PresetStandard:
    default: return {};
    }
}
}

std::string launcherFromEnvironment()
{
    const char* launcher = std::getenv(LauncherVariable);
    if (launcher == nullptr || launcher[0] != '/')
        return "";
    // A file someone may run: root's access() would pass any file with no execute bit at all.
    struct stat status {};
    constexpr mode_t AnyExecute = S_IXUSR | S_IXGRP | S_IXOTH;
    if (stat(launcher, &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & AnyExecute) == 0 ||
        access(launcher, X_OK) != 0)
        return "";
    return launcher;
}

std::vector<std::string> launcherArguments(const std::string& launcher, Preset preset, const TowerSwitch& change)
{
    std::vector<std::string> arguments{launcher};
    for (const std::string& option : windowOptions(preset))
        arguments.push_back(option);
    if (!change.tower.empty()) {
        // One argument whatever the path holds; "--tower=" keeps a path starting with '-'
        // from being read as an option.
        arguments.push_back("--tower=" + change.tower);
    }
    arguments.push_back(change.edit ? "--edit" : "--climb");
    return arguments;
}

std::string runLauncher(const std::string& launcher, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(launcher.c_str(), argv.data());
    return "cannot start " + launcher + ": " + std::strerror(errno);
}
