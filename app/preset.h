#pragma once

#include <cstdint>

// The five shipped builds differ only in these settings.
enum Preset : int32_t {
    PresetStandard,
    PresetWide,
    PresetWindowed,
    PresetWindowedBasic,
    PresetBasic,
};

struct PresetSettings {
    int32_t windowWidth;   // pixels; the height is always WindowHeight
    bool fullscreen;
    bool lightingPrograms; // may use the ARB lighting programs when the card offers them
};

constexpr int32_t WindowHeight = 768;

PresetSettings presetSettings(Preset preset);
