// F9 in the editor: a tower with unsaved edits is not exported (the files would not hold
// them); a saved one is written as a tower file to the home folder, after the tower check,
// held back once when the check finds problems, and never over an earlier file.

#include "app/shell_fixture.h"

#include "towerfile/tower_file_reader.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

using namespace shell_test;
namespace fs = std::filesystem;

namespace {
class TowerExportKeyTest : public ShellTest {
protected:
    void SetUp() override
    {
        home = fs::path(dir.path()) / "home";
        fs::create_directories(home);
        const char* old = getenv("HOME");
        hadHome = old != nullptr;
        oldHome = hadHome ? old : "";
        setenv("HOME", home.c_str(), 1);
        start(plainTower());
        reach(StateEditor);
    }
    void TearDown() override { hadHome ? setenv("HOME", oldHome.c_str(), 1) : unsetenv("HOME"); }

    const std::string& notice() const { return harness->game().editor->notice.text(); }

    fs::path home;
    bool hadHome = false;
    std::string oldHome;
};
}

TEST_F(TowerExportKeyTest, UnsavedEditsFirstThenATowerFileInTheHomeFolderEachTimeANewOne)
{
    Editor& editor = *game().editor;
    ASSERT_TRUE(editor.editCell(0, 0, LayerTiles, TileNone));
    h().press(SDLK_F9);
    EXPECT_EQ(notice().rfind("NOT EXPORTED: the tower has unsaved edits", 0), 0u) << notice();
    EXPECT_TRUE(fs::is_empty(home));

    h().press(SDLK_s, Ctrl);
    h().press(SDLK_F9);
    const fs::path file = home / "my tower.vtower";
    if (!fs::exists(file)) {
        // Problems found: said, and the same key again exports the tower as it is.
        EXPECT_EQ(notice().rfind("NOT EXPORTED: the tower check finds", 0), 0u) << notice();
        EXPECT_NE(notice().find("F9 again"), std::string::npos) << notice();
        h().press(SDLK_F9);
    }
    ASSERT_TRUE(fs::is_regular_file(file)) << notice();
    EXPECT_EQ(notice().rfind("EXPORTED: ", 0), 0u) << notice();
    h().frame();

    const fs::path unpacked = fs::path(dir.path()) / "unpacked";
    fs::create_directories(unpacked);
    const TowerFileContents contents = unpackTowerFile(file.string(), unpacked.string());
    ASSERT_TRUE(contents.read) << contents.why;
    EXPECT_EQ(contents.manifest.name, "my tower");
    EXPECT_TRUE(fs::is_regular_file(unpacked / "level007.map"));

    h().press(SDLK_F9);
    if (!fs::exists(home / "my tower-2.vtower"))
        h().press(SDLK_F9);
    EXPECT_TRUE(fs::is_regular_file(home / "my tower-2.vtower")) << notice();
}
