#include "characters/player.h"

#include "characters/play_state.h"
#include "scene/key_symbols.h"
#include "sound/sound_events.h"
#include "world/map.h"
#include "world/world.h"

#include <algorithm>

const char* const PlayerMeshFile = "data/blobbyguy.msh";
const char* const SaveTileMessage = "SAVE POINT - IF YOU DIE YOU'LL RESTART HERE";
const char* const JumpBoosterMessage = "JUMP BOOSTER - PRESS SPACE TO JUMP TO NEXT LEVEL";
const char* const LowerSavePointMessage = "SAVE POINT BELOW YOUR RESTART POINT - NOT TAKEN";

namespace {
float clampUnit(float v)
{
    return std::max(-1.0f, std::min(1.0f, v));
}

}

Player::Player(const std::string& meshFile, TextureLookup* textures) : Guy(meshFile, textures)
{
    speed = PlayerSpeed;
    solidWhileDying = 0;
    spaceWasDown = false;
}

void Player::update(const FrameContext* ctx)
{
    PlayState* play = ctx->play;
    // Play starts once the player stands; the controls come alive a step later.
    if (ctx->state == StateGetReady && onGround && play != nullptr)
        play->state = StatePlaying;

    const bool playing = ctx->state == StatePlaying && play != nullptr;
    int32_t tile = TileNone, item = ItemNone;
    if (playing) {
        const int32_t k = levelIndexOf(position.y);
        const Map* level = onGround ? levelAt(play->tower(), k) : nullptr;
        tile = level ? level->tileAt(position.x, position.z, FootRadius) : TileNone;
        item = level ? level->itemAt(position.x, position.z) : ItemNone;

        // One jump per press of Space, however long or short: the press seen held or as an event.
        const bool spaceDown = held(ctx->keys, KeySpace);
        jumpRequested = (spaceDown && !spaceWasDown) || held(ctx->pressed, KeySpace);
        spaceWasDown = spaceDown;

        steerFromKeys(ctx);

        if (tile == TileSave)
            play->message = SaveTileMessage;
        else if (item == ItemJump)
            play->message = JumpBoosterMessage;

        // A save point works once: it moves the respawn place here and is gone for the
        // rest of this life. One below the restart point (reached by a fall) stays where it
        // is: taking it would send every later life back down the tower.
        if (item == ItemSavePoint) {
            if (k >= play->restartLevel()) {
                play->respawnLevel = k;
                play->respawnPosition = Vector3{position.x, position.y + RespawnLift, position.z};
                int32_t column, row;
                level->cellOf(position.x, position.z, column, row);
                play->takeItem(k, column, row);
                play->soundEvents.raise(SoundSavePoint);
            } else {
                play->message = LowerSavePointMessage;
            }
        }
    }
    const StepStart start{!onGround, -velocity.y, jumpCount};
    Guy::update(ctx);
    if (play != nullptr)
        raiseSounds(play->soundEvents, start, playing, tile, item);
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

// Arrow keys steer along the world axes, or relative to the follow camera when the frame says so.
void Player::steerFromKeys(const FrameContext* ctx)
{
    const float fz = held(ctx->keys, KeyUp) ? -1.0f : (held(ctx->keys, KeyDown) ? 1.0f : 0.0f);
    const float fx = held(ctx->keys, KeyLeft) ? -1.0f : (held(ctx->keys, KeyRight) ? 1.0f : 0.0f);
    float mx = fx, mz = fz;
    if (const Vector3* camera = ctx->steeringCamera) {
        Vector3 d{camera->x - position.x, 0.0f, camera->z - position.z};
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
