// vertigon-glcheck: compiles the lighting programs on the local OpenGL and
// reports any error; optionally renders the content with them to a PNG so a
// designer can look at meshes, textures and levels without the game.
//
//   vertigon-glcheck DATA                       compile check only
//   vertigon-glcheck DATA gallery OUT.png       every mesh side by side
//   vertigon-glcheck DATA level N OUT.png       level N from the follow camera
//   vertigon-glcheck DATA plan N OUT.png        level N seen straight from above
#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL/SDL.h>
#define ILUT_USE_OPENGL
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Window size, which is also the size of the saved picture.
constexpr int windowWidth = 800;
constexpr int windowHeight = 600;
// World units per grid cell and between floors: level N stands at y = N × 500.
constexpr float cellSize = 100.0f;
constexpr float levelHeight = 500.0f;
// Tower sections are 600 high and stacked from y = -6000 up to 4800.
constexpr float towerSectionHeight = 600.0f;
constexpr float towerBottom = -6000.0f;
constexpr float towerTop = 4800.0f;
// Follow camera sits 400 above the player and 200 toward +z; the plan camera sits 1900 above the
// level.
constexpr float followHeight = 400.0f;
constexpr float followDistance = 200.0f;
constexpr float planHeight = 1900.0f;
constexpr float fieldOfView = 50.0f;
constexpr float nearPlane = 10.0f;
constexpr float farPlane = 20000.0f;
// Sent to the fragment program: the reach goes in w of each light colour, and the exponent goes in
// parameter 3.
constexpr float lightReach = 800.0f;
constexpr float specularExponent = 16.0f;
// Per vertex: two texture coordinates, three normal floats and three position floats, the
// GL_T2F_N3F_V3F layout.
constexpr int floatsPerVertex = 8;
// The level that puts the player at the origin instead of over a booster on the level below.
constexpr int startLevel = 7;

std::string readFile(const std::string& path) {
    // A missing file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads one ARB program; prints the driver's complaint and returns 0 on error.
GLuint loadProgram(GLenum target, const std::string& path) {
    const std::string text = readFile(path);
    if (text.empty()) {
        std::fprintf(stderr, "%s: missing or empty\n", path.c_str());
        return 0;
    }
    GLuint program = 0;
    // The program is bound first because glProgramStringARB loads into the bound program.
    glGenProgramsARB(1, &program);
    glBindProgramARB(target, program);
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                       text.data());
    // An error position of -1 means success; the message and the native-limits flag are printed
    // either way.
    GLint errorPosition = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    const char* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    GLint native = 0;
    glGetProgramivARB(target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &native);
    std::printf("%s: error position %d, native limits %s, message \"%s\"\n", path.c_str(),
                errorPosition, native ? "met" : "exceeded", message ? message : "");
    if (errorPosition != -1) {
        const size_t at = static_cast<size_t>(errorPosition);
        // Shows up to 60 characters from the error position, or "(end)" when it points past the
        // text.
        std::fprintf(stderr, "%s: error near: %.60s\n", path.c_str(),
                     at < text.size() ? text.c_str() + at : "(end)");
        return 0;
    }
    return program;
}

struct Mesh {
    std::vector<float> data;
    GLuint texture = 0;
};

class Content {
public:
    explicit Content(std::string dataFolder) : folder(std::move(dataFolder)) {}

    // Each mesh is loaded once and cached by name; std::map keeps the returned reference valid
    // while later meshes are added.
    const Mesh& mesh(const std::string& name) {
        auto found = meshes.find(name);
        if (found != meshes.end()) {
            return found->second;
        }
        // The entry exists before reading, so a broken mesh is reported once and its partial data
        // stays cached.
        Mesh& m = meshes[name];
        std::istringstream in(readFile(folder + "/" + name + ".msh"));
        int triangles = 0;
        in >> triangles;
        // triangles × 3 vertices × 8 floats; a negative count gives an empty mesh.
        m.data.resize(static_cast<size_t>(std::max(triangles, 0)) * 3 * floatsPerVertex);
        for (float& value : m.data) {
            in >> value;
        }
        if (triangles <= 0 || !in) {
            std::fprintf(stderr, "mesh %s is missing or shorter than its triangle count\n",
                         name.c_str());
            failed = true;
        }
        std::istringstream attributes(readFile(folder + "/" + name + ".mshattr"));
        std::string key, value;
        // Attributes are whitespace-separated key and value pairs; only texture is used, and it
        // names an image without its extension.
        while (attributes >> key >> value) {
            if (key == "texture") {
                m.texture = texture(value);
            }
        }
        return m;
    }

    // Data is tightly packed (stride 0), so the vertex count is the float count divided by 8.
    static void draw(const Mesh& m) {
        glBindTexture(GL_TEXTURE_2D, m.texture);
        glInterleavedArrays(GL_T2F_N3F_V3F, 0, m.data.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m.data.size() / floatsPerVertex));
    }

    // False once a mesh or texture could not be read.
    bool allLoaded() const { return !failed; }

private:
    GLuint texture(const std::string& name) {
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        std::string path = folder + "/" + name + ".png";
        // Tries the PNG first, then the JPEG of the same name.
        if (!ilLoadImage(path.c_str())) {
            path = folder + "/" + name + ".jpg";
            if (!ilLoadImage(path.c_str())) {
                std::fprintf(stderr, "cannot load texture %s\n", name.c_str());
                failed = true;
            }
        }
        // Uploads the bound image as a mipmapped GL texture; the IL image is deleted afterwards,
        // since GL holds its own copy.
        const GLuint id = ilutGLBindMipmaps();
        ilDeleteImages(1, &image);
        return id;
    }

    std::string folder;
    std::map<std::string, Mesh> meshes;
    bool failed = false;
};

struct LevelGrid {
    int width = 0;
    int depth = 0;
    std::vector<int> tiles;
    std::vector<int> items;
    // Cells are centred on the origin with integer halving: with width 5, x = 0 lies at -200 and x
    // = 4 at 200.
    float centreX(int x) const { return (x - width / 2) * cellSize; }
    float centreZ(int z) const { return (z - depth / 2) * cellSize; }
};

// Map text holds width, depth and layers, then width × depth tile codes and as many item codes; a
// missing file leaves a 0 × 0 grid.
LevelGrid loadLevel(const std::string& folder, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/level%03d.map", number);
    std::istringstream in(readFile(folder + name));
    LevelGrid grid;
    int layers = 0;
    in >> grid.width >> grid.depth >> layers;
    const size_t cells = static_cast<size_t>(grid.width) * grid.depth;
    grid.tiles.resize(cells);
    grid.items.resize(cells);
    for (int& t : grid.tiles) {
        in >> t;
    }
    for (int& i : grid.items) {
        in >> i;
    }
    return grid;
}

// Indexed by tile codes 1..8 and item codes 1..3; code 0 means empty.
const char* const tileMeshes[] = {nullptr,    "basetile",  "icetile", "uptile",  "downtile",
                                  "lefttile", "righttile", "magtile", "savetile"};
const char* const itemMeshes[] = {nullptr, "jump", "evilguy", "savep"};

class Renderer {
public:
    Renderer(Content& meshes, GLuint vertexStage, GLuint fragmentStage)
        : content(meshes), vertexProgram(vertexStage), fragmentProgram(fragmentStage) {}

    // Camera at eye looking at target; lights placed around the target.
    void begin(const float eye[3], const float target[3], const float up[3]) {
        glViewport(0, 0, windowWidth, windowHeight);
        glClearColor(0.08f, 0.09f, 0.14f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glEnable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(fieldOfView, static_cast<double>(windowWidth) / windowHeight, nearPlane,
                       farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]);
        // The view matrix is kept so the modelview can be reset for each mesh, and it is also
        // loaded into program matrix 0 for the programs to read.
        glGetFloatv(GL_MODELVIEW_MATRIX, view);
        glMatrixMode(GL_MATRIX0_ARB);
        glLoadMatrixf(view);
        glMatrixMode(GL_MODELVIEW);

        glEnable(GL_VERTEX_PROGRAM_ARB);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexProgram);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram);
        // Three lights above the target at fixed offsets, so the lighting follows the camera's
        // target.
        const float lights[3][3] = {{target[0] - 250, target[1] + 300, target[2] - 250},
                                    {target[0] + 300, target[1] + 250, target[2] + 100},
                                    {target[0] - 50, target[1] + 350, target[2] + 350}};
        const float colours[3][3] = {{1.0f, 0.92f, 0.8f}, {0.6f, 0.7f, 1.0f}, {0.9f, 0.9f, 0.9f}};
        // Local parameters 0..2 hold the light positions for the vertex program and the light
        // colours, with lightReach as w, for the fragment program.
        for (GLuint i = 0; i < 3; ++i) {
            glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, i, lights[i][0], lights[i][1],
                                         lights[i][2], 1.0f);
            glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, i, colours[i][0], colours[i][1],
                                         colours[i][2], lightReach);
        }
        glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 3, 1.0f, 1.0f, 1.0f,
                                     specularExponent);
    }

    void drawAt(const std::string& name, float x, float y, float z, float headingDegrees = 0.0f) {
        // Starting from the saved view each time means one mesh's translation and turn never carry
        // over to the next.
        glLoadMatrixf(view);
        glTranslatef(x, y, z);
        glRotatef(headingDegrees, 0, 1, 0);
        Content::draw(content.mesh(name));
    }

    void drawLevel(const LevelGrid& grid, int number) {
        const float floorY = number * levelHeight;
        for (int z = 0; z < grid.depth; ++z) {
            for (int x = 0; x < grid.width; ++x) {
                const size_t i = static_cast<size_t>(z) * grid.width + x;
                // Codes outside 1..8 for tiles and 1..3 for items are skipped, so they never index
                // past the name tables.
                if (grid.tiles[i] > 0 && grid.tiles[i] < 9) {
                    drawAt(tileMeshes[grid.tiles[i]], grid.centreX(x), floorY, grid.centreZ(z));
                }
                if (grid.items[i] > 0 && grid.items[i] < 4) {
                    drawAt(itemMeshes[grid.items[i]], grid.centreX(x), floorY, grid.centreZ(z));
                }
            }
        }
    }

    // Sections from the bottom up to (and not above) the ceiling height.
    void drawTower(float ceiling) {
        // A section is drawn while its top stays at or below ceiling: level 2's plan has ceiling
        // 1000, so sections run from -6000 to the one at y = 0; with towerTop + 600 all 19
        // sections up to 4800 are drawn.
        for (float y = towerBottom; y <= towerTop && y + towerSectionHeight <= ceiling;
             y += towerSectionHeight) {
            drawAt("towersection", 0, y, 0);
        }
    }

private:
    Content& content;
    GLuint vertexProgram;
    GLuint fragmentProgram;
    float view[16] = {};
};

bool saveScreen(const std::string& path) {
    std::vector<unsigned char> pixels(static_cast<size_t>(windowWidth) * windowHeight * 3);
    // Rows are packed with no padding so the buffer size matches 800 × 600 × 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(windowWidth, windowHeight, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels.data());
    // glReadPixels returns the bottom row first, so the image is marked as starting at the lower
    // left.
    ilRegisterOrigin(IL_ORIGIN_LOWER_LEFT);
    const bool saved = ilSaveImage(path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    return saved;
}

void drawGallery(Renderer& renderer) {
    const float eye[3] = {0, 420, 700};
    const float target[3] = {0, 20, 0};
    const float up[3] = {0, 1, 0};
    renderer.begin(eye, target, up);
    const char* const tilesRow[] = {"basetile", "icetile", "uptile",  "downtile",
                                    "lefttile", "righttile", "magtile", "savetile"};
    // Eight tiles 110 apart, centred on x = 0: from -385 to 385.
    for (int i = 0; i < 8; ++i) {
        renderer.drawAt(tilesRow[i], (i - 3.5f) * 110.0f, 0, 150);
    }
    const char* const standing[] = {"jump", "savep", "evilguy", "blobbyguy"};
    // i = 0..3 gives x = -255, -125, 5 and 135.
    for (int i = 0; i < 4; ++i) {
        renderer.drawAt(standing[i], (i - 1.5f) * 130.0f - 60.0f, 0, -60);
    }
    // The same characters turned round, to show their faces.
    renderer.drawAt("evilguy", 200, 0, -60, 180);
    renderer.drawAt("blobbyguy", 330, 0, -60, 180);
    renderer.drawAt("towersection", -440, -300, -200);
}

void drawLevelView(Renderer& renderer, const std::string& folder, int number, bool plan) {
    const LevelGrid grid = loadLevel(folder, number);
    const float floorY = number * levelHeight;
    float playerX = 0, playerZ = 0;
    // Level 0 has nothing below, and startLevel keeps the player at the origin.
    if (number != startLevel && number > 0) {
        // Stand on the first spot a booster of the level below lands on.
        const LevelGrid below = loadLevel(folder, number - 1);
        for (int z = 0; z < below.depth; ++z) {
            for (int x = 0; x < below.width; ++x) {
                if (below.items[static_cast<size_t>(z) * below.width + x] == 1) {
                    playerX = below.centreX(x);
                    playerZ = below.centreZ(z);
                    // Setting z past the end before the break ends both loops at the first match
                    // in row order.
                    z = below.depth;
                    break;
                }
            }
        }
    }
    // The plan view centres on the level's origin; the follow view centres on the player.
    const float target[3] = {plan ? 0.0f : playerX, floorY, plan ? 0.0f : playerZ};
    const float eye[3] = {target[0], floorY + (plan ? planHeight : followHeight),
                          target[2] + (plan ? 0.0f : followDistance)};
    // Looking straight down makes +y parallel to the view direction, so the plan view uses -z as
    // up.
    const float up[3] = {0, plan ? 0.0f : 1.0f, plan ? -1.0f : 0.0f};
    renderer.begin(eye, target, up);
    // In plan only sections whose top is at or below the floor are drawn; the follow view draws
    // the whole tower.
    renderer.drawTower(plan ? floorY : towerTop + towerSectionHeight);
    // The follow view also draws the level below at its own height.
    if (number > 0 && !plan) {
        renderer.drawLevel(loadLevel(folder, number - 1), number - 1);
    }
    renderer.drawLevel(grid, number);
    renderer.drawAt("blobbyguy", playerX, floorY, playerZ);
}

}  // namespace

int main(int argc, char** argv) {
    // Only DATA is required; given alone, it leads to the compile check and nothing more.
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: vertigon-glcheck DATA [gallery OUT.png | level N OUT.png | plan N OUT.png]\n");
        return EXIT_FAILURE;
    }
    const std::string folder = argv[1];
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return EXIT_FAILURE;
    }
    // SDL needs these attributes set before the window is created.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(windowWidth, windowHeight, 0, SDL_OPENGL)) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        SDL_Quit();
        return EXIT_FAILURE;
    }
    int status = EXIT_SUCCESS;
    // glewInit needs the GL context created above; both ARB program extensions must be present.
    if (glewInit() != GLEW_OK || !GLEW_ARB_vertex_program || !GLEW_ARB_fragment_program) {
        std::fprintf(stderr, "ARB vertex and fragment programs are not available\n");
        status = EXIT_FAILURE;
    } else {
        std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        const GLuint vertexProgram = loadProgram(GL_VERTEX_PROGRAM_ARB, folder + "/vtxLight.txt");
        const GLuint fragmentProgram = loadProgram(GL_FRAGMENT_PROGRAM_ARB, folder + "/frgLight.txt");
        if (!vertexProgram || !fragmentProgram) {
            status = EXIT_FAILURE;
        } else if (argc >= 4) {
            ilInit();
            iluInit();
            ilutInit();
            ilutRenderer(ILUT_OPENGL);
            // Images load and save with GL's lower-left origin, and saving may overwrite an
            // existing file.
            ilEnable(IL_ORIGIN_SET);
            ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
            ilEnable(IL_FILE_OVERWRITE);
            Content content(folder);
            Renderer renderer(content, vertexProgram, fragmentProgram);
            const std::string what = argv[2];
            std::string out;
            if (what == "gallery") {
                drawGallery(renderer);
                out = argv[3];
            } else if ((what == "level" || what == "plan") && argc >= 5) {
                drawLevelView(renderer, folder, std::atoi(argv[3]), what == "plan");
                out = argv[4];
            } else {
                std::fprintf(stderr, "unknown view %s\n", what.c_str());
                status = EXIT_FAILURE;
            }
            // A missing mesh or texture fails the run, but the picture is still saved.
            if (!content.allLoaded()) {
                status = EXIT_FAILURE;
            }
            if (!out.empty()) {
                // Waits for drawing to finish before checking errors and reading pixels.
                glFinish();
                const GLenum error = glGetError();
                if (error != GL_NO_ERROR) {
                    std::fprintf(stderr, "GL error 0x%x while drawing\n", error);
                    status = EXIT_FAILURE;
                }
                if (!saveScreen(out)) {
                    std::fprintf(stderr, "cannot save %s\n", out.c_str());
                    status = EXIT_FAILURE;
                }
            }
        }
    }
    // No SDL_Quit: it unloads the GL driver, and leak checkers could then no
    // longer tell the driver's own allocations from ours. Exiting closes the
    // window all the same.
    return status;
}
