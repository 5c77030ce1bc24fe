/*
 * Steers a computer-controlled character toward the player, then hands the result to the shared
 * Guy physics step. When the enemy and the player share a level band, the enemy steers toward the
 * player on the ground plane. During play, an enemy within catch distance flings the player and
 * switches the play state to dying. Floor probes ahead of the enemy cancel steering toward edges
 * before moveX/moveZ are written. removeEnemies detaches a level's enemies from its world and then
 * clears them.
 */
#include "characters/enemy.h"

#include "characters/play_state.h"
#include "characters/player.h"
#include "world/map.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
float clampUnit(float v)
{
    // Normalized components can round a hair past ±1, so this clamp keeps moveX/moveZ within [-1,
    // 1].
    return std::max(-1.0f, std::min(1.0f, v));
}
}

const char* const EnemyMeshFile = "data/evilguy.msh";

Enemy::Enemy(const std::string& meshFile, TextureLookup* textures) : Guy(meshFile, textures)
{
    speed = EnemySpeed;
    // Floors keep holding enemies while the player falls through them during dying.
    solidWhileDying = 1;
}

Enemy::Enemy(std::shared_ptr<const Mesh> shape) : Guy(std::move(shape))
{
    speed = EnemySpeed;
    solidWhileDying = 1;
}

void Enemy::update(const FrameContext* ctx)
{
    // Frozen, not even falling, until the player has landed.
    if (ctx->state == StateGetReady)
        return;

    PlayState* play = ctx->play;
    Player* player = play != nullptr ? play->player.get() : nullptr;
    float dx = 0.0f, dz = 0.0f;
    const int32_t ke = levelIndexOf(position.y);
    const bool sameLevel = player != nullptr && ke == levelIndexOf(player->position.y);
    const bool chasingNow = sameLevel && play->state == StatePlaying;
    // The chase sound is raised only on the step where chasing begins, not on every step it lasts.
    if (chasingNow && !chasing)
        play->soundEvents.raise(SoundChase);
    chasing = chasingNow;
    if (sameLevel) {
        Vector3 v{player->position.x - position.x, player->position.y - position.y,
                  player->position.z - position.z};
        // Only the first enemy to reach the player in a frame catches it.
        if (play->state == StatePlaying && length(v) < CatchDistance) {
            // Leaving StatePlaying makes the check above fail for every later enemy this frame.
            play->state = StateDying;
            player->velocity = CatchFling;
            player->onGround = false;
            play->soundEvents.raise(SoundCatch);
        }
        // The catch test uses the full 3D distance, but steering ignores the height difference.
        v.y = 0.0f;
        if (length(v) > ChaseMinDistance) {
            normalize(v);
            dx = clampUnit(v.x);
            dz = clampUnit(v.z);
        }
    }
    if (player != nullptr) {
        if (const Map* level = levelAt(play->tower(), ke))
            avoidEdges(*level, player->position, dx, dz);
    }
    moveX = dx;
    moveZ = dz;
    Guy::update(ctx);
}

// Stops before the edge of the floor; blocked diagonally, it slides along the axis
// that still has floor, and waits when the player is level with it on that axis.
void Enemy::avoidEdges(const Map& level, const Vector3& target, float& dx, float& dz) const
{
    const float ex = position.x, ez = position.z;
    // For example, with dx=1 and dz=1, floor at the diagonal probe keeps both; if only the x probe
    // finds a hole, dx drops and the enemy slides along z.
    if (level.tileAt(ex + LookAhead * dx, ez + LookAhead * dz, LookAheadRadius) != TileNone)
        return;
    if (level.tileAt(ex + LookAhead * dx, ez, LookAheadRadius) == TileNone) {
        dx = 0.0f;
        if (std::fabs(target.z - ez) < AlignTolerance)
            dz = 0.0f;
    }
    if (level.tileAt(ex, ez + LookAhead * dz, LookAheadRadius) == TileNone) {
        dz = 0.0f;
        if (std::fabs(target.x - ex) < AlignTolerance)
            dx = 0.0f;
    }
}

void removeEnemies(Map& map)
{
    for (const auto& enemy : map.enemies) {
        // Enemies are still cleared when the map has no world to detach them from.
        if (map.world != nullptr)
            map.world->removeChild(enemy.get());
    }
    map.enemies.clear();
}
