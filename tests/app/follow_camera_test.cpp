// The follow camera as the game drives it: it shows the way ahead, it never looks out from
// inside a floor during a booster's rise, and after a fall it looks up at the tower.

#include "app/floor_clearance.h"
#include "app/shell_fixture.h"

#include "characters/simulation_step.h"
#include "scene/gl.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace shell_test;

namespace {

constexpr int RiseFrameRates[] = {10, 30, 60};
constexpr float RiseSeconds = 1.5f;
// Pixels of the player a frame that shows it has at least.
constexpr size_t LeastPlayerPixels = 400;
// Of a view of the tower: the share of the window its lit stone covers at least.
constexpr size_t LeastTowerPixels = TestWindowWidth * TestWindowHeight / 50;
constexpr int MostDark = 40;
// The stone under the tower, lit from the side, is dim but not black.
constexpr int DarkestStone = 20;
constexpr int GreyTolerance = 6;

// A booster on the landing cell of level 7, a floor on level 8 to rise past and an empty
// level 9 above it, so that level 8 is not the top.
std::vector<std::string> boosterTower()
{
    std::vector<std::string> levels = plainTower();
    levels[TopLevel] = levelWith({{CentreCell, CentreCell, ItemJump}});
    levels.push_back(levelWith({}));
    levels.push_back(levelWith({}, {}, TileNone));
    return levels;
}

// Inside a floor's tiles: within the slab under a floor's plane, or within the near plane's
// reach of it.
bool insideAFloor(float y, int32_t levels, float reach)
{
    for (int32_t k = 0; k < levels; ++k) {
        const float floorY = static_cast<float>(FloorHeight * k);
        if (y > floorY - FloorSlabDepth - reach && y < floorY + reach)
            return true;
    }
    return false;
}

// How many pixels of the window a test says yes to.
template <class Match> size_t pixelsWhere(Match match)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(TestWindowWidth) * TestWindowHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, TestWindowWidth, TestWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    size_t count = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        count += match(Pixel{rgb[i], rgb[i + 1], rgb[i + 2]}) ? 1 : 0;
    return count;
}

// The fixture's player is blue; seen from inside a floor it would be hidden in a grey blur.
bool isPlayerBlue(const Pixel& p)
{
    return p.b > MostDark && p.b > 2 * std::max(p.r, p.g);
}
// The tower's stone: a lit grey.
bool isLitGrey(const Pixel& p)
{
    return p.r > DarkestStone && std::abs(p.r - p.g) <= GreyTolerance && std::abs(p.r - p.b) <= GreyTolerance;
}

class FollowCamera : public ShellTest {
protected:
    Vector3& camera() { return game().followCamera->position; }
    const Vector3& player() { return game().player->position; }
};

TEST_F(FollowCamera, NoFrameOfABoosterRiseIsSeenFromInsideAFloor)
{
    for (const int rate : RiseFrameRates) {
        SCOPED_TRACE(testing::Message() << rate << " frames per second");
        harness.reset();
        start(boosterTower());
        land();
        updateFrames(40); // the camera settles over the standing player
        const float frame = 1.0f / static_cast<float>(rate);
        const int32_t levels = game().world->levelCount();
        const float nextFloor = static_cast<float>(FloorHeight * (TopLevel + 1));
        ASSERT_LT(camera().y, nextFloor);

        h().tap(SDLK_SPACE);
        bool passed = false;
        const long frames = std::lround(RiseSeconds * static_cast<float>(rate));
        for (long f = 0; f < frames; ++f) {
            h().frame(frame);
            SCOPED_TRACE(testing::Message() << "frame " << f << ", camera at " << camera().y << ", player at "
                                            << player().y);
            EXPECT_FALSE(insideAFloor(camera().y, levels, game().followCamera->nearPlane));
            EXPECT_GE(pixelsWhere(isPlayerBlue), LeastPlayerPixels) << "the player is not in the picture";
            passed = passed || camera().y > nextFloor;
        }
        EXPECT_TRUE(passed) << "the camera never rose past the floor the player rose to";
        EXPECT_EQ(levelIndexOf(player().y), TopLevel + 1) << "the rise did not land on the floor above";
    }
}

// The camera's view reaches at least five cells of floor ahead of a player standing still.
TEST_F(FollowCamera, AStandingPlayerSeesFiveCellsAhead)
{
    start(plainTower());
    land();
    updateFrames(40);
    game().followCamera->aspect = static_cast<float>(TestWindowWidth) / TestWindowHeight;
    game().followCamera->applyView();
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Ahead is toward -z; five cells beyond the edge of the player's own cell.
    constexpr double Ahead = 5.5 * CellSize;
    const Vector3 p = player();
    GLdouble x = 0, y = 0, z = 0;
    ASSERT_EQ(gluProject(p.x, TopFloor, p.z - Ahead, model, projection, viewport, &x, &y, &z), GL_TRUE);
    EXPECT_GT(y, 0.0);
    EXPECT_LT(y, viewport[3]) << "five cells ahead lie above the top of the view";
    EXPECT_GT(z, 0.0);
    EXPECT_LT(z, 1.0);
}

// Flung off the tower, the status line keeps the floor last stood on, and the camera looks
// up at the tower from below it instead of down into the dark.
TEST_F(FollowCamera, DyingTheFloorShownStaysAndTheCameraLooksUpAtTheTower)
{
    start(chaseTower());
    land();
    ASSERT_TRUE(updateUntil([&] { return game().state == StateDying; }));
    ASSERT_TRUE(updateUntil([&] {
        EXPECT_EQ(game().statusLine().substr(game().statusLine().rfind(' ') + 1), std::to_string(TopLevel))
            << "at " << player().y;
        return game().state == StateDead;
    }));
    updateFrames(40);
    EXPECT_EQ(game().state, StateDead);
    EXPECT_LT(player().y, FallLimit);
    EXPECT_GT(game().followCamera->target.y, camera().y) << "the dead camera looks down into the dark";
    EXPECT_GE(pixelsWhere(isLitGrey), LeastTowerPixels) << "the death screen is a void";
}

} // namespace
