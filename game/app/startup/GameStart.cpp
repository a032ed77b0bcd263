#include "game/app/startup/GameStart.h"

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/ai/AiStartup.h"
#include "game/app/shell/Application.h"
#include "game/app/startup/AppHooks.h"
#include "game/app/startup/EngineContextCreation.h"
#include "game/app/states/RootStates.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldFiles.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/data/DataFiles.h"
#include "game/services/environment/Environment.h"
#include "game/services/states/GameStates.h"
#include "game/services/states/StateThreads.h"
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

CGameStart::CGameStart() = default;

CGameStart::~CGameStart()
{
    Stop();
}

bool CGameStart::Fail(const char* pszStep)
{
    m_failure = pszStep;
    Stop();
    return false;
}

bool CGameStart::Start()
{
    m_failure.clear();
    // The lower layers reach the application through its hooks from the start.
    InstallAppHooks();
    // The configuration object reads the launcher's settings first.
    CEnvironment& environment = GetEnvironment();
    environment.SaveOrLoadConfiguration(false);

    m_pFramework = CreateEngineContext(GetApp(), nullptr);
    if (!m_pFramework) return Fail("the engine and its file service");

    if (!InitializeGameListPools(GetGameMemoryManager().GetDataAllocator())) return Fail("the list pools");
    m_bListPools = true;

    // With the file service running, the options file can be read.
    environment.LoadConfiguration();
    environment.DumpEnvironment();

    if (!CreateDataFileLoader()) return Fail("the data file loader");
    m_game.m_bDataFiles = true;
    // The AI comes up before the world: records are registered with it once
    // a scenario or save is loaded. Missing AI files leave it without trees.
    StartAI();
    m_game.m_bAI = true;
    if (!CreateWorldData()) return Fail("the world data");
    m_game.m_bWorld = true;
    // The game states: the root state waits in the queue for the first
    // update; the four state workers are parked until a state needs one.
    GetGameStateManager().Initialize(pelk::GetFrameworkContext());
    PushGameState<CRootState>("CRootState");
    GetStateThreadManager().StartThreads();
    m_bStates = true;
    return true;
}

void CGameStart::Stop()
{
    // The states go first, while everything they may use still exists; a
    // worker still blocked in a state's update is abandoned.
    if (m_bStates) {
        GetGameStateManager().Shutdown(pelk::GetFrameworkContext(), nullptr);
        GetStateThreadManager().StopThreads();
    }
    m_bStates = false;
    ShutdownGameSide(m_game);
    if (m_bListPools) TerminateGameListPools();
    m_bListPools = false;
    if (m_pFramework) DestroyEngineContext(m_pFramework);
    m_pFramework = nullptr;
    RemoveAppHooks();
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
