#include "game/app/states/OpeningCamera.h"

#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/objects/camera/PendingSceneCamera.h"
#include "game/app/shell/PendingAppMainCamera.h"
#include "game/data/records/FootholdData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/WorldQueries.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <thread>

namespace {

using vexa::SQuaternion;
using vexa::SVector4;

constexpr float kHalfPi = 1.5707964f;
constexpr int kFramesPerSecond = 60;

enum FrameCount : int { D0, D1, D2, D3, D4, D5, D6, D7, D8 };

// The camera points of a valid city: words 0, 2 (point A) and 3, 5 (point
// B) of its table entry hold x and z as float bits; y stays 0.
SVector4 CameraPoint(const SOpeningCameraTable& table, const CCityData* pCity, std::size_t nFirstWord)
{
    if (!pCity || !pCity->IsValid()) return {};
    const SOpeningCameraEntry* const pEntry = GetOpeningCameraEntry(table, pCity->GetId());
    if (!pEntry) return {};
    return {std::bit_cast<float>(pEntry->m_words[nFirstWord]), std::bit_cast<float>(pEntry->m_words[nFirstWord + 1]),
            std::bit_cast<float>(pEntry->m_words[nFirstWord + 2]), 0.0f};
}

// An angle whose cosine rounding pushed past +-1 still has one.
float SafeAcos(float c)
{
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

} // namespace

SVector4 GetOpeningCameraPointA(const SOpeningCameraTable& table, const CCityData* pCity)
{
    return CameraPoint(table, pCity, 0);
}

SVector4 GetOpeningCameraPointB(const SOpeningCameraTable& table, const CCityData* pCity)
{
    return CameraPoint(table, pCity, 3);
}

CStrategyFirstCameraMotion::~CStrategyFirstCameraMotion()
{
    // Owners release first; a motion deleted without it still must not leave
    // the map view holding a deleted controller.
    if (m_pCtrl) {
        if (CStrategyMapView* const pView = GetStrategyMapView(); pView && pView->GetOverrideCameraCtrl() == m_pCtrl)
            pView->ClearOverrideCameraCtrl();
        delete m_pCtrl;
    }
}

float CStrategyFirstCameraMotion::Ease(int nElapsed, int nLength)
{
    const float fRatio = std::min(1.0f, static_cast<float>(nElapsed) / static_cast<float>(nLength));
    return vexa::ComputeSin(fRatio * kHalfPi);
}

int CStrategyFirstCameraMotion::GetFrameCount(int nIndex) const
{
    return nIndex >= 0 && nIndex < kFrameCountCount ? m_frameCounts[static_cast<std::size_t>(nIndex)] : 0;
}

bool CStrategyFirstCameraMotion::IsTarget2Valid() const
{
    return m_pTarget2 && m_pTarget2->IsValid();
}

float CStrategyFirstCameraMotion::MapHeightOf(const CCityData* pCity) const
{
    if (!pCity) return 0.0f;
    return GetMapOverlay().GetHexPositionWithHeight(pCity->GetHexId()).y;
}

bool CStrategyFirstCameraMotion::Start(const CCityData* pTarget1, const CCityData* pTarget2,
                                       pelk::CFrameworkContext* pContext)
{
    m_nPhase = 0;
    m_nHold.store(1, std::memory_order_release);

    vexa::CSceneCamera* const pCamera = GetAppMainCamera();
    if (!m_pCtrl) m_pCtrl = new CFirstExplainCameraCtrl;
    m_pCtrl->Reset();
    if (pCamera) m_pCtrl->SyncFromCamera(*pCamera, 1);
    if (CStrategyMapView* const pView = GetStrategyMapView()) pView->SetOverrideCameraCtrl(m_pCtrl);

    if (pCamera) {
        m_savedRotation = pCamera->GetWorldRotation();
        m_savedPosition = pCamera->GetWorldPosition();
        m_fSavedFieldOfView = pCamera->GetFieldOfView();
    }

    if (!pContext) return false;
    pelk::ObjectSlot* const pSlot = pelk::AcquireObjectByNameHash(pContext, nullptr, kAnimationNameHash);
    if (!pSlot) return false;
    pelk::ObjectRecord* const pObject = pelk::GetSlotObject(pSlot);
    if (!pObject) {
        pelk::ReleaseAcquiredObject(pSlot, nullptr, pContext);
        return false;
    }
    while (!pelk::StepObjectBuild(pObject, nullptr, pContext)) std::this_thread::yield();
    pelk::AddObjectReference(pObject);
    m_pAnimation = pObject;
    pelk::ReleaseAcquiredObject(pSlot, nullptr, pContext);

    SOpeningCameraTable table;
    ClearOpeningCameraTable(table);
    // A table that cannot be read leaves every camera point at zero.
    LoadOpeningCameraTable(table);
    Setup(pTarget1, pTarget2, vexa::GetCameraAnimationLength(pObject), table);
    return true;
}

void CStrategyFirstCameraMotion::Setup(const CCityData* pTarget1, const CCityData* pTarget2, float fAnimationSeconds,
                                       const SOpeningCameraTable& table)
{
    m_fAnimationSeconds = fAnimationSeconds;
    m_frameCounts = {static_cast<std::int32_t>(fAnimationSeconds * static_cast<float>(kFramesPerSecond)),
                     kPanFrames,
                     kReturnFrames,
                     2 * kGlideFrames,
                     kPanFrames,
                     kReturnFrames,
                     2 * kGlideFrames,
                     kPanFrames,
                     kReturnFrames};
    m_pTarget1 = pTarget1;
    m_pTarget2 = pTarget2 == pTarget1 ? nullptr : pTarget2;
    m_centre = {(CStrategyMapView::kZoom4MinX + CStrategyMapView::kZoom4MaxX) * 0.5f,
                MapHeightOf(m_pTarget2 ? m_pTarget2 : m_pTarget1),
                (CStrategyMapView::kZoom4MinZ + CStrategyMapView::kZoom4MaxZ) * 0.5f, 0.0f};
    m_pointA1 = GetOpeningCameraPointA(table, m_pTarget1);
    m_pointB1 = GetOpeningCameraPointB(table, m_pTarget1);
    m_pointA2 = GetOpeningCameraPointA(table, m_pTarget2);
    m_pointB2 = GetOpeningCameraPointB(table, m_pTarget2);
    m_bReady = true;
}

int CStrategyFirstCameraMotion::GetPhaseElapsed(int nPhase) const
{
    switch (nPhase) {
    case 0:
        return m_nFrame;
    case 1:
        return m_nFrame - m_frameCounts[D0];
    case 2:
        return m_nFrame - m_frameCounts[D0] - (IsTarget2Valid() ? m_frameCounts[D1] : 0);
    default:
        return m_nFrame - m_frameCounts[D0] - m_frameCounts[D1] - m_frameCounts[D2];
    }
}

SVector4 CStrategyFirstCameraMotion::GetTranslation() const
{
    const bool bTarget2 = IsTarget2Valid();
    const SVector4& p = bTarget2 ? m_pointA2 : m_pointA1;
    float fGlide = 1.0f;
    if (m_nFrame <= m_frameCounts[D3]) fGlide = Ease(m_nFrame, m_frameCounts[D3]);
    SVector4 out{(p.x - m_centre.x) * fGlide, 0.0f, (p.z - m_centre.z) * fGlide, 0.0f};

    if (m_nPhase >= 1 && bTarget2) {
        const int nPanFrame = m_nFrame - m_frameCounts[D0];
        float fPan = 1.0f;
        if (nPanFrame <= m_frameCounts[D4]) fPan = Ease(nPanFrame, m_frameCounts[D4]);
        out.x += (m_pointA1.x - m_pointA2.x) * fPan;
        out.y += (MapHeightOf(m_pTarget1) - MapHeightOf(m_pTarget2)) * fPan;
        out.z += (m_pointA1.z - m_pointA2.z) * fPan;
    }
    return out;
}

SQuaternion CStrategyFirstCameraMotion::GetYaw() const
{
    const bool bTarget2 = IsTarget2Valid();
    const SVector4& a = bTarget2 ? m_pointA2 : m_pointA1;
    const SVector4& b = bTarget2 ? m_pointB2 : m_pointB1;
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float fLength = std::sqrt(dx * dx + dz * dz);
    // A city without camera points (A = B) has no heading: the camera keeps
    // facing north instead of turning by a NaN angle.
    float h = fLength > 0.0f ? SafeAcos(-dz / fLength) : 0.0f;
    if (dx >= 0.0f) h = -h;

    if (m_nPhase >= 1 && bTarget2) {
        const float ex = m_pointB1.x - m_pointA1.x;
        const float ez = m_pointB1.z - m_pointA1.z;
        const float fLengthE = std::sqrt(ex * ex + ez * ez);
        float t = fLength > 0.0f && fLengthE > 0.0f ? SafeAcos((ex * dx + ez * dz) / (fLength * fLengthE)) : 0.0f;
        if (ex - dx >= 0.0f) t = -t;
        h += t * Ease(m_nFrame - m_frameCounts[D0], m_frameCounts[D7]);
    } else {
        h *= Ease(m_nFrame, m_frameCounts[D6]);
    }
    float fSin = 0.0f;
    float fCos = 1.0f;
    vexa::ComputeSinCos(h * 0.5f, fSin, fCos);
    SQuaternion out{0.0f, fSin, 0.0f, fCos};
    vexa::NormalizeQuaternion(out, out);
    return out;
}

SVector4 CStrategyFirstCameraMotion::GetReturnTranslation(const SVector4& p) const
{
    const SVector4 m = m_pTarget1 ? GetMapOverlay().GetHexPositionWithHeight(m_pTarget1->GetHexId()) : SVector4{};
    const float s = Ease(GetPhaseElapsed(2), m_frameCounts[D5]);
    return {s * ((m_savedPosition.x - m.x) - (p.x - m.x)), s * ((m_savedPosition.y - m.y) - (p.y - m.y)),
            s * ((m_savedPosition.z - m.z) - (p.z - m.z)), -p.w};
}

SQuaternion CStrategyFirstCameraMotion::GetReturnRotation(const SQuaternion& r) const
{
    const float fNorm = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    const SQuaternion inverse{-r.x / fNorm, -r.y / fNorm, -r.z / fNorm, r.w / fNorm};
    SQuaternion q{};
    vexa::MultiplyQuaternions(q, m_savedRotation, inverse);
    vexa::QuaternionPow(q, q, Ease(GetPhaseElapsed(2), m_frameCounts[D8]));
    return q;
}

void CStrategyFirstCameraMotion::Update(pelk::CFrameworkContext* pContext)
{
    CStrategyMapView* const pView = GetStrategyMapView();
    vexa::CSceneCamera* const pCamera = GetAppMainCamera();
    if (!m_bReady || !pView || !pCamera || pView->GetActiveCameraCtrl() != m_pCtrl) return;
    vexa::CSceneCamera& camera = *pCamera;

    float t = m_fAnimationSeconds;
    if (m_nPhase == 0)
        t = std::clamp(static_cast<float>(m_nFrame) / static_cast<float>(kFramesPerSecond), 0.0f, m_fAnimationSeconds);
    camera.ApplyAnimation(m_pAnimation, t);
    camera.Commit();

    camera.Translate(m_centre);
    camera.Translate(GetTranslation());
    camera.Commit();

    SQuaternion rotation{};
    vexa::MultiplyQuaternions(rotation, GetYaw(), camera.GetWorldRotation());
    camera.SetWorldRotation(rotation);

    const bool bHeld = IsHeld();
    if ((m_nPhase >= 2 && !bHeld) || m_nPhase == 3) {
        camera.Commit();
        SVector4 p = camera.GetWorldPosition();
        p.w = 1.0f;
        camera.Translate(GetReturnTranslation(p));
        camera.Rotate(GetReturnRotation(camera.GetWorldRotation()));
        const float s = Ease(GetPhaseElapsed(2), m_frameCounts[D5]);
        const float fov = camera.GetFieldOfView();
        camera.SetFieldOfView(fov + s * (m_fSavedFieldOfView - fov));
    }

    camera.Commit();
    m_pCtrl->SyncFromCamera(camera, 1);
    m_pCtrl->ApplyToCamera(camera, pContext);
    pView->SetFieldOfViewOverride(camera.GetFieldOfView());

    if (!bHeld && m_nPhase != 3) m_nFrame += m_nPhase == 0 ? 2 : 1;

    if (GetPhaseElapsed(m_nPhase) >= m_frameCounts[static_cast<std::size_t>(m_nPhase)]) {
        if (m_nPhase == 0)
            m_nPhase = IsTarget2Valid() ? 1 : 2;
        else if (m_nPhase < 3)
            ++m_nPhase;
        m_nHold.store(1, std::memory_order_release);
    }
}

void CStrategyFirstCameraMotion::Release(pelk::CFrameworkContext* pContext)
{
    if (m_pCtrl) {
        if (CStrategyMapView* const pView = GetStrategyMapView(); pView && pView->GetOverrideCameraCtrl() == m_pCtrl)
            pView->ClearOverrideCameraCtrl();
        delete m_pCtrl;
        m_pCtrl = nullptr;
    }
    if (m_pAnimation) {
        pelk::ReleaseObjectThroughSlot(m_pAnimation, pContext);
        m_pAnimation = nullptr;
    }
}

CStrategyMapView* RestoreMapCameraAfterMotion()
{
    CStrategyMapView* const pView = GetStrategyMapView();
    if (!pView) return nullptr;
    pView->SetFieldOfViewOverride(-1.0f);
    if (vexa::CSceneCamera* const pCamera = GetAppMainCamera()) pView->GetCameraCtrl().SyncFromCamera(*pCamera, 1);
    pView->GetCameraCtrl().ResetCameraEvent();
    pView->ClearOverrideCameraCtrl();
    return pView;
}
