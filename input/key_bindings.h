#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// What the player can do with a key, each action bound to up to two keys of the player's
// choosing. The characters read steering and jumping from the key-state array by the keys
// each action stands for (the arrows and Space); the bindings turn the keys the player holds
// into that array, so that a rebound key steers exactly as the arrow it replaces.
enum KeyAction : int32_t {
    KeyActionLeft,
    KeyActionRight,
    KeyActionForward,
    KeyActionBack,
    KeyActionJump,
    KeyActionCamera,
    KeyActionPause,
    KeyActionCount,
};

constexpr int32_t KeysPerAction = 2;

class KeyBindings {
public:
    // The arrows and WASD steer, Space jumps, C changes the camera, P pauses.
    KeyBindings();

    // The key an action stands for in the game: the arrow, Space, C or P.
    static SDLKey standardKey(KeyAction action);
    // The action's name as settings.ini and the options page write it ("left", "jump").
    static const char* actionName(KeyAction action);

    SDLKey key(KeyAction action, int32_t slot) const { return keys[action][slot]; }
    // The action's first key becomes `key`, its old first key its second; a key taken from
    // another action leaves that action.
    void bind(KeyAction action, SDLKey key);
    void setKeys(KeyAction action, SDLKey first, SDLKey second);

    // The key-state array the characters read: `held` with each action's standard key held
    // when one of the action's keys is held (or the standard key itself, when it is bound
    // to no action: the pad holds those). Other keys are passed on as they are.
    // Returns a pointer into this object, valid until the next call.
    const uint8_t* steeringKeys(const uint8_t* held);
    // A key press as the game should take it: a bound key gives its action's standard key,
    // other keys (the pad's among them) come back unchanged.
    SDLKey pressedKey(SDLKey key) const;
    // The action a key is bound to, or -1.
    int32_t boundAction(SDLKey key) const;

    // The action's keys for the options page and the file: "left, a".
    std::string keysText(KeyAction action) const;
    // Reads keysText's form; false (and nothing changed) when a name is unknown.
    bool setKeysText(KeyAction action, const std::string& text);

private:
    SDLKey keys[KeyActionCount][KeysPerAction];
    uint8_t translated[SDLK_LAST] = {};
};

// A key's name in settings.ini: letters and digits as themselves, "left", "space", "f5";
// others as "key" and the number. SDLK_UNKNOWN for a name that is none of these.
std::string keyName(SDLKey key);
SDLKey keyFromName(const std::string& name);
