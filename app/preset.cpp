/*
 * Maps each build preset to its window width, fullscreen flag and lighting-program permission.
 * Values outside the enum get the standard settings through default.
 */
#include "app/preset.h"

namespace {
constexpr int32_t StandardWidth = 1024;
constexpr int32_t WideWidth = 1260;
}

PresetSettings presetSettings(Preset preset)
{
    switch (preset) {
    case PresetWide:
        // The fields are in PresetSettings order: width, fullscreen, lighting programs.
        return {WideWidth, true, true};
    case PresetWindowed:
        return {StandardWidth, false, true};
    case PresetWindowedBasic:
        return {StandardWidth, false, false};
    case PresetBasic:
        return {StandardWidth, true, false};
    case PresetStandard:
    default:
        return {StandardWidth, true, true};
    }
}
