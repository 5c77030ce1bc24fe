#pragma once

#include "input/key_bindings.h"

#include <cstdint>
#include <string>
#include <vector>

// The options a player sets on the options page, kept between runs in settings.ini:
//   [sound]    effects = 0..8, music = 0..8, mute = yes|no
//   [display]  fullscreen = yes|no (absent: the program's own choice), camera = 1..5,
//              ghost = yes|no (the best climb's ghost during a climb)
//   [keys]     left = left, a   (one line per action, one or two key names)
constexpr int32_t SettingsVolumeSteps = 8;
constexpr int32_t DefaultEffectsVolume = 6;
constexpr int32_t DefaultMusicVolume = 3;
// Camera distance in steps; the middle one is the distance the game always had.
constexpr int32_t CameraDistanceSteps = 5;
constexpr int32_t DefaultCameraDistance = 3;
// A settings file larger than this is no file the game wrote: it is not read.
constexpr long MaxSettingsBytes = 64 * 1024;

struct Settings {
    int32_t effectsVolume = DefaultEffectsVolume;
    int32_t musicVolume = DefaultMusicVolume;
    bool muted = false;
    bool fullscreenKept = false; // the file says whether to start full screen
    bool fullscreen = false;
    int32_t cameraDistance = DefaultCameraDistance;
    bool ghost = true;           // the best climb's ghost shows during a climb
    KeyBindings keys;
};

// What reading the file gave: the settings (defaults where the file says nothing usable)
// and one line per problem, for standard error.
struct SettingsRead {
    Settings settings;
    std::vector<std::string> problems;
};

// Reads the file; a missing file is no problem. A file that cannot be read, is not a
// regular file or is too large gives the defaults and one problem line; an unknown key or a
// bad value gives that setting's default and one problem line. Never fails.
SettingsRead readSettings(const std::string& path);
// Writes the file through a temporary file beside it and a rename, making its folder when
// needed. Empty when it was written, else why not.
std::string writeSettings(const std::string& path, const Settings& settings);
// ${XDG_CONFIG_HOME:-$HOME/.config}/vertigon/settings.ini; empty when neither is set.
std::string settingsPath();
