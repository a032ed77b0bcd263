// The parallel inflate stream with 1, 2, 4 and 8 "zlib_worker" threads
// against plain single-thread loops over the same blocks with zlib's
// uncompress and with libdeflate (8 MiB of output in 64 KiB blocks), in
// bytes of output per second. The stream's reader copies every block out and
// reads the source itself while the workers inflate, and sleeps while the
// block it needs is still being inflated.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/jobs/ParallelInflateStream.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/streams/MemoryStream.h"
#include "host/ByteOrder.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kBlockBytes = 64 * 1024;
constexpr std::size_t kDataBytes = 8u << 20;

vexa::EngineContext* EnsureEngineContext()
{
    static vexa::CContextLockedMallocAllocator s_allocator;
    static vexa::EngineContext* const s_pContext = [] {
        s_allocator.Init(std::size_t{256} << 20, 4);
        static const vexa::SEngineContextParams params{};
        return vexa::AcquireEngineContext(&s_allocator, &params);
    }();
    return s_pContext;
}

struct SBlocks {
    std::vector<std::uint8_t> m_stream;                // the stored chain: counts and zlib streams
    std::vector<std::vector<std::uint8_t>> m_blocks;   // the zlib streams alone
};

const SBlocks& GetBlocks()
{
    static const SBlocks s_blocks = [] {
        SBlocks blocks;
        std::vector<std::uint8_t> data(kDataBytes);
        std::uint32_t a = 1;
        for (auto& b : data) {
            a = a * 1664525u + 1013904223u;
            const std::uint32_t r = a >> 24;
            b = (r & 7) == 0 ? static_cast<std::uint8_t>(a >> 16) : static_cast<std::uint8_t>("etaoin s"[r & 7]);
        }
        auto putCount = [&](std::uint32_t n) {
            std::uint8_t count[4];
            host::StoreU32Le(count, n);
            blocks.m_stream.insert(blocks.m_stream.end(), count, count + 4);
        };
        for (std::size_t at = 0; at < data.size(); at += kBlockBytes) {
            uLongf size = compressBound(kBlockBytes);
            std::vector<std::uint8_t> block(size);
            compress2(block.data(), &size, data.data() + at, kBlockBytes, 6);
            block.resize(size);
            putCount(static_cast<std::uint32_t>(size));
            blocks.m_stream.insert(blocks.m_stream.end(), block.begin(), block.end());
            blocks.m_blocks.push_back(std::move(block));
        }
        putCount(0);
        return blocks;
    }();
    return s_blocks;
}

void BM_ZlibLoop(benchmark::State& state)
{
    const SBlocks& blocks = GetBlocks();
    std::vector<std::uint8_t> out(kBlockBytes);
    for (auto _ : state) {
        for (const auto& block : blocks.m_blocks) {
            uLongf size = kBlockBytes;
            uncompress(out.data(), &size, block.data(), static_cast<uLong>(block.size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDataBytes));
}

void BM_LibdeflateLoop(benchmark::State& state)
{
    const SBlocks& blocks = GetBlocks();
    std::vector<std::uint8_t> out(kBlockBytes);
    libdeflate_decompressor* const pDecompressor = libdeflate_alloc_decompressor();
    if (pDecompressor == nullptr) {
        state.SkipWithError("no decompressor");
        return;
    }
    for (auto _ : state) {
        for (const auto& block : blocks.m_blocks) {
            if (libdeflate_zlib_decompress(pDecompressor, block.data(), block.size(), out.data(), out.size(),
                                           nullptr) != LIBDEFLATE_SUCCESS)
                state.SkipWithError("block refused");
            benchmark::DoNotOptimize(out.data());
        }
    }
    libdeflate_free_decompressor(pDecompressor);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDataBytes));
}

void BM_ParallelInflateStream(benchmark::State& state)
{
    if (EnsureEngineContext() == nullptr) {
        state.SkipWithError("no engine context");
        return;
    }
    const SBlocks& blocks = GetBlocks();
    vexa::ParallelInflateStream stream;
    if (!stream.Initialize(kBlockBytes, static_cast<std::uint32_t>(state.range(0)), nullptr, nullptr)) {
        state.SkipWithError("Initialize failed");
        return;
    }
    std::vector<std::uint8_t> out(kBlockBytes);
    vexa::CMemoryInputStream source;
    for (auto _ : state) {
        source.Open(blocks.m_stream.data(), 0, blocks.m_stream.size());
        stream.Open(&source, kBlockBytes);
        std::uint64_t nTotal = 0;
        for (std::uint64_t nGot = 1; nGot != 0; nTotal += nGot) nGot = stream.Read(out.data(), 0, out.size());
        if (nTotal != kDataBytes) state.SkipWithError("short read");
        benchmark::DoNotOptimize(out.data());
        stream.Close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDataBytes));
}

BENCHMARK(BM_ZlibLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibdeflateLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParallelInflateStream)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
