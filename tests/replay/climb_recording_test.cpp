// A replay file is the climb's steps, run-length coded, and untrusted input: it reads back as
// the recording written, and a damaged one is refused with one line saying what is wrong.

#include "replay/climb_recording.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {
// Thirteen steps: ten of Left alone, two of Left and Jump with a camera (the first of them
// pressing Jump), and one of no keys and no camera. An event goes to the step added next, so
// GiveUp and NewLife come before step 10 and HelpShown before step 12.
ClimbRecording sampleRecording()
{
    ClimbRecording r;
    r.build = "1.0.0";
    r.tower = "0123456789abcdef";
    r.start.position = Vector3{0.0f, 3800.0f, 0.1f};
    r.start.heading = 33.3f;
    r.start.respawnPosition = Vector3{0.0f, 3800.0f, 0.1f};
    r.start.respawnLevel = 2;
    r.start.spaceWasDown = true;
    r.start.lastTile = 3;
    // A third has no exact decimal form, so reading it back exactly shows the camera survives the
    // text bit for bit.
    const Vector3 camera{1.0f / 3.0f, 4000.0f, -7.25f};
    for (int i = 0; i < 10; ++i)
        r.addStep(ReplayKeyLeft, 0, nullptr);
    r.addEvent(ReplayEventGiveUp);
    r.addEvent(ReplayEventNewLife);
    r.addStep(ReplayKeyLeft | ReplayKeyJump, ReplayKeyJump, &camera);
    r.addStep(ReplayKeyLeft | ReplayKeyJump, 0, &camera);
    r.addEvent(ReplayEventHelpShown);
    r.addStep(0, 0, nullptr);
    r.reachedSummit = true;
    r.seconds = 12.5f;
    r.deaths = 1;
    return r;
}

// The sample's text with one line replaced (by its first word and its place among those lines).
std::string withLine(const std::string& text, const std::string& from, const std::string& to)
{
    // Replaces only the first occurrence of from.
    std::string copy = text;
    const size_t at = copy.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    copy.replace(at, from.size(), to);
    return copy;
}
}

TEST(ClimbRecording, RunsAreCodedAndReadBackBitForBit)
{
    const ClimbRecording r = sampleRecording();
    // Thirteen steps coded as three held runs, three camera runs and one press.
    EXPECT_EQ(r.steps(), 13);
    EXPECT_EQ(r.held.size(), 3u);      // left for 10, left and jump for 2, nothing for 1
    EXPECT_EQ(r.cameras.size(), 3u);   // none, the camera, none
    EXPECT_EQ(r.presses.size(), 1u);

    const RecordingRead read = parseRecording(recordingText(r));
    ASSERT_TRUE(read.read) << read.problem;
    const ClimbRecording& back = read.recording;
    EXPECT_EQ(back.steps(), r.steps());
    EXPECT_EQ(back.tower, r.tower);
    EXPECT_EQ(back.build, r.build);
    // memcmp compares the bits, which is stricter than float equality.
    EXPECT_EQ(std::memcmp(&back.start.position, &r.start.position, sizeof(Vector3)), 0);
    EXPECT_EQ(back.start.heading, r.start.heading);
    EXPECT_EQ(back.start.respawnLevel, 2);
    EXPECT_TRUE(back.start.spaceWasDown);
    EXPECT_EQ(back.start.lastTile, 3);
    EXPECT_TRUE(back.reachedSummit);
    EXPECT_EQ(back.seconds, 12.5f);
    EXPECT_EQ(back.deaths, 1);

    // The cursor gives each step's inputs and the events before it.
    ReplayCursor cursor(&back);
    std::vector<std::string> seen;
    while (!cursor.finished()) {
        ReplayEvent e;
        // All events before a step are drained before its inputs are read and the cursor moves on.
        while (cursor.nextEvent(e))
            seen.push_back("event " + std::to_string(e) + " at " + std::to_string(cursor.step()));
        const ReplayStepInputs in = cursor.inputs();
        // Step 10 is the one that presses Jump and steers by the camera.
        if (cursor.step() == 10) {
            EXPECT_EQ(in.held, ReplayKeyLeft | ReplayKeyJump);
            EXPECT_EQ(in.pressed, ReplayKeyJump);
            ASSERT_TRUE(in.steers);
            EXPECT_EQ(in.camera.x, 1.0f / 3.0f);
        } else if (cursor.step() == 12) {
            EXPECT_EQ(in.held, 0);
            EXPECT_FALSE(in.steers);
        } else if (cursor.step() < 10) {
            EXPECT_EQ(in.held, ReplayKeyLeft);
            EXPECT_EQ(in.pressed, 0);
        }
        cursor.advance();
    }
    // The numbers are the enum values of GiveUp, NewLife and HelpShown as std::to_string writes
    // them.
    EXPECT_EQ(seen, (std::vector<std::string>{"event 0 at 10", "event 1 at 10", "event 2 at 12"}));
}

// Each damaged file is refused, with a message that says what is wrong.
TEST(ClimbRecording, DamagedFilesAreRefusedWithTheirReason)
{
    // Each case edits or cuts the good text; the messages are substrings of the problem. For
    // example, adding 5 to the position of "held 10" keeps just "held " with no count, and "held
    // 99 1" claims more steps than "end 13" allows.
    const std::string good = recordingText(sampleRecording());
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "not a replay file"},
        {"garbage", std::string("\x7f" "ELF\x01\x02\x00\xff", 8), "not a replay file"},
        {"another format", withLine(good, "vertigon-replay 1", "vertigon-replay 2"), "another format"},
        {"cut in its header", good.substr(0, good.find("end ")), "cut short in its header"},
        {"cut in its runs", good.substr(0, good.find("camera ")), "cut short"},
        {"cut mid-line", good.substr(0, good.find("held 10") + 5), "a bad run of held keys"},
        {"too many steps of keys", withLine(good, "held 10 1", "held 99 1"), "more steps of held keys"},
        {"a key beyond the five", withLine(good, "held 10 1", "held 10 64"), "a bad run of held keys"},
        {"a press past the end", withLine(good, "press 10 16", "press 13 16"), "out of order or past the end"},
        {"a camera not a number", withLine(good, "camera 1 -\n", "camera 1 x y z\n"), "a bad run of cameras"},
        {"an infinite camera", withLine(good, "camera 1 -\n", "camera 1 inf 0 0\n"), "a bad run of cameras"},
        {"an unknown event", withLine(good, "event 12 help", "event 12 fly"), "a bad event"},
        {"events going back", withLine(good, "event 12 help", "event 3 help"), "out of order"},
        {"an unknown line", good + "teleport 1 2 3\n", "an unknown line"},
        {"a header out of order", withLine(good, "build 1.0.0\ntower", "tower 1.0.0\nbuild"), "\"build\" expected"},
        {"a negative step count", withLine(good, "end 13", "end -13"), "a bad end"},
        {"more steps than a climb has", withLine(good, "end 13", "end 99999999999"), "a bad end"},
        {"a line of many words", withLine(good, "held 10 1", "held 10 1 1 1 1 1 1 1 1 1 1 1 1 1"), "too many fields"},
    };
    // Besides the reason, each problem must fit on one line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingRead read = parseRecording(c.text);
        EXPECT_FALSE(read.read);
        EXPECT_NE(read.problem.find(c.message), std::string::npos) << read.problem;
        EXPECT_EQ(read.problem.find('\n'), std::string::npos);
    }
}

// What stands where a replay file should be: none is read, none blocks.
TEST(ClimbRecording, OnlyARegularFileOfSaneSizeIsRead)
{
    TempDataDir dir;
    // A folder, a named pipe, a file one byte over the limit and a missing path each stand where a
    // replay should be.
    const std::string folder = dir.path() + "/a folder.replay";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string pipe = dir.path() + "/pipe.replay";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const std::string huge = dir.path() + "/huge.replay";
    {
        std::ofstream out(huge);
        out << recordingText(sampleRecording());
    }
    // truncate pads the valid text with zero bytes to one past MaxReplayBytes, so the file's size
    // is what is reported.
    ASSERT_EQ(truncate(huge.c_str(), MaxReplayBytes + 1), 0);
    const std::string good = dir.path() + "/good.replay";
    {
        std::ofstream out(good);
        out << recordingText(sampleRecording());
    }
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {folder, "Is a directory"},
        {pipe, "is a named pipe"},
        {huge, "larger than"},
        {dir.path() + "/missing.replay", "No such file"},
    };
    // Folder and missing file give the system's error text; the pipe and the size give messages of
    // their own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const RecordingRead read = readRecording(c.path);
        EXPECT_FALSE(read.read);
        EXPECT_NE(read.problem.find(c.message), std::string::npos) << read.problem;
    }
    // A good file read through the same path succeeds.
    EXPECT_TRUE(readRecording(good).read);
}

TEST(ClimbRecording, PlaysOnlyOnTheTowerItWasRecordedOn)
{
    const ClimbRecording r = sampleRecording();
    // An empty refusal means the replay can be played on that tower.
    EXPECT_EQ(playRefusal(r, r.tower), "");
    EXPECT_NE(playRefusal(r, "fedcba9876543210").find("another tower"), std::string::npos);
}
