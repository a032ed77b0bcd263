#include "game/app/states/EncirclingOccupationMovie.h"

#include "game/app/flow/WorldFlow.h"
#include "game/app/states/GameStateManager.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/turn/EncirclingOccupation.h"
#include "game/services/states/StateThreads.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace encircling_movie;

IEncirclingMovieStage* g_pStage = nullptr;

// Phase numbers.
enum : int {
    kPhaseFlight = 0,
    kPhaseStill = 1,
    kPhaseScreenEffect = 2,
    kPhaseFollowEffect = 3,
    kPhaseWhiteOut = 4,
    kPhaseRise = 5,
    kPhaseColour = 6,
    kPhaseColourEnd = 7,
    kPhaseRings = 8,
    kPhaseReturn = 9,
};

constexpr int kTickFrames[] = {1, 5, 9, 13};
constexpr int kColourVariant = 2;

bool AnyReached(const IEncirclingMovieStage& stage, const std::vector<int>& handles, int nFrame)
{
    for (const int nHandle : handles) {
        if (stage.GetEffectFrame(nHandle) >= nFrame) return true;
    }
    return false;
}

void LetGo(IEncirclingMovieStage& stage, std::vector<int>& handles)
{
    for (const int nHandle : handles) stage.KeepEffect(nHandle, false);
    handles.clear();
}

int CentreHexOf(const CAreaData* pArea)
{
    const int nHex = pArea->GetCentreHexId();
    return nHex > record_ids::kMaxHex ? 0 : nHex;
}

} // namespace

IEncirclingMovieStage& GetEncirclingMovieStage()
{
    return g_pStage ? *g_pStage : GetPendingEncirclingMovieStage();
}

IEncirclingMovieStage* SetEncirclingMovieStage(IEncirclingMovieStage* pStage)
{
    IEncirclingMovieStage* const pPrevious = g_pStage;
    g_pStage = pStage;
    return pPrevious;
}

int encircling_movie::FlightTimeFor(float fDistance)
{
    const int nTime = static_cast<int>(fDistance / kFlightUnits * static_cast<float>(kFlightStep));
    return std::clamp(nTime, kMinFlightTime, kMaxFlightTime);
}

void DestroyEncirclingOccupationParam(EncirclingOccupationParam& param)
{
    param.areas.ReleaseSharedList();
    param.hexes.ReleaseSharedList();
}

void ShowEncirclingOccupation(int nForceId, const qlib::ptr_list<CAreaData*>& areas,
                              const qlib::ptr_list<CHexData*>& hexes, CCityData* pCity)
{
    if (IsGameReturningToTitle()) return;
    IGameState* const pCurrent = GetCurrentGameState();
    if (!pCurrent) return;
    EncirclingOccupationParam param;
    param.force = nForceId;
    for (CAreaData* const pArea : areas) param.areas.AppendToSharedList(pArea);
    for (CHexData* const pHex : hexes) param.hexes.AppendToSharedList(pHex);
    param.city = pCity;
    param.waiter = pCurrent;
    const bool bPushed =
        PushGameStateRequest<CEncirclingOccupationMovieState>("CEncirclingOccupationMovieState", param, {}) != nullptr;
    // The state has its own copies.
    DestroyEncirclingOccupationParam(param);
    if (bPushed) BlockGameStateThread(pCurrent);
}

CEncirclingOccupationMovieState::CEncirclingOccupationMovieState(const EncirclingOccupationParam& param)
    : m_nForce(param.force), m_pCity(param.city), m_pWaiter(param.waiter)
{
    for (CAreaData* pArea : param.areas) {
        if (!pArea) continue;
        const int nAreaId = pArea->GetId();
        const auto at = std::lower_bound(m_areaHexes.begin(), m_areaHexes.end(), nAreaId,
                                         [](const AreaHexes& entry, int nId) { return entry.first->GetId() < nId; });
        if (at != m_areaHexes.end() && at->first == pArea) continue;
        AreaHexes& entry = *m_areaHexes.emplace(at, pArea, qlib::ptr_list<CHexData*>());
        for (CHexData* pHex : param.hexes) {
            if (pHex && pHex->GetAreaId() == nAreaId) entry.second.AppendToSharedList(pHex);
        }
    }
}

CEncirclingOccupationMovieState::~CEncirclingOccupationMovieState() = default;

int CEncirclingOccupationMovieState::RulerId() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = pRoot ? pRoot->GetForce(m_nForce > record_ids::kMaxForce ? 0 : m_nForce) : nullptr;
    if (!IsValidRecord(pForce)) return -1;
    return pForce->GetRulerId() > record_ids::kMaxPersonId ? 0 : pForce->GetRulerId();
}

bool CEncirclingOccupationMovieState::OnEnter(pelk::CFrameworkContext*, CApp*)
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    stage.Enter();
    const int nRuler = RulerId();
    if (nRuler >= 0) m_bHasStill = stage.CreateStill(nRuler);
    stage.CreateCover();
    return true;
}

void CEncirclingOccupationMovieState::OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp)
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    if (m_nScreenEffect != 0) stage.ReleaseEffect(m_nScreenEffect);
    m_nScreenEffect = 0;
    LetGo(stage, m_riseEffects);
    LetGo(stage, m_colourEffects);
    stage.DestroyLayouts();
    stage.Leave();
    // A state taken down before its end still lets the waiting worker go.
    if (!m_bReleased && m_pWaiter) UnblockGameStateThread(m_pWaiter);
    m_bReleased = true;
    CPendingFlowState::OnLeave(pContext, pApp);
}

void CEncirclingOccupationMovieState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (IsTopGameState(this)) RunPhaseStep();
}

void CEncirclingOccupationMovieState::RunPhaseStep()
{
    switch (m_nPhase) {
    case kPhaseFlight: FlyToPocket(); break;
    case kPhaseStill: {
        IEncirclingMovieStage& stage = GetEncirclingMovieStage();
        if (!stage.HasMapView()) {
            m_nPhase = kPhaseReturn;
        } else if (!stage.IsCameraEventRunning()) {
            if (m_bHasStill) stage.PlayStillIn();
            m_nPhase = kPhaseScreenEffect;
        }
        break;
    }
    case kPhaseScreenEffect: StartScreenEffect(); break;
    case kPhaseFollowEffect: FollowScreenEffect(); break;
    case kPhaseWhiteOut: AfterWhiteOut(); break;
    case kPhaseRise: RaiseEffects(); break;
    case kPhaseColour: ColourEffects(); break;
    case kPhaseColourEnd: EndColourWave(); break;
    case kPhaseRings:
        if (!ChangeRing()) ++m_nPhase;
        break;
    default: Return(); break;
    }
}

void CEncirclingOccupationMovieState::FlyToPocket()
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    if (!stage.HasMapView()) {
        m_nPhase = kPhaseReturn;
        return;
    }
    if (stage.IsCameraEventRunning()) return;
    m_savedCamera = stage.GetCameraAttitude();
    const auto target = std::find_if(m_areaHexes.begin(), m_areaHexes.end(),
                                     [this](const AreaHexes& entry) { return entry.first->GetForceId() != m_nForce; });
    if (target == m_areaHexes.end()) {
        m_nPhase = kPhaseReturn;
        return;
    }
    const int nHex = CentreHexOf(target->first);
    const vexa::SVector4 to = stage.GetHexPosition(nHex);
    const vexa::SVector4& from = m_savedCamera.m_position;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float dz = to.z - from.z;
    m_nFlightTime = FlightTimeFor(std::sqrt(dx * dx + dy * dy + dz * dz));
    stage.FocusOnHex(nHex, m_nFlightTime);
    m_nPhase = kPhaseStill;
}

void CEncirclingOccupationMovieState::StartScreenEffect()
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    if (m_bHasStill && stage.IsStillPlayingIn()) return;
    const int nRuler = RulerId();
    const CGorvData* const pRoot = GetGorvData();
    if (nRuler >= 0 && pRoot && IsValidRecord(pRoot->FindPerson(nRuler))) stage.PlayVoice(nRuler, kRulerVoice);
    m_nScreenEffect = stage.StartScreenEffect(kScreenEffect);
    m_nPhase = m_nScreenEffect != 0 ? kPhaseFollowEffect : kPhaseReturn;
}

void CEncirclingOccupationMovieState::FollowScreenEffect()
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    if (m_nScreenEffect == 0) {
        m_nPhase = kPhaseReturn;
        return;
    }
    const int nFrame = stage.GetEffectFrame(m_nScreenEffect);
    if (std::find(std::begin(kTickFrames), std::end(kTickFrames), nFrame) != std::end(kTickFrames))
        stage.PlaySound(kTickSound);
    if (nFrame == kFlashFrame) {
        stage.PlaySound(kFlashSound);
        if (m_bHasStill) stage.FlashStill();
    }
    if (nFrame > kWhiteOutFrame) {
        stage.PlayCover(true);
        m_nPhase = kPhaseWhiteOut;
    }
}

void CEncirclingOccupationMovieState::AfterWhiteOut()
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    if (stage.IsCoverPlaying()) return;
    stage.ReleaseEffect(m_nScreenEffect);
    m_nScreenEffect = 0;
    if (m_bHasStill) stage.HideStill();
    if (stage.IsMovieAvailable(kMovie)) stage.PushMovie(kMovie);
    m_nPhase = kPhaseRise;
}

void CEncirclingOccupationMovieState::RaiseEffects()
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    stage.PlayCover(false);
    for (const AreaHexes& entry : m_areaHexes) {
        const int nHandle =
            stage.StartEffectAt(kRiseEffect, stage.GetHexPosition(CentreHexOf(entry.first)), kRiseScale, 0);
        if (nHandle == 0) continue;
        stage.KeepEffect(nHandle, true);
        m_riseEffects.push_back(nHandle);
    }
    m_nPhase = kPhaseColour;
}

void CEncirclingOccupationMovieState::ColourEffects()
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    // A wave none of whose effects started has nothing to wait for.
    if (!m_riseEffects.empty() && !AnyReached(stage, m_riseEffects, kRiseEndFrame)) return;
    LetGo(stage, m_riseEffects);
    stage.PlaySound(kColourSound);
    const CGorvData* const pRoot = GetGorvData();
    const std::uint32_t nColour =
        GetForceColor(pRoot ? pRoot->GetForce(m_nForce > record_ids::kMaxForce ? 0 : m_nForce) : nullptr,
                      kColourVariant);
    for (const AreaHexes& entry : m_areaHexes) {
        const int nHandle =
            stage.StartEffectAt(kColourEffect, stage.GetHexPosition(CentreHexOf(entry.first)), kColourScale, nColour);
        if (nHandle == 0) continue;
        stage.KeepEffect(nHandle, true);
        m_colourEffects.push_back(nHandle);
    }
    m_nPhase = kPhaseColourEnd;
}

void CEncirclingOccupationMovieState::EndColourWave()
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    if (!m_colourEffects.empty() && !AnyReached(stage, m_colourEffects, kColourEndFrame + 1)) return;
    LetGo(stage, m_colourEffects);
    m_nRing = 0;
    m_nPhase = kPhaseRings;
    if (!ChangeRing()) m_nPhase = kPhaseReturn;
}

bool CEncirclingOccupationMovieState::ChangeRing()
{
    bool bLeft = false;
    for (AreaHexes& entry : m_areaHexes) {
        const int nCentre = CentreHexOf(entry.first);
        std::vector<CHexData*> changed;
        for (CHexData* const pHex : entry.second) {
            if (HexDistance(nCentre, pHex->GetId()) == m_nRing) changed.push_back(pHex);
        }
        for (CHexData* const pHex : changed) {
            ChangeFootholdOwnerWithEffect(pHex, m_nForce, GetOccupationCityId(*pHex, m_pCity, m_nForce), false, false);
            entry.second.Remove(pHex);
        }
        bLeft |= !entry.second.IsEmpty();
    }
    ++m_nRing;
    return bLeft;
}

void CEncirclingOccupationMovieState::Return()
{
    IEncirclingMovieStage& stage = GetEncirclingMovieStage();
    if (!m_bReturning) {
        if (++m_nEndCounter < kReturnAfterUpdates) return;
        if (stage.HasMapView()) stage.MoveCameraTo(m_savedCamera, m_nFlightTime);
        m_bReturning = true;
        return;
    }
    if (stage.IsCameraEventRunning()) return;
    Release();
}

void CEncirclingOccupationMovieState::Release()
{
    if (m_bReleased) return;
    m_bReleased = true;
    RequestCloseTopState();
    if (m_pWaiter) UnblockGameStateThread(m_pWaiter);
}
