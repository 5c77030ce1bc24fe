// A whole scene update (the World with every level's enemies, then the player) of a
// tower crowded with enemies, per frame. The meshes carry no textures and no window is
// opened: the characters are built while no game is running, so no texture is asked for.

#include "app/game.h"
#include "characters/enemy.h"
#include "characters/player.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "world/map.h"
#include "world/world.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// Every allocation made while a frame is measured is counted: the frame should make none.
namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<int64_t> allocations{0};

void* allocate(std::size_t size)
{
    if (countingAllocations.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
}

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {
namespace fs = std::filesystem;

constexpr int LevelCount = 8;
constexpr int LevelSide = 24;    // cells along x and z
constexpr int PlayerLevel = LevelCount - 1;
constexpr int IslandHalf = 2;    // the player's island: 4 x 4 cells in the middle
constexpr int MoatWidth = 2;     // cells of hole around it
constexpr float FrameStep = 1.0f / 60.0f;
constexpr int SettlingFrames = 300; // the chasers reach the moat and wait there

// A flat two-triangle square, enough for a mesh that is never drawn here.
std::string quadMesh()
{
    return "2\n"
           "0 0 0 1 0 -50 0 50\n1 0 0 1 0 50 0 50\n1 1 0 1 0 50 0 -50\n"
           "0 0 0 1 0 -50 0 50\n1 1 0 1 0 50 0 -50\n0 1 0 1 0 -50 0 -50\n";
}

// Rings of cells around the middle of a level: the four middle cells are ring 1.
int ringOf(int x, int z)
{
    const int middle = LevelSide / 2;
    const int rx = x < middle ? middle - x : x - middle + 1;
    const int rz = z < middle ? middle - z : z - middle + 1;
    return std::max(rx, rz);
}

// Level k: plain floor; the lower levels have patches of ice and magnet, the top level a
// moat around the player's island. `enemies` markers are scattered away from the island.
std::string levelFile(int k, int enemies)
{
    std::vector<int> tiles(LevelSide * LevelSide, TileBase), items(LevelSide * LevelSide, ItemNone);
    for (int z = 0; z < LevelSide; ++z) {
        for (int x = 0; x < LevelSide; ++x) {
            int& tile = tiles[z * LevelSide + x];
            const int ring = ringOf(x, z);
            if (k == PlayerLevel) {
                if (ring > IslandHalf && ring <= IslandHalf + MoatWidth)
                    tile = TileNone;
            } else if ((x + 2 * z) % 11 == 0) {
                tile = TileIce;
            } else if ((3 * x + z) % 13 == 0) {
                tile = TileMagnet;
            }
        }
    }
    for (int placed = 0, i = 0; placed < enemies && i < LevelSide * LevelSide; ++i) {
        const int cell = (i * 37) % (LevelSide * LevelSide); // scattered, each cell once
        if (ringOf(cell % LevelSide, cell / LevelSide) > IslandHalf + MoatWidth && tiles[cell] == TileBase) {
            items[cell] = ItemEnemy;
            ++placed;
        }
    }
    std::ostringstream out;
    out << LevelSide << ' ' << LevelSide << " 2\n";
    for (const std::vector<int>* layer : {&tiles, &items}) {
        for (int z = 0; z < LevelSide; ++z) {
            for (int x = 0; x < LevelSide; ++x)
                out << (*layer)[z * LevelSide + x] << ' ';
            out << '\n';
        }
        out << '\n';
    }
    return out.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A temporary working folder holding the tower's data/, removed afterwards.
class TowerFolder {
public:
    explicit TowerFolder(int enemiesPerLevel)
    {
        previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "vertigon-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        root = pattern;
        fs::create_directories(root / "data");
        const char* meshes[] = {"basetile", "icetile",  "uptile", "downtile", "lefttile",     "righttile", "magtile",
                                "savetile", "jump",     "evilguy", "savep",   "towersection", "blobbyguy"};
        for (const char* name : meshes)
            writeFile(root / "data" / (std::string(name) + ".msh"), quadMesh());
        writeFile(root / "data" / "world.txt", std::to_string(LevelCount) + "\n");
        for (int k = 0; k < LevelCount; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "level%03d.map", k);
            writeFile(root / "data" / name, levelFile(k, enemiesPerLevel));
        }
        fs::current_path(root);
    }
    ~TowerFolder()
    {
        std::error_code ignored;
        fs::current_path(previous, ignored);
        fs::remove_all(root, ignored);
    }
    TowerFolder(const TowerFolder&) = delete;
    TowerFolder& operator=(const TowerFolder&) = delete;

private:
    fs::path root;
    fs::path previous;
};

// The scene of a game in play, built as the scene assembly does but without a window.
struct PlayingScene {
    explicit PlayingScene(int enemiesPerLevel) : folder(enemiesPerLevel), game(PresetWindowedBasic)
    {
        theGame = nullptr; // built with no running game: meshes ask for no texture
        game.root = std::make_unique<Object>();
        game.followCamera = std::make_unique<LookAtCamera>();
        game.world = std::make_unique<World>(WorldFile);
        game.player = std::make_unique<Player>();
        game.play.refreshLevels(0);
        game.root->children.push_back(game.world.get());
        game.root->children.push_back(game.player.get());
        game.player->position = Vector3{0.0f, static_cast<float>(FloorHeight * PlayerLevel), 0.0f};
        game.player->onGround = true;
        theGame = &game;
        game.state = StatePlaying;
    }
    ~PlayingScene() { theGame = nullptr; }

    int enemyCount() const
    {
        int count = 0;
        for (const auto& level : game.world->levels)
            count += static_cast<int>(level->enemies.size());
        return count;
    }

    TowerFolder folder;
    Game game;
    uint8_t keys[SDLK_LAST] = {};
};

void BM_SceneUpdatePerFrame(benchmark::State& state)
{
    PlayingScene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < SettlingFrames; ++i)
        scene.game.updateScene(FrameStep, scene.keys);
    if (scene.game.state != StatePlaying) {
        state.SkipWithError("the player was caught while the enemies settled");
        return;
    }

    allocations = 0;
    countingAllocations = true;
    for (auto _ : state) {
        scene.game.updateScene(FrameStep, scene.keys);
        benchmark::ClobberMemory();
    }
    countingAllocations = false;

    const int enemies = scene.enemyCount();
    state.counters["enemies"] = enemies;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.load()), benchmark::Counter::kAvgIterations);
    state.counters["characters_per_s"] =
        benchmark::Counter(static_cast<double>(enemies + 1), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["caught"] = scene.game.state == StatePlaying ? 0 : 1;
}
// Enemy markers per level; eight levels.
BENCHMARK(BM_SceneUpdatePerFrame)->Arg(12)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
}
