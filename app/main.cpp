/*
 * Entry point of the game. It sets the heap behaviour, lets a tower-file command take the whole
 * run, and then parses the game's own options. It then configures the single Game through its menu
 * and replays, and runs it. When a tower was chosen on the towers page, it hands over to the
 * launcher.
 */
#include "app/game.h"
#include "app/heap_setting.h"
#include "app/launch_options.h"
#include "menu/menu.h"
#include "menu/tower_switch.h"
#include "replay/replays.h"
#include "towerfile/tower_file_command.h"

#include <cstdio>
#include <string>

#ifndef VERTIGON_PRESET
#define VERTIGON_PRESET PresetStandard
#endif

namespace {
constexpr int BadUsageStatus = 2;
}

int main(int argc, char** argv)
{
    // Before the driver allocates anything.
    keepFrameBuffersInHeap();
    // Any status other than NoTowerFileCommand means a tower-file command ran, and its status ends
    // the process before the game options are parsed.
    if (const int status = runTowerFileCommand(argc, argv); status != NoTowerFileCommand)
        return status;
    const LaunchOptions options = parseLaunchOptions(argc, argv);
    const std::string program = argc > 0 ? argv[0] : "vertigon";
    if (options.help) {
        std::fputs(launchUsage(program).c_str(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), options.error.c_str(), launchUsage(program).c_str());
        return BadUsageStatus;
    }
    // The game lives until the process ends.
    static Game game(VERTIGON_PRESET);
    theGame = &game;
    // The title screen is shown only when neither --climb nor --replay was given.
    game.menu->configure(game, !options.climb && options.replay.empty(), settingsPath());
    if (options.edit)
        game.menu->openEditorFirst();
    game.replays->watchAtStart(options.replay);
    game.menu->announce(options.notice);
    const int status = game.run();
    // A tower chosen on the towers page: the launcher starts again on it, in this process.
    const TowerSwitch& change = game.menu->towerSwitch();
    if (status != 0 || !change.pending)
        return status;
    const std::string launcher = launcherFromEnvironment();
    // Flushes every output stream before the launcher runs, so earlier output is not lost or
    // interleaved.
    std::fflush(nullptr);
    std::fprintf(stderr, "%s: %s\n", program.c_str(),
                 runLauncher(launcher, launcherArguments(launcher, VERTIGON_PRESET, change)).c_str());
    // This line is reached only once runLauncher has returned, so its text goes to standard error
    // and the exit status is 1.
    return 1;
}
