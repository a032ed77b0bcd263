// demodata: writes the demo data set into a folder laid out as the game's
// folder, so that the game and its tests have a world without the player's
// data files.
//
//   demodata <folder>
//
// Builds the demo world in a world root, checks it (every finding is
// printed and the program fails), then writes "0000/Map.bin",
// "0000/experience_data.bin", "0000/opcamera_data.bin" and the message files
// of "0001_JP". Exit code 0 on success, 1 on a usage error, 2 when the world
// cannot be built or is inconsistent, 3 when a file cannot be written.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/world/GorvData.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoWorld.h"
#include "tools/demodata/WorldCheck.h"

#include <cstdio>
#include <string>

namespace {

// The list pools the application builds at start, sized as the game's, for
// the life of the program.
class CListPools {
public:
    bool Initialize()
    {
        if (!m_allocator.Init(std::size_t{256} << 20, 4)) return false;
        if (!qlib::InitializeSharedListPool(&m_allocator, 1 << 16, 4096)) return false;
        m_bShared = true;
        if (!qlib::list<int>::GetPool().Initialize(4096, 256, &m_allocator, true)) return false;
        m_bInts = true;
        m_bData = InitializeDataListPools(&m_allocator);
        return m_bData;
    }

    ~CListPools()
    {
        if (m_bData) TerminateDataListPools();
        if (m_bInts) qlib::list<int>::GetPool().Terminate();
        if (m_bShared) qlib::TerminateSharedListPool();
    }

private:
    vexa::CMallocMemoryAllocator m_allocator;
    bool m_bShared = false;
    bool m_bInts = false;
    bool m_bData = false;
};

int WriteDataSet(const std::string& folder)
{
    CListPools pools;
    if (!pools.Initialize() || !CreateWorldData()) {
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
    if (nResult == 0 && demodata::WriteDemoDataFiles(folder, root, &failedPath) != demodata::kWriteOk) {
        std::fprintf(stderr, "demodata: cannot write %s\n", failedPath.c_str());
        nResult = 3;
    }
    // pending: WriteDataFile (game/data/archive/GRVArchive.h), the
    // archive's writer of the world in the root. Once it exists, with the
    // demo world still in the root:
    //   if (nResult == 0 && WriteDataFile(folder + "/0010_JP/fixdata.grv", false, false) < 0) nResult = 3;
    //   if (nResult == 0 && WriteDataFile(folder + "/0010_JP/sceda00.grv", true, true) < 0) nResult = 3;
    // (the fixed data with a plain body, scenario 0 with a compressed one).
    DestroyWorldData();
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
