// The application's start and its idle run: from a fresh application
// object to its first update over a folder of system databases (engine
// context, types, packages, the three scene-database lists, the scene
// objects, the states and the game's singletons), and the processor time
// one second of the headless main loop takes while nothing happens
// (reported as processor seconds per wall-clock second; the update's pacer
// holds it to 30 passes a second), both on the demo system databases.

#include "game/app/shell/Application.h"
#include "game/app/startup/StartupDatabases.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoSystemDatabases.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// The demo data's system databases (the root graphs with the FrameSync
// node and its Frame object, every scene database of the three lists) and
// its two message tables, which the start reads from the current folder:
// the folder becomes the current one.
std::filesystem::path WriteSystemDatabases()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gorv_bench_app_startup";
    if (demodata::WriteDemoSystemDatabases(folder.string(), nullptr) != demodata::kWriteOk) return {};
    for (const auto& [pszPath, bytes] :
         {std::pair{demodata::kDataMessageFilePath, demodata::BuildDataMessageFile()},
          std::pair{demodata::kGameMessageFilePath, demodata::BuildGameMessageFile()}}) {
        const std::filesystem::path path = folder / pszPath;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (!demodata::WriteWholeFile(path.string(), bytes)) return {};
    }
    std::filesystem::current_path(folder);
    return folder;
}

// Leaves the folder and removes it.
void RemoveFolder(const std::filesystem::path& folder)
{
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
}

SStartupFolders FoldersOf(const std::filesystem::path& folder)
{
    const std::string databases = (folder / demodata::kSystemDatabaseFolder).string();
    return {databases, databases};
}

void BM_StartupToFirstUpdate(benchmark::State& state)
{
    const std::filesystem::path folder = WriteSystemDatabases();
    if (folder.empty()) {
        state.SkipWithError("the system databases cannot be written");
        return;
    }
    const SStartupFolders folders = FoldersOf(folder);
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
    RemoveFolder(folder);
}
BENCHMARK(BM_StartupToFirstUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto Seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// One second of the application's run loop on the demo system databases,
// with its headless renderer: the root task graph's FrameSync node paces
// the workers to the Frame object's rate, the update's pacer the main
// thread to 30 passes a second.
void BM_IdleMainLoopCpuPerSecond(benchmark::State& state)
{
    const std::filesystem::path folder = WriteSystemDatabases();
    if (folder.empty()) {
        state.SkipWithError("the system databases cannot be written");
        return;
    }
    double dCpuPerSecond = 0;
    for (auto _ : state) {
        CApp app;
        if (!app.Init(FoldersOf(folder))) {
            state.SkipWithError("the start failed");
            app.Exit();
            break;
        }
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
        app.Exit();
    }
    state.counters["cpu_per_second"] = dCpuPerSecond;
    RemoveFolder(folder);
}
BENCHMARK(BM_IdleMainLoopCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
