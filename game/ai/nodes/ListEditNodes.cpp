#include "game/ai/nodes/ListEditNodes.h"

#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/FacilityBuilding.h"

#include <algorithm>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

vexa::BehaviorBlackboard* BlackboardOf(const vexa::BehaviorTreeInstance* pInstance)
{
    return pInstance ? pInstance->GetBlackboard() : nullptr;
}

std::int32_t EvalValueOf(HeapListKind nKind, const void* pElement)
{
    const IGameData* const pRecord = GetHeapListRecord(nKind, pElement);
    return pRecord ? pRecord->GetEvalValue() : 0;
}

// Appends pElement unless the list holds it already.
void AppendUnique(HeapPointerList& list, void* pElement)
{
    if (!FindListElement(list, pElement)) list.AppendToSharedList(pElement);
}

bool HasPersonalityEffectKind(const CPersonData& person, int nKind)
{
    qlib::ptr_list<CPersonalityData*> personalities;
    person.GetPersonalities(personalities);
    for (const CPersonalityData* const pPersonality : personalities) {
        if (pPersonality && (pPersonality->GetEffectKind(0) == nKind || pPersonality->GetEffectKind(1) == nKind))
            return true;
    }
    return false;
}

} // namespace

vexa::BehaviorTreeStatus CListClearNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const HeapListKind nKind = GetParam(0);
    if (!IsHeapListKind(nKind)) return kBehaviorTreeFailure;
    void* const pList = GetOrCreateHeapList(KeyParam(1), nKind, pInstance);
    if (!pList) return kBehaviorTreeFailure;
    if (nKind == kHeapListIntegers) {
        static_cast<HeapIntList*>(pList)->Clear();
        return kBehaviorTreeSuccess;
    }
    auto* const pPointers = static_cast<HeapPointerList*>(pList);
    if (nKind == kHeapListCautionArmyUnits) {
        // Entries whose army unit has gone go back to the world; the others
        // are only dropped from the list. The entries are taken first, as
        // giving one back changes the world's list, not this one.
        std::vector<CCautionArmyUnitData*> gone;
        for (void* const pElement : *pPointers) {
            auto* const pEntry = static_cast<CCautionArmyUnitData*>(pElement);
            if (pEntry && !IsValidRecord(pEntry->GetArmyUnit())) gone.push_back(pEntry);
        }
        if (CGorvData* const pRoot = GetGorvData()) {
            for (CCautionArmyUnitData* const pEntry : gone) pRoot->RemoveCautionArmyUnit(pEntry);
        }
    }
    pPointers->ClearSharedList();
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CListGetItemByIndex::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    std::int32_t nIndex = 0;
    if (!pBlackboard || !pBlackboard->GetIntByHash(KeyParam(2), nIndex)) return kBehaviorTreeFailure;
    const HeapListKind nKind = GetParam(0);
    if (!IsHeapListKind(nKind)) return kBehaviorTreeFailure;
    void* const pList = FindHeapList(KeyParam(1), pInstance);
    if (!pList) {
        if (nKind == kHeapListPersons) pBlackboard->SetPointerByHash(KeyParam(3), nullptr);
        return kBehaviorTreeFailure;
    }
    if (nIndex >= 0) {
        std::int32_t nAt = 0;
        if (nKind == kHeapListIntegers) {
            for (const int nValue : *static_cast<const HeapIntList*>(pList)) {
                if (nAt++ == nIndex)
                    return pBlackboard->SetIntByHash(KeyParam(3), nValue) ? kBehaviorTreeSuccess : kBehaviorTreeFailure;
            }
        } else {
            for (void* const pElement : *static_cast<const HeapPointerList*>(pList)) {
                if (nAt++ == nIndex)
                    return pBlackboard->SetPointerByHash(KeyParam(3), pElement) ? kBehaviorTreeSuccess
                                                                                 : kBehaviorTreeFailure;
            }
        }
    }
    pBlackboard->SetPointerByHash(KeyParam(3), nullptr);
    return kBehaviorTreeFailure;
}

vexa::BehaviorTreeStatus CListSortEvaluationNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const HeapListKind nKind = GetParam(0);
    if (!IsHeapListKind(nKind) || nKind == kHeapListIntegers) return kBehaviorTreeFailure;
    auto* const pList = static_cast<HeapPointerList*>(FindHeapList(KeyParam(1), pInstance));
    if (!pList) return kBehaviorTreeFailure;
    // A stable insertion sort with a strict comparison: records of equal
    // value keep their order.
    const bool bAscending = GetParam(2) == 0;
    pList->Sort([nKind, bAscending](void* pA, void* pB) {
        const std::int32_t nA = EvalValueOf(nKind, pA);
        const std::int32_t nB = EvalValueOf(nKind, pB);
        return bAscending ? nA < nB : nA > nB;
    });
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CListPersonExtractionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    const auto* const pSource = static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), pInstance));
    std::int32_t nCount = 0;
    if (!pSource || !pBlackboard->GetIntByHash(KeyParam(1), nCount)) return kBehaviorTreeFailure;
    // The source is read before the output is emptied, so a tree that names
    // one list as both gets its own first (or last) n persons, not nothing.
    std::vector<void*> persons(pSource->begin(), pSource->end());
    auto* const pOutput = static_cast<HeapPointerList*>(GetOrCreateHeapList(KeyParam(3), kHeapListPersons, pInstance));
    if (!pOutput) return kBehaviorTreeFailure;
    pOutput->ClearSharedList();
    if (GetParam(2) != 0) std::reverse(persons.begin(), persons.end());
    const auto nLimit = static_cast<std::uint32_t>(nCount);
    for (void* const pPerson : persons) {
        if (pOutput->Size() >= nLimit) break;
        if (!pOutput->AppendToSharedList(pPerson)) break;
    }
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CListAddPossibleFacilityNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    void* pPersonEntry = nullptr;
    void* pHexEntry = nullptr;
    if (!pBlackboard || !pBlackboard->GetPointerByHash(KeyParam(0), pPersonEntry) ||
        !pBlackboard->GetPointerByHash(KeyParam(1), pHexEntry))
        return kBehaviorTreeFailure;
    const auto* const pPerson = static_cast<const CPersonData*>(pPersonEntry);
    const auto* const pHex = static_cast<const CHexData*>(pHexEntry);
    if (!IsValidRecord(pPerson) || !IsValidRecord(pHex)) return kBehaviorTreeFailure;
    auto* const pOutput =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(KeyParam(2), kHeapListFacilities, pInstance));
    if (!pOutput) return kBehaviorTreeFailure;
    pOutput->ClearSharedList();

    const int nForceId = pPerson->GetForceId();
    const CObjectData* const pObject = pHex->GetObject();
    bool bOpen = true;
    if (IsValidRecord(pObject)) {
        const CFacilityData* const pStanding = pObject->GetFacility();
        bOpen = IsValidRecord(pStanding) && pStanding->GetKind() == 4 &&
                !IsForceHostileTo(nForceId, pObject->GetForceId());
    }
    if (bOpen && pHex->IsBuildableFor(nForceId)) {
        qlib::ptr_list<CFacilityData*> terrainFits;
        qlib::ptr_list<CFacilityData*> candidates;
        pHex->CollectBuildableFacilities(terrainFits);
        FilterFacilitiesForPerson(pPerson, candidates, &terrainFits);
        for (CFacilityData* const pFacility : candidates) {
            const int nRequired = pFacility->GetRequiredPersonalityKind();
            if (nRequired == 0 || HasPersonalityEffectKind(*pPerson, nRequired)) AppendUnique(*pOutput, pFacility);
        }
        if (pHex->GetForceId() != nForceId) {
            std::vector<void*> kindFour;
            for (void* const pElement : *pOutput) {
                if (static_cast<const CFacilityData*>(pElement)->GetKind() == 4) kindFour.push_back(pElement);
            }
            for (void* const pElement : kindFour) pOutput->Remove(pElement);
        }
    }

    // The player's force builds only what each district allows.
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (pWorld && nForceId != 0 && pWorld->GetPlayerForceId() == nForceId) {
        const CDistrictData* const pDistrict = pPerson->GetDistrict();
        const std::uint32_t nMask = pDistrict ? pDistrict->GetFacilityPermissionMask() : 0;
        for (int nId = 1; nId <= record_ids::kMaxFacility; ++nId) {
            if ((nMask >> nId & 1u) == 0) pOutput->Remove(pRoot->GetFacility(nId));
        }
    }
    return kBehaviorTreeSuccess;
}
