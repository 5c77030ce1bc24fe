#include "app/shell_fixture.h"

#include "input/key_bindings.h"
#include "menu/menu.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace shell_test;

namespace {

// Keys no action has by default, one per action.
const SDLKey FreshKeys[KeyActionCount] = {SDLK_j, SDLK_k, SDLK_l, SDLK_i, SDLK_u, SDLK_o, SDLK_y};

std::vector<uint8_t> holding(std::initializer_list<SDLKey> keys)
{
    std::vector<uint8_t> held(SDLK_LAST, 0);
    for (SDLKey k : keys)
        held[k] = 1;
    return held;
}

// The standard keys (arrows, Space, C, P) the characters see while `keys` are held.
std::vector<SDLKey> standardHeld(KeyBindings& bindings, std::initializer_list<SDLKey> keys)
{
    const std::vector<uint8_t> held = holding(keys);
    const uint8_t* seen = bindings.steeringKeys(held.data());
    std::vector<SDLKey> result;
    for (int32_t a = 0; a < KeyActionCount; ++a) {
        const SDLKey standard = KeyBindings::standardKey(static_cast<KeyAction>(a));
        if (seen[standard] != 0)
            result.push_back(standard);
    }
    return result;
}

TEST(KeyBindings, ByDefaultArrowsAndWasdBothSteer)
{
    KeyBindings bindings;
    const struct {
        SDLKey letter, arrow;
    } pairs[] = {{SDLK_a, SDLK_LEFT}, {SDLK_d, SDLK_RIGHT}, {SDLK_w, SDLK_UP}, {SDLK_s, SDLK_DOWN}};
    for (const auto& p : pairs) {
        EXPECT_EQ(standardHeld(bindings, {p.letter}), std::vector<SDLKey>{p.arrow});
        EXPECT_EQ(standardHeld(bindings, {p.arrow}), std::vector<SDLKey>{p.arrow});
        EXPECT_EQ(bindings.pressedKey(p.letter), p.arrow);
    }
    EXPECT_TRUE(standardHeld(bindings, {SDLK_x, SDLK_END}).empty());
    const std::vector<uint8_t> other = holding({SDLK_END});
    EXPECT_EQ(bindings.steeringKeys(other.data())[SDLK_END], 1) << "keys of no action are not passed on";
}

// Each action takes a new key; its old first key stays as its second; a key taken from
// another action leaves that action.
TEST(KeyBindings, EveryActionCanBeRebound)
{
    for (int32_t a = 0; a < KeyActionCount; ++a) {
        const auto action = static_cast<KeyAction>(a);
        SCOPED_TRACE(KeyBindings::actionName(action));
        KeyBindings bindings;
        const SDLKey standard = KeyBindings::standardKey(action);
        const SDLKey old = bindings.key(action, 0);
        bindings.bind(action, FreshKeys[a]);
        EXPECT_EQ(standardHeld(bindings, {FreshKeys[a]}), std::vector<SDLKey>{standard});
        EXPECT_EQ(standardHeld(bindings, {old}), std::vector<SDLKey>{standard});
        EXPECT_EQ(bindings.pressedKey(FreshKeys[a]), standard);
        KeyBindings back;
        ASSERT_TRUE(back.setKeysText(action, bindings.keysText(action))) << bindings.keysText(action);
        EXPECT_EQ(back.key(action, 0), FreshKeys[a]);
        EXPECT_EQ(back.key(action, 1), old);
    }

    // A key moved to another action does that action only: 'a' jumps and no longer steers,
    // and the left arrow still steers left.
    KeyBindings bindings;
    bindings.bind(KeyActionJump, SDLK_a);
    EXPECT_EQ(standardHeld(bindings, {SDLK_a}), std::vector<SDLKey>{SDLK_SPACE});
    EXPECT_EQ(standardHeld(bindings, {SDLK_LEFT}), std::vector<SDLKey>{SDLK_LEFT});
    // The left arrow bound to jump: it jumps and steers no more.
    bindings.bind(KeyActionJump, SDLK_LEFT);
    EXPECT_EQ(standardHeld(bindings, {SDLK_LEFT}), std::vector<SDLKey>{SDLK_SPACE});
    EXPECT_EQ(bindings.pressedKey(SDLK_LEFT), SDLK_SPACE);
}

TEST(KeyBindings, EveryKeyNameReadsBackAsItsKey)
{
    for (int32_t k = 1; k < SDLK_LAST; ++k) {
        const auto key = static_cast<SDLKey>(k);
        const std::string name = keyName(key);
        EXPECT_EQ(keyFromName(name), key) << name;
        EXPECT_EQ(name.find_first_of(",;#=[] "), std::string::npos) << "a name the file cannot hold: " << name;
    }
    for (const char* bad : {"", "leftish", "key0", "key99999", "f0", "f16", "A B", ","})
        EXPECT_EQ(keyFromName(bad), SDLK_UNKNOWN) << bad;
    EXPECT_EQ(keyFromName("LEFT"), SDLK_LEFT);
    EXPECT_EQ(keyFromName("F5"), SDLK_F5);
}

// The real game: where holding a letter of WASD takes the player is exactly where holding
// its arrow does.
Vector3 whereHoldingTakesThePlayer(SDLKey key)
{
    TempDataDir dir;
    writeStandardContent(dir);
    writeTower(dir, plainTower());
    GameHarness h;
    EXPECT_TRUE(h.started());
    if (!h.started())
        return {};
    EXPECT_TRUE(h.runUntil([&] { return h.game().state == StatePlaying; }, WaitFrames, CoarseStep));
    h.hold(key);
    h.frames(20);
    h.release(key);
    return h.game().player->position;
}

TEST(KeyBindingsInTheGame, WasdSteersExactlyAsTheArrowsDo)
{
    const struct {
        SDLKey letter, arrow;
    } pairs[] = {{SDLK_a, SDLK_LEFT}, {SDLK_d, SDLK_RIGHT}, {SDLK_w, SDLK_UP}, {SDLK_s, SDLK_DOWN}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(keyName(p.letter));
        const Vector3 byArrow = whereHoldingTakesThePlayer(p.arrow);
        const Vector3 byLetter = whereHoldingTakesThePlayer(p.letter);
        EXPECT_GT(std::abs(byArrow.x) + std::abs(byArrow.z), 20.0f) << "the arrow did not move the player";
        EXPECT_EQ(byLetter.x, byArrow.x);
        EXPECT_EQ(byLetter.z, byArrow.z);
    }
}

// Rebinding on the keys page: the new key steers, and jumps when it is the jump's.
TEST(KeyBindingsInTheGame, AKeyBoundOnTheKeysPageSteersAndJumps)
{
    TempDataDir dir;
    writeStandardContent(dir);
    writeTower(dir, plainTower());
    const std::string file = dir.path() + "/settings.ini";
    GameHarness h(PresetWindowedBasic, [&](Game& g) { g.menu->configure(g, false, file); });
    ASSERT_TRUE(h.started());
    Game& game = h.game();
    ASSERT_TRUE(h.runUntil([&] { return game.state == StatePlaying; }, WaitFrames, CoarseStep));
    h.press(SDLK_ESCAPE);
    ASSERT_TRUE(game.menu->select(MenuItemOptions));
    h.press(SDLK_RETURN);
    ASSERT_TRUE(game.menu->select(MenuItemKeys));
    h.press(SDLK_RETURN);
    ASSERT_EQ(game.menu->page(), MenuPageKeys);
    for (const auto& [action, key] : {std::pair{KeyActionLeft, SDLK_j}, std::pair{KeyActionJump, SDLK_k}}) {
        ASSERT_TRUE(game.menu->select(static_cast<MenuItem>(MenuItemBindFirst + action)));
        h.press(SDLK_RETURN);
        h.press(key);
    }
    EXPECT_EQ(readSettings(file).settings.keys.key(KeyActionLeft, 0), SDLK_j);
    h.press(SDLK_ESCAPE); // to the options
    h.press(SDLK_ESCAPE); // to the pause menu
    h.press(SDLK_ESCAPE); // resumed
    ASSERT_EQ(game.state, StatePlaying);

    const float x = game.player->position.x;
    h.hold(SDLK_j);
    h.frames(20);
    h.release(SDLK_j);
    EXPECT_LT(game.player->position.x, x - 20.0f) << "j, bound to left, did not steer left";
    h.frames(20);
    ASSERT_TRUE(game.player->onGround);
    h.hold(SDLK_k);
    h.frames(3);
    h.release(SDLK_k);
    EXPECT_FALSE(game.player->onGround) << "k, bound to jump, did not jump";
}

} // namespace
