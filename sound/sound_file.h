#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Largest sound file the game reads; the music loop is the biggest by far.
constexpr std::size_t MaxSoundFileBytes = 8u * 1024u * 1024u;

// Reads a whole sound file into memory. Every sound the game plays comes through here, and
// only regular files within the size limit are read. False, with the reason in
// `problem` (the system's words where the system gave them), when it cannot.
bool readSoundFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem);
