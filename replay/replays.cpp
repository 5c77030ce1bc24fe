/*
 * Records each climb's inputs into a ClimbRecording while the game plays, and plays a chosen
 * recording back by feeding its inputs to the game's own fixed steps. Around each step the game
 * calls beforeStep, stepInputs and afterStep. While watching, these apply the cursor's events and
 * placements, put the recorded keys and camera in the step's context, then advance the cursor.
 * While recording, they note outside placements, capture each step's keys and end the recording at
 * the summit. frame ends a recording the game has left behind and flies the free camera, and
 * handleKey holds the playback keys and the ghost switch.
 */
#include "replay/replays.h"

#include "app/game.h"
#include "characters/simulation_step.h"
#include "climb/climb_timer.h"
#include "characters/player.h"
#include "assets/resource_cache.h"
#include "climb/summit.h"
#include "menu/menu.h"
#include "scene/camera.h"
#include "scene/gl.h"
#include "scene/text.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifndef VERTIGON_VERSION
#define VERTIGON_VERSION "unknown"
#endif

namespace {
// Speeds and SpeedCount must agree; plus and minus step through this list.
const int32_t Speeds[] = {1, 2, 4};
constexpr int32_t SpeedCount = 3;
// The free camera's flight, units per second.
constexpr float FreeCameraSpeed = 800.0f;
// How long a refused replay's line stays on screen.
constexpr float RefusalSeconds = 8.0f;
// The replay's lines at the top left, in overlay units.
constexpr float ReplayX = -98.0f;
constexpr float ReplayY = 95.0f;
constexpr float ReplayKeysY = 90.0f;
constexpr float RefusalY = -60.0f;

// A factor that is not in the list counts as the first, 1x.
int32_t speedIndex(int32_t speed)
{
    for (int32_t i = 0; i < SpeedCount; ++i)
        if (Speeds[i] == speed)
            return i;
    return 0;
}

// The key-state array a free camera reads: the held keys, or none.
bool down(const uint8_t* keys, SDLKey key)
{
    // A null array reads as no key held.
    return keys != nullptr && keys[key] != 0;
}
}

Replays::Replays(const std::string& recordsFile) : folder(replaysFolderBeside(recordsFile)) {}

void Replays::started(Game& game)
{
    // A replay named at launch that is refused sends the game to the title instead.
    if (startFile.empty())
        return;
    if (!watch(game, startFile))
        game.menu->openTitle(game);
}

void Replays::beforeStep(Game& game)
{
    if (watchingOn) {
        ReplayEvent happened;
        // Events come before the step's inputs, the order in which they were recorded. A give-up
        // counts a death, a new life restarts, and the help events set showHelp.
        while (cursor.nextEvent(happened)) {
            if (happened == ReplayEventGiveUp)
                game.summit->countDeath();
            else if (happened == ReplayEventNewLife)
                game.restart();
            else
                game.showHelp = happened == ReplayEventHelpShown;
        }
        ReplayPlacement placed;
        if (cursor.placement(placed)) {
            game.player->placeAt(placed.position);
            game.player->velocity = placed.velocity;
            game.player->onGround = placed.onGround;
        }
        return;
    }
    const Summit& summit = *game.summit;
    // A recording belongs to one climb: a new climb number or a count that stopped ends it
    // unfinished.
    if (recordingOn && (recordedClimb != summit.climbNumber() || !summit.counting()))
        endRecording(game, false);
    // Recording starts only on a fresh counting climb, in get-ready with its timer unstarted, so
    // the first recorded step is the climb's first; recordedClimb keeps an ended climb from being
    // recorded again.
    if (!recordingOn && recordedClimb != summit.climbNumber() && summit.counting() && !summit.timer().started() &&
        game.state == StateGetReady)
        startRecording(game);
    if (!recordingOn)
        return;
    const Player& player = *game.player;
    // A bitwise comparison with the state left after the last step finds any change made between
    // steps, such as a respawn, exactly, with no float-equality rules on zeros or NaN.
    if (std::memcmp(&player.position, &steppedPosition, sizeof(Vector3)) != 0 ||
        std::memcmp(&player.velocity, &steppedVelocity, sizeof(Vector3)) != 0 || player.onGround != steppedOnGround)
        track.addPlacement(player.position, player.velocity, player.onGround);
}

void Replays::stepInputs(FrameContext& ctx)
{
    if (watchingOn) {
        const ReplayStepInputs in = cursor.inputs();
        fillReplayKeys(in.held, watchKeys);
        fillReplayKeys(in.pressed, watchPressed);
        watchCamera = in.camera;
        ctx.keys = watchKeys;
        ctx.pressed = watchPressed;
        ctx.steeringCamera = in.steers ? &watchCamera : nullptr;
    } else if (recordingOn) {
        // The camera pointer is null when the step steered along the world's axes.
        track.addStep(replayKeyMask(ctx.keys), replayKeyMask(ctx.pressed), ctx.steeringCamera);
    }
}

void Replays::afterStep(Game& game)
{
    if (watchingOn) {
        // Advancing after the step makes the next beforeStep read the next step's events.
        cursor.advance();
        return;
    }
    if (!recordingOn)
        return;
    // The ghost moves in lockstep only while a climb is recorded.
    shade.step();
    // Kept so that the next beforeStep can tell a placement from outside the steps.
    steppedPosition = game.player->position;
    steppedVelocity = game.player->velocity;
    steppedOnGround = game.player->onGround;
    if (game.state == StateSummit)
        endRecording(game, true);
}

void Replays::noteEvent(ReplayEvent event)
{
    if (recordingOn)
        track.addEvent(event);
}

void Replays::startRecording(Game& game)
{
    // Reserving before the first step keeps the steps of play from allocating.
    track = ClimbRecording{};
    track.reserve();
    track.build = VERTIGON_VERSION;
    track.tower = game.summit->tower(game);
    const Player& player = *game.player;
    track.start.position = player.position;
    track.start.heading = player.rotation.y;
    track.start.respawnPosition = game.respawnPosition;
    track.start.respawnLevel = game.respawnLevel;
    track.start.spaceWasDown = player.spaceWasDown;
    track.start.lastTile = player.lastTile;
    steppedPosition = player.position;
    steppedVelocity = player.velocity;
    steppedOnGround = player.onGround;
    recordingOn = true;
    // Marks this climb as recorded, so beforeStep does not start another recording for it.
    recordedClimb = game.summit->climbNumber();
    // The ghost needs track.tower, so it starts after the tower is set.
    startGhost(game);
}

void Replays::endRecording(Game& game, bool summit)
{
    recordingOn = false;
    shade.end();
    track.reachedSummit = summit;
    track.seconds = game.summit->timer().seconds();
    track.deaths = game.summit->timer().deaths();
    // last holds even a recording of no steps, which is not written.
    last = track;
    // A climb ended before its first step is no climb.
    if (track.steps() > 0)
        folder.keep(track);
}

void Replays::startGhost(Game& game)
{
    // Any ghost is ended first, so turning it on again reloads from the best file.
    shade.end();
    if (!game.menu->options().ghost || !recordingOn)
        return;
    ClimbRecording best;
    if (!folder.best(track.tower, best))
        return;
    // Turned on during a climb, the ghost starts at the climb's step.
    shade.begin(best, WorldFile, game.resources.get(), track.steps());
}

void Replays::ghostChanged(Game& game)
{
    if (game.menu->options().ghost)
        startGhost(game);
    else
        shade.end();
}

float Replays::sceneTime(float dt) const
{
    if (!watchingOn)
        return dt;
    // Paused gives no scene time, so no steps run; at 4x a 0.02 s frame gives 0.08 s of scene
    // time.
    return pausedOn ? 0.0f : dt * static_cast<float>(speedFactor);
}

void Replays::frame(Game& game, float dt, const uint8_t* keys)
{
    if (refusalLeft > 0.0f)
        refusalLeft -= dt;
    // Going to the editor or title, or switching climbs, ends the recording unfinished even when
    // no step runs.
    if (recordingOn && (game.state == StateEditor || game.state == StateTitle ||
                        recordedClimb != game.summit->climbNumber() || !game.summit->counting()))
        endRecording(game, false);
    if (!watchingOn || !freeCamera)
        return;
    // The free camera flies with the arrows (Page Up and Down: up and down) and keeps looking
    // the way it looked.
    const float d = FreeCameraSpeed * dt;
    Vector3 move;
    move.x = (down(keys, SDLK_RIGHT) ? d : 0.0f) - (down(keys, SDLK_LEFT) ? d : 0.0f);
    move.z = (down(keys, SDLK_DOWN) ? d : 0.0f) - (down(keys, SDLK_UP) ? d : 0.0f);
    move.y = (down(keys, SDLK_PAGEUP) ? d : 0.0f) - (down(keys, SDLK_PAGEDOWN) ? d : 0.0f);
    LookAtCamera& camera = *game.followCamera;
    camera.position = Vector3{camera.position.x + move.x, camera.position.y + move.y, camera.position.z + move.z};
    camera.target = Vector3{camera.target.x + move.x, camera.target.y + move.y, camera.target.z + move.z};
}

bool Replays::handleKey(Game& game, int32_t key)
{
    if (!watchingOn) {
        // G turns the ghost on and off in play, unless the player bound G to an action.
        const bool inPlay = game.state == StatePlaying || game.state == StateGetReady || game.state == StateDying ||
                            game.state == StateDead;
        // boundAction returns 0 or more when G is bound, and then G is left to the game.
        if (key != SDLK_g || !inPlay || game.menu->options().keys.boundAction(SDLK_g) >= 0)
            return false;
        game.menu->setGhost(game, !game.menu->options().ghost);
        return true;
    }
    switch (key) {
    case SDLK_ESCAPE:
        stopWatching(game);
        break;
    case SDLK_SPACE:
    case SDLK_p:
        pausedOn = !pausedOn;
        break;
    case SDLK_PERIOD:
    case SDLK_RIGHT:
        // One step at a time while paused.
        if (pausedOn && !cursor.finished()) {
            static const uint8_t none[SDLK_LAST] = {};
            // Steps the scene once with no keys held; the finished check keeps it from stepping
            // past the recording's last step.
            game.stepScene(none);
        }
        break;
    case SDLK_1:
    case SDLK_2:
    case SDLK_4:
        speedFactor = key == SDLK_1 ? 1 : (key == SDLK_2 ? 2 : 4);
        break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        // Clamped at both ends of Speeds, so pressing plus at 4x stays at 4x.
        speedFactor = Speeds[std::min(speedIndex(speedFactor) + 1, SpeedCount - 1)];
        break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        speedFactor = Speeds[std::max(speedIndex(speedFactor) - 1, 0)];
        break;
    case SDLK_c:
        freeCamera = !freeCamera;
        break;
    case SDLK_m:
        // The sound's own keys (M, Shift-M) still work while watching.
        return false;
    default:
        break;
    }
    // Every other key is taken while watching, so play keys do nothing.
    return true;
}

bool Replays::watch(Game& game, const std::string& path)
{
    RecordingRead read = readRecording(path);
    // A read problem and a refusal both end in refuse, with the path in front.
    const std::string why = read.read ? playRefusal(read.recording, game.summit->tower(game)) : read.problem;
    if (!why.empty()) {
        refuse(path + ": " + why);
        return false;
    }
    // Any recording ends first, so a watched replay is never recorded.
    if (recordingOn)
        endRecording(game, false);
    watchedTrack = std::move(read.recording);
    cursor = ReplayCursor(&watchedTrack);
    watchingOn = true;
    pausedOn = false;
    speedFactor = 1;
    freeCamera = false;
    refusalLeft = 0.0f;

    // The climb's start as it was recorded, on the tower as its files hold it.
    const ReplayStart& start = watchedTrack.start;
    game.world->reloadFrom(0);
    game.startLife(StateGetReady, start.position, 0);
    game.respawnPosition = start.respawnPosition;
    game.respawnLevel = start.respawnLevel;
    game.player->rotation.y = start.heading;
    game.player->spaceWasDown = start.spaceWasDown;
    game.player->lastTile = start.lastTile;
    // A fresh clock and no pending presses, so nothing from before carries into the first replayed
    // step.
    game.simulation = SimulationClock{};
    game.presses.clear();
    game.showHelp = false;
    // A new climb with records off, so a watched climb sets no record; with recordedClimb
    // matching, no recording starts for it after watching ends.
    game.summit->newClimb();
    game.summit->keepRecords(false);
    recordedClimb = game.summit->climbNumber(); // watched, not recorded
    return true;
}

void Replays::stopWatching(Game& game)
{
    watchingOn = false;
    pausedOn = false;
    // Records are kept again once watching stops.
    game.summit->keepRecords(true);
    game.showHelp = false;
    game.leaveEditor();
    game.menu->openTitle(game);
}

void Replays::finish(Game& game)
{
    if (recordingOn)
        endRecording(game, false);
}

void Replays::refuse(const std::string& why)
{
    refused = "REPLAY REFUSED: " + why;
    refusalLeft = RefusalSeconds;
    // Also written to standard error, so a refusal can be read after it leaves the screen.
    std::fprintf(stderr, "vertigon: %s\n", refused.c_str());
}

std::vector<KeptReplay> Replays::kept(const Game& game) const
{
    return folder.list(game.summit->tower(game));
}

void Replays::drawScene(RenderContext* ctx) const
{
    // The ghost is drawn only in play, never over a replay.
    if (!watchingOn)
        shade.draw(ctx);
}

void Replays::drawOverlay(const Game& game) const
{
    if (refusalLeft > 0.0f) {
        glColor3f(1.0f, 0.4f, 0.4f);
        drawSmallText(ReplayX, RefusalY, "%s", refused.c_str());
    }
    if (!watchingOn)
        return;
    glColor3f(1.0f, 1.0f, 1.0f);
    const char* what = cursor.finished() ? "END OF THE REPLAY" : (pausedOn ? "PAUSED" : "PLAYING");
    // The replay's clock is its step count times SimulationStep, worked in double.
    drawOutlinedText(ReplayX, ReplayY, "REPLAY %s %dx  %s", formatClimbTime(
        static_cast<float>(static_cast<double>(cursor.step()) * SimulationStep)).c_str(),
                     static_cast<int>(speedFactor), what);
    // C's label names the camera that pressing it would switch to.
    drawSmallText(ReplayX, ReplayKeysY, "SPACE PAUSE  . STEP  1 2 4 SPEED  C %s CAMERA  ESC TITLE",
                  freeCamera ? "FOLLOW" : "FREE");
    (void)game;
}
