// The ghost of the best climb: where that climb was at the climb's step, drawn see-through,
// and not drawn when turned off.

#include "characters/player.h"
#include "menu/menu.h"
#include "replay/replays.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "support/game_harness.h"
#include "support/temp_data.h"
#include "world/level_saver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

using namespace testing_support;

namespace {
bool sameBits(const Vector3& a, const Vector3& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}

// The ghost moves where the best climb was at the same step, drawn see-through over the
// scene; turned off, it is not drawn.
TEST(ReplayGhost, IsDrawnWhereTheBestClimbWasAtThatStepAndNotWhenOff)
{
    TempDataDir dir;
    dir.copyShippedData();
    GameHarness h;
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    // The first climb: down onto the floor, then to the right; where it was at every step.
    std::map<int64_t, Vector3> track;
    const auto note = [&] { track[game.replays->current().steps()] = game.player->position; };
    ASSERT_TRUE(h.runUntil([&] { note(); return game.state == StatePlaying; }, 600));
    h.hold(SDLK_RIGHT);
    for (int i = 0; i < 40; ++i) {
        h.update();
        note();
    }
    h.releaseAll();
    game.replays->finish(game);
    // Kept as the tower's best, as a climb to the summit would be.
    ClimbRecording best = game.replays->lastRecording();
    best.reachedSummit = true;
    ASSERT_TRUE(replaceFileContents(game.replays->files().bestPath(best.tower), recordingText(best)).empty());

    // A new climb: the player drops in and stands; the ghost walks off to the right.
    game.leaveEditor();
    const auto ghostShown = [&] {
        h.frame(0.0f);
        const int32_t w = game.windowWidth, ht = game.windowHeight;
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * ht * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, ht, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    };
    ASSERT_TRUE(h.runUntil([&] { return game.state == StatePlaying; }, 600));
    for (int i = 0; i < 30; ++i)
        h.update();
    ASSERT_TRUE(game.replays->ghost().active());
    const int64_t step = game.replays->ghost().stepsTaken();
    ASSERT_EQ(step, game.replays->current().steps());
    ASSERT_TRUE(track.count(step));
    EXPECT_TRUE(sameBits(game.replays->ghost().position(), track[step]));
    EXPECT_GT(std::fabs(game.replays->ghost().position().x - game.player->position.x), 50.0f);

    // Drawn: the picture with the ghost differs from the one without it, around where the
    // ghost stands on screen. The pictures are frames of no time: nothing else moves.
    const std::vector<unsigned char> with = ghostShown();
    const Vector3 at = game.replays->ghost().position();
    game.menu->setGhost(game, false);
    EXPECT_FALSE(game.replays->ghost().active());
    const std::vector<unsigned char> without = ghostShown();
    ASSERT_TRUE(game.replays->recording());

    const ViewMatrices view = game.followCamera->viewMatrices();
    const GLint viewport[4] = {0, 0, game.windowWidth, game.windowHeight};
    double sx = 0, sy = 0, sz = 0;
    ASSERT_EQ(gluProject(at.x, at.y, at.z, view.modelView, view.projection, viewport, &sx, &sy, &sz), GL_TRUE);
    long differing = 0, near = 0;
    for (int32_t y = 0; y < game.windowHeight; ++y)
        for (int32_t x = 0; x < game.windowWidth; ++x) {
            const size_t i = (static_cast<size_t>(y) * game.windowWidth + x) * 3;
            if (std::memcmp(&with[i], &without[i], 3) == 0)
                continue;
            ++differing;
            near += std::hypot(x - sx, y - sy) < 80.0 ? 1 : 0;
        }
    EXPECT_GT(differing, 50);
    EXPECT_GT(near * 10, differing * 9) << "the ghost is drawn away from where the best climb was";
}
