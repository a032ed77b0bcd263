#include "game/ai/nodes/force/DiplomacyCommandNodes.h"

#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/ai/planning/AiEvaluations.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/ProposalTerms.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/orders/CmdActionIssue.h"

using namespace node_reads;
using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

// Diplomacy request kinds.
constexpr int kGoodwill = 4;
constexpr int kAlliance = 5;
constexpr int kAnnul = 6;
constexpr int kPrisonerReturn = 8;
constexpr int kAttackRequest = 9;

// Offer modes.
constexpr int kOfferStock = 0;
constexpr int kOfferRecord = 2;

// The commands the addressed force's main district must still be able to
// give for a prisoner return or an attack request.
constexpr int kReturnMinimum = 1;
constexpr int kAttackRequestMinimum = 1;

// The record under the key: false when the key holds no pointer entry.
template <class T> bool ReadRecord(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, T*& pOut)
{
    void* pEntry = nullptr;
    const bool bPresent = ReadPointer(pInstance, nKey, pEntry);
    pOut = static_cast<T*>(pEntry);
    return bPresent;
}

// The addressed force, the envoy and (when nModeKey is given) the offer
// mode: false when one of them is missing from the blackboard.
struct SMission {
    CForceData* m_pAddressed = nullptr;
    CPersonData* m_pEnvoy = nullptr;
    std::int32_t m_nMode = 0;

    bool Read(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nForceKey, std::uint32_t nEnvoyKey,
              std::uint32_t nModeKey)
    {
        return ReadRecord(pInstance, nForceKey, m_pAddressed) && ReadRecord(pInstance, nEnvoyKey, m_pEnvoy) &&
               ReadInt(pInstance, nModeKey, m_nMode);
    }
    bool IsValid() const { return IsValidRecord(m_pAddressed) && IsValidRecord(m_pEnvoy); }

    OrderRequest Request(int nKind) const
    {
        OrderRequest request;
        request.m_nKind = nKind;
        request.m_pTargetForce = m_pAddressed;
        request.m_pExecutor = m_pEnvoy;
        return request;
    }
};

// The offer under the key into the request by the mode; false when the
// read fails.
bool ReadOffer(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, int nMode,
               OrderRequest& request)
{
    if (nMode == kOfferRecord) {
        IGameData* pRecord = nullptr;
        if (!ReadRecord(pInstance, nKey, pRecord)) return false;
        // Only an item can be carried as a gift: any other record leaves the
        // request without one (and so incomplete) instead of being read as
        // an item.
        request.m_pGiftItem = dynamic_cast<CItemData*>(pRecord);
        return true;
    }
    std::int32_t nAmount = 0;
    if (!ReadInt(pInstance, nKey, nAmount)) return false;
    (nMode == kOfferStock ? request.m_nGiftGold : request.m_nGiftFood) = nAmount;
    return true;
}

// The seat foothold of the ruler of the person's force; null when none.
const CFootholdData* RulerSeatOf(const CPersonData& person)
{
    const CForceData* const pForce = person.GetForce();
    return pForce ? pForce->GetRulerFoothold() : nullptr;
}
int StockOf(const CFootholdData* pFoothold)
{
    return pFoothold ? pFoothold->GetStock() : 0;
}
int SecondStockOf(const CFootholdData* pFoothold)
{
    return pFoothold ? pFoothold->GetSecondStock() : 0;
}

// Whether the force's main district can still give nMinimum commands.
bool MainDistrictHasCommands(const CForceData& force, int nMinimum)
{
    const CDistrictData* const pDistrict = force.GetMainDistrict();
    return pDistrict && pDistrict->GetPoints() >= nMinimum;
}

BehaviorTreeStatus Issue(const OrderRequest& request)
{
    IssueOrderRequest(request, 0);
    return kBehaviorTreeSuccess;
}

} // namespace

BehaviorTreeStatus CCommandExecutionGoodwillNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    SMission mission;
    if (!mission.Read(pInstance, KeyParam(0), KeyParam(1), KeyParam(2))) return kBehaviorTreeFailure;
    const std::int32_t nStockReserve = ReadIntOrZero(pInstance, KeyParam(4));
    const std::int32_t nSecondReserve = ReadIntOrZero(pInstance, KeyParam(5));
    if (!mission.IsValid()) return kBehaviorTreeFailure;
    OrderRequest request = mission.Request(kGoodwill);
    if (!ReadOffer(pInstance, KeyParam(3), mission.m_nMode, request)) return kBehaviorTreeFailure;
    if (mission.m_nMode == kOfferRecord) return Issue(request);
    const CFootholdData* const pSeat = RulerSeatOf(*mission.m_pEnvoy);
    // 64 bits: a negative amount read from the tree must not wrap the
    // comparison round.
    const bool bAffordable = mission.m_nMode == kOfferStock
                                 ? std::int64_t{StockOf(pSeat)} - request.m_nGiftGold > nStockReserve
                                 : std::int64_t{SecondStockOf(pSeat)} - request.m_nGiftFood > nSecondReserve;
    return bAffordable ? Issue(request) : kBehaviorTreeFailure;
}

BehaviorTreeStatus CCommandExecutionAllianceNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    SMission mission;
    if (!mission.Read(pInstance, KeyParam(0), KeyParam(1), KeyParam(2)) || !mission.IsValid())
        return kBehaviorTreeFailure;
    OrderRequest request = mission.Request(kAlliance);
    request.m_nExtraValue = GetParam(4);
    if (!ReadOffer(pInstance, KeyParam(3), mission.m_nMode, request)) return kBehaviorTreeFailure;
    return Issue(request);
}

BehaviorTreeStatus CCommandExecutionAnnulNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CForceData* pOwn = nullptr;
    SMission mission;
    if (!ReadRecord(pInstance, KeyParam(0), pOwn) || !ReadRecord(pInstance, KeyParam(1), mission.m_pEnvoy) ||
        !ReadRecord(pInstance, KeyParam(2), mission.m_pAddressed))
        return kBehaviorTreeFailure;
    if (!IsValidRecord(pOwn) || !mission.IsValid()) return kBehaviorTreeFailure;
    return Issue(mission.Request(kAnnul));
}

BehaviorTreeStatus CCommandExecutionPrisonerReturnNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    SMission mission;
    void* pListEntry = nullptr;
    std::int32_t nAmount = 0;
    if (!ReadRecord(pInstance, KeyParam(0), mission.m_pAddressed) ||
        !ReadRecord(pInstance, KeyParam(1), mission.m_pEnvoy) ||
        !ReadPointer(pInstance, KeyParam(3), pListEntry) || !ReadInt(pInstance, KeyParam(2), nAmount))
        return kBehaviorTreeFailure;
    if (!mission.IsValid()) return kBehaviorTreeFailure;
    if (!MainDistrictHasCommands(*mission.m_pAddressed, kReturnMinimum)) return kBehaviorTreeFailure;
    OrderRequest request = mission.Request(kPrisonerReturn);
    request.m_nGiftGold = nAmount;
    // A key holding something other than a person list offers nobody.
    if (const auto* const pList =
            static_cast<const HeapPointerList*>(FindHeapList(KeyParam(3), kHeapListPersons, pInstance))) {
        for (void* const pElement : *pList) {
            auto* const pPerson = static_cast<CPersonData*>(pElement);
            if (pPerson && pPerson->GetStatus() == person_status::kCaptive)
                request.m_prisoners.AppendToSharedList(pPerson);
        }
    }
    if (request.m_prisoners.Size() == 0) return kBehaviorTreeFailure;
    return Issue(request);
}

BehaviorTreeStatus CCommandExecutionAttackRequestNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    SMission mission;
    CFootholdData* pTarget = nullptr;
    if (!mission.Read(pInstance, KeyParam(0), KeyParam(1), KeyParam(2)) ||
        !ReadRecord(pInstance, KeyParam(4), pTarget))
        return kBehaviorTreeFailure;
    if (!mission.IsValid() || !IsValidRecord(pTarget)) return kBehaviorTreeFailure;
    if (!MainDistrictHasCommands(*mission.m_pAddressed, kAttackRequestMinimum)) return kBehaviorTreeFailure;
    OrderRequest request = mission.Request(kAttackRequest);
    request.m_pFoothold = pTarget;
    if (!ReadOffer(pInstance, KeyParam(3), mission.m_nMode, request)) return kBehaviorTreeFailure;
    return Issue(request);
}

BehaviorTreeStatus CAllianceSuccessConditionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    SMission mission;
    if (!mission.Read(pInstance, KeyParam(0), KeyParam(1), KeyParam(2)) || !mission.IsValid())
        return kBehaviorTreeFailure;
    const std::int64_t nStockReserve = ReadIntOrZero(pInstance, KeyParam(5));
    const std::int64_t nSecondReserve = ReadIntOrZero(pInstance, KeyParam(6));
    const std::uint32_t nOutKey = KeyParam(3);
    const CFootholdData* const pSeat = RulerSeatOf(*mission.m_pEnvoy);

    if (!mission.m_pAddressed->IsPlayerForce()) {
        const int nStock = StockOf(pSeat);
        if (nStock < kComputerAllianceStock || nStock - kComputerAllianceStock <= nStockReserve)
            return kBehaviorTreeFailure;
        return StatusOf(WriteInt(pInstance, nOutKey, kComputerAllianceStock));
    }

    const CForceData* const pOwn = mission.m_pEnvoy->GetForce();
    SForceOptionScores scores;
    EvaluateForceOptionScores(pOwn, scores, true, mission.m_pAddressed);
    const std::int64_t nTerm =
        ProposalTermCityRatio(pOwn, mission.m_pEnvoy, mission.m_pAddressed, GetParam(4));
    switch (mission.m_nMode) {
    case 0: {
        const std::int32_t nOffer = scores.m_anValues[0];
        if (StockOf(pSeat) - nTerm <= nStockReserve || nTerm > nOffer) return kBehaviorTreeFailure;
        return StatusOf(WriteInt(pInstance, nOutKey, nOffer));
    }
    case 1: {
        if (nTerm > scores.m_anValues[1]) return kBehaviorTreeFailure;
        const std::int64_t nAmount = nTerm / 10 * kSecondStockOfferDivisor;
        if (SecondStockOf(pSeat) - nAmount <= nSecondReserve) return kBehaviorTreeFailure;
        return StatusOf(WriteInt(pInstance, nOutKey, static_cast<std::int32_t>(nAmount)));
    }
    case 2: {
        if (nTerm > scores.m_anValues[2]) return kBehaviorTreeFailure;
        const CGorvData* const pRoot = GetGorvData();
        if (!pRoot) return kBehaviorTreeFailure;
        const int nItemId = scores.m_nItemId;
        const CItemData* pChoice =
            pRoot->GetItem(nItemId >= 0 && nItemId <= record_ids::kMaxItem ? nItemId : 0);
        if (const CPersonData* const pRuler = mission.m_pAddressed->GetRuler()) {
            for (const CItemData* const pItem : CPersonItemIterator::RangeOf(*pRuler)) {
                if (pItem->CanBeGiven() && nTerm <= EvaluateOfferValue(0, 0, pItem->GetId(), 0, 0, 0))
                    pChoice = pItem;
            }
        }
        return StatusOf(WritePointer(pInstance, nOutKey, pChoice));
    }
    default:
        return kBehaviorTreeFailure;
    }
}
