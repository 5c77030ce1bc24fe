// Chapters in play, on the shipped tower: the title screen's "Practise a chapter" lists the
// tower's chapters and drops the player in over the chosen one's first level, timed from the
// landing to the next chapter's first level, its best kept apart from the climb's; the pause
// menu's restart starts the chapter again. On the way of a climb or a practice, a chapter's
// card names it and says what its new tile does, and a timed climb shows its split there
// against the best climb's, keeping the best climb's splits with it.

#include "characters/player.h"
#include "climb/chapter_practice.h"
#include "climb/summit.h"
#include "menu/menu.h"
#include "support/game_harness.h"
#include "support/temp_data.h"
#include "world/map.h"
#include "world/world.h"

#include "../app/overlay_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace testing_support;
using namespace shell_test;

namespace {
constexpr float Step = 1.0f / 60.0f;
constexpr int Second = 60;
constexpr int MaxFrames = 20 * Second;
const char* const RecordsFile = "data/records.txt";
constexpr int32_t IceChapter = 1;
constexpr int32_t IceLevel = 10;
constexpr int32_t ConveyorLevel = 13;
// Where the card's lines are drawn, in overlay units.
constexpr float CardHeadingY = 80.0f;
constexpr float CardAddedY = 66.0f;
constexpr float EndCardY = 30.0f;
constexpr float GoalY = -10.0f;
// The summit screen's splits, right of its panel, a line each under their heading.
constexpr float SplitsX = 44.0f;
constexpr float SplitsDifferenceX = 80.0f;
constexpr float SplitsTopY = 34.0f;
constexpr float SplitsSpacing = 5.0f;


bool isCardGold(const Pixel& p)
{
    return p.r == 255 && std::abs(p.g - 217) <= 1 && std::abs(p.b - 102) <= 1;
}
bool isAheadGreen(const Pixel& p)
{
    return std::abs(p.r - 51) <= 1 && p.g == 255 && std::abs(p.b - 51) <= 1;
}
template <class Match> bool lineShows(float y, Match match)
{
    return inkIn(0, overlayRow(y) - 4, TestWindowWidth, overlayRow(y) + 14, match).found;
}

class Chapters : public ::testing::Test {
protected:
    void start(bool titleFirst)
    {
        dir.copyShippedData();
        harness = std::make_unique<GameHarness>(PresetWindowedBasic,
                                                [&](Game& g) { g.menu->configure(g, titleFirst, ""); });
        ASSERT_TRUE(harness->started());
    }

    Game& game() { return harness->game(); }
    ChapterPractice& practice() { return *game().practice; }
    Menu& menu() { return *game().menu; }
    int32_t level() { return levelIndexOf(game().player->position.y); }

    void updates(int count)
    {
        for (int i = 0; i < count; ++i)
            harness->update(Step);
    }
    template <class Done> bool updateUntil(Done done)
    {
        for (int i = 0; i < MaxFrames && !done(); ++i)
            harness->update(Step);
        return done();
    }
    bool landed()
    {
        return updateUntil([&] { return game().state == StatePlaying && game().player->onGround; });
    }
    void choose(MenuItem item)
    {
        ASSERT_TRUE(menu().select(item)) << "no line " << item << " on page " << menu().page();
        harness->press(SDLK_RETURN);
    }
    // Set down over where a climber arrives on level k, as if the way there had been climbed.
    void setDownOn(int32_t k) { game().placePlayer(chapterDropPoint(*game().world, k)); }

    TempDataDir dir;
    std::unique_ptr<GameHarness> harness;
};
}

TEST_F(Chapters, PractisingIceDropsInOverItsLevelAndTimesItToTheConveyors)
{
    start(true);
    choose(MenuItemPractise);
    ASSERT_EQ(menu().page(), MenuPageChapters);
    ASSERT_EQ(menu().items().size(), 6u) << "five chapters and Back";
    EXPECT_EQ(menu().lineText(game(), 0), "First steps - NO TIME YET");
    EXPECT_EQ(menu().lineText(game(), IceChapter), "Ice - NO TIME YET");
    EXPECT_EQ(menu().lineText(game(), 5), "Back");
    choose(static_cast<MenuItem>(MenuItemChapterFirst + IceChapter));

    // Dropped in like GET READY!, over the ice level, the climb's clock left alone.
    EXPECT_EQ(menu().page(), MenuPageNone);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_TRUE(practice().active());
    EXPECT_EQ(practice().goalLevel(), ConveyorLevel);
    EXPECT_FALSE(game().summit->counting());
    EXPECT_FALSE(practice().timer().started()) << "the practice is timed before the landing";
    EXPECT_EQ(practice().goalText(), "PRACTISE ICE: REACH FLOOR 13");
    harness->frame(Step);
    EXPECT_TRUE(lineShows(GoalY, isWhite))
        << "no goal under GET READY!";
    ASSERT_TRUE(landed());
    EXPECT_EQ(level(), IceLevel);
    updates(Second);
    EXPECT_TRUE(practice().timer().running());
    EXPECT_NEAR(practice().timer().seconds(), 1.0f, 0.05f);

    // The chapter's card, in the overlay.
    EXPECT_EQ(practice().cards().shownChapter(), IceChapter);
    EXPECT_EQ(practice().cards().heading(), "CHAPTER 2: ICE");
    EXPECT_EQ(practice().cards().rule(), "Ice: you keep sliding the way you were going");
    harness->frame(Step);
    EXPECT_TRUE(lineShows(CardHeadingY, isCardGold)) << "no chapter card drawn";
    updates(static_cast<int>(ChapterCards::CardSeconds) * Second);
    EXPECT_EQ(practice().cards().shownChapter(), -1) << "the card stays";
    harness->frame(Step);
    EXPECT_FALSE(lineShows(CardHeadingY, isCardGold)) << "the card is still drawn";

    // The conveyors' first level ends it: the end card, the best kept apart from the climb's.
    setDownOn(ConveyorLevel);
    ASSERT_TRUE(updateUntil([&] { return practice().timer().stopped(); }));
    const float first = practice().timer().seconds();
    EXPECT_TRUE(practice().endCardShowing());
    EXPECT_TRUE(practice().outcome().newBest);
    EXPECT_EQ(practice().endCardText(), "CHAPTER DONE " + formatClimbTime(first) + " - BEST " + formatClimbTime(first));
    harness->frame(Step);
    EXPECT_TRUE(lineShows(EndCardY, isWhite));
    EXPECT_NE(dir.read(RecordsFile).find(" 1 "), std::string::npos) << dir.read(RecordsFile);
    EXPECT_FALSE(game().summit->bestKept(game()).present) << "the practice counted as a climb";
    updates(Second);
    EXPECT_FLOAT_EQ(practice().timer().seconds(), first) << "the clock runs on after the chapter";

    // The pause menu's restart starts the chapter again; slower, it keeps the best.
    harness->press(SDLK_ESCAPE);
    ASSERT_EQ(menu().page(), MenuPagePause);
    ASSERT_TRUE(menu().select(MenuItemRestart));
    EXPECT_EQ(menu().lineText(game(), menu().selectedIndex()), "Restart the chapter");
    harness->press(SDLK_RETURN);
    EXPECT_EQ(game().state, StateGetReady);
    EXPECT_FALSE(practice().timer().started());
    ASSERT_TRUE(landed());
    EXPECT_EQ(level(), IceLevel);
    EXPECT_EQ(practice().cards().shownChapter(), IceChapter) << "no card on the restarted chapter";
    updates(static_cast<int>(first + 1.0f) * Second);
    setDownOn(ConveyorLevel);
    ASSERT_TRUE(updateUntil([&] { return practice().timer().stopped(); }));
    EXPECT_GT(practice().timer().seconds(), first);
    EXPECT_FALSE(practice().outcome().newBest);
    EXPECT_NEAR(practice().outcome().best.seconds, first, 0.001f);

    // Quit to the title: the practice is over and the page shows the best.
    harness->press(SDLK_ESCAPE);
    choose(MenuItemQuitToTitle);
    ASSERT_EQ(game().state, StateTitle);
    harness->update(Step);
    EXPECT_FALSE(practice().active());
    choose(MenuItemPractise);
    EXPECT_EQ(menu().lineText(game(), IceChapter), "Ice - BEST " + formatClimbTime(practice().outcome().best.seconds));
    harness->press(SDLK_ESCAPE);
    EXPECT_EQ(menu().page(), MenuPageTitle);
    EXPECT_EQ(menu().selectedItem(), MenuItemPractise);
}

// Every chapter's practice lands on its own first level, and a death brings the player back
// over it, the clock going on.
TEST_F(Chapters, EveryChapterDropsOntoItsFirstLevel)
{
    start(false);
    const std::vector<Chapter> chapters = practice().chapters(game());
    ASSERT_EQ(chapters.size(), 5u);
    for (int32_t i = 0; i < static_cast<int32_t>(chapters.size()); ++i) {
        SCOPED_TRACE(chapters[static_cast<size_t>(i)].name);
        ASSERT_TRUE(practice().start(game(), i));
        ASSERT_TRUE(landed());
        updates(Second / 2);
        EXPECT_EQ(game().state, StatePlaying);
        EXPECT_EQ(level(), chapters[static_cast<size_t>(i)].firstLevel);
    }
    game().placePlayer(Vector3{0.0f, FallLimit - 1.0f, 0.0f});
    ASSERT_TRUE(updateUntil([&] { return game().state == StateDead; }));
    harness->press(SDLK_SPACE);
    ASSERT_TRUE(landed());
    EXPECT_EQ(level(), chapters.back().firstLevel);
    EXPECT_EQ(practice().timer().deaths(), 1);
    EXPECT_TRUE(practice().timer().running());
    EXPECT_FALSE(practice().start(game(), 5)) << "a chapter the tower does not have";

    // A tower without the file has no chapters: the title says so.
    std::filesystem::remove("data/chapters.txt");
    menu().openTitle(game());
    choose(MenuItemPractise);
    EXPECT_EQ(menu().page(), MenuPageTitle);
}

// The climb's splits: on the first standing on each chapter's first level its time shows on the
// chapter's card, against the best climb's split once a best is kept with its splits.
TEST_F(Chapters, AClimbShowsItsSplitsAgainstTheBestClimbsAndKeepsTheBestsSplits)
{
    start(false);
    const Summit& summit = *game().summit;
    ASSERT_TRUE(landed());
    harness->update(Step);
    // The climb starts in the first chapter: its card, but no split worth showing.
    EXPECT_EQ(summit.cards().shownChapter(), 0);
    EXPECT_EQ(summit.cards().addedLine(), "");

    updates(3 * Second);
    setDownOn(IceLevel);
    ASSERT_TRUE(updateUntil([&] { return summit.cards().shownChapter() == IceChapter; }));
    const float iceSplit = summit.splits()[IceChapter];
    EXPECT_GT(iceSplit, 3.0f);
    EXPECT_EQ(summit.cards().addedLine(), formatClimbTime(iceSplit)) << "no best yet: the time alone";
    const int32_t top = game().world->levelCount() - 1;
    game().placePlayer(Vector3{0.0f, static_cast<float>(FloorHeight * top) + 300.0f, 0.0f});
    ASSERT_TRUE(updateUntil([&] { return game().state == StateSummit; }));
    const std::string text = dir.read(RecordsFile);
    EXPECT_NE(text.find("splits "), std::string::npos) << text;
    EXPECT_NE(text.find(" - - -\n"), std::string::npos) << "the chapters not reached: " << text;
    // The summit screen lists the splits right of its panel.
    harness->frame(Step);
    EXPECT_TRUE(inkIn(overlayColumn(SplitsX), overlayRow(SplitsTopY) - 4, TestWindowWidth, overlayRow(SplitsTopY) + 10,
                      isWhite)
                    .found)
        << "no splits on the summit screen";

    // A second climb, quicker to the ice: ahead of the best, in green.
    harness->press(SDLK_SPACE);
    ASSERT_TRUE(landed());
    updates(Second);
    setDownOn(IceLevel);
    ASSERT_TRUE(updateUntil([&] { return summit.cards().shownChapter() == IceChapter; }));
    ASSERT_EQ(summit.bestSplits().size(), 5u);
    EXPECT_NEAR(summit.bestSplits()[IceChapter], iceSplit, 0.001f);
    const float now = summit.splits()[IceChapter];
    EXPECT_EQ(summit.cards().addedLine(),
              formatClimbTime(now) + "  -" + formatClimbTime(summit.bestSplits()[IceChapter] - now));
    harness->frame(Step);
    EXPECT_TRUE(lineShows(CardAddedY, isAheadGreen)) << "the split ahead of the best is not green";
    // At the summit the ice's split is listed ahead of the best's, in green.
    game().placePlayer(Vector3{0.0f, static_cast<float>(FloorHeight * top) + 300.0f, 0.0f});
    ASSERT_TRUE(updateUntil([&] { return game().state == StateSummit; }));
    harness->frame(Step);
    const float iceLine = SplitsTopY - SplitsSpacing * (IceChapter + 1);
    EXPECT_TRUE(inkIn(overlayColumn(SplitsDifferenceX) - 4, overlayRow(iceLine) - 4, TestWindowWidth,
                      overlayRow(iceLine) + 10, isAheadGreen)
                    .found)
        << "the ice's split is not listed ahead of the best's";
    EXPECT_EQ(splitDifferenceText(10.0f, 8.7f), "+0:01.3");
    EXPECT_EQ(splitDifferenceText(8.0f, 10.1f), "-0:02.1");
}
