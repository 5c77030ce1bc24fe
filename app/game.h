#pragma once

#include "app/preset.h"
#include "app/simulation_clock.h"
#include "characters/play_state.h"
#include "input/press_latch.h"
#include "scene/render_options.h"
#include "scene/vector3.h"
#include "sound/sound_events.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Camera;
class ChapterPractice;
class Editor;
class FrameTimer;
class Gamepad;
class LookAtCamera;
class Menu;
class Object;
class Player;
class Replays;
class ResourceCache;
class SoundPlayer;
class Summit;
class ViewVolume;
class World;
struct RenderContext;
union SDL_Event;

// From above and behind, far enough back to show the way ahead: nine cells of floor ahead.
constexpr Vector3 DefaultCameraOffset{0.0f, 400.0f, 300.0f};
// Where the world file and all content live, relative to the working folder.
constexpr const char* WorldFile = "data/world.txt";

// The input of one frame: what the main loop reads from SDL, or what a test gives.
struct FrameInput {
    const uint8_t* keys = nullptr; // key-state array indexed by SDL key symbol
    int32_t mouseX = 0;            // window pixels, origin top-left
    int32_t mouseY = 0;
    uint8_t mouseButtons = 0;      // SDL_BUTTON masks
};

// The application: owns everything long-lived and runs the main loop. One per process.
class Game {
public:
    explicit Game(Preset preset);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    virtual ~Game();

    // Opens the window, prepares OpenGL and the image library and builds the scene.
    // False, after one line on standard output saying why, when the game cannot start.
    bool init();
    // Starts up and runs frames until asked to quit; the exit status.
    int run();
    // The main loop of a started game: drains the events, runs a frame, until asked to
    // quit or stopped by a signal. The exit status: 0, or 1 when a signal stopped the game
    // and the editor's unsaved edits could not be kept.
    int loop();
    // Takes every pending SDL event: keys, the window's close request, the gamepad.
    void handleEvents();
    // One frame with the clock and SDL's input.
    void frame();
    // One frame with the given step and input: the frame's update (or editor step) and render.
    void runFrame(float step, const FrameInput& input);
    // The update half of a frame alone: the game's logic without drawing. The scene runs
    // in fixed steps of SimulationStep (game_update.cpp); the cameras move once a frame.
    void updateFrame(float step, const FrameInput& input);

    // Keys (game_keys.cpp).
    void handleKey(int32_t key, int32_t modifiers);
    void placePlayer(const Vector3& where);
    // A new life through the play state, with the shell's part: the editor's session
    // forgotten and the follow camera's offset back to the start.
    void startLife(int32_t newState, const Vector3& where, int32_t fromLevel);
    void restart();
    // R during play: a life given up, back at the restart point; it counts as a death.
    void backToSavePoint();
    void enterEditor();
    // Back to play with every level read from its file again, from the start or from
    // `where` on level `fromLevel`, where every death then brings the player back.
    void leaveEditor();
    void leaveEditor(const Vector3& where, int32_t fromLevel);
    // The editor camera 990 units above the edited level's floor, its x and z unchanged.
    void placeEditorCameraOverLevel();
    // The editor or its try-out is on: unsaved edits may be in memory.
    bool editingSession() const;
    // The window is being closed: unsaved edits go to the recovery folder first; when they
    // cannot, the game stays with a warning until the next close request.
    void closeWindow();
    // A stop signal arrived: unsaved edits go to the recovery folder and the game ends;
    // false when they could not be kept.
    bool stopForSignal();
    // A gamepad event: its button presses are key presses, outside the editor only.
    void handlePadEvent(const SDL_Event& event);

    // Frame update and follow camera (game_update.cpp).
    // The scene for a frame of dt seconds: as many fixed steps as the time holds.
    void updateScene(float dt, const uint8_t* keys);
    // One fixed step: the world and its enemies, then the player, then the fall check.
    void stepScene(const uint8_t* keys);
    void updateFollowCamera(float dt, const uint8_t* keys);

    // Rendering pass and overlay (game_render.cpp).
    void render();
    // What the frame's drawing reads of the game: the view, the savings, the editor's level.
    RenderContext renderContext(const ViewVolume* volume) const;
    void setupLights();
    void setupLightingPrograms();
    // At start-up: compiles both lighting programs, and falls back to the fixed-function
    // lights for the rest of the run when either is missing or does not compile.
    void checkLightingPrograms();
    void drawOverlay();
    // The status line under every state: frame rate and the player's floor. Formatted
    // into statusText, which it shows until the next call: drawn in every frame, it
    // allocates nothing.
    std::string_view statusLine();

    // Scene assembly (game_scene.cpp).
    bool assembleScene();

    // What the characters step: the world, the player, the state, the restart point, the
    // step's message and sounds. The fields of the same names below are its own.
    PlayState play;
    std::unique_ptr<ResourceCache> resources;
    std::unique_ptr<FrameTimer> timer;
    int32_t windowWidth = 0;             // pixels
    int32_t windowHeight = WindowHeight; // pixels
    bool quitRequested = false;          // the main loop ends after this frame
    bool fullscreen = false;
    bool fixedFunction = true;           // fixed-function lights instead of the lighting programs
    Vector3 clearColor;                  // r, g, b
    int32_t& state = play.state;         // a GameState
    std::unique_ptr<Object> root;        // children: world, then player
    std::unique_ptr<LookAtCamera> followCamera;
    Vector3 cameraVelocity;              // camera mode 1, units per second
    Vector3 cameraOffset = DefaultCameraOffset; // camera mode 0, from the player
    int32_t cameraMode = 0;
    int32_t cameraModeCount = 2;
    std::unique_ptr<Camera> editorCamera;
    Vector3 editorVelocity;              // units per second
    std::unique_ptr<World>& world = play.world;
    std::unique_ptr<Player>& player = play.player;
    Vector3& startPosition = play.startPosition;
    Vector3& respawnPosition = play.respawnPosition; // where the next life starts
    int32_t& respawnLevel = play.respawnLevel;       // first level made fresh on restart
    int32_t floorStoodOn = 0;            // the last floor the player stood on in play
    int32_t editedLevel = 0;
    int32_t currentTile = 0;             // tile code the editor paints
    int32_t currentItem = 0;             // item code the editor paints
    bool hideInactiveLevels = true;      // the editor draws the edited level alone
    bool editItems = false;              // the editor paints items instead of tiles
    bool showHelp = false;
    int32_t helpPage = 0;                // F1's page: the keys, or the tiles and the pad
    RenderOptions renderOptions;         // savings in drawing that leave the picture as it was
    const char*& message = play.message; // shown this frame only, not owned

    bool lightingPrograms = false;       // the preset may use the lighting programs
    std::unique_ptr<Editor> editor;      // the editor state's session: its frame, keys and overlay
    SimulationClock simulation;          // the frames' time cut into physics steps
    SoundEvents& soundEvents = play.soundEvents; // what this frame did that makes a sound
    std::unique_ptr<SoundPlayer> sound;  // effects and music; silent when it could not start
    std::unique_ptr<Gamepad> gamepad;    // the first joystick, read as the keys it stands for
    PressLatch presses;                  // key presses and clicks kept until a step or frame takes them
    // Room for the longest status line: a float's 39 integer digits and the lowest floor.
    static constexpr size_t StatusTextSize = 128;
    char statusText[StatusTextSize] = {}; // the status line last formatted
    std::unique_ptr<Summit> summit;      // the climb's clock and records, and the summit screen
    std::unique_ptr<Menu> menu;          // the title screen, the pause menu, the options and the keys
    std::unique_ptr<ChapterPractice> practice; // a timed go at one chapter of the tower
    std::unique_ptr<Replays> replays;    // every climb recorded, kept climbs watched, the best climb's ghost
};

// The single running game; set by main right after construction.
extern Game* theGame;
