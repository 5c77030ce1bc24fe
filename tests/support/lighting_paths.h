#pragma once

// The game's two lighting paths, for tests whose pictures must hold on both, and a fixture
// with the real game started in each on a copy of the shipped tower.

#include "app/game.h"
#include "support/game_harness.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace testing_support {

struct LightingPath {
    Preset preset;
    const char* name;
};
inline const LightingPath LightingPaths[] = {
    {PresetWindowedBasic, "fixed-function lights"},
    {PresetWindowed, "lighting programs"},
};

inline void PrintTo(const LightingPath& path, std::ostream* out)
{
    *out << path.name;
}

class ShippedTowerOnEachPath : public ::testing::TestWithParam<LightingPath> {
protected:
    void SetUp() override
    {
        dir.copyShippedData();
        harness = std::make_unique<GameHarness>(GetParam().preset);
        ASSERT_TRUE(harness->started());
        ASSERT_EQ(game().fixedFunction, GetParam().preset == PresetWindowedBasic);
    }
    Game& game() { return harness->game(); }

    TempDataDir dir;
    std::unique_ptr<GameHarness> harness;
};

} // namespace testing_support
