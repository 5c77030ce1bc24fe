#pragma once

#include "app/game.h"
#include "assets/resource_cache.h"
#include "support/fixtures.h"
#include "support/gl_window.h"
#include "support/temp_data.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace world_tests {

// The real World over real content files in a temporary folder, with a Game (never
// started) for the state the levels read while they load.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureGlWindow();
        testing_support::writeStandardContent(dir);
        game = std::make_unique<Game>(PresetWindowedBasic);
        theGame = game.get();
    }
    void TearDown() override
    {
        game.reset();
        theGame = nullptr;
    }

    // The World from the files already in the folder, loaded with the game in stateAtLoad.
    World& build(int32_t stateAtLoad = StateGetReady)
    {
        game->state = stateAtLoad;
        game->world = std::make_unique<World>(WorldFile, WorldForPlay, game->resources.get());
        // Play starts every level afresh: enemies on their markers, outside the editor.
        game->play.refreshLevels(0);
        return *game->world;
    }
    // The World of a tower of the given level texts.
    World& build(const std::vector<std::string>& levels, int32_t stateAtLoad = StateGetReady)
    {
        testing_support::writeTower(dir, levels);
        return build(stateAtLoad);
    }

    testing_support::TempDataDir dir;
    std::unique_ptr<Game> game;
};

} // namespace world_tests
