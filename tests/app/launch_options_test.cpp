/*
 * Checks how parseLaunchOptions reads a command line and what launchUsage lists. Each case puts a
 * program name before its arguments, parses them and compares the climb, help, edit, replay and
 * notice results with the expected ones. Errors are matched by substring, so a case fixes only the
 * quoted argument or phrase that the refusal must name.
 */
#include "app/launch_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionsCase {
    std::vector<const char*> arguments; // after the program's name
    bool climb;
    bool help;
    const char* error; // what the refusal names; "" for none
    const char* replay = ""; // the file --replay names
};

// Repeats are taken. A bare word, or an option given a value it does not take, is refused by name.
// --replay takes the next argument as its file even when that argument reads as an option. An
// empty file is refused, whether given apart or after '='.
const OptionsCase Cases[] = {
    {{}, false, false, ""},
    {{"--climb"}, true, false, ""},
    {{"--climb", "--climb"}, true, false, ""},
    {{"--help"}, false, true, ""},
    {{"-h", "--climb"}, true, true, ""},
    {{"--clim"}, false, false, "'--clim'"},
    {{"--climb", "level007.map"}, true, false, "'level007.map'"},
    {{"--climb=yes"}, false, false, "'--climb=yes'"},
    {{""}, false, false, "''"},
    {{"--replay", "best.replay"}, false, false, "", "best.replay"},
    {{"--replay=my climb.replay"}, false, false, "", "my climb.replay"},
    {{"--replay", "--climb"}, false, false, "", "--climb"},
    {{"--replay"}, false, false, "'--replay' needs a file"},
    {{"--replay", ""}, false, false, "'--replay' needs a file"},
    {{"--replay="}, false, false, "'--replay='"},
};

TEST(LaunchOptions, OnlyClimbReplayAndHelpAreTaken)
{
    for (const OptionsCase& c : Cases) {
        std::vector<const char*> argv = {"vertigon"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const LaunchOptions options = parseLaunchOptions(static_cast<int>(argv.size()), argv.data());
        // Labels failures with the first argument, or "(none)" for an empty command line.
        const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(options.climb, c.climb) << what;
        EXPECT_EQ(options.help, c.help) << what;
        EXPECT_EQ(options.replay, c.replay) << what;
        // An empty expected error demands no error at all; otherwise the expected text need only
        // appear somewhere in the message.
        if (std::string(c.error).empty())
            EXPECT_EQ(options.error, "") << what;
        else
            EXPECT_NE(options.error.find(c.error), std::string::npos) << what << ": " << options.error;
    }
    // The usage text must mention the options, with --replay shown taking its FILE.
    EXPECT_NE(launchUsage("vertigon-windowed").find("--climb"), std::string::npos);
    EXPECT_NE(launchUsage("vertigon-windowed").find("--replay FILE"), std::string::npos);
}

// --edit, which the launcher hands on when a tower is chosen for editing.
TEST(LaunchOptions, EditOpensTheEditorAndIsRefusedMisspelt)
{
    const struct {
        std::vector<const char*> arguments;
        bool edit;
        const char* error;
    } cases[] = {
        {{"--edit"}, true, ""},
        {{"--climb", "--edit"}, true, ""},
        {{"--climb"}, false, ""},
        {{"--edit=yes"}, false, "'--edit=yes'"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"vertigon"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const LaunchOptions options = parseLaunchOptions(static_cast<int>(argv.size()), argv.data());
        // Every case here has at least one argument, so back() names the one under test.
        EXPECT_EQ(options.edit, c.edit) << c.arguments.back();
        // Only whether an error is reported is compared here, not its wording.
        EXPECT_EQ(options.error.empty(), std::string(c.error).empty()) << c.arguments.back() << ": " << options.error;
    }
    EXPECT_NE(launchUsage("vertigon").find("--edit"), std::string::npos);
}

// --notice, which the launcher hands on with what became of a tower file, and the tower file
// commands in the usage.
TEST(LaunchOptions, NoticeTakesTheNextArgumentWhateverItSays)
{
    // --notice consumes "--climb" as its value, so climb stays off while the later --edit is still
    // read.
    const std::vector<const char*> argv = {"vertigon", "--notice", "--climb", "--edit"};
    const LaunchOptions options = parseLaunchOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.notice, "--climb");
    EXPECT_FALSE(options.climb);
    EXPECT_TRUE(options.edit);
    const std::vector<const char*> alone = {"vertigon", "--notice"};
    // With nothing after it, --notice is an error.
    EXPECT_NE(parseLaunchOptions(static_cast<int>(alone.size()), alone.data()).error, "");
    EXPECT_NE(launchUsage("vertigon").find("--export-tower DIR FILE"), std::string::npos);
    EXPECT_NE(launchUsage("vertigon").find("--import FILE"), std::string::npos);
}

} // namespace
