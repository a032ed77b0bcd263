// Resource packages: opening a package of 10k and 100k entries into the
// resource table (both walks, the keyed slots, the offset table, the
// loading threads) and closing it again; and reading many entries of 4 KiB
// and 1 MiB through the read-ahead ring against a plain pread loop over the
// same file.

#include "engine/framework/EngineStart.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/ResourcePackages.h"
#include "engine/framework/RingCache.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "tools/datawriters/ResourcePackageWriter.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine, a framework context on it and a folder for the files, for the
// life of the program.
struct SResourceBench {
    SResourceBench()
    {
        if (!m_engine.Start(vexa::MakeApplicationFileServiceConfig())) std::abort();
        m_allocator.Init(std::size_t{1} << 30, 4);
        m_pContext = std::make_unique<pelk::CFrameworkContext>(m_engine.GetEngineContext());
        m_pContext->SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        pelk::InitResourceTable(m_pContext->Resources(), nullptr);
        std::filesystem::create_directories(m_folder);
    }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::string path = (m_folder / name).string();
        std::FILE* const pFile = std::fopen(path.c_str(), "wb");
        if (!pFile || std::fwrite(bytes.data(), 1, bytes.size(), pFile) != bytes.size()) std::abort();
        std::fclose(pFile);
        return path;
    }

    pelk::CEngineStart m_engine;
    vexa::CMallocMemoryAllocator m_allocator;
    std::unique_ptr<pelk::CFrameworkContext> m_pContext;
    std::filesystem::path m_folder = std::filesystem::temp_directory_path() / "gorv_bench_resources";
};

SResourceBench& Bench()
{
    static SResourceBench bench;
    return bench;
}

void BM_OpenPackage(benchmark::State& state)
{
    SResourceBench& bench = Bench();
    const auto nEntries = static_cast<std::uint32_t>(state.range(0));
    std::vector<datawriters::ResourceEntryDraft> entries(nEntries);
    for (std::uint32_t i = 0; i < nEntries; ++i) {
        entries[i].m_nKeyHash = (i + 1) * 0x9e3779b1u;
        entries[i].m_nTypeHash = 0xd7f47fb1u;
        entries[i].m_payload = "sixteen bytes!!!";
        entries[i].m_parameters = {{5, 1, 0x1234, datawriters::U32Bytes(i)}};
    }
    const std::string path =
        bench.Write("open" + std::to_string(nEntries) + ".rdb", datawriters::BuildResourcePackage(entries));
    pelk::CFrameworkContext* const pContext = bench.m_pContext.get();
    pelk::ResourceTable& table = pContext->Resources();
    for (auto _ : state) {
        if (!pelk::PrepareResourceTable(table, pContext, 1, nullptr, nullptr, 0) ||
            !pelk::RegisterResourcePackage(table, pContext, path.c_str(), 0, vexa::kFileDefaultPriority) ||
            !pelk::OpenResourceTable(table, pContext, pelk::MakeResourceSchedulerSettings(0x10000))) {
            state.SkipWithError("the package did not open");
            break;
        }
        pelk::CloseResourceTable(table, pContext);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * nEntries);
}
BENCHMARK(BM_OpenPackage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr std::uint64_t kReadFileBytes = 64ull << 20;
constexpr std::uint64_t kReadChunkBytes = 64 << 10;

// A 64 MiB file of entries of the given size.
std::string ReadFile(std::uint64_t nEntryBytes)
{
    std::vector<std::uint8_t> bytes(kReadFileBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131u);
    return Bench().Write("read" + std::to_string(nEntryBytes) + ".bin", bytes);
}

void BM_ReadEntriesThroughRing(benchmark::State& state)
{
    SResourceBench& bench = Bench();
    const auto nEntryBytes = static_cast<std::uint64_t>(state.range(0));
    const std::string path = ReadFile(nEntryBytes);
    vexa::FileService& service = *bench.m_engine.GetFileService();
    vexa::FileHandle nFile = 0;
    if (service.Open(path.c_str(), 1, vexa::kFileDefaultPriority, &nFile, nullptr, false) != 0) std::abort();
    pelk::RingCache ring;
    if (!pelk::StartRingCache(ring, &bench.m_allocator, 0x20000, 4, 0)) std::abort();
    std::vector<std::uint8_t> buffer(kReadChunkBytes);
    for (auto _ : state) {
        for (std::uint64_t nAt = 0; nAt < kReadFileBytes; nAt += nEntryBytes) {
            pelk::FileRegionStream entry;
            if (!pelk::OpenFileRegion(entry, bench.m_pContext.get(), nFile, nAt, nEntryBytes, 0,
                                      vexa::kFileDefaultPriority))
                std::abort();
            pelk::AttachRingCacheStream(ring, &entry);
            for (std::uint64_t nLeft = nEntryBytes; nLeft > 0;) {
                const std::uint64_t nRead = ring.Read(buffer.data(), 0, std::min(nLeft, kReadChunkBytes));
                if (nRead == 0) std::abort();
                nLeft -= nRead;
            }
            benchmark::DoNotOptimize(buffer.data());
            pelk::CloseRingCacheStream(ring); // closes the entry's region
        }
    }
    pelk::StopRingCache(ring);
    service.Close(&nFile, false);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReadFileBytes));
}
BENCHMARK(BM_ReadEntriesThroughRing)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ReadEntriesWithPread(benchmark::State& state)
{
    const auto nEntryBytes = static_cast<std::uint64_t>(state.range(0));
    const std::string path = ReadFile(nEntryBytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    std::vector<std::uint8_t> buffer(kReadChunkBytes);
    for (auto _ : state) {
        for (std::uint64_t nAt = 0; nAt < kReadFileBytes; nAt += nEntryBytes) {
            for (std::uint64_t nDone = 0; nDone < nEntryBytes;) {
                const ::ssize_t nRead = ::pread(fd, buffer.data(), std::min(nEntryBytes - nDone, kReadChunkBytes),
                                                static_cast<off_t>(nAt + nDone));
                if (nRead <= 0) std::abort();
                nDone += static_cast<std::uint64_t>(nRead);
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReadFileBytes));
}
BENCHMARK(BM_ReadEntriesWithPread)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace
