// The tower check on the shipped tower, in memory as the editor hands it over, against
// reading that tower's levels alone. No window: the check plays its moves without one.
// Run with taskset to one core for the time the check takes there.

#include "check/tower_rules.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
const std::string ShippedWorldFile = VERTIGON_SOURCE_DIR "/data/world.txt";

// The reference: the world file and every level file read, as the check reads them.
void ReadShippedTower(benchmark::State& state)
{
    for (auto _ : state) {
        const World world(ShippedWorldFile, WorldLevelsOnly);
        benchmark::DoNotOptimize(world.levelCount());
    }
}
BENCHMARK(ReadShippedTower)->Unit(benchmark::kMillisecond);

void CheckShippedTowerInMemory(benchmark::State& state)
{
    const World world(ShippedWorldFile, WorldLevelsOnly);
    for (auto _ : state) {
        const TowerCheck check = checkWorld(world);
        benchmark::DoNotOptimize(check.findings.size());
    }
}
// The check plays its moves on every core: the time is the designer's wait, the CPU time
// that of the whole process.
BENCHMARK(CheckShippedTowerInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}
