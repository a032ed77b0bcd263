#pragma once
// The demo world for the benchmarks, built once for the life of the program:
// the demo data set written into a temporary game folder, whose "Documents"
// folder is the user folder the saves go to, then scenario 0 loaded with its
// army units put in the field and saved to slot 0.

#include "bench/BenchEngine.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/startup/GameStart.h"
#include "game/data/archive/GRVArchive.h"
#include "game/data/archive/SaveHeader.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldFiles.h"
#include "game/services/archive/ArchiveStream.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoWorld.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

class CDemoWorldBench {
public:
    CDemoWorldBench()
    {
        m_folder = std::filesystem::temp_directory_path() / ("gorv_bench_demo_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder / "Documents");
        ::setenv("HOME", m_folder.c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (m_folder / "Documents").c_str(), 1);
        StartBenchEngine();
        if (!m_allocator.Init(std::size_t{256} << 20, 4) || !InitializeGameListPools(&m_allocator) ||
            !CreateWorldData())
            std::abort();
        CGorvData& root = *GetGorvData();
        std::string failed;
        if (!demodata::BuildDemoWorld(root) ||
            demodata::WriteDemoDataSet(m_folder.string(), root, &failed) != demodata::kWriteOk) {
            std::fprintf(stderr, "demo set not written: %s\n", failed.c_str());
            std::abort();
        }
        SetProgramDataFolder(m_folder.string());
        // Slot 0: the scenario with its army units.
        if (!root.LoadScenario(0) || !demodata::AddDemoArmyUnits(root) || !Save()) std::abort();
        m_savePath = ::GetSavePath(0);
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

private:
    std::filesystem::path m_folder;
    vexa::CMallocMemoryAllocator m_allocator;
    std::string m_savePath;
};

// The program's demo world, built on first use.
inline CDemoWorldBench& DemoWorldBench()
{
    static CDemoWorldBench s_bench;
    return s_bench;
}

} // namespace benchsupport
