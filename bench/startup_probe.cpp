// One start-up, for frame_cost to time from outside: the game started as the shipped
// programs start it up to its first frame shown, or an empty program that opens the
// same window and shows one cleared frame. Prints the monotonic clock when the frame
// has been shown, and for the game how long its own part of the start-up takes. The
// window stays open until the process ends (see frame_cost's children).
//
//   startup_probe game fixed|programs FOLDER   (FOLDER holds data/)
//   startup_probe empty

#include "app/game.h"
#include "app/heap_setting.h"
#include "assets/resource_cache.h"
#include "characters/player.h"
#include "scene/gl.h"
#include "world/world.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace {
constexpr int64_t NanosecondsPerSecond = 1000000000;
constexpr int WindowWidth = 1024; // the windowed presets' width
const char* const TextureOfEveryFrame = "test";
const char* const ResourceFolder = "data/";

int64_t now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * NanosecondsPerSecond + t.tv_nsec;
}

int usage()
{
    std::fprintf(stderr, "usage: startup_probe game fixed|programs FOLDER | startup_probe empty\n");
    return 2;
}

// The game's own part of the start-up, done once more now that the first frame has been
// shown, with an empty resource cache so that everything is read and uploaded again: the
// tower with its meshes and their textures, the player, the lighting programs and the
// texture the first frame binds. The window, the libraries and the driver's own start
// are not in it.
int64_t ownPartOnceMore(Game& game)
{
    const int64_t start = now();
    game.resources = std::make_unique<ResourceCache>(ResourceFolder);
    {
        World world(WorldFile);
        Player player;
        game.checkLightingPrograms();
        game.resources->getTexture(TextureOfEveryFrame);
        glFinish();
    }
    return now() - start;
}

int startGame(const char* path, const char* folder)
{
    const bool programs = std::strcmp(path, "programs") == 0;
    if (!programs && std::strcmp(path, "fixed") != 0)
        return usage();
    keepFrameBuffersInHeap();
    if (::chdir(folder) != 0) {
        std::fprintf(stderr, "startup_probe: cannot enter %s\n", folder);
        return 1;
    }
    static Game game(programs ? PresetWindowed : PresetWindowedBasic);
    theGame = &game;
    if (!game.init())
        return 1;
    game.render();
    glFinish();
    std::printf("shown %lld\n", static_cast<long long>(now()));
    std::printf("own %lld\n", static_cast<long long>(ownPartOnceMore(game)));
    std::fflush(stdout);
    return 0;
}

// As bare as a program with this window can be: no GLEW, no image library, no font.
int startEmpty()
{
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_SetVideoMode(WindowWidth, WindowHeight, 0, SDL_OPENGL) == nullptr) {
        std::fprintf(stderr, "startup_probe: %s\n", SDL_GetError());
        return 1;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    glFinish();
    std::printf("shown %lld\n", static_cast<long long>(now()));
    std::fflush(stdout);
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "game") == 0)
        return startGame(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "empty") == 0)
        return startEmpty();
    return usage();
}
