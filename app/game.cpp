#include "app/game.h"

#include "app/frame_timer.h"
#include "app/stop_signals.h"
#include "assets/resource_cache.h"
#include "characters/player.h"
#include "climb/chapter_practice.h"
#include "climb/summit.h"
#include "editor/editor.h"
#include "input/gamepad.h"
#include "menu/menu.h"
#include "replay/replays.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "scene/gl_drawing.h"
#include "sound/sound_player.h"
#include "world/world.h"

#define ILUT_USE_OPENGL
#include <IL/il.h>
#include <IL/ilut.h>
#include <GL/freeglut.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Game* theGame = nullptr;

namespace {
const char* const WindowCaption = "Vertigon by Quillmoss";
const char* const ResourceFolder = "data/";
#if defined(__unix__) && !defined(__APPLE__)
// Only X11 can give SDL 1.2 an OpenGL window here. Without a display SDL would fall
// back to a text-mode driver that paints the terminal before failing; an explicit
// SDL_VIDEODRIVER chosen by the user still wins.
const char* const VideoDriver = "x11";
#endif

void reportStartFailure(const char* what, const char* why)
{
    std::fprintf(stderr, "%s: %s\n", what, why);
}

// freeglut must be initialised once before its bitmap font draws anything.
void initBitmapFont()
{
    if (glutGet(GLUT_INIT_STATE))
        return;
    int argc = 1;
    char name[] = "vertigon";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
}
}

Game::Game(Preset preset)
{
    const PresetSettings settings = presetSettings(preset);
    windowWidth = settings.windowWidth;
    fullscreen = settings.fullscreen;
    lightingPrograms = settings.lightingPrograms;
    resources = std::make_unique<ResourceCache>(ResourceFolder);
    play.textures = resources.get();
    timer = std::make_unique<FrameTimer>();
    editor = std::make_unique<Editor>(*this);
    sound = std::make_unique<SoundPlayer>();
    gamepad = std::make_unique<Gamepad>();
    summit = std::make_unique<Summit>(recordsFileBeside(WorldFile));
    menu = std::make_unique<Menu>();
    practice = std::make_unique<ChapterPractice>(recordsFileBeside(WorldFile));
    replays = std::make_unique<Replays>(recordsFileBeside(WorldFile));
}

Game::~Game()
{
    // The player goes first: the world's levels and enemies outlive no one who reads them.
    player.reset();
    world.reset();
    if (theGame == this)
        theGame = nullptr;
}

bool Game::init()
{
#if defined(__unix__) && !defined(__APPLE__)
    setenv("SDL_VIDEODRIVER", VideoDriver, 0);
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        reportStartFailure("Cannot start SDL video", SDL_GetError());
        return false;
    }
    const Uint32 flags = SDL_OPENGL | (fullscreen ? SDL_FULLSCREEN : 0);
    if (SDL_SetVideoMode(windowWidth, windowHeight, 0, flags) == nullptr) {
        reportStartFailure("Cannot open the OpenGL window", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_WM_SetCaption(WindowCaption, nullptr);
    SDL_ShowCursor(SDL_DISABLE);

    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        reportStartFailure("Cannot start GLEW", reinterpret_cast<const char*>(glewGetErrorString(glewStatus)));
        SDL_Quit();
        return false;
    }
    installGlDrawing();
    fixedFunction = true;
    if (lightingPrograms && GLEW_ARB_vertex_program && GLEW_ARB_fragment_program)
        fixedFunction = false;

    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    ilInit();
    ilutRenderer(ILUT_OPENGL);
    initBitmapFont();

    root = std::make_unique<Object>();
    if (!assembleScene())
        return false;
    // Only a game that will run has its lighting programs compiled and reported.
    checkLightingPrograms();
    sound->start(ResourceFolder);
    gamepad->open();
    menu->started(*this);
    replays->started(*this);
    return true;
}

int Game::run()
{
    if (!init()) {
        SDL_Quit();
        return 1;
    }
    const int status = loop();
    replays->finish(*this);
    sound->stop();
    gamepad->close();
    SDL_Quit();
    return status;
}

int Game::loop()
{
    // After SDL_Init, which installs handlers of its own.
    catchStopSignals();
    quitRequested = false;
    while (true) {
        handleEvents();
        // Written here, not in the handler: nothing but a flag is safe there.
        if (caughtStopSignal() != 0) {
            clearStopSignal();
            return stopForSignal() ? 0 : 1;
        }
        frame();
        if (quitRequested)
            return 0;
    }
}

void Game::handleEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) {
            presses.keyDown(menu->boundKey(event.key.keysym.sym));
            handleKey(event.key.keysym.sym, event.key.keysym.mod);
        } else if (event.type == SDL_MOUSEBUTTONDOWN)
            presses.buttonDown(event.button.button, event.button.x, event.button.y);
        else if (event.type == SDL_QUIT)
            closeWindow();
        else if (!menu->handleEvent(*this, event))
            handlePadEvent(event);
    }
}

void Game::frame()
{
    const float step = timer->tick();
    FrameInput input;
    input.keys = SDL_GetKeyState(nullptr);
    int mouseX = 0, mouseY = 0;
    input.mouseButtons = SDL_GetMouseState(&mouseX, &mouseY);
    input.mouseX = mouseX;
    input.mouseY = mouseY;
    runFrame(step, input);
}

void Game::runFrame(float step, const FrameInput& input)
{
    updateFrame(step, input);
    render();
}

void Game::updateFrame(float step, const FrameInput& input)
{
    const float dt = std::min(step, MaxFrameStep);
    // A click made since the last frame is held in this one, where it was made.
    FrameInput clicked = input;
    presses.takeClicks(clicked.mouseButtons, clicked.mouseX, clicked.mouseY);
    if (state == StateEditor) {
        editor->step(dt, clicked);
        presses.clear();
    } else {
        editor->notice.tick(dt);
        menu->frame(*this);
        if (state != StatePaused && state != StateTitle) {
            // The pad's held directions and buttons count as held keys, as do the keys bound.
            const uint8_t* keys = menu->steeringKeys(gamepad->mergedKeys(input.keys));
            updateScene(replays->sceneTime(dt), keys);
            if (replays->followCamera())
                updateFollowCamera(dt, keys);
        } else {
            // A key pressed while paused does nothing after the pause.
            presses.clear();
        }
    }
    summit->frame(*this, dt);
    practice->frame(*this, dt);
    replays->frame(*this, dt, input.keys);
    // Held sounds last only while the world moves.
    sound->playEvents(soundEvents, state != StatePaused && state != StateEditor && state != StateTitle, dt);
}
