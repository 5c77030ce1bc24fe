#pragma once

#include "assets/texture_lookup.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

// A lighting program is a page or two of text; a longer file is not one.
constexpr int64_t MaxProgramFileBytes = 1024 * 1024;

// The text of a lighting program's file, as the cache hands it to the driver.
struct ProgramFile {
    bool read = false;     // the file was there and read whole
    std::string text;      // its bytes; empty when it was not read
    std::string complaint; // when not read: the line for standard error, naming the file and why
};
ProgramFile readProgramFile(const std::string& path);

// Textures and lighting programs by short name, each loaded at most once per run,
// whether the load succeeds or not. Never frees a texture or a program.
class ResourceCache final : public TextureLookup {
public:
    explicit ResourceCache(std::string basePath);

    // OpenGL texture for data/NAME.png, else data/NAME.jpg; -1 (or 0) when neither loads.
    int32_t getTexture(const std::string& name) override;
    // ARB program compiled from data/NAME.txt; a "frg" prefix means a fragment program.
    int32_t getProgram(const std::string& name);
    // Loads the program if it is not loaded yet; false when its file is missing or the
    // driver rejected it, so that binding it would draw nothing.
    bool programUsable(const std::string& name);

    void loadTexture(const std::string& name);
    void loadProgram(const std::string& name);

    const std::string& getBasePath() const { return basePath; }

private:
    std::string basePath;                      // folder prefix with its trailing slash
    std::map<std::string, int32_t> textures;   // name -> texture, or the failure of its load
    std::map<std::string, int32_t> programs;   // name -> program, compiled or not
    std::set<std::string> failedPrograms;      // names whose file is missing or did not compile
};
