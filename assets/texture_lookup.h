#pragma once

#include <cstdint>
#include <string>

// Where a mesh finds the texture its attributes name: the game's resource cache. The
// handle is the drawing's own number, kept by the mesh and never looked into.
class TextureLookup {
public:
    // The texture for a short name; 0 or less when it does not load.
    virtual int32_t getTexture(const std::string& name) = 0;

protected:
    ~TextureLookup() = default;
};
