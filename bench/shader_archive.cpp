// Shader archives and option selection:
//   - LoadShaderArchiveAndPrograms on an archive of 200 programs (100 vertex,
//     100 pixel), the start-up cost of one shader, on the headless back-end
//     and on lavapipe;
//   - the best-match search of each option dimension over 64 records that
//     none matches exactly, so every record is scored.
// The archives come from the data writers' archive writer.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace vexa;
using namespace datawriters;
using namespace testsupport;

namespace {

template <class T> std::vector<std::uint8_t> Bytes(const T& value)
{
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::vector<std::uint8_t> ProgramArchive()
{
    CShaderArchiveWriter w;
    w.m_blocks.push_back({0, {{1, 0, 0, 0, "cDiff"}}});
    w.m_entries.push_back({0, 0, 0});
    for (std::uint32_t i = 0; i < 100; ++i) {
        w.m_programs[kVertex].push_back(ArchiveTestProgram(kVertex, i % 8));
        w.m_programs[kPixel].push_back(ArchiveTestProgram(kPixel, i % 8));
    }
    return w.Build();
}

void BM_LoadShaderArchiveAndPrograms(benchmark::State& state, host::gpu::GpuBackend eBackend)
{
    CBenchDevice device(eBackend, state);
    if (!device.Get()) return;
    DisplayMode mode;
    mode.m_nWidth = mode.m_nRequestedWidth = 320;
    mode.m_nHeight = mode.m_nRequestedHeight = 180;
    if (!InitializeGraphicsDevice(device.Get(), &mode, nullptr)) {
        state.SkipWithError("initialisation failed");
        return;
    }
    const std::vector<std::uint8_t> bytes = ProgramArchive();
    CCountingAllocator allocator;
    for (auto _ : state) {
        CMemoryInputStream stream;
        stream.Open(bytes.data(), 0, bytes.size());
        ShaderArchive* const pArchive = LoadShaderArchiveAndPrograms(device.Get(), &stream, &allocator, &allocator);
        if (!pArchive) {
            state.SkipWithError("load failed");
            return;
        }
        pArchive->Release();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
}
BENCHMARK_CAPTURE(BM_LoadShaderArchiveAndPrograms, headless, host::gpu::GpuBackend::Headless)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadShaderArchiveAndPrograms, lavapipe, host::gpu::GpuBackend::Vulkan)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// 64 records in each of dimensions 1 to 6, record i differing from the
// request by i + 1 in one value. No entries (P = 0): the tables are all
// that is read.
class COptionArchive {
public:
    COptionArchive()
    {
        CShaderArchiveWriter w;
        w.m_nEntriesPerCombination = 0;
        for (std::uint32_t i = 0; i < 64; ++i) {
            ShaderOption1 o1;
            o1.m_anWords[5] = i + 1;
            w.m_optionRecords[0].push_back(Bytes(o1));
            w.m_optionRecords[1].push_back(Bytes(std::uint32_t{(i + 1) << 4}));
            ShaderOption3 o3;
            o3.m_anWords[1] = i + 1;
            w.m_optionRecords[2].push_back(Bytes(o3));
            ShaderOption4 o4;
            o4.m_nFlags = i & 0xF;
            o4.m_nValue = (i + 1) * 0x111;
            w.m_optionRecords[3].push_back(Bytes(o4));
            ShaderOption5 o5;
            o5.m_nCount = 3;
            o5.m_anPairs[0][0] = static_cast<std::int16_t>(i + 1);
            w.m_optionRecords[4].push_back(Bytes(o5));
            ShaderOption6 o6;
            o6.m_anBytes[2] = static_cast<std::int8_t>(i + 1);
            w.m_optionRecords[5].push_back(Bytes(o6));
        }
        m_bytes = w.Build();
        CMemoryInputStream stream;
        stream.Open(m_bytes.data(), 0, m_bytes.size());
        m_pArchive = ReadShaderArchive(&stream, &m_allocator);
    }
    ~COptionArchive()
    {
        if (m_pArchive) m_pArchive->Release();
    }
    COptionArchive(const COptionArchive&) = delete;
    COptionArchive& operator=(const COptionArchive&) = delete;
    const ShaderArchive* Get() const { return m_pArchive; }

private:
    CCountingAllocator m_allocator;
    std::vector<std::uint8_t> m_bytes;
    ShaderArchive* m_pArchive = nullptr;
};

template <class TRequest, class TMatch>
void RunSearch(benchmark::State& state, const TRequest& request, TMatch match)
{
    const COptionArchive archive;
    if (!archive.Get()) {
        state.SkipWithError("archive refused");
        return;
    }
    for (auto _ : state) {
        bool bExact = false;
        benchmark::DoNotOptimize(match(archive.Get(), request, &bExact));
        benchmark::DoNotOptimize(bExact);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 64);
}

void BM_MatchOptionDimension1(benchmark::State& state) { RunSearch(state, ShaderOption1{}, MatchOptionDimension1); }
void BM_MatchOptionDimension2(benchmark::State& state) { RunSearch(state, std::uint32_t{0}, MatchOptionDimension2); }
void BM_MatchOptionDimension3(benchmark::State& state) { RunSearch(state, ShaderOption3{}, MatchOptionDimension3); }
void BM_MatchOptionDimension4(benchmark::State& state) { RunSearch(state, ShaderOption4{}, MatchOptionDimension4); }
void BM_MatchOptionDimension5(benchmark::State& state)
{
    ShaderOption5 request;
    request.m_nCount = 3;
    RunSearch(state, request, MatchOptionDimension5);
}
void BM_MatchOptionDimension6(benchmark::State& state) { RunSearch(state, ShaderOption6{}, MatchOptionDimension6); }
BENCHMARK(BM_MatchOptionDimension1);
BENCHMARK(BM_MatchOptionDimension2);
BENCHMARK(BM_MatchOptionDimension3);
BENCHMARK(BM_MatchOptionDimension4);
BENCHMARK(BM_MatchOptionDimension5);
BENCHMARK(BM_MatchOptionDimension6);

} // namespace
