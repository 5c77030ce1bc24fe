#pragma once

#include "sound/sound_effects.h"

#include <cstdint>

// What the game did that makes a sound, gathered over one frame. The characters, the keys
// and the editor raise events here; the frame hands the record to the SoundPlayer once,
// after the update, so the physics never calls the mixer. However many physics steps a
// frame runs, one event raises its effect once: raising is marking, so a second mark of the
// same effect in the same frame plays nothing more.
//
// Anything with the Game at hand raises an effect in one line, for example the summit
// moment: `game->soundEvents.raise(SoundSummit);`
struct SoundEvents {
    uint32_t raised = 0;        // one bit per SoundEffect that fires this frame
    bool onConveyor = false;    // the player stands on a conveyor: the hum is held

    void raise(SoundEffect effect) { raised |= bit(effect); }
    bool has(SoundEffect effect) const { return (raised & bit(effect)) != 0; }
    // The one-shot effects have been played; the held state stays as the last step left it.
    void clearRaised() { raised = 0; }

    static constexpr uint32_t bit(SoundEffect effect) { return 1u << static_cast<uint32_t>(effect); }
};

static_assert(SoundEffectCount <= 32, "one bit per effect in SoundEvents::raised");
