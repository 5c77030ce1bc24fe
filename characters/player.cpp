#include "characters/player.h"

#include "app/game.h"
#include "scene/camera.h"
#include "scene/key_state.h"
#include "sound/sound_events.h"
#include "world/map.h"
#include "world/world.h"

#include <SDL.h>

#include <algorithm>

const char* const PlayerMeshFile = "data/blobbyguy.msh";
const char* const SaveTileMessage = "SAVE POINT - IF YOU DIE YOU'LL RESTART HERE";
const char* const JumpBoosterMessage = "JUMP BOOSTER - PRESS SPACE TO JUMP TO NEXT LEVEL";

namespace {
// The camera mode whose steering is relative to the follow camera.
constexpr int32_t CameraRelativeMode = 1;

float clampUnit(float v)
{
    return std::max(-1.0f, std::min(1.0f, v));
}

}

Player::Player(const std::string& meshFile) : Guy(meshFile)
{
    speed = PlayerSpeed;
    solidWhileDying = 0;
    spaceWasDown = false;
}

void Player::update(const FrameContext* ctx)
{
    Game* game = ctx->game;
    // Play starts once the player stands; the controls come alive a step later.
    if (ctx->state == StateGetReady && onGround && game != nullptr)
        game->state = StatePlaying;

    const bool playing = ctx->state == StatePlaying && game != nullptr;
    int32_t tile = TileNone, item = ItemNone;
    if (playing) {
        const int32_t k = levelIndexOf(position.y);
        Map* level = onGround ? levelAt(game->world.get(), k) : nullptr;
        tile = level ? level->tileAt(position.x, position.z, FootRadius) : TileNone;
        item = level ? level->itemAt(position.x, position.z) : ItemNone;

        // One jump per press of Space, however long or short: the press seen held or as an event.
        const bool spaceDown = held(ctx->keys, SDLK_SPACE);
        jumpRequested = (spaceDown && !spaceWasDown) || held(ctx->pressed, SDLK_SPACE);
        spaceWasDown = spaceDown;

        steerFromKeys(ctx);

        if (tile == TileSave)
            game->message = SaveTileMessage;
        else if (item == ItemJump)
            game->message = JumpBoosterMessage;

        // A save point works once: it moves the respawn place here and vanishes.
        if (item == ItemSavePoint) {
            game->respawnLevel = k;
            game->respawnPosition = Vector3{position.x, position.y + RespawnLift, position.z};
            int32_t column, row;
            level->cellOf(position.x, position.z, column, row);
            if (level->layerCount > LayerItems)
                level->setCell(column, row, LayerItems, ItemNone);
            game->soundEvents.raise(SoundSavePoint);
        }
    }
    const StepStart start{!onGround, -velocity.y, jumpCount};
    Guy::update(ctx);
    if (game != nullptr)
        raiseSounds(game->soundEvents, start, playing, tile, item);
}

// Each sound marks the step in which its event happened; the frame plays it once.
void Player::raiseSounds(SoundEvents& sounds, const StepStart& start, bool playing, int32_t tile, int32_t item)
{
    if (jumpCount > start.jumpCount)
        sounds.raise(item == ItemJump ? SoundBoost : SoundJump);
    if (start.airborne && onGround)
        sounds.raise(start.fallSpeed > HardLandingSpeed ? SoundLandHard : SoundLandSoft);
    if (!playing)
        tile = TileNone;
    if (tile == TileIce && lastTile != TileIce)
        sounds.raise(SoundIce);
    if (tile == TileMagnet && lastTile != TileMagnet)
        sounds.raise(SoundMagnet);
    lastTile = tile;
    sounds.onConveyor = tile == TileUp || tile == TileDown || tile == TileLeft || tile == TileRight;
}

// Arrow keys steer along the world axes, or relative to the follow camera in mode 1.
void Player::steerFromKeys(const FrameContext* ctx)
{
    const float fz = held(ctx->keys, SDLK_UP) ? -1.0f : (held(ctx->keys, SDLK_DOWN) ? 1.0f : 0.0f);
    const float fx = held(ctx->keys, SDLK_LEFT) ? -1.0f : (held(ctx->keys, SDLK_RIGHT) ? 1.0f : 0.0f);
    float mx = fx, mz = fz;
    const Game* game = ctx->game;
    if (game->cameraMode == CameraRelativeMode && game->followCamera) {
        Vector3 d{game->followCamera->position.x - position.x, 0.0f, game->followCamera->position.z - position.z};
        // A camera straight overhead gives no direction to steer by this frame.
        if (length(d) == 0.0f) {
            mx = mz = 0.0f;
        } else {
            normalize(d);
            mx = fz * d.x + fx * d.z;
            mz = fz * d.z - fx * d.x;
        }
    }
    moveX = clampUnit(mx);
    moveZ = clampUnit(mz);
}
