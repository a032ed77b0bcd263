// The turn rule steps of forces, footholds, areas and persons: the monthly
// counters, the alliances, declared targets and tenures that run out, the
// campaigns, the footholds' monthly rules with the second post's upkeep, the
// areas' growth and the cities' seasonal values, the player's city
// warnings, the coalition's countdown, the facility effects on hexes, the
// allied objects shown on the map and the hexes the army units stood on.

#include "game/rules/turn/TurnRuleSteps.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/CityEconomy.h"
#include "game/rules/forces/FootholdUpkeep.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/forces/PendingMonthlyRules.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using record_ids::kNoHex;

constexpr int kMaxCaptivityMonths = 100;
constexpr int kAreaTimerRestart = 12;
constexpr int kMaxAlliance = 24;
constexpr int kMaxDeclaredTargetMonths = 60;
constexpr int kOutcomeTimeRanOut = 2;
constexpr int kBusyBits = 0x03;
constexpr int kTenureDecrement = 10;
constexpr int kOrderReturnHomeCity = 11;
constexpr int kOrderReturnHomeGate = 12;
constexpr int kMaxCampaignId = 50;
constexpr int kMaxCityId = 51;
constexpr int kMaxFootholdId = 61;
constexpr int kMaxAreaId = 500;
constexpr int kMaxPersonId = 6000;
constexpr int kMaxFirstPostCounter = 3;
// The second post's cost and its policy row; the experience it gives.
constexpr int kSecondPostCost = 300;
constexpr int kSecondPostPolicyRow = 38;
constexpr int kSecondPostPolicyScale = 1;
constexpr int kSecondPostExperienceBusy = 1;
constexpr int kSecondPostExperience = 2;
// Area growth: base 17 + rand(3), personality effect 35 at scale 1.
constexpr int kGrowthBase = 17;
constexpr int kGrowthRandom = 3;
constexpr int kGrowthPersonalityKind = 35;
constexpr int kGrowthPersonalityScale = 1;
constexpr int kMaxGrowth = 60000;
// City flag chance: 20 per point plus 10.
constexpr int kFlagChancePerPoint = 20;
constexpr int kFlagChanceBase = 10;
constexpr int kCityFlagRolled = 0x01;
constexpr int kCityFlagShortage = 0x02;
// Area flags that move the seasonal value.
constexpr int kAreaFlagLowSeason = 0x04;
constexpr int kAreaFlagHighSeason = 0x10;
constexpr int kLowSeasonPercent = 90;
constexpr int kHighSeasonPercent = 120;
// Coalition countdown.
constexpr int kCoalitionWarningLead = 3;
constexpr int kCoalitionRelationChange = -20;
constexpr int kMaxRelation = 200;
constexpr int kCoalitionPicture = 53;
constexpr int kLogKindForce = 1;
using record_ids::kNarratorId;
constexpr std::uint32_t kMessageCoalitionWarning = 24752;
constexpr std::uint32_t kMessageCoalitionWarningTarget = 24753;
constexpr std::uint32_t kMessageCoalitionEnd = 24754;
constexpr std::uint32_t kMessageCoalitionEndTarget = 24755;
constexpr std::uint32_t kMessageCoalitionDissolved = 24756;
constexpr std::uint32_t kMessageCoalitionMemberNotice = 24757;
constexpr std::uint32_t kMessageCityShortage = 24767;
// Facility effects on hexes, and the facility kind shown only to allies.
constexpr int kHexEffectKind = 18;
constexpr int kMaxHexEffectLevel = 100;
constexpr int kAlliedVisibleKind = 4;
constexpr int kMaxFacilityId = 30;

CWorldData* World(const CGorvData& root)
{
    return root.GetWorldState();
}

bool IsCampaignId(int nId)
{
    return nId > 0 && nId <= kMaxCampaignId;
}

} // namespace

// --- Step 1 ---

int UpdatePersonCounters()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson) continue;
        if (pPerson->GetStatus() == person_status::kCaptive && pPerson->IsInFoothold())
            pPerson->SetCaptivityMonths(std::min(pPerson->GetCaptivityMonths() + 1, kMaxCaptivityMonths));
        const int nMonths = pPerson->GetGrudgeMonths();
        if (nMonths == 0) continue;
        pPerson->SetGrudgeMonths(nMonths - 1);
        if (nMonths == 1) pPerson->SetGrudgePersonId(0);
    }
    return 1;
}

int CountDownAreaTimers()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!pArea) continue;
        for (int n = 0; n < CAreaData::kTimerCount; ++n) {
            const int nValue = pArea->GetTimer(n);
            if (nValue != 0) pArea->SetTimer(n, nValue > kAreaTimerRestart + 1 ? kAreaTimerRestart : nValue - 1);
        }
    }
    return 1;
}

int ClearWorldTurnByte()
{
    CGorvData* const pRoot = GetGorvData();
    if (pRoot && World(*pRoot)) World(*pRoot)->SetDuelCount(0);
    return 1;
}

int CountDownAlliances()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    const std::vector<CForceData*> forces(pRoot->GetForceList().begin(), pRoot->GetForceList().end());
    for (CForceData* const pForce : forces) {
        if (!pForce) continue;
        for (CForceData* const pOther : forces) {
            if (!pOther) continue;
            const int nMonths = pForce->GetAlliance(pOther->GetId());
            if (nMonths == 0) continue;
            pForce->SetAlliance(pOther->GetId(), nMonths > kMaxAlliance + 1 ? kMaxAlliance : nMonths - 1);
            if (nMonths == 1) pForce->EndAllianceWith(*pOther, false);
        }
    }
    return 1;
}

int CountDownDeclaredTargets()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!pForce) continue;
        const int nTarget = pForce->GetHostilityTargetForce();
        if (nTarget > kMaxCityId || !IsValidRecord(pRoot->GetForce(nTarget))) continue;
        const int nMonths = pForce->GetEnmityMonths();
        if (nMonths == 0) continue;
        pForce->SetEnmityMonths(nMonths > kMaxDeclaredTargetMonths + 1 ? kMaxDeclaredTargetMonths : nMonths - 1);
        if (nMonths == 1) pending_monthly::ConcludeDeclaredTarget(pForce, nullptr, kOutcomeTimeRanOut);
    }
    return 1;
}

// --- Steps 2 to 4 ---

int ClearPersonBusyBits()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (pPerson) pPerson->SetPersonFlags(pPerson->GetPersonFlags() & ~kBusyBits);
    }
    return 1;
}

int CountDownForceTenures()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    const auto Lowered = [](int nTenure) { return std::max(0, nTenure - kTenureDecrement); };
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!pForce) continue;
        pForce->SetRulerChangeCounter(Lowered(pForce->GetRulerChangeCounter()));
        pForce->SetStrategistCounter(Lowered(pForce->GetStrategistCounter()));
        for (int nGroup = 0; nGroup < CForceData::kGroupCount; ++nGroup) {
            for (int nSlot = 0; nSlot < CForceData::kGroupSlots; ++nSlot)
                pForce->SetGroupMemberDelay(nGroup, nSlot, Lowered(pForce->GetGroupMemberDelay(nGroup, nSlot)));
        }
    }
    return 1;
}

int UpdateCampaignStates()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    std::array<bool, kMaxCampaignId + 1> used{};
    std::array<bool, kMaxCampaignId + 1> advancing{};
    std::array<bool, kMaxCampaignId + 1> returning{};
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!pUnit || !IsCampaignId(pUnit->GetCampaignId())) continue;
        const std::size_t nId = static_cast<std::size_t>(pUnit->GetCampaignId());
        used[nId] = true;
        const int nOrder = pUnit->GetOrderKind();
        if (nOrder == kOrderReturnHomeCity || nOrder == kOrderReturnHomeGate)
            returning[nId] = true;
        else
            advancing[nId] = true;
    }
    for (int nId = 1; nId <= kMaxCampaignId; ++nId) {
        const std::size_t n = static_cast<std::size_t>(nId);
        if (returning[n] && !advancing[n]) pRoot->GetCampaign(nId)->SetEnded(true);
    }
    for (int nId = 0; nId <= kMaxCampaignId; ++nId) {
        if (!used[static_cast<std::size_t>(nId)]) pRoot->GetCampaign(nId)->Reset();
    }
    return 1;
}

// --- Step 5 ---

namespace {

int SecondPostCost(const CCityData& city)
{
    const int nCost = kSecondPostCost - kSecondPostPolicyScale *
                                            GetPolicyValueByCount(city.GetForce(), kSecondPostPolicyRow) *
                                            kSecondPostCost / 100;
    return nCost < 1 ? 0 : nCost;
}

void RollCityFlag(CCityData& city)
{
    city.SetCityFlags(city.GetCityFlags() & ~kCityFlagRolled);
    const int nChance = std::clamp(kFlagChancePerPoint * city.GetFlagChance() + kFlagChanceBase, 0, 100);
    if (RollPercent(nChance)) city.SetCityFlags(city.GetCityFlags() | kCityFlagRolled);
}

} // namespace

int CCityData::RunSecondPostUpkeep(bool bPreviewOnly)
{
    const int nCost = SecondPostCost(*this);
    if (GetGold() < nCost || GetSecondPostHolder() == 0) return 0;
    const int nGain = CheckCitySecondPostCondition(this);
    bool bPaid = nGain > 0;
    if (!bPreviewOnly) {
        AddMorale(nGain);
        CPersonData* const pHolder = FindValidPerson(GetSecondPostHolder());
        if (nGain > 0 && pHolder) {
            const bool bBusy = (pHolder->GetPersonFlags() & 1) != 0 || pHolder->IsAwayFromHome();
            const int nExperience = bBusy ? kSecondPostExperienceBusy : kSecondPostExperience;
            GainAbilityExperience(pHolder, 0, nExperience);
            GainAbilityExperience(pHolder, 1, nExperience);
        }
    }
    qlib::ptr_list<CFootholdData*> gates;
    GetGates(gates);
    for (CFootholdData* const pGate : gates) {
        if (!pGate) continue;
        const int nGateGain = CheckCitySecondPostCondition(pGate);
        if (!bPreviewOnly) pGate->AddMorale(nGateGain);
        bPaid = bPaid || nGateGain > 0;
    }
    // One cost for the city and all its gates.
    if (bPaid && !bPreviewOnly) {
        AddStockCapped(this, -nCost);
        AddGoldSpent(nCost);
    }
    return 1;
}

void CCityData::GrowAreaValues()
{
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*this)) {
        if (!pArea) continue;
        const long long g = pArea->GetGrowth();
        const long long r = pArea->GetGrowthRate();
        const long long x = (kGrowthBase + RandomBelow(kGrowthRandom)) * (r + 1) * g;
        long long p = 0;
        const CPersonData* const pPerson = pArea->GetAssignedPerson();
        if (pArea->GetForceId() == GetForceId() && IsValidRecord(pPerson))
            p = GetPersonalityEffectValue(pPerson, kGrowthPersonalityKind);
        const long long nGrown = x / 10000 + p * kGrowthPersonalityScale * (x / 10000) / 100 + g;
        pArea->SetGrowth(static_cast<int>(std::clamp<long long>(nGrown, 0, kMaxGrowth)));
    }
}

int CCityData::RollSeasonValue()
{
    if (!IsValid()) return 0;
    // Every call draws all twelve months, January to December, whatever the
    // month: replays depend on the count of draws.
    struct SMonth {
        int m_nBase;
        int m_nRange;
    };
    static constexpr std::array<SMonth, 12> kMonths{{{40, 3}, {40, 2}, {40, 2}, {30, 3}, {30, 3}, {20, 3},
                                                    {60, 3}, {60, 2}, {60, 2}, {50, 3}, {50, 2}, {50, 2}}};
    constexpr int kStep = 10;
    std::array<int, 12> values{};
    for (std::size_t n = 0; n < kMonths.size(); ++n) values[n] = kMonths[n].m_nBase + kStep * RandomBelow(kMonths[n].m_nRange);
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const int nMonth = std::clamp(pWorld ? pWorld->GetCurrentDate().m_nMonth - 1 : 0, 0, 11);
    int v = 100;
    int w = 100;
    for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*this)) {
        if (!pArea) continue;
        if (pArea->GetFlags() & kAreaFlagLowSeason) v = kLowSeasonPercent;
        if (pArea->GetFlags() & kAreaFlagHighSeason) w = kHighSeasonPercent;
    }
    const int nValue = std::clamp(w * v * values[static_cast<std::size_t>(nMonth)] / 10000, 0, 255);
    SetSeasonValue(nValue);
    return nValue;
}

int RunFootholdMonthlyRules()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? World(*pRoot) : nullptr;
    if (!pWorld) return 1;
    const int nMonth = pWorld->GetCurrentDate().m_nMonth;
    const bool bDayOne = pWorld->GetCurrentDate().m_nDay == 1;
    const std::vector<CFootholdData*> footholds(pRoot->GetFootholdList().begin(), pRoot->GetFootholdList().end());
    for (CFootholdData* const pFoothold : footholds) {
        if (!pFoothold) continue;
        CCityData* const pCity = pFoothold->GetDataType() == DataTypeCode::City ? static_cast<CCityData*>(pFoothold)
                                                                                 : nullptr;
        if (pCity) {
            const int nFirstPost = pCity->GetFirstPostHolder();
            if (IsValidRecord(pCity->GetForce()) && nFirstPost >= 1 && nFirstPost <= kMaxPersonId)
                pCity->SetFirstPostCounter(std::min(pCity->GetFirstPostCounter() + 1, kMaxFirstPostCounter));
            pCity->ClearMonthlyIncome();
        }
        pending_monthly::ClearTurnRecord(pFoothold);
        SMonthlyAmounts amounts;
        RunMonthlyRule(pFoothold, nMonth, bDayOne, false, amounts);
        // The month's upkeep: on the first day the governors work their
        // areas and the salaries are paid; every turn the soldiers eat and
        // the army units are supplied.
        if (IsValidRecord(pFoothold->GetForce()) && pCity) {
            if (bDayOne) {
                int nCost = 0;
                RunAreaWork(pCity, false, nCost);
            }
            int pair[2] = {};
            ComputeTurnValuePairRule(pFoothold, bDayOne, false, pair);
        }
        pending_monthly::ApplyResidentEffects(pFoothold, 0);
        if (pCity) pCity->RunSecondPostUpkeep(false);
        if (bDayOne) {
            // The month's decay of the areas nobody is assigned to.
            if (pCity) pCity->DecayUnattendedAreas();
            if (pCity && pWorld->IsSeasonStartPeriod()) {
                pCity->GrowAreaValues();
                pending_monthly::DecaySeasonAreaValues(pCity);
            }
            if (IsValidRecord(pCity)) {
                RollCityFlag(*pCity);
                pCity->RollSeasonValue();
            }
        }
        pending_monthly::RunMonthlyCheck(pFoothold, 0);
    }
    if (bDayOne) {
        for (int nCity = 0; nCity <= kMaxCityId; ++nCity) pRoot->GetCity(nCity)->SetFirstPostCounter(0);
        for (int nArea = 0; nArea <= kMaxAreaId; ++nArea) pRoot->GetArea(nArea)->SetByteD(0);
    }
    return 1;
}

// --- Step 6 and the start of the game state ---

int RefreshPlayerCityWarnings()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? World(*pRoot) : nullptr;
    if (!pWorld) return 1;
    CForceData* const pPlayer = pWorld->GetPlayerForce();
    if (!IsValidRecord(pPlayer)) return 1;
    for (CCityData* const pCity : CForceCityIterator::RangeOf(*pPlayer)) {
        if (!IsValidRecord(pCity)) continue;
        int next[3] = {};
        int turn[2] = {};
        pCity->ComputeNextMonthValues(0, next);
        pCity->ComputeTurnValues(0, turn);
        std::string warning;
        if (pCity->GetFood() + next[1] - 3 * turn[1] > 0) {
            pCity->SetCityFlags(pCity->GetCityFlags() & ~kCityFlagShortage);
        } else {
            pCity->SetCityFlags(pCity->GetCityFlags() | kCityFlagShortage);
            ClearMessageParams();
            const char* const pszText = FormatGameMessage(kMessageCityShortage);
            warning = pszText ? pszText : "";
        }
        IRulePresentation& presentation = GetRulePresentation();
        presentation.SetCityWarning(pCity->GetId(), warning.c_str());
        const bool bWarn = (pCity->GetCityFlags() & kCityFlagShortage) != 0;
        for (CArmyUnitData* const pUnit : CFootholdArmyUnitIterator::RangeOf(*pCity)) {
            if (pUnit) presentation.SetArmyUnitWarning(pUnit->GetId(), bWarn);
        }
    }
    return 1;
}

int ReRollCityFlags()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (!pFoothold || pFoothold->GetDataType() != DataTypeCode::City) continue;
        CCityData& city = *static_cast<CCityData*>(pFoothold);
        RollCityFlag(city);
        city.RollSeasonValue();
    }
    return 1;
}

// --- Step 7 ---

namespace {

void LogCoalition(const CGorvData& root, const CForceData& target, std::uint32_t nFirst, std::uint32_t nSecond)
{
    ClearMessageParams();
    SetMessageParamNumber(kCoalitionWarningLead, 0);
    SetMessageParamForce(target.GetId(), 0);
    const char* const pszFirst = FormatGameMessage(nFirst);
    const std::string first = pszFirst ? pszFirst : "";
    const char* const pszSecond = FormatGameMessage(nSecond);
    const CFootholdData* const pHome = target.GetRulerFoothold();
    AddGameLogRecord(kLogKindForce, 0, pHome ? pHome->GetHexId() : kNoHex, true,
                     World(root) ? World(root)->GetElapsedDays() : 0, first, pszSecond ? pszSecond : "", kNarratorId,
                     false, true, false);
}

} // namespace

int RunCoalitionCountdown()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? World(*pRoot) : nullptr;
    if (!pWorld) return 1;
    const int nMonths = pWorld->GetCoalitionMonths();
    const int nTargetId = pWorld->GetCoalitionTargetForceId();
    CForceData* const pTarget = pRoot->GetForce(nTargetId > kMaxCityId ? 0 : nTargetId);
    if (nMonths == 0 || !IsValidRecord(pTarget)) return 1;
    pWorld->SetCoalitionMonths(nMonths - 1);
    if (nMonths == kCoalitionWarningLead + 1) LogCoalition(*pRoot, *pTarget, kMessageCoalitionWarning, kMessageCoalitionWarningTarget);
    if (nMonths != 1) return 1;
    LogCoalition(*pRoot, *pTarget, kMessageCoalitionEnd, kMessageCoalitionEndTarget);
    GetRulePresentation().ShowEventPicture(kCoalitionPicture);
    ClearMessageParams();
    SetMessageParamForce(pTarget->GetId(), 0);
    ShowRuleMessage(kMessageCoalitionDissolved);
    GetRulePresentation().HideEventPicture();
    std::vector<CForceData*> members;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (pForce && pForce->IsCoalitionMember() && members.size() <= static_cast<std::size_t>(kMaxCityId))
            members.push_back(pForce);
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        CForceData* const pMember = members[i];
        if (pMember->GetFlags() & CForceData::kFlagActedAgainstTarget) continue;
        if (pMember->IsPlayerForce()) {
            ClearMessageParams();
            SetMessageParamForce(pTarget->GetId(), 0);
            SetMessageParamForce(pMember->GetId(), 1);
            ShowRuleMessage(kMessageCoalitionMemberNotice);
        }
        // A relation change moves both sides of a pair: an exempt member is
        // passed over as the later one too, or it would lose friendship.
        for (std::size_t j = i + 1; j < members.size(); ++j) {
            if (members[j]->GetFlags() & CForceData::kFlagActedAgainstTarget) continue;
            const int nCurrent = pMember->GetRelation(members[j]->GetId());
            const int nNew = std::clamp(nCurrent + kCoalitionRelationChange, 0, kMaxRelation);
            ChangeForceRelation(pMember, members[j], nNew - nCurrent, false, false);
        }
    }
    pending_monthly::ResolveFlaggedForceOccupation(0);
    return 1;
}

// --- Steps 8 to 10 ---

int ApplyFacilityHexEffects()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (int nHex = 0; nHex < kNoHex; ++nHex) pRoot->GetHex(nHex)->SetEffectLevel(0);
    qlib::ptr_list<CHexData*> lists[CFacilityData::kEffectEntries];
    for (CObjectData* const pObject : pRoot->GetMapObjectList()) {
        if (!pObject) continue;
        const int nFacility = pObject->GetFacilityId();
        const CFacilityData* const pFacility = pRoot->GetFacility(nFacility > kMaxFacilityId ? 0 : nFacility);
        if (!pFacility || !pFacility->HasEffectKind(kHexEffectKind)) continue;
        pObject->CollectEffectTargets(lists[0], lists[1]);
        for (int n = 0; n < CFacilityData::kEffectEntries; ++n) {
            if (pFacility->GetEffectKind(n) != kHexEffectKind) continue;
            const int nValue = pFacility->GetEffectValue(n);
            for (CHexData* const pHex : lists[n]) {
                if (pHex) pHex->SetEffectLevel(std::min(kMaxHexEffectLevel, std::max(pHex->GetEffectLevel(), nValue)));
            }
        }
    }
    for (auto& list : lists) list.ClearSharedList();
    return 1;
}

int UpdateAlliedObjectVisibility()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? World(*pRoot) : nullptr;
    if (!pWorld) return 1;
    const CForceData* const pPlayer = pWorld->GetPlayerForce();
    for (CObjectData* const pObject : pRoot->GetMapObjectList()) {
        if (!pObject) continue;
        const int nFacility = pObject->GetFacilityId();
        const CFacilityData* const pFacility = pRoot->GetFacility(nFacility > kMaxFacilityId ? 0 : nFacility);
        if (!IsValidRecord(pFacility) || pFacility->GetKind() != kAlliedVisibleKind) continue;
        const int nForce = pObject->GetForceId() > kMaxCityId ? 0 : pObject->GetForceId();
        if (pPlayer && nForce == pPlayer->GetId()) continue;
        if (pPlayer && pPlayer->GetAlliance(nForce) != 0)
            pObject->CreateVisual();
        else
            pObject->ReleaseVisual();
    }
    return 1;
}

int RememberArmyUnitHexes()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (int nUnit = 0; nUnit < CArmyUnitData::kNoUnit; ++nUnit) {
        CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nUnit);
        if (!IsValidRecord(pUnit) || record_ids::IsSpecialForceId(pUnit->GetForceId())) continue;
        pUnit->SetSnapshotHexId(std::min(pUnit->GetHexId(), kNoHex - 1));
    }
    return 1;
}
