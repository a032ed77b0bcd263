#include "game/rules/forces/FootholdTransfer.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/HexRoutes.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/MapObjects.h"
#include "game/rules/persons/EmperorCity.h"

#include <algorithm>
#include <vector>

namespace {

using namespace foothold_transfer;
using record_ids::kNoHex;

constexpr int kMainDistrictOrder = 1;
constexpr int kPassableFacilityKind = 4;
constexpr int kNoAttackSlot = 0;
constexpr int kLockedTargetSlot = 2;
constexpr int kNoStatusTarget = 255;
constexpr int kCityFlagBit0 = 0x01;
constexpr int kCityFlagBit1 = 0x02;
constexpr int kCharmAbility = 4;

bool IsCity(const CFootholdData& foothold)
{
    return foothold.GetFootholdId() >= 1 && foothold.GetFootholdId() <= record_ids::kMaxCity;
}

bool IsGateArea(const CAreaData& area)
{
    const CHexData* const pHex = area.GetRecordSecondHex();
    return pHex && pHex->GetTerrainId() == kGateTerrain;
}

// A hex stops burning (its marker effect goes with the time).
void StopBurning(CHexData* pHex)
{
    if (IsValidRecord(pHex)) pHex->SetConditionTime(0);
}

void SetPersonsDistrict(const CFootholdData& foothold, int nDistrictId)
{
    for (CPersonData* const pPerson : TakeRecords(CFootholdPersonIterator::RangeOf(foothold, 0)))
        pPerson->SetDistrictId(nDistrictId);
}

bool IsGovernedByRuler(const CFootholdData& foothold)
{
    const CPersonData* const pGovernor = foothold.GetGovernor();
    return IsValidRecord(pGovernor) && pGovernor->HasStatus(person_status::kRuler);
}

// A gate's area that stays with the taking force and whose home is the
// taken city: the gate's persons (and, when a ruler governs it, the gate
// itself) end in the district of the area's current city.
void FollowAreaCity(CGorvData& root, CGateData& gate, const CAreaData& area)
{
    const CCityData* const pCity = root.GetCity(area.GetCityId());
    const int nDistrictId = IsValidRecord(pCity) ? pCity->GetDistrictId() : 0;
    if (IsGovernedByRuler(gate)) {
        gate.AssignToDistrict(nDistrictId, nullptr, false, true);
    } else {
        SetPersonsDistrict(gate, nDistrictId);
    }
}

// A gate's area held by another force and attached to the taken city is
// attached to the best city of its own force around the gate.
void ReattachGateArea(CGorvData& root, CGateData& gate, CAreaData& area)
{
    const int nAreaForce = area.GetForceId();
    qlib::ptr_list<CFootholdData*> reachable;
    gate.GetReachableFootholds(reachable);
    qlib::ptr_list<CFootholdData*> candidates;
    for (CFootholdData* const pFoothold : reachable) {
        if (IsValidRecord(pFoothold) && pFoothold->GetForceId() == nAreaForce)
            candidates.AppendToSharedList(pFoothold);
    }
    if (candidates.IsEmpty()) {
        for (CCityData* const pCity : root.GetCityList()) {
            if (IsValidRecord(pCity) && pCity->GetForceId() == nAreaForce)
                candidates.AppendToSharedList(pCity);
        }
    }
    if (candidates.IsEmpty()) return;
    const int nGateDistrict = gate.GetDistrictId();
    const CHexData* const pGateHex = gate.GetHex();
    SortRecordList(candidates, [&](const CFootholdData* pA, const CFootholdData* pB) {
        const bool bSameA = pA->GetDistrictId() == nGateDistrict;
        const bool bSameB = pB->GetDistrictId() == nGateDistrict;
        if (bSameA != bSameB) return bSameA;
        const int nLengthA = GetHexRouteLength(pGateHex, pA->GetHex());
        const int nLengthB = GetHexRouteLength(pGateHex, pB->GetHex());
        if (nLengthA != nLengthB) return nLengthA < nLengthB;
        const CDistrictData* const pDistrictA = pA->GetDistrict();
        const CDistrictData* const pDistrictB = pB->GetDistrict();
        const bool bRulerA = pDistrictA && pDistrictA->IsHeadRuler();
        const bool bRulerB = pDistrictB && pDistrictB->IsHeadRuler();
        if (bRulerA != bRulerB) return bRulerA;
        return pA->GetFootholdId() < pB->GetFootholdId();
    });
    CFootholdData* const pChosen = *candidates.begin();
    const CCityData* const pPrevious = root.GetCity(area.GetCityId());
    const int nPreviousDistrict = IsValidRecord(pPrevious) ? pPrevious->GetDistrictId() : 0;
    area.SetCityId(pChosen->GetFootholdId());
    if (pChosen->GetDistrictId() == nPreviousDistrict) return;
    if (IsGovernedByRuler(gate)) {
        const CForceData* const pForce = gate.GetForce();
        const CDistrictData* const pMain = pForce ? pForce->GetMainDistrict() : nullptr;
        if (pMain) pChosen->AssignToDistrict(pMain->GetId(), nullptr, false, true);
    } else {
        SetPersonsDistrict(gate, pChosen->GetDistrictId());
    }
}

bool LiesInAreas(const CObjectData& object, const std::vector<CAreaData*>& areas)
{
    const CGorvData* const pRoot = GetGorvData();
    const CHexData* const pHex = pRoot ? pRoot->GetHex(object.GetHexId()) : nullptr;
    if (!pHex || object.GetHexId() > record_ids::kMaxHex) return false;
    for (const CAreaData* const pArea : areas) {
        if (pArea->GetId() == pHex->GetAreaId()) return true;
    }
    return false;
}

} // namespace

int TransferFootholdToDistrict(CFootholdData* pFoothold, int nDistrictId, CPersonData* pPerson,
                               bool bFullRings, bool bKeepDistricts, bool bSkipReview, bool bMovePersons)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pFoothold)) return 0;
    CFootholdData& foothold = *pFoothold;
    CDistrictData* const pDistrict = pRoot->GetDistrict(nDistrictId);
    const int nForceId = std::min(pDistrict ? pDistrict->GetForceId() : 0, record_ids::kMaxForce);
    CObjectData* const pObject = foothold.GetObject();
    if (!IsValidRecord(pObject)) return 0;

    const int nOldForceId = foothold.GetForceId();
    const bool bWasOwnerless = nOldForceId == 0;
    CForceData* const pOldForce = pRoot->GetForce(nOldForceId);
    CDistrictData* const pOldDistrict = foothold.GetDistrict();
    const bool bForceChanged = nForceId != nOldForceId;
    const bool bCity = IsCity(foothold);
    const bool bPerson = IsValidRecord(pPerson);
    const int nFootholdId = foothold.GetFootholdId();

    // The areas that go with the city: its home areas whose hexes the new
    // force holds, and the areas attached to it that its old force holds.
    std::vector<CAreaData*> areas;
    if (bCity) {
        for (CAreaData* const pArea : pRoot->GetAreaList()) {
            if (!pArea || pArea->GetHomeCity() == 0) continue;
            const bool bHome =
                pArea->GetHomeCity() == nFootholdId && nForceId >= 1 && pArea->GetForceId() == nForceId;
            const bool bAttached = pArea->GetCityId() == nFootholdId && pArea->GetForceId() == nOldForceId;
            if (bHome || bAttached) areas.push_back(pArea);
        }
    }

    foothold.AssignToDistrict(nDistrictId, pPerson, bSkipReview, bMovePersons);
    pObject->SetForceId(nForceId);
    for (CHexData* const pHex : TakeRecords(foothold.GetHexList())) {
        ChangeFootholdOwnerWithEffect(pHex, nForceId, 0, true, true);
        pHex->SetForceId(nForceId);
    }

    // Endurance: an officer taking over keeps what is left, at least a
    // quarter; without one a quarter is all that stands.
    const int nMaxEndurance = foothold.GetDurabilityCap();
    const int nQuarter = std::clamp(nMaxEndurance / 4, 0, CObjectData::kMaxDurability);
    pObject->SetDurability(bPerson ? std::max(pObject->GetDurability(), nQuarter) : nQuarter);
    if (bCity && pObject->GetDurability() >= nMaxEndurance) foothold.SetMapObjectValue(nMaxEndurance);

    if (bPerson) {
        if (foothold.GetFood() < kTakeOverSecondStock) foothold.SetFood(kTakeOverSecondStock);
    } else {
        foothold.SetSoldiers(std::min(0, foothold.GetSoldierCap()));
        foothold.SetLimitedValue(0);
    }

    if (bCity) {
        CCityData& city = static_cast<CCityData&>(foothold);
        city.SetFirstPostHolder(0);
        city.SetSecondPostHolder(0);
        city.SetFirstPostCounter(0);
        for (CAreaData* const pArea : TakeRecords(CCityAreaIterator::RangeOf(city))) pArea->ClearAssignment();
    } else if (CAreaData* const pArea = foothold.GetArea(); IsValidRecord(pArea)) {
        pArea->SetPerson(0);
    }

    CForceData* const pForce = pRoot->GetForce(nForceId);
    const bool bReviewOld = !bKeepDistricts && !bSkipReview;
    if (bReviewOld && pOldDistrict) pOldDistrict->Reorganize(pForce, 0);
    if (pDistrict) pDistrict->Reorganize(pForce, 0);
    if (bReviewOld) {
        for (CArmyUnitData* const pUnit : TakeRecords(CFootholdArmyUnitIterator::RangeOf(foothold)))
            pUnit->RebaseAfterFootholdLoss();
    }
    if (bForceChanged && IsValidRecord(pForce)) pForce->ClampFootholdValues();

    ClaimHexesInArea(foothold.GetHexId(), nForceId, bFullRings ? kFullRings : kRings);
    for (CHexData* const pHex : TakeRecords(foothold.GetHexList())) pHex->SetForceId(nForceId);

    const int nAreaRings = ComputeAreaClaimRings(pDistrict, pForce);
    for (CAreaData* const pArea : areas) {
        if (!IsGateArea(*pArea)) {
            pArea->SetCityId(nFootholdId);
            if (!bWasOwnerless) ClaimHexesInArea(pArea->GetCentreHexId(), nForceId, nAreaRings);
            continue;
        }
        CHexData* const pAreaHex = pArea->GetRecordSecondHex();
        CGateData* const pGate = pAreaHex ? pAreaHex->GetGate() : nullptr;
        if (!IsValidRecord(pGate)) continue;
        if (pGate->GetForceId() == 0) pArea->SetCityId(0);
        if (pArea->GetForceId() == nForceId && pArea->GetHomeCity() == nFootholdId) {
            FollowAreaCity(*pRoot, *pGate, *pArea);
        } else if (pArea->GetForceId() != nForceId && pArea->GetCityId() == nFootholdId) {
            ReattachGateArea(*pRoot, *pGate, *pArea);
        }
    }

    // The passable facilities of another force in the city's areas go.
    std::vector<CObjectData*> strays;
    for (CObjectData* const pStray : pRoot->GetMapObjectList()) {
        if (!IsValidRecord(pStray) || IsInSecondObjectList(pStray) || pStray->GetForceId() == nForceId)
            continue;
        const CFacilityData* const pFacility = pStray->GetFacility();
        if (IsValidRecord(pFacility) && pFacility->GetKind() == kPassableFacilityKind &&
            LiesInAreas(*pStray, areas))
            strays.push_back(pStray);
    }
    for (CObjectData* const pStray : strays) DestroyMapFacility(pStray, nullptr);

    foothold.SetStatus(kNoAttackSlot, 0);
    foothold.SetStatus(kLockedTargetSlot, 0);
    foothold.SetStatusTarget(kNoStatusTarget, 0);

    if (nForceId >= 1 && IsValidRecord(pForce) && bCity && bForceChanged)
        ResolveEmperorCityCaptured(&foothold, bKeepDistricts ? pOldForce : nullptr);

    for (CDistrictData* const pTargeting : pRoot->GetDistrictList()) {
        if (pTargeting && pTargeting->TargetsFoothold(nFootholdId)) pTargeting->CompleteTarget();
    }
    if (bCity) {
        CCityData& city = static_cast<CCityData&>(foothold);
        city.SetCityFlags(city.GetCityFlags() & ~kCityFlagBit1);
    }
    return 1;
}

int CFootholdData::AssignToDistrict(int nDistrictId, CPersonData* pPerson, bool bSkipReview,
                                    bool bMovePersons)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    const bool bValidId = nDistrictId >= 1 && nDistrictId <= record_ids::kMaxDistrict;
    const CDistrictData* const pDistrict = pRoot->GetDistrict(bValidId ? nDistrictId : 0);
    CForceData* const pForce = GetForceByIdByte(*pDistrict);
    CAreaData* const pArea = GetArea();
    const CCityData* const pHomeCity = pRoot->GetCity(IsValidRecord(pArea) ? pArea->GetHomeCity() : 0);
    CDistrictData* const pOldDistrict = GetDistrict();
    const bool bCity = IsCity(*this);

    if (!bValidId) {
        SetGovernorId(0);
        if (bCity) {
            SetDistrictId(0);
        } else if (IsValidRecord(pArea)) {
            pArea->SetCityId(0);
        }
    } else {
        if (bCity) {
            SetDistrictId(nDistrictId);
        } else if (IsValidRecord(pArea)) {
            if (IsValidRecord(pHomeCity) && pHomeCity->GetDistrictId() == nDistrictId) {
                pArea->SetCityId(pHomeCity->GetFootholdId());
            } else if (IsValidRecord(pPerson)) {
                const CFootholdData* const pPersonHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
                const CFootholdData* const pCity = pPersonHome && IsCity(*pPersonHome)
                                                       ? pPersonHome
                                                       : (pPersonHome ? pPersonHome->GetCity() : nullptr);
                const int nCityId = pCity ? pCity->GetFootholdId() : 0;
                if (nCityId >= 1 && nCityId <= record_ids::kMaxCity) pArea->SetCityId(nCityId);
            }
        }
        if (bMovePersons) {
            CWorldData* const pWorld = pRoot->GetWorldState();
            for (CPersonData* const pMoved : TakeRecords(CFootholdPersonIterator::RangeOf(*this, 0))) {
                pMoved->SetDistrictId(nDistrictId);
                // The entry is emptied where it stands; the list is not packed.
                for (int n = 0; pWorld && n < CWorldData::kListedPersonSlots; ++n) {
                    if (pWorld->GetListedPersonId(n) == pMoved->GetPersonId())
                        pWorld->SetListedPerson(n, 0, 0);
                }
            }
        }
    }

    if (bCity && pDistrict->GetKind() == kMainDistrictOrder) {
        if (bSkipReview) return 1;
        // The gates of the city's areas that the main district holds
        // through another city come back to this one.
        for (CGateData* const pGate : pRoot->GetGateList()) {
            if (!IsValidRecord(pGate)) continue;
            CAreaData* const pGateArea = pGate->GetArea();
            if (!IsValidRecord(pGateArea) || pGateArea->GetHomeCity() != GetFootholdId()) continue;
            if (pGate->GetDistrictId() != nDistrictId || pGate->GetCity() == this) continue;
            pGateArea->SetCityId(GetFootholdId());
        }
    } else if (bSkipReview) {
        return 1;
    }
    if (pOldDistrict) pOldDistrict->Reorganize(pForce, 0);
    return 1;
}

int AbandonFoothold(CFootholdData* pFoothold, bool bReviewDistrict)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pFoothold) || pFoothold->GetForceId() == 0) return 0;
    CFootholdData& foothold = *pFoothold;
    CDistrictData* const pOldDistrict = foothold.GetDistrict();
    CObjectData* const pObject = foothold.GetObject();
    const bool bCity = IsCity(foothold);

    qlib::ptr_list<CPersonData*> captives;
    foothold.CollectCaptives(captives);
    for (CPersonData* const pCaptive : TakeRecords(captives)) pCaptive->ReturnToForceSeat();

    if (bCity) foothold.SetDistrictId(0);
    if (pObject) pObject->SetForceId(0);
    foothold.SetSoldiers(std::min(0, foothold.GetSoldierCap()));
    foothold.SetLimitedValue(0);
    if (CPersonData* const pGovernor = foothold.GetGovernor();
        IsValidRecord(pGovernor) && pGovernor->HasStatus(person_status::kGovernor))
        pGovernor->SetStatus(person_status::kOfficer);
    foothold.SetGovernorId(0);
    if (bCity) {
        CCityData& city = static_cast<CCityData&>(foothold);
        city.SetFirstPostHolder(0);
        city.SetSecondPostHolder(0);
        city.SetCityFlags(city.GetCityFlags() & ~kCityFlagBit0);
    }
    for (CHexData* const pHex : TakeRecords(foothold.GetHexList())) StopBurning(pHex);

    if (bReviewDistrict && pOldDistrict) pOldDistrict->Reorganize(nullptr, 0);

    if (bCity) {
        for (CAreaData* const pArea : pRoot->GetAreaList()) {
            if (!pArea || pArea->GetCityId() != foothold.GetFootholdId() || IsGateArea(*pArea)) continue;
            ChangeFootholdOwnerWithEffect(pArea->GetRecordSecondHex(), 0, 0, true, true);
        }
    }

    const int nCentre = foothold.GetHexId();
    const CHexData* const pCentre = pRoot->GetHex(nCentre);
    const int nAreaId = nCentre <= record_ids::kMaxHex && pCentre ? pCentre->GetAreaId() : -1;
    for (int nRing = 1; nRing <= kFullRings && nCentre <= record_ids::kMaxHex; ++nRing) {
        qlib::ptr_list<CHexData*> hexes;
        CollectHexesInRange(nCentre, nRing, hexes);
        for (CHexData* const pHex : hexes) {
            StopBurning(pHex);
            if (!pHex || pHex->GetAreaId() != nAreaId || pHex->GetForceId() == 0) continue;
            if (IsHexPassable(pHex, true, 0, false)) ChangeFootholdOwnerWithEffect(pHex, 0, 0, true, true);
        }
    }
    for (CHexData* const pHex : TakeRecords(foothold.GetHexList())) pHex->SetForceId(0);
    return 1;
}

void ClaimHexesInArea(int nCentreHexId, int nForceId, int nRings)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nCentreHexId < 0 || nCentreHexId > record_ids::kMaxHex) return;
    CHexData* const pCentre = pRoot->GetHex(nCentreHexId);
    const int nAreaId = pCentre->GetAreaId();
    for (int nRing = 0; nRing <= nRings; ++nRing) {
        qlib::ptr_list<CHexData*> hexes;
        if (nRing == 0) {
            hexes.AppendToSharedList(pCentre);
        } else {
            CollectHexesInRange(nCentreHexId, nRing, hexes);
        }
        for (CHexData* const pHex : hexes) {
            StopBurning(pHex);
            if (!pHex || pHex->GetAreaId() != nAreaId || pHex->GetForceId() == nForceId) continue;
            // Passable terrain, no army unit, and no object but a passable
            // facility or a gate's own hex of a force the claimer is not
            // hostile to.
            if (IsHexPassable(pHex, true, nForceId, false))
                ChangeFootholdOwnerWithEffect(pHex, nForceId, 0, true, true);
        }
    }
}

int CArmyUnitData::RebaseAfterFootholdLoss()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 0;
    CDistrictData* const pDistrict = GetLeaderDistrict();
    CPersonData* const pLeader = GetLeaderPerson();
    if (!pDistrict || !pDistrict->IsActive() || !pLeader) return 0;
    const CFootholdData* const pHome = pRoot->FindFoothold(pLeader->GetHomeFootholdId());
    const CFootholdData* const pExcluded =
        pHome && pHome->GetForceId() != pDistrict->GetForceId() ? pHome : nullptr;
    const int nCity = ChooseDistrictCityForBase(pDistrict, pExcluded);
    if (nCity == 0 || nCity > record_ids::kMaxFootholdId) {
        AnnihilateArmyUnit(this, nullptr, nullptr, 0, annihilation::kCauseSilent);
        return 1;
    }
    pLeader->SetHomeFoothold(static_cast<int>(ELocationType::City), nCity);
    qlib::ptr_list<CPersonData*> captives;
    CollectCaptivesInArmyUnit(captives);
    for (CPersonData* const pCaptive : captives) {
        if (pCaptive) pCaptive->SetHomeFoothold(static_cast<int>(ELocationType::City), nCity);
    }
    return 1;
}

int ChooseDistrictCityForBase(const CDistrictData* pDistrict, const CFootholdData* pExcluded)
{
    if (!IsValidRecord(pDistrict) || !pDistrict->IsActive()) return 0;
    const bool bExcludedHere = IsValidRecord(pExcluded) && pExcluded->GetDistrictId() == pDistrict->GetId();
    if (pDistrict->CountCities() < (bExcludedHere ? 2 : 1)) return 0;
    qlib::ptr_list<CCityData*> cities;
    for (CCityData* const pCity : TakeRecords(CDistrictCityIterator::RangeOf(*pDistrict))) {
        if (pCity != pExcluded) cities.AppendToSharedList(pCity);
    }
    if (cities.IsEmpty()) return 0;
    const auto Length = [pExcluded](const CCityData* pCity) {
        if (!IsValidRecord(pExcluded)) return kNoHex;
        qlib::ptr_list<CHexData*> route;
        int nCost = 0;
        if (!pExcluded->BuildRouteToFoothold(pCity, route, nCost)) return kNoHex;
        return static_cast<int>(route.Size());
    };
    SortRecordList(cities, [&](const CCityData* pA, const CCityData* pB) {
        const int nLengthA = Length(pA);
        const int nLengthB = Length(pB);
        if (nLengthA != nLengthB) return nLengthA < nLengthB;
        return pA->GetFootholdId() < pB->GetFootholdId();
    });
    return (*cities.begin())->GetFootholdId();
}

int ComputeAreaClaimRings(const CDistrictData* pDistrict, const CForceData* pForce)
{
    if (!IsValidRecord(pDistrict) || !IsValidRecord(pForce)) return 1;
    const CRankData* const pRank = pForce->GetRank();
    const int nGrade = pRank ? pRank->GetGrade() : 0;
    const CPersonData* const pHead = pDistrict->GetLeaderPerson();
    const int nCharm = pHead ? pHead->GetEffectiveAbility(kCharmAbility) : 0;
    const int nExcess = std::max(0, nCharm - 42);
    return std::min(kMaxAreaRings, (10 - nGrade) / 9 + nExcess * nExcess / 1400);
}

CHexOwnerRecord& GetHexOwnerRecord()
{
    static CHexOwnerRecord record;
    return record;
}

int ReplayRecordedHexOwners()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (const auto& [nHexId, nForceId] : GetHexOwnerRecord().GetEntries()) {
        if (nHexId < 0 || nHexId > record_ids::kMaxHex) continue;
        CHexData* const pHex = pRoot->GetHex(nHexId);
        pHex->SetForceId(0);
        ChangeFootholdOwnerWithEffect(pHex, nForceId, 0, true, true);
    }
    return 1;
}
