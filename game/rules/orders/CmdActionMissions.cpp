// The diplomacy actions (kinds 4..9) and the strategy actions (kinds
// 10..14): their checks on the way, the gifts a failed mission gives back,
// and what happens when the envoy or the agent arrives.

#include "game/rules/orders/CmdActionMissions.h"

#include "game/data/archive/UnionData.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PendingItemPlacement.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/forces/PendingGovernorRevolt.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/orders/CommandRatings.h"
#include "game/rules/orders/PendingDiplomacyReply.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/environment/GameSystemData.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <string>

using namespace cmd_support;

namespace {

constexpr int kLogKindDiplomacy = 3;
// The size factor of the rebel unit a hidden poison raises.
constexpr int kRebelSizeFactor = 1;
constexpr int kLogKindStrategy = 4;

// Diplomacy texts by kind 4..9.
constexpr std::array<std::int32_t, 6> kDiplomacyFailedSpoken = {11752, 11761, 11770, 11779, 11788, 11797};
constexpr std::array<std::int32_t, 6> kDiplomacyFailedLog = {11806, 11807, 11808, 11809, 11810, 11811};
constexpr std::int32_t kMessageEnvoyArrived = 23168;
constexpr std::int32_t kMessageEnvoyReceived = 23190;
constexpr int kAlertSoundVariants = 3;

// Strategy-failed texts by kind 10..14.
constexpr std::array<std::int32_t, 5> kStrategyFailedSpoken = {11812, 11821, 11826, 11831, 11836};
constexpr std::array<std::int32_t, 5> kStrategyFailedLog = {11841, 11842, 11843, 11844, 11845};

// The texts of a strategy's outcome: the dialog and the log title of the
// player as the actor and as the target, by outcome (0 failure, 1 success,
// 2 great success); 0 where nothing is shown.
struct SStrategyTexts {
    std::array<std::int32_t, 3> m_actorDialog;
    std::array<std::int32_t, 3> m_actorLog;
    std::array<std::int32_t, 3> m_targetDialog;
    std::array<std::int32_t, 3> m_targetLog;
};
constexpr std::array<SStrategyTexts, 5> kStrategyTexts = {{
    {{11851, 11846, 11846}, {11857, 11856, 11856}, {0, 11859, 11858}, {0, 11861, 11860}},
    {{11872, 11867, 11862}, {11878, 11877, 11877}, {0, 11880, 11879}, {0, 11882, 11881}},
    {{11893, 11888, 11883}, {11899, 11898, 11898}, {0, 11901, 11900}, {0, 11903, 11902}},
    {{11935, 11930, 11930}, {11941, 11940, 11940}, {11943, 11942, 11942}, {11945, 11944, 11944}},
    {{11919, 11914, 11904}, {11925, 11924, 11924}, {0, 11927, 11926}, {0, 11929, 11928}},
}};
// Hidden poison's great success with a rebel force of 46..50 has a text of
// its own; placation's success between two other forces only a log line.
constexpr std::int32_t kMessagePoisonRebels = 11909;
constexpr std::int32_t kLogPlacationOthers = 11946;
// Dual destruction sounds: the player's agent succeeds, the player is set
// against another force.
constexpr int kSoundDualActor = 4;
constexpr int kSoundDualTarget = 6;

constexpr int kFirstSpecialForce = 46;
constexpr int kRebelForce = 51;
constexpr int kLastCityId = 51;

int ForceIdOf(const CForceData* pForce)
{
    return pForce ? pForce->GetId() : 0;
}

template <class T> T* TargetAs(const CUnionData* pTarget, int nKind)
{
    return pTarget && pTarget->GetKind() == nKind ? static_cast<T*>(pTarget->GetRecord()) : nullptr;
}

// The second target of the action (the other force of kind 10, the
// governor of kind 11).
const CUnionData* SecondTarget(const CCmdAction& action)
{
    const auto* const pFirst = action.GetTargets().GetFirstNode();
    return pFirst && pFirst->next ? &pFirst->next->value : nullptr;
}

// The foothold target of an attack request: its first city or gate target.
CFootholdData* FootholdTargetOf(const CCmdAction& action)
{
    for (const CUnionData& target : action.GetTargets()) {
        if (target.GetKind() == CUnionData::kCity || target.GetKind() == CUnionData::kGate)
            return static_cast<CFootholdData*>(target.GetRecord());
    }
    return nullptr;
}

bool AreFriends(const CForceData* pA, const CForceData* pB)
{
    return IsValidRecord(pA) && IsValidRecord(pB) && pA->IsFriendlyTo(*pB);
}

// The relation of the first force towards the second changes.
void ChangeRelation(CForceData* pFrom, CForceData* pTowards, int nAmount)
{
    if (IsValidRecord(pFrom) && IsValidRecord(pTowards)) ChangeForceRelation(pFrom, pTowards, nAmount, true, false);
}

// A loyalty drop of a strategy: the sum taken modulo 256, the loyalty not
// below 0.
void DropLoyalty(CPersonData* pPerson, int nSum)
{
    if (!IsValidRecord(pPerson)) return;
    pPerson->SetAttachment(std::max(pPerson->GetAttachment() - (nSum & 0xFF), 0));
}

// Who speaks for a target force: its strategist, or its ruler.
int TargetSpeakerOf(const CForceData* pForce)
{
    if (!pForce) return 0;
    const CPersonData* const pStrategist = Person(pForce->GetStrategist());
    return IsValidRecord(pStrategist) ? pStrategist->GetPersonId() : RulerIdOf(pForce);
}

} // namespace

// --- Constants ---

const strategy_effect::SConstants& strategy_effect::GetConstants(int nKind)
{
    static const SConstants kNone{};
    static const std::array<SConstants, 5> kTable = [] {
        std::array<SConstants, 5> t{};
        t[0].A = 9, t[0].B = 12, t[0].C = 1, t[0].D = 10, t[0].E = 8;                  // 10 dual destruction
        t[1].A = 4, t[1].B = 40, t[1].C = 15, t[1].D = 1, t[1].E = 8;                  // 11 unattended home
        t[2].A = 4, t[2].B = 40, t[2].C = 15, t[2].D = 20, t[2].E = 1, t[2].F = 5;     // 12 estrange
        t[3].m_nGoldFloor = 1000, t[3].m_nFoodFloor = 10000, t[3].A = 10, t[3].B = 5; // 13 placation
        t[4].A = 4, t[4].B = 3, t[4].C = 40, t[4].D = 10, t[4].E = 15, t[4].G = 15;    // 14 hidden poison
        t[4].H = 1, t[4].I = 20, t[4].J = 20, t[4].K = 25, t[4].L = 5;
        return t;
    }();
    return nKind >= 10 && nKind <= 14 ? kTable[static_cast<std::size_t>(nKind - 10)] : kNone;
}

int strategy_effect::GetAchievementStep(int nKind)
{
    constexpr std::array<int, 5> kSteps = {0, 1, 2, 4, 3};
    return nKind >= 10 && nKind <= 14 ? kSteps[static_cast<std::size_t>(nKind - 10)] : -1;
}

SHiddenPoisonAmounts ComputeHiddenPoisonAmounts(const CAreaData* pArea, const CPersonData* pAgent, int nOutcome)
{
    SHiddenPoisonAmounts amounts;
    if (!IsValidRecord(pArea) || !IsValidRecord(pAgent)) return amounts;
    const strategy_effect::SConstants& k = strategy_effect::GetConstants(14);
    const int nThird = pAgent->GetEffectiveAbility(2);
    const bool bStrong = pAgent->HasPersonality(strategy_effect::kStrongAgentPersonality);
    if (nOutcome >= 1) {
        const bool bGreat = nOutcome == 2;
        amounts.m_nDevelopmentDrop =
            k.A + (bStrong ? k.H : 0) + RandomBelow((nThird - k.C) / (bGreat ? k.D : k.E));
        const int nSecurityDrop = (bStrong ? k.H : 0) + RandomBelow((nThird - k.C) / (bGreat ? k.G : k.I)) + k.B;
        amounts.m_nSecurityChange = -nSecurityDrop;
    } else {
        amounts.m_nSecurityChange = RandomBelow((nThird - k.C + (bStrong ? k.H * k.J : 0)) / k.K);
    }
    return amounts;
}

int ChooseRebelForce(const CPersonData* pAgent, const CAreaData* pArea)
{
    const CCityData* const pCity = pArea ? pArea->GetCity() : nullptr;
    if (!IsValidRecord(pAgent) || !pCity) return kRebelForce;
    // The region byte of the city (its state).
    const int nRegion = pCity->GetStateId();
    const int nCity = pCity->GetId();
    struct SRule {
        int m_nEffect;
        int m_nForce;
        std::initializer_list<int> m_regions;
        std::initializer_list<int> m_cities;
    };
    const SRule rules[] = {
        {83, 46, {1, 3, 4}, {9, 11}},
        {84, 47, {2, 7, 8, 9}, {10, 33, 34}},
        {85, 48, {10, 11}, {41, 42}},
        {86, 49, {6, 12, 13}, {32}},
        {87, 50, {15, 17}, {35, 40, 43, 44}},
    };
    int nForce = kRebelForce;
    int nEffect = 0;
    for (const SRule& rule : rules) {
        if (!HasPersonalityEffectKind(pAgent, rule.m_nEffect)) continue;
        const bool bRegion = std::find(rule.m_regions.begin(), rule.m_regions.end(), nRegion) != rule.m_regions.end();
        const bool bCity = std::find(rule.m_cities.begin(), rule.m_cities.end(), nCity) != rule.m_cities.end();
        if (bRegion || bCity) {
            nForce = rule.m_nForce;
            nEffect = rule.m_nEffect;
        }
    }
    if (nEffect == 0) return kRebelForce;
    // A person of the city with the same bond keeps the rebels apart.
    const CGorvData* const pRoot = Root();
    if (pRoot) {
        for (const CPersonData* const pPerson : const_cast<CGorvData*>(pRoot)->GetPersonList()) {
            if (pPerson && pPerson->GetHomeFootholdId() == nCity && HasPersonalityEffectKind(pPerson, nEffect))
                return kRebelForce;
        }
    }
    return nForce;
}

// --- Diplomacy ---

int CCmdActionDiplomacy::GetPrisoners(qlib::ptr_list<CPersonData*>& list) const
{
    list.ClearSharedList();
    for (const CUnionData& target : GetTargets()) {
        if (target.GetKind() == CUnionData::kPerson && target.GetRecord())
            list.AppendToSharedList(static_cast<CPersonData*>(target.GetRecord()));
    }
    return static_cast<int>(list.Size());
}

void CCmdActionDiplomacy::SweepPrisoners(const CForceData& target)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot) return;
    auto& pool = qlib::list<CUnionData>::GetPool();
    auto* pNode = Targets().GetFirstNode();
    while (pNode) {
        auto* const pNext = pNode->next;
        if (pNode->value.GetKind() == CUnionData::kPerson) {
            const auto* const pPrisoner = static_cast<const CPersonData*>(pNode->value.GetRecord());
            const CFootholdData* const pHome =
                IsValidRecord(pPrisoner) ? pRoot->FindFoothold(pPrisoner->GetHomeFootholdId()) : nullptr;
            const ELocationType eWhere = pPrisoner ? pPrisoner->GetLocationType() : ELocationType::None;
            const bool bKept = IsValidRecord(pPrisoner) && pPrisoner->GetStatus() == person_status::kCaptive &&
                               pHome && pHome->GetForceId() == target.GetId() &&
                               (eWhere == ELocationType::City || eWhere == ELocationType::Gate ||
                                eWhere == ELocationType::ArmyUnit);
            if (!bKept) pool.RemoveListNode(pNode, Targets().GetHandleIndex());
        }
        pNode = pNext;
    }
}

std::int32_t CCmdActionDiplomacy::CheckContinue(int /*nMode*/, int nNotice)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || GetMembers().IsEmpty() || !GetFirstTarget()) {
        return AbortAndStop(*this);
    }
    const CPersonData* const pLeader = LeaderOf(*this);
    const CForceData* const pOwn = pLeader ? pLeader->GetForce() : nullptr;
    const CDistrictData* const pDistrict = pLeader ? pLeader->GetDistrict() : nullptr;
    if (!IsValidRecord(pLeader) || !IsValidRecord(pOwn) || pOwn->GetId() != GetHomeForceId() ||
        !IsValidRecord(pDistrict) || pDistrict->GetId() != GetDistrictId() ||
        pLeader->GetHomeFootholdId() != GetFootholdId()) {
        return AbortAndStop(*this);
    }
    const CForceData* const pTarget = TargetAs<CForceData>(GetFirstTarget(), CUnionData::kForce);
    bool bFailed = !IsValidRecord(pTarget) || pOwn->IsWorldPairPartner(*pTarget);
    if (!bFailed) {
        const int nAlliance = pOwn->GetAlliance(pTarget->GetId());
        const CFootholdData* const pFoothold = FootholdTargetOf(*this);
        const CForceData* const pHolder = pFoothold ? pFoothold->GetForce() : nullptr;
        switch (GetKind()) {
        case 5:
            bFailed = nAlliance > 0;
            break;
        case 6:
            bFailed = nAlliance == 0;
            break;
        case 8: {
            SweepPrisoners(*pTarget);
            qlib::ptr_list<CPersonData*> prisoners;
            bFailed = GetPrisoners(prisoners) == 0;
            break;
        }
        case 9:
            bFailed = AreFriends(pHolder, pTarget) || AreFriends(pHolder, pOwn);
            break;
        default:
            break;
        }
    }
    if (bFailed) {
        if (nNotice != 0) NotifyFailure();
        return AbortAndStop(*this);
    }
    return StopIfAbortFlagged(*this);
}

void CCmdActionDiplomacy::NotifyFailure() const
{
    if (!IsActionOfPlayerMainDistrict(*this) || AreNoticesSilenced()) return;
    const int nIndex = GetKind() - 4;
    if (nIndex < 0 || nIndex >= static_cast<int>(kDiplomacyFailedSpoken.size())) return;
    const CPersonData* const pLeader = LeaderOf(*this);
    const CGorvData* const pRoot = Root();
    const CForceData* const pTarget = pRoot ? pRoot->GetForce(GetTargetForceId()) : nullptr;
    const int nLeader = PersonIdOf(pLeader);
    const std::int32_t nSpoken = kDiplomacyFailedSpoken[static_cast<std::size_t>(nIndex)];
    SetPersons({nLeader, RulerIdOf(pLeader ? pLeader->GetForce() : nullptr), RulerIdOf(pTarget)});
    SetMessageParamForce(ForceIdOf(pTarget), 0);
    ShowOfficerMessage(nLeader, nSpoken);
    const std::string body = FormatText(nSpoken);
    SetPersons({RulerIdOf(pTarget)});
    SetMessageParamForce(ForceIdOf(pTarget), 0);
    const std::string title = FormatText(kDiplomacyFailedLog[static_cast<std::size_t>(nIndex)]);
    WriteLog(kLogKindDiplomacy, GetDistrictId(), 0, true, title, body, nLeader, false);
}

void CCmdActionDiplomacy::Abort()
{
    const CGorvData* const pRoot = Root();
    CItemData* const pItem = pRoot && GetGiftItemId() != 0 ? pRoot->GetItem(GetGiftItemId()) : nullptr;
    const CForceData* const pHome = pRoot ? pRoot->GetForce(GetHomeForceId()) : nullptr;
    CFootholdData* const pSeat = IsValidRecord(pHome) ? pHome->GetRulerFoothold() : nullptr;
    if (IsValidRecord(pHome) && IsValidRecord(pSeat)) {
        if (IsValidRecord(pItem)) CItemData::SetHolder(pItem, RulerIdOf(pHome), 0, CItemData::kHeldByPerson, false);
        pSeat->SetGold(pSeat->GetGold() + GetGiftGold());
        pSeat->SetFood(pSeat->GetFood() + GetGiftFood());
    } else if (!IsValidRecord(pHome) && IsValidRecord(pItem)) {
        // The envoy's force is gone: he leaves the item in an area, one of
        // his home city's when he has one.
        const CHexData* const pHere = GetCurrentHex();
        CAreaData* pArea = pHere ? pHere->GetArea() : nullptr;
        const CPersonData* const pLeader = LeaderOf(*this);
        CCityData* const pCity = IsValidRecord(pLeader) && pLeader->GetHomeFootholdId() <= kLastCityId && pRoot
                                     ? pRoot->GetCity(pLeader->GetHomeFootholdId())
                                     : nullptr;
        if (IsValidRecord(pCity)) {
            qlib::ptr_list<CAreaData*> areas;
            for (CAreaData* const pCityArea : CCityAreaIterator::RangeOf(*pCity)) areas.AppendToSharedList(pCityArea);
            if (!areas.IsEmpty()) {
                ShuffleList(areas, 0);
                pArea = *areas.begin();
            }
        }
        LeaveItemInArea(pItem, pArea);
    }
    // The gifts are given back once.
    SetGiftGold(0);
    SetGiftFood(0);
    SetGiftItemId(0);
    SendMembersHome();
}

int CCmdActionDiplomacy::Execute()
{
    return RunStayingStep(*this, CurrentHour(), [this] { Arrive(); });
}

void CCmdActionDiplomacy::Arrive()
{
    CPersonData* const pLeader = LeaderOf(*this);
    const CGorvData* const pRoot = Root();
    CForceData* const pOwn = pLeader ? pLeader->GetForce() : nullptr;
    CForceData* const pTarget = pRoot ? pRoot->GetForce(GetTargetForceId()) : nullptr;
    const int nLeader = PersonIdOf(pLeader);
    const bool bOwnIsPlayer = IsPlayerForce(pOwn);
    const bool bTargetIsPlayer = IsPlayerForce(pTarget);
    if (bOwnIsPlayer) {
        SetPersons({nLeader, RulerIdOf(pOwn), RulerIdOf(pTarget)});
        SetMessageParamForce(ForceIdOf(pTarget), 0);
        SetMessageParamForce(ForceIdOf(pOwn), 1);
        ShowOfficerMessage(nLeader, kMessageEnvoyArrived);
    } else if (bTargetIsPlayer) {
        GetRulePresentation().PlayAlertSound(RandomBelow(kAlertSoundVariants));
        SetPersons({kNarratorId, RulerIdOf(pTarget), nLeader});
        SetMessageParamForce(ForceIdOf(pOwn), 0);
        ShowOfficerMessage(kNarratorId, kMessageEnvoyReceived);
    }
    if (bOwnIsPlayer || bTargetIsPlayer)
        GetRuleDialogs().RunDiplomacyReply(GetId());
    else
        ResolveDiplomacyAutomatically(*this);
    GainCommandResultExperience(pLeader, GetKind(), 2);
    SendMembersHome();
}

// --- Strategy ---

bool CCmdActionStrategic::HasTargetFailed(int nMode, const CForceData& ownForce) const
{
    const CGorvData* const pRoot = Root();
    const CUnionData* const pFirst = GetFirstTarget();
    switch (GetKind()) {
    case 10: {
        const auto* const pA = TargetAs<CForceData>(pFirst, CUnionData::kForce);
        const auto* const pB = TargetAs<CForceData>(SecondTarget(*this), CUnionData::kForce);
        return !IsValidRecord(pA) || !IsValidRecord(pB) || AreFriends(pA, &ownForce) || AreFriends(pB, &ownForce);
    }
    case 11: {
        const auto* const pCity = TargetAs<CCityData>(pFirst, CUnionData::kCity);
        const CForceData* const pCityForce = pCity ? pCity->GetForce() : nullptr;
        if (!IsValidRecord(pCityForce) || pCityForce->GetId() != GetTargetForceId() ||
            AreFriends(pCityForce, &ownForce))
            return true;
        if (nMode != 1) return false;
        const auto* const pKept = TargetAs<CPersonData>(SecondTarget(*this), CUnionData::kPerson);
        const CPersonData* const pGovernor = pCity->GetGovernor();
        const CFootholdData* const pSeat = pCityForce->GetRulerFoothold();
        const bool bSeatGateOfCity = pSeat && pSeat->GetDataType() == DataTypeCode::Gate && pSeat->GetArea() &&
                                     pSeat->GetArea()->GetCityId() == pCity->GetId();
        return !IsValidRecord(pGovernor) || pGovernor != pKept || pSeat == pCity || bSeatGateOfCity ||
               pGovernor->IsAwayFromHome();
    }
    case 12: {
        const auto* const pPerson = TargetAs<CPersonData>(pFirst, CUnionData::kPerson);
        return !IsValidRecord(pPerson) || !pPerson->IsServing() || pPerson->GetStatus() == person_status::kRuler ||
               pPerson->GetForceId() != GetTargetForceId() || AreFriends(pPerson->GetForce(), &ownForce);
    }
    case 13:
    case 14: {
        const auto* const pArea = TargetAs<CAreaData>(pFirst, CUnionData::kArea);
        if (!IsValidRecord(pArea)) return true;
        if (nMode != 1) return false;
        const CForceData* const pAreaForce = pArea->GetForce();
        if (AreFriends(pAreaForce, &ownForce)) return true;
        if (GetKind() == 14) return !IsValidRecord(pAreaForce);
        const CHexData* const pHex = pRoot ? pRoot->GetHex(pArea->GetCentreHexId()) : nullptr;
        return pHex && pHex->GetArmyUnitIndex() > 0 && pHex->GetArmyUnitIndex() < record_ids::kMaxArmyUnit;
    }
    default:
        return true;
    }
}

std::int32_t CCmdActionStrategic::CheckContinue(int nMode, int nNotice)
{
    if (GetMembers().IsEmpty() || !GetFirstTarget()) {
        return AbortAndStop(*this);
    }
    const CPersonData* const pLeader = LeaderOf(*this);
    const CForceData* const pOwn = pLeader ? pLeader->GetForce() : nullptr;
    const CDistrictData* const pDistrict = pLeader ? pLeader->GetDistrict() : nullptr;
    if (!IsValidRecord(pLeader) || !IsValidRecord(pOwn) || !IsValidRecord(pDistrict) ||
        pOwn->GetId() != GetHomeForceId() || pDistrict->GetId() != GetDistrictId() ||
        pLeader->GetHomeFootholdId() != GetFootholdId()) {
        return AbortAndStop(*this);
    }
    if (HasTargetFailed(nMode, *pOwn)) {
        if (nNotice != 0) NotifyFailure();
        return AbortAndStop(*this);
    }
    return StopIfAbortFlagged(*this);
}

void CCmdActionStrategic::NotifyFailure() const
{
    if (!IsActionOfPlayerMainDistrict(*this) || AreNoticesSilenced()) return;
    const int nIndex = GetKind() - 10;
    if (nIndex < 0 || nIndex >= static_cast<int>(kStrategyFailedSpoken.size())) return;
    const CPersonData* const pLeader = LeaderOf(*this);
    const int nLeader = PersonIdOf(pLeader);
    const CGorvData* const pRoot = Root();
    const CForceData* const pTarget = pRoot ? pRoot->GetForce(GetTargetForceId()) : nullptr;
    SetPersons({nLeader, RulerIdOf(pLeader ? pLeader->GetForce() : nullptr), RulerIdOf(pTarget)});
    SetMessageParamForce(ForceIdOf(pTarget), 0);
    ShowOfficerMessage(nLeader, kStrategyFailedSpoken[static_cast<std::size_t>(nIndex)]);
    const std::string text = FormatText(kStrategyFailedLog[static_cast<std::size_t>(nIndex)]);
    const CHexData* const pHere = GetCurrentHex();
    WriteLog(kLogKindStrategy, GetDistrictId(), pHere ? pHere->GetId() : 0, false, text, text, nLeader, false);
}

int CCmdActionStrategic::Execute()
{
    return RunStayingStep(*this, CurrentHour(), [this] { Arrive(); });
}

namespace {

// What one strategy's arrival works with.
struct SStrategyContext {
    CCmdActionStrategic* m_pAction = nullptr;
    CPersonData* m_pLeader = nullptr;
    CForceData* m_pOwn = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    // The target force (the first force of kind 10, the target's force of
    // the others) and, for kind 10, the second force.
    CForceData* m_pTargetForce = nullptr;
    CForceData* m_pSecondForce = nullptr;
    int m_nOutcome = 0;
    int m_nThird = 0;
    bool m_bStrong = false;
    // The person or area parameter of the texts.
    int m_nTargetPersonId = 0;
    int m_nAreaId = 0;
};

// Shows and logs an outcome for the player on either side.
void PresentStrategy(const SStrategyContext& c, int nKind, std::int32_t nActorDialog)
{
    const SStrategyTexts& texts = kStrategyTexts[static_cast<std::size_t>(nKind - 10)];
    const std::size_t r = static_cast<std::size_t>(std::clamp(c.m_nOutcome, 0, 2));
    const int nLeader = PersonIdOf(c.m_pLeader);
    const bool bActor = IsPlayerForce(c.m_pOwn);
    const bool bTarget = IsPlayerForce(c.m_pTargetForce) || (nKind == 10 && IsPlayerForce(c.m_pSecondForce));
    auto setParams = [&] {
        SetPersons({nLeader, RulerIdOf(c.m_pOwn), c.m_nTargetPersonId});
        SetMessageParamForce(ForceIdOf(c.m_pTargetForce), 0);
        SetMessageParamForce(ForceIdOf(c.m_pSecondForce), 1);
        SetMessageParamArea(c.m_nAreaId, 0);
    };
    if (bActor) {
        if (nKind == 10 && c.m_nOutcome >= 1) PlaySoundEffect(kSoundDualActor);
        setParams();
        ShowOfficerMessage(nLeader, nActorDialog);
        const std::string title = FormatText(texts.m_actorLog[r]);
        WriteLog(kLogKindStrategy, c.m_pDistrict ? c.m_pDistrict->GetId() : 0, 0, true, title, "", nLeader, false);
    } else if (bTarget && texts.m_targetDialog[r] != 0) {
        const CForceData* const pVictim =
            IsPlayerForce(c.m_pTargetForce) ? c.m_pTargetForce : c.m_pSecondForce;
        const int nSpeaker = nKind == 10 ? kNarratorId : TargetSpeakerOf(pVictim);
        if (nKind == 10) PlaySoundEffect(kSoundDualTarget);
        setParams();
        ShowOfficerMessage(nSpeaker, texts.m_targetDialog[r]);
        const std::string title = FormatText(texts.m_targetLog[r]);
        const CDistrictData* const pMain = pVictim ? pVictim->GetMainDistrict() : nullptr;
        WriteLog(kLogKindStrategy, pMain ? pMain->GetId() : 0, 0, true, title, "", nSpeaker, false);
    } else if (nKind == 13 && c.m_nOutcome >= 1) {
        setParams();
        const std::string title = FormatText(kLogPlacationOthers);
        WriteLog(kLogKindStrategy, c.m_pDistrict ? c.m_pDistrict->GetId() : 0, 0, false, title, "", 0, false);
    }
}

bool RunDualDestruction(SStrategyContext& c)
{
    const strategy_effect::SConstants& k = strategy_effect::GetConstants(10);
    PresentStrategy(c, 10, kStrategyTexts[0].m_actorDialog[static_cast<std::size_t>(std::clamp(c.m_nOutcome, 0, 2))]);
    if (c.m_nOutcome >= 1) {
        const int nDrop = RandomBelow(c.m_nThird / (c.m_nOutcome == 2 ? k.A : k.B)) + (c.m_bStrong ? k.C : 0) + k.D;
        ChangeRelation(c.m_pTargetForce, c.m_pSecondForce, -nDrop);
    }
    if (c.m_nOutcome != 2) ChangeRelation(c.m_pOwn, c.m_pTargetForce, -k.E);
    return c.m_nOutcome >= 1;
}

bool RunUnattendedHome(SStrategyContext& c, CCityData* pCity, CPersonData* pGovernor)
{
    const strategy_effect::SConstants& k = strategy_effect::GetConstants(11);
    PresentStrategy(c, 11, kStrategyTexts[1].m_actorDialog[static_cast<std::size_t>(std::clamp(c.m_nOutcome, 0, 2))]);
    if (c.m_nOutcome == 2 && RollGovernorRevolt(pCity ? pCity->GetForce() : nullptr, pGovernor)) return true;
    if (c.m_nOutcome >= 1)
        DropLoyalty(pGovernor, k.A + (c.m_bStrong ? k.D : 0) + RandomBelow((c.m_nThird - k.B) / k.C));
    ChangeRelation(c.m_pOwn, c.m_pTargetForce, -k.E);
    return c.m_nOutcome >= 1;
}

bool RunEstrange(SStrategyContext& c, CPersonData* pPerson)
{
    const strategy_effect::SConstants& k = strategy_effect::GetConstants(12);
    PresentStrategy(c, 12, kStrategyTexts[2].m_actorDialog[static_cast<std::size_t>(std::clamp(c.m_nOutcome, 0, 2))]);
    if (c.m_nOutcome >= 1)
        DropLoyalty(pPerson, k.A + RandomBelow((c.m_nThird - k.B) / (c.m_nOutcome == 2 ? k.C : k.D)) +
                                 (c.m_bStrong ? k.E : 0));
    if (c.m_nOutcome != 2) ChangeRelation(c.m_pOwn, c.m_pTargetForce, -k.F);
    return c.m_nOutcome >= 1;
}

// The city an area won over by placation belongs to from now on.
CCityData* PlacationCity(const SStrategyContext& c, const CAreaData& area)
{
    const CGorvData* const pRoot = Root();
    CCityData* const pCurrent = area.GetCity();
    if (IsValidRecord(pCurrent) && pCurrent->GetForceId() == ForceIdOf(c.m_pOwn)) return pCurrent;
    if (IsValidRecord(pCurrent)) {
        qlib::ptr_list<CFootholdData*> reachable;
        pCurrent->GetReachableFootholds(reachable);
        const int nRegion = pCurrent->GetStateId();
        CCityData* pBest = nullptr;
        auto rank = [&](const CCityData* pCity) {
            return std::make_tuple(pCity->GetStateId() == nRegion ? 0 : 1, pCity->GetStateId(), pCity->GetId());
        };
        for (CFootholdData* const pFoothold : reachable) {
            if (!pFoothold || pFoothold->GetDataType() != DataTypeCode::City) continue;
            auto* const pCity = static_cast<CCityData*>(pFoothold);
            if (!IsValidRecord(pCity) || pCity->GetForceId() != ForceIdOf(c.m_pOwn)) continue;
            if (!pBest || rank(pCity) < rank(pBest)) pBest = pCity;
        }
        if (pBest) return pBest;
    }
    CFootholdData* const pHome = pRoot && c.m_pLeader ? pRoot->FindFoothold(c.m_pLeader->GetHomeFootholdId()) : nullptr;
    if (pHome && pHome->GetDataType() == DataTypeCode::Gate) {
        const CAreaData* const pGateArea = pHome->GetArea();
        return pGateArea ? pGateArea->GetCity() : nullptr;
    }
    return pHome && pHome->GetDataType() == DataTypeCode::City ? static_cast<CCityData*>(pHome) : nullptr;
}

bool RunPlacation(SStrategyContext& c, CAreaData* pArea)
{
    const strategy_effect::SConstants& k = strategy_effect::GetConstants(13);
    PresentStrategy(c, 13, kStrategyTexts[3].m_actorDialog[static_cast<std::size_t>(std::clamp(c.m_nOutcome, 0, 2))]);
    CForceData* const pFormer = pArea ? pArea->GetForce() : nullptr;
    const bool bSuccess = c.m_nOutcome >= 1;
    const CGorvData* const pRoot = Root();
    if (bSuccess && pArea && pRoot) {
        CHexData* const pHex = pRoot->GetHex(pArea->GetCentreHexId());
        if (!pArea->IsCityHexArea()) {
            const CCityData* const pNewCity = PlacationCity(c, *pArea);
            pArea->SetCityId(std::clamp(pNewCity ? pNewCity->GetId() : 0, 0, kLastCityId));
        }
        pArea->ClearAssignment();
        pArea->SetFlags(0);
        CFootholdData* pFoothold = nullptr;
        if (pArea->IsCityHexArea())
            pFoothold = pArea->GetCity();
        else if (pArea->IsHexTerrain17() && pHex)
            pFoothold = pHex->GetGate();
        if (IsValidRecord(pFoothold)) {
            TransferFootholdToDistrict(pFoothold, c.m_pDistrict ? c.m_pDistrict->GetId() : 0, c.m_pLeader, false,
                                       false, false, true);
            pFoothold->SetGold(std::max(pFoothold->GetGold(), k.m_nGoldFloor));
            pFoothold->SetFood(std::max(pFoothold->GetFood(), k.m_nFoodFloor));
        } else if (pHex) {
            const int nOwn = ForceIdOf(c.m_pOwn);
            ChangeFootholdOwnerWithEffect(pHex, nOwn, pArea->GetCityId(), true, false);
            qlib::ptr_list<CHexData*> ring;
            CollectHexesInRange(pHex, 1, ring);
            for (CHexData* const pNear : ring) {
                // Ground the agent's force may stand on, whoever holds it.
                if (pNear && pNear->GetForceId() != nOwn && pNear->GetForceId() != 0 &&
                    IsHexPassable(pNear, false, nOwn, false))
                    ChangeFootholdOwnerWithEffect(pNear, nOwn, pArea->GetCityId(), true, false);
            }
        }
    }
    if (IsValidRecord(pFormer)) ChangeRelation(c.m_pOwn, pFormer, bSuccess ? -k.A : -k.B);
    return bSuccess;
}

bool RunHiddenPoison(SStrategyContext& c, CAreaData* pArea, int nStoredRate)
{
    const strategy_effect::SConstants& k = strategy_effect::GetConstants(14);
    if (!pArea) return false;
    int nRebelForce = 0;
    if (c.m_nOutcome == 2) {
        qlib::ptr_list<CHexData*> freeHexes;
        if (!HasRebelRoom(pArea) || pArea->CollectFreeHexes(freeHexes) == 0) {
            c.m_nOutcome = 1;
        } else {
            nRebelForce = ChooseRebelForce(c.m_pLeader, pArea);
            // The rebels are a special force's unit of the smallest size,
            // raised on a free hex of the area.
            CreateSpecialForceArmyUnit(pArea, kRebelSizeFactor, freeHexes, nRebelForce);
        }
    }
    const std::size_t r = static_cast<std::size_t>(std::clamp(c.m_nOutcome, 0, 2));
    const bool bNamedRebels = c.m_nOutcome == 2 && nRebelForce >= kFirstSpecialForce && nRebelForce < kRebelForce;
    PresentStrategy(c, 14, bNamedRebels ? kMessagePoisonRebels : kStrategyTexts[4].m_actorDialog[r]);
    const SHiddenPoisonAmounts amounts = ComputeHiddenPoisonAmounts(pArea, c.m_pLeader, c.m_nOutcome);
    if (c.m_nOutcome >= 1) {
        const int nValue = nStoredRate != -1 ? ((nStoredRate % 3) + 3) % 3 : RandomBelow(3);
        if (nValue == 0) pArea->SetValue1(pArea->GetValue1() - amounts.m_nDevelopmentDrop);
        if (nValue == 1) pArea->SetValue2(pArea->GetValue2() - amounts.m_nDevelopmentDrop);
        if (nValue == 2) pArea->SetValue3(pArea->GetValue3() - amounts.m_nDevelopmentDrop);
    }
    pArea->SetByteA(std::clamp(pArea->GetPublicOrder() + amounts.m_nSecurityChange, 0, 100));
    if (c.m_nOutcome != 2) ChangeRelation(c.m_pOwn, pArea->GetForce(), -k.L);
    return c.m_nOutcome >= 1;
}

} // namespace

void CCmdActionStrategic::Arrive()
{
    const CGorvData* const pRoot = Root();
    SStrategyContext c;
    c.m_pAction = this;
    c.m_pLeader = LeaderOf(*this);
    if (!pRoot || !c.m_pLeader) {
        SendMembersHome();
        return;
    }
    c.m_pOwn = c.m_pLeader->GetForce();
    c.m_pDistrict = c.m_pLeader->GetDistrict();
    c.m_nThird = c.m_pLeader->GetEffectiveAbility(2);
    c.m_bStrong = c.m_pLeader->HasPersonality(strategy_effect::kStrongAgentPersonality);
    const CUnionData* const pFirst = GetFirstTarget();
    const int nKind = GetKind();
    bool bSuccess = false;
    switch (nKind) {
    case 10:
        c.m_pTargetForce = TargetAs<CForceData>(pFirst, CUnionData::kForce);
        c.m_pSecondForce = TargetAs<CForceData>(SecondTarget(*this), CUnionData::kForce);
        c.m_nTargetPersonId = RulerIdOf(c.m_pTargetForce);
        c.m_nOutcome = c.m_pLeader->RateCommandAgainstForce(c.m_pTargetForce, c.m_pSecondForce);
        break;
    case 11: {
        auto* const pCity = TargetAs<CCityData>(pFirst, CUnionData::kCity);
        c.m_pTargetForce = pCity ? pCity->GetForce() : nullptr;
        c.m_nTargetPersonId = PersonIdOf(pCity ? pCity->GetGovernor() : nullptr);
        c.m_nOutcome = c.m_pLeader->RateCommandAgainstFoothold(pCity);
        break;
    }
    case 12: {
        auto* const pPerson = TargetAs<CPersonData>(pFirst, CUnionData::kPerson);
        c.m_pTargetForce = pPerson ? pPerson->GetForce() : nullptr;
        c.m_nTargetPersonId = PersonIdOf(pPerson);
        c.m_nOutcome = c.m_pLeader->RateCommandAgainstPerson(pPerson);
        break;
    }
    default: {
        auto* const pArea = TargetAs<CAreaData>(pFirst, CUnionData::kArea);
        c.m_pTargetForce = pArea ? pArea->GetForce() : nullptr;
        c.m_nAreaId = pArea ? pArea->GetId() : 0;
        c.m_nOutcome = nKind == 13 ? c.m_pLeader->RateCommandAgainstArea(pArea)
                                   : c.m_pLeader->RateCommandAgainstAreaCity(pArea);
        break;
    }
    }
    // A rate fixed at issue replaces the rating.
    if (GetSuccessRate() != -1) c.m_nOutcome = GetSuccessRate();
    switch (nKind) {
    case 10:
        bSuccess = RunDualDestruction(c);
        break;
    case 11: {
        auto* const pCity = TargetAs<CCityData>(pFirst, CUnionData::kCity);
        bSuccess = RunUnattendedHome(c, pCity, pCity ? pCity->GetGovernor() : nullptr);
        break;
    }
    case 12:
        bSuccess = RunEstrange(c, TargetAs<CPersonData>(pFirst, CUnionData::kPerson));
        break;
    case 13:
        bSuccess = RunPlacation(c, TargetAs<CAreaData>(pFirst, CUnionData::kArea));
        break;
    default:
        bSuccess = RunHiddenPoison(c, TargetAs<CAreaData>(pFirst, CUnionData::kArea), GetSuccessRate());
        break;
    }
    if (bSuccess && IsPlayerForce(c.m_pOwn)) GetSystemConfig().SetStepFlag(strategy_effect::GetAchievementStep(nKind), true);
    GainCommandResultExperience(c.m_pLeader, nKind, bSuccess ? 1 : 2);
    SendMembersHome();
}
