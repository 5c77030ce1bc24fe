// The shipped lighting programs against the ones they replaced (kept beside this test):
// cheaper per fragment, the same look. Every view of the shipped tower is drawn with
// each pair and the pictures compared.

#include "app/game.h"
#include "support/game_harness.h"
#include "support/gl_window.h"
#include "support/picture_diff.h"
#include "support/temp_data.h"
#include "support/view_set.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace testing_support;

namespace {
const std::string FormerPrograms = VERTIGON_SOURCE_DIR "/tests/data/lighting_programs_before/";
const char* const ProgramFiles[] = {"vtxLight.txt", "frgLight.txt"};

// The same lighting worked out in another order rounds differently: a pixel may come
// out a step or two apart in a channel, but never more, and only here and there.
constexpr int MaxChannelStep = 3;
constexpr double MaxDifferingShare = 0.001;

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every view of the shipped tower drawn with the lighting programs, with the former
// programs put in place of the shipped ones when asked.
std::vector<std::vector<unsigned char>> drawViews(bool formerPrograms)
{
    TempDataDir dir;
    dir.copyShippedData();
    if (formerPrograms) {
        for (const char* name : ProgramFiles) {
            const std::string text = readFile(FormerPrograms + name);
            EXPECT_FALSE(text.empty()) << name;
            dir.write(std::string("data/") + name, text);
        }
    }
    GameHarness h(PresetWindowed);
    EXPECT_TRUE(h.started());
    EXPECT_FALSE(h.game().fixedFunction) << "the lighting programs did not compile";
    std::vector<std::vector<unsigned char>> pictures;
    for (const NamedView& view : viewSet()) {
        setUpView(h.game(), view.id);
        h.game().render();
        pictures.push_back(readWindow(TestWindowWidth, TestWindowHeight));
    }
    return pictures;
}
}

TEST(LightingPrograms, LookAsTheFormerOnesDidInEveryView)
{
    const std::vector<std::vector<unsigned char>> former = drawViews(true);
    const std::vector<std::vector<unsigned char>> shipped = drawViews(false);
    ASSERT_EQ(former.size(), viewSet().size());
    ASSERT_EQ(shipped.size(), viewSet().size());
    const double pixels = static_cast<double>(TestWindowWidth) * TestWindowHeight;
    for (size_t i = 0; i < viewSet().size(); ++i) {
        const PictureDiff diff = comparePictures(former[i], shipped[i]);
        const char* view = viewSet()[i].name;
        EXPECT_LE(diff.largestStep, MaxChannelStep) << view << ": " << diff;
        EXPECT_LE(diff.differingPixels / pixels, MaxDifferingShare) << view << ": " << diff;
    }
}
