#include "game/ai/nodes/district/DistrictCautionNodes.h"

#include "game/ai/nodes/district/DistrictRecordReads.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"

#include <algorithm>
#include <vector>

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using namespace district_reads;

namespace {

// The pools of the two caution kinds; record 0 is never used.
constexpr int kCautionArmyRecords = 1001;
constexpr int kCautionTroopsRecords = 501;
// Orders of a unit returning to its home city or gate: it no longer
// threatens anything.
constexpr int kReturnToCityOrder = 11;
constexpr int kReturnToGateOrder = 12;

// A foothold id as a caution record keeps it: ids past the last gate read
// as the last gate.
int StoredFootholdId(const CFootholdData& foothold)
{
    return std::min(foothold.GetFootholdId(), record_ids::kMaxFootholdId);
}

template <class T> bool Holds(const qlib::ptr_list<T>& list, const void* pElement)
{
    return std::find(list.begin(), list.end(), pElement) != list.end();
}

// The caution troops entries of a pointer list; a null element or one of
// another kind is passed over.
std::vector<CCautionTroopsData*> EntriesOf(const HeapPointerList& list)
{
    std::vector<CCautionTroopsData*> entries;
    for (void* const pElement : list) {
        if (CCautionTroopsData* const pEntry = RecordOf<CCautionTroopsData>(pElement))
            entries.push_back(pEntry);
    }
    return entries;
}

CCautionArmyUnitData* FirstFreeCautionArmyRecord(CGorvData& root)
{
    for (int n = 1; n < kCautionArmyRecords; ++n) {
        CCautionArmyUnitData* const pRecord = root.GetCautionArmyUnit(n);
        // A record the world still lists is not free, even when cleared.
        if (pRecord && !pRecord->IsValid() && !Holds(root.GetCautionArmyUnitList(), pRecord)) return pRecord;
    }
    return nullptr;
}

CCautionTroopsData* FirstFreeCautionTroopsRecord(CGorvData& root)
{
    for (int n = 1; n < kCautionTroopsRecords; ++n) {
        CCautionTroopsData* const pRecord = root.GetCautionTroops(n);
        if (pRecord && !pRecord->IsValid()) return pRecord;
    }
    return nullptr;
}

// The smallest positive number no entry of the list carries.
int FreeEntryNumber(const std::vector<CCautionTroopsData*>& entries)
{
    int nNumber = 1;
    while (std::any_of(entries.begin(), entries.end(), [nNumber](const CCautionTroopsData* pEntry) {
        return pEntry->GetNumber() == nNumber;
    }))
        ++nNumber;
    return nNumber;
}

bool StillThreatens(const CArmyUnitData* pUnit)
{
    if (!IsValidRecord(pUnit)) return false;
    const int nOrder = pUnit->GetOrderKind();
    return nOrder != kReturnToCityOrder && nOrder != kReturnToGateOrder;
}

} // namespace

BehaviorTreeStatus CCautionArmyAddUniqueNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    CArmyUnitData* pUnit = nullptr;
    CFootholdData* pFoothold = nullptr;
    if (!ReadRecord(pInstance, KeyParam(0), pUnit) || !ReadRecord(pInstance, KeyParam(1), pFoothold))
        return kBehaviorTreeFailure;
    if (!IsValidRecord(pUnit) || !pFoothold || IsArmyUnitAtHomeFoothold(pUnit) ||
        pFoothold->GetForceId() == 0)
        return kBehaviorTreeFailure;
    auto* const pList = DistrictList(pInstance, 2, kHeapListCautionArmyUnits);
    CGorvData* const pRoot = GetGorvData();
    if (!pList || !pRoot) return kBehaviorTreeFailure;
    const int nUnitId = pUnit->GetId();
    for (void* const pElement : *pList) {
        const auto* const pEntry = RecordOf<CCautionArmyUnitData>(pElement);
        if (pEntry && pEntry->GetArmyUnitId() == nUnitId) return kBehaviorTreeSuccess;
    }
    // The force is tested before a record is taken: a record filled and then
    // refused would stay in the world list, cleared, and be taken as free
    // (and refused as listed) by every later add.
    if (district_frame::ForceIdOf(pInstance, pAgent) != pFoothold->GetForceId()) return kBehaviorTreeFailure;
    CCautionArmyUnitData* const pRecord = FirstFreeCautionArmyRecord(*pRoot);
    if (!pRecord) return kBehaviorTreeFailure;
    pRecord->SetArmyUnitId(std::clamp(nUnitId, 0, record_ids::kMaxArmyUnit));
    pRecord->SetFootholdId(StoredFootholdId(*pFoothold));
    if (!pRoot->AddCautionArmyUnit(pRecord)) {
        pRecord->Reset();
        return kBehaviorTreeFailure;
    }
    pList->AppendToSharedList(pRecord);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionArmyRemoveNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CArmyUnitData* pUnit = nullptr;
    if (!ReadRecord(pInstance, KeyParam(0), pUnit) || !pUnit) return kBehaviorTreeFailure;
    auto* const pList =
        static_cast<HeapPointerList*>(FindHeapList(KeyParam(1), kHeapListCautionArmyUnits, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    const int nUnitId = pUnit->GetId();
    std::vector<void*> kept;
    for (void* const pElement : *pList) {
        const auto* const pEntry = RecordOf<CCautionArmyUnitData>(pElement);
        if (!pEntry || pEntry->GetArmyUnitId() != nUnitId) kept.push_back(pElement);
    }
    pList->ClearSharedList();
    for (void* const pElement : kept) pList->AppendToSharedList(pElement);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionFootholdAddUniqueNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CFootholdData* pFoothold = nullptr;
    if (!ReadRecord(pInstance, KeyParam(0), pFoothold) || !pFoothold) return kBehaviorTreeFailure;
    auto* const pList = DistrictList(pInstance, 1, kHeapListFootholds);
    if (!pList) return kBehaviorTreeFailure;
    if (!FindListElement(*pList, pFoothold)) pList->AppendToSharedList(pFoothold);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionFootholdRemoveNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CFootholdData* pFoothold = nullptr;
    if (!ReadRecord(pInstance, KeyParam(0), pFoothold)) return kBehaviorTreeFailure;
    auto* const pList =
        static_cast<HeapPointerList*>(FindHeapList(KeyParam(1), kHeapListFootholds, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    RemoveFirstListElement(*pList, pFoothold);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionTroopsAddNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CCautionTroopsData* const pEntry = ValidRecord<CCautionTroopsData>(pInstance, KeyParam(0));
    CArmyUnitData* const pUnit = ValidRecord<CArmyUnitData>(pInstance, KeyParam(1));
    if (!pEntry || !pUnit) return kBehaviorTreeFailure;
    if (!Holds(pEntry->GetArmyUnits(), pUnit)) pEntry->GetArmyUnits().AppendToSharedList(pUnit);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionTroopsClearNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CCautionTroopsData* pEntry = nullptr;
    if (!ReadRecord(pInstance, KeyParam(0), pEntry)) return kBehaviorTreeFailure;
    if (CGorvData* const pRoot = GetGorvData(); pRoot && pEntry) pRoot->RemoveCautionTroops(pEntry);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionTroopsListAddNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    auto* const pList = DistrictList(pInstance, 0, kHeapListCautionTroops);
    const auto* const pUnits =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(1), kHeapListArmyUnits, pInstance));
    CGorvData* const pRoot = GetGorvData();
    if (!pList || !pUnits || !pRoot) return kBehaviorTreeFailure;
    CCautionTroopsData* const pRecord = FirstFreeCautionTroopsRecord(*pRoot);
    if (!pRecord) return kBehaviorTreeFailure;
    const std::vector<CCautionTroopsData*> entries = EntriesOf(*pList);
    for (void* const pUnit : *pUnits) {
        for (const CCautionTroopsData* const pEntry : entries) {
            if (Holds(pEntry->GetArmyUnits(), pUnit)) return kBehaviorTreeFailure;
        }
    }
    for (void* const pUnit : *pUnits)
        pRecord->GetArmyUnits().AppendToSharedList(static_cast<CArmyUnitData*>(pUnit));
    const CFootholdData* const pFoothold = ValidRecord<CFootholdData>(pInstance, KeyParam(2));
    const CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    if (!pFoothold || !pDistrict || district_frame::ForceIdOf(pInstance, pAgent) != pFoothold->GetForceId()) {
        pRecord->Reset();
        return kBehaviorTreeFailure;
    }
    pRecord->SetFootholdId(StoredFootholdId(*pFoothold));
    pRecord->SetNumber(FreeEntryNumber(entries));
    pRecord->SetWatchingDistrictId(pDistrict->GetId());
    if (!pRoot->AddCautionTroops(pRecord)) {
        pRecord->Reset();
        return kBehaviorTreeFailure;
    }
    // From here the entry is the world's: a failed store leaves it listed.
    pList->AppendToSharedList(pRecord);
    return node_reads::StatusOf(node_reads::WritePointer(pInstance, KeyParam(3), pRecord));
}

BehaviorTreeStatus CCautionTroopsListAddUniqueNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const auto* const pList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListCautionTroops, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    const std::int32_t nIndex = IntOr(pInstance, 1, 0);
    if (nIndex < 0 || static_cast<std::uint64_t>(nIndex) >= pList->Size()) return kBehaviorTreeFailure;
    CArmyUnitData* const pUnit = ValidRecord<CArmyUnitData>(pInstance, KeyParam(2));
    if (!pUnit) return kBehaviorTreeFailure;
    auto it = pList->begin();
    for (std::int32_t n = 0; n < nIndex; ++n) ++it;
    CCautionTroopsData* const pEntry = RecordOf<CCautionTroopsData>(*it);
    if (!pEntry) return kBehaviorTreeFailure;
    if (!Holds(pEntry->GetArmyUnits(), pUnit)) pEntry->GetArmyUnits().AppendToSharedList(pUnit);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionTroopsListDedupeNode::Execute(vexa::BehaviorTreeInstance*, void*)
{
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionTroopsListRemoveNullUnit::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    auto* const pList =
        static_cast<HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListCautionTroops, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    const std::vector<CCautionTroopsData*> entries = EntriesOf(*pList);
    pList->ClearSharedList();
    std::vector<CArmyUnitData*> units;
    for (CCautionTroopsData* const pEntry : entries) {
        qlib::ptr_list<CArmyUnitData*>& own = pEntry->GetArmyUnits();
        units.assign(own.begin(), own.end());
        own.ClearSharedList();
        for (CArmyUnitData* const pUnit : units) {
            if (StillThreatens(pUnit)) own.AppendToSharedList(pUnit);
        }
    }
    CGorvData* const pRoot = GetGorvData();
    for (CCautionTroopsData* const pEntry : entries) {
        if (!pEntry->GetArmyUnits().IsEmpty())
            pList->AppendToSharedList(pEntry);
        else if (pRoot)
            pRoot->RemoveCautionTroops(pEntry);
    }
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionTroopsRemoveNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CCautionTroopsData* const pEntry = ValidRecord<CCautionTroopsData>(pInstance, KeyParam(0));
    CArmyUnitData* pUnit = nullptr;
    if (!pEntry || !ReadRecord(pInstance, KeyParam(1), pUnit)) return kBehaviorTreeFailure;
    RemoveFirstOccurrence(pEntry->GetArmyUnits(), pUnit);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionTroopsSortNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CCautionTroopsData* pEntry = nullptr;
    if (!ReadRecord(pInstance, KeyParam(0), pEntry) || !pEntry) return kBehaviorTreeFailure;
    qlib::ptr_list<CArmyUnitData*>& units = pEntry->GetArmyUnits();
    SortArmyUnitsByLeaderId(units);
    SortArmyUnitsByLeaderServiceWord(units);
    SortArmyUnitsByLeaderAbility1(units);
    SortArmyUnitsByLeaderAbility0(units);
    SortArmyUnitsByLeaderPost(units);
    SortArmyUnitsDistrictHeadFirst(units);
    SortArmyUnitsRulerFirst(units);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCautionTroopsUpdateStatusNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CCautionTroopsData* const pEntry = ValidRecord<CCautionTroopsData>(pInstance, KeyParam(0));
    if (!pEntry) return kBehaviorTreeFailure;
    pEntry->SetStatusValue(GetParam(1) == 1 ? 1 : 0);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CDefendFootholdAddUniqueNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CFootholdData* pFoothold = nullptr;
    if (!ReadRecord(pInstance, KeyParam(0), pFoothold) || !pFoothold) return kBehaviorTreeFailure;
    auto* const pList = DistrictList(pInstance, 1, kHeapListFootholds);
    if (!pList || FindListElement(*pList, pFoothold)) return kBehaviorTreeFailure;
    pList->AppendToSharedList(pFoothold);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CDefendFootholdRemoveNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CFootholdData* pFoothold = nullptr;
    if (!ReadRecord(pInstance, KeyParam(0), pFoothold)) return kBehaviorTreeFailure;
    auto* const pList =
        static_cast<HeapPointerList*>(FindHeapList(KeyParam(1), kHeapListFootholds, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    pList->Remove(pFoothold);
    return kBehaviorTreeSuccess;
}
