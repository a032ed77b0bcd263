#include "game/map/PendingMapPresentation.h"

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
