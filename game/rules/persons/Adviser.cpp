// The adviser of a district and the discovery hint.

#include "game/rules/persons/Adviser.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/random/Random.h"

namespace {

using namespace adviser;

// An item lying undiscovered in an area: holder kind 2, its area in the
// holder field beside the holder person.
constexpr int kItemLyingInArea = 2;

bool IsExcluded(const qlib::ptr_list<CPersonData*>* pExcluded, const CPersonData* pPerson)
{
    if (!pExcluded) return false;
    for (const CPersonData* const pOther : *pExcluded) {
        if (pOther == pPerson) return true;
    }
    return false;
}

CPersonData* Placeholder(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(nPersonId) : nullptr;
}

// The area an undiscovered person counts for: the area he stands in, or
// the area of the city or gate he stands in (as the person search counts
// him).
CAreaData* AreaOfPerson(const CGorvData& root, const CPersonData& person)
{
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    person.GetLocation(type, nIndex);
    switch (type) {
    case ELocationType::Area: return root.GetArea(nIndex);
    case ELocationType::City: return root.GetCity(nIndex)->GetArea();
    case ELocationType::Gate: return root.GetGate(nIndex)->GetArea();
    default: return nullptr;
    }
}

bool IsPlayerArea(const CAreaData* pArea, int nPlayerForce)
{
    return IsValidRecord(pArea) && pArea->GetForceId() == nPlayerForce;
}

bool Contains(const qlib::ptr_list<CAreaData*>& list, const CAreaData* pArea)
{
    for (const CAreaData* const pHeld : list) {
        if (pHeld == pArea) return true;
    }
    return false;
}

} // namespace

CPersonData* CollectForcePersons(const CDistrictData* pDistrict, const qlib::ptr_list<CPersonData*>* pExcluded)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    if (!IsValidRecord(pDistrict) || !pDistrict->IsPlayerDistrict()) return Placeholder(kNarratorId);
    const CForceData* const pForce = pRoot->GetForce(pDistrict->GetForceId());
    CPersonData* const pDesignated = pRoot->FindPerson(pForce->GetStrategist());
    if (IsValidRecord(pDesignated) && !IsExcluded(pExcluded, pDesignated)) return pDesignated;

    const CPersonData* const pRuler = pForce->GetRuler();
    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : CDistrictPersonIterator::RangeOf(*pDistrict, 0)) {
        if (pPerson->GetLocationType() == ELocationType::ArmyUnit) continue;
        if (pPerson->HasStatus(person_status::kRuler) || IsExcluded(pExcluded, pPerson)) continue;
        if (IsSeniorTo(pPerson, pRuler)) continue;
        candidates.AppendToSharedList(pPerson);
    }
    if (candidates.IsEmpty()) return Placeholder(kNobodyId);
    SortRecordList(candidates, record_orders::AdviserOrder);
    return *candidates.begin();
}

int GetAdviserId(const CDistrictData* pDistrict, const qlib::ptr_list<CPersonData*>* pExcluded)
{
    const CPersonData* const pAdviser = CollectForcePersons(pDistrict, pExcluded);
    return pAdviser ? pAdviser->GetPersonId() : kNarratorId;
}

CAreaData* ChooseHintArea(qlib::ptr_list<CAreaData*>& result, int& nPersonFlag, int& nItemFlag, int& nTreasureFlag)
{
    result.ClearSharedList();
    nPersonFlag = nItemFlag = nTreasureFlag = 0;
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return nullptr;
    const CForceData* const pForce = pWorld->GetPlayerForce();
    const CDistrictData* const pDistrict = pWorld->GetPlayerMainDistrict();
    if (!IsValidRecord(pForce) || !IsValidRecord(pDistrict)) return nullptr;
    const int nAdviser = GetAdviserId(pDistrict);
    const int nPlayer = pForce->GetId();

    qlib::ptr_list<CAreaData*> persons;
    qlib::ptr_list<CAreaData*> items;
    qlib::ptr_list<CAreaData*> gems;
    const auto Add = [&result](qlib::ptr_list<CAreaData*>& kind, CAreaData* pArea) {
        AppendUniqueRecord(pArea, result);
        AppendUniqueRecord(pArea, kind);
    };
    for (const CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson || !pPerson->HasStatus(person_status::kAppearedWithoutForce)) continue;
        CAreaData* const pArea = AreaOfPerson(*pRoot, *pPerson);
        if (IsPlayerArea(pArea, nPlayer)) Add(persons, pArea);
    }
    for (int nItem = 1; nItem <= record_ids::kMaxItem; ++nItem) {
        const CItemData* const pItem = pRoot->GetItem(nItem);
        if (!pItem || pItem->GetHolderKind() != kItemLyingInArea) continue;
        CAreaData* const pArea = pRoot->GetArea(pItem->GetHolderArmyUnit());
        if (IsPlayerArea(pArea, nPlayer)) Add(items, pArea);
    }
    for (int nGem = 1; nGem <= record_ids::kMaxGem; ++nGem) {
        const CGemData* const pGem = pRoot->GetGem(nGem);
        if (!pGem) continue;
        for (int nSlot = 0; nSlot < CGemData::kSlotCount; ++nSlot) {
            CAreaData* const pArea = pRoot->GetArea(pGem->GetArea(nSlot));
            if (pGem->GetArea(nSlot) != 0 && pGem->GetLevel(nSlot) != 0 && IsPlayerArea(pArea, nPlayer))
                Add(gems, pArea);
        }
    }
    if (result.IsEmpty()) return nullptr;
    const int nPick = RandomBelowSeeded(static_cast<std::int32_t>(result.Size()), 1, nAdviser, 0, 0, 0);
    int nIndex = 0;
    for (CAreaData* const pArea : result) {
        if (nIndex++ != nPick) continue;
        if (Contains(persons, pArea)) {
            nPersonFlag = 1;
        } else if (Contains(items, pArea)) {
            nItemFlag = 1;
        } else if (Contains(gems, pArea)) {
            nTreasureFlag = 1;
        }
        return pArea;
    }
    return nullptr;
}
