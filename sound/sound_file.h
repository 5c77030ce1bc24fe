#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Largest sound file the game reads; the music loop is the biggest by far.
constexpr std::size_t MaxSoundFileBytes = 8u * 1024u * 1024u;

// Reads a whole sound file into memory. Only regular files within the size limit are
// read. False, with the reason in `problem` (the system's words where the system gave
// them), when it cannot.
bool readSoundFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem);

// Every sound the game plays comes through here: reads the file as above and checks it
// (sound/wave_check.h). `wave` gets the file rebuilt with a header of the game's own, the
// only form handed to the mixer. False, with `problem` ready for the line that names the
// file, when the file cannot be read or is not a plain sound.
bool loadSoundFile(const std::string& path, std::vector<uint8_t>& wave, std::string& problem);
