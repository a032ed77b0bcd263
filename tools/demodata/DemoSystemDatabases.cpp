#include "tools/demodata/DemoSystemDatabases.h"

#include "engine/framework/ClockObjects.h"
#include "engine/framework/PendingTaskNodes.h"
#include "engine/framework/RunLoop.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/script/GraphFileTypeInfos.h"
#include "game/app/startup/StartupDatabases.h"
#include "tools/datawriters/GraphFileWriter.h"
#include "tools/datawriters/ObjectDatabaseWriter.h"
#include "tools/datawriters/ResourcePackageWriter.h"
#include "tools/demodata/DemoFiles.h"

#include <filesystem>

namespace demodata {

namespace {

using datawriters::ResourceEntryDraft;

// An entry stored whole in the package; its creation word is the size of
// the data it loads into.
ResourceEntryDraft StoredEntry(std::uint32_t nKey, std::uint32_t nType, const datawriters::Bytes& payload)
{
    ResourceEntryDraft entry;
    entry.m_nKeyHash = nKey;
    entry.m_nTypeHash = nType;
    entry.m_payload.assign(payload.begin(), payload.end());
    entry.m_nCreationWord = payload.size();
    return entry;
}

ResourceEntryDraft ObjectDatabaseEntry(std::uint32_t nKey, const std::vector<datawriters::SDopEntry>& objects)
{
    ResourceEntryDraft entry =
        StoredEntry(nKey, pelk::kObjectDatabaseFileTypeHash, datawriters::WriteObjectDatabaseFile(objects));
    // "Flag" 0: a scene database, loaded when pushed.
    entry.m_parameters = {{1, 1, pelk::kObjectDatabaseFlagHash, {0}}};
    return entry;
}

datawriters::Bytes BuildRootTaskGraph()
{
    datawriters::STaskGraphParameter flag{1, 1, pelk::kFrameSyncFlagHash, {0}};
    datawriters::STaskGraphParameter frame{5, 1, pelk::kFrameParamObjectNameHashHash,
                                           datawriters::U32Bytes(kDemoFrameNameHash)};
    const std::vector<datawriters::STaskGraphNodeSpec> nodes = {
        {1, 0, 0, {1}, {}},
        {2, pelk::kFrameSyncNodeTypeHash, 0, {0}, {flag, frame}},
    };
    return datawriters::WriteGraphFile(pelk::kTaskGraphFileMagic, nodes, 0, 0);
}

datawriters::Bytes BuildRootRenderGraph()
{
    return datawriters::WriteGraphFile(pelk::kRenderGraphFileMagic, {{0, 0, 0, {}, {}}}, 0, 0);
}

} // namespace

datawriters::Bytes BuildSystemResourcePackage()
{
    std::vector<ResourceEntryDraft> entries = {
        StoredEntry(pelk::kRootTaskGraphHash, pelk::kTaskGraphFileTypeHash, BuildRootTaskGraph()),
        StoredEntry(pelk::kRootRenderGraphHash, pelk::kRenderGraphFileTypeHash, BuildRootRenderGraph()),
    };
    bool bFirst = true;
    for (const auto list : {GetRequiredSceneDatabases(), GetOptionalSceneDatabases(), GetLateSceneDatabases()}) {
        for (const char* const pszName : list) {
            std::vector<datawriters::SDopEntry> objects;
            if (bFirst) {
                objects.push_back(datawriters::InstanceEntry(
                    kDemoFrameNameHash, pelk::kFrameTypeHash,
                    {datawriters::U32Property(pelk::kFramePerSecondHash, {kDemoFramesPerSecond})}));
            }
            bFirst = false;
            entries.push_back(ObjectDatabaseEntry(HashSceneDatabaseName(pszName), objects));
        }
    }
    return datawriters::BuildResourcePackage(entries);
}

datawriters::Bytes BuildEngineResourcePackage()
{
    return datawriters::BuildResourcePackage({ObjectDatabaseEntry(0x50454c4bu, {})});
}

datawriters::Bytes BuildPreviewResourcePackage()
{
    return datawriters::BuildResourcePackage({ObjectDatabaseEntry(0x50525657u, {})});
}

int WriteDemoSystemDatabases(const std::string& folder, std::string* pFailedPath)
{
    const std::filesystem::path base = std::filesystem::path(folder) / kSystemDatabaseFolder;
    std::error_code error;
    std::filesystem::create_directories(base, error);
    if (error || !std::filesystem::is_directory(base)) {
        if (pFailedPath) *pFailedPath = base.string();
        return kWriteNoFolder;
    }
    const auto& databases = GetSystemDatabases();
    struct SPackage {
        const char* m_pszName;
        datawriters::Bytes m_bytes;
    };
    const SPackage packages[] = {
        {databases[0].m_pszName, BuildSystemResourcePackage()},
        {databases[1].m_pszName, BuildEngineResourcePackage()},
        {databases[7].m_pszName, BuildPreviewResourcePackage()},
    };
    for (const SPackage& package : packages) {
        const std::filesystem::path path = base / package.m_pszName;
        if (!WriteWholeFile(path.string(), package.m_bytes)) {
            if (pFailedPath) *pFailedPath = path.string();
            return kWriteFileFailed;
        }
    }
    return kWriteOk;
}

} // namespace demodata
