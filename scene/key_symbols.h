#pragma once

#include <cstdint>

// The keys the characters read, by their number in SDL's key-state array (SDL's key
// symbols), so that the simulation needs neither SDL's headers nor its library; the
// game's key reading checks them against SDL's own.
constexpr int32_t KeySpace = 32;
constexpr int32_t KeyUp = 273;
constexpr int32_t KeyDown = 274;
constexpr int32_t KeyRight = 275;
constexpr int32_t KeyLeft = 276;

// Whether a key is held in SDL's key-state array (indexed by key symbol); a frame without
// the array holds no key.
inline bool held(const uint8_t* keys, int32_t key)
{
    return keys != nullptr && keys[key] != 0;
}
