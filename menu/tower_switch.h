#pragma once

#include "app/preset.h"

#include <string>
#include <vector>

// Going over to another tower: the game ends as it does on Quit, and the launcher that
// started it starts again in the same process on the chosen tower, which renews the
// tower's links to the shipped files and runs the game in that tower's folder. The
// launcher names itself to the game in the environment; a game started without it cannot
// change towers.

// The variable the launcher names itself in.
constexpr const char* LauncherVariable = "VERTIGON_LAUNCHER";

// What the launcher is asked to start.
struct TowerSwitch {
    bool pending = false;    // the game ends to start this
    std::string tower;       // the tower's folder; empty: the player's own tower
    bool edit = false;       // straight into the editor, else straight into the climb
};

// The launcher the environment names: an absolute path to an executable file; empty when
// there is none such.
std::string launcherFromEnvironment();
// The launcher's arguments (its own name first) for the switch, with the window options
// that choose this program again.
std::vector<std::string> launcherArguments(const std::string& launcher, Preset preset, const TowerSwitch& change);
// Replaces this process with the launcher, given its arguments as they are (no shell sees
// them). Returns only when that failed, with why.
std::string runLauncher(const std::string& launcher, const std::vector<std::string>& arguments);
