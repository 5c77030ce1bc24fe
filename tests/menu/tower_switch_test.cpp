/*
 * Tests two launcher helpers. launcherArguments builds the argument list that starts the launcher
 * again on another tower, from a preset and a TowerSwitch. launcherFromEnvironment takes the
 * launcher path from LauncherVariable only when it names an absolute path to an executable file.
 * The environment test saves the variable and restores it at the end, because its cases overwrite
 * it.
 */
#include "menu/tower_switch.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(TowerSwitchArguments, ChooseTheSameProgramAndTheTowerAsOneArgument)
{
    // The brace order in the cases below is {true, tower, edit}: the third field picks --edit over
    // --climb.
    struct Case {
        Preset preset;
        TowerSwitch change;
        std::vector<std::string> wanted;
    };
    // The expected order is the launcher path, then the preset's flags (none for PresetStandard),
    // then --tower=... only for a non-empty tower, then --climb or --edit. A tower holding spaces
    // and shell characters stays one argument, unquoted.
    const Case cases[] = {
        {PresetStandard, {true, "", false}, {"/l", "--climb"}},
        {PresetWindowed, {true, "/t/My tower", false}, {"/l", "--windowed", "--tower=/t/My tower", "--climb"}},
        {PresetWindowedBasic, {true, "/t/-x; rm -rf ~", true},
         {"/l", "--windowed", "--basic", "--tower=/t/-x; rm -rf ~", "--edit"}},
        {PresetWide, {true, "", true}, {"/l", "--wide", "--edit"}},
        {PresetBasic, {true, "/t", false}, {"/l", "--basic", "--tower=/t", "--climb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launcherArguments("/l", c.preset, c.change), c.wanted) << c.change.tower;
}

TEST(TowerSwitchLauncher, OnlyAnAbsolutePathToAnExecutableFileIsTaken)
{
    // The value is copied at once, because a later setenv may overwrite the string getenv
    // returned.
    const char* saved = getenv(LauncherVariable);
    const std::string before = saved != nullptr ? saved : "";
    const std::string shell = "/bin/sh";
    // A file nobody may run.
    std::string plain = (fs::temp_directory_path() / "vertigon-plain.XXXXXX").string();
    // mkstemp fills in the XXXXXX in place, hence the writable buffer; the descriptor is only
    // needed to create the file.
    const int fd = mkstemp(plain.data());
    ASSERT_GE(fd, 0);
    close(fd);
    // No execute bit at all, so the file exists but cannot be run.
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Unset, empty, relative, missing, not executable and a directory are all refused; only
    // /bin/sh is taken, unchanged.
    const struct {
        const char* value;
        std::string wanted;
    } cases[] = {
        {nullptr, ""}, {"", ""}, {"bin/sh", ""}, {"/nowhere/vertigon", ""}, {plain.c_str(), ""}, {"/tmp", ""}, {"/bin/sh", shell},
    };
    for (const auto& c : cases) {
        // nullptr stands for an unset variable, which is a different case from an empty one.
        c.value != nullptr ? setenv(LauncherVariable, c.value, 1) : unsetenv(LauncherVariable);
        EXPECT_EQ(launcherFromEnvironment(), c.wanted) << (c.value ? c.value : "(unset)");
    }
    saved != nullptr ? setenv(LauncherVariable, before.c_str(), 1) : unsetenv(LauncherVariable);
    fs::remove(plain);
}

} // namespace
