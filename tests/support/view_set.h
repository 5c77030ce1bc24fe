#pragma once

// A fixed set of views of a running game, the same in the picture comparisons and in
// the frame benchmark: each puts the game into one state and camera, after which
// Game::render draws it. The game must have started (Game::init) in a folder that
// holds the shipped tower or one like it.

#include <cstddef>
#include <vector>

class Game;

namespace testing_support {

enum ViewId {
    ViewStart,     // landed on level 7, the follow camera behind and above
    ViewTop,       // landed on the summit, level 23 (the top of a smaller tower)
    ViewSide,      // the editor with every level shown, the tower seen from the side
    ViewEditorAll, // the editor over level 7 with every level shown
    ViewBelow,     // a camera under the tower's floor, looking up at the levels
};

struct NamedView {
    ViewId id;
    const char* name;
};

// Every view, in a fixed order.
const std::vector<NamedView>& viewSet();

// Puts the game into the view. Views that play run whole updates at 60 frames per
// second from a fresh start, so the same game and view always give the same scene.
void setUpView(Game& game, ViewId view);

// The whole window's colour buffer as RGB rows from the bottom, read after a render.
std::vector<unsigned char> readWindow(int width, int height);

} // namespace testing_support
