#pragma once

#include "support/temp_data.h"

#include <string>
#include <vector>

// Small content files for tests: levels, meshes and textures made on the spot.
namespace testing_support {

// The canonical text of a two-layer level; tiles and items are row by row (z outer, x inner).
std::string levelText(int width, int depth, const std::vector<int>& tiles, const std::vector<int>& items);
// A level width x depth whose every tile is `tile` and with no items.
std::string filledLevelText(int width, int depth, int tile);

// A flat square of 2 triangles facing up at height y, half-size `half`.
std::string quadMeshText(float half, float y);
// A closed box from y = 0 to `height`, outward normals, counter-clockwise faces.
std::string boxMeshText(float halfX, float height, float halfZ);

// A 4x4 PNG of one colour, written through DevIL (the window must be open first).
void writeSolidPng(const std::string& path, unsigned char r, unsigned char g, unsigned char b);

// Every mesh the world and the characters load, as plain boxes and quads, each with an
// attribute file naming a solid texture; plus the texture "test" and the shipped sounds.
// Needs the window.
void writeStandardContent(const TempDataDir& dir);
// data/vtxLight.txt and data/frgLight.txt: small lighting programs that compile, drawing
// the real transform and the texture times the first fragment colour.
void writeLightingPrograms(const TempDataDir& dir);
// data/world.txt with the given number of levels, and level files from the texts.
void writeTower(const TempDataDir& dir, const std::vector<std::string>& levels);

} // namespace testing_support
