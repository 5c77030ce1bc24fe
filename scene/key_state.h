#pragma once

#include "scene/key_symbols.h"

#include <SDL.h>

#include <cstdint>

// Reading keys: the held-key array of a frame and the modifiers of a key press.

static_assert(KeySpace == SDLK_SPACE && KeyUp == SDLK_UP && KeyDown == SDLK_DOWN && KeyRight == SDLK_RIGHT &&
                  KeyLeft == SDLK_LEFT,
              "the characters' key numbers are SDL's key symbols");

// Either Ctrl key, whatever Alt, Meta or the locks say.
inline bool ctrlHeld(int32_t modifiers)
{
    return (modifiers & (KMOD_LCTRL | KMOD_RCTRL)) != 0;
}

inline bool shiftHeld(int32_t modifiers)
{
    return (modifiers & (KMOD_LSHIFT | KMOD_RSHIFT)) != 0;
}

// A choice stepped by delta through 0 .. count - 1, wrapping at both ends, as the keys
// that cycle the camera mode, the edited level, the tile and the item do.
inline int32_t cycle(int32_t value, int32_t delta, int32_t count)
{
    return (value + count + delta) % count;
}
