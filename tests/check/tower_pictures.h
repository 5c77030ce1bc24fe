#pragma once

// Small towers drawn as the level designer sees them, for the tower check's tests.

#include "support/temp_data.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace check_tests {

// One level: one string per row, row 0 first.
//   .  hole     #  floor    ~  ice      M  magnet   S  save tile
//   >  conveyor toward +x   J  booster on floor     m  booster on a magnet
//   $  save tile with a save point                  E  enemy on floor    x  enemy over a hole
using Picture = std::vector<std::string>;
using Pictures = std::vector<Picture>;

inline std::string levelFromPicture(const Picture& rows)
{
    struct Glyph {
        int tile, item;
    };
    const std::map<char, Glyph> glyphs{
        {'.', {0, 0}}, {'#', {1, 0}}, {'~', {2, 0}}, {'>', {6, 0}}, {'M', {7, 0}}, {'S', {8, 0}},
        {'J', {1, 1}}, {'m', {7, 1}}, {'$', {8, 3}}, {'E', {1, 2}}, {'x', {0, 2}},
    };
    const size_t width = rows.front().size();
    std::string tiles, items;
    for (const std::string& row : rows) {
        for (const char symbol : row) {
            const Glyph g = glyphs.at(symbol);
            tiles += std::to_string(g.tile) + " ";
            items += std::to_string(g.item) + " ";
        }
        tiles += "\n";
        items += "\n";
    }
    return std::to_string(width) + " " + std::to_string(rows.size()) + " 2\n" + tiles + "\n" + items + "\n";
}

// Levels 0-6 are empty; level 7 is `seven` and level 8, the top, is all floor as wide and
// deep as level 7. The game's start, (0, 3800, 0), lies above level 7's cell
// ((width + 1) / 2, (depth + 1) / 2), rounded down.
inline Pictures towerOver(const Picture& seven)
{
    const Picture empty{"..", ".."};
    Pictures levels(7, empty);
    levels.push_back(seven);
    levels.push_back(Picture(seven.size(), std::string(seven.front().size(), '#')));
    return levels;
}

// The player lands on level 7 at (6, 4), walks to the booster at (6, 0) and rises to
// level 8, the top.
inline Pictures soundTower()
{
    return towerOver({
        "...###J.....",
        "...####.....",
        "...####.....",
        "...####.....",
        "...####.....",
        "...##$#.....",
        "............",
        "............",
    });
}

// A guard on the far end of a magnet yard that joins the start's landing pad at (10, 4):
// chasing a player who stands still there, it catches it a little under 5 s after it lands.
inline Pictures guardedStartTower()
{
    return towerOver({
        "....................",
        "....................",
        "........J##.........",
        "........###.........",
        "........###MMMMMMM#E",
        "........###.........",
        "....................",
        "....................",
    });
}

// The tower with one cell of one level drawn anew.
inline Pictures withCell(Pictures levels, size_t level, size_t row, size_t column, char glyph)
{
    levels[level][row][column] = glyph;
    return levels;
}

inline const char* const MeshFiles[] = {"basetile", "icetile", "uptile",       "downtile",  "lefttile",
                                        "righttile", "magtile", "savetile",     "jump",      "evilguy",
                                        "towersection", "blobbyguy", "savep"};

// Writes a tower into folder (relative to the temporary folder): world file, levels and
// empty meshes.
inline void writeTower(const testing_support::TempDataDir& dir, const std::string& folder, const Pictures& pictures)
{
    dir.write(folder + "/world.txt", std::to_string(pictures.size()) + "\n");
    for (size_t k = 0; k < pictures.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/level%03zu.map", k);
        dir.write(folder + name, levelFromPicture(pictures[k]));
    }
    for (const char* mesh : MeshFiles)
        dir.write(folder + "/" + mesh + ".msh", "0\n");
}

} // namespace check_tests
