// A tower passed on as a tower file plays like any other: a designer's new tower is exported,
// taken in under a fresh home folder, climbed to its summit by the real game's frame update
// along the route the tower check finds, and its best time is kept with the imported tower,
// apart from the player's own copy of the shipped tower.

#include "check/tower_reader.h"
#include "climb/climb_records.h"
#include "climb/summit.h"
#include "menu/tower_list.h"
#include "support/climb_pilot.h"
#include "support/game_harness.h"
#include "support/temp_data.h"
#include "towerfile/tower_export.h"
#include "towerfile/tower_import.h"
#include "towerfile/tower_places.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {
const std::string ShippedTower = std::string(VERTIGON_SOURCE_DIR) + "/data";
// The new tower the launcher makes: nine levels of 16 by 16 cells, a floor of 5 by 5 under
// the start on level 7 with a booster at the middle of its east edge, and the same floor on
// the top level 8.
constexpr int TowerLevels = 9;
constexpr int LevelCells = 16;
constexpr int StartLevel = 7;
constexpr int FloorCells = 5;

std::string newTowerLevel(int level)
{
    const int first = LevelCells / 2 - FloorCells / 2;
    const int last = first + FloorCells - 1;
    const bool floored = level == StartLevel || level == StartLevel + 1;
    std::ostringstream text;
    text << LevelCells << " " << LevelCells << " 2\n";
    for (int layer = 0; layer < 2; ++layer) {
        for (int row = 0; row < LevelCells; ++row) {
            for (int column = 0; column < LevelCells; ++column) {
                const bool onFloor = floored && row >= first && row <= last && column >= first && column <= last;
                const bool booster = level == StartLevel && row == first + FloorCells / 2 && column == last;
                text << (layer == 0 ? (onFloor ? 1 : 0) : (booster ? 1 : 0)) << " ";
            }
            text << "\n";
        }
        text << "\n";
    }
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// HOME for the test's run, and the XDG variable unset, put back when it goes.
class HomeFolder {
public:
    explicit HomeFolder(const std::string& folder)
    {
        keepVariable("HOME", home, hadHome);
        keepVariable("XDG_DATA_HOME", dataHome, hadDataHome);
        setenv("HOME", folder.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    ~HomeFolder()
    {
        restore("HOME", home, hadHome);
        restore("XDG_DATA_HOME", dataHome, hadDataHome);
    }

private:
    static void keepVariable(const char* name, std::string& value, bool& had)
    {
        const char* now = std::getenv(name);
        had = now != nullptr;
        value = had ? now : "";
    }
    static void restore(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
    std::string home, dataHome;
    bool hadHome = false, hadDataHome = false;
};
}

TEST(TowerFileRoundTrip, AnImportedTowerIsClimbedToItsSummitAndKeepsItsOwnRecords)
{
    TempDataDir dir;
    const fs::path root = dir.path();
    const HomeFolder home((root / "home").string());
    const fs::path player = playerFolderFromEnvironment();
    ASSERT_EQ(player, root / "home/.local/share/vertigon");
    // The player's own tower, a copy of the shipped one, as the launcher keeps it.
    fs::create_directories(player);
    fs::copy(ShippedTower, player / "data", fs::copy_options::recursive);

    // The designer's tower, elsewhere, with a texture of its own.
    const fs::path made = root / "designer/lookout";
    writeFile(made / "world.txt", std::to_string(TowerLevels) + "\n");
    for (int k = 0; k < TowerLevels; ++k)
        writeFile(made / World::levelFileBeside("world.txt", k), newTowerLevel(k));
    fs::copy_file(ShippedTower + "/beacon.png", made / "lookout-sign.png");
    // As the launcher makes a new tower: every shipped asset a link (the chapters aside).
    for (const fs::directory_entry& shipped : fs::directory_iterator(ShippedTower)) {
        const std::string name = shipped.path().filename().string();
        if (!fs::exists(made / name) && name != "chapters.txt" && name != "records.txt")
            fs::create_symlink(shipped.path(), made / name);
    }
    const fs::path file = root / "designer/lookout.vtower";
    TowerExportRequest request;
    request.folder = made.string();
    request.file = file.string();
    request.shippedFolder = ShippedTower;
    request.name = "Lookout";
    request.author = "A Designer";
    const TowerExportResult exported = exportTower(request);
    ASSERT_TRUE(exported.exported) << exported.line;

    const TowerImportResult imported = importTower(file.string(), importedTowersFolder(), ShippedTower);
    ASSERT_TRUE(imported.imported) << imported.line;
    EXPECT_EQ(imported.folder, (player / "towers/Lookout").string());
    EXPECT_TRUE(imported.readable);
    EXPECT_EQ(imported.problems, 0) << imported.line;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(player / "towers/Lookout/lookout-sign.png")));

    // Played as the launcher plays a tower of the player's choosing: data/ a link to it.
    fs::remove_all(root / "data");
    fs::create_directory_symlink(imported.folder, root / "data");
    const TowerCheck check = checkTowerFolder("data");
    ASSERT_TRUE(check.sound());
    ASSERT_FALSE(check.route.empty());

    {
        GameHarness h;
        ASSERT_TRUE(h.started());
        Game& game = h.game();
        ASSERT_EQ(game.world->levelCount(), TowerLevels);
        ClimbPilot pilot(h, GameHarness::DefaultStep);
        ASSERT_TRUE(pilot.fly(check.route)) << pilot.failure();
        h.frames(2);
        EXPECT_EQ(game.state, StateSummit);
        EXPECT_TRUE(game.summit->timer().stopped());
    }

    // The best time is the imported tower's, in its own records file; the player's own tower
    // has none.
    const fs::path records = fs::path(imported.folder) / "records.txt";
    ASSERT_TRUE(fs::is_regular_file(records));
    EXPECT_TRUE(ClimbRecords(records.string()).best(towerFolderFingerprint(imported.folder)).present);
    EXPECT_FALSE(fs::exists(player / "data/records.txt"));
    TowerPlaces places;
    places.playerFolder = player.string();
    places.currentTower = imported.folder;
    bool listed = false;
    for (const TowerEntry& tower : listTowers(places)) {
        if (tower.own) {
            EXPECT_FALSE(tower.best.present);
        }
        if (tower.folder == imported.folder) {
            listed = true;
            EXPECT_EQ(tower.name, "Lookout");
            EXPECT_TRUE(tower.best.present);
        }
    }
    EXPECT_TRUE(listed);
}
