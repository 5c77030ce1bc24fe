/*
 * Produces the text files a test data folder needs: level maps, meshes and their attribute files,
 * solid-colour textures, lighting programs and the tower's list of levels. Level text is written
 * as two layers of numbers and meshes as triangle lists. The textures are saved through DevIL
 * after ensureGlWindow has run. writeStandardContent fills a TempDataDir with every mesh and
 * texture in its table, and writeTower adds the maps that world.txt counts.
 */
#include "support/fixtures.h"

#include "support/gl_window.h"

#define ILUT_USE_OPENGL
#include <IL/il.h>

#include <cstdio>
#include <sstream>

namespace testing_support {

std::string levelText(int width, int depth, const std::vector<int>& tiles, const std::vector<int>& items)
{
    std::ostringstream out;
    // The header holds width, depth and the number of layers that follow, always 2: tiles, then
    // items.
    out << width << ' ' << depth << " 2\n";
    for (const std::vector<int>* layer : {&tiles, &items}) {
        for (int z = 0; z < depth; ++z) {
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(z) * width + x;
                // Missing entries are written as 0, so an empty items list gives an all-zero
                // layer. For example, width 2, depth 1 and tiles {5} give "5 0" for the tile row.
                out << (i < layer->size() ? (*layer)[i] : 0) << ' ';
            }
            out << '\n';
        }
        out << '\n';
    }
    return out.str();
}

std::string filledLevelText(int width, int depth, int tile)
{
    return levelText(width, depth, std::vector<int>(static_cast<size_t>(width) * depth, tile), {});
}

namespace {
struct V {
    // Texture coordinates, normal, then position: the order put writes them in.
    float s, t, nx, ny, nz, x, y, z;
};

void put(std::ostringstream& out, const V& v)
{
    out << v.s << ' ' << v.t << ' ' << v.nx << ' ' << v.ny << ' ' << v.nz << ' ' << v.x << ' ' << v.y << ' '
        << v.z << '\n';
}

// Two counter-clockwise triangles of the quad a b c d (seen from the normal's side).
void quad(std::ostringstream& out, V a, V b, V c, V d)
{
    // The diagonal a–c is shared, so a, b, c and a, c, d cover the quad with the same winding.
    put(out, a);
    put(out, b);
    put(out, c);
    put(out, a);
    put(out, c);
    put(out, d);
}
}

std::string quadMeshText(float half, float y)
{
    std::ostringstream out;
    // The count of triangles that follow: one quad is two.
    out << "2\n";
    quad(out, {0, 0, 0, 1, 0, -half, y, half}, {1, 0, 0, 1, 0, half, y, half}, {1, 1, 0, 1, 0, half, y, -half},
         {0, 1, 0, 1, 0, -half, y, -half});
    return out.str();
}

std::string boxMeshText(float hx, float h, float hz)
{
    std::ostringstream out;
    // Six faces of two triangles each. The box stands on y = 0 and rises to h, spanning ±hx and
    // ±hz, so boxMeshText(30, 20, 30) is 60 by 60 and 20 high.
    out << "12\n";
    // top (+y), bottom (-y)
    quad(out, {0, 0, 0, 1, 0, -hx, h, hz}, {1, 0, 0, 1, 0, hx, h, hz}, {1, 1, 0, 1, 0, hx, h, -hz},
         {0, 1, 0, 1, 0, -hx, h, -hz});
    quad(out, {0, 0, 0, -1, 0, -hx, 0, -hz}, {1, 0, 0, -1, 0, hx, 0, -hz}, {1, 1, 0, -1, 0, hx, 0, hz},
         {0, 1, 0, -1, 0, -hx, 0, hz});
    // front (+z), back (-z)
    quad(out, {0, 0, 0, 0, 1, -hx, 0, hz}, {1, 0, 0, 0, 1, hx, 0, hz}, {1, 1, 0, 0, 1, hx, h, hz},
         {0, 1, 0, 0, 1, -hx, h, hz});
    quad(out, {0, 0, 0, 0, -1, hx, 0, -hz}, {1, 0, 0, 0, -1, -hx, 0, -hz}, {1, 1, 0, 0, -1, -hx, h, -hz},
         {0, 1, 0, 0, -1, hx, h, -hz});
    // right (+x), left (-x)
    quad(out, {0, 0, 1, 0, 0, hx, 0, hz}, {1, 0, 1, 0, 0, hx, 0, -hz}, {1, 1, 1, 0, 0, hx, h, -hz},
         {0, 1, 1, 0, 0, hx, h, hz});
    quad(out, {0, 0, -1, 0, 0, -hx, 0, -hz}, {1, 0, -1, 0, 0, -hx, 0, hz}, {1, 1, -1, 0, 0, -hx, h, hz},
         {0, 1, -1, 0, 0, -hx, h, -hz});
    return out.str();
}

void writeSolidPng(const std::string& path, unsigned char r, unsigned char g, unsigned char b)
{
    ensureGlWindow();
    // A 4 by 4 image of one colour, three bytes per pixel.
    constexpr int Side = 4;
    unsigned char pixels[Side * Side * 3];
    for (int i = 0; i < Side * Side; ++i) {
        pixels[i * 3] = r;
        pixels[i * 3 + 1] = g;
        pixels[i * 3 + 2] = b;
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(Side, Side, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels);
    // Several meshes share a texture name, such as the four conveyor tiles, so the same file is
    // saved again; overwrite must be on for the later saves.
    ilEnable(IL_FILE_OVERWRITE);
    ilSaveImage(path.c_str());
    ilDeleteImages(1, &image);
}

void writeStandardContent(const TempDataDir& dir)
{
    struct MeshFile {
        const char* name;
        std::string text;
        const char* texture;
        unsigned char r, g, b;
    };
    // Every mesh gets a .msh file, a .mshattr file naming its texture, and a PNG for that texture.
    const MeshFile meshes[] = {
        {"basetile", quadMeshText(50, 0), "base", 128, 128, 128},
        {"icetile", quadMeshText(50, 0), "ice", 180, 220, 255},
        {"uptile", quadMeshText(50, 0), "conveyor", 200, 200, 0},
        {"downtile", quadMeshText(50, 0), "conveyor", 200, 200, 0},
        {"lefttile", quadMeshText(50, 0), "conveyor", 200, 200, 0},
        {"righttile", quadMeshText(50, 0), "conveyor", 200, 200, 0},
        {"magtile", quadMeshText(50, 0), "magnet", 200, 30, 30},
        {"savetile", quadMeshText(50, 0), "save", 30, 200, 30},
        {"jump", boxMeshText(30, 20, 30), "jump", 255, 128, 0},
        {"evilguy", boxMeshText(40, 80, 40), "evil", 255, 0, 0},
        {"savep", boxMeshText(20, 150, 20), "beacon", 0, 255, 0},
        {"towersection", boxMeshText(20, 600, 20), "tower", 90, 90, 90},
        {"blobbyguy", boxMeshText(40, 80, 40), "blobby", 0, 128, 255},
    };
    for (const MeshFile& mesh : meshes) {
        dir.write(std::string("data/") + mesh.name + ".msh", mesh.text);
        dir.write(std::string("data/") + mesh.name + ".mshattr", std::string("texture ") + mesh.texture + "\n");
        writeSolidPng(dir.path() + "/data/" + mesh.texture + ".png", mesh.r, mesh.g, mesh.b);
    }
    // Written alongside the mesh textures, in plain white.
    writeSolidPng(dir.path() + "/data/test.png", 255, 255, 255);
    dir.copyShippedSounds();
}

void writeLightingPrograms(const TempDataDir& dir)
{
    // Only the texture coordinate and colour are passed on; eyeLight is computed but never written
    // to an output.
    dir.write("data/vtxLight.txt", "!!ARBvp1.0\n"
                                   "PARAM mvp[4] = { state.matrix.mvp };\n"
                                   "PARAM view[4] = { state.matrix.program[0] };\n"
                                   "TEMP eyeLight;\n"
                                   "DP4 result.position.x, mvp[0], vertex.position;\n"
                                   "DP4 result.position.y, mvp[1], vertex.position;\n"
                                   "DP4 result.position.z, mvp[2], vertex.position;\n"
                                   "DP4 result.position.w, mvp[3], vertex.position;\n"
                                   "DP4 eyeLight.x, view[0], program.local[0];\n"
                                   "MOV result.texcoord[0], vertex.texcoord[0];\n"
                                   "MOV result.color, vertex.color;\n"
                                   "END\n");
    dir.write("data/frgLight.txt", "!!ARBfp1.0\n"
                                   "TEMP base;\n"
                                   "TEX base, fragment.texcoord[0], texture[0], 2D;\n"
                                   "MUL result.color, base, program.local[0];\n"
                                   "END\n");
}

void writeTower(const TempDataDir& dir, const std::vector<std::string>& levels)
{
    // world.txt holds only the number of levels; the maps are found by index.
    dir.write("data/world.txt", std::to_string(levels.size()) + "\n");
    for (size_t k = 0; k < levels.size(); ++k) {
        char name[64];
        // Three-digit, zero-padded names: level 3 is written to data/level003.map.
        std::snprintf(name, sizeof name, "data/level%03zu.map", k);
        dir.write(name, levels[k]);
    }
}

} // namespace testing_support
