#pragma once
// The demo world for the benchmarks, built once for the life of the program:
// the demo data set written into a temporary game folder, whose "Documents"
// folder is the user folder the saves go to, then scenario 0 loaded with its
// army units put in the field and saved to slot 0.

#include "bench/BenchEngine.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/startup/GameSide.h"
#include "game/data/archive/GRVArchive.h"
#include "game/data/archive/SaveHeader.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldFiles.h"
#include "game/services/archive/ArchiveStream.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoWorld.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace benchsupport {

// The leading part of the temporary folders' names; the process id follows.
inline constexpr std::string_view kDemoFolderPrefix = "gorv_bench_demo_";

// Removes the folders that runs which ended without their exit actions (an
// abort, a kill) left in the temporary folder: those named after a process
// that no longer exists.
inline void RemoveDemoFoldersOfEndedRuns(const std::filesystem::path& temp)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kDemoFolderPrefix, 0) != 0) continue;
        const std::string digits = name.substr(kDemoFolderPrefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<::pid_t>(std::stol(digits));
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove_all(entry.path(), removeError);
    }
}

// The set-up. One that fails removes its folder at once and says why in
// GetFailure(); the benchmarks then fail instead of ending the program.
class CDemoWorldBench {
public:
    CDemoWorldBench()
    {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        RemoveDemoFoldersOfEndedRuns(temp);
        m_folder = temp / (std::string(kDemoFolderPrefix) + std::to_string(::getpid()));
        std::error_code error;
        std::filesystem::create_directories(m_folder / "Documents", error);
        if (error) {
            m_failure = "the temporary folder cannot be made: " + error.message();
            return;
        }
        ::setenv("HOME", m_folder.c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (m_folder / "Documents").c_str(), 1);
        StartBenchEngine();
        m_failure = SetUp();
        if (!m_failure.empty()) std::filesystem::remove_all(m_folder, error);
    }
    ~CDemoWorldBench()
    {
        DestroyWorldData();
        TerminateGameListPools();
        SetProgramDataFolder("");
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    CDemoWorldBench(const CDemoWorldBench&) = delete;
    CDemoWorldBench& operator=(const CDemoWorldBench&) = delete;

    // Saves the world now to slot 0.
    static bool Save()
    {
        CGorvData& root = *GetGorvData();
        CGRVArchive* const pArchive = root.SaveWorld(0, nullptr, "bench", nullptr);
        return pArchive && root.FinishSave(pArchive) == kArchiveOk;
    }

    // The body a save of the world now hands to the save compressor: the
    // plain image the archive builds, behind the version word and the save
    // header. The save is finished.
    static std::vector<std::uint8_t> PlainSaveBody()
    {
        CGorvData& root = *GetGorvData();
        CGRVArchive* const pArchive = root.SaveWorld(0, nullptr, "bench", nullptr);
        if (!pArchive || !pArchive->GetStream()->Consolidate()) std::abort();
        const auto image = pArchive->GetStream()->GetBlock(0);
        constexpr std::size_t kBodyOffset = 4 + kSaveHeaderSize;
        if (image.size() <= kBodyOffset) std::abort();
        std::vector<std::uint8_t> body(image.begin() + kBodyOffset, image.end());
        if (root.FinishSave(pArchive) != kArchiveOk) std::abort();
        return body;
    }

    const std::filesystem::path& GetFolder() const { return m_folder; }
    const std::string& GetSavePath() const { return m_savePath; }
    // What failed in the set-up, or empty.
    const std::string& GetFailure() const { return m_failure; }

private:
    // The world, the demo set in the folder and slot 0; what failed, or
    // empty.
    std::string SetUp()
    {
        if (!m_allocator.Init(std::size_t{256} << 20, 4) || !InitializeGameListPools(&m_allocator) ||
            !CreateWorldData())
            return "the world root cannot be built";
        CGorvData& root = *GetGorvData();
        std::string failed;
        if (!demodata::BuildDemoWorld(root) ||
            demodata::WriteDemoDataSet(m_folder.string(), root, &failed) != demodata::kWriteOk)
            return "the demo set is not written: " + failed;
        SetProgramDataFolder(m_folder.string());
        // Slot 0: the scenario with its army units.
        if (!root.LoadScenario(0) || !demodata::AddDemoArmyUnits(root) || !Save()) return "slot 0 is not saved";
        m_savePath = ::GetSavePath(0);
        return {};
    }

    std::filesystem::path m_folder;
    vexa::CMallocMemoryAllocator m_allocator;
    std::string m_savePath;
    std::string m_failure;
};

// The program's demo world, built on first use.
inline CDemoWorldBench& DemoWorldBench()
{
    static CDemoWorldBench s_bench;
    return s_bench;
}

// The demo world for a benchmark; null, with the benchmark failed, when the
// set-up could not be made.
inline CDemoWorldBench* DemoWorldBenchOrSkip(benchmark::State& state)
{
    CDemoWorldBench& bench = DemoWorldBench();
    if (bench.GetFailure().empty()) return &bench;
    state.SkipWithError(bench.GetFailure().c_str());
    return nullptr;
}

} // namespace benchsupport
