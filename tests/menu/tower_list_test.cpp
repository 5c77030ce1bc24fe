/*
 * Tests how listTowers gathers towers from the player's folder, a list file of paths and the
 * towers folder, and how towerLine turns each entry into a line. Each fixture test works in a
 * fresh temporary folder made in SetUp and removed in TearDown, where the player's folder always
 * holds the player's own tower under data/. Helpers lay out the two files of a tower, the list
 * file, and run folders whose data link leads to a tower elsewhere. Further tests cover the best
 * time taken from the records file beside a tower, the name the title gives the current tower, and
 * how the player folder follows XDG_DATA_HOME and HOME.
 */
#include "menu/tower_list.h"

#include "climb/climb_records.h"
#include "climb/climb_timer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // following read sees the whole text; binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

// A tower of one level, its level file's text telling towers apart.
void writeTower(const fs::path& folder, const std::string& level = "1 1 1\n1 \n\n0 \n\n")
{
    // Both files make a whole tower; a folder without world.txt is listed as TowerNoWorld below.
    writeFile(folder / "world.txt", "1\n");
    writeFile(folder / "level000.map", level);
}

// A player's folder (as ${XDG_DATA_HOME}/vertigon) in a fresh temporary folder, with the
// player's own tower in it.
class TowerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vertigon-towers.XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so it needs the string's writable buffer; on
        // failure the ASSERT ends the test before root is set.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        player = root / "vertigon";
        writeTower(player / "data");
    }
    // remove_all deletes symlinks themselves rather than following them, so the links made by the
    // tests leave their targets to be removed with root.
    void TearDown() override { fs::remove_all(root); }

    std::vector<TowerEntry> list(const std::string& current = "") const
    {
        // current names the data folder being played; the empty default marks no entry as current.
        return listTowers(TowerPlaces{player.string(), current});
    }
    void writeList(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        // The list file holds one tower path per line.
        writeFile(player / TowerListFileName, text);
    }
    // A run folder as the launcher makes one for --tower: towers/KEY/data -> folder.
    void writeRunFolder(const std::string& key, const fs::path& folder) const
    {
        fs::create_directories(player / TowersFolderName / key);
        fs::create_directory_symlink(folder, player / TowersFolderName / key / "data");
    }

    fs::path root;
    fs::path player;
};

struct Listed {
    std::string name;
    TowerUse use;
};

// Reduced to name and use, so each field of each line is compared and reported on its own.
std::vector<Listed> listed(const std::vector<TowerEntry>& towers)
{
    std::vector<Listed> out;
    for (const TowerEntry& tower : towers)
        out.push_back(Listed{tower.name, tower.use});
    return out;
}

void expectListed(const std::vector<TowerEntry>& towers, const std::vector<Listed>& wanted, const char* what)
{
    const std::vector<Listed> got = listed(towers);
    // Stops on a count mismatch before the loop indexes past the shorter list.
    ASSERT_EQ(got.size(), wanted.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, wanted[i].name) << what << ", line " << i;
        EXPECT_EQ(got[i].use, wanted[i].use) << what << ", line " << i << " (" << got[i].name << ")";
    }
}

TEST_F(TowerListTest, WithoutAListFileOrTowersFolderOnlyThePlayersOwnTowerIsListed)
{
    const std::vector<TowerEntry> towers = list();
    expectListed(towers, {{"The tower", TowerUsable}}, "no list file");
    EXPECT_TRUE(towers[0].own);
    // An own tower with no records shows this text.
    EXPECT_EQ(towerLine(towers[0]), "The tower: no climb yet");
    // Even the player's own tower may be gone: listed as missing, not left out.
    fs::remove_all(player / "data");
    expectListed(list(), {{"The tower", TowerMissing}}, "own tower removed");
    // Nowhere to look (neither XDG_DATA_HOME nor HOME): nothing listed, nothing read.
    EXPECT_TRUE(listTowers(TowerPlaces{}).empty());
}

TEST_F(TowerListTest, EachListedPathIsLookedAtAndOnlyAWholeTowerIsPlayable)
{
    writeTower(root / "Castle one");
    writeTower(root / "spire");
    writeFile(root / "a file", "not a tower\n");
    fs::create_directories(root / "notes");
    writeFile(root / "notes" / "todo.txt", "a note\n");
    // A link to a path that does not exist is listed as missing, the same as the absent "gone".
    fs::create_directory_symlink(root / "nowhere", root / "dangling");
    writeList({
        (root / "Castle one").string(),
        "",                                   // an empty line: passed over
        (root / "spire").string(),
        (root / "Castle one").string(),       // the same folder again
        (root / "spire" / ".").string(),      // and again, another way
        (player / "data").string(),           // the player's own, already first
        (root / "a file").string(),
        (root / "notes").string(),
        (root / "gone").string(),
        (root / "dangling").string(),
        "relative/tower",
        std::string("ctrl\x01name"),
    });
    // The own tower comes first, then list file lines in order; the empty line and every second
    // path to an already listed folder are dropped, a relative path is named by its last part, and
    // the control character is shown as '?'.
    expectListed(list(), {{"The tower", TowerUsable},
                          {"Castle one", TowerUsable},
                          {"spire", TowerUsable},
                          {"a file", TowerNotFolder},
                          {"notes", TowerNoWorld},
                          {"gone", TowerMissing},
                          {"dangling", TowerMissing},
                          {"tower", TowerNotFolder},
                          {"ctrl?name", TowerNotFolder}},
                 "the list file");
}

TEST_F(TowerListTest, TheTowersFolderGivesItsRunFoldersTowersAndItsOwnTowers)
{
    writeTower(root / "designs" / "Lighthouse");
    writeTower(root / "designs" / "Listed too");
    writeList({(root / "designs" / "Listed too").string()});
    writeRunFolder("0a1b", root / "designs" / "Lighthouse");
    writeRunFolder("0c2d", root / "designs" / "Listed too"); // listed already
    // The link dangles, yet the entry is named after its target's last part.
    writeRunFolder("0e3f", root / "designs" / "Removed");    // its tower deleted since
    writeTower(player / TowersFolderName / "Moat");           // a tower put there by hand
    fs::create_directories(player / TowersFolderName / "empty");
    // A hidden folder here is left out of the list entirely.
    fs::create_directories(player / TowersFolderName / ".scratch");
    const std::vector<TowerEntry> towers = list();
    // The tower reached through 0c2d appears once, at its place from the list file.
    expectListed(towers, {{"The tower", TowerUsable},
                          {"Listed too", TowerUsable},
                          {"Lighthouse", TowerUsable},
                          {"Removed", TowerMissing},
                          {"Moat", TowerUsable},
                          {"empty", TowerNoWorld}},
                 "the towers folder");
    EXPECT_EQ(fs::path(towers[2].folder), root / "designs" / "Lighthouse");
    EXPECT_EQ(towerLine(towers[3]), "Removed: missing");
}

TEST_F(TowerListTest, TheBestTimeIsTheRecordsFilesForTheTowerAsItIsNow)
{
    const fs::path tower = root / "Keep";
    writeTower(tower);
    writeList({tower.string()});
    // The fingerprint the game gives the tower when it plays it, from a folder whose data/
    // leads to it.
    const fs::path run = root / "run";
    fs::create_directories(run);
    fs::create_directory_symlink(tower, run / "data");
    const fs::path before = fs::current_path();
    // The fingerprint is taken from relative data/ paths, so the working directory is changed for
    // the call and put back at once, as it is shared by the whole process.
    fs::current_path(run);
    const std::string fingerprint = towerFingerprint({"data/world.txt", "data/level000.map"});
    fs::current_path(before);
    ClimbRecords records(recordsFileBeside((tower / "world.txt").string()));
    // Of the two offers, the lower time, 83.5 seconds, is the best expected below.
    ASSERT_TRUE(records.offer(fingerprint, 83.5f, 2).saved);
    ASSERT_TRUE(records.offer(fingerprint, 95.0f, 0).saved);
    // current is given through the run folder's link while the list file names the tower folder
    // itself, yet the same entry is marked current.
    std::vector<TowerEntry> towers = list((run / "data").string());
    ASSERT_EQ(towers.size(), 2u);
    ASSERT_TRUE(towers[1].best.present);
    EXPECT_FLOAT_EQ(towers[1].best.seconds, 83.5f);
    EXPECT_TRUE(towers[1].current);
    EXPECT_FALSE(towers[0].current);
    EXPECT_EQ(towerLine(towers[1]), "Keep: best " + formatClimbTime(83.5f) + " (playing)");
    // Changed in the editor, it is another tower: no best time of its own yet.
    writeFile(tower / "level000.map", "1 1 1\n2 \n\n0 \n\n");
    towers = list();
    EXPECT_FALSE(towers[1].best.present);
    EXPECT_EQ(towerLine(towers[1]), "Keep: no climb yet");
    // A damaged records file holds nothing, and stops nothing.
    writeFile(tower / "records.txt", "tower\xff\xfe garbage\n");
    EXPECT_EQ(towerLine(list()[1]), "Keep: no climb yet");
}

TEST_F(TowerListTest, TheTitleNamesThePlayersOwnTowerAndOthersByTheirFolders)
{
    EXPECT_EQ(currentTowerName(TowerPlaces{player.string(), (player / "data").string()}), "The tower");
    EXPECT_EQ(currentTowerName(TowerPlaces{player.string(), (root / "Keep").string()}), "Keep");
    // Run from a tower's own folder (data/ a folder, not a link), as in development.
    EXPECT_EQ(currentTowerName(TowerPlaces{player.string(), (root / "work" / "data").string()}), "work");
}

struct EnvironmentCase {
    // A null pointer unsets the variable, unlike an empty string, which sets it empty.
    const char* dataHome; // nullptr: unset
    const char* home;
    const char* player;   // the player's folder wanted
};

TEST(PlayerFolder, FollowsTheLaunchersRulesForTheDataFolder)
{
    // An empty or relative XDG_DATA_HOME falls back to HOME, and with neither set the result is
    // empty.
    const EnvironmentCase cases[] = {
        {"/xdg", "/home/p", "/xdg/vertigon"},
        {nullptr, "/home/p", "/home/p/.local/share/vertigon"},
        {"", "/home/p", "/home/p/.local/share/vertigon"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/vertigon"},
        {nullptr, nullptr, ""},
    };
    const char* savedHome = getenv("HOME");
    // Copied at once, since setenv and unsetenv may invalidate the pointer getenv returned.
    const std::string homeBefore = savedHome != nullptr ? savedHome : "";
    const char* savedData = getenv("XDG_DATA_HOME");
    const std::string dataBefore = savedData != nullptr ? savedData : "";
    for (const EnvironmentCase& c : cases) {
        c.dataHome != nullptr ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
        c.home != nullptr ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(playerFolderFromEnvironment(), c.player) << (c.dataHome ? c.dataHome : "(unset)");
    }
    // Restores both variables so later tests in the same process see the environment as it was.
    savedHome != nullptr ? setenv("HOME", homeBefore.c_str(), 1) : unsetenv("HOME");
    savedData != nullptr ? setenv("XDG_DATA_HOME", dataBefore.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

} // namespace
