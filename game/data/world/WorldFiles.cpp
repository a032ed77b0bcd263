#include "game/data/world/WorldFiles.h"

#include "game/data/archive/GRVArchive.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/turn/HexMapData.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/baselib/PathString.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/UserFolder.h"
#include "host/File.h"

#include <cstdio>
#include <mutex>

namespace {

constexpr std::string_view kDataFolder = "0010_JP/";
constexpr std::string_view kFixedDataName = "fixdata.grv";

std::mutex g_programFolderLock;
std::string g_programFolder;

// The program folder with a trailing "/" and forward slashes.
std::string ProgramFolder()
{
    std::string folder;
    {
        std::lock_guard lock(g_programFolderLock);
        folder = g_programFolder;
    }
    if (folder.empty()) PathString::AssignModuleDirectory(folder);
    PathString::EnsureTrailingSlash(folder);
    PathString::UseForwardSlashes(folder);
    return folder;
}

// A file name made of a pattern with one number.
std::string NumberedName(const char* pszPattern, int nNumber)
{
    char szName[64];
    std::snprintf(szName, sizeof(szName), pszPattern, nNumber);
    return szName;
}

} // namespace

void SetProgramDataFolder(std::string_view folder)
{
    std::lock_guard lock(g_programFolderLock);
    g_programFolder = folder;
}

std::string GetFixedDataPath()
{
    std::string path = ProgramFolder();
    path += kDataFolder;
    path += kFixedDataName;
    return path;
}

std::string GetScenarioPath(int nScenario)
{
    if (nScenario < 0 || nScenario >= kScenarioCount) return {};
    std::string path = ProgramFolder();
    path += kDataFolder;
    path += NumberedName("sceda%02d.grv", nScenario);
    return path;
}

std::string GetSavePath(int nSlot)
{
    std::string path;
    GetUserFolder(path);
    path += '/';
    path += kSaveDataFolder;
    host::CreateDirectory(path);
    path += '/';
    if (nSlot < kFirstAutoSaveSlot)
        path += NumberedName("svd%02d.grv", nSlot);
    else
        path += NumberedName("autosd%02d.grv", nSlot - kFirstAutoSaveSlot);
    PathString::UseForwardSlashes(path);
    return path;
}

bool LoadFixedData()
{
    CGRVArchive archive;
    const int nResult = archive.LoadFixedData();
    if (nResult < 0) {
        baselib::GetBaseLibLog().Printf("fixed data: load failed (%d): %s\n", nResult,
                                        archive.GetPath().c_str());
        // A file that broke half way has overwritten part of the records'
        // fixed fields; the reset gives every record its defaults back, so
        // the world goes on from the defaults and not from a mixture.
        if (nResult != kArchiveOpenFailed) {
            if (CGorvData* const pRoot = GetGorvData()) pRoot->ResetWorld();
        }
        return false;
    }
    if (!LoadHexMapData()) {
        baselib::GetBaseLibLog().AddLine("fixed data: the map data could not be read\n");
        return false;
    }
    return true;
}

bool CGorvData::LoadScenario(int nScenario)
{
    // 1, 2. A reset world with its fixed data. A fixed-data failure does not
    // stop the load: the scenario goes on with what the records hold, and
    // the failure is in the log.
    ResetWorld();
    ::LoadFixedData();
    // 3..5. The archive object lives for this call only.
    int nResult = kArchiveOk;
    {
        CGRVArchive archive;
        nResult = archive.LoadScenario(nScenario, nullptr);
    }
    ClearErrorText();
    if (nResult < 0) {
        // The records read before the failure would make a world that is
        // half the scenario and half the reset: nothing may run on it.
        ResetWorld();
        SetErrorText(nResult);
        return false;
    }
    // 6. A new game from it.
    RebuildWorld(true);
    RepairAll();
    CreateVisuals();
    return true;
}

bool CGorvData::LoadSave(int nSlot, const char* pszPath)
{
    ResetWorld();
    ::LoadFixedData();
    int nResult = kArchiveOk;
    {
        CGRVArchive archive;
        nResult = archive.LoadSave(nSlot, pszPath);
    }
    ClearErrorText();
    if (nResult < 0) {
        // As for a scenario: no half-read save stays behind.
        ResetWorld();
        SetErrorText(nResult);
        return false;
    }
    RebuildWorld(false);
    RepairAll();
    CreateVisuals();
    return true;
}

CGRVArchive* CGorvData::SaveWorld(int nSlot, const char* pszPath, const char* pszComment,
                                  CGRVArchive* pArchive)
{
    if (!pArchive) {
        pArchive = GameNew<CGRVArchive>();
        if (!pArchive) {
            SetErrorText(kArchiveCreateFailed);
            return nullptr;
        }
    }
    pArchive->SetResult(kArchiveOk);
    pArchive->SetComment(pszComment);
    const int nResult = pArchive->BeginSave(nSlot, pszPath);
    ClearErrorText();
    if (nResult >= 0) return pArchive;
    SetErrorText(nResult);
    GameDelete(pArchive);
    return nullptr;
}

int CGorvData::FinishSave(CGRVArchive* pArchive)
{
    if (!pArchive) return kArchiveSaveStreamFailed;
    const int nResult = pArchive->CommitSave();
    ClearErrorText();
    if (nResult < 0) SetErrorText(nResult);
    pArchive->CloseAll();
    GameDelete(pArchive);
    return nResult;
}
