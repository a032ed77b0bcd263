// Fractal gradient noise: samples per second of the four-dimensional sum the
// shaders animate with, and of the three-dimensional one, at 1 and 4 octaves.

#include "engine/platform/math/Noise.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

void BM_FractalNoise(benchmark::State& state)
{
    std::array<std::uint8_t, 256> table{};
    vexa::InitNoisePermutation(table);
    const auto octaves = static_cast<std::uint32_t>(state.range(0));
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexa::FractalNoise(table, 0.37f, 1.91f, -2.2f, t, octaves, 0.5f));
        t += 0.0137f;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_FractalNoise3D(benchmark::State& state)
{
    std::array<std::uint8_t, 256> table{};
    vexa::InitNoisePermutation(table);
    const auto octaves = static_cast<std::uint32_t>(state.range(0));
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexa::FractalNoise3D(table, t, 123.456f, 987.654f, octaves, 0.5f));
        t += 0.0137f;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_FractalNoise)->Arg(1)->Arg(4);
BENCHMARK(BM_FractalNoise3D)->Arg(1)->Arg(4);

} // namespace
