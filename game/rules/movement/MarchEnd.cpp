#include "game/rules/movement/MarchEnd.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/ArmyRouteOrders.h"
#include "game/rules/movement/MarchLog.h"
#include "game/rules/persons/CaptiveTreatment.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using record_ids::kNoHex;

constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTransportUnit = 2;
constexpr int kConditionStayAboard = 32;
constexpr int kBehaviourHome = 1;
constexpr int kBehaviourStay = 2;
constexpr int kRulerStatus = 1;
constexpr int kDistrictHeadStatus = 2;
constexpr int kJoinedHeadStatus = 4;
constexpr std::uint32_t kMessageOrderEnded = 22985;
constexpr std::uint32_t kMessageLockedOn = 24808;
constexpr int kTextOrderName = 205;
constexpr int kTextBehaviourName = 225;
constexpr int kTextOrderDone = 1592;
constexpr int kTextCannotAfford = 1593;
constexpr int kTextOrderStopped = 1594;

bool IsAnnouncedOrder(int nOrder)
{
    return (nOrder >= 2 && nOrder <= 10) || nOrder == 14 || nOrder == 16;
}

// The home city of the foothold's area lies in the state.
bool LiesInState(const CGorvData& root, const CFootholdData& foothold, int nState)
{
    const CAreaData* const pArea = foothold.GetArea();
    const CCityData* const pCity = IsValidRecord(pArea) ? root.GetCity(pArea->GetHomeCity()) : nullptr;
    return IsValidRecord(pCity) && pCity->GetStateId() == nState;
}

} // namespace

void MergeIntoFoothold(CArmyUnitData* pUnit, CFootholdData* pFoothold)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || !IsValidRecord(pFoothold)) return;
    CPersonData* const pLeader = pUnit->GetLeaderPerson();
    // A foothold of the unit's own force, or an ownerless one it takes.
    const int nOwner = pFoothold->GetForceId();
    if (!IsValidRecord(pLeader) || (nOwner != pUnit->GetForceId() && nOwner != 0)) return;
    const int nLeaderDistrict = pUnit->GetLeaderDistrictId();
    const int nFormerDistrict = pFoothold->GetDistrictId();
    // The leader stops projecting his personalities onto other units.
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) pUnit->WithdrawLeaderPersonality(nSlot);
    // The personalities the unit received from other units' leaders go: each
    // projecting unit drops it from its receivers and refreshes its info.
    for (int nSlot = 0; nSlot < CArmyUnitData::kMemberSlots; ++nSlot) {
        if (const CPersonData* const pProjector = pRoot->FindPerson(pUnit->GetMemberPerson(nSlot))) {
            const CArmyUnitData* const pProjecting = pProjector->GetArmyUnit(true);
            if (IsValidRecord(pProjecting))
                GetRulePresentation().MarkArmyInfoLayoutDirty(pProjecting->GetId(), pUnit->GetMemberPersonality(nSlot));
        }
        pUnit->ClearReceivedPersonalitySlot(nSlot, true);
    }
    const bool bStay = pUnit->GetUnitKind() == kTransportUnit &&
                       (pUnit->GetConditionFlags() & kConditionStayAboard) == kConditionStayAboard;
    if (!bStay) {
        qlib::ptr_list<CPersonData*> leader;
        leader.AppendToSharedList(pLeader);
        MovePersonsToFoothold(leader, pFoothold->GetFootholdId());
        leader.ClearSharedList();
    }
    pLeader->SetPersonFlags(pLeader->GetPersonFlags() | CPersonData::kFlagEngaged);
    // Morale: the soldiers' weighted mean, rounded half away from zero.
    int nMorale = pFoothold->GetMorale();
    if (pUnit->GetSoldiers() > 0) {
        const float fSum = static_cast<float>(pFoothold->GetMorale()) * static_cast<float>(pFoothold->GetSoldiers()) +
                           static_cast<float>(pUnit->GetSoldiers()) * static_cast<float>(pUnit->GetMorale());
        const float fMean = fSum / static_cast<float>(pFoothold->GetSoldiers() + pUnit->GetSoldiers());
        nMorale = static_cast<int>(std::lround(fMean));
    }
    pFoothold->SetLimitedValue(std::min<int>(nMorale, static_cast<int>(pUnit->GetForceLimit())));
    const int nCap = pFoothold->GetSoldierCap();
    pFoothold->SetSoldiers(std::clamp(pFoothold->GetSoldiers() + pUnit->GetSoldiers(), 0, nCap));
    pFoothold->SetWoundedSoldiers(std::clamp(pFoothold->GetWoundedSoldiers() + pUnit->GetWoundedSoldiers(), 0, nCap));
    pFoothold->SetGold(static_cast<int>(std::clamp<long long>(
        static_cast<long long>(pFoothold->GetGold()) + pUnit->GetGold(), 0, pFoothold->GetGoldCap())));
    pFoothold->SetFood(static_cast<int>(std::clamp<long long>(
        static_cast<long long>(pFoothold->GetFood()) + pUnit->GetFood(), 0, pFoothold->GetFoodCap())));
    if (!IsValidRecord(pFoothold->GetGovernor())) pFoothold->SetGovernorId(pLeader->GetPersonId());
    // The captives are brought in and treated; those still with the unit
    // (the player's screen left them as they came) stay in the foothold.
    ProcessArmyUnitCaptives(pUnit, pFoothold);
    qlib::ptr_list<CPersonData*> captives;
    pUnit->CollectCaptivesInArmyUnit(captives);
    for (CPersonData* const pCaptive : captives) {
        pCaptive->SetLocation(pFoothold->GetFootholdId() > record_ids::kMaxCity ? kTargetGate : kTargetCity,
                              pFoothold->GetFootholdId() > record_ids::kMaxCity
                                  ? pFoothold->GetFootholdId() - record_ids::kGateFootholdIdOffset
                                  : pFoothold->GetFootholdId());
    }
    captives.ClearSharedList();
    pRoot->MarkArmyUnitForAnnihilation(pUnit);
    if (CHexData* const pHex = pRoot->GetHex(pUnit->GetHexId())) pHex->ClearArmyUnitIndex();
    // The foothold's district.
    if (nOwner == 0) {
        TransferFootholdToDistrict(pFoothold, nLeaderDistrict, pLeader, true, false, false, true);
    } else if (!bStay) {
        if (pLeader->GetStatus() == kRulerStatus && pFoothold->GetFootholdId() <= record_ids::kMaxCity) {
            // A ruler brings the city into his district.
            pFoothold->SetDistrictId(nLeaderDistrict);
            for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFoothold)) {
                if (pPerson) pPerson->SetDistrictId(nLeaderDistrict);
            }
        } else if (pLeader->GetStatus() == kDistrictHeadStatus && nLeaderDistrict != pFoothold->GetDistrictId()) {
            // A district head joins the foothold's district as its officer.
            pLeader->SetDistrictId(pFoothold->GetDistrictId());
            pLeader->SetStatus(kJoinedHeadStatus);
        }
        // The foothold's former district is reviewed.
        if (CDistrictData* const pFormer = pRoot->GetDistrict(nFormerDistrict); IsValidRecord(pFormer))
            pFormer->Reorganize(nullptr, 0);
    }
}

void EndOrder(CArmyUnitData* pUnit, bool bAnnounce)
{
    if (!IsValidRecord(pUnit)) return;
    const int nOrder = pUnit->GetOrderKind();
    if (!pUnit->HasStateFlag(march_end::kOrderRunningFlag) && IsAnnouncedOrder(nOrder)) {
        GetRulePresentation().QueueArmyUnitEventCommand(pUnit->GetId(), march_end::kEventOrderEnded, kNoHex, 0);
        if (bAnnounce && march_log::IsPlayerRulerUnit(pUnit)) {
            int nClosing = kTextOrderDone;
            if (nOrder == 8) {
                const CFootholdData* const pHome = pUnit->GetHomeFoothold();
                const CFacilityData* const pFacility = pUnit->GetFacility();
                const bool bAffords = pHome && pFacility && pHome->GetGold() >= pFacility->GetPrice();
                nClosing = bAffords ? kTextOrderStopped : kTextCannotAfford;
            } else if (nOrder == 14 || nOrder == 16) {
                nClosing = kTextOrderStopped;
            }
            ClearMessageParams();
            SetMessageParamArmyUnit(pUnit->GetId(), 0);
            const std::string order = GetMessageText(kTextOrderName + nOrder);
            const std::string behaviour = GetMessageText(kTextBehaviourName + pUnit->GetOrderTextIndex());
            const std::string closing = GetMessageText(nClosing);
            SetMessageParamString(order.c_str(), 0);
            SetMessageParamString(behaviour.c_str(), 1);
            SetMessageParamString(closing.c_str(), 2);
            march_log::WriteLine(pUnit, kMessageOrderEnded, pUnit->GetHexId());
        }
    }
    pUnit->SetStateFlag(march_end::kOrderRunningFlag, false);
    if (pUnit->GetCampaignId() != 0) {
        RetargetInCampaign(pUnit);
    } else {
        ApplyAfterOrderBehaviour(pUnit);
    }
}

void RetargetInCampaign(CArmyUnitData* pUnit)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return;
    const CCampaignData* const pCampaign = pUnit->GetCampaign();
    if (pUnit->GetCampaignId() == 0 || !IsValidRecord(pCampaign)) {
        ApplyAfterOrderBehaviour(pUnit);
        return;
    }
    // The campaign names its state in its first byte.
    const int nState = pCampaign->GetByteA();
    const int nForce = pUnit->GetForceId();
    const CFootholdData* pChoice = nullptr;
    for (const CCityData* const pCity : pRoot->GetCityList()) {
        if (!IsValidRecord(pCity) || pCity->GetStateId() != nState) continue;
        if (!IsForceHostileTo(nForce, pCity->GetForceId())) continue;
        if (!pChoice || pCity->GetSoldiers() < pChoice->GetSoldiers()) pChoice = pCity;
    }
    for (const CGateData* const pGate : pRoot->GetGateList()) {
        if (!IsValidRecord(pGate) || !LiesInState(*pRoot, *pGate, nState)) continue;
        if (!IsForceHostileTo(nForce, pGate->GetForceId())) continue;
        if (!pChoice || pGate->GetSoldiers() < pChoice->GetSoldiers()) pChoice = pGate;
    }
    if (!pChoice) {
        OrderReturnToHomeFoothold(pUnit, false, false);
        return;
    }
    int nCurrent = 0;
    if (pUnit->GetTargetKind() == kTargetCity && pUnit->GetTargetIndex() <= record_ids::kMaxCity) {
        nCurrent = pUnit->GetTargetIndex();
    } else if (pUnit->GetTargetKind() == kTargetGate && pUnit->GetTargetIndex() >= 1 &&
               pUnit->GetTargetIndex() <= record_ids::kMaxGate) {
        nCurrent = pUnit->GetTargetIndex() + record_ids::kGateFootholdIdOffset;
    }
    if (nCurrent == 0) return;
    // A hostile neighbour of the current target goes first.
    if (const CFootholdData* const pCurrent = pRoot->FindFoothold(nCurrent)) {
        qlib::ptr_list<CFootholdData*> neighbours;
        pCurrent->GetNeighborFootholds(neighbours);
        const CFootholdData* pNear = nullptr;
        for (const CFootholdData* const pNeighbour : neighbours) {
            if (!LiesInState(*pRoot, *pNeighbour, nState) || !IsForceHostileTo(nForce, pNeighbour->GetForceId())) continue;
            if (!pNear || pNeighbour->GetSoldiers() < pNear->GetSoldiers()) pNear = pNeighbour;
        }
        neighbours.ClearSharedList();
        if (pNear) pChoice = pNear;
    }
    const int nId = pChoice->GetFootholdId();
    if (nId <= record_ids::kMaxCity) {
        pUnit->SetOrderKind(route_orders::kOrderAttackCity);
        pUnit->SetTarget(kTargetCity, nId);
    } else {
        pUnit->SetOrderKind(route_orders::kOrderAttackGate);
        pUnit->SetTarget(kTargetGate, nId - record_ids::kGateFootholdIdOffset);
    }
}

void ApplyAfterOrderBehaviour(CArmyUnitData* pUnit)
{
    if (!IsValidRecord(pUnit)) return;
    switch (pUnit->GetOrderTextIndex()) {
    case kBehaviourHome:
        OrderReturnToHomeFoothold(pUnit, false, false);
        break;
    case kBehaviourStay:
        if (pUnit->BelongsToSpecialForce()) {
            TargetNearestAreaObject(pUnit);
        } else {
            HoldOwnHex(pUnit);
        }
        break;
    default:
        break;
    }
}

void LockOnNearestHostileUnit(CArmyUnitData* pUnit, qlib::ptr_list<CArmyUnitData*>& candidates)
{
    if (candidates.IsEmpty() || !IsValidRecord(pUnit)) {
        candidates.ClearSharedList();
        return;
    }
    // The keys are taken before the sort: the sort holds the list lock.
    struct SKeys {
        int m_nDistance = 0;
        bool m_bDisliked = false;
        bool m_bRuler = false;
        int m_nSoldiers = 0;
        int m_nRelation = 0;
    };
    std::vector<std::pair<const CArmyUnitData*, SKeys>> keys;
    const CPersonData* const pLeader = pUnit->GetLeaderPerson();
    const CForceData* const pForce = pUnit->GetForce();
    for (const CArmyUnitData* const pCandidate : candidates) {
        const CPersonData* const pOther = pCandidate->GetLeaderPerson();
        SKeys key;
        key.m_nDistance = HexDistance(pUnit->GetHexId(), pCandidate->GetHexId());
        key.m_bDisliked = pLeader && pOther && pLeader->IsInRelationListB(pOther);
        key.m_bRuler = pOther && pOther->GetStatus() == kRulerStatus;
        key.m_nSoldiers = pCandidate->GetSoldiers();
        key.m_nRelation = IsValidRecord(pForce) ? pForce->GetRelation(pCandidate->GetForceId()) : 0;
        keys.emplace_back(pCandidate, key);
    }
    const auto KeysOf = [&keys](const CArmyUnitData* p) -> const SKeys& {
        for (const auto& entry : keys) {
            if (entry.first == p) return entry.second;
        }
        return keys.front().second;
    };
    const int nSeed = (*candidates.begin())->GetId();
    SortRecordList(candidates, [&KeysOf, nSeed](const CArmyUnitData* pA, const CArmyUnitData* pB) {
        const SKeys& a = KeysOf(pA);
        const SKeys& b = KeysOf(pB);
        if (a.m_nDistance != b.m_nDistance) return a.m_nDistance < b.m_nDistance;
        if (a.m_bDisliked != b.m_bDisliked) return a.m_bDisliked;
        if (a.m_bRuler != b.m_bRuler) return a.m_bRuler;
        if (a.m_nSoldiers != b.m_nSoldiers) return a.m_nSoldiers < b.m_nSoldiers;
        if (a.m_nRelation != b.m_nRelation) return a.m_nRelation < b.m_nRelation;
        return RandomBelowSeeded(2, 1, nSeed, 0, 0, 0) == 0;
    });
    CArmyUnitData* const pTarget = *candidates.begin();
    candidates.ClearSharedList();
    if (pUnit->GetLockedTargetIndex() == pTarget->GetId()) return;
    pUnit->SetLockedTarget(march_end::kLockedOnUnit, pTarget->GetId());
    if (march_log::IsPlayerRulerUnit(pUnit)) {
        ClearMessageParams();
        SetMessageParamArmyUnit(pUnit->GetId(), 0);
        SetMessageParamArmyUnit(pTarget->GetId(), 1);
        march_log::WriteLine(pUnit, kMessageLockedOn, pUnit->GetHexId());
    }
    pUnit->SetNextHex(kNoHex);
    UpdateNextRouteHex(pUnit, route_orders::kStateThreadSlot, false);
}
