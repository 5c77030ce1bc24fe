// The game's sound effects and music, synthesised here like the textures.
#pragma once

#include <string>

namespace content {

// Synthesises and saves every effect and the music loop as WAV (mono, 16-bit PCM).
void writeAllSounds(const std::string& folder);

}  // namespace content
