// When sound cannot start, or a sound file is missing or broken: one line each on standard
// error, and a game that runs on.

#include "app/shell_fixture.h"
#include "support/text_lines.h"

#include "sound/sound_player.h"

#include <cstdio>
#include <cstdlib>

using namespace shell_test;

namespace {

class SoundStart : public ShellTest {
protected:
    // Starts the game on the plain tower with its standard error captured; lands and jumps,
    // so the game has played on, then returns everything it wrote there.
    std::string startAndPlay()
    {
        writeStandardContent(dir);
        writeTower(dir, plainTower());
        prepare();
        ::testing::internal::CaptureStderr();
        harness = std::make_unique<GameHarness>(PresetWindowedBasic);
        if (harness->started()) {
            land();
            h().press(SDLK_m);
            h().press(SDLK_m);
            h().hold(SDLK_SPACE);
            h().frames(10);
        }
        return ::testing::internal::GetCapturedStderr();
    }

    virtual void prepare() {}
};

class NoAudioDevice : public SoundStart {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "no-such-audio-device", 1); }
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(NoAudioDevice, OneLineAndTheGameRunsSilent)
{
    const std::vector<std::string> lines = linesOf(startAndPlay());
    ASSERT_TRUE(harness->started());
    EXPECT_FALSE(game().sound->running());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Sound is off: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("the game runs silent"), std::string::npos) << lines[0];
    // Play went on: the player landed and jumped.
    EXPECT_EQ(game().state, StatePlaying);
    EXPECT_EQ(game().player->jumpCount, 1);
}

// A missing file and one that is no sound: each named once, at start-up; the others load.
class BrokenSoundFiles : public SoundStart {
protected:
    void prepare() override
    {
        ASSERT_EQ(std::remove((dir.path() + "/data/jump.wav").c_str()), 0);
        dir.write("data/boost.wav", "RIFF this is no sound\n");
    }
};

TEST_F(BrokenSoundFiles, EachIsNamedOnceAndOnlyItsEffectIsSilent)
{
    const std::vector<std::string> lines = linesOf(startAndPlay());
    ASSERT_TRUE(harness->started());
    EXPECT_TRUE(game().sound->running());
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "data/jump.wav: cannot open sound file (No such file or directory); that sound stays silent");
    EXPECT_EQ(lines[1].rfind("data/boost.wav: not a sound the mixer can play (", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 25), "; that sound stays silent") << lines[1];
    EXPECT_EQ(game().state, StatePlaying);
    EXPECT_EQ(game().player->jumpCount, 1);
}

} // namespace
