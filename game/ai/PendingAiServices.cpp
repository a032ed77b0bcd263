#include "game/ai/PendingAiServices.h"

#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/MiscNodes.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/ProposalTerms.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/HexRoutes.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using record_ids::kNoHex;
constexpr int kAgentArmyUnit = 1;
constexpr int kAgentTroops = 2;
constexpr int kAgentDistrict = 3;
constexpr int kAgentForce = 4;

template <class T> T* ValidOrNull(T* pRecord)
{
    return IsValidRecord(pRecord) ? pRecord : nullptr;
}

} // namespace

// --- Agent accessors ---

int GetAgentType(const vexa::BehaviorTreeInstance* pInstance)
{
    const vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    std::int32_t nType = 0;
    if (!pBlackboard || !pBlackboard->GetIntByName("AgentType", nType)) return 0;
    return nType;
}

CForceData* GetAgentForce(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    if (!pAgent) return nullptr;
    switch (GetAgentType(pInstance)) {
    case kAgentArmyUnit: return static_cast<CArmyUnitData*>(pAgent)->GetForce();
    case kAgentTroops: return static_cast<CTroopsData*>(pAgent)->GetForce();
    case kAgentDistrict: {
        const CGorvData* const pRoot = GetGorvData();
        if (!pRoot) return nullptr;
        const int nForceId = static_cast<CDistrictData*>(pAgent)->GetForceId();
        return pRoot->GetForce(nForceId > record_ids::kMaxForce ? 0 : nForceId);
    }
    case kAgentForce: return static_cast<CForceData*>(pAgent);
    default: return nullptr;
    }
}

CDistrictData* GetAgentDistrict(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    if (!pAgent) return nullptr;
    switch (GetAgentType(pInstance)) {
    case kAgentArmyUnit: return static_cast<CArmyUnitData*>(pAgent)->GetLeaderDistrict();
    case kAgentTroops: return static_cast<CTroopsData*>(pAgent)->GetDistrict();
    case kAgentDistrict: return static_cast<CDistrictData*>(pAgent);
    default: return nullptr;
    }
}

CTroopsData* GetAgentTroops(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    if (!pAgent) return nullptr;
    switch (GetAgentType(pInstance)) {
    case kAgentArmyUnit: return static_cast<CArmyUnitData*>(pAgent)->GetTroops();
    case kAgentTroops: return static_cast<CTroopsData*>(pAgent);
    default: return nullptr;
    }
}

// --- Blackboard records and ranges ---

void* ReadTranslatedCautionTroopsList(const vexa::BehaviorBlackboard& blackboard)
{
    void* pList = nullptr;
    return HTNBlackboard(blackboard).GetPointerByName(kCautionTroopsListKey, pList, 0) ? pList : nullptr;
}

int CollectNearestForeignForces(const CForceData* pForce, int nHexes, qlib::ptr_list<void*>& list)
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pForce)) return 0;
    const CFootholdData* const pFoothold = pForce->GetRulerFoothold();
    const int nStart = pFoothold ? pFoothold->GetHexId() : kNoHex;
    if (nStart < 0 || nStart >= kNoHex) return 0;
    int nCount = 0;
    const auto Meet = [&](int nHexId) {
        const CHexData* const pHex = pRoot->GetHex(nHexId);
        const CForceData* const pOwner = pHex ? pHex->GetForce() : nullptr;
        if (!IsValidRecord(pOwner) || pOwner == pForce) return false;
        bool bListed = false;
        for (const void* const pListed : list) bListed = bListed || pListed == pOwner;
        if (!bListed) {
            list.AppendToSharedList(const_cast<CForceData*>(pOwner));
            ++nCount;
        }
        return true;
    };
    constexpr int kDirections = 6;
    for (int nDirection = 1; nDirection <= kDirections; ++nDirection) {
        int nHexId = nStart;
        for (int nStep = 0; nStep < nHexes; ++nStep) {
            nHexId = GetNeighborHexId(nHexId, nDirection);
            if (nHexId < 0 || nHexId >= kNoHex || Meet(nHexId)) break;
        }
    }
    int nColumn = 0;
    int nRow = 0;
    SplitHexId(nStart, nColumn, nRow);
    for (const int nStepColumns : {-1, 1}) {
        for (int nStep = 1; nStep <= nHexes; ++nStep) {
            const int nAt = nColumn + nStepColumns * nStep;
            if (nAt < 0 || nAt >= kMapColumns || Meet(nRow * kMapColumns + nAt)) break;
        }
    }
    return nCount;
}

int GetBlackboardRecordHexId(int nListKind, std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance)
{
    const vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    void* pEntry = nullptr;
    if (!pBlackboard || !pBlackboard->GetPointerByHash(nKey, pEntry) || !pEntry) return kNoHex;
    switch (nListKind) {
    case kHeapListArmyUnits: {
        const auto* const pUnit = static_cast<const CArmyUnitData*>(pEntry);
        return IsValidRecord(pUnit) ? pUnit->GetHexId() : kNoHex;
    }
    case kHeapListPersons: {
        const auto* const pPerson = static_cast<const CPersonData*>(pEntry);
        const CHexData* const pHex = IsValidRecord(pPerson) ? pPerson->GetHex() : nullptr;
        return pHex ? pHex->GetId() : kNoHex;
    }
    case kHeapListFootholds:
    case kHeapListCities:
    case kHeapListGates: {
        const auto* const pFoothold = static_cast<const CFootholdData*>(pEntry);
        return IsValidRecord(pFoothold) ? pFoothold->GetHexId() : kNoHex;
    }
    case kHeapListAreas: {
        const auto* const pArea = static_cast<const CAreaData*>(pEntry);
        return IsValidRecord(pArea) ? pArea->GetCentreHexId() : kNoHex;
    }
    case kHeapListHexes: {
        const auto* const pHex = static_cast<const CHexData*>(pEntry);
        return IsValidRecord(pHex) ? pHex->GetId() : kNoHex;
    }
    case kHeapListObjects: {
        const auto* const pObject = static_cast<const CObjectData*>(pEntry);
        return IsValidRecord(pObject) ? pObject->GetHexId() : kNoHex;
    }
    default: return kNoHex;
    }
}

int CollectAllArmyUnitsInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CArmyUnitData*>& list)
{
    list.ClearSharedList();
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pCentre, nRings, hexes);
    int nCount = 0;
    for (const CHexData* const pHex : hexes) {
        if (!IsHexOccupiedByArmyUnit(pHex)) continue;
        CArmyUnitData* const pUnit = GetArmyUnitOnHex(pHex);
        if (!IsValidRecord(pUnit)) continue;
        list.AppendToSharedList(pUnit);
        ++nCount;
    }
    hexes.ClearSharedList();
    return nCount;
}

// --- Foothold evaluations ---

std::int32_t ComputeFoodNeed(const CFootholdData& foothold, int nA, int nB, int /*nC*/)
{
    const std::int64_t nNeed = std::int64_t{foothold.GetSoldiers()} * nA / 100 + nB - foothold.GetFood();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(nNeed, INT32_MIN, INT32_MAX));
}

std::int32_t ComputeMoneyNeed(const CFootholdData& foothold, int nA)
{
    const std::int64_t nNeed = std::int64_t{nA} - foothold.GetGold();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(nNeed, INT32_MIN, INT32_MAX));
}


// --- Routes ---

std::int32_t ComputeHexRouteCost(const CHexData* pFrom, const CHexData* pTo, int nForceId)
{
    qlib::ptr_list<CHexData*> route;
    int nCost = 0;
    const bool bFound = BuildRouteBetweenHexesWithCost(pFrom, pTo, nForceId == 0, route, nCost, 0);
    route.ClearSharedList();
    return bFound ? nCost : INT32_MAX;
}



// --- Diplomacy ---


bool ComputeGoodwillOffer(const CForceData* pForce, const CForceData* pTarget, const CPersonData* pEnvoy, int nKind,
                          std::int32_t& nAmount, std::int32_t& nItemId)
{
    if (nKind < 0 || nKind > 2) return false;
    SForceOptionScores scores;
    EvaluateForceOptionScores(pForce, scores, true, pTarget);
    const std::int32_t nRequired = ProposalTermPersonAbility(pForce, pEnvoy, pTarget);
    if (scores.m_anValues[nKind] < nRequired) return false;
    if (nKind == 2)
        nItemId = scores.m_nItemId;
    else
        nAmount = nRequired;
    return true;
}

std::int32_t ComputePrisonerReturnCost(const CForceData* /*pForce*/, const CFootholdData* /*pFoothold*/,
                                       const qlib::ptr_list<void*>& persons)
{
    std::int64_t nSum = 0;
    for (void* const pElement : persons) {
        const auto* const pPerson = static_cast<const CPersonData*>(pElement);
        if (IsValidRecord(pPerson)) nSum += GetMerit(pPerson);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(nSum, INT32_MAX));
}
