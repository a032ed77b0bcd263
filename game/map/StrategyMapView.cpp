#include "game/map/StrategyMapView.h"

#include "engine/objects/camera/PendingSceneCamera.h"

#include <atomic>

namespace {

std::atomic<CStrategyMapView*> g_pView{nullptr};

} // namespace

void ICameraNewCtrl::SyncFromCamera(const vexa::CSceneCamera& camera, int)
{
    const vexa::SVector4& p = camera.GetWorldPosition();
    m_syncedPosition = {p.x, p.y, p.z, p.w};
    m_bSynchronised = true;
}

void ICameraNewCtrl::ApplyToCamera(vexa::CSceneCamera&, pelk::CFrameworkContext*) {}

void CMainCameraCtrl::RequestMove(const SCameraMoveRequest& request)
{
    m_position = request.m_position;
    m_settings = request.m_settings;
    m_lastRequest = request;
    ++m_nMoves;
}

CStrategyMapView* GetStrategyMapView()
{
    return g_pView.load(std::memory_order_acquire);
}

CStrategyMapView* SetStrategyMapView(CStrategyMapView* pView)
{
    return g_pView.exchange(pView, std::memory_order_acq_rel);
}

int GetMapZoomLevel()
{
    const CStrategyMapView* const pView = GetStrategyMapView();
    return pView ? pView->GetZoomLevel() : CStrategyMapView::kDefaultZoomLevel;
}
