#include "game/ai/nodes/ConditionSelectNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/planning/AiEvaluations.h"
#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/ProposalTerms.h"
#include "game/data/world/RelationIterators.h"

#include <cstdint>

using namespace node_reads;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

constexpr int kOfferStock = 0;
constexpr int kOfferSecondStock = 1;
constexpr int kOfferItem = 2;

// The two stocks of the force's ruler's home foothold (0 without one).
std::int64_t RulerStock(const CForceData& force)
{
    const CFootholdData* const pSeat = force.GetRulerFoothold();
    return pSeat ? pSeat->GetStock() : 0;
}

std::int64_t RulerSecondStock(const CForceData& force)
{
    const CFootholdData* const pSeat = force.GetRulerFoothold();
    return pSeat ? pSeat->GetSecondStock() : 0;
}

std::int32_t OfferValueOfItem(const CItemData& item)
{
    return EvaluateOfferValue(0, 0, item.GetId(), 0, 0, 0);
}

} // namespace

vexa::BehaviorTreeStatus CAttackRequestSuccessConditionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const CForceData* const pAsked = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    const CPersonData* const pEnvoy = ReadValidRecord<CPersonData>(pInstance, KeyParam(1));
    std::int32_t nKind = 0;
    const CFootholdData* const pPriced = ReadValidRecord<CFootholdData>(pInstance, KeyParam(4));
    if (!pWorld || !pAsked || !pEnvoy || !ReadInt(pInstance, KeyParam(2), nKind) || !pPriced)
        return kBehaviorTreeFailure;
    // Only the player can be asked for an attack.
    if (pAsked->GetId() != pWorld->GetPlayerForceId()) return kBehaviorTreeFailure;

    const std::int64_t nStockReserve = ReadIntOrZero(pInstance, KeyParam(5));
    const std::int64_t nSecondReserve = ReadIntOrZero(pInstance, KeyParam(6));
    const CForceData* const pAsking = pEnvoy->GetForce();
    if (!pAsking) return kBehaviorTreeFailure;
    SForceOptionScores scores;
    EvaluateForceOptionScores(pAsking, scores, true, pAsked);
    const std::int32_t nRequired = ProposalTermCityGap(pAsking, pEnvoy, pAsked, pPriced);
    std::int64_t nStocks = 0;
    std::int64_t nSecondStocks = 0;
    for (const CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pAsked)) {
        nStocks += pFoothold->GetStock();
        nSecondStocks += pFoothold->GetSecondStock();
    }

    switch (nKind) {
    case kOfferStock:
        if (nStockReserve >= RulerStock(*pAsking) - nRequired || scores.m_anValues[kOfferStock] < nRequired ||
            nStocks < nRequired)
            return kBehaviorTreeFailure;
        return StatusOf(WriteInt(pInstance, KeyParam(3), nRequired));
    case kOfferSecondStock: {
        const std::int32_t nValue = scores.m_anValues[kOfferSecondStock];
        if (nValue < nRequired || nSecondStocks < nRequired) return kBehaviorTreeFailure;
        const std::int64_t nAmount = std::int64_t{kSecondStockOfferDivisor} * (nValue / 10);
        if (nSecondReserve >= RulerSecondStock(*pAsking) - nAmount) return kBehaviorTreeFailure;
        return StatusOf(WriteInt(pInstance, KeyParam(3), static_cast<std::int32_t>(nAmount)));
    }
    case kOfferItem: {
        if (scores.m_anValues[kOfferItem] < nRequired) return kBehaviorTreeFailure;
        // The cheapest item the ruler may give that still covers the
        // requirement (the first of equal ones).
        const CItemData* pChosen = nullptr;
        std::int32_t nChosenValue = 0;
        if (const CPersonData* const pRuler = pAsking->GetRuler()) {
            for (const CItemData* const pItem : CPersonItemIterator::RangeOf(*pRuler)) {
                if (!pItem->CanBeGiven()) continue;
                const std::int32_t nValue = OfferValueOfItem(*pItem);
                if (nValue < nRequired || (pChosen && nValue >= nChosenValue)) continue;
                pChosen = pItem;
                nChosenValue = nValue;
            }
        }
        return StatusOf(WritePointer(pInstance, KeyParam(3), pChosen));
    }
    default: return kBehaviorTreeFailure;
    }
}

vexa::BehaviorTreeStatus CGoodwillSuccessConditionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    const CForceData* const pTarget = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    const CPersonData* const pEnvoy = ReadValidRecord<CPersonData>(pInstance, KeyParam(1));
    std::int32_t nKind = 0;
    if (!pRoot || !pTarget || !pEnvoy || !ReadInt(pInstance, KeyParam(2), nKind)) return kBehaviorTreeFailure;
    const std::int64_t nStockReserve = ReadIntOrZero(pInstance, KeyParam(4));
    const std::int64_t nSecondReserve = ReadIntOrZero(pInstance, KeyParam(5));

    const CForceData* const pOffering = pEnvoy->GetForce();
    std::int32_t nAmount = 0;
    std::int32_t nItemId = 0;
    if (!pOffering || !ComputeGoodwillOffer(pOffering, pTarget, pEnvoy, nKind, nAmount, nItemId))
        return kBehaviorTreeFailure;
    switch (nKind) {
    case kOfferStock:
        if (nStockReserve >= RulerStock(*pOffering) - nAmount) return kBehaviorTreeFailure;
        return StatusOf(WriteInt(pInstance, KeyParam(3), nAmount));
    case kOfferSecondStock:
        if (nSecondReserve >= RulerSecondStock(*pOffering) - nAmount) return kBehaviorTreeFailure;
        return StatusOf(WriteInt(pInstance, KeyParam(3), nAmount));
    case kOfferItem:
        return StatusOf(
            WritePointer(pInstance, KeyParam(3), pRoot->GetItem(nItemId > record_ids::kMaxItem ? 0 : nItemId)));
    default: return kBehaviorTreeFailure;
    }
}

vexa::BehaviorTreeStatus CPrisonerReturnSuccessConditionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CFootholdData* const pFoothold = ReadValidRecord<CFootholdData>(pInstance, KeyParam(0));
    const auto* const pPersons =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(1), kHeapListPersons, pInstance));
    if (!pFoothold || !pPersons) return kBehaviorTreeFailure;
    const std::int64_t nReserve = ReadIntOrZero(pInstance, KeyParam(3));
    const qlib::ptr_list<void*>::node* const pFirst = pPersons->GetFirstNode();
    if (!pFirst || !pFirst->value) return kBehaviorTreeFailure;

    const CForceData* const pForce = static_cast<const CPersonData*>(pFirst->value)->GetForce();
    const std::int32_t nCost = ComputePrisonerReturnCost(pForce, pFoothold, *pPersons);
    const CDistrictData* const pMain = pForce ? pForce->GetMainDistrict() : nullptr;
    const CFootholdData* const pSeat = pMain ? pMain->GetSeatFoothold() : nullptr;
    const std::int64_t nStock = pSeat ? pSeat->GetStock() : 0;
    if (nReserve >= nStock - nCost || nStock < nCost) return kBehaviorTreeFailure;
    return StatusOf(WriteInt(pInstance, KeyParam(2), nCost));
}

vexa::BehaviorTreeStatus CDiplomacyPriorityConditionSelectNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                        void*)
{
    const CForceData* const pOwn = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    if (!pOwn) return kBehaviorTreeFailure;
    void* pOtherEntry = nullptr;
    const CForceData* const pOther =
        ReadPointer(pInstance, KeyParam(2), pOtherEntry) ? static_cast<const CForceData*>(pOtherEntry) : nullptr;
    SForceOptionScores scores;
    EvaluateForceOptionScores(pOwn, scores, true, pOther);
    return StatusOf(WriteInt(pInstance, KeyParam(1), scores.m_nBest));
}

vexa::BehaviorTreeStatus CDomesticPriorityDevelopmentSelectNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                         void* pContext)
{
    const CGorvData* const pRoot = GetGorvData();
    const CDistrictData* pDistrict = GetAgentDistrict(pInstance, pContext);
    const CAreaData* const pArea = ReadValidRecord<CAreaData>(pInstance, KeyParam(0));
    if (!pRoot || !pArea) return kBehaviorTreeFailure;
    if (!IsValidRecord(pDistrict)) {
        const CFootholdData* const pFoothold = pRoot->FindFoothold(pArea->GetFootholdId());
        pDistrict = pFoothold ? pFoothold->GetDistrict() : nullptr;
    }
    const int nChoice = ChooseAreaDevelopment(pDistrict, pArea, GetParam(2), GetParam(3), GetParam(4));
    return StatusOf(WriteInt(pInstance, KeyParam(1), nChoice));
}

vexa::BehaviorTreeStatus CItemSelectNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    void* pReceiverEntry = nullptr;
    void* pGiverEntry = nullptr;
    if (!ReadPointer(pInstance, KeyParam(1), pReceiverEntry) || !ReadPointer(pInstance, KeyParam(0), pGiverEntry))
        return kBehaviorTreeFailure;
    const auto* const pReceiver = static_cast<const CPersonData*>(pReceiverEntry);
    const auto* const pGiver = static_cast<const CPersonData*>(pGiverEntry);
    if (!IsValidRecord(pReceiver) || !IsValidRecord(pGiver) || !pGiver->HasStatus(person_status::kRuler))
        return kBehaviorTreeFailure;

    qlib::ptr_list<CItemData*> candidates;
    for (CItemData* const pItem : CPersonItemIterator::RangeOf(*pGiver))
        if (pItem->CanBeGiven()) candidates.AppendToSharedList(pItem);

    constexpr int kMarkedItem = 1;
    constexpr int kTypeForAbilities01 = 11;
    bool bHoldsMarked = false;
    for (const CItemData* const pItem : CPersonItemIterator::RangeOf(*pReceiver))
        bHoldsMarked = bHoldsMarked || pItem->GetMarker() == kMarkedItem;
    int anAbility[5] = {};
    for (int n = 0; n < 5; ++n) anAbility[n] = pReceiver->GetEffectiveAbility(n);
    const auto Strong = [&anAbility](int n) { return anAbility[n] >= kStrongAbility; };

    // Each step: whether it applies, and which candidates it looks at.
    struct SStep {
        bool m_bApplies;
        int m_nType;     // the item type asked for, or 0
        int m_nCategory; // the category asked for, or 0
    };
    const SStep steps[] = {
        {(Strong(1) || Strong(0)) && !bHoldsMarked, kTypeForAbilities01, 0},
        {Strong(1), 0, 2},
        {Strong(0), 0, 1},
        {Strong(3), 0, 4},
        {Strong(2), 0, 3},
        {Strong(4), 0, 0},
    };
    vexa::BehaviorTreeStatus status = kBehaviorTreeFailure;
    for (const SStep& step : steps) {
        if (!step.m_bApplies) continue;
        const CItemData* pBest = nullptr;
        std::int32_t nBestValue = -1;
        for (const CItemData* const pItem : candidates) {
            if (step.m_nType != 0 && pItem->GetType() != step.m_nType) continue;
            if (step.m_nCategory != 0 && pItem->GetCategory() != step.m_nCategory) continue;
            const std::int32_t nValue = OfferValueOfItem(*pItem);
            if (nValue <= nBestValue) continue;
            nBestValue = nValue;
            pBest = pItem;
        }
        if (!IsValidRecord(pBest)) continue;
        status = StatusOf(WritePointer(pInstance, KeyParam(2), pBest));
        break;
    }
    candidates.ClearSharedList();
    return status;
}

// When the agent type names a record the look-up cannot find (no agent
// record was given, or it leads nowhere), nothing is changed and the node
// still answers Success: the flag only asks for another pass.
vexa::BehaviorTreeStatus CSetBehaviortreeRestartFlagNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                  void* pContext)
{
    constexpr int kTroopsAgent = 2;
    constexpr int kDistrictAgent = 3;
    constexpr int kForceAgent = 4;
    std::int32_t nType = 0;
    const vexa::BehaviorBlackboard* const pBoard = BoardOf(pInstance);
    if (!pBoard || !pBoard->GetIntByName("AgentType", nType)) return kBehaviorTreeFailure;
    switch (nType) {
    case kForceAgent:
        if (CForceData* const pForce = GetAgentForce(pInstance, pContext)) pForce->SetRestartFlag(true);
        break;
    case kDistrictAgent:
        if (CDistrictData* const pDistrict = GetAgentDistrict(pInstance, pContext)) pDistrict->SetRestartFlag(true);
        break;
    case kTroopsAgent:
        if (CTroopsData* const pTroops = GetAgentTroops(pInstance, pContext)) pTroops->SetRestartFlag(true);
        break;
    default: break;
    }
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CSetParentTroopsNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CTroopsData* const pTroops = ReadValidRecord<CTroopsData>(pInstance, KeyParam(0));
    const CTroopsData* const pParent = ReadValidRecord<CTroopsData>(pInstance, KeyParam(1));
    if (!pTroops || !pParent) return kBehaviorTreeFailure;
    pTroops->SetParentTroops(pParent->GetId());
    return kBehaviorTreeSuccess;
}
