#include "levels.h"

namespace content {

// Each picture is the level seen from the follow camera: row 0 is the far
// (-z) edge, column 0 the left (-x) edge. See Level::fromRows for symbols.
// Levels 14 wide have their centre (tower) cell at column 7, row 7; 16 wide
// at 8, 8; 12 wide at 6, 6. World cell (cx, cz) is column cx + width / 2.
//
// The climb starts on level 7 and goes up through 8, 9 and 10 to the goal
// on 11. Levels 0-6 catch whoever falls and lead back up to 7.
std::vector<Level> designLevels() {
    std::vector<Level> levels;

    // 0, Foundation: a broad floor framed by save tiles, four boosters.
    levels.push_back(Level::fromRows("0 foundation", {
        "................",
        ".SSSSSSSSSSSSSS.",
        ".S############S.",
        ".S#J########J#S.",
        ".S############S.",
        ".S##MM####MM##S.",
        ".S##MM####MM##S.",
        ".S############S.",
        ".S######.#####S.",
        ".S############S.",
        ".S##MM####MM##S.",
        ".S##MM####MM##S.",
        ".S############S.",
        ".S#J########J#S.",
        ".SSSSSSSSSSSSSS.",
        "................",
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

    // 4, Rings: an outer ring of save tiles round an icy inner ring whose
    // belts lead back out.
    levels.push_back(Level::fromRows("4 rings", {
        "................",
        "................",
        ".......J........",
        "..############..",
        "..#SSSSSSSSSS#..",
        "..#S........S#..",
        "..#S.######.S#..",
        "..#S.#~~~~#.S#..",
        "..#S<#~..~#>S#..",
        "..#S.#~~~~#.S#J.",
        "..#S.######.S#..",
        "..#S........S#..",
        "..#SSSSSSSSSS#..",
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

    // 6, Crossroads: four quarters round the tower; boosters lead onto the
    // west loop and the south walk of level 7.
    levels.push_back(Level::fromRows("6 crossroads", {
        "................",
        ".######..######.",
        ".#SS###..###SS#.",
        ".#S####..####S#.",
        ".##############.",
        ".######..######.",
        ".#J####..######.",
        ".###~~~..~~~###.",
        ".###~~~..~~~###.",
        ".######..######.",
        ".######..######.",
        ".##############.",
        ".#S##########S#.",
        ".#SS####J###SS#.",
        ".##############.",
        "................",
    }));

    // 7, Start: land on the save-tile plaza, walk three cells up (-z) to the
    // booster. An enemy waits on the north-east island.
    levels.push_back(Level::fromRows("7 start", {
        "..............",
        "..........###.",
        "..........#E#.",
        ".###......###.",
        ".#.#..#J#.....",
        ".#.#...S......",
        ".#.###S#S##...",
        ".#...#####.#..",
        ".####S#S#S.#..",
        ".....#...#.#..",
        ".....#...###..",
        ".....#........",
        "..#######.....",
        "..............",
    }));

    // 8, Ice bridge: land on the save point, go left over an ice bridge, down
    // the edge, then onto the belt that runs right into the booster (the belt
    // beyond it runs back, so riders stop on the booster).
    levels.push_back(Level::fromRows("8 ice bridge", {
        "..............",
        ".#E...........",
        "..............",
        "...#..###.....",
        "...S~~#P#.....",
        "...#..###.....",
        "...#..........",
        "...#..........",
        "...#>>>>J<....",
        "...##.........",
        "...........##.",
        "...........#E.",
        "...........##.",
        "..............",
    }));

    // 9, Magnet climb: right over the save point, up through the magnets
    // onto the belt to the booster on its narrow spur; two enemy islands.
    levels.push_back(Level::fromRows("9 magnet climb", {
        "..............",
        "..........v...",
        ".....###..J...",
        ".....#E#..^...",
        ".....###..^...",
        "..........^...",
        ".........MMM..",
        ".......##MMM..",
        ".......##P#...",
        ".......###....",
        "..............",
        "..##..........",
        "..#E..........",
        "..............",
    }));

    // 10, Gauntlet: land on a save point, slide down a narrow ice bridge past
    // an enemy island, then left through magnets onto the belt to the last
    // booster; enemies on three islands.
    levels.push_back(Level::fromRows("10 gauntlet", {
        "..............",
        ".........###..",
        ".........#P#..",
        "..........#...",
        "..###..##.~...",
        "..#E#..E#.~...",
        "..###..##.~...",
        "..........#...",
        "..........S...",
        "..>J<<<<MM#...",
        "..............",
        "....###.......",
        "....#E#.......",
        "..............",
    }));

    // 11, Summit: a plaza of save-tile rings with a beacon in each corner.
    levels.push_back(Level::fromRows("11 summit", {
        "............",
        ".P########P.",
        ".#SSSSSSSS#.",
        ".#S######S#.",
        ".#S#SSSS#S#.",
        ".#S#S##S#S#.",
        ".#S#S##S#S#.",
        ".#S#SSSS#S#.",
        ".#S######S#.",
        ".#SSSSSSSS#.",
        ".P########P.",
        "............",
    }));

    return levels;
}

}  // namespace content
