/*
 * Moves level files between the generated data folder and a folder of levels edited in the game's
 * editor. applyEditedLevels runs after the designs are written and copies the edited files over
 * them. takeEditedLevels goes the other way and keeps only files that differ from their designs.
 * Both read the level count from the first integer in world.txt. Filesystem errors go into an
 * error_code rather than throwing.
 */
#include "editedlevels.h"

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace content {

namespace {

bool isLevelFile(const std::string& name) {
    // Requiring more than 9 characters refuses "level.map" itself, while "level007.map" passes.
    return name.size() > 9 && name.rfind("level", 0) == 0 && name.substr(name.size() - 4) == ".map";
}

std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int levelCountIn(const fs::path& worldFile) {
    std::ifstream file(worldFile);
    int count = -1;
    file >> count;
    // Returns -1 when the file is missing or does not start with an integer.
    return file ? count : -1;
}

std::string levelName(int k) {
    char name[32];
    // k = 7 gives "level007.map"; larger numbers just grow, as in "level1234.map".
    std::snprintf(name, sizeof name, "level%03d.map", k);
    return name;
}

}  // namespace

std::string editedLevelsFolder() {
#ifdef VERTIGON_TOOLS_SOURCE_DIR
    return std::string(VERTIGON_TOOLS_SOURCE_DIR) + "/edited-levels";
#else
    return "tools/edited-levels";
#endif
}

int applyEditedLevels(const std::string& folder, const std::string& edited) {
    std::error_code error;
    if (!fs::is_directory(edited, error))
        return 0;
    int taken = 0;
    for (const auto& entry : fs::directory_iterator(edited, error)) {
        const std::string name = entry.path().filename().string();
        if (!isLevelFile(name) && name != "world.txt")
            continue;
        fs::copy_file(entry.path(), fs::path(folder) / name, fs::copy_options::overwrite_existing, error);
        // Counts only level files, not world.txt.
        taken += isLevelFile(name) ? 1 : 0;
    }
    // Levels the editor removed are not left behind as files nobody reads.
    const int count = levelCountIn(fs::path(folder) / "world.txt");
    // Removes levelN.map from the count upward until the first number with no file; a count of -1
    // skips the loop.
    for (int k = count; count >= 0 && fs::exists(fs::path(folder) / levelName(k), error); ++k)
        fs::remove(fs::path(folder) / levelName(k), error);
    return taken;
}

int takeEditedLevels(const std::string& data, const std::vector<Level>& designs, const std::string& edited) {
    const int count = levelCountIn(fs::path(data) / "world.txt");
    if (count < 0)
        return -1;
    std::error_code error;
    fs::create_directories(edited, error);
    const std::string designedCount = std::to_string(designs.size()) + "\n";
    const fs::path editedWorld = fs::path(edited) / "world.txt";
    // When world.txt holds just the designed count, for example "20\n" with 20 designs, any edited
    // world.txt is removed.
    if (readText(fs::path(data) / "world.txt") != designedCount)
        fs::copy_file(fs::path(data) / "world.txt", editedWorld, fs::copy_options::overwrite_existing, error);
    else
        fs::remove(editedWorld, error);
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        const fs::path file = fs::path(data) / levelName(k);
        const fs::path copy = fs::path(edited) / levelName(k);
        // A level counts as designed only if a design exists for its number and the file matches
        // that design's map text exactly.
        const bool designed = k < static_cast<int>(designs.size()) &&
                              readText(file) == designs[static_cast<size_t>(k)].toMapText();
        if (designed) {
            fs::remove(copy, error);
        } else {
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing, error);
            ++kept;
        }
    }
    // Edited files past the count belong to levels removed since.
    for (int k = count; fs::exists(fs::path(edited) / levelName(k), error); ++k)
        fs::remove(fs::path(edited) / levelName(k), error);
    return kept;
}

}  // namespace content
