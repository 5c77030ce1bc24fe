#include "app/game.h"
#include "assets/mesh.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "support/game_harness.h"
#include "support/gl_window.h"
#include "support/picture_diff.h"
#include "support/temp_data.h"
#include "support/view_set.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;

// Leaving out what lies outside the view must leave every picture exactly as it was:
// the real game renders each view with the culling off and on, in both lighting paths,
// and the two windows are compared pixel for pixel.

namespace {

constexpr int ShippedLevels = 12;
constexpr int TallLevels = 50;
constexpr int ViewLevel = 7;

// A view of the running game, set up from a fresh state.
struct View {
    std::string name;
    std::function<void(Game&)> setUp;
};

// The editor camera at a place and rotation, every level shown.
std::function<void(Game&)> editorAt(Vector3 position, Vector3 rotation)
{
    return [=](Game& game) {
        setUpView(game, ViewEditorAll);
        game.editorCamera->position = position;
        game.editorCamera->rotation = rotation;
    };
}

// The follow camera moved beside the first enemy, looking past it toward +x by `aside`,
// so that the enemy sits nearer the left edge of the window the larger `aside` is.
std::function<void(Game&)> besideFirstEnemy(float aside)
{
    return [=](Game& game) {
        setUpView(game, ViewStart);
        ASSERT_FALSE(game.world->children.empty()) << "the shipped tower has enemies";
        const Vector3 at = game.world->children.front()->position;
        game.followCamera->position = Vector3{at.x, at.y + 400.0f, at.z + 600.0f};
        game.followCamera->target = Vector3{at.x + aside, at.y, at.z};
    };
}

// The editor camera at `offset` from the first save point of level 7, looking level, turned by yaw.
std::function<void(Game&)> besideSavePoint(Vector3 offset, float yaw)
{
    return [=](Game& game) {
        setUpView(game, ViewEditorAll);
        const Map& level = *game.world->level(ViewLevel);
        for (int x = 0; x < level.width; ++x) {
            for (int z = 0; z < level.depth; ++z) {
                if (level.getCell(x, z, LayerItems) != ItemSavePoint)
                    continue;
                const float cx = static_cast<float>((x - level.width * 0.5) * level.cellWidth);
                const float cz = static_cast<float>((z - level.depth * 0.5) * level.cellDepth);
                game.editorCamera->position = Vector3{cx + offset.x, FloorHeight * ViewLevel + offset.y, cz + offset.z};
                game.editorCamera->rotation = Vector3{0.0f, yaw, 0.0f};
                return;
            }
        }
        FAIL() << "level 7 of the shipped tower has a save point";
    };
}

// The editor over level 7 with the cursor at a window position, previewing a code of
// the painted layer there; `alone` shows the edited level only.
std::function<void(Game&)> previewAt(int mouseX, int mouseY, bool items, int32_t code, bool alone)
{
    return [=](Game& game) {
        setUpView(game, ViewEditorAll);
        game.hideInactiveLevels = alone;
        game.editItems = items;
        (items ? game.currentItem : game.currentTile) = code;
        static uint8_t keys[SDLK_LAST] = {};
        FrameInput input;
        input.keys = keys;
        input.mouseX = mouseX;
        input.mouseY = mouseY;
        game.updateFrame(GameHarness::DefaultStep, input);
    };
}

// The shared view set, and views that put the edges of the view volume through the tower:
// level edges and tower sections across the window's edges, tiles and items cut by the
// near plane, an enemy crossing the left edge step by step.
std::vector<View> comparisonViews()
{
    std::vector<View> views;
    for (const NamedView& named : viewSet())
        views.push_back({named.name, [id = named.id](Game& game) { setUpView(game, id); }});
    const float floor = static_cast<float>(FloorHeight * ViewLevel);
    for (float yaw : {-50.0f, -25.0f, 25.0f, 50.0f})
        views.push_back({"side turned " + std::to_string(static_cast<int>(yaw)),
                         editorAt({0.0f, 4200.0f, 2400.0f}, {-25.0f, yaw, 0.0f})});
    views.push_back({"level corner at the window's corner",
                     editorAt({-1100.0f, floor + 900.0f, 1100.0f}, {-35.0f, -45.0f, 0.0f})});
    views.push_back({"eye just above a floor", editorAt({-250.0f, floor + 6.0f, 250.0f}, {-8.0f, 30.0f, 0.0f})});
    views.push_back({"eye among the items", editorAt({0.0f, floor + 60.0f, 0.0f}, {-20.0f, 135.0f, 0.0f})});
    views.push_back({"eye just under a floor", editorAt({200.0f, floor - 25.0f, 150.0f}, {40.0f, 0.0f, 0.0f})});
    views.push_back({"eye inside the tower", editorAt({0.0f, floor + 250.0f, 0.0f}, {-30.0f, 10.0f, 0.0f})});
    views.push_back({"rolled", editorAt({400.0f, floor + 700.0f, 900.0f}, {-40.0f, 20.0f, 30.0f})});
    // Close beside a save point, its floor below the window and its post reaching up into it:
    // along its row, and across it, where its whole column's floor lies below the window.
    views.push_back({"beside a save point, along its row", besideSavePoint({0.0f, 100.0f, 60.0f}, 0.0f)});
    views.push_back({"beside a save point, across its column", besideSavePoint({60.0f, 100.0f, 0.0f}, 90.0f)});
    views.push_back({"editor, the edited level alone", previewAt(512, 384, false, TileBase, true)});
    views.push_back({"tile preview at the left edge", previewAt(1, 384, false, TileSave, false)});
    views.push_back({"item preview at the top edge", previewAt(700, 1, true, ItemSavePoint, true)});
    views.push_back({"item preview at the bottom right", previewAt(1022, 766, true, ItemJump, false)});
    for (float aside = 300.0f; aside <= 1000.0f; aside += 50.0f)
        views.push_back({"enemy at the left edge, " + std::to_string(static_cast<int>(aside)), besideFirstEnemy(aside)});
    return views;
}

struct Picture {
    std::vector<unsigned char> rgb;
};

// A frame's message shows in the frame it was set only, so each render gets it anew.
Picture render(Game& game, bool cull, const char* message)
{
    game.renderOptions.cullHidden = cull;
    game.message = message;
    game.render();
    return Picture{readWindow(game.windowWidth, game.windowHeight)};
}

// Empty when the pictures are equal; otherwise the count and the first differing pixel.
std::string difference(const Picture& off, const Picture& on, int width)
{
    if (off.rgb.size() != on.rgb.size())
        return "pictures of different sizes";
    const PictureDiff diff = comparePictures(off.rgb, on.rgb);
    if (diff.differingPixels == 0)
        return "";
    const auto pixel = static_cast<size_t>(diff.firstPixel);
    const size_t first = pixel * 3;
    char text[160];
    std::snprintf(text, sizeof text,
                  "%ld pixels differ, the first at column %zu row %zu: (%d, %d, %d) drawn as (%d, %d, %d)",
                  diff.differingPixels, pixel % static_cast<size_t>(width), pixel / static_cast<size_t>(width),
                  off.rgb[first], off.rgb[first + 1], off.rgb[first + 2], on.rgb[first], on.rgb[first + 1],
                  on.rgb[first + 2]);
    return text;
}

// Triangles handed to OpenGL while the game renders one frame, culled or not.
GLuint trianglesSubmitted(Game& game, bool cull)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    game.renderOptions.cullHidden = cull;
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    game.render();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

// Triangles of every tile and item of a level.
GLuint cellTriangles(const Map& level)
{
    GLuint count = 0;
    for (int x = 0; x < level.width; ++x) {
        for (int z = 0; z < level.depth; ++z) {
            const int tile = level.getCell(x, z, LayerTiles), item = level.getCell(x, z, LayerItems);
            if (tile > 0 && tile <= static_cast<int>(level.tileMeshes.size()))
                count += static_cast<GLuint>(level.tileMeshes[static_cast<size_t>(tile - 1)]->triangleCount);
            if (item > 0 && item <= static_cast<int>(level.itemMeshes.size()))
                count += static_cast<GLuint>(level.itemMeshes[static_cast<size_t>(item - 1)]->triangleCount);
        }
    }
    return count;
}

// The shipped tower, or a taller one whose levels repeat the shipped ones from the bottom.
void writeRepeatedTower(const TempDataDir& dir, int levels)
{
    dir.copyShippedData();
    dir.write("data/world.txt", std::to_string(levels) + "\n");
    for (int k = ShippedLevels; k < levels; ++k)
        dir.write(World::levelFileName(k), dir.read(World::levelFileName(k % ShippedLevels)));
}

class ViewCulling : public ::testing::TestWithParam<Preset> {
protected:
    void SetUp() override { ensureGlWindow(); }
};

TEST_P(ViewCulling, EveryViewLooksTheSameWithAndWithoutIt)
{
    TempDataDir dir;
    writeRepeatedTower(dir, ShippedLevels);
    GameHarness harness(GetParam());
    ASSERT_TRUE(harness.started());
    Game& game = harness.game();
    for (const View& view : comparisonViews()) {
        SCOPED_TRACE(view.name);
        view.setUp(game);
        const char* message = game.message;
        const Picture off = render(game, false, message);
        const Picture on = render(game, true, message);
        EXPECT_EQ(difference(off, on, game.windowWidth), "") << "view " << view.name;
    }
}

// The follow camera looks down from above level 7: the levels above it are not handed over.
TEST_P(ViewCulling, TheStartViewLeavesOutTheLevelsAboveTheCamera)
{
    TempDataDir dir;
    writeRepeatedTower(dir, ShippedLevels);
    GameHarness harness(GetParam());
    ASSERT_TRUE(harness.started());
    Game& game = harness.game();
    setUpView(game, ViewStart);
    ASSERT_LT(game.followCamera->position.y, FloorHeight * (ViewLevel + 1));
    GLuint above = 0;
    for (int k = ViewLevel + 1; k < ShippedLevels; ++k)
        above += cellTriangles(*game.world->level(k));
    ASSERT_GT(above, 0u);
    const GLuint all = trianglesSubmitted(game, false);
    const GLuint seen = trianglesSubmitted(game, true);
    EXPECT_LE(seen, all - above) << seen << " of " << all << " triangles submitted";
}

// The start view sees level 7 and what lies below it: a tower with 38 more levels above
// hands OpenGL exactly as many triangles.
TEST_P(ViewCulling, ATallerTowerSubmitsNoMoreInTheStartView)
{
    GLuint seen[2] = {}, all[2] = {};
    const int towers[2] = {ShippedLevels, TallLevels};
    for (int t = 0; t < 2; ++t) {
        TempDataDir dir;
        writeRepeatedTower(dir, towers[t]);
        GameHarness harness(GetParam());
        ASSERT_TRUE(harness.started());
        ASSERT_EQ(harness.game().world->levelCount(), towers[t]);
        setUpView(harness.game(), ViewStart);
        all[t] = trianglesSubmitted(harness.game(), false);
        seen[t] = trianglesSubmitted(harness.game(), true);
    }
    EXPECT_GT(all[1], 3 * all[0]) << "the taller tower draws far more without culling";
    EXPECT_EQ(seen[1], seen[0]);
}

INSTANTIATE_TEST_SUITE_P(Lighting, ViewCulling, ::testing::Values(PresetWindowedBasic, PresetWindowed),
                         [](const ::testing::TestParamInfo<Preset>& p) {
                             return std::string(p.param == PresetWindowed ? "LightingPrograms" : "FixedFunction");
                         });

} // namespace
