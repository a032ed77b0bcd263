#include "game/map/PendingMapPresentation.h"

#include "game/data/world/RuleHooks.h"

namespace {

std::atomic<std::int32_t> g_nPendingMode{1};
std::atomic<std::int32_t> g_nSummaryControls{1};
std::atomic<bool> g_bPicking{false};
std::atomic<std::int32_t> g_nSelectedHex{48400};
CMapInfoBaseManager g_infoBaseManager;

} // namespace

void StrategyMapScene::SetPendingMode(std::int32_t nMode)
{
    g_nPendingMode.store(nMode);
}

std::int32_t StrategyMapScene::GetPendingMode()
{
    return g_nPendingMode.load();
}

CMapInfoBaseManager* GetMapInfoBaseManager()
{
    return &g_infoBaseManager;
}

void MapPickState::SetSummaryControlsFlag(std::int32_t nFlag)
{
    g_nSummaryControls.store(nFlag);
}

std::int32_t MapPickState::GetSummaryControlsFlag()
{
    return g_nSummaryControls.load();
}

void MapPickState::SetPickingEnabled(bool bEnabled)
{
    g_bPicking.store(bEnabled);
}

bool MapPickState::IsPickingEnabled()
{
    return g_bPicking.load();
}

void MapPickState::SetSelectedHex(std::int32_t nHexId)
{
    g_nSelectedHex.store(nHexId);
}

std::int32_t MapPickState::GetSelectedHex()
{
    return g_nSelectedHex.load();
}

float GetStageHeightAt(float, float)
{
    return 0.0f;
}

namespace {

std::atomic<bool> g_bSummaryPanels{false};
std::atomic<std::int32_t> g_nSummaryRefreshes{0};
std::atomic<std::int32_t> g_nAppliedSeason{-1};
std::atomic<std::int32_t> g_nSE3DRefreshes{0};
std::atomic<bool> g_bPersonLinesSuppressed{false};

} // namespace

void MapPickSummaryPanels::Create(float, float)
{
    g_bSummaryPanels.store(true);
}

void MapPickSummaryPanels::Destroy()
{
    g_bSummaryPanels.store(false);
}

void MapPickSummaryPanels::Refresh()
{
    if (g_bSummaryPanels.load()) g_nSummaryRefreshes.fetch_add(1);
}

bool MapPickSummaryPanels::Exist()
{
    return g_bSummaryPanels.load();
}

std::int32_t MapPickSummaryPanels::GetRefreshCount()
{
    return g_nSummaryRefreshes.load();
}

CMapLayoutManager& CMapLayoutManager::GetInstance()
{
    static CMapLayoutManager s_manager;
    return s_manager;
}

CTargetArrowManager& GetTargetArrowManager()
{
    static CTargetArrowManager s_manager;
    return s_manager;
}

CArmyLinkManager& GetArmyLinkManager()
{
    static CArmyLinkManager s_manager;
    return s_manager;
}

void MapSeasonController::ApplySeason(std::int32_t nSeason, bool)
{
    g_nAppliedSeason.store(nSeason);
}

std::int32_t MapSeasonController::GetAppliedSeason()
{
    return g_nAppliedSeason.load();
}

void RequestSE3DRefresh()
{
    g_nSE3DRefreshes.fetch_add(1);
}

std::int32_t GetSE3DRefreshCount()
{
    return g_nSE3DRefreshes.load();
}

void SetPersonLinesSuppressed(bool bSuppressed)
{
    g_bPersonLinesSuppressed.store(bSuppressed);
}

bool ArePersonLinesSuppressed()
{
    return g_bPersonLinesSuppressed.load();
}

DuelManager& DuelManager::GetInstance()
{
    static DuelManager s_manager;
    return s_manager;
}

void DuelManager::Update(std::int32_t) {}

bool DuelManager::IsActive() const
{
    return GetRuleDialogs().IsDuelManagerBusy();
}

CDirectionManager& CDirectionManager::GetInstance()
{
    static CDirectionManager s_manager;
    return s_manager;
}

bool CDirectionManager::HasQueuedScenes() const
{
    return GetRuleDialogs().IsDirectionManagerBusy();
}

namespace {

std::atomic<bool> g_bCutInCamera{false};

} // namespace

void RequestCutInCamera()
{
    g_bCutInCamera.store(true);
}

void ClearCutInCameraRequest()
{
    g_bCutInCamera.store(false);
}

bool IsCutInCameraRequested()
{
    return g_bCutInCamera.load();
}
