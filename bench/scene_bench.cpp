// The vector helpers run for every character and both cameras each frame; these
// show what one call costs.
#include "scene/vector3.h"

#include <benchmark/benchmark.h>

namespace {

// Restarting from zero once the target is reached keeps each timed call a real step toward 3800,
// not a call that is already at its target.
constexpr float Rate = 10.0f;
constexpr float FrameStep = 1.0f / 60.0f;

void BM_Approach(benchmark::State& state)
{
    float current = 0.0f;
    for (auto _ : state) {
        current = approach(current, 3800.0f, Rate, FrameStep);
        benchmark::DoNotOptimize(current);
        if (current == 3800.0f)
            current = 0.0f;
    }
}
BENCHMARK(BM_Approach);

void BM_Normalize(benchmark::State& state)
{
    Vector3 v{3.0f, -4.0f, 12.0f};
    for (auto _ : state) {
        Vector3 w = v;
        normalize(w);
        benchmark::DoNotOptimize(w);
        // Nudging x each pass makes every pass normalize a different vector, so the work cannot be
        // done once and reused.
        v.x += 0.001f;
    }
}
BENCHMARK(BM_Normalize);

void BM_IntersectLinePlane(benchmark::State& state)
{
    Vector3 eye{200.0f, 900.0f, 0.0f};
    const Vector3 normal{0.0f, 1.0f, 0.0f};
    for (auto _ : state) {
        // The through point lies below the eye (y drops by 0.9), so the line slopes downward and
        // is never parallel to a plane with normal +y.
        const Vector3 through{eye.x + 0.1f, eye.y - 0.9f, eye.z - 0.4f};
        Vector3 hit = intersectLinePlane(eye, through, normal, -500.0f);
        benchmark::DoNotOptimize(hit);
        eye.x += 0.001f;
    }
}
BENCHMARK(BM_IntersectLinePlane);

} // namespace
