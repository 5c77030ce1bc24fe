/*
 * Loads and saves the player's options as an INI file, and finds where that file lives.
 * readSettings checks the path with stat, reads it through the bounded regular-file reader and
 * hands each entry to handleEntry via the INI parser. Any bad entry is noted in problems and
 * leaves its default in place. writeSettings rebuilds the whole file from a Settings and replaces
 * the old one. settingsPath chooses the file from the environment.
 */
#include "menu/settings.h"

#include "assets/regular_file.h"
#include "world/level_saver.h"

#include <ini.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {
const char* const SoundSection = "sound";
const char* const DisplaySection = "display";
const char* const KeysSection = "keys";

// Carries the result and the file's path through the parser's untyped user pointer, so each
// entry's problem can name the file.
struct Reading {
    SettingsRead* result;
    const std::string* path;
};

void problem(Reading& reading, const std::string& what)
{
    reading.result->problems.push_back(*reading.path + ": " + what);
}

// Only whole base-10 text within [low, high] is accepted: "7" passes, while "7x" (end not at
// '\0'), "" (end == text) and out-of-range values fail and leave `out` untouched, so the default
// stays.
bool readNumber(const char* text, int32_t low, int32_t high, int32_t& out)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < low || value > high)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Matching is exact and case-sensitive, so "Yes" or " yes" is a bad value and `out` keeps its
// default.
bool readYesNo(const char* text, bool& out)
{
    if (std::strcmp(text, "yes") == 0 || std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0)
        out = true;
    else if (std::strcmp(text, "no") == 0 || std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0)
        out = false;
    else
        return false;
    return true;
}

int handleEntry(void* user, const char* section, const char* name, const char* value)
{
    Reading& reading = *static_cast<Reading*>(user);
    Settings& s = reading.result->settings;
    const std::string sec = section;
    const std::string key = name;
    bool known = true;
    bool good = true;
    // For fullscreen, fullscreenKept records whether the file gave a valid value; only then is the
    // line written back.
    if (sec == SoundSection && key == "effects")
        good = readNumber(value, 0, SettingsVolumeSteps, s.effectsVolume);
    else if (sec == SoundSection && key == "music")
        good = readNumber(value, 0, SettingsVolumeSteps, s.musicVolume);
    else if (sec == SoundSection && key == "mute")
        good = readYesNo(value, s.muted);
    else if (sec == DisplaySection && key == "fullscreen")
        good = s.fullscreenKept = readYesNo(value, s.fullscreen);
    else if (sec == DisplaySection && key == "camera")
        good = readNumber(value, 1, CameraDistanceSteps, s.cameraDistance);
    else if (sec == DisplaySection && key == "ghost")
        good = readYesNo(value, s.ghost);
    else if (sec == KeysSection) {
        // A keys entry counts as known only when its name matches an action name, and setKeysText
        // decides whether its value is good.
        known = false;
        for (int32_t a = 0; a < KeyActionCount; ++a)
            if (key == KeyBindings::actionName(static_cast<KeyAction>(a))) {
                known = true;
                good = s.keys.setKeysText(static_cast<KeyAction>(a), value);
            }
    } else
        known = false;
    if (!known)
        problem(reading, "unknown setting [" + sec + "] " + key + ", left out");
    else if (!good)
        problem(reading, "bad value '" + std::string(value) + "' for [" + sec + "] " + key + ", the default is used");
    return 1; // go on: one bad line spoils only itself
}

const char* yesNo(bool value)
{
    return value ? "yes" : "no";
}
}

SettingsRead readSettings(const std::string& path)
{
    SettingsRead result;
    struct stat info {};
    // An empty path, or a file that does not exist yet, means the defaults with no problem. Other
    // stat failures are reported.
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        if (!path.empty() && errno != ENOENT)
            result.problems.push_back(path + ": " + std::strerror(errno) + "; the default options are used");
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.problems.push_back(path + ": not a file; the default options are used");
        return result;
    }
    // The size check here avoids reading a huge file. The bounded read below limits it again.
    if (info.st_size > MaxSettingsBytes) {
        result.problems.push_back(path + ": larger than " + std::to_string(MaxSettingsBytes) +
                                  " bytes, not read; the default options are used");
        return result;
    }
    // Read through the bounded reader: the file may have become a pipe since the look above.
    const FileRead read = readRegularFile(path, MaxSettingsBytes);
    if (!read.read) {
        result.problems.push_back(path + ": " + read.reason + "; the default options are used");
        return result;
    }
    Reading reading{&result, &path};
    const int status = ini_parse_string(read.contents.c_str(), handleEntry, &reading);
    // The parser returns the number of the first line it could not parse, so later bad lines go
    // unreported.
    if (status > 0)
        problem(reading, "line " + std::to_string(status) + " is no setting, left out");
    return result;
}

std::string writeSettings(const std::string& path, const Settings& s)
{
    if (path.empty())
        return "no settings folder (neither XDG_CONFIG_HOME nor HOME is set)";
    std::error_code error;
    const std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        return target.parent_path().string() + ": " + error.message();
    std::ostringstream out;
    out << "# Vertigon's options, written by the game's options page.\n"
        << "[" << SoundSection << "]\n"
        << "effects = " << s.effectsVolume << "\n"
        << "music = " << s.musicVolume << "\n"
        << "mute = " << yesNo(s.muted) << "\n"
        << "\n[" << DisplaySection << "]\n";
    // When the file gave no valid fullscreen value, none is written, so the program's own choice
    // keeps applying on later runs.
    if (s.fullscreenKept)
        out << "fullscreen = " << yesNo(s.fullscreen) << "\n";
    out << "camera = " << s.cameraDistance << "\n"
        << "ghost = " << yesNo(s.ghost) << "\n"
        << "\n[" << KeysSection << "]\n";
    for (int32_t a = 0; a < KeyActionCount; ++a)
        out << KeyBindings::actionName(static_cast<KeyAction>(a)) << " = "
            << s.keys.keysText(static_cast<KeyAction>(a)) << "\n";
    // Written whole beside the file and renamed over it, as the levels are; a write cut off
    // before its rename left its temporary file, which goes first.
    removeLeftoverTemporaries({path});
    // An empty failure means the replacement succeeded, and then the whole result is empty too.
    const std::string failure = replaceFileContents(path, out.str());
    return failure.empty() ? "" : path + ": " + failure;
}

std::string settingsPath()
{
    // The XDG rules: an empty or relative XDG_CONFIG_HOME is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // For example, with no usable XDG_CONFIG_HOME and HOME=/h, the file is
    // /h/.config/vertigon/settings.ini.
    if (config != nullptr && config[0] == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        folder = std::string(home) + "/.config";
    else
        return "";
    return folder + "/vertigon/settings.ini";
}
