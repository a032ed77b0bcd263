// A whole save and a whole load of the world through the archive, against
// the floor of plain fwrite and fread of the same image.
//
//   save: build the body of every record into the archive stream's blocks
//         (about 1.1 MB plain with the records built so far), compress it,
//         write the file in one write, push it to the disk and rename it
//         over the slot file;
//   load: reset the world, read the file whole, decompress, read every
//         section into the pools, rebuild and repair.
// The floors write and read the plain image with the C library.

#include "bench/BenchEngine.h"
#include "bench/BenchFiles.h"
#include "bench/BenchWorld.h"
#include "game/data/archive/GRVArchive.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A temporary home for the save folder and the slot file, and the world
// root over the list pools the application builds at start.
struct SBenchWorld {
    SBenchWorld()
    {
        folder =
            std::filesystem::temp_directory_path() / ("gorv_bench_archive_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "Documents");
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
        benchsupport::StartBenchEngine();
        benchsupport::EnsureWorldListPools();
        if (!CreateWorldData()) std::abort();
        // A world with values spread over the map, so the body does not
        // pack to nothing.
        CGorvData& root = *GetGorvData();
        root.ResetWorld();
        for (int nHex = 0; nHex < 48400; ++nHex) {
            CHexData& hex = *root.GetHex(nHex);
            hex.SetTerrainId(nHex * 7 % 31);
            hex.SetAreaId(nHex * 13 % 501);
            hex.SetForceId(nHex % 52);
        }
        savePath = (folder / "svd00.grv").string();
    }
    ~SBenchWorld()
    {
        DestroyWorldData();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    std::filesystem::path folder;
    std::string savePath;
};

SBenchWorld& BenchWorld()
{
    static SBenchWorld s_world;
    return s_world;
}

// The plain body of a save, as the archive builds it before compressing.
std::vector<std::uint8_t> PlainImage()
{
    std::vector<std::uint8_t> image(std::size_t{8} << 20);
    ArchiveStream stream(kArchiveDataVersion);
    if (!stream.OpenMemory(static_cast<void*>(image.data()), static_cast<std::uint32_t>(image.size()),
                           kArchiveModeWrite, false))
        std::abort();
    CGRVArchive archive;
    SerializeStateBody(archive, stream);
    image.resize(stream.GetPosition());
    return image;
}

void BM_SaveWorld(benchmark::State& state)
{
    SBenchWorld& world = BenchWorld();
    CGorvData& root = *GetGorvData();
    for (auto _ : state) {
        CGRVArchive* const pArchive = root.SaveWorld(0, world.savePath.c_str(), "", nullptr);
        if (!pArchive || root.FinishSave(pArchive) != kArchiveOk) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(world.savePath));
    state.counters["plain_bytes"] = static_cast<double>(PlainImage().size());
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond);

void BM_SaveFloorFwrite(benchmark::State& state)
{
    SBenchWorld& world = BenchWorld();
    const std::vector<std::uint8_t> image = PlainImage();
    const std::string path = (world.folder / "floor.bin").string();
    for (auto _ : state) {
        benchsupport::WriteFileSynced(path, image);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_SaveFloorFwrite)->Unit(benchmark::kMillisecond);

void BM_LoadWorld(benchmark::State& state)
{
    SBenchWorld& world = BenchWorld();
    CGorvData& root = *GetGorvData();
    CGRVArchive* const pArchive = root.SaveWorld(0, world.savePath.c_str(), "", nullptr);
    if (!pArchive || root.FinishSave(pArchive) != kArchiveOk) {
        state.SkipWithError("the save failed");
        return;
    }
    for (auto _ : state) {
        if (!root.LoadSave(0, world.savePath.c_str())) {
            state.SkipWithError("the load failed");
            return;
        }
    }
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond);

void BM_LoadFloorFread(benchmark::State& state)
{
    SBenchWorld& world = BenchWorld();
    const std::vector<std::uint8_t> image = PlainImage();
    const std::string path = (world.folder / "floor.bin").string();
    benchsupport::WriteFileSynced(path, image);
    std::vector<std::uint8_t> buffer(image.size());
    for (auto _ : state) {
        benchsupport::ReadFileInto(path, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_LoadFloorFread)->Unit(benchmark::kMillisecond);

} // namespace
