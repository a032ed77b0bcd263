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
// The demo data set is written once into a temporary game folder, whose
// "Documents" folder is the user folder the saves go to.

#include "bench/BenchDemoWorld.h"
#include "bench/BenchFiles.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldFiles.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using benchsupport::CDemoWorldBench;

CDemoWorldBench& Bench()
{
    return benchsupport::DemoWorldBench();
}

// The floor of a load: fread of the files' bytes, each whole.
void FreadFloor(benchmark::State& state, const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::uint8_t>> buffers;
    std::size_t nTotal = 0;
    for (const std::string& path : paths) {
        buffers.emplace_back(std::filesystem::file_size(path));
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

void BM_LoadScenario(benchmark::State& state)
{
    Bench();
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
BENCHMARK(BM_LoadScenario)->Unit(benchmark::kMillisecond);

// The scenario load reads both files.
void BM_LoadScenarioFloorFread(benchmark::State& state)
{
    Bench();
    FreadFloor(state, {GetFixedDataPath(), GetScenarioPath(0)});
}
BENCHMARK(BM_LoadScenarioFloorFread)->Unit(benchmark::kMillisecond);

void BM_SaveWorld(benchmark::State& state)
{
    CDemoWorldBench& bench = Bench();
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
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(bench.GetSavePath()));
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond);

// The save pushes its file to the disk, and so does the floor.
void BM_SaveFloorFwrite(benchmark::State& state)
{
    CDemoWorldBench& bench = Bench();
    const std::vector<std::uint8_t> image = benchsupport::ReadWholeFile(bench.GetSavePath());
    const std::string path = (bench.GetFolder() / "floor.bin").string();
    for (auto _ : state) {
        benchsupport::WriteFileSynced(path, image);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_SaveFloorFwrite)->Unit(benchmark::kMillisecond);

void BM_LoadSave(benchmark::State& state)
{
    Bench();
    CGorvData& root = *GetGorvData();
    for (auto _ : state) {
        if (!root.LoadSave(0, nullptr)) {
            state.SkipWithError("the load failed");
            return;
        }
    }
}
BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond);

// The save load reads the fixed data and the save.
void BM_LoadSaveFloorFread(benchmark::State& state)
{
    FreadFloor(state, {GetFixedDataPath(), Bench().GetSavePath()});
}
BENCHMARK(BM_LoadSaveFloorFread)->Unit(benchmark::kMillisecond);

} // namespace
