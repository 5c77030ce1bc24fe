#include "levels.h"

namespace content {

// Each picture is the level seen from the follow camera: row 0 is the far
// (-z) edge, column 0 the left (-x) edge. See Level::fromRows for symbols.
// Levels 14 wide have their centre (tower) cell at column 7, row 7; 16 wide
// at 8, 8; 12 wide at 6, 6. World cell (cx, cz) is column cx + width / 2.
//
// The climb starts on level 7 and goes up through 8, 9 and 10 to the goal
// on 11. Levels 0-6 catch whoever falls and lead back up to 7. Every save
// tile (S) carries its save point, so standing on one means it was taken.
std::vector<Level> designLevels() {
    std::vector<Level> levels;

    // 0, Foundation: a broad floor with a save tile in each corner and
    // four boosters.
    levels.push_back(Level::fromRows("0 foundation", {
        "................",
        ".##############.",
        ".#S##########S#.",
        ".##J########J##.",
        ".##############.",
        ".###MM####MM###.",
        ".###MM####MM###.",
        ".##############.",
        ".#######.######.",
        ".##############.",
        ".###MM####MM###.",
        ".###MM####MM###.",
        ".##############.",
        ".##J########J##.",
        ".#S##########S#.",
        ".##############.",
    }));

    // 1, Ice rink: an ice field round a hole; boosters on either side.
    levels.push_back(Level::fromRows("1 ice rink", {
        "................",
        ".##############.",
        ".##############.",
        ".##############.",
        ".###~~~~~~~~###.",
        ".###~~~~~~~~###.",
        ".###~~~~~~~~###.",
        ".###~~~..~~~###.",
        ".#J#~~~..~~~#J#.",
        ".###~~~~~~~~###.",
        ".###~~~~~~~~###.",
        ".###~~~~~~~~###.",
        ".##############.",
        ".##############.",
        ".##############.",
        "................",
    }));

    // 2, Conveyor yard: belts from both sides run into the two boosters.
    levels.push_back(Level::fromRows("2 conveyor yard", {
        "................",
        ".##############.",
        ".######J#######.",
        ".######^#######.",
        ".######^#######.",
        ".#>>>>>^<<<<<<#.",
        ".######^#######.",
        ".######^#######.",
        ".##~~~~..~~~~##.",
        ".#######v######.",
        ".#>>>>>>v<<<<<#.",
        ".#######v######.",
        ".#######v######.",
        ".#######J######.",
        ".##############.",
        "................",
    }));

    // 3, Magnet field: slow ground, rows of holes.
    levels.push_back(Level::fromRows("3 magnet field", {
        "................",
        ".##############.",
        ".#M#M#M##M#M#M#.",
        ".##############.",
        ".#.#.#.##.#.#.#.",
        ".#J############.",
        ".##MMMM..MMMM##.",
        ".##MMMM..MMMM##.",
        ".##MMMM..MMMM##.",
        ".##MMMM..MMMM##.",
        ".##############.",
        ".#.#.#.##.#.#.#.",
        ".##############.",
        ".#M#M#M###J#M#M.",
        ".##############.",
        "................",
    }));

    // 4, Rings: an outer ring round an icy inner ring whose belts lead
    // back out.
    levels.push_back(Level::fromRows("4 rings", {
        "................",
        "................",
        ".......J........",
        "..############..",
        "..############..",
        "..##........##..",
        "..##.######.##..",
        "..##.#~~~~#.##..",
        "..##<#~..~#>##..",
        "..##.#~~~~#.##J.",
        "..##.######.##..",
        "..##........##..",
        "..############..",
        "..############..",
        "................",
        "................",
    }));

    // 5, Guarded cross: a cross of floor; enemies watch from corner islands.
    levels.push_back(Level::fromRows("5 guarded cross", {
        "................",
        ".##...####...##.",
        ".E#...####...#E.",
        "......####......",
        "....J#####......",
        "....#.####......",
        ".##############.",
        ".##~~~####~~~##.",
        ".##~~~#..#~~~##.",
        ".##############.",
        "......####.#....",
        "......#####J....",
        "......####......",
        "......####......",
        "......####......",
        "................",
    }));

    // 6, Crossroads: four quarters round the tower, a save tile in each;
    // boosters lead onto the start plaza of level 7.
    levels.push_back(Level::fromRows("6 crossroads", {
        "................",
        ".######..######.",
        ".#S####..####S#.",
        ".##############.",
        ".##############.",
        ".######..######.",
        ".######..#J####.",
        ".###~~~..~~~###.",
        ".###~~~..~~~###.",
        ".######..######.",
        ".#####J..######.",
        ".##############.",
        ".##############.",
        ".#S##########S#.",
        ".##############.",
        "................",
    }));

    // 7, Start: the player lands on the plaza round the tower and sees the
    // first booster three cells up (-z); a save tile off to the right.
    levels.push_back(Level::fromRows("7 start", {
        "..............",
        "..............",
        ".....#####....",
        ".....#####....",
        "....###J###...",
        "....#######...",
        "....#######...",
        "....#######...",
        "....#####S#...",
        "....#######...",
        ".....#####....",
        "..............",
        "..............",
        "..............",
    }));

    // 8, Ice slide and the first guard: land on the save tile, slide down
    // the ice into the yard and walk left along its top row to the booster.
    // The enemy in the pen on the right follows along its edge; it gets into
    // the yard only through the magnets at the bottom, so it reaches a
    // player who strays down there.
    levels.push_back(Level::fromRows("8 ice slide", {
        "..............",
        "..............",
        "......###.....",
        "......###.....",
        "......#S#.....",
        "......###.....",
        ".......~......",
        ".......~......",
        ".......~......",
        "..#J#####.###.",
        "..#######.#E#.",
        "..#######.###.",
        "..#######.###.",
        "..#########MM.",
    }));

    // 9, Belt run: the enemy crosses the magnets below (slowly) to the
    // landing pad; leave it at once to the right, onto the belts that carry
    // you up to the booster (the belt beyond it runs back, so riders stop on
    // it) before the enemy rides them after you.
    levels.push_back(Level::fromRows("9 belt run", {
        "..............",
        "..........v...",
        "..........J...",
        "..........^...",
        "..........^...",
        "..........^...",
        "..........^...",
        "..........^...",
        "..###.....^...",
        "..#S#####>^...",
        "..###.........",
        "..MMMMMMM.....",
        "..MMMMMME.....",
        "..............",
    }));

    // 10, Gauntlet: the enemy waits in the magnet yard, whose corner joins
    // the landing pad; leave at once down the ice bridge, then ride the belt
    // left under the yard to the last booster.
    levels.push_back(Level::fromRows("10 gauntlet", {
        "..............",
        ".........###..",
        ".........#S#..",
        "....MMMMM###..",
        "....MMMM..~...",
        "....MMMM..~...",
        "....MEMM..~...",
        "..........~...",
        "..........~...",
        "..>J<<<<<<#...",
        "..............",
        "..............",
        "..............",
        "..............",
    }));

    // 11, Summit: a ring of save tiles, each with its beacon, round the
    // tower on a broad plaza: the goal shows from far away.
    levels.push_back(Level::fromRows("11 summit", {
        "............",
        ".##########.",
        ".##########.",
        ".##SSSSSS##.",
        ".##S####S##.",
        ".##S####S##.",
        ".##S####S##.",
        ".##S####S##.",
        ".##SSSSSS##.",
        ".##########.",
        ".##########.",
        "............",
    }));

    return levels;
}

}  // namespace content
