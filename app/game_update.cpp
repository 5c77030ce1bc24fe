#include "app/game.h"

#include "app/floor_clearance.h"
#include "characters/player.h"
#include "characters/simulation_step.h"
#include "climb/summit.h"
#include "menu/menu.h"
#include "replay/replays.h"
#include "scene/camera.h"
#include "scene/key_state.h"
#include "scene/object.h"
#include "world/world.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

// The frame's update: the scene through the root (world and enemies, then the
// player) in fixed steps, then the follow camera in one of its two modes, once.
//
// The physics runs in steps of SimulationStep whatever the frame rate: with one step
// per frame, whether a rider crossed a hole in a conveyor lane or fell through it
// depended on how fast the machine drew. Keys are sampled once a frame and held for
// all of its steps; a newly pressed key is new to the first of them only. Key presses
// since the last step (SDL's key-down events) go to the next step, however many frames
// without a step pass, and to that step alone.

namespace {
constexpr float CameraHeight = 400.0f;    // of the desired camera point above the player
constexpr float CameraDistance = 200.0f;  // of the desired camera point from the player
constexpr float LowestCameraPoint = -200.0f;
// Dying, the camera looks no lower than the bottom floor; dead, it turns to the tower's
// axis there: up at the tower the player fell from, not down into the dark below it.
constexpr float LowestDeadTarget = 0.0f;
constexpr float TowerAxisX = 0.0f;
constexpr float TowerAxisZ = 0.0f;
constexpr float FollowRate = 10.0f;       // of every follow movement, per second
constexpr float Slack = 80.0f;            // mode 1: no pull within this distance
constexpr float LeastPull = 0.0001f;      // mode 1: smaller pulls are not applied
constexpr float Damping = 5.0f;           // mode 1: velocity loss per second
constexpr int32_t ChaseMode = 1;
constexpr double Pi = 3.141592653589793;
constexpr double HalfTurnDegrees = 180.0;

float stored(double value)
{
    return static_cast<float>(value);
}
}

void Game::updateScene(float dt, const uint8_t* keys)
{
    const int32_t steps = simulation.advance(dt);
    if (steps == 0) {
        // Nothing has moved since the last step: what it showed still holds.
        message = simulation.lastMessage;
        return;
    }
    for (int32_t i = 0; i < steps; ++i)
        stepScene(keys);
    simulation.lastMessage = message;
}

// The context is filled anew for every step, so a change of state made in one step (the
// landing that starts play, an enemy's catch) is what the next step sees.
void Game::stepScene(const uint8_t* keys)
{
    if (replays->holdsStill())
        return;
    replays->beforeStep(*this);
    // The message shows what the player stands on after the frame's last step.
    message = nullptr;
    FrameContext ctx;
    ctx.dt = SimulationStep;
    ctx.play = &play;
    ctx.state = state;
    ctx.keys = keys;
    // In the chase mode the arrow keys steer relative to the follow camera.
    ctx.steeringCamera = cameraMode == ChaseMode && followCamera ? &followCamera->position : nullptr;
    ctx.pressed = presses.pressedKeys();
    replays->stepInputs(ctx);
    root->update(&ctx);
    presses.stepTaken();
    // What the status line keeps while the player falls to death: the floor last stood on,
    // or, dropping in without landing, the lowest floor passed.
    const bool droppingIn = state == StateGetReady && player->position.y >= 0.0f;
    if ((state == StatePlaying && player->onGround) || droppingIn)
        floorStoodOn = levelIndexOf(player->position.y);
    if (player->position.y < FallLimit && state != StateDead) {
        state = StateDead;
        soundEvents.raise(SoundDeath);
    }
    summit->step(*this);
    replays->afterStep(*this);
}

void Game::updateFollowCamera(float dt, const uint8_t* keys)
{
    const Vector3 p = player->position;
    const float heading = stored(player->rotation.y * Pi / HalfTurnDegrees);
    const float sa = stored(std::sin(static_cast<double>(heading)));
    const float ca = stored(std::cos(static_cast<double>(heading)));
    // The point behind the player, by its heading (it faces -z at heading 0).
    const Vector3 behind{stored(p.x + static_cast<double>(CameraDistance) * sa), p.y + CameraHeight,
                         stored(p.z + static_cast<double>(CameraDistance) * ca)};
    const bool endHeld = held(keys, SDLK_END);
    const bool homeHeld = held(keys, SDLK_HOME);
    Vector3& camera = followCamera->position;

    if (cameraMode == ChaseMode) {
        // A chase camera on a damped spring with some slack.
        Vector3 desired = homeHeld ? Vector3{p.x + DefaultCameraOffset.x, p.y + DefaultCameraOffset.y,
                                             p.z + DefaultCameraOffset.z}
                                   : behind;
        if (desired.y < LowestCameraPoint)
            desired.y = LowestCameraPoint;
        const Vector3 delta{stored(static_cast<double>(desired.x) - camera.x),
                            stored(static_cast<double>(desired.y) - camera.y),
                            stored(static_cast<double>(desired.z) - camera.z)};
        float s = length(delta);
        if (!endHeld && !homeHeld) {
            s -= Slack;
            if (s < 0.0f)
                s = 0.0f;
        }
        const float pull = stored(static_cast<double>(FollowRate) * s);
        if (pull > LeastPull) {
            const Vector3 n = normalized(delta);
            cameraVelocity.x = stored(cameraVelocity.x + static_cast<double>(stored(static_cast<double>(n.x) * pull)) * dt);
            cameraVelocity.y = stored(cameraVelocity.y + static_cast<double>(stored(static_cast<double>(n.y) * pull)) * dt);
            cameraVelocity.z = stored(cameraVelocity.z + static_cast<double>(stored(static_cast<double>(n.z) * pull)) * dt);
        }
        camera.x = stored(camera.x + static_cast<double>(cameraVelocity.x) * dt);
        camera.y = stored(camera.y + static_cast<double>(cameraVelocity.y) * dt);
        camera.z = stored(camera.z + static_cast<double>(cameraVelocity.z) * dt);
        // Damping that would reverse the camera stops it instead.
        const double f = 1.0 - static_cast<double>(Damping) * dt;
        for (float* v : {&cameraVelocity.x, &cameraVelocity.y, &cameraVelocity.z}) {
            const float damped = stored(*v * f);
            *v = static_cast<double>(*v) * damped > 0.0 ? damped : 0.0f;
        }
    } else {
        // An offset camera: from above and toward +z, or from behind while End is held.
        const Vector3 goal = endHeld ? Vector3{stored(static_cast<double>(CameraDistance) * sa), CameraHeight,
                                               stored(static_cast<double>(CameraDistance) * ca)}
                                     : menu->cameraOffset();
        cameraOffset.x = approach(cameraOffset.x, goal.x, FollowRate, dt);
        cameraOffset.y = approach(cameraOffset.y, goal.y, FollowRate, dt);
        cameraOffset.z = approach(cameraOffset.z, goal.z, FollowRate, dt);
        Vector3 desired{p.x + cameraOffset.x, p.y + cameraOffset.y, p.z + cameraOffset.z};
        if (desired.y < LowestCameraPoint)
            desired.y = LowestCameraPoint;
        camera.x = approach(camera.x, desired.x, FollowRate, dt);
        camera.y = approach(camera.y, desired.y, FollowRate, dt);
        camera.z = approach(camera.z, desired.z, FollowRate, dt);
    }

    // Never inside a floor: under the next one's underside, or past it at once.
    camera.y = heightClearOfFloors(camera.y, p.y, world ? world->levelCount() : 0);

    // The camera looks at the player with a short lag.
    Vector3& target = followCamera->target;
    const bool falling = state == StateDying || state == StateDead;
    const bool dead = state == StateDead;
    target.x = approach(target.x, dead ? TowerAxisX : p.x, FollowRate, dt);
    target.y = approach(target.y, falling ? std::max(p.y, LowestDeadTarget) : p.y, FollowRate, dt);
    target.z = approach(target.z, dead ? TowerAxisZ : p.z, FollowRate, dt);
}
