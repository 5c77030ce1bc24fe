// The game programs' tower file commands: what the command line must hold, and their exit
// statuses.

#include "towerfile/tower_file_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Prepends a program name as the first argument, so each test lists only what follows it, and
// hands the count and pointer array to the command as main would get them.
int run(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "vertigon");
    return runTowerFileCommand(static_cast<int>(arguments.size()), arguments.data());
}
}

// With no arguments or an unrelated option the result is NoTowerFileCommand, so the game goes on
// as usual. An export needs exactly a folder and a file, an import exactly one file with no
// --force, and the two commands given together are bad usage.
TEST(TowerFileCommand, OnlyATowerFileCommandIsTakenAndAWrongOneIsBadUsage)
{
    EXPECT_EQ(run({}), NoTowerFileCommand);
    EXPECT_EQ(run({"--climb"}), NoTowerFileCommand);
    EXPECT_EQ(run({"--export-tower"}), TowerFileBadUsage);
    EXPECT_EQ(run({"--export-tower", "data"}), TowerFileBadUsage);
    EXPECT_EQ(run({"--export-tower", "data", "a.vtower", "b.vtower"}), TowerFileBadUsage);
    EXPECT_EQ(run({"--import"}), TowerFileBadUsage);
    EXPECT_EQ(run({"--import", "a.vtower", "--force"}), TowerFileBadUsage);
    EXPECT_EQ(run({"--import", "a.vtower", "--export-tower", "data", "b.vtower"}), TowerFileBadUsage);
}

// A missing folder is refused rather than reported as bad usage, and --force does not change that.
TEST(TowerFileCommand, AFolderThatIsNoTowerIsRefused)
{
    EXPECT_EQ(run({"--export-tower", "/nonexistent/tower", "/nonexistent/tower.vtower"}), TowerFileRefused);
    EXPECT_EQ(run({"--export-tower", "/nonexistent/tower", "/nonexistent/tower.vtower", "--force"}),
              TowerFileRefused);
}
