/*
 * Keeps up to two keys for each game action, starting from the defaults in Actions, and maps what
 * the player holds or presses back onto the standard key each action stands for. bind gives a key
 * to an action and takes it from any other action that had it, while setKeys and the text form set
 * both slots as given. steeringKeys fills the object's translated array from a key-state array.
 * pressedKey does the same for a single press through boundAction. keyName and keyFromName give
 * the text form that keysText writes and setKeysText reads.
 */
#include "input/key_bindings.h"

#include <cctype>
#include <cstring>

namespace {
struct ActionInfo {
    const char* name;
    SDLKey standard;
    SDLKey firstDefault;
    SDLKey secondDefault;
};
// Indexed by KeyAction, so its rows keep the enum's order; SDLK_UNKNOWN in the last column leaves
// the second slot empty.
const ActionInfo Actions[KeyActionCount] = {
    {"left", SDLK_LEFT, SDLK_LEFT, SDLK_a},
    {"right", SDLK_RIGHT, SDLK_RIGHT, SDLK_d},
    {"forward", SDLK_UP, SDLK_UP, SDLK_w},
    {"back", SDLK_DOWN, SDLK_DOWN, SDLK_s},
    {"jump", SDLK_SPACE, SDLK_SPACE, SDLK_UNKNOWN},
    {"camera", SDLK_c, SDLK_c, SDLK_UNKNOWN},
    {"pause", SDLK_p, SDLK_p, SDLK_UNKNOWN},
};

struct NamedKey {
    const char* name;
    SDLKey key;
};
// Both keyName and keyFromName search this first, so these names win over the one-character and
// numbered forms.
const NamedKey NamedKeys[] = {
    {"left", SDLK_LEFT},       {"right", SDLK_RIGHT},         {"up", SDLK_UP},
    {"down", SDLK_DOWN},       {"space", SDLK_SPACE},         {"return", SDLK_RETURN},
    {"tab", SDLK_TAB},         {"backspace", SDLK_BACKSPACE}, {"insert", SDLK_INSERT},
    {"delete", SDLK_DELETE},   {"home", SDLK_HOME},           {"end", SDLK_END},
    {"pageup", SDLK_PAGEUP},   {"pagedown", SDLK_PAGEDOWN},   {"leftshift", SDLK_LSHIFT},
    {"rightshift", SDLK_RSHIFT}, {"leftctrl", SDLK_LCTRL},    {"rightctrl", SDLK_RCTRL},
    {"leftalt", SDLK_LALT},    {"rightalt", SDLK_RALT},
};
constexpr int FunctionKeys = 15;
const char* const NumberedKeyPrefix = "key";

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A key is named by its own character only when that character is visible ASCII, is not the comma
// that separates keysText's list or one of ";#=[]", and is not upper case, which keyFromName
// lowers before reading and so could not give back.
bool printableKey(int32_t key)
{
    return key > ' ' && key < 0x7f && std::strchr(",;#=[]", key) == nullptr && !std::isupper(key);
}
}

KeyBindings::KeyBindings()
{
    for (int32_t a = 0; a < KeyActionCount; ++a)
        setKeys(static_cast<KeyAction>(a), Actions[a].firstDefault, Actions[a].secondDefault);
}

SDLKey KeyBindings::standardKey(KeyAction action)
{
    return Actions[action].standard;
}

const char* KeyBindings::actionName(KeyAction action)
{
    return Actions[action].name;
}

void KeyBindings::setKeys(KeyAction action, SDLKey first, SDLKey second)
{
    keys[action][0] = first;
    // A repeated key is kept once: setKeys(left, a, a) stores {a, SDLK_UNKNOWN}. Other actions
    // that hold the key keep it.
    keys[action][1] = second == first ? SDLK_UNKNOWN : second;
}

// First the key leaves every other action: from a second slot it is cleared, and from a first slot
// the second moves up. Then the action's old first key becomes its second, and its old second is
// lost. With left {LEFT, a} and jump {SPACE, empty}, bind(left, SPACE) leaves jump with no key and
// left with {SPACE, LEFT}. Binding the action's own second key swaps its slots.
void KeyBindings::bind(KeyAction action, SDLKey key)
{
    if (key == SDLK_UNKNOWN || key == keys[action][0])
        return;
    for (int32_t a = 0; a < KeyActionCount; ++a) {
        if (a == action)
            continue;
        if (keys[a][1] == key)
            keys[a][1] = SDLK_UNKNOWN;
        if (keys[a][0] == key) {
            keys[a][0] = keys[a][1];
            keys[a][1] = SDLK_UNKNOWN;
        }
    }
    keys[action][1] = keys[action][0];
    keys[action][0] = key;
}

int32_t KeyBindings::boundAction(SDLKey key) const
{
    // Gives the first action in enum order that holds the key; SDLK_UNKNOWN matches none.
    for (int32_t a = 0; a < KeyActionCount; ++a)
        for (SDLKey k : keys[a])
            if (k == key && key != SDLK_UNKNOWN)
                return a;
    return -1;
}

// held needs SDLK_LAST entries, as SDL's key-state array has. From the copy, each standard key
// stays held only while no action has it bound, so an arrow given to another action stops
// steering. Then every held bound key holds its action's standard key: with left {LEFT, a},
// holding a sets translated[SDLK_LEFT] to 1. Without held the result is all zero.
const uint8_t* KeyBindings::steeringKeys(const uint8_t* held)
{
    if (held == nullptr)
        std::memset(translated, 0, sizeof translated);
    else
        std::memcpy(translated, held, sizeof translated);
    for (int32_t a = 0; a < KeyActionCount; ++a) {
        const SDLKey standard = Actions[a].standard;
        // A standard key bound to nothing still does what it always did (the pad holds them).
        translated[standard] = translated[standard] != 0 && boundAction(standard) < 0 ? 1 : 0;
    }
    if (held == nullptr)
        return translated;
    for (int32_t a = 0; a < KeyActionCount; ++a)
        for (SDLKey k : keys[a])
            if (k != SDLK_UNKNOWN && held[k] != 0)
                translated[Actions[a].standard] = 1;
    return translated;
}

SDLKey KeyBindings::pressedKey(SDLKey key) const
{
    const int32_t action = boundAction(key);
    return action < 0 ? key : Actions[action].standard;
}

std::string KeyBindings::keysText(KeyAction action) const
{
    std::string text = keyName(keys[action][0]);
    if (keys[action][1] != SDLK_UNKNOWN)
        text += ", " + keyName(keys[action][1]);
    return text;
}

// Splits at commas, trims spaces and tabs from each piece and reads it with keyFromName. An
// unknown or empty piece, or a third name, returns false before setKeys runs. "left, a" gives
// {LEFT, a}; "" and "left," fail on their empty piece.
bool KeyBindings::setKeysText(KeyAction action, const std::string& text)
{
    SDLKey found[KeysPerAction] = {SDLK_UNKNOWN, SDLK_UNKNOWN};
    size_t start = 0;
    int32_t count = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const SDLKey k = keyFromName(trimmed(text.substr(start, comma - start)));
        if (k == SDLK_UNKNOWN || count == KeysPerAction)
            return false;
        found[count++] = k;
        start = comma + 1;
    }
    setKeys(action, found[0], found[1]);
    return true;
}

// Tried in order: NamedKeys, then the character itself, then "f" with the number for F1 to F15,
// then "key" with the key's number, so every key gets some name.
std::string keyName(SDLKey key)
{
    for (const NamedKey& named : NamedKeys)
        if (named.key == key)
            return named.name;
    if (printableKey(key))
        return std::string(1, static_cast<char>(key));
    if (key >= SDLK_F1 && key < SDLK_F1 + FunctionKeys)
        return "f" + std::to_string(key - SDLK_F1 + 1);
    return NumberedKeyPrefix + std::to_string(static_cast<int>(key));
}

SDLKey keyFromName(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty())
        return SDLK_UNKNOWN;
    for (const NamedKey& named : NamedKeys)
        if (lower == named.name)
            return named.key;
    if (lower.size() == 1 && printableKey(lower[0]))
        return static_cast<SDLKey>(lower[0]);
    // Reads one to three decimal digits from position from onward, else -1: "f12" gives 12, while
    // "f" and "f1234" give -1.
    const auto number = [&](size_t from) -> int {
        if (lower.size() <= from || lower.size() > from + 3)
            return -1;
        int value = 0;
        for (size_t i = from; i < lower.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(lower[i])))
                return -1;
            value = value * 10 + (lower[i] - '0');
        }
        return value;
    };
    if (lower[0] == 'f') {
        const int f = number(1);
        if (f >= 1 && f <= FunctionKeys)
            return static_cast<SDLKey>(SDLK_F1 + f - 1);
    }
    if (lower.rfind(NumberedKeyPrefix, 0) == 0) {
        const int k = number(std::strlen(NumberedKeyPrefix));
        if (k > 0 && k < SDLK_LAST)
            return static_cast<SDLKey>(k);
    }
    return SDLK_UNKNOWN;
}
