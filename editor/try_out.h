#pragma once

#include "scene/vector3.h"

#include <cstdint>

class Game;

// F5's try-out: play starts from a cell of the levels in memory, unsaved edits and all,
// and Esc or Ctrl-E in play brings the editor back as it was left: the edits, the edited
// level, the cursor (the editor's own, which play leaves alone), the camera and the undo
// history. A try-out reads and writes no file and is not a timed climb.
class TryOut {
public:
    // Play from `spot`, on level `spotLevel`, where every death then brings the player
    // back; the editor's view is kept for the way back.
    void start(Game& game, const Vector3& spot, int32_t spotLevel);
    // A key in play: during a try-out Esc and Ctrl-E go back to the editor. True when the
    // key was the try-out's.
    bool handleKey(Game& game, int32_t key, int32_t modifiers);
    // Back to the editor as it was when the try-out started.
    void end(Game& game);
    // A try-out is being played: the editor's session waits for it.
    bool active() const { return playing; }

private:
    bool playing = false;
    int32_t editedLevel = 0;
    Vector3 cameraPosition;
    Vector3 cameraRotation;
};
