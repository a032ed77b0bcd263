// The encircling occupation: the tracker, the flood fill over the area
// graph, the hexes taken, the occupying city, turn step 27, its log line
// and the strategy phase's preview.

#include "game/rules/turn/EncirclingOccupation.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/MapObjects.h"
#include "game/rules/turn/TurnSteps.h"
#include "game/services/environment/GameSystemData.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <array>
#include <string>
#include <vector>

namespace {

using namespace encirclement;

template <class T> bool Contains(const qlib::ptr_list<T*>& list, const T* pRecord)
{
    for (const T* const p : list) {
        if (p == pRecord) return true;
    }
    return false;
}

CWorldData* World()
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

int PlayerForceId()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetPlayerForceId() : 0;
}

// The rank of the force lets it take what it encloses.
bool MayOccupyByEncirclement(const CForceData* pForce)
{
    if (!pForce) return false;
    const CRankData* const pRank = pForce->GetRank();
    return IsValidRecord(pRank) && pRank->AllowsEncirclingOccupation();
}

bool IsHostileFoothold(const CFootholdData* pFoothold, int nForceId)
{
    return IsValidRecord(pFoothold) && IsForceHostileTo(nForceId, pFoothold->GetForceId());
}

// A hostile city or gate within two rings keeps the hex with its owner.
bool IsNearHostileFoothold(const CHexData& hex, int nForceId)
{
    qlib::ptr_list<CHexData*> rings;
    CollectHexesInRange(&hex, kFootholdRings, rings);
    bool bNear = false;
    for (const CHexData* const pNear : rings) {
        if (IsHostileFoothold(pNear->GetCity(), nForceId) || IsHostileFoothold(pNear->GetGate(), nForceId)) {
            bNear = true;
            break;
        }
    }
    rings.ReleaseSharedList();
    return bNear;
}

bool HoldsFacilityOfType(const CHexData& hex, int nType)
{
    const CObjectData* const pObject = hex.GetObject();
    if (!IsValidRecord(pObject)) return false;
    const CFacilityData* const pFacility = pObject->GetFacility();
    return pFacility && pFacility->GetKind() == nType;
}

void CollectAreaHexesToTake(const CAreaData& area, int nForceId, qlib::ptr_list<CHexData*>& out)
{
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(area)) {
        if (!IsValidRecord(pHex) || !IsForceHostileTo(nForceId, pHex->GetForceId())) continue;
        if (!IsHexPassable(pHex, true, nForceId, false) && !HoldsFacilityOfType(*pHex, kTakenFacilityType)) continue;
        if (IsNearHostileFoothold(*pHex, nForceId)) continue;
        out.AppendToSharedList(pHex);
    }
}

// The pocket's hexes change hands; hostile facilities of type 4 on them go.
void TakeHexes(const qlib::ptr_list<CHexData*>& hexes, const CCityData* pCity, int nForceId)
{
    for (CHexData* const pHex : hexes) {
        ChangeFootholdOwnerWithEffect(pHex, nForceId, GetOccupationCityId(*pHex, pCity, nForceId), false, false);
        CObjectData* const pObject = pHex->GetObject();
        if (!IsValidRecord(pObject)) continue;
        const CFacilityData* const pFacility = pObject->GetFacility();
        if (IsValidRecord(pFacility) && pFacility->GetKind() == kDestroyedFacilityType &&
            IsForceHostileTo(nForceId, pObject->GetForceId()))
            DestroyMapFacility(pObject, nullptr);
    }
}

// The player's occupation is shown first, and counts for the tutorial and
// the achievements.
void PresentPlayerOccupation(int nForceId, const qlib::ptr_list<CAreaData*>& boundary,
                             const qlib::ptr_list<CAreaData*>& enclosed, const qlib::ptr_list<CHexData*>& hexes,
                             CCityData* pCity)
{
    qlib::ptr_list<CAreaData*> areas;
    for (CAreaData* const pArea : boundary) areas.AppendToSharedList(pArea);
    for (CAreaData* const pArea : enclosed) areas.AppendToSharedList(pArea);
    ITurnFlow& flow = GetTurnFlow();
    flow.ShowEncirclingOccupation(nForceId, areas, hexes, pCity);
    areas.ReleaseSharedList();
    if (GetTutorialStatus().m_bRunning) flow.NoteTutorialEncirclement();
    AchievementBook::Unlock35(GetSystemConfig(), true, true);
}

// One hostile neighbour of a captured area: its pocket, when enclosed, is
// taken.
void OccupyPocket(EncirclementTracker& tracker, CAreaData* pStart, int nForceId)
{
    qlib::ptr_list<CAreaData*> enclosed;
    qlib::ptr_list<CAreaData*> boundary;
    qlib::ptr_list<CAreaData*> visited;
    qlib::ptr_list<CHexData*> hexes;
    if (FloodEnclosure(tracker, pStart, nForceId, enclosed, boundary, visited) && !enclosed.IsEmpty()) {
        CollectHexesToTake(tracker, enclosed, boundary, nForceId, hexes);
        if (!hexes.IsEmpty()) {
            CCityData* const pCity = ChooseOccupyingCity(tracker, boundary);
            if (nForceId == PlayerForceId()) PresentPlayerOccupation(nForceId, boundary, enclosed, hexes, pCity);
            TakeHexes(hexes, pCity, nForceId);
            const CAreaData* const pFirst = *enclosed.begin();
            LogEncirclingOccupation(tracker, nForceId, pFirst->GetId(), static_cast<int>(enclosed.Size()),
                                    pFirst->GetCentreHexId());
        }
    }
    hexes.ReleaseSharedList();
    visited.ReleaseSharedList();
    boundary.ReleaseSharedList();
    enclosed.ReleaseSharedList();
}

// The areas next to the force's territory that it does not hold, once each
// in the order first met.
void CollectPreviewCandidates(const CForceData& force, qlib::ptr_list<CAreaData*>& candidates)
{
    qlib::ptr_list<CAreaData*> neighbours;
    for (const CAreaData* const pArea : CForceAreaIterator::RangeOf(force)) {
        pArea->GetConnectedNeighbors(neighbours);
        for (CAreaData* const pNeighbour : neighbours) {
            if (pNeighbour->GetForceId() != force.GetId() && !Contains(candidates, pNeighbour))
                candidates.AppendToSharedList(pNeighbour);
        }
    }
    neighbours.ReleaseSharedList();
}

bool AnyOwnedBy(const qlib::ptr_list<CAreaData*>& areas, int nForceId)
{
    if (nForceId == 0) return false;
    for (const CAreaData* const pArea : areas) {
        if (pArea->GetForceId() == nForceId) return true;
    }
    return false;
}

// The candidate, taken by the force, would enclose the pocket of one of its
// hostile neighbours: its threat and its mark.
void PreviewCandidate(EncirclementTracker& tracker, CAreaData& candidate, int nForceId, int nPlayerForceId)
{
    const bool bPlayer = nForceId == nPlayerForceId;
    tracker.SetOverride(&candidate, nForceId);
    qlib::ptr_list<CAreaData*> hostile;
    tracker.CollectHostileNeighbours(&candidate, nForceId, hostile);
    for (CAreaData* const pPocket : hostile) {
        qlib::ptr_list<CAreaData*> enclosed;
        qlib::ptr_list<CAreaData*> boundary;
        qlib::ptr_list<CAreaData*> visited;
        if (FloodEnclosure(tracker, pPocket, nForceId, enclosed, boundary, visited) && !enclosed.IsEmpty()) {
            const int nThreat = candidate.GetEncirclementThreat();
            if (nThreat < 1 || nThreat > record_ids::kMaxForce || bPlayer) candidate.SetEncirclementThreat(nForceId);
            if (bPlayer || AnyOwnedBy(enclosed, nPlayerForceId)) {
                GetMapOverlay().SetAreaPanelEncirclementMark(candidate.GetId(), true,
                                                             bPlayer ? kPlayerMarkColour : kOtherMarkColour);
            }
        }
        visited.ReleaseSharedList();
        boundary.ReleaseSharedList();
        enclosed.ReleaseSharedList();
    }
    hostile.ReleaseSharedList();
}

} // namespace

void EncirclementTracker::RecordCapture(int nForceId, CAreaData* pArea)
{
    if (IsValidRecord(pArea)) GetCaptures().Record(nForceId, pArea);
}

CAreaCaptureRegister& EncirclementTracker::GetCaptures() const
{
    return GetAreaCaptureRegister();
}

int EncirclementTracker::GetEffectiveForceId(const CAreaData* pArea) const
{
    if (!IsValidRecord(pArea)) return 0;
    if (pArea == m_pOverrideArea) return m_nOverrideForce;
    return pArea->GetForceId();
}

void EncirclementTracker::CollectHostileNeighbours(const CAreaData* pArea, int nForceId,
                                                   qlib::ptr_list<CAreaData*>& out) const
{
    if (GetEffectiveForceId(pArea) != nForceId) return;
    qlib::ptr_list<CAreaData*> neighbours;
    pArea->GetConnectedNeighbors(neighbours);
    for (CAreaData* const pNeighbour : neighbours) {
        if (!pNeighbour->IsBoundaryArea() && IsForceHostileTo(nForceId, GetEffectiveForceId(pNeighbour)))
            out.AppendToSharedList(pNeighbour);
    }
    neighbours.ReleaseSharedList();
}

EncirclementTracker& GetEncirclementTracker()
{
    static EncirclementTracker s_tracker;
    return s_tracker;
}

bool FloodEnclosure(const EncirclementTracker& tracker, CAreaData* pStart, int nForceId,
                    qlib::ptr_list<CAreaData*>& enclosed, qlib::ptr_list<CAreaData*>& boundary,
                    qlib::ptr_list<CAreaData*>& visited)
{
    if (!pStart) return false;
    if (Contains(visited, pStart)) return true;
    visited.AppendToSharedList(pStart);
    if (tracker.GetEffectiveForceId(pStart) == nForceId) {
        boundary.AppendToSharedList(pStart);
        return true;
    }
    if (pStart->IsBoundaryArea()) return false;
    qlib::ptr_list<CAreaData*> neighbours;
    pStart->GetConnectedNeighbors(neighbours);
    bool bEnclosed = true;
    for (CAreaData* const pNeighbour : neighbours) {
        if (!FloodEnclosure(tracker, pNeighbour, nForceId, enclosed, boundary, visited)) {
            bEnclosed = false;
            break;
        }
    }
    neighbours.ReleaseSharedList();
    if (bEnclosed) enclosed.AppendToSharedList(pStart);
    return bEnclosed;
}

void CollectHexesToTake(const EncirclementTracker& tracker, const qlib::ptr_list<CAreaData*>& enclosed,
                        const qlib::ptr_list<CAreaData*>& boundary, int nForceId, qlib::ptr_list<CHexData*>& out)
{
    (void)tracker;
    if (boundary.IsEmpty()) return;
    for (const CAreaData* const pArea : enclosed) CollectAreaHexesToTake(*pArea, nForceId, out);
    for (const CAreaData* const pArea : boundary) CollectAreaHexesToTake(*pArea, nForceId, out);
}

int GetOccupationCityId(const CHexData& hex, const CCityData* pCity, int nForceId)
{
    int nCityId = IsValidRecord(pCity) ? pCity->GetId() : 0;
    const int nTerrain = hex.GetTerrainId();
    if (nTerrain >= kFirstFootholdTerrain && nTerrain <= kLastFootholdTerrain) {
        const CAreaData* const pArea = hex.GetArea();
        const CCityData* const pAreaCity = pArea ? pArea->GetCity() : nullptr;
        if (IsValidRecord(pAreaCity) && pAreaCity->GetForceId() == nForceId) nCityId = pAreaCity->GetId();
    }
    return nCityId;
}

CCityData* ChooseOccupyingCity(const EncirclementTracker& tracker, const qlib::ptr_list<CAreaData*>& boundary)
{
    (void)tracker;
    std::array<int, record_ids::kMaxCity + 1> counts{};
    std::array<CCityData*, record_ids::kMaxCity + 1> cities{};
    for (const CAreaData* const pArea : boundary) {
        CCityData* const pCity = pArea->GetCity();
        if (!IsValidRecord(pCity)) continue;
        const int nId = pCity->GetId();
        if (nId < 0 || nId > record_ids::kMaxCity) continue;
        ++counts[static_cast<std::size_t>(nId)];
        cities[static_cast<std::size_t>(nId)] = pCity;
    }
    CCityData* pBest = nullptr;
    int nBestCount = 0;
    for (std::size_t n = 0; n < counts.size(); ++n) {
        if (counts[n] > nBestCount) {
            nBestCount = counts[n];
            pBest = cities[n];
        }
    }
    return pBest;
}

int RunEncirclingOccupation(EncirclementTracker& tracker)
{
    tracker.SetOverride(nullptr, 0);
    CAreaCaptureRegister& captures = tracker.GetCaptures();
    const CWorldData* const pWorld = World();
    if (pWorld) {
        qlib::ptr_list<CForceData*> forces;
        pWorld->CollectListedForces(forces);
        for (const CForceData* const pForce : forces) {
            if (!MayOccupyByEncirclement(pForce)) continue;
            const int nForceId = pForce->GetId();
            // The rules below may record captures of their own: the list is
            // copied first.
            const std::vector<CAreaData*> captured = captures.GetAreas(nForceId);
            if (nForceId == 0 || captured.empty()) continue;
            for (CAreaData* const pCaptured : captured) {
                qlib::ptr_list<CAreaData*> hostile;
                tracker.CollectHostileNeighbours(pCaptured, nForceId, hostile);
                for (CAreaData* const pPocket : hostile) OccupyPocket(tracker, pPocket, nForceId);
                hostile.ReleaseSharedList();
            }
        }
        forces.ReleaseSharedList();
    }
    captures.Clear();
    return 1;
}

int LogEncirclingOccupation(const EncirclementTracker& tracker, int nForceId, int nAreaId, int nCount, int nHexId)
{
    (void)tracker;
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return 0;
    const CForceData* const pPlayer = pWorld->GetPlayerForce();
    const CDistrictData* const pDistrict = pWorld->GetPlayerMainDistrict();
    if (!IsValidRecord(pPlayer) || !IsValidRecord(pDistrict)) return 0;
    const int nRulerId = pPlayer->GetRulerId() > record_ids::kMaxPersonId ? 0 : pPlayer->GetRulerId();
    if (!IsValidRecord(pRoot->FindPerson(nRulerId)) || nForceId != pPlayer->GetId()) return 0;

    ClearMessageParams();
    SetMessageParamArea(nAreaId, 0);
    SetMessageParamNumber(nCount, 0);
    const std::string subject = FormatGameMessageText(kLogSubject);
    ClearMessageParams();
    SetMessageParamPerson(nRulerId, 0);
    const std::string body = FormatGameMessageText(kLogBody);
    AddGameLogRecord(kLogKind, pDistrict->GetId(), nHexId, true, pWorld->GetElapsedDays(), subject, body, nRulerId,
                     true, true, false);
    return 1;
}

void PreviewEncirclementThreats(EncirclementTracker& tracker)
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return;
    for (int nId = 0; nId <= record_ids::kMaxArea; ++nId) {
        if (CAreaData* const pArea = pRoot->GetArea(nId)) pArea->SetEncirclementThreat(0);
    }
    IMapOverlay& overlay = GetMapOverlay();
    if (overlay.HasAreaInfoPanels()) overlay.ClearAreaPanelEncirclementMarks();

    const int nPlayerForceId = pWorld->GetPlayerForceId();
    qlib::ptr_list<CForceData*> forces;
    pWorld->CollectListedForces(forces);
    for (const CForceData* const pForce : forces) {
        if (!MayOccupyByEncirclement(pForce)) continue;
        qlib::ptr_list<CAreaData*> candidates;
        CollectPreviewCandidates(*pForce, candidates);
        for (CAreaData* const pCandidate : candidates)
            PreviewCandidate(tracker, *pCandidate, pForce->GetId(), nPlayerForceId);
        candidates.ReleaseSharedList();
    }
    forces.ReleaseSharedList();
}
