#include "game/app/startup/GameSide.h"

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/ai/AiStartup.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldFiles.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/data/DataFiles.h"
#include "host/MessageBox.h"

#include <cstdio>
#include <string_view>

namespace {

void AddFormattedLine(baselib::CBaseLibLog& log, const char* pszFormat, auto... args)
{
    char szLine[256];
    std::snprintf(szLine, sizeof(szLine), pszFormat, args...);
    log.AddLine(szLine);
}

std::string_view BoundedText(const char* pszText)
{
    return pszText ? std::string_view(pszText) : std::string_view();
}

} // namespace

bool InitializeGameListPools(vexa::IMemoryAllocator* pAllocator)
{
    if (!qlib::InitializeSharedListPool(pAllocator)) return false;
    if (!InitializeDataListPools(pAllocator)) {
        qlib::TerminateSharedListPool();
        return false;
    }
    if (!qlib::list<int>::GetPool().Initialize(qlib::kIntListNodeCount, qlib::kIntListHandleCount, pAllocator,
                                               true)) {
        TerminateDataListPools();
        qlib::TerminateSharedListPool();
        return false;
    }
    return true;
}

void TerminateGameListPools()
{
    qlib::list<int>::GetPool().Terminate();
    TerminateDataListPools();
    qlib::TerminateSharedListPool();
}

void ShutdownGameSide(SGameSideParts& parts)
{
    // The battle pools and the army-unit work lists go before the world and
    // the list pools they were taken from.
    if (parts.m_bWorld) GetArmyUnitWorkLists().Shutdown();
    // The AI lets go of the troops' instances while the records still exist.
    if (parts.m_bAI) StopAI();
    parts.m_bAI = false;
    if (parts.m_bWorld) DestroyWorldData();
    parts.m_bWorld = false;
    if (parts.m_bDataFiles) DestroyDataFileLoader();
    parts.m_bDataFiles = false;
}

bool LoadStartingWorld(int nScenario, baselib::CBaseLibLog& log)
{
    CGorvData* const pRoot = GetGorvData();
    if (pRoot && pRoot->LoadScenario(nScenario)) {
        // A game started or loaded gets fresh battle pools and work lists.
        GetArmyUnitWorkLists().Prepare(GetGameMemoryManager().GetDataAllocator());
        LogWorldSummary(*pRoot, log);
        return true;
    }
    // The scenario is the file a load cannot go without; a missing fixed
    // data file was logged by the load and leaves the records at their
    // defaults.
    const std::string text = "The game data could not be loaded from \"" + GetScenarioPath(nScenario) + "\".";
    log.AddLine(text);
    log.AddLine("\n");
    log.Flush();
    host::ShowMessageBox(text, "GORV_DEMO_JP", host::kMbOk | host::kMbIconError);
    return false;
}

void LogWorldSummary(CGorvData& root, baselib::CBaseLibLog& log)
{
    const CWorldData* const pWorld = root.GetWorldState();
    if (pWorld) {
        const GameDate& date = pWorld->GetCurrentDate();
        AddFormattedLine(log, "world: date %d/%d/%d, player force %d\n", date.m_nYear, date.m_nMonth, date.m_nDay,
                         pWorld->GetPlayerForceId());
    }
    int nForces = 0;
    for (CForceData* const pForce : root.GetForceList()) {
        if (!pForce || !pForce->IsValid()) continue;
        ++nForces;
        const CPersonData* const pRuler = pForce->GetRuler();
        const std::string_view name = pForce->GetName();
        const std::string_view ruler =
            pRuler && pRuler->IsValid() ? BoundedText(pRuler->GetFullName()) : std::string_view("-");
        AddFormattedLine(log, "force %d: %.*s, ruler %.*s, cities %d, persons %d\n", pForce->GetId(),
                         static_cast<int>(name.size()), name.data(), static_cast<int>(ruler.size()), ruler.data(),
                         pForce->CountCities(), pForce->CountPersons());
    }
    int nFootholds = 0;
    for (CFootholdData* const pFoothold : root.GetFootholdList()) {
        if (pFoothold && pFoothold->IsValid()) ++nFootholds;
    }
    AddFormattedLine(log, "forces: %d, footholds: %d (cities %d, gates %d), persons in play: %d, army units: %d\n",
                     nForces, nFootholds, static_cast<int>(root.GetCityList().Size()),
                     static_cast<int>(root.GetGateList().Size()), static_cast<int>(root.GetPersonList().Size()),
                     static_cast<int>(root.GetArmyUnitList().Size()));
    log.Flush();
}
