// The district review, the hand-over of a district and the search for a new
// home foothold (CDistrictData::Reorganize, CDistrictData::HandOverTo,
// CPersonData::FindNewSeat).
//
// Whenever footholds or persons move, the districts they left or joined are
// reviewed: a district that still has cities and persons gets a fitting head
// and fresh governors, an emptied district is handed over to another
// district of its force, and a force left without cities or persons is
// eliminated. The review never creates districts.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/armies/HexRoutes.h"
#include "game/rules/forces/ForceElimination.h"
#include "game/rules/lists/RecordListSorts.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int kMainDistrictOrder = 1;
constexpr int kTargetDistrict = 8;
constexpr int kNoRoute = record_ids::kNoHex;

void ChooseGovernorAgain(CFootholdData* pFoothold)
{
    if (IsValidRecord(pFoothold)) pFoothold->SetGovernor(pFoothold->ChooseGovernor());
}

// The city and then each of its gates get their governor chosen again.
void ChooseGovernorsOfCity(CCityData& city)
{
    ChooseGovernorAgain(&city);
    qlib::ptr_list<CFootholdData*> gates;
    city.GetGates(gates);
    for (CFootholdData* const pGate : gates) ChooseGovernorAgain(pGate);
}

// A foothold left to nobody keeps no garrison and a quarter of its endurance.
void StripGarrison(CFootholdData& foothold)
{
    foothold.SetSoldiers(std::min(0, foothold.GetSoldierCap()));
    foothold.SetLimitedValue(0);
    foothold.SetMapObjectValue(foothold.GetDurabilityCap() / 4);
}

// Hex count of the route between the seats of two footholds; 48400 when
// there is none.
int RouteLength(const CFootholdData* pFrom, const CFootholdData* pTo)
{
    if (!IsValidRecord(pFrom) || !IsValidRecord(pTo)) return kNoRoute;
    qlib::ptr_list<CHexData*> route;
    int nCost = 0;
    if (!pFrom->BuildRouteToFoothold(pTo, route, nCost)) return kNoRoute;
    return static_cast<int>(route.Size());
}

// The nearest other district of the force by the route between the seats,
// ties by the lower order byte; null when the force has no other district.
CDistrictData* NearestOtherDistrict(CGorvData& root, const CDistrictData& district, int nForceId)
{
    const CFootholdData* const pSeat = district.GetSeatFoothold();
    CDistrictData* pBest = nullptr;
    int nBestLength = 0;
    for (CDistrictData* const pOther : root.GetDistrictList()) {
        if (!IsValidRecord(pOther) || pOther == &district || pOther->GetForceId() != nForceId) continue;
        const int nLength = RouteLength(pSeat, pOther->GetSeatFoothold());
        if (!pBest || nLength < nBestLength ||
            (nLength == nBestLength && pOther->GetKind() < pBest->GetKind())) {
            pBest = pOther;
            nBestLength = nLength;
        }
    }
    return pBest;
}

void PlaceAtHome(CPersonData& person)
{
    const int nHome = person.GetHomeFootholdId();
    if (nHome >= record_ids::kFirstGateFootholdId && nHome <= record_ids::kMaxFootholdId) {
        person.SetLocation(static_cast<int>(ELocationType::Gate), nHome - record_ids::kGateFootholdIdOffset);
    } else if (nHome >= 1 && nHome <= record_ids::kMaxCity) {
        person.SetLocation(static_cast<int>(ELocationType::City), nHome);
    }
}

} // namespace

int CDistrictData::Reorganize(CForceData* pDestroyer, int nForceFlag)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    if (!IsValidRecord(this) && !(IsActive() && nForceFlag != 0)) return 0;
    CForceData* const pForce = GetForceByIdByte(*this);
    // A force being eliminated is being taken apart on purpose; reviewing
    // its districts now would start its elimination a second time.
    if (pForce && IsForceBeingEliminated(pForce->GetId())) return 0;

    const int nForcePersons = pForce ? static_cast<int>(TakeRecords(pForce->GetPersonRange(0)).size()) : 0;
    if (!pForce || pForce->CountCities() == 0 || nForcePersons == 0) {
        if (pForce) pForce->Eliminate(pDestroyer, false);
        return 1;
    }

    std::vector<CPersonData*> persons = TakeRecords(GetPersonRange(0));
    if (CountCities() > 0 && !persons.empty()) {
        CPersonData* const pHead = pRoot->FindPerson(GetHead());
        const bool bHeadHere = pHead && pHead->GetDistrictId() == GetId();
        const bool bHeadFits = bHeadHere && (GetKind() == kMainDistrictOrder ||
                                             (pHead && pHead->HasStatus(person_status::kDistrictHead)));
        if (!bHeadFits) {
            if (pHead && pHead->HasStatus(person_status::kDistrictHead))
                pHead->SetStatus(person_status::kOfficer);
            qlib::ptr_list<CPersonData*> candidates;
            for (CPersonData* const pPerson : persons) candidates.AppendToSharedList(pPerson);
            SortRecordList(candidates, record_orders::ComparePersonsForHead);
            // A list pool that ran dry leaves the list empty: no new head.
            if (!candidates.IsEmpty()) {
                CPersonData* const pNewHead = *candidates.begin();
                SetHead(std::min(pNewHead->GetPersonId(), record_ids::kMaxPersonId));
                if (!pNewHead->HasStatus(person_status::kRuler))
                    pNewHead->SetStatus(person_status::kDistrictHead);
            }
        }
        for (CCityData* const pCity : TakeRecords(CDistrictCityIterator::RangeOf(*this))) {
            if (IsValidRecord(pCity)) ChooseGovernorsOfCity(*pCity);
        }
        return 1;
    }

    // Emptied: the district goes to another of its force. A force whose only
    // district this is has nowhere to hand it to, and a literal hand-over to
    // nobody would leave its cities ownerless: the district then stays as it
    // is until the next review.
    CDistrictData* pTarget = nullptr;
    if (IsHeadRuler()) {
        pTarget = NearestOtherDistrict(*pRoot, *this, pForce->GetId());
        if (pTarget) {
            HandOverTo(pTarget, false);
            pTarget->SetKind(kMainDistrictOrder);
        }
    } else {
        pTarget = pForce->GetMainDistrict();
        if (IsValidRecord(pTarget) && pTarget != this) HandOverTo(pTarget, false);
    }
    return 1;
}

int CDistrictData::HandOverTo(CDistrictData* pTarget, bool bKeep)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || GetId() == 0) return 0;
    const int nTargetId = pTarget ? pTarget->GetId() : 0;
    const bool bTargetValid = IsValidRecord(pTarget);

    if (CPersonData* const pHead = pRoot->FindPerson(GetHead()); IsValidRecord(pHead)) {
        if (pHead->IsServing() && !pHead->HasStatus(person_status::kRuler) &&
            !(bKeep && pHead->HasStatus(person_status::kGovernor)))
            pHead->SetStatus(person_status::kOfficer);
        if (!bKeep) ChooseGovernorAgain(pRoot->FindFoothold(pHead->GetHomeFootholdId()));
    }

    for (CPersonData* const pPerson : TakeRecords(GetPersonRange(4))) {
        if (pPerson->IsServing() || pPerson->HasStatus(person_status::kCaptive))
            pPerson->SetDistrictId(nTargetId);
    }

    for (CCityData* const pCity : TakeRecords(CDistrictCityIterator::RangeOf(*this))) {
        pCity->SetDistrictId(nTargetId);
        qlib::ptr_list<CFootholdData*> gates;
        pCity->GetGates(gates);
        if (!bTargetValid) {
            StripGarrison(*pCity);
            for (CFootholdData* const pGate : gates) {
                if (pGate) StripGarrison(*pGate);
            }
        }
        if (IsValidRecord(pCity)) ChooseGovernorAgain(pCity);
        for (CFootholdData* const pGate : gates) ChooseGovernorAgain(pGate);
    }

    std::vector<CCautionTroopsData*> cautions;
    for (CCautionTroopsData* const pCaution : pRoot->GetCautionTroopsList()) {
        if (IsValidRecord(pCaution) && pCaution->GetDistrictId() == GetId()) cautions.push_back(pCaution);
    }
    for (CCautionTroopsData* const pCaution : cautions) pRoot->RemoveCautionTroops(pCaution);

    GetWorldAi().OnDistrictHandedOver(GetId());

    CompleteDistrictTargets(kTargetDistrict, GetId());

    pRoot->RemoveDistrict(this);
    Reset();
    return 0;
}

int CPersonData::FindNewSeat()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 1;
    const bool bAway = IsAwayFromHome();
    CForceData* const pForce = GetForce();
    CDistrictData* const pDistrict = GetDistrict();
    const CFootholdData* const pHome = pRoot->FindFoothold(GetHomeFootholdId());
    const int nHomeId = GetHomeFootholdId();

    // The other cities of his district, with the length of the route to each.
    std::map<const CCityData*, int> routeLength;
    qlib::ptr_list<CCityData*> nearby;
    if (pDistrict) {
        for (CCityData* const pCity : TakeRecords(CDistrictCityIterator::RangeOf(*pDistrict))) {
            if (pCity->GetFootholdId() == nHomeId) continue;
            routeLength[pCity] =
                GetHexRouteLength(IsValidRecord(pHome) ? pHome->GetHex() : nullptr, pCity->GetHex());
            nearby.AppendToSharedList(pCity);
        }
    }

    CFootholdData* pSeat = nullptr;
    bool bReview = true;
    if (HasStatus(person_status::kRuler) && nearby.IsEmpty()) {
        // The ruler takes over the district with the lowest order that he
        // does not head. Without one his home stays as it is.
        bReview = false;
        CDistrictData* pTaken = nullptr;
        for (CDistrictData* const pOther : pRoot->GetDistrictList()) {
            if (!IsValidRecord(pOther) || !pForce || pOther->GetForceId() != pForce->GetId() ||
                pOther->IsHeadRuler())
                continue;
            if (!pTaken || pOther->GetKind() < pTaken->GetKind()) pTaken = pOther;
        }
        if (pTaken) {
            CFootholdData* const pTakenSeat = pTaken->GetSeatFoothold();
            CPersonData* const pOldHead = pTaken->GetLeaderPerson();
            if (pTakenSeat) SetHomeFootholdId(pTakenSeat->GetFootholdId());
            SetDistrictId(pTaken->GetId());
            if (pTakenSeat) pTakenSeat->SetGovernorId(GetPersonId());
            pTaken->SetHead(GetPersonId());
            pTaken->SetKind(kMainDistrictOrder);
            if (IsValidRecord(pOldHead) && pOldHead != this) pOldHead->SetStatus(person_status::kOfficer);
            if (pDistrict && pDistrict != pTaken) pDistrict->HandOverTo(pTaken, false);
        }
    } else if (!nearby.IsEmpty()) {
        SortRecordList(nearby, [&](const CCityData* pA, const CCityData* pB) {
            const CDistrictData* const pDistrictA = pA->GetDistrict();
            const CDistrictData* const pDistrictB = pB->GetDistrict();
            const bool bSeatA = pDistrictA && pDistrictA->GetSeatFoothold() == pA;
            const bool bSeatB = pDistrictB && pDistrictB->GetSeatFoothold() == pB;
            if (bSeatA != bSeatB) return bSeatA;
            if (routeLength[pA] != routeLength[pB]) return routeLength[pA] < routeLength[pB];
            return pA->GetFootholdId() < pB->GetFootholdId();
        });
        pSeat = *nearby.begin();
    } else if (pForce) {
        qlib::ptr_list<CCityData*> cities;
        for (CCityData* const pCity : TakeRecords(pForce->GetCityRange())) {
            if (pCity->GetFootholdId() != nHomeId) cities.AppendToSharedList(pCity);
        }
        const CFootholdData* const pRulerHome = pForce->GetRulerFoothold();
        const CCityData* const pRulerCity = pRulerHome ? pRulerHome->GetCity() : nullptr;
        SortRecordList(cities, [&](const CCityData* pA, const CCityData* pB) {
            if ((pA == pRulerCity) != (pB == pRulerCity)) return pA == pRulerCity;
            const CDistrictData* const pDistrictA = pA->GetDistrict();
            const CDistrictData* const pDistrictB = pB->GetDistrict();
            const bool bRulerA = pDistrictA && pDistrictA->IsHeadRuler();
            const bool bRulerB = pDistrictB && pDistrictB->IsHeadRuler();
            if (bRulerA || bRulerB) {
                if (bRulerA != bRulerB) return bRulerB;
                return pA->GetFootholdId() < pB->GetFootholdId();
            }
            const bool bSeatA = pDistrictA && pDistrictA->GetSeatFoothold() == pA;
            const bool bSeatB = pDistrictB && pDistrictB->GetSeatFoothold() == pB;
            if (bSeatA != bSeatB) return bSeatA;
            const int nOrderA = pDistrictA ? pDistrictA->GetKind() : 0;
            const int nOrderB = pDistrictB ? pDistrictB->GetKind() : 0;
            if (nOrderA != nOrderB) return nOrderA < nOrderB;
            return pA->GetFootholdId() < pB->GetFootholdId();
        });
        if (!cities.IsEmpty()) pSeat = *cities.begin();
    }

    if (bReview && IsValidRecord(pSeat)) {
        SetHomeFootholdId(pSeat->GetFootholdId());
        if (CDistrictData* const pSeatDistrict = pSeat->GetDistrict()) pSeatDistrict->Reorganize(nullptr, 0);
        if (pDistrict) pDistrict->Reorganize(nullptr, 0);
    }

    if (const CArmyUnitData* const pUnit = GetArmyUnit(true); IsValidRecord(pUnit)) {
        qlib::ptr_list<CPersonData*> captives;
        pUnit->CollectCaptivesInArmyUnit(captives);
        for (CPersonData* const pCaptive : captives) {
            if (pCaptive) pCaptive->SetHomeFootholdId(pUnit->GetHomeFootholdId());
        }
    }
    if (!bAway) PlaceAtHome(*this);
    return 1;
}
