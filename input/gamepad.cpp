/*
 * Turns one joystick's events into the key state the game already reads. handleEvent updates
 * heldBy, a bit mask per key of the controls holding it, and returns a key only when a mapped
 * button changes from up to down. mergedKeys later lays every key with any bit set over the
 * keyboard's array. Because each control clears only its own bit, a key stays held while any of
 * the three still holds it.
 */
#include "input/gamepad.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
// What holds a key, so that the stick letting go does not release a d-pad still held.
constexpr uint8_t HeldByStick = 1;
constexpr uint8_t HeldByHat = 2;
constexpr uint8_t HeldByButton = 4;
}

Gamepad::~Gamepad()
{
    close();
}

// The joystick subsystem stays up only while a pad is open; without a pad it is shut again, and
// close mirrors this.
void Gamepad::open()
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return;
    if (SDL_NumJoysticks() > PadIndex)
        joystick = SDL_JoystickOpen(PadIndex);
    if (joystick != nullptr)
        SDL_JoystickEventState(SDL_ENABLE);
    else
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void Gamepad::close()
{
    if (joystick != nullptr) {
        SDL_JoystickClose(joystick);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    joystick = nullptr;
}

SDLKey Gamepad::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        if (event.jaxis.which != PadIndex)
            break;
        // Values within the dead zone release both directions; -9000 holds Left and releases
        // Right.
        if (event.jaxis.axis == StickAxisX) {
            setHeld(SDLK_LEFT, event.jaxis.value < -StickDeadZone, HeldByStick);
            setHeld(SDLK_RIGHT, event.jaxis.value > StickDeadZone, HeldByStick);
        } else if (event.jaxis.axis == StickAxisY) {
            // SDL's y axis grows downward, as the screen does.
            setHeld(SDLK_UP, event.jaxis.value < -StickDeadZone, HeldByStick);
            setHeld(SDLK_DOWN, event.jaxis.value > StickDeadZone, HeldByStick);
        }
        break;
    case SDL_JOYHATMOTION:
        if (event.jhat.which != PadIndex || event.jhat.hat != PadHat)
            break;
        // Each hat event sets all four directions, so a diagonal holds two keys and the centre
        // releases all four.
        setHeld(SDLK_UP, (event.jhat.value & SDL_HAT_UP) != 0, HeldByHat);
        setHeld(SDLK_DOWN, (event.jhat.value & SDL_HAT_DOWN) != 0, HeldByHat);
        setHeld(SDLK_LEFT, (event.jhat.value & SDL_HAT_LEFT) != 0, HeldByHat);
        setHeld(SDLK_RIGHT, (event.jhat.value & SDL_HAT_RIGHT) != 0, HeldByHat);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (event.jbutton.which != PadIndex)
            break;
        for (const PadButtonKey& mapping : PadButtonKeys) {
            if (mapping.button != event.jbutton.button)
                continue;
            const bool down = event.type == SDL_JOYBUTTONDOWN;
            // Read before setHeld, so a repeated down event for a button already held returns no
            // second press.
            const bool wasHeld = (heldBy[mapping.key] & HeldByButton) != 0;
            setHeld(mapping.key, down, HeldByButton);
            // A press is the change from up to down, seen once however often SDL repeats it.
            if (down && !wasHeld)
                return mapping.key;
        }
        break;
    default:
        break;
    }
    return SDLK_UNKNOWN;
}

void Gamepad::setHeld(SDLKey key, bool held, uint8_t source)
{
    if (held)
        heldBy[key] = static_cast<uint8_t>(heldBy[key] | source);
    else
        heldBy[key] = static_cast<uint8_t>(heldBy[key] & ~source);
}

bool Gamepad::holdsNothing() const
{
    return std::all_of(std::begin(heldBy), std::end(heldBy), [](uint8_t by) { return by == 0; });
}

// When nothing is held, keys is returned itself and nothing is copied. Otherwise keys must point
// at SDLK_LAST bytes, and the returned array is overwritten on the next call; null keys yields the
// pad's keys alone.
const uint8_t* Gamepad::mergedKeys(const uint8_t* keys)
{
    if (holdsNothing())
        return keys;
    if (keys != nullptr)
        std::memcpy(merged, keys, sizeof merged);
    else
        std::memset(merged, 0, sizeof merged);
    for (size_t key = 0; key < SDLK_LAST; ++key) {
        if (heldBy[key] != 0)
            merged[key] = 1;
    }
    return merged;
}
