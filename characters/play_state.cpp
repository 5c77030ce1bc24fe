/*
 * Starts lives and keeps levels fresh: startLife sets the state, places the player, records the
 * restart point and calls refreshLevels, which rebuilds each level from the given one up. Only the
 * play state's own tower is touched, so a borrowed tower, with `world` null, is never changed.
 * Enemies are spawned onto their markers, and each marker is then marked taken.
 */
#include "characters/play_state.h"

#include "assets/mesh.h"
#include "characters/enemy.h"
#include "characters/player.h"
#include "world/map.h"
#include "world/world.h"

#include <algorithm>

PlayState::PlayState() = default;

PlayState::PlayState(const World& borrowed) : borrowedTower(&borrowed) {}

PlayState::~PlayState()
{
    // The player goes first: the levels and their enemies outlive no one who reads them.
    player.reset();
    world.reset();
}

void PlayState::startLife(int32_t newState, const Vector3& where, int32_t fromLevel)
{
    // Set before refreshLevels, so its editor check sees the new state.
    state = newState;
    if (player)
        player->placeAt(where);
    respawnPosition = where;
    respawnLevel = fromLevel;
    refreshLevels(fromLevel);
}

void PlayState::refreshLevels(int32_t first)
{
    if (!world)
        return;
    // A negative first is clamped: first = -1 refreshes every level, as 0 does.
    for (int32_t k = std::max(first, 0); k < world->levelCount(); ++k) {
        Map& level = *world->level(k);
        removeEnemies(level);
        level.taken.clear();
        // In the editor the markers stay, where they can be seen and saved.
        if (state != StateEditor)
            spawnEnemies(level);
    }
}

int32_t PlayState::restartLevel() const
{
    return levelIndexOf(respawnPosition.y);
}

void PlayState::takeItem(int32_t k, int32_t column, int32_t row)
{
    if (Map* level = world ? world->level(k) : nullptr)
        takeItem(*level, column, row);
}

void PlayState::takeItem(Map& level, int32_t column, int32_t row)
{
    if (!level.contains(column, row, LayerItems))
        return;
    // Resizing keeps existing marks and zero-fills the rest, so after clear() every cell starts
    // untaken.
    level.taken.resize(static_cast<size_t>(level.width) * static_cast<size_t>(level.depth), 0);
    // Row-major: with width 10, cell (3, 2) is entry 2 * 10 + 3 = 23.
    level.taken[static_cast<size_t>(row) * static_cast<size_t>(level.width) + static_cast<size_t>(column)] = 1;
}

void PlayState::spawnEnemies(Map& level)
{
    if (level.layerCount <= LayerItems || level.cells.empty())
        return;
    for (int32_t x = 0; x < level.width; ++x) {
        for (int32_t z = 0; z < level.depth; ++z) {
            if (level.getCell(x, z, LayerItems) != ItemEnemy)
                continue;
            auto enemy = std::make_unique<Enemy>(enemyShape());
            enemy->position = level.cellCentre(x, z);
            // The level's list owns the enemy; the world's children hold a plain pointer to it.
            if (world)
                world->children.push_back(enemy.get());
            level.enemies.push_back(std::move(enemy));
            takeItem(level, x, z);
        }
    }
}

const std::shared_ptr<const Mesh>& PlayState::enemyShape()
{
    if (!enemyMesh)
        enemyMesh = std::make_shared<Mesh>(EnemyMeshFile, textures);
    return enemyMesh;
}
