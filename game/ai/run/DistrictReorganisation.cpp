#include "game/ai/run/DistrictReorganisation.h"

#include "game/ai/planning/DistrictOperations.h"
#include "game/ai/run/TurnSteps.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>

using namespace district_regroup;

namespace {

template <class T> bool Holds(const std::vector<T*>& list, const T* pRecord)
{
    return std::find(list.begin(), list.end(), pRecord) != list.end();
}

// The gates of the world's gate list whose city is the given one.
std::vector<CFootholdData*> GatesOf(const CGorvData& root, const CCityData& city)
{
    std::vector<CFootholdData*> gates;
    for (CGateData* const pGate : const_cast<CGorvData&>(root).GetGateList()) {
        if (IsValidRecord(pGate) && pGate->GetCity() == &city) gates.push_back(pGate);
    }
    return gates;
}

// The group's footholds: each city followed by its gates.
std::vector<CFootholdData*> GroupFootholds(const CGorvData& root, const std::vector<CCityData*>& cities)
{
    std::vector<CFootholdData*> footholds;
    for (CCityData* const pCity : cities) {
        if (!IsValidRecord(pCity)) continue;
        footholds.push_back(pCity);
        for (CFootholdData* const pGate : GatesOf(root, *pCity)) footholds.push_back(pGate);
    }
    return footholds;
}

std::vector<CPersonData*> GroupPersons(const std::vector<CFootholdData*>& footholds)
{
    std::vector<CPersonData*> persons;
    for (const CFootholdData* const pFoothold : footholds) {
        for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFoothold, 0)) {
            if (pPerson) persons.push_back(pPerson);
        }
    }
    return persons;
}

// The force's district of the number (the last one in district order); the
// main district for number 1.
CDistrictData* DistrictNumbered(const CForceData& force, int nNumber)
{
    if (nNumber == kRulerDistrictNumber) return force.GetMainDistrict();
    CDistrictData* pFound = nullptr;
    for (CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(force)) {
        if (pDistrict && pDistrict->GetKind() == nNumber) pFound = pDistrict;
    }
    return pFound;
}

std::vector<CCityData*> CitiesOf(const CDistrictData& district)
{
    std::vector<CCityData*> cities;
    for (CCityData* const pCity : CDistrictCityIterator::RangeOf(district)) {
        if (pCity) cities.push_back(pCity);
    }
    return cities;
}

void AppendMissing(std::vector<CCityData*>& group, const std::vector<CCityData*>& cities)
{
    for (CCityData* const pCity : cities) {
        if (!Holds(group, pCity)) group.push_back(pCity);
    }
}

// Every district but the main one is handed over to the main district, at
// most nine of them.
void MergeIntoMainDistrict(CForceData& force)
{
    if (force.CountDistricts() == 1) return;
    for (int nPass = 0; nPass < kMaxMerges && force.CountDistricts() > 1; ++nPass) {
        CDistrictData* const pMain = force.GetMainDistrict();
        CDistrictData* pOther = nullptr;
        for (CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(force)) {
            if (pDistrict && pDistrict != pMain) {
                pOther = pDistrict;
                break;
            }
        }
        if (!pOther) break;
        pOther->HandOverTo(pMain, false);
    }
}

// The group grown from its first city towards nWanted cities of the force,
// the processed cities left out.
std::vector<CCityData*> GrowGroup(CCityData& first, int nWanted, const std::vector<CCityData*>& processed)
{
    qlib::ptr_list<CFootholdData*> group;
    group.AppendToSharedList(&first);
    qlib::ptr_list<CFootholdData*> excluded;
    for (CCityData* const pCity : processed) excluded.AppendToSharedList(pCity);
    std::uint64_t nSize = group.Size();
    GrowFootholdGroup(group, nWanted, excluded);
    if (group.Size() > nSize) {
        for (int nPass = 0; nPass < kMaxGrowPasses && group.Size() != static_cast<std::uint64_t>(nWanted); ++nPass) {
            nSize = group.Size();
            GrowFootholdGroup(group, nWanted, excluded);
            if (group.Size() == nSize) break;
        }
    }
    std::vector<CCityData*> cities;
    for (CFootholdData* const pFoothold : group) {
        if (pFoothold && pFoothold->GetDataType() == DataTypeCode::City) cities.push_back(static_cast<CCityData*>(pFoothold));
    }
    return cities;
}

// The district of the last foothold of the force among those reachable
// from the city; null when none is.
CDistrictData* NeighbouringDistrict(const CForceData& force, const CCityData& city)
{
    qlib::ptr_list<CFootholdData*> reachable;
    city.GetReachableFootholds(reachable);
    CDistrictData* pDistrict = nullptr;
    for (const CFootholdData* const pFoothold : reachable) {
        if (pFoothold && pFoothold->GetForceId() == force.GetId()) pDistrict = pFoothold->GetDistrict();
    }
    return pDistrict;
}

} // namespace

void AssignCityGroupToDistrict(CForceData& force, const std::vector<CCityData*>& cities, int nNumber)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || force.CountDistricts() >= kMaxDistricts) return;
    const std::vector<CFootholdData*> footholds = GroupFootholds(*pRoot, cities);
    std::vector<CPersonData*> persons = GroupPersons(footholds);
    std::stable_sort(persons.begin(), persons.end(), [](const CPersonData* pA, const CPersonData* pB) {
        return pA->GetEffectiveAbilityTotal() > pB->GetEffectiveAbilityTotal();
    });
    CPersonData* const pRuler = force.GetRuler();
    CPersonData* const pBest = persons.empty() ? nullptr : persons.front();
    CPersonData* pHead = nNumber == kRulerDistrictNumber ? pRuler : pBest;
    if (nNumber != kRulerDistrictNumber && pBest && pBest == pRuler) pHead = nullptr;

    CDistrictData* const pDistrict = DistrictNumbered(force, nNumber);
    if (force.CountDistricts() >= nNumber && IsValidRecord(pDistrict)) {
        for (CFootholdData* const pFoothold : footholds) pFoothold->AssignToDistrict(pDistrict->GetId(), nullptr, false, true);
        CPersonData* const pPrevious = pRoot->FindPerson(pDistrict->GetHead());
        if (pHead) pDistrict->SetHead(std::min(pHead->GetPersonId(), record_ids::kMaxPersonId));
        if (pDistrict->GetKind() != kRulerDistrictNumber && pHead != pPrevious) {
            if (IsValidRecord(pHead)) pHead->SetStatus(person_status::kDistrictHead);
            if (IsValidRecord(pPrevious)) pPrevious->SetStatus(person_status::kOfficer);
            if (IsValidRecord(pHead)) ReassignFootholdGovernor(pRoot->FindFoothold(pHead->GetHomeFootholdId()));
            if (IsValidRecord(pPrevious)) ReassignFootholdGovernor(pRoot->FindFoothold(pPrevious->GetHomeFootholdId()));
        }
        return;
    }
    qlib::ptr_list<CFootholdData*> list;
    for (CFootholdData* const pFoothold : footholds) list.AppendToSharedList(pFoothold);
    force.CreateDistrict(pHead, list, true, -1);
}

int ReorganiseDistricts(CForceData& force)
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || !pWorld->IsNewYearPeriod()) return 0;
    const int nGroupSize = static_cast<int>(pRoot->GetCityList().Size()) / kCitiesPerGroupDivisor;
    bool bTooLarge = false;
    for (const CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(force))
        bTooLarge = bTooLarge || (pDistrict && pDistrict->CountCities() > nGroupSize);
    if (!bTooLarge || force.CountDistricts() == kMaxDistricts) return 0;

    MergeIntoMainDistrict(force);

    std::vector<CCityData*> forceCities;
    for (CCityData* const pCity : CForceCityIterator::RangeOf(force)) {
        if (pCity) forceCities.push_back(pCity);
    }
    std::vector<CCityData*> processed;
    int nNextNumber = 2;
    for (CCityData* const pCity : forceCities) {
        if (Holds(processed, pCity)) continue;
        processed.push_back(pCity);
        std::vector<CCityData*> group = GrowGroup(*pCity, nGroupSize, processed);
        AppendMissing(processed, group);

        const std::vector<CPersonData*> persons = GroupPersons(GroupFootholds(*pRoot, group));
        const CPersonData* const pRuler = force.GetRuler();
        const bool bRulerFound = pRuler && Holds(persons, pRuler);
        if (bRulerFound) {
            AssignCityGroupToDistrict(force, group, kRulerDistrictNumber);
            continue;
        }
        CDistrictData* const pNeighbouring = group.size() == 1 ? NeighbouringDistrict(force, *group.front()) : nullptr;
        if (persons.empty()) {
            // A group nobody could head stays with the ruler's district.
            if (const CDistrictData* const pMain = force.GetMainDistrict(); IsValidRecord(pMain))
                AppendMissing(group, CitiesOf(*pMain));
            AssignCityGroupToDistrict(force, group, kRulerDistrictNumber);
        } else if (IsValidRecord(pNeighbouring)) {
            // A lone city joins the district next to it.
            AppendMissing(group, CitiesOf(*pNeighbouring));
            AssignCityGroupToDistrict(force, group, pNeighbouring->GetKind());
        } else {
            AssignCityGroupToDistrict(force, group, nNextNumber++);
        }
    }
    return 1;
}

void ReorganiseForceDistricts(CForceData& force)
{
    ReorganiseDistricts(force);
}
