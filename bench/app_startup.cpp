// The application's start and its idle run: from a fresh application
// object to its first update over a folder of system databases (engine
// context, types, packages, the three scene-database lists, the scene
// objects, the states and the game's singletons), and the processor time
// one second of the headless main loop takes while nothing happens
// (reported as processor seconds per wall-clock second; the update's pacer
// holds it to 30 passes a second).

#include "engine/framework/EngineStart.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/RenderGraph.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/RunLoop.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/shell/AppLoopRenderer.h"
#include "game/app/shell/Application.h"
#include "game/app/startup/StartupDatabases.h"
#include "tests/support/InMemoryRootGraphs.h"
#include "tools/datawriters/ObjectDatabaseWriter.h"
#include "tools/datawriters/ResourcePackageWriter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

void WritePackage(const std::filesystem::path& path, const std::vector<datawriters::ResourceEntryDraft>& entries)
{
    const std::vector<std::uint8_t> bytes = datawriters::BuildResourcePackage(entries);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

datawriters::ResourceEntryDraft EmptyDatabase(std::uint32_t nKey)
{
    datawriters::ResourceEntryDraft entry;
    entry.m_nKeyHash = nKey;
    entry.m_nTypeHash = pelk::kObjectDatabaseFileTypeHash;
    entry.m_parameters = {{1, 1, pelk::kObjectDatabaseFlagHash, {0}}};
    const std::vector<std::uint8_t> image = datawriters::WriteObjectDatabaseFile({});
    entry.m_payload.assign(image.begin(), image.end());
    entry.m_nCreationWord = image.size();
    return entry;
}

// The required system databases, every scene database of the three lists
// in the first.
std::filesystem::path WriteSystemDatabases()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gorv_bench_app_startup";
    std::filesystem::create_directories(folder);
    std::vector<datawriters::ResourceEntryDraft> scenes;
    for (const auto list : {GetRequiredSceneDatabases(), GetOptionalSceneDatabases(), GetLateSceneDatabases()})
        for (const char* const pszName : list) scenes.push_back(EmptyDatabase(HashSceneDatabaseName(pszName)));
    WritePackage(folder / GetSystemDatabases()[0].m_pszName, scenes);
    WritePackage(folder / GetSystemDatabases()[1].m_pszName, {EmptyDatabase(0x51)});
    WritePackage(folder / GetSystemDatabases()[7].m_pszName, {EmptyDatabase(0x57)});
    return folder;
}

void BM_StartupToFirstUpdate(benchmark::State& state)
{
    const std::filesystem::path folder = WriteSystemDatabases();
    const SStartupFolders folders{folder.string(), folder.string()};
    for (auto _ : state) {
        CApp app;
        if (!app.Init(folders)) {
            state.SkipWithError("the start failed");
            app.Exit();
            break;
        }
        app.Update(nullptr, app.GetFrameworkContext());
        state.PauseTiming();
        app.Exit();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartupToFirstUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto Seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// One second of the run loop over a root task graph of empty nodes and a
// render graph of one node, with the application's headless renderer.
void BM_IdleMainLoopCpuPerSecond(benchmark::State& state)
{
    // The engine context gives the pacer its counter frequency.
    pelk::CEngineStart engine;
    if (!engine.Start(vexa::MakeApplicationFileServiceConfig())) {
        state.SkipWithError("no engine");
        return;
    }
    vexa::CMallocMemoryAllocator allocator;
    allocator.Init(64 << 20, 4);
    pelk::CFrameworkContext context(nullptr);
    CAppLoopRenderer renderer;
    context.SetAllocators(&allocator, &allocator, nullptr, nullptr);
    context.SetRenderer(&renderer);
    testsupport::SInMemoryRootGraphs graphs;
    if (!graphs.Install(context)) {
        state.SkipWithError("no root graphs");
        return;
    }

    double dCpuPerSecond = 0;
    for (auto _ : state) {
        CApp app;
        app.SetFrameworkContext(&context);
        const double dCpuBefore = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::thread stopper([&app] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            app.SetExitRequestBit();
        });
        app.Run();
        stopper.join();
        const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dCpuPerSecond = (ProcessCpuSeconds() - dCpuBefore) / dWall;
        state.counters["passes_per_second"] = static_cast<double>(app.GetFrameTimes().Read().m_nCount) / dWall;
    }
    state.counters["cpu_per_second"] = dCpuPerSecond;

    graphs.Remove(context);
}
BENCHMARK(BM_IdleMainLoopCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
