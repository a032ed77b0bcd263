#include "game/ai/nodes/ListCollectNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/search/HexSearches.h"
#include "game/ai/planning/DistrictOperations.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/data/archive/UnionData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/orders/CmdActionRegistry.h"

#include <cstdint>
#include <vector>

using namespace node_reads;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

// The output list of the kind under the key, emptied; null when it can be
// neither found nor made.
HeapPointerList* EmptiedOutput(std::uint32_t nKey, HeapListKind nKind, vexa::BehaviorTreeInstance* pInstance)
{
    auto* const pList = static_cast<HeapPointerList*>(GetOrCreateHeapList(nKey, nKind, pInstance));
    if (pList) pList->ClearSharedList();
    return pList;
}

// Appends every record of a typed list and empties it.
template <class T> void MoveInto(HeapPointerList& output, qlib::ptr_list<T*>& records)
{
    for (T* const pRecord : records) output.AppendToSharedList(pRecord);
    records.ClearSharedList();
}

// The person knows the tactics (one of his ten slots holds its id) and the
// tactics may be used in the formation (its mask has the formation's bit;
// formations above 20 never match).
bool CanUseTacticsInFormation(const CPersonData& person, int nTacticsId, const CTacticsData& tactics,
                              int nFormationId)
{
    if (nFormationId < 0 || nFormationId > record_ids::kMaxFormation) return false;
    if ((tactics.GetFormationMask() >> nFormationId & 1u) == 0) return false;
    for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot)
        if (person.GetTacticsId(nSlot) == nTacticsId) return true;
    return false;
}

// Appends the tactics of ids [nFirst, nLast] that pass, until the list
// holds nLimit entries; the number appended.
int AppendUsableTactics(HeapPointerList& output, const CGorvData& root, const CPersonData& person,
                        int nFormationId, int nFirst, int nLast, int nLimit)
{
    for (int nId = nFirst; nId <= nLast; ++nId) {
        if (static_cast<int>(output.Size()) >= nLimit) break;
        CTacticsData* const pTactics = root.GetTactics(nId);
        if (pTactics && CanUseTacticsInFormation(person, nId, *pTactics, nFormationId))
            output.AppendToSharedList(pTactics);
    }
    return static_cast<int>(output.Size());
}

// What the two tactics nodes read: the person and the formation (both
// present and valid) and their output list, emptied.
struct STacticsInputs {
    const CGorvData* m_pRoot = nullptr;
    const CPersonData* m_pPerson = nullptr;
    int m_nFormationId = 0;
    HeapPointerList* m_pOutput = nullptr;
};

bool ReadTacticsInputs(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nPersonKey, std::uint32_t nFormationKey,
                       std::uint32_t nOutputKey, STacticsInputs& in)
{
    in.m_pRoot = GetGorvData();
    in.m_pPerson = ReadValidRecord<CPersonData>(pInstance, nPersonKey);
    const CFormationData* const pFormation = ReadValidRecord<CFormationData>(pInstance, nFormationKey);
    if (!in.m_pRoot || !in.m_pPerson || !pFormation) return false;
    in.m_nFormationId = pFormation->GetId();
    in.m_pOutput = EmptiedOutput(nOutputKey, kHeapListTactics, pInstance);
    return in.m_pOutput != nullptr;
}

} // namespace

vexa::BehaviorTreeStatus CGetArroundEnemyListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    const CArmyUnitData* const pUnit = ReadValidRecord<CArmyUnitData>(pInstance, KeyParam(0));
    if (!pRoot || !pUnit) return kBehaviorTreeFailure;
    HeapPointerList* const pOutput = EmptiedOutput(KeyParam(2), kHeapListArmyUnits, pInstance);
    if (!pOutput) return kBehaviorTreeFailure;
    const int nHexId = pUnit->GetHexId();
    if (nHexId < 0 || nHexId > record_ids::kMaxHex) return kBehaviorTreeSuccess;
    qlib::ptr_list<CArmyUnitData*> around;
    CollectAllArmyUnitsInRange(pRoot->GetHex(nHexId), GetParam(1), around);
    const int nForceId = pUnit->GetForceId();
    for (CArmyUnitData* const pOther : around)
        if (IsForceHostileTo(nForceId, pOther->GetForceId())) pOutput->AppendToSharedList(pOther);
    around.ClearSharedList();
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CGetAvailableTacticsListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    STacticsInputs in;
    if (!ReadTacticsInputs(pInstance, KeyParam(0), KeyParam(1), KeyParam(2), in)) return kBehaviorTreeFailure;
    constexpr int kNoLimit = record_ids::kMaxTactics + 1;
    AppendUsableTactics(*in.m_pOutput, *in.m_pRoot, *in.m_pPerson, in.m_nFormationId, 0, record_ids::kMaxTactics,
                        kNoLimit);
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CSelectPersonTacticsNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    STacticsInputs in;
    if (!ReadTacticsInputs(pInstance, KeyParam(0), KeyParam(1), KeyParam(2), in)) return kBehaviorTreeFailure;
    // The later tactics first; the early ones fill what is left.
    if (AppendUsableTactics(*in.m_pOutput, *in.m_pRoot, *in.m_pPerson, in.m_nFormationId, 31, 129, kPicks) < kPicks)
        AppendUsableTactics(*in.m_pOutput, *in.m_pRoot, *in.m_pPerson, in.m_nFormationId, 0, 29, kPicks);
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CGetCanServePersonListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CForceData* const pForce = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    if (!pForce) return kBehaviorTreeFailure;
    HeapPointerList* const pOutput = EmptiedOutput(KeyParam(1), kHeapListPersons, pInstance);
    if (!pOutput) return kBehaviorTreeFailure;
    qlib::ptr_list<CPersonData*> persons;
    pForce->CollectRecruitablePersons(persons, 0);
    MoveInto(*pOutput, persons);

    // A person an employment order of this force is travelling to is
    // already being approached.
    constexpr int kEmploymentOrder = 2;
    const CCmdActionRegistry* const pRegistry = GetOrderRegistry();
    if (!pRegistry) return kBehaviorTreeSuccess;
    for (const CCmdAction* const pAction : pRegistry->GetActiveList()) {
        if (!pAction || pAction->GetKind() != kEmploymentOrder) continue;
        const CDistrictData* const pDistrict = pAction->GetDistrict();
        if (!pDistrict || pDistrict->GetForceId() != pForce->GetId()) continue;
        const CUnionData* const pFirst = pAction->GetFirstTarget();
        if (pFirst && pFirst->GetKind() == CUnionData::kPerson)
            pOutput->Remove(static_cast<CPersonData*>(pFirst->GetRecord()));
    }
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CGetSearchAreaNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    void* pForceEntry = nullptr;
    if (!ReadPointer(pInstance, KeyParam(0), pForceEntry)) return kBehaviorTreeFailure;
    HeapPointerList* const pOutput = EmptiedOutput(KeyParam(1), kHeapListAreas, pInstance);
    if (!pOutput) return kBehaviorTreeFailure;
    const auto* const pForce = static_cast<const CForceData*>(pForceEntry);
    if (!IsValidRecord(pForce)) return kBehaviorTreeFailure;
    qlib::ptr_list<CAreaData*> areas;
    CollectSearchAreas(pForce, GetAgentDistrict(pInstance, pContext), areas);
    MoveInto(*pOutput, areas);
    return kBehaviorTreeSuccess;
}

// The chain of tests, in chain order, with the selector that enters it at
// each test:
//   selector 1: T1 the unit cannot act and army flag bit 1 is set
//   selector 0: T0 bit 0          selector 3: T3 bit 3
//   selector 2: T2 bit 2          selector 4: T4 bit 4
//   selector 5: T5 bit 5
//   selector 6: T6 the unit cannot act and bit 1 is clear
// A unit is appended once for every test it passes from the entry on.
// "Cannot act" is the rules' test that the unit is not kept at its
// leader's home foothold.
vexa::BehaviorTreeStatus CGetSpecifiedArmyFlagArmyListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CTroopsData* const pTroops = ReadValidRecord<CTroopsData>(pInstance, KeyParam(0));
    if (!pTroops) return kBehaviorTreeFailure;
    HeapPointerList* const pOutput = EmptiedOutput(KeyParam(2), kHeapListArmyUnits, pInstance);
    if (!pOutput) return kBehaviorTreeFailure;

    static constexpr int kEntryOfSelector[] = {1, 0, 3, 2, 4, 5, 6};
    constexpr int kChainLength = 7;
    const int nSelector = GetParam(1);
    if (nSelector < 0 || nSelector >= kChainLength) return kBehaviorTreeSuccess;
    const int nEntry = kEntryOfSelector[nSelector];

    qlib::ptr_list<CArmyUnitData*> units;
    pTroops->GetArmyUnits(units);
    for (CArmyUnitData* const pUnit : units) {
        const std::uint32_t nFlags = pUnit->GetAIActionFlags();
        const auto Bit = [nFlags](int n) { return (nFlags >> n & 1u) != 0; };
        const bool bCannotAct = !IsArmyUnitAtHomeFoothold(pUnit);
        const bool abPasses[kChainLength] = {bCannotAct && Bit(1), Bit(0), Bit(3), Bit(2),
                                             Bit(4),               Bit(5), bCannotAct && !Bit(1)};
        for (int nTest = nEntry; nTest < kChainLength; ++nTest)
            if (abPasses[nTest]) pOutput->AppendToSharedList(pUnit);
    }
    units.ClearSharedList();
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CGetTargetForcePrisonerListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    void* pOwnEntry = nullptr;
    void* pTargetEntry = nullptr;
    // The forces are not tested for validity; a null entry counts as
    // missing.
    if (!pRoot || !ReadPointer(pInstance, KeyParam(0), pOwnEntry) || !pOwnEntry ||
        !ReadPointer(pInstance, KeyParam(1), pTargetEntry) || !pTargetEntry)
        return kBehaviorTreeFailure;
    HeapPointerList* const pOutput = EmptiedOutput(KeyParam(2), kHeapListPersons, pInstance);
    if (!pOutput) return kBehaviorTreeFailure;
    const auto* const pOwn = static_cast<const CForceData*>(pOwnEntry);
    const int nTargetId = static_cast<const CForceData*>(pTargetEntry)->GetId();
    constexpr int kCaptives = 1;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pOwn, kCaptives)) {
        const CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
        if (!pHome || pHome->GetForceId() != nTargetId) continue;
        const ELocationType location = pPerson->GetLocationType();
        if (location == ELocationType::City || location == ELocationType::Gate ||
            location == ELocationType::ArmyUnit)
            pOutput->AppendToSharedList(pPerson);
    }
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CRemoveNoInterceptPersonNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    auto* const pList = static_cast<HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListPersons, pInstance));
    if (!pRoot || !pList) return kBehaviorTreeFailure;

    constexpr int kMaxWeakAbility = 20;
    constexpr int kInterceptKind = 1;
    constexpr int kBarredFlag = 0x02;
    const auto CanIntercept = [pRoot](const CPersonData& person) {
        if (person.GetEffectiveAbility(0) <= kMaxWeakAbility) return false;
        const std::uint32_t nMask = person.GetFormationMask();
        for (int n = 1; n <= 19; ++n) {
            if ((nMask >> n & 1u) == 0) continue;
            const CFormationData* const pFormation = pRoot->GetFormation(n);
            if (IsValidRecord(pFormation) && pFormation->GetKind() == kInterceptKind &&
                (pFormation->GetByteF() & kBarredFlag) == 0)
                return true;
        }
        return false;
    };
    // Mark first, then remove: the test never sees a half-filtered list.
    std::vector<const void*> marked;
    for (const void* const pElement : *pList) {
        const auto* const pPerson = static_cast<const CPersonData*>(pElement);
        if (pPerson && !CanIntercept(*pPerson)) marked.push_back(pElement);
    }
    for (const void* const pElement : marked) RemoveFirstListElement(*pList, pElement);
    return kBehaviorTreeSuccess;
}
