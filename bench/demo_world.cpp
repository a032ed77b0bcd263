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

#include "bench/BenchDemoWorld.h"
#include "bench/BenchFiles.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldFiles.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using benchsupport::CDemoWorldBench;

CDemoWorldBench* BenchOrSkip(benchmark::State& state)
{
    return benchsupport::DemoWorldBenchOrSkip(state);
}

using CPoolWalkScope = CAreaHexIterator::CPoolWalkScope;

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
    CDemoWorldBench* const pBench = BenchOrSkip(state);
    if (!pBench) return;
    CGorvData& root = *GetGorvData();
    if (!root.LoadSave(0, nullptr)) {
        state.SkipWithError("slot 0 cannot be loaded");
        return;
    }
    for (auto _ : state) {
        if (!CDemoWorldBench::Save()) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(pBench->GetSavePath()));
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond);

// The save pushes its file to the disk, and so does the floor.
void BM_SaveFloorFwrite(benchmark::State& state)
{
    CDemoWorldBench* const pBench = BenchOrSkip(state);
    if (!pBench) return;
    const std::vector<std::uint8_t> image = benchsupport::ReadWholeFile(pBench->GetSavePath());
    const std::string path = (pBench->GetFolder() / "floor.bin").string();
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
    CDemoWorldBench* const pBench = BenchOrSkip(state);
    if (!pBench) return;
    FreadFloor(state, {GetFixedDataPath(), pBench->GetSavePath()});
}
BENCHMARK(BM_LoadSaveFloorFread)->Unit(benchmark::kMillisecond);

} // namespace
