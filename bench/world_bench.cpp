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

void tileAtOverFloor(benchmark::State& state)
{
    const Map& map = *level().map;
    const auto points = level().points(true);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % PointCount];
        benchmark::DoNotOptimize(map.tileAt(p[0], p[1], FootRadius));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(tileAtOverFloor);

void tileAtOverHoleProbesAll17(benchmark::State& state)
{
    const Map& map = *level().map;
    const auto points = level().points(false);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % PointCount];
        benchmark::DoNotOptimize(map.tileAt(p[0], p[1], FootRadius));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(tileAtOverHoleProbesAll17);

void groundAtOverFloor(benchmark::State& state)
{
    const Map& map = *level().map;
    const auto points = level().points(true);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % PointCount];
        benchmark::DoNotOptimize(map.groundAt(p[0], p[1], FootRadius));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(groundAtOverFloor);

void groundAtOverHoleProbesAll16(benchmark::State& state)
{
    const Map& map = *level().map;
    const auto points = level().points(false);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % PointCount];
        benchmark::DoNotOptimize(map.groundAt(p[0], p[1], FootRadius));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(groundAtOverHoleProbesAll16);

void itemAt(benchmark::State& state)
{
    const Map& map = *level().map;
    const auto points = level().points(true);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % PointCount];
        benchmark::DoNotOptimize(map.itemAt(p[0], p[1]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(itemAt);

// What one grounded character asks per frame: tile and item under it and ground around it.
void oneCharacterFrame(benchmark::State& state)
{
    const Map& map = *level().map;
    const auto points = level().points(true);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % PointCount];
        benchmark::DoNotOptimize(map.tileAt(p[0], p[1], FootRadius));
        benchmark::DoNotOptimize(map.itemAt(p[0], p[1]));
        benchmark::DoNotOptimize(map.groundAt(p[0], p[1], FootRadius));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(oneCharacterFrame);

} // namespace
