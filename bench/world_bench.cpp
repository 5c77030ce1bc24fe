// Cost of the grid queries that every character runs several times a frame, on a
// 16 x 16 level: the best case (the first probe decides) and the worst (all 17 probes miss).

#include "app/game.h"
#include "world/map.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int Side = 16;
constexpr float FootRadius = 43.0f;
constexpr size_t PointCount = 64;

// A 16 x 16 level: the low-x half floor of every kind with items on it, the high-x half holes.
class BenchLevel {
public:
    BenchLevel()
    {
        char pattern[] = "/tmp/vertigon-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        folder = pattern;
        fileName = folder + "/level000.map";
        {
            std::ofstream out(fileName);
            out << Side << ' ' << Side << " 2\n";
            for (int z = 0; z < Side; ++z) {
                for (int x = 0; x < Side; ++x)
                    out << (x < Side / 2 ? 1 + (x + z) % TileSave : 0) << ' ';
                out << '\n';
            }
            out << '\n';
            for (int z = 0; z < Side; ++z) {
                for (int x = 0; x < Side; ++x)
                    out << (x < Side / 2 && (x + z) % 3 == 0 ? ItemJump : ItemNone) << ' ';
                out << '\n';
            }
            out << '\n';
        }
        theGame = nullptr;
        map = std::make_unique<Map>(fileName, 0, nullptr);
    }
    ~BenchLevel()
    {
        map.reset();
        std::remove(fileName.c_str());
        ::rmdir(folder.c_str());
    }

    // Points spread over the floor half, or deep in the hole half, at least a foot from any tile.
    std::array<std::array<float, 2>, PointCount> points(bool overFloor) const
    {
        std::array<std::array<float, 2>, PointCount> result{};
        const float lowX = -(Side + 1) * CellSize * 0.5f;
        for (size_t i = 0; i < PointCount; ++i) {
            const float u = static_cast<float>(i % 8) / 8.0f, v = static_cast<float>(i / 8) / 8.0f;
            const float x = overFloor ? lowX + 20.0f + u * (Side / 2 - 1) * CellSize
                                      : lowX + (Side / 2 + 1) * CellSize + u * (Side / 2 - 2) * CellSize;
            result[i] = {x, lowX + 20.0f + v * (Side - 1) * CellSize};
        }
        return result;
    }

    std::unique_ptr<Map> map;

private:
    std::string folder;
    std::string fileName;
};

BenchLevel& level()
{
    static BenchLevel shared;
    return shared;
}

// Runs query over a fixed ring of points, over floor or over holes.
template <class Query> void probeLoop(benchmark::State& state, bool overFloor, Query query)
{
    const Map& map = *level().map;
    const auto points = level().points(overFloor);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % PointCount];
        query(map, p[0], p[1]);
    }
    state.SetItemsProcessed(state.iterations());
}

void tileAt(const Map& map, float x, float z)
{
    benchmark::DoNotOptimize(map.tileAt(x, z, FootRadius));
}

void groundAt(const Map& map, float x, float z)
{
    benchmark::DoNotOptimize(map.groundAt(x, z, FootRadius));
}

void itemAt(const Map& map, float x, float z)
{
    benchmark::DoNotOptimize(map.itemAt(x, z));
}

// What one grounded character asks per frame: tile and item under it and ground around it.
void oneCharacter(const Map& map, float x, float z)
{
    tileAt(map, x, z);
    itemAt(map, x, z);
    groundAt(map, x, z);
}

void tileAtOverFloor(benchmark::State& state) { probeLoop(state, true, tileAt); }
void tileAtOverHoleProbesAll17(benchmark::State& state) { probeLoop(state, false, tileAt); }
void groundAtOverFloor(benchmark::State& state) { probeLoop(state, true, groundAt); }
void groundAtOverHoleProbesAll16(benchmark::State& state) { probeLoop(state, false, groundAt); }
void itemAtOverFloor(benchmark::State& state) { probeLoop(state, true, itemAt); }
void oneCharacterFrame(benchmark::State& state) { probeLoop(state, true, oneCharacter); }
BENCHMARK(tileAtOverFloor);
BENCHMARK(tileAtOverHoleProbesAll17);
BENCHMARK(groundAtOverFloor);
BENCHMARK(groundAtOverHoleProbesAll16);
BENCHMARK(itemAtOverFloor);
BENCHMARK(oneCharacterFrame);

} // namespace
