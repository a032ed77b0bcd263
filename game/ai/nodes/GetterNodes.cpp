#include "game/ai/nodes/GetterNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/planning/AiEvaluations.h"
#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/planning/DistrictOperations.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonRules.h"
#include "host/Clock.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <new>

using namespace node_reads;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

// --- Single records ---

vexa::BehaviorTreeStatus CGetPlayerForceNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return kBehaviorTreeFailure;
    return StatusOf(WritePointer(pInstance, KeyParam(0), pWorld->GetPlayerForce()));
}

int CGetBuildingNode::FacilityOfKind(int nKind)
{
    return FacilityIdOfKind(nKind);
}

vexa::BehaviorTreeStatus CGetBuildingNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    const int nFacility = FacilityOfKind(GetParam(0));
    if (!pRoot || nFacility == 0) return kBehaviorTreeFailure;
    const CFacilityData* const pFacility = pRoot->GetFacility(nFacility);
    if (!IsValidRecord(pFacility)) return kBehaviorTreeFailure;
    return StatusOf(WritePointer(pInstance, KeyParam(1), pFacility));
}

int CGetSpecificForceDataNode::RulerIdOfSelector(int nSelector)
{
    static constexpr int kRulerIds[] = {521, 952, 553, 954, 771, 938, 264, 666, 158, 223, 949, 654, 341};
    constexpr int kSelectors = static_cast<int>(sizeof(kRulerIds) / sizeof(kRulerIds[0]));
    return nSelector >= 0 && nSelector < kSelectors ? kRulerIds[nSelector] : 0;
}

vexa::BehaviorTreeStatus CGetSpecificForceDataNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kBehaviorTreeFailure;
    const int nRulerId = RulerIdOfSelector(GetParam(1));
    const CForceData* pFound = nullptr;
    for (const CForceData* const pForce : pRoot->GetForceList())
        if (pForce && pForce->GetRulerId() == nRulerId) pFound = pForce;
    return StatusOf(WritePointer(pInstance, KeyParam(0), pFound));
}

vexa::BehaviorTreeStatus CGetCompatibilityNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CPersonData* const pA = ReadValidRecord<CPersonData>(pInstance, KeyParam(0));
    const CPersonData* const pB = ReadValidRecord<CPersonData>(pInstance, KeyParam(1));
    if (!pA || !pB) return kBehaviorTreeFailure;
    return StatusOf(WriteInt(pInstance, KeyParam(2), GetCompatibilityGap(pA, pB)));
}

vexa::BehaviorTreeStatus CGetFireStrategySuccessFireStrategyNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                          void*)
{
    const CArmyUnitData* const pUnit = ReadValidRecord<CArmyUnitData>(pInstance, KeyParam(0));
    const CHexData* const pHex = ReadValidRecord<CHexData>(pInstance, KeyParam(1));
    if (!pUnit || !pHex) return kBehaviorTreeFailure;
    const CPersonData* const pLeader = pUnit->GetLeaderPerson();
    const int nRate = pLeader ? pLeader->ComputeHexActionSuccessRate(pHex) : 0;
    return StatusOf(WriteInt(pInstance, KeyParam(2), nRate));
}

// --- Foothold needs ---

vexa::BehaviorTreeStatus CGetFootholdNeedFoodNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CFootholdData* const pFoothold = ReadValidRecord<CFootholdData>(pInstance, KeyParam(0));
    if (!pFoothold) return kBehaviorTreeFailure;
    const std::int32_t nNeed = ComputeTransportBalance(*pFoothold, GetParam(1), GetParam(2), GetParam(3));
    return StatusOf(WriteInt(pInstance, KeyParam(4), nNeed));
}

vexa::BehaviorTreeStatus CGetFootholdNeedMoneyNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CFootholdData* const pFoothold = ReadValidRecord<CFootholdData>(pInstance, KeyParam(0));
    if (!pFoothold) return kBehaviorTreeFailure;
    return StatusOf(WriteInt(pInstance, KeyParam(2), ComputeStockBalance(*pFoothold, GetParam(1))));
}

vexa::BehaviorTreeStatus CGetAllFootholdNeedFoodNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CForceData* const pForce = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    if (!pForce) return kBehaviorTreeFailure;
    for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pForce))
        pFoothold->SetFoodNeed(ComputeTransportBalance(*pFoothold, GetParam(1), GetParam(2), GetParam(3)));
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CGetAllFootholdNeedMoneyNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CForceData* const pForce = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    if (!pForce) return kBehaviorTreeFailure;
    for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pForce))
        pFoothold->SetMoneyNeed(ComputeStockBalance(*pFoothold, GetParam(1)));
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CGetTransportSoldierNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    // Only a list the AI made counts: a record put under the key is not
    // read as a list.
    const auto* const pList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListFootholds, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    qlib::ptr_list<CFootholdData*> footholds;
    for (void* const pElement : *pList) footholds.AppendToSharedList(static_cast<CFootholdData*>(pElement));
    SetTransportableSoldiers(footholds, GetParam(1), GetParam(2), GetParam(3));
    return kBehaviorTreeSuccess;
}

// --- Distances and strengths ---

vexa::BehaviorTreeStatus CGetAreaDistanceNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kBehaviorTreeFailure;
    const int nHexA = GetBlackboardHexId(GetParam(0), KeyParam(1), pInstance);
    if (nHexA == kNoHex) return kBehaviorTreeFailure;
    const int nHexB = GetBlackboardHexId(GetParam(2), KeyParam(3), pInstance);
    if (nHexB == kNoHex) return kBehaviorTreeFailure;
    // A hex id beyond the pool reads hex 0.
    const CHexData* const pHexA = pRoot->GetHex(IsMapHex(nHexA) ? nHexA : 0);
    const CHexData* const pHexB = pRoot->GetHex(IsMapHex(nHexB) ? nHexB : 0);
    const CAreaData* const pAreaA = pHexA ? pHexA->GetArea() : nullptr;
    const CAreaData* const pAreaB = pHexB ? pHexB->GetArea() : nullptr;
    const int nAreaA = IsValidRecord(pAreaA) ? pAreaA->GetId() : 0;
    const int nAreaB = IsValidRecord(pAreaB) ? pAreaB->GetId() : 0;
    return StatusOf(WriteInt(pInstance, KeyParam(4), FindAreaRouteCost(nAreaA, nAreaB)));
}

vexa::BehaviorTreeStatus CGetFootholdFightingStrengthNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CFootholdData* const pFoothold = ReadValidRecord<CFootholdData>(pInstance, KeyParam(0));
    if (!pFoothold) return kBehaviorTreeFailure;
    const std::int32_t nDeduction = ReadIntOrZero(pInstance, KeyParam(3));
    float fStrength = static_cast<float>(EstimatePotentialStrength(*pFoothold, false, nDeduction));
    const int nRange = GetParam(2);
    const int nFootholdHex = pFoothold->GetHexId();
    const CForceData* const pForce = pFoothold->GetForce();
    if (nRange > 0 && IsMapHex(nFootholdHex) && IsValidRecord(pForce)) {
        for (const CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(*pForce)) {
            if (!IsMapHex(pUnit->GetHexId()) || HexDistance(pUnit->GetHexId(), nFootholdHex) > nRange) continue;
            fStrength += EvaluateArmyUnitVsFoothold(pUnit);
        }
    }
    return StatusOf(WriteInt(pInstance, KeyParam(1), static_cast<std::int32_t>(fStrength)));
}

vexa::BehaviorTreeStatus CGetHexAroundFightingStrengthNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    void* pHexEntry = nullptr;
    if (!pRoot || !ReadPointer(pInstance, KeyParam(0), pHexEntry)) return kBehaviorTreeFailure;
    const CForceData* const pForce = ReadValidRecord<CForceData>(pInstance, KeyParam(4));
    const auto* const pCentre = static_cast<const CHexData*>(pHexEntry);
    if (!pForce || !IsValidRecord(pCentre)) return kBehaviorTreeFailure;

    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pCentre, GetParam(3), hexes);
    bool bCentreListed = false;
    for (const CHexData* const pHex : hexes) bCentreListed = bCentreListed || pHex == pCentre;
    if (!bCentreListed) hexes.AppendToSharedList(const_cast<CHexData*>(pCentre));
    qlib::ptr_list<CArmyUnitData*> units;
    for (const CHexData* const pHex : hexes) {
        if (!IsHexOccupiedByArmyUnit(pHex)) continue;
        CArmyUnitData* const pUnit = pRoot->GetArmyUnit(pHex->GetArmyUnitIndex());
        if (IsValidRecord(pUnit) && pUnit->GetForceId() == pForce->GetId()) units.AppendToSharedList(pUnit);
    }
    hexes.ClearSharedList();

    auto* const pOutput =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(KeyParam(5), kHeapListArmyUnits, pInstance));
    if (!pOutput) {
        units.ClearSharedList();
        return kBehaviorTreeFailure;
    }
    pOutput->ClearSharedList();
    std::int64_t nSoldiers = 0;
    float fStrength = 0.0f;
    for (CArmyUnitData* const pUnit : units) {
        pOutput->AppendToSharedList(pUnit);
        nSoldiers += pUnit->GetSoldiers();
        fStrength += EvaluateArmyUnitVsFoothold(pUnit);
    }
    units.ClearSharedList();
    const auto nSoldierSum = static_cast<std::int32_t>(std::min<std::int64_t>(nSoldiers, INT32_MAX));
    if (!WriteInt(pInstance, KeyParam(2), nSoldierSum)) return kBehaviorTreeFailure;
    return StatusOf(WriteInt(pInstance, KeyParam(1), static_cast<std::int32_t>(fStrength)));
}

vexa::BehaviorTreeStatus CGetBattlePowerSoldierNumNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pPerson = ReadValidRecord<CPersonData>(pInstance, KeyParam(0));
    std::int32_t nTarget = 0;
    if (!pRoot || !pPerson || !ReadInt(pInstance, KeyParam(1), nTarget)) return kBehaviorTreeFailure;

    const std::int64_t nLimit = pPerson->GetCommandLimit();
    std::int32_t nAnswer = 0;
    if (nLimit >= kFirstSoldiers) {
        // A unit of the person's on the stack, never entered in the world.
        CArmyUnitData unit;
        unit.SetLeader(std::min(pPerson->GetPersonId(), record_ids::kMaxPersonId));
        unit.SetUnitKind(1);
        unit.SetLandFormation(1);
        if (const CForceData* const pForce = pPerson->GetForce())
            unit.SetWaterFormation(pForce->GetWaterFormationId());
        const CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
        if (pHome) {
            constexpr int kMaxValue = 100;
            unit.SetLimitedValue(std::min(pHome->GetMorale(), kMaxValue));
            unit.SetHexId(std::clamp(pHome->GetHexId(), 0, record_ids::kMaxHex));
        }
        for (std::int64_t n = kFirstSoldiers;; n += kSoldierStep) {
            unit.SetSoldiers(static_cast<int>(n));
            const auto nRating = static_cast<std::int32_t>(EvaluateTemporaryArmyUnit(unit, 1, true));
            if (nTarget < nRating || nLimit < n + kSoldierStep) {
                nAnswer = static_cast<std::int32_t>(n);
                break;
            }
        }
    }
    return StatusOf(WriteInt(pInstance, KeyParam(2), nAnswer));
}

vexa::BehaviorTreeStatus CGetPersonFormationParamNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pPerson = ReadValidRecord<CPersonData>(pInstance, KeyParam(0));
    if (!pRoot || !pPerson) return kBehaviorTreeFailure;
    constexpr int kFormations = 20;
    const std::uint32_t nMask = pPerson->GetFormationMask();
    std::int32_t nBest = INT32_MIN;
    const CFormationData* pChosen = nullptr;
    for (int n = 0; n < kFormations; ++n) {
        if ((nMask >> n & 1u) == 0) continue;
        const CFormationData* const pFormation = pRoot->GetFormation(n);
        const std::int32_t nValue = EvaluateFormationParameter(*pPerson, pFormation, GetParam(1));
        if (nValue <= nBest) continue;
        nBest = nValue;
        pChosen = pFormation;
    }
    if (!WritePointer(pInstance, KeyParam(2), pChosen)) return kBehaviorTreeFailure;
    return StatusOf(WriteInt(pInstance, KeyParam(3), nBest));
}

void CGetDelegationTargetNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords) return;
    if (nCount == 3) {
        CopyParameterWords(m_anParams.data(), 3, pWords, nCount);
    } else if (nCount == 2) {
        // The short form names the record and the target output only.
        m_anParams = {pWords[0], 0, pWords[1]};
    }
}

vexa::BehaviorTreeStatus CGetDelegationTargetNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    constexpr int kFootholdTarget = 2;
    constexpr int kForceTarget = 7;
    constexpr int kDistrictTarget = 8;
    const CGorvData* const pRoot = GetGorvData();
    const CDistrictData* const pDelegating = ReadValidRecord<CDistrictData>(pInstance, KeyParam(0));
    if (!pRoot || !pDelegating) return kBehaviorTreeFailure;
    const int nId = pDelegating->GetDelegationTargetId();
    const auto RecordId = [](int nRecordId, int nMax) { return nRecordId > nMax ? 0 : nRecordId; };
    const void* pTarget = nullptr;
    HeapListKind nKind = 0;
    bool bValid = false;
    switch (pDelegating->GetDelegationTargetKind()) {
    case kFootholdTarget: {
        const CFootholdData* const pFoothold = pRoot->FindFoothold(nId);
        if (!IsValidRecord(pFoothold)) return kBehaviorTreeSuccess;
        pTarget = pFoothold;
        nKind = kHeapListFootholds;
        bValid = true;
        break;
    }
    case kForceTarget: {
        const CForceData* const pForce = pRoot->GetForce(RecordId(nId, record_ids::kMaxForce));
        pTarget = pForce;
        nKind = kHeapListForces;
        bValid = IsValidRecord(pForce);
        break;
    }
    case kDistrictTarget: {
        const CDistrictData* const pDistrict = pRoot->GetDistrict(RecordId(nId, record_ids::kMaxDistrict));
        if (!IsValidRecord(pDistrict)) return kBehaviorTreeSuccess;
        pTarget = pDistrict;
        nKind = kHeapListDistricts;
        bValid = true;
        break;
    }
    default: return kBehaviorTreeFailure;
    }
    // A force that is not valid is not written, but its kind still is.
    if (bValid && !WritePointer(pInstance, KeyParam(2), pTarget)) return kBehaviorTreeFailure;
    return StatusOf(WriteInt(pInstance, KeyParam(1), nKind));
}

// --- Scope timer ---

namespace {

// The timing record a mode-0 run stores: the counter's frequency and the
// start count, with a tag by which a mode-1 run knows its own records from
// any other pointer a tree may have put under the key.
struct SScopeTimingRecord {
    static constexpr std::uint32_t kTag = 0x53434f50; // "SCOP"
    std::uint32_t m_nTag = kTag;
    std::int64_t m_nFrequency = 0;
    std::int64_t m_nStart = 0;
    std::int64_t m_nEnd = 0;
};

std::atomic<int> g_nLiveTimingRecords{0};

SScopeTimingRecord* AsTimingRecord(void* pEntry)
{
    auto* const pRecord = static_cast<SScopeTimingRecord*>(pEntry);
    return pRecord && pRecord->m_nTag == SScopeTimingRecord::kTag ? pRecord : nullptr;
}

void GiveBack(SScopeTimingRecord* pRecord)
{
    pRecord->m_nTag = 0;
    pRecord->~SScopeTimingRecord();
    ReleaseToAllocatorPool(GameMemoryManager::kListObjectPool, pRecord);
    --g_nLiveTimingRecords;
}

} // namespace

int CGetScopeTimeNode::GetLiveTimingRecords()
{
    return g_nLiveTimingRecords.load();
}

// The record is given back once: a mode-1 run leaves a null pointer under
// the key (so a second mode-1 run fails instead of freeing it again), and a
// mode-0 run gives back a record a previous run left there before it
// stores a new one.
vexa::BehaviorTreeStatus CGetScopeTimeNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    constexpr int kStart = 0;
    constexpr int kStop = 1;
    vexa::BehaviorBlackboard* const pBoard = BoardOf(pInstance);
    if (!pBoard) return kBehaviorTreeFailure;
    void* pEntry = nullptr;
    const bool bHasEntry = pBoard->GetPointerByHash(KeyParam(1), pEntry);
    switch (GetParam(0)) {
    case kStart: {
        void* const pBlock = AllocateFromGamePool(GameMemoryManager::kListObjectPool, sizeof(SScopeTimingRecord));
        if (!pBlock) return kBehaviorTreeFailure;
        auto* const pRecord = new (pBlock) SScopeTimingRecord;
        ++g_nLiveTimingRecords;
        pRecord->m_nFrequency = host::kCounterFrequency;
        pRecord->m_nStart = host::QueryCounter();
        if (!pBoard->SetPointerByHash(KeyParam(1), pRecord)) {
            GiveBack(pRecord);
            return kBehaviorTreeFailure;
        }
        if (SScopeTimingRecord* const pOld = bHasEntry ? AsTimingRecord(pEntry) : nullptr) GiveBack(pOld);
        return kBehaviorTreeSuccess;
    }
    case kStop: {
        SScopeTimingRecord* const pRecord = bHasEntry ? AsTimingRecord(pEntry) : nullptr;
        if (!pRecord) return kBehaviorTreeFailure;
        pRecord->m_nEnd = host::QueryCounter();
        pBoard->SetPointerByHash(KeyParam(1), nullptr);
        GiveBack(pRecord);
        return kBehaviorTreeSuccess;
    }
    default: return kBehaviorTreeSuccess;
    }
}
