// CRC-32 throughput: the engine's ComputeCrc32 beside zlib's crc32 and
// libdeflate's libdeflate_crc32 on the same buffers (64 bytes, 1 KiB,
// 64 KiB and 1 MiB), in bytes per second.

#include "engine/platform/math/Crc32.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> MakeBuffer(std::size_t size)
{
    std::vector<std::uint8_t> buffer(size);
    std::uint32_t a = 1;
    for (auto& b : buffer) {
        a = a * 69069u + 1u;
        b = static_cast<std::uint8_t>(a >> 24);
    }
    return buffer;
}

void BM_ComputeCrc32(benchmark::State& state)
{
    const auto buffer = MakeBuffer(static_cast<std::size_t>(state.range(0)));
    const auto length = static_cast<std::uint32_t>(buffer.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(vexa::ComputeCrc32(buffer.data(), length, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state)
{
    const auto buffer = MakeBuffer(static_cast<std::size_t>(state.range(0)));
    const auto length = static_cast<uInt>(buffer.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, buffer.data(), length));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_LibdeflateCrc32(benchmark::State& state)
{
    const auto buffer = MakeBuffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(libdeflate_crc32(0, buffer.data(), buffer.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_ComputeCrc32)->Arg(64)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_LibdeflateCrc32)->Arg(64)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);

} // namespace
