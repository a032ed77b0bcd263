#include "game/map/EventMapPresentation.h"

#include "game/data/world/MapOverlayHooks.h"
#include "game/map/EffectManager.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/StrategyMapView.h"

#include <algorithm>
#include <iterator>

EventEffectHandle CEventMapPresentation::PlayEffectAtOrigin(std::int32_t nEffectId, std::int32_t nParameter)
{
    constexpr vexa::SVector4 kOrigin{0.0F, 0.0F, 0.0F, 1.0F};
    constexpr vexa::SVector4 kUnitScale{1.0F, 1.0F, 1.0F, 0.0F};
    return CEffectManager::GetInstance().PlayEffectAtPosition(nEffectId, kOrigin, vexa::SQuaternion::Identity(),
                                                              kUnitScale, nullptr, nParameter);
}

void CEventMapPresentation::StopEffect(EventEffectHandle hEffect)
{
    CEffectManager::GetInstance().StopEffect(hEffect);
}

bool CEventMapPresentation::GetCamera(float (&position)[4], std::int32_t (&settings)[3]) const
{
    const CStrategyMapView* const pView = GetStrategyMapView();
    if (!pView) return false;
    const CMainCameraCtrl& camera = pView->GetCameraCtrl();
    std::copy(camera.GetPosition().begin(), camera.GetPosition().end(), std::begin(position));
    std::copy(camera.GetSettings().begin(), camera.GetSettings().end(), std::begin(settings));
    return true;
}

void CEventMapPresentation::MoveCamera(const SEventCameraRequest& request)
{
    CStrategyMapView* const pView = GetStrategyMapView();
    if (!pView) return;
    SCameraMoveRequest move;
    std::copy(std::begin(request.m_position), std::end(request.m_position), move.m_position.begin());
    std::copy(std::begin(request.m_settings), std::end(request.m_settings), move.m_settings.begin());
    pView->GetCameraCtrl().RequestMove(move);
}

void CEventMapPresentation::MoveCameraToHex(std::int32_t nHexId, std::int32_t nMs)
{
    (void)nMs;
    CStrategyMapView* const pView = GetStrategyMapView();
    if (!pView) return;
    CMainCameraCtrl& camera = pView->GetCameraCtrl();
    const vexa::SVector4 centre = GetMapOverlay().GetHexPositionWithHeight(nHexId);
    SCameraMoveRequest move;
    move.m_position = {centre.x, centre.y, centre.z, camera.GetPosition()[3]};
    move.m_settings = camera.GetSettings();
    camera.RequestMove(move);
}

void CEventMapPresentation::PlayMusic(std::int32_t nTrack)
{
    constexpr int kStartPosition = 1;
    constexpr int kFadeMs = 1000;
    PlayBgm(GetGameSoundPlayer(), nTrack, kStartPosition, kFadeMs, true);
}

void CEventMapPresentation::PlaySoundEffect(std::int32_t nSoundId)
{
    ::PlaySoundEffect(GetGameSoundPlayer(), nSoundId, 0);
}

void CEventMapPresentation::StopSoundEffects()
{
    StopChannelSounds(GetGameSoundPlayer());
}
