// The file service against the plain system calls it stands on:
//   - a 64 MiB file read front to back through waited Read calls of 512 KiB,
//     against a pread loop of the same size;
//   - open, read and close of 1,000 small files, against fopen/fread/fclose
//     and against open/read/close;
//   - how long a priority-7 read waits behind a long priority-2 read on the
//     same device (the device yields between chunks);
//   - 32 KiB reads served from the block cache, against the same reads
//     through the service without the cache and against pread.
// The files live in a temporary folder mapped as drive X:.

#include "engine/platform/files/FileBlockCache.h"
#include "engine/platform/files/FileService.h"
#include "host/Drives.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexa;

constexpr std::size_t kBigFile = 64u << 20;
constexpr std::size_t kReadChunk = 512u << 10;
constexpr int kSmallFiles = 1000;
constexpr std::size_t kSmallFileBytes = 2000;
constexpr std::size_t kCachedFile = 1u << 20;
constexpr std::size_t kCachedRead = 32u << 10;

// The folder with the files, made once and removed at exit.
class CBenchFiles {
public:
    CBenchFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gorv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_root = pattern;
        Write("big.bin", kBigFile);
        Write("cached.bin", kCachedFile);
        std::filesystem::create_directories(m_root / "small");
        for (int i = 0; i < kSmallFiles; ++i) Write("small/" + std::to_string(i) + ".bin", kSmallFileBytes);
        host::SetDrive('X', m_root.string(), host::kDriveFixed);
    }
    ~CBenchFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    std::string Path(const std::string& relative) const { return (m_root / relative).string(); }

private:
    void Write(const std::string& relative, std::size_t size) const
    {
        std::vector<char> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
        std::ofstream(m_root / relative, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    }

    std::filesystem::path m_root;
};

CBenchFiles& Files()
{
    static CBenchFiles files;
    return files;
}

// A service with X: mounted and current, optionally with a block cache.
class CBenchService {
public:
    explicit CBenchService(std::int32_t nCacheBytes = 0)
    {
        Files();
        FileServiceConfig config;
        config.m_nFlags = kFileServiceDeviceMask | (nCacheBytes > 0 ? kFileServiceBlockCache : 0u);
        config.m_nHandleCount = 8;
        config.m_nExtraMounts = 1;
        config.m_nWorkerPriority = 0;
        config.m_nBlockCacheBytes = nCacheBytes;
        m_memory.resize(config.GetRequiredSize());
        if (FileService::Create(&m_pService, &config, m_memory.data(), m_memory.size()) != kFileOk) std::abort();
        m_pService->AddMount(u"X:", u"X:");
    }
    ~CBenchService() { FileService::Destroy(m_pService); }

    FileService& operator*() const { return *m_pService; }
    FileService* operator->() const { return m_pService; }

    FileHandle Open(const char* path, std::uint32_t mode = kFileAccessRead, std::int32_t priority = 2) const
    {
        FileHandle handle = 0;
        if (m_pService->Open(path, mode, priority, &handle, nullptr, false) != kFileOk) std::abort();
        return handle;
    }

private:
    std::vector<std::byte> m_memory;
    FileService* m_pService = nullptr;
};

void BM_ServiceSequentialRead(benchmark::State& state)
{
    CBenchService service;
    FileHandle handle = service.Open("big.bin");
    std::vector<char> buffer(kReadChunk);
    for (auto _ : state) {
        service->Seek(handle, 0, 0, nullptr, false);
        std::uint64_t n = 0;
        do {
            service->Read(handle, buffer.data(), buffer.size(), &n, false);
        } while (n == buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigFile));
    service->Close(&handle, false);
}
BENCHMARK(BM_ServiceSequentialRead)->Unit(benchmark::kMillisecond);

void BM_PreadSequentialRead(benchmark::State& state)
{
    const int descriptor = ::open(Files().Path("big.bin").c_str(), O_RDONLY);
    std::vector<char> buffer(kReadChunk);
    for (auto _ : state) {
        off_t offset = 0;
        ssize_t n = 0;
        while ((n = ::pread(descriptor, buffer.data(), buffer.size(), offset)) > 0) offset += n;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigFile));
    ::close(descriptor);
}
BENCHMARK(BM_PreadSequentialRead)->Unit(benchmark::kMillisecond);

void BM_ServiceSmallFiles(benchmark::State& state)
{
    CBenchService service;
    std::vector<std::string> names;
    for (int i = 0; i < kSmallFiles; ++i) names.push_back("small/" + std::to_string(i) + ".bin");
    char buffer[kSmallFileBytes];
    for (auto _ : state) {
        for (const std::string& name : names) {
            FileHandle handle = service.Open(name.c_str());
            std::uint64_t n = 0;
            service->Read(handle, buffer, sizeof(buffer), &n, false);
            service->Close(&handle, false);
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSmallFiles);
}
BENCHMARK(BM_ServiceSmallFiles)->Unit(benchmark::kMillisecond);

void BM_StdioSmallFiles(benchmark::State& state)
{
    std::vector<std::string> paths;
    for (int i = 0; i < kSmallFiles; ++i) paths.push_back(Files().Path("small/" + std::to_string(i) + ".bin"));
    char buffer[kSmallFileBytes];
    for (auto _ : state) {
        for (const std::string& path : paths) {
            std::FILE* const file = std::fopen(path.c_str(), "rb");
            benchmark::DoNotOptimize(std::fread(buffer, 1, sizeof(buffer), file));
            std::fclose(file);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSmallFiles);
}
BENCHMARK(BM_StdioSmallFiles)->Unit(benchmark::kMillisecond);

void BM_PosixSmallFiles(benchmark::State& state)
{
    std::vector<std::string> paths;
    for (int i = 0; i < kSmallFiles; ++i) paths.push_back(Files().Path("small/" + std::to_string(i) + ".bin"));
    char buffer[kSmallFileBytes];
    for (auto _ : state) {
        for (const std::string& path : paths) {
            const int descriptor = ::open(path.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::read(descriptor, buffer, sizeof(buffer)));
            ::close(descriptor);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSmallFiles);
}
BENCHMARK(BM_PosixSmallFiles)->Unit(benchmark::kMillisecond);

// The time a waited 4 KiB read at priority 7 takes while a 64 MiB read at
// priority 2 runs on the same device (argument 1), or with the device idle
// (argument 0).
void BM_UrgentReadLatency(benchmark::State& state)
{
    const bool bBusy = state.range(0) != 0;
    CBenchService service;
    FileHandle background = service.Open("big.bin", kFileAccessRead, 2);
    FileHandle urgent = service.Open("cached.bin", kFileAccessRead, 7);
    std::vector<char> big(kBigFile);
    char small[4096];
    for (auto _ : state) {
        if (bBusy) {
            service->Seek(background, 0, 0, nullptr, false);
            service->Read(background, big.data(), big.size(), nullptr, true);
        }
        const auto start = std::chrono::steady_clock::now();
        service->ReadAt(urgent, 0, small, sizeof(small), nullptr, false);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        while (service->GetState(background, nullptr) == kFileStateReadQueued) {
        }
    }
    service->Close(&background, false);
    service->Close(&urgent, false);
}
BENCHMARK(BM_UrgentReadLatency)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Argument 1: through the block cache; 0: through the service without it.
void BM_ServiceCachedRead(benchmark::State& state)
{
    const bool bCache = state.range(0) != 0;
    CBenchService service(40 * (kFileCachePageBytes + static_cast<std::int32_t>(sizeof(FileCachePage))));
    FileHandle handle = service.Open("cached.bin", kFileAccessRead | (bCache ? kFileModeBlockCache : 0u));
    std::vector<char> buffer(kCachedRead);
    std::uint64_t offset = 0;
    for (std::uint64_t at = 0; at < kCachedFile; at += kCachedRead) // prime the cache
        service->ReadAt(handle, at, buffer.data(), buffer.size(), nullptr, false);
    for (auto _ : state) {
        service->ReadAt(handle, offset, buffer.data(), buffer.size(), nullptr, false);
        offset = (offset + kCachedRead) % kCachedFile;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCachedRead));
    service->Close(&handle, false);
}
BENCHMARK(BM_ServiceCachedRead)->Arg(0)->Arg(1);

void BM_PreadCachedRead(benchmark::State& state)
{
    const int descriptor = ::open(Files().Path("cached.bin").c_str(), O_RDONLY);
    std::vector<char> buffer(kCachedRead);
    off_t offset = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pread(descriptor, buffer.data(), buffer.size(), offset));
        offset = static_cast<off_t>((static_cast<std::size_t>(offset) + kCachedRead) % kCachedFile);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCachedRead));
    ::close(descriptor);
}
BENCHMARK(BM_PreadCachedRead);

} // namespace
