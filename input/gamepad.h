#pragma once

#include <SDL.h>

#include <cstdint>

// The stick counts as pushed only beyond this (of 32767) on an axis.
constexpr int16_t StickDeadZone = 8000;
// The pad that is used: the first joystick present at start-up.
constexpr int PadIndex = 0;
// Axes of the left stick.
constexpr uint8_t StickAxisX = 0;
constexpr uint8_t StickAxisY = 1;
// The d-pad, which SDL reports as a hat.
constexpr uint8_t PadHat = 0;

// What a pad button stands for on the keyboard.
struct PadButtonKey {
    uint8_t button;
    SDLKey key;
    const char* name; // as printed on the pad
};
constexpr PadButtonKey PadButtonKeys[] = {
    {0, SDLK_SPACE, "A"},   // jump, and start again when dead
    {1, SDLK_c, "B"},       // next camera mode
    {7, SDLK_p, "START"},   // pause and resume
};

// A gamepad through SDL's joystick interface, turned into the keyboard's input: while a
// direction of the stick or the d-pad is held its arrow key counts as held, a held button
// holds its key, and a button pressed is that key's press. So everything the keys do, the
// pad does by the same rules (Space newly pressed, keys held).
class Gamepad {
public:
    Gamepad() = default;
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;
    ~Gamepad();

    // Opens the first joystick present, if there is one. Without one nothing changes.
    void open();
    void close();
    bool present() const { return joystick != nullptr; }

    // Follows one joystick event of the pad. The key a button press stands for, or
    // SDLK_UNKNOWN when the event presses no key.
    SDLKey handleEvent(const SDL_Event& event);
    // The key-state the frame reads: the keyboard's, with the pad's held keys added.
    // Returns `keys` itself when the pad holds nothing.
    const uint8_t* mergedKeys(const uint8_t* keys);
    // Nothing of the pad is held (after leaving the editor, say).
    bool holdsNothing() const;

private:
    void setHeld(SDLKey key, bool held, uint8_t source);

    SDL_Joystick* joystick = nullptr; // not owned by anyone else; closed here
    // Per key, which of the pad's controls hold it (stick, d-pad, button), as bits.
    uint8_t heldBy[SDLK_LAST] = {};
    uint8_t merged[SDLK_LAST] = {};   // the keyboard's state with the pad's added
};
