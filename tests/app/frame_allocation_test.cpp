// Steady play allocates nothing: whole frames of the real game on the shipped tower,
// walking, jumping, chased by an enemy, and the editor with the mouse moving, make no
// call to operator new. Every form of operator new is replaced by one that counts
// (support/new_counter.h).

#include "app/game.h"
#include "characters/guy.h"
#include "support/fixtures.h"
#include "support/game_harness.h"
#include "support/new_counter.h"
#include "support/temp_data.h"
#include "support/view_set.h"
#include "world/map.h"
#include "world/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>


using namespace testing_support;

namespace {

constexpr int StretchFrames = 120;
const char* const StartLevelFile = "data/level007.map";
// An enemy marker on the floor of level 7, three cells from the landing point: the enemy
// chases the player from the first frames of play.
constexpr int EnemyColumn = 4;
constexpr int EnemyRow = 7;

// The shipped level 7 with the enemy marker added.
std::string startLevelWithEnemy(const std::string& shipped)
{
    std::istringstream in(shipped);
    int width = 0, depth = 0, layers = 0;
    in >> width >> depth >> layers;
    std::vector<int> tiles(static_cast<size_t>(width * depth)), items(tiles.size());
    for (int& t : tiles)
        in >> t;
    for (int& i : items)
        in >> i;
    items[static_cast<size_t>(EnemyRow * width + EnemyColumn)] = ItemEnemy;
    return levelText(width, depth, tiles, items);
}

// A stretch of play: how it starts, and the input of each of its frames.
struct Stretch {
    const char* name;
    void (*prepare)(GameHarness& h);
    void (*drive)(GameHarness& h, int frame);
};

// Every level read again, the enemies back on their markers, the player landed on level 7.
void freshStart(GameHarness& h)
{
    Game& game = h.game();
    if (game.state == StateEditor)
        game.leaveEditor();
    game.respawnLevel = 0;
    game.respawnPosition = game.startPosition;
    game.restart();
    setUpView(game, ViewStart);
}

void openEditorOverEveryLevel(GameHarness& h)
{
    freshStart(h);
    setUpView(h.game(), ViewEditorAll);
}

void standStill(GameHarness&, int) {}

// Left and right, now and then up, and a jump every so often.
constexpr int WalkLeg = 40;
constexpr int JumpEvery = 25;
void walkAndJump(GameHarness& h, int frame)
{
    h.releaseAll();
    h.hold((frame / WalkLeg) % 2 == 0 ? SDLK_LEFT : SDLK_RIGHT);
    if ((frame / (2 * WalkLeg)) % 2 == 0)
        h.hold(SDLK_UP);
    if (frame % JumpEvery == 0)
        h.hold(SDLK_SPACE);
}

// The mouse sweeping over the window; the cursor cell follows it over the edited level.
constexpr int SweepFrames = 120;
void sweepMouse(GameHarness& h, int frame)
{
    const int phase = frame % SweepFrames;
    h.setMouse(100 + phase * 7, 150 + (phase * 4) % 500);
}

const Stretch Stretches[] = {
    {"standing while the enemy comes", freshStart, standStill},
    {"walking and jumping", freshStart, walkAndJump},
    {"the editor with the mouse moving", openEditorOverEveryLevel, sweepMouse},
};

long long countedFrames(GameHarness& h, const Stretch& stretch)
{
    stretch.prepare(h);
    // The frame after the set-up starts or ends a climb's recording (a replay file written):
    // no frame of steady play.
    h.frame();
    const long long before = newCallCount();
    for (int i = 0; i < StretchFrames; ++i) {
        stretch.drive(h, i);
        h.frame();
    }
    const long long made = newCallCount() - before;
    h.releaseAll();
    return made;
}

class FrameAllocationTest : public ::testing::TestWithParam<Preset> {
protected:
    void SetUp() override
    {
        dir.copyShippedData();
        dir.write(StartLevelFile, startLevelWithEnemy(dir.read(StartLevelFile)));
        harness = std::make_unique<GameHarness>(GetParam());
        ASSERT_TRUE(harness->started());
    }

    TempDataDir dir; // first in, last out: the game reads its files until it is gone
    std::unique_ptr<GameHarness> harness;
};

TEST_P(FrameAllocationTest, SteadyPlayAllocatesNothingPerFrame)
{
    EXPECT_EQ(harness->game().fixedFunction, GetParam() == PresetWindowedBasic) << "the lighting path asked for";
    for (const Stretch& stretch : Stretches) {
        // Once uncounted, so that what the driver builds on first use is built.
        countedFrames(*harness, stretch);
        EXPECT_EQ(countedFrames(*harness, stretch), 0LL) << stretch.name;
    }
}

TEST_P(FrameAllocationTest, TheEnemyChasesThePlayerDuringTheCountedFrames)
{
    freshStart(*harness);
    const std::vector<Object*>& enemies = harness->game().world->children;
    ASSERT_FALSE(enemies.empty());
    const Object* chaser = nullptr;
    for (const Object* enemy : enemies) {
        if (levelIndexOf(enemy->position.y) == 7)
            chaser = enemy;
    }
    ASSERT_NE(chaser, nullptr);
    const Vector3 before = chaser->position;
    harness->frames(StretchFrames / 10);
    EXPECT_NE(chaser->position.x, before.x);
}

// The counting operator new is the one in use: a test that cannot see an allocation
// would pass whatever the frames do.
TEST(FrameAllocationCounter, SeesAnAllocation)
{
    const long long before = newCallCount();
    auto* text = new std::string(100, 'x');
    const long long made = newCallCount() - before;
    delete text;
    EXPECT_GE(made, 1);
}

std::string pathName(const ::testing::TestParamInfo<Preset>& param)
{
    return param.param == PresetWindowedBasic ? "FixedFunction" : "LightingPrograms";
}

INSTANTIATE_TEST_SUITE_P(LightingPaths, FrameAllocationTest, ::testing::Values(PresetWindowedBasic, PresetWindowed),
                         pathName);

} // namespace
