#include "levels.h"

namespace content {

// Each picture is the level seen from the follow camera: row 0 is the far
// (-z) edge, column 0 the left (-x) edge. See Level::fromRows for symbols.
// A level W wide and D deep has its centre (tower) cell at column W / 2,
// row D / 2: world cell (cx, cz) is column cx + W / 2, row cz + D / 2. The
// levels differ in size and shape, so the climb winds round the tower.
//
// The climb starts on level 7 and goes up to the summit on 23 in five
// chapters (tools/chapters.h): each opens with a level that shows one thing
// alone with no enemy (7 the booster, 10 ice, 13 belts, 16 magnets, 19
// leaps), and the levels after it combine that with what came before, with
// an enemy on a magnet yard guarding the way. Levels 0-6 catch whoever falls
// and lead back up to 7. Every save tile (S) carries its save point, so
// standing on one means it was taken.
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

    // 8, Chapter 1 goes on. Save point walk: land on a save tile (its save point is the restart
    // place from now on) and walk the long U round the tower to the booster.
    levels.push_back(Level::fromRows("8 save walk", {
        "..........................",
        "..........................",
        "..........................",
        "..........................",
        "..........................",
        "..........................",
        "............###...........",
        "............#S###########.",
        "............#############.",
        ".......................##.",
        ".......................##.",
        ".......................##.",
        ".......................##.",
        ".......................##.",
        ".......................##.",
        ".......#J..............##.",
        ".......##..............##.",
        ".......##################.",
        ".......##################.",
        "..........................",
    }));

    // 9, The first guard: the enemy crawls down the long magnet yard (half speed) toward the
    // walk from the landing; keep walking and it arrives behind you.
    levels.push_back(Level::fromRows("9 first guard", {
        "......................",
        "............#########.",
        "............#J#######.",
        "...................##.",
        "...........#E#.....##.",
        ".........MMMMM.....##.",
        ".........MMMMM.....##.",
        ".........MMMMM.....##.",
        ".........MMMMM.....##.",
        ".........MMMMM.....##.",
        ".........MMMMM.....##.",
        ".........MMMMM.....##.",
        ".........MMMMM.....##.",
        ".....###.MMMMM.....##.",
        ".....################.",
        ".....################.",
        "......................",
        "......................",
    }));

    // 10, Chapter 2, Ice: land on a save tile, slide down a broad ice chute, walk left and slide
    // up a second one to the booster. No steering on ice, and no enemy yet.
    levels.push_back(Level::fromRows("10 ice slides", {
        "................",
        "................",
        ".........###....",
        ".###.....#S#....",
        ".#J#.....###....",
        ".###.....~~~....",
        ".~~~.....~~~....",
        ".~~~.....~~~....",
        ".~~~.....~~~....",
        ".~~~.....~~~....",
        ".~~~.....~~~....",
        ".~~~.....~~~....",
        ".###....#####...",
        ".###....#####...",
        ".###....##......",
        ".###....##......",
        ".###....##......",
        ".#########......",
        ".#########......",
        "................",
    }));

    // 11, Ice bridge: walk down past the guard's magnet yard and slide across the ice to the far
    // corridor; the guard comes down and out of its yard long after you passed. Two rows of
    // holes keep the ice from the yard, so no slide ends in it.
    levels.push_back(Level::fromRows("11 ice bridge", {
        "..................",
        "..................",
        "..###..........J#.",
        "..###....E.....##.",
        "..###...MM.....##.",
        "..##....MM.....##.",
        "..##....MM.....##.",
        "..##....MM.....##.",
        "..##....MM.....##.",
        "..##....MM.....##.",
        "..##MMMMMM.....##.",
        "..##MMMMMM.....##.",
        "..##...........##.",
        "..##.........####.",
        "..##~~~~~~~~~####.",
        "..##~~~~~~~~~####.",
        ".............####.",
        "..................",
    }));

    // 12, Ice into a booster: down the corridor past the guard's long yard, left along the walk
    // and straight on over the ice; the slide stops on a block of eight boosters, so one that
    // drifts a little up or down still ends on one, and floor rings the ice, so even a slide
    // set off diagonally stops beside them instead of falling.
    levels.push_back(Level::fromRows("12 ice into a booster", {
        "..................",
        "..................",
        "..............###.",
        "..............###.",
        "..............###.",
        ".##MMMMMMMMMMM##..",
        ".E#MMMMMMMMMMM##..",
        ".##MMMMMMMMMMM##..",
        "..............##..",
        "..............##..",
        "..............##..",
        ".######.......##..",
        ".###~~~.......##..",
        ".#JJ~~~.......##..",
        ".#JJ~~~#########..",
        ".#JJ~~~#########..",
        ".#JJ~~~...........",
        ".###~~~...........",
        ".######...........",
        "..................",
    }));

    // 13, Chapter 3, Conveyors: a loop of belts, one of each direction, from a save tile round
    // the tower to the booster beside it. No enemy.
    levels.push_back(Level::fromRows("13 belt loop", {
        "..................",
        ".###.........###..",
        ".########>>>>###..",
        ".###.........###..",
        "..^...........v...",
        "..^...........v...",
        "..^...........v...",
        "..^...........v...",
        "..^...........v...",
        "..^...........v...",
        "..^...........v...",
        ".###....###..###..",
        ".#S#....#J#<<###..",
        ".###....###..###..",
        ".###..............",
        "..................",
    }));

    // 14, Belt detour: the booster lies beyond a hole; the belts carry you the long way round,
    // while the guard crawls along the magnet yard below the landing pad to the corridor.
    levels.push_back(Level::fromRows("14 belt detour", {
        "....................",
        "....................",
        "..............#####.",
        "..>>>>>>>>>>>>#####.",
        "..##..........#####.",
        "..##.............v..",
        "..##.............v..",
        "..##.............v..",
        "..##............###.",
        "..##............#J#.",
        "..##............###.",
        "..##................",
        "..##.....###........",
        "..##########........",
        "..##.....###........",
        "..##................",
        "..##MMMMMMMM........",
        "..##MMMMMMMME.......",
    }));

    // 15, Belt onto ice: the belt throws the rider across the ice at belt speed; walk up the far
    // corridor before the guard from the yard behind the pad catches up.
    levels.push_back(Level::fromRows("15 belt and ice", {
        "....................",
        "............#######.",
        "............#######.",
        "............##...##.",
        "..####~~~...##...##.",
        "..####~~~<<<<....##.",
        "..#J##~~~........##.",
        "..####...........##.",
        ".................##.",
        ".................##.",
        ".................##.",
        ".................##.",
        "................###.",
        "................###.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................###.",
        "................#E#.",
    }));

    // 16, Chapter 4, Magnets: slow ground where no jump works; a save tile, then magnets to cross
    // to the booster. No enemy.
    levels.push_back(Level::fromRows("16 magnet walk", {
        "....................",
        "..###MMMMMMMMMMM###.",
        "..#S#MMMMMMMMMMM###.",
        "..###MMMMMMMMMMM###.",
        "................###.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "................MMM.",
        "............#######.",
        "............#J#####.",
        "............#######.",
        "....................",
        "....................",
        "....................",
        "....................",
    }));

    // 17, Magnet ledge: a narrow magnet path beside holes, the guard's long yard joined to the pad.
    levels.push_back(Level::fromRows("17 magnet ledge", {
        "..................",
        "...............#E.",
        "...............##.",
        ".###...........MM.",
        ".#J#...........MM.",
        ".###...........MM.",
        "..M............MM.",
        "..M............MM.",
        "..M............MM.",
        "..M............MM.",
        "..M............MM.",
        "..M........###.MM.",
        "..M........###.MM.",
        "..M........####MM.",
        "..##........#.....",
        "..##MMMMMMMMM.....",
        "..##..............",
        "..................",
    }));

    // 18, Belt onto magnets: the belt carries you off the pad and the magnets stop you; the guard's
    // long yard leads onto the pad, so do not linger there.
    levels.push_back(Level::fromRows("18 belt and magnets", {
        "..................",
        "..................",
        "..................",
        ".###.......MMM....",
        ".###>>>>>>>MMM....",
        ".MMM.......MMM....",
        ".MMM........M.....",
        ".MMM........M.....",
        ".MMM........M.....",
        ".MMM........MMMM..",
        ".MMM...........M..",
        ".MMM...........M..",
        ".MMM...........M..",
        ".MMM.......#####..",
        ".MMM.......#J###..",
        ".MMM..............",
        ".###..............",
        ".#E#..............",
    }));

    // 19, Chapter 5, Leaps: islands one hole apart from a save tile to the booster; Space with an
    // arrow jumps across. No enemy.
    levels.push_back(Level::fromRows("19 stepping stones", {
        "................",
        "................",
        ".....##.##.###..",
        ".....##.##.J##..",
        ".###.##.##.###..",
        ".###............",
        ".###............",
        "................",
        ".###............",
        ".###............",
        ".###............",
        "................",
        ".##.##.##.###...",
        ".##.##.##.#S#...",
        ".##.##.##.###...",
        "................",
    }));

    // 20, The only bridge: one cell wide from pad to pad, the guard crawling out of its yard behind.
    levels.push_back(Level::fromRows("20 the bridge", {
        "....................",
        "..MMMMMMMMMMMM......",
        "..#..........#......",
        "..#..........#......",
        "..#..........#......",
        ".###........###.....",
        ".###........###.....",
        ".#J#........###.....",
        ".###........MMM.....",
        "............MMM.....",
        "............MMM.....",
        "............MMM.....",
        "............MMM.....",
        "............MMM.....",
        "............MMM.....",
        "............MMM.....",
        "............MMM.....",
        "............MMM.....",
        "............###.....",
        "............#E#.....",
        "....................",
        "....................",
    }));

    // 21, Leap and ride: a save tile, a walk past the guard's yard, a leap it cannot follow and a
    // belt that ends on the booster pad.
    levels.push_back(Level::fromRows("21 leap and ride", {
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        ".###................",
        ".#S#MMMMMMMMMMM.....",
        ".###MMMMMMMMMMM#E...",
        "..##MMMMMMMMMMM.....",
        "..##................",
        "..##................",
        "..##................",
        "..##........####....",
        "..##........#J##....",
        "..##........####....",
        "..##...........^....",
        "..##...........^....",
        "...............^....",
        "..###.........###...",
        "..###>>>>>>>>>###...",
        "..............###...",
        "....................",
    }));

    // 22, The last gauntlet: the ice chute, the magnets and the guard coming after, to the last
    // booster.
    levels.push_back(Level::fromRows("22 last gauntlet", {
        "..............................",
        ".......MMMMMMMMMM###..........",
        ".......M.........###..........",
        ".......M..###....###..........",
        ".......MMM#J#....###..........",
        "..........###....~~~..........",
        ".................~~~..........",
        ".................~~~..........",
        ".................~~~..........",
        ".................~~~..........",
        ".................~~~..........",
        ".................###MMMMMMMM..",
        ".................###MMMMMMMM..",
        ".................###MMMMMMMM..",
        "..........................MM..",
        "..........................MM..",
        "..........................MM..",
        "...........................E..",
    }));

    // 23, Summit: a ring of save tiles, each with its beacon, round the tower on a broad plaza:
    // the goal shows from far away.
    levels.push_back(Level::fromRows("23 summit", {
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
