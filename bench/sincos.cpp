// The engine's ComputeSinCos against the C library's sine and cosine: time per
// call over angles within one turn and within 100 radians (the engine's range
// reduction subtracts one turn at a time), and the largest error over
// [-100, 100] radians as a counter.

#include "engine/platform/math/EngineMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// 4096 angles spread over [-limit, limit].
std::vector<float> MakeAngles(float limit)
{
    std::vector<float> angles(4096);
    for (std::size_t i = 0; i < angles.size(); ++i)
        angles[i] = limit * (2.0f * static_cast<float>(i) / static_cast<float>(angles.size()) - 1.0f);
    return angles;
}

// Largest |error| of sine and cosine together against double precision.
template <typename SinCos>
double MaxError(SinCos sinCos)
{
    double worst = 0.0;
    for (int i = -200000; i <= 200000; ++i) {
        const float angle = static_cast<float>(i) * 0.0005f;
        float s = 0.0f;
        float c = 0.0f;
        sinCos(angle, s, c);
        const double exact = static_cast<double>(angle);
        worst = std::fmax(worst, std::fabs(s - std::sin(exact)));
        worst = std::fmax(worst, std::fabs(c - std::cos(exact)));
    }
    return worst;
}

void EngineSinCos(float angle, float& s, float& c)
{
    vexa::ComputeSinCos(angle, s, c);
}

void LibrarySinCos(float angle, float& s, float& c)
{
    s = std::sin(angle);
    c = std::cos(angle);
}

template <void (*SinCos)(float, float&, float&)>
void BM_SinCos(benchmark::State& state)
{
    const std::vector<float> angles = MakeAngles(static_cast<float>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        float s = 0.0f;
        float c = 0.0f;
        SinCos(angles[i], s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + 1) & (angles.size() - 1);
    }
    state.counters["max_error"] = MaxError(SinCos);
}

BENCHMARK_TEMPLATE(BM_SinCos, EngineSinCos)->Name("BM_ComputeSinCos")->Arg(6)->Arg(100);
BENCHMARK_TEMPLATE(BM_SinCos, LibrarySinCos)->Name("BM_StdSinCos")->Arg(6)->Arg(100);

} // namespace
