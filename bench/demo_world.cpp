// The demo world through the archive, each step against the floor of plain
// fread or fwrite of the same file bytes:
//
//   scenario load: reset, the fixed data (plain body) and the map data, then
//                  scenario 0 (compressed body), rebuild for a new game and
//                  repair;
//   save:          the world of scenario 0 with its army units in the field,
//                  built into the stream, compressed, written in one write,
//                  pushed to the disk and renamed over slot 0;
//   save load:     reset, the fixed data, slot 0, rebuild and repair.
//
// The two loads are measured again with every area-hex walk testing the
// whole hex pool (CAreaHexIterator's reference mode): the _PoolWalk figures
// show what the area-hex index saves. The reference walk is a plain loop,
// so it is somewhat faster than the per-hex filter call of the walk that
// came before the index.
//
// The demo data set is written once into a temporary game folder, whose
// "Documents" folder is the user folder the saves go to; the folder goes at
// exit, and a set-up that fails removes it at once and fails every
// benchmark instead of ending the program. A run that ended without its exit
// actions (an abort, a kill) leaves its folder; the next run removes it.

#include "bench/BenchEngine.h"
#include "bench/BenchFiles.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/startup/GameStart.h"
#include "game/data/archive/GRVArchive.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldFiles.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoWorld.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kFolderPrefix = "gorv_bench_demo_";

// Removes the folders that runs which ended without their exit actions (an
// abort, a kill) left in the temporary folder: those named after a process
// that no longer exists.
void RemoveFoldersOfEndedRuns(const std::filesystem::path& temp)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        const std::string digits = name.substr(kFolderPrefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<::pid_t>(std::stol(digits));
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove_all(entry.path(), removeError);
    }
}

struct SDemoBench {
    SDemoBench()
    {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        RemoveFoldersOfEndedRuns(temp);
        folder = temp / (std::string(kFolderPrefix) + std::to_string(::getpid()));
        std::error_code error;
        std::filesystem::create_directories(folder / "Documents", error);
        if (error) {
            failure = "the temporary folder cannot be made: " + error.message();
            return;
        }
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
        benchsupport::StartBenchEngine();
        failure = SetUp();
        if (!failure.empty()) std::filesystem::remove_all(folder, error);
    }
    ~SDemoBench()
    {
        DestroyWorldData();
        TerminateGameListPools();
        SetProgramDataFolder("");
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // The world, the demo set in the folder and slot 0; what failed, or
    // empty.
    std::string SetUp()
    {
        if (!allocator.Init(std::size_t{256} << 20, 4) || !InitializeGameListPools(&allocator) ||
            !CreateWorldData())
            return "the world root cannot be built";
        CGorvData& root = *GetGorvData();
        std::string failed;
        if (!demodata::BuildDemoWorld(root) ||
            demodata::WriteDemoDataSet(folder.string(), root, &failed) != demodata::kWriteOk)
            return "the demo set is not written: " + failed;
        SetProgramDataFolder(folder.string());
        // Slot 0: the scenario with its army units.
        if (!root.LoadScenario(0) || !demodata::AddDemoArmyUnits(root) || !Save())
            return "slot 0 is not saved";
        savePath = GetSavePath(0);
        return {};
    }

    static bool Save()
    {
        CGorvData& root = *GetGorvData();
        CGRVArchive* const pArchive = root.SaveWorld(0, nullptr, "bench", nullptr);
        return pArchive && root.FinishSave(pArchive) == kArchiveOk;
    }

    std::filesystem::path folder;
    vexa::CMallocMemoryAllocator allocator;
    std::string savePath;
    std::string failure;
};

// The set-up, made by the first benchmark that asks; null, with the
// benchmark failed, when it could not be made.
SDemoBench* BenchOrSkip(benchmark::State& state)
{
    static SDemoBench s_bench;
    if (s_bench.failure.empty()) return &s_bench;
    state.SkipWithError(s_bench.failure.c_str());
    return nullptr;
}

// Every area-hex walk begun while it lives tests the whole pool.
class CPoolWalkScope {
public:
    CPoolWalkScope() { CAreaHexIterator::SetPoolWalkForReference(true); }
    ~CPoolWalkScope() { CAreaHexIterator::SetPoolWalkForReference(false); }
    CPoolWalkScope(const CPoolWalkScope&) = delete;
    CPoolWalkScope& operator=(const CPoolWalkScope&) = delete;
};

// The floor of a load: fread of the files' bytes, each whole.
void FreadFloor(benchmark::State& state, const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::uint8_t>> buffers;
    std::size_t nTotal = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        const std::uintmax_t nSize = std::filesystem::file_size(path, error);
        if (error) {
            state.SkipWithError(("no file " + path).c_str());
            return;
        }
        buffers.emplace_back(nSize);
        nTotal += buffers.back().size();
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            benchsupport::ReadFileInto(paths[i], buffers[i]);
            benchmark::DoNotOptimize(buffers[i].data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nTotal));
}

void LoadScenarioLoop(benchmark::State& state)
{
    if (!BenchOrSkip(state)) return;
    CGorvData& root = *GetGorvData();
    for (auto _ : state) {
        if (!root.LoadScenario(0)) {
            state.SkipWithError("the scenario load failed");
            return;
        }
    }
    state.counters["scenario_bytes"] = static_cast<double>(std::filesystem::file_size(GetScenarioPath(0)));
    state.counters["fixed_bytes"] = static_cast<double>(std::filesystem::file_size(GetFixedDataPath()));
}

void BM_LoadScenario(benchmark::State& state)
{
    LoadScenarioLoop(state);
}
BENCHMARK(BM_LoadScenario)->Unit(benchmark::kMillisecond);

void BM_LoadScenario_PoolWalk(benchmark::State& state)
{
    const CPoolWalkScope poolWalk;
    LoadScenarioLoop(state);
}
BENCHMARK(BM_LoadScenario_PoolWalk)->Unit(benchmark::kMillisecond);

// The scenario load reads both files.
void BM_LoadScenarioFloorFread(benchmark::State& state)
{
    if (!BenchOrSkip(state)) return;
    FreadFloor(state, {GetFixedDataPath(), GetScenarioPath(0)});
}
BENCHMARK(BM_LoadScenarioFloorFread)->Unit(benchmark::kMillisecond);

void BM_SaveWorld(benchmark::State& state)
{
    SDemoBench* const pBench = BenchOrSkip(state);
    if (!pBench) return;
    CGorvData& root = *GetGorvData();
    if (!root.LoadSave(0, nullptr)) {
        state.SkipWithError("slot 0 cannot be loaded");
        return;
    }
    for (auto _ : state) {
        if (!SDemoBench::Save()) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(pBench->savePath));
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond);

// The save pushes its file to the disk, and so does the floor.
void BM_SaveFloorFwrite(benchmark::State& state)
{
    SDemoBench* const pBench = BenchOrSkip(state);
    if (!pBench) return;
    const std::vector<std::uint8_t> image = benchsupport::ReadWholeFile(pBench->savePath);
    const std::string path = (pBench->folder / "floor.bin").string();
    for (auto _ : state) {
        benchsupport::WriteFileSynced(path, image);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_SaveFloorFwrite)->Unit(benchmark::kMillisecond);

void LoadSaveLoop(benchmark::State& state)
{
    if (!BenchOrSkip(state)) return;
    CGorvData& root = *GetGorvData();
    for (auto _ : state) {
        if (!root.LoadSave(0, nullptr)) {
            state.SkipWithError("the load failed");
            return;
        }
    }
}

void BM_LoadSave(benchmark::State& state)
{
    LoadSaveLoop(state);
}
BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond);

void BM_LoadSave_PoolWalk(benchmark::State& state)
{
    const CPoolWalkScope poolWalk;
    LoadSaveLoop(state);
}
BENCHMARK(BM_LoadSave_PoolWalk)->Unit(benchmark::kMillisecond);

// The save load reads the fixed data and the save; both paths exist only
// once the set-up has set the data folder and written slot 0.
void BM_LoadSaveFloorFread(benchmark::State& state)
{
    SDemoBench* const pBench = BenchOrSkip(state);
    if (!pBench) return;
    FreadFloor(state, {GetFixedDataPath(), pBench->savePath});
}
BENCHMARK(BM_LoadSaveFloorFread)->Unit(benchmark::kMillisecond);

} // namespace
