// demodata: writes the demo data set into a folder laid out as the game's
// folder, so that the game and its tests have a world without the player's
// data files.
//
//   demodata <folder>
//
// Builds the demo world in a world root, checks it (every finding is
// printed and the program fails), then writes "0000/Map.bin",
// "0000/experience_data.bin", "0000/opcamera_data.bin", the message files
// of "0001_JP", the system databases of "0002", and the fixed data and
// scenario 0 of "0010_JP". Exit code 0 on success, 1 on a usage error, 2
// when the world cannot be built or is inconsistent, 3 when a file cannot
// be written.

#include "engine/framework/EngineStart.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/startup/GameSide.h"
#include "game/data/world/GorvData.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoWorld.h"
#include "tools/demodata/WorldCheck.h"

#include <cstdio>
#include <string>

namespace {

// What the game starts before it loads a world: the engine with its file
// service, the list pools and the world root; taken down in reverse.
class CWorldHost {
public:
    bool Start()
    {
        if (!m_engine.Start(vexa::MakeApplicationFileServiceConfig())) return false;
        if (!m_allocator.Init(std::size_t{256} << 20, 4) || !InitializeGameListPools(&m_allocator)) return false;
        m_bPools = true;
        return CreateWorldData();
    }

    ~CWorldHost()
    {
        DestroyWorldData();
        if (m_bPools) TerminateGameListPools();
        m_engine.Stop();
    }

private:
    pelk::CEngineStart m_engine;
    vexa::CMallocMemoryAllocator m_allocator;
    bool m_bPools = false;
};

int WriteDataSet(const std::string& folder)
{
    CWorldHost host;
    if (!host.Start()) {
        std::fprintf(stderr, "demodata: the world root cannot be built\n");
        return 2;
    }
    CGorvData& root = *GetGorvData();
    int nResult = 0;
    if (!demodata::BuildDemoWorld(root)) {
        std::fprintf(stderr, "demodata: the demo world cannot be built\n");
        nResult = 2;
    }
    if (nResult == 0) {
        for (const std::string& problem : demodata::CheckWorld(root)) {
            std::fprintf(stderr, "demodata: %s\n", problem.c_str());
            nResult = 2;
        }
    }
    std::string failedPath;
    if (nResult == 0) {
        const int nWrite = demodata::WriteDemoDataSet(folder, root, &failedPath);
        if (nWrite != demodata::kWriteOk) {
            std::fprintf(stderr, "demodata: cannot write %s\n", failedPath.c_str());
            nResult = 3;
        }
    }
    return nResult;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: demodata <folder>\n");
        return 1;
    }
    const int nResult = WriteDataSet(argv[1]);
    if (nResult == 0) std::printf("demodata: demo data written to %s\n", argv[1]);
    return nResult;
}
