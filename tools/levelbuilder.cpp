/*
 * Turns level text rows into Level grids, checks the whole set of levels against the climb's play
 * rules, and writes each level out as a map file. Level::fromRows parses each symbol through the
 * glyph table into parallel row-major tile and item vectors, and stops the process at the first
 * bad row. validateLevels first works out where players arrive on each level: the start cell, plus
 * the cell above each booster of the level below. It then runs its checks on those arrivals using
 * a conveyor- and leap-aware flood fill, an eight-neighbour enemy walk and eight-neighbour
 * islands. Every problem found is printed and counted by a Report, and the process exits once all
 * checks have run if any were found. writeLevels should run only after validation, since it writes
 * whatever it is given.
 */
#include "levelbuilder.h"

#include "chapters.h"
#include "textfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <queue>
#include <set>

namespace content {

namespace {

// Checked against both width and depth, so the smallest accepted level is 4 by 4 cells.
constexpr int minimumLevelSide = 4;
// Zero-padded width of the level number in file names: level 7 is written as "level007.map".
constexpr int levelNumberDigits = 3;
// Walking distance, in cells, from an enemy to every spot where players arrive
// or restart: a player standing there has 6 s to look round before any enemy
// can get to it. An enemy covers 3.2 cells a second and starts chasing while
// the player still rises through its floor from the booster below (two thirds
// of a second). Magnets halve an enemy's speed, so their cells count twice.
constexpr float enemyCellsPerSecond = 3.2f;
constexpr float lookSeconds = 6.0f;
constexpr float riseSeconds = 2.0f / 3.0f;
// 3.2 * (6 + 2/3) is about 21.33 cells; an enemy whose walk to an arrival or save point is shorter
// than this is reported.
constexpr float enemyArrivalDistance = enemyCellsPerSecond * (lookSeconds + riseSeconds);
// Cost of a diagonal enemy step; a diagonal step onto a magnet costs 2.8.
constexpr float diagonalStep = 1.4f;
// The most levels of the climb from one save tile to the next.
constexpr int saveTileSpacing = 3;

// Maps one map symbol to a tile code and an item code. 'S' puts a save point on a save tile, while
// 'P' puts one on base floor; 'J' and 'E' put a booster or an enemy on base floor.
struct Glyph {
    char symbol;
    int tile;
    int item;
};

// Searched linearly by fromRows with no early exit, so if a symbol appeared twice the later entry
// would win.
constexpr Glyph glyphs[] = {
    {'.', tileNone, itemNone},          {'#', tileBase, itemNone},
    {'~', tileIce, itemNone},           {'^', tileConveyorUp, itemNone},
    {'v', tileConveyorDown, itemNone},  {'<', tileConveyorLeft, itemNone},
    {'>', tileConveyorRight, itemNone}, {'M', tileMagnet, itemNone},
    {'S', tileSave, itemSavePoint},     {'J', tileBase, itemBooster},
    {'E', tileBase, itemEnemy},         {'P', tileBase, itemSavePoint},
};

// Exits the whole process at once, so parsing stops at the first bad level instead of collecting
// problems as validateLevels does.
[[noreturn]] void failLevel(const std::string& name, const std::string& what) {
    std::fprintf(stderr, "vertigon-content: level %s: %s\n", name.c_str(), what.c_str());
    std::exit(EXIT_FAILURE);
}

// Relies on the four conveyor codes forming one contiguous range from Up to Right.
bool isConveyor(int tile) { return tile >= tileConveyorUp && tile <= tileConveyorRight; }

// Floor on which a player can stand still and jump: not a hole, ice, a belt or a magnet.
bool jumpsFrom(int tile) { return tile == tileBase || tile == tileSave; }

// The cell a conveyor pushes toward.
Cell conveyorTarget(Cell c, int tile) {
    // Up and Down move along z, which is the row index, so Up lowers it. The default case covers
    // tileConveyorRight; callers pass only conveyor tiles.
    switch (tile) {
    case tileConveyorUp: return {c.x, c.z - 1};
    case tileConveyorDown: return {c.x, c.z + 1};
    case tileConveyorLeft: return {c.x - 1, c.z};
    default: return {c.x + 1, c.z};
    }
}

// Formats a cell as "(x, z)" for problem messages.
std::string describe(Cell c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.z) + ")";
}

// A save tile says the player restarts there; only its save point makes that
// true. The message also shows while a grounded player's centre is over no
// floor and one foot is on the tile, so the tile is ringed by floor: then the
// centre is on the tile itself, over its save point, whenever it shows.
void checkSaveTiles(const Level& level, std::vector<std::string>& problems) {
    for (int z = 0; z < level.depth(); ++z) {
        for (int x = 0; x < level.width(); ++x) {
            const Cell c{x, z};
            if (level.tileAt(c) != tileSave) {
                continue;
            }
            if (level.itemAt(c) != itemSavePoint) {
                problems.push_back("save tile " + describe(c) + " has no save point");
            }
            // The 3x3 block includes the save tile itself, which is never a hole, so only its
            // eight neighbours can clear the flag.
            bool ringed = true;
            for (int dz = -1; dz <= 1; ++dz) {
                for (int dx = -1; dx <= 1; ++dx) {
                    ringed = ringed && level.tileAt({x + dx, z + dz}) != tileNone;
                }
            }
            if (!ringed) {
                problems.push_back("save tile " + describe(c) + " needs floor all round it");
            }
        }
    }
}

// Cells a walker can reach from start: floor only; conveyors carry on in
// their own direction. With leaps, a jump from floor over a one-cell hole
// onto the floor beyond counts too.
std::set<Cell> reachableFrom(const Level& level, Cell start, bool leaps = true) {
    // Breadth-first search; the returned set includes the start and every floor cell it leads to.
    std::set<Cell> seen;
    std::queue<Cell> open;
    // A start over a hole yields an empty set, so reachesBooster from it is false.
    if (level.tileAt(start) == tileNone) {
        return seen;
    }
    seen.insert(start);
    open.push(start);
    while (!open.empty()) {
        const Cell c = open.front();
        open.pop();
        const int tile = level.tileAt(c);
        std::vector<Cell> next;
        // A conveyor cell leads only to the cell it pushes toward, so the walker cannot leave it
        // sideways.
        if (isConveyor(tile)) {
            next.push_back(conveyorTarget(c, tile));
        } else {
            next = {{c.x + 1, c.z}, {c.x - 1, c.z}, {c.x, c.z + 1}, {c.x, c.z - 1}};
            // Leap targets lie two cells away, and the hole is their midpoint: from (3, 5) the
            // target (5, 5) jumps over (4, 5). A leap needs base or save floor at both ends and a
            // hole in between.
            const Cell far[] = {{c.x + 2, c.z}, {c.x - 2, c.z}, {c.x, c.z + 2}, {c.x, c.z - 2}};
            for (int i = 0; i < 4 && leaps && jumpsFrom(tile); ++i) {
                const Cell hole{(c.x + far[i].x) / 2, (c.z + far[i].z) / 2};
                if (level.tileAt(hole) == tileNone && jumpsFrom(level.tileAt(far[i]))) {
                    next.push_back(far[i]);
                }
            }
        }
        for (const Cell n : next) {
            // insert(...).second is true only for new cells, so each floor cell is queued once.
            // Holes are never added, so a belt pushing into a hole ends that path.
            if (level.tileAt(n) != tileNone && seen.insert(n).second) {
                open.push(n);
            }
        }
    }
    return seen;
}

// Passing leaps as false is how the leap lesson proves that an arrival needs a jump to get on.
bool reachesBooster(const Level& level, Cell start, bool leaps = true) {
    for (const Cell c : reachableFrom(level, start, leaps)) {
        if (level.itemAt(c) == itemBooster) {
            return true;
        }
    }
    return false;
}

// Tiles touching each other, corners included: a character standing on an
// edge overhangs it, so diagonal neighbours count as joined.
std::set<Cell> islandOf(const Level& level, Cell start) {
    // Eight-neighbour flood fill. The start is added without checking its tile.
    std::set<Cell> island{start};
    std::queue<Cell> open;
    open.push(start);
    while (!open.empty()) {
        const Cell c = open.front();
        open.pop();
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                const Cell n{c.x + dx, c.z + dz};
                if (level.tileAt(n) != tileNone && island.insert(n).second) {
                    open.push(n);
                }
            }
        }
    }
    return island;
}

// How far an enemy walks from start to every floor cell: a step to any of the
// eight neighbours, magnets counting twice.
std::map<Cell, float> enemyWalk(const Level& level, Cell start) {
    // Dijkstra's algorithm with lazy deletion; cells missing from the result cannot be reached at
    // all.
    std::map<Cell, float> distance{{start, 0.0f}};
    using Entry = std::pair<float, Cell>;
    // Ordering by greater cost makes the priority queue's top the cheapest entry.
    auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    open.push({0.0f, start});
    while (!open.empty()) {
        const auto [cost, c] = open.top();
        open.pop();
        // A cell re-queued with a lower cost leaves older, dearer entries behind; those are
        // skipped here.
        if (cost > distance[c]) {
            continue;
        }
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                const Cell n{c.x + dx, c.z + dz};
                const int tile = level.tileAt(n);
                if ((dx == 0 && dz == 0) || tile == tileNone) {
                    continue;
                }
                // The cost depends on the cell being entered: stepping onto a magnet doubles it,
                // while leaving one costs nothing extra.
                float step = dx != 0 && dz != 0 ? diagonalStep : 1.0f;
                if (tile == tileMagnet) {
                    step *= 2.0f;
                }
                const auto found = distance.find(n);
                // A neighbour is queued only when this path improves on its best known cost.
                if (found == distance.end() || cost + step < found->second) {
                    distance[n] = cost + step;
                    open.push({cost + step, n});
                }
            }
        }
    }
    return distance;
}

// Scans row by row, so cells come out ordered by z and then by x.
std::vector<Cell> cellsWithItem(const Level& level, int item) {
    std::vector<Cell> found;
    for (int z = 0; z < level.depth(); ++z) {
        for (int x = 0; x < level.width(); ++x) {
            if (level.itemAt({x, z}) == item) {
                found.push_back({x, z});
            }
        }
    }
    return found;
}

// Prints each problem to stderr and counts them, so validation can list everything before deciding
// to exit.
class Report {
public:
    void problem(const Level& level, const std::string& what) {
        std::fprintf(stderr, "vertigon-content: level %s: %s\n", level.name().c_str(), what.c_str());
        ++count;
    }
    void problem(const std::string& what) {
        std::fprintf(stderr, "vertigon-content: %s\n", what.c_str());
        ++count;
    }
    int problems() const { return count; }

private:
    int count = 0;
};

}  // namespace

// Each row is one z and each character one x. The width comes from the first row, and every other
// row must match it.
Level Level::fromRows(const std::string& name, const std::vector<std::string>& rows) {
    Level level;
    level.title = name;
    level.rowCount = static_cast<int>(rows.size());
    level.columns = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    if (level.columns < minimumLevelSide || level.rowCount < minimumLevelSide) {
        failLevel(name, "is too small");
    }
    // Even sizes keep cellAt's half-size offset exact, so cells line up with the shared tower.
    if (level.columns % 2 != 0 || level.rowCount % 2 != 0) {
        failLevel(name, "needs an even width and depth so its cells line up with the tower");
    }
    for (size_t z = 0; z < rows.size(); ++z) {
        if (static_cast<int>(rows[z].size()) != level.columns) {
            failLevel(name, "row " + std::to_string(z) + " has " + std::to_string(rows[z].size()) +
                                " cells, expected " + std::to_string(level.columns));
        }
        for (const char symbol : rows[z]) {
            const Glyph* glyph = nullptr;
            for (const Glyph& g : glyphs) {
                if (g.symbol == symbol) {
                    glyph = &g;
                }
            }
            if (!glyph) {
                failLevel(name, std::string("unknown cell symbol '") + symbol + "'");
            }
            level.tiles.push_back(glyph->tile);
            level.items.push_back(glyph->item);
        }
    }
    return level;
}

// Rounds the world position to the nearest cell relative to the level's centre, then shifts by
// half the size. With 8 columns, worldX 0 gives column 4, and worldX -cellSize gives column 3.
Cell Level::cellAt(float worldX, float worldZ) const {
    return {static_cast<int>(std::floor(worldX / cellSize + 0.5f)) + columns / 2,
            static_cast<int>(std::floor(worldZ / cellSize + 0.5f)) + rowCount / 2};
}

// Output is a header "width depth layers", then the tile layer as one line per row, a blank line,
// and the item layer in the same way. Every number is followed by a space.
std::string Level::toMapText() const {
    std::string text = std::to_string(columns) + " " + std::to_string(rowCount) + " " +
                       std::to_string(levelLayerCount) + "\n";
    for (const std::vector<int>* layer : {&tiles, &items}) {
        for (int z = 0; z < rowCount; ++z) {
            for (int x = 0; x < columns; ++x) {
                text += std::to_string((*layer)[index({x, z})]) + " ";
            }
            text += "\n";
        }
        text += "\n";
    }
    return text;
}

// For the even widths that fromRows enforces this equals cellAt(0, 0): 8 columns give column 4.
Cell startCell(const Level& level) {
    return {(level.width() + 1) / 2, (level.depth() + 1) / 2};
}

void validateLevels(const std::vector<Level>& levels) {
    Report report;
    const int levelCount = static_cast<int>(levels.size());
    // Exits at once, since everything below indexes levels[startLevel].
    if (levelCount <= startLevel) {
        report.problem("the start level " + std::to_string(startLevel) + " is missing");
        std::exit(EXIT_FAILURE);
    }

    // Where players arrive on each level: above the boosters of the level
    // below, and at the start.
    std::vector<std::vector<Cell>> arrivals(levels.size());
    // The start cell is an arrival on the start level even though no booster leads there.
    arrivals[startLevel].push_back(startCell(levels[startLevel]));
    for (int k = 0; k < levelCount; ++k) {
        const Level& level = levels[k];
        const std::vector<Cell> boosters = cellsWithItem(level, itemBooster);
        // Every level except the top needs a booster, and the top must have none.
        if (k + 1 < levelCount && boosters.empty()) {
            report.problem(level, "has no booster up to the next level");
        }
        if (k + 1 == levelCount && !boosters.empty()) {
            report.problem(level, "is the top and must not have boosters");
        }
        for (const Cell b : boosters) {
            if (level.tileAt(b) != tileBase) {
                report.problem(level, "booster " + describe(b) + " must stand on base floor");
            }
            if (k + 1 >= levelCount) {
                continue;
            }
            const Level& above = levels[k + 1];
            // The booster's world centre is mapped into the level above, so levels of different
            // sizes still line up around the tower.
            const Cell landing = above.cellAt(level.centreX(b.x), level.centreZ(b.z));
            const int tile = above.tileAt(landing);
            // A landing on a hole, ice or a belt is reported and adds no arrival, so later checks
            // skip it.
            if (tile == tileNone || tile == tileIce || isConveyor(tile)) {
                report.problem(level, "booster " + describe(b) + " lands on " +
                                          (tile == tileNone ? "a hole" : "sliding floor") +
                                          " at " + describe(landing) + " of " + above.name());
            } else {
                arrivals[k + 1].push_back(landing);
            }
        }
        // Covers every item code from itemBooster up to, but not including, itemCodeCount.
        for (int item = itemBooster; item < itemCodeCount; ++item) {
            for (const Cell c : cellsWithItem(level, item)) {
                if (level.tileAt(c) == tileNone) {
                    report.problem(level, "item over a hole at " + describe(c));
                }
            }
        }
        // Every level's tower cell must hold no item.
        const Cell tower = startCell(level);
        if (level.itemAt(tower) != itemNone) {
            report.problem(level, "the tower passes through " + describe(tower) + "; keep it free of items");
        }
    }

    const Level& start = levels[startLevel];
    const Cell startAt = startCell(start);
    // The whole 3x3 block around the start cell must be floor.
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
            const Cell c{startAt.x + dx, startAt.z + dz};
            if (start.tileAt(c) == tileNone) {
                report.problem(start, "the start area needs floor at " + describe(c));
            }
        }
    }

    for (int k = 0; k < levelCount; ++k) {
        const Level& level = levels[k];
        if (k + 1 < levelCount) {
            // Arrivals on the top level are skipped because it has no booster to reach.
            for (const Cell c : arrivals[k]) {
                if (!reachesBooster(level, c)) {
                    report.problem(level, "no way from the landing spot " + describe(c) + " to a booster");
                }
            }
        }
        // A chapter's first level shows its lesson alone.
        for (const ClimbChapter& chapter : climbChapters) {
            // Only chapters that open on this level are checked.
            if (chapter.firstLevel != k) {
                continue;
            }
            if (!cellsWithItem(level, itemEnemy).empty()) {
                report.problem(level, std::string("opens the chapter \"") + chapter.name + "\" and must have no enemy");
            }
            // For tile and item lessons, the level shows the chapter if any cell holds the
            // chapter's code in the matching layer.
            bool shown = false;
            for (int z = 0; z < level.depth(); ++z) {
                for (int x = 0; x < level.width(); ++x) {
                    shown = shown || (chapter.lesson == LessonTile && level.tileAt({x, z}) == chapter.code) ||
                            (chapter.lesson == LessonItem && level.itemAt({x, z}) == chapter.code);
                }
            }
            // A leap lesson is shown only if there is at least one arrival and no arrival can
            // reach a booster without leaping; a level with no arrivals fails this check.
            if (chapter.lesson == LessonLeap) {
                shown = !arrivals[k].empty();
                for (const Cell a : arrivals[k]) {
                    shown = shown && !reachesBooster(level, a, false);
                }
            }
            if (!shown) {
                report.problem(level, std::string("opens the chapter \"") + chapter.name + "\" but does not show it");
            }
        }
        std::vector<std::string> saveProblems;
        checkSaveTiles(level, saveProblems);
        for (const std::string& what : saveProblems) {
            report.problem(level, what);
        }
        // Enemies keep their distance from where players arrive, and on the
        // levels between the start and the top at least one of them can get
        // onto the way from an arrival to a booster.
        std::set<Cell> enemyGround;
        // Union of every cell reachable, with leaps, from any arrival on this level.
        std::set<Cell> route;
        for (const Cell a : arrivals[k]) {
            for (const Cell c : reachableFrom(level, a)) {
                route.insert(c);
            }
        }
        bool guarded = false;
        // Save points are checked too, since players restart there.
        std::vector<Cell> spots = arrivals[k];
        for (const Cell s : cellsWithItem(level, itemSavePoint)) {
            spots.push_back(s);
        }
        for (const Cell e : cellsWithItem(level, itemEnemy)) {
            const std::map<Cell, float> walk = enemyWalk(level, e);
            for (const Cell a : spots) {
                const auto found = walk.find(a);
                // Unreachable spots are not reported. For example, 15 straight steps plus 4 magnet
                // cells cost 23, which passes.
                if (found != walk.end() && found->second < enemyArrivalDistance) {
                    report.problem(level, "enemy " + describe(e) + " walks to the landing or restart spot " +
                                              describe(a) + " in " + std::to_string(found->second) +
                                              " cells; keep it " + std::to_string(enemyArrivalDistance) + " away");
                }
            }
            // Guarding uses the enemy's eight-connected island rather than its walking distance;
            // any island cell on the route counts.
            for (const Cell c : islandOf(level, e)) {
                enemyGround.insert(c);
                guarded = guarded || route.count(c) != 0;
            }
        }
        bool opensChapter = false;
        for (const ClimbChapter& chapter : climbChapters) {
            opensChapter = opensChapter || chapter.firstLevel == k;
        }
        // Applies from the second chapter's first level upward, excluding the top and any chapter
        // opener; this reads climbChapters[1], so at least two chapters are needed.
        if (k >= climbChapters[1].firstLevel && k + 1 < levelCount && !opensChapter && !guarded) {
            report.problem(level, "no enemy can reach the way to its booster");
        }
        // Levels below the start catch falling players: all their floor
        // away from the enemies leads back up.
        if (k < startLevel) {
            // Every floor cell outside all enemy islands must reach a booster. This runs one flood
            // fill per cell.
            for (int z = 0; z < level.depth(); ++z) {
                for (int x = 0; x < level.width(); ++x) {
                    const Cell c{x, z};
                    if (level.tileAt(c) != tileNone && enemyGround.count(c) == 0 &&
                        !reachesBooster(level, c)) {
                        report.problem(level, "no way up from " + describe(c));
                    }
                }
            }
        }
    }

    // Save tiles come every two or three levels of the climb.
    int lastSave = startLevel;
    // lastSave starts at the start level. With a spacing of 3 and the start at 2, a level 5 with
    // no save tile is reported because 5 - 2 = 3.
    for (int k = startLevel + 1; k < levelCount; ++k) {
        bool saves = false;
        for (int z = 0; z < levels[k].depth(); ++z) {
            for (int x = 0; x < levels[k].width(); ++x) {
                saves = saves || levels[k].tileAt({x, z}) == tileSave;
            }
        }
        if (saves) {
            lastSave = k;
        } else if (k - lastSave >= saveTileSpacing) {
            report.problem(levels[k], "comes " + std::to_string(k - lastSave) +
                                          " levels after the last save tile; keep them " +
                                          std::to_string(saveTileSpacing) + " levels apart at most");
            // Resetting lastSave here means the next report comes three levels later instead of on
            // every following level.
            lastSave = k;
        }
    }

    // The climb from the start shows every kind of tile and item.
    std::set<int> tilesSeen, itemsSeen;
    // Only levels from the start upward count; levels below it are ignored.
    for (int k = startLevel; k < levelCount; ++k) {
        for (int z = 0; z < levels[k].depth(); ++z) {
            for (int x = 0; x < levels[k].width(); ++x) {
                tilesSeen.insert(levels[k].tileAt({x, z}));
                itemsSeen.insert(levels[k].itemAt({x, z}));
            }
        }
    }
    // Every tile code from tileBase up to, but not including, tileCodeCount must appear.
    for (int tile = tileBase; tile < tileCodeCount; ++tile) {
        if (tilesSeen.count(tile) == 0) {
            report.problem("the climb never shows tile code " + std::to_string(tile));
        }
    }
    for (int item = itemBooster; item < itemCodeCount; ++item) {
        if (itemsSeen.count(item) == 0) {
            report.problem("the climb never shows item code " + std::to_string(item));
        }
    }

    // Runs after every check, so all problems are printed before the process exits.
    if (report.problems() != 0) {
        std::fprintf(stderr, "vertigon-content: %d level problems\n", report.problems());
        std::exit(EXIT_FAILURE);
    }
}

// Level k is written to the folder as level<k padded to three digits>.map, for example
// level012.map, and world.txt holds only the level count.
void writeLevels(const std::string& folder, const std::vector<Level>& levels) {
    for (size_t k = 0; k < levels.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "level%0*zu.map", levelNumberDigits, k);
        writeTextFile(folder + "/" + name, levels[k].toMapText());
    }
    writeTextFile(folder + "/world.txt", std::to_string(levels.size()) + "\n");
}

}  // namespace content
