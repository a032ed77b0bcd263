// The periodic army unit steps of the progress ticks: units of one district
// link up around the strongest leader near them, leader personalities run
// their timers and switch with their conditions, units that ended an
// occupation take the hexes around them, and statuses and condition
// modifiers run out.

#include "game/rules/turn/TurnRuleSteps.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/rules/armies/PendingPersonalityConditions.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/MarchLog.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using record_ids::kNoHex;

constexpr int kLinkSlots = 3;
constexpr int kLinkRange[kLinkSlots] = {3, 5, 7};
// The longest link range's hexes: 3 x 7 x 8.
constexpr int kMaxLinkRangeHexes = 168;
constexpr int kMaxTimer = 720;
constexpr int kLogKindArmy = 5;
constexpr int kNoSpeakerFace = 5012;
constexpr int kOccupationExperienceDivisor = 2;
constexpr int kOccupationRelationChange = -1;
constexpr int kMaxOccupationHexes = 64;
constexpr int kMaxForceId = 51;
constexpr int kMaxDistrictId = 51;
constexpr std::uint32_t kMessageUnitRecovered[3] = {24800, 24802, 24801};
constexpr std::uint32_t kMessageFootholdRecovered[3] = {24803, 0, 24804};
constexpr std::uint32_t kMessageOccupiedForRuler = 24806;
constexpr std::uint32_t kMessageOccupied = 21243;
constexpr std::uint32_t kMessageLostForRuler = 24807;
constexpr std::uint32_t kMessageLost = 21250;

int ElapsedDays(const CGorvData& root)
{
    const CWorldData* const pWorld = root.GetWorldState();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

bool IsPlayerRulerDistrictId(const CGorvData& root, int nDistrictId)
{
    const CDistrictData* const pDistrict = root.GetDistrict(nDistrictId);
    return IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict();
}

// A timer counting down: above 721 it starts again from 720.
int CountDown(int nTimer)
{
    return nTimer > kMaxTimer + 1 ? kMaxTimer : nTimer - 1;
}

// A personality that runs on a timer and a condition (not one that always
// counts).
bool IsTimed(const CPersonalityData* pPersonality)
{
    return IsValidRecord(pPersonality) && !pPersonality->IsPermanent();
}

bool IsRulerOfHisForce(const CPersonData& person)
{
    return person.GetStatus() == person_status::kRuler;
}

bool HeadsDistrict(const CPersonData& person, const CArmyUnitData& unit)
{
    const CDistrictData* const pDistrict = unit.GetLeaderDistrict();
    return IsValidRecord(pDistrict) && pDistrict->GetHead() == person.GetPersonId();
}

bool GovernsHome(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(person.GetHomeFootholdId()) : nullptr;
    return IsValidRecord(pHome) && pHome->GetGovernorId() == person.GetPersonId();
}

// The grade of the person's post; 0 when he holds no valid post.
int PostRank(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPostData* const pPost = pRoot ? pRoot->GetPost(person.GetPostId()) : nullptr;
    return IsValidRecord(pPost) ? pPost->GetGrade() : 0;
}

} // namespace

bool CompareArmyUnitLeaders(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    const CPersonData* const pLeaderA = pA ? pA->GetLeaderPerson() : nullptr;
    const CPersonData* const pLeaderB = pB ? pB->GetLeaderPerson() : nullptr;
    if (!IsValidRecord(pLeaderA) || !IsValidRecord(pLeaderB)) return IsValidRecord(pLeaderA) && !IsValidRecord(pLeaderB);
    const CPersonData& a = *pLeaderA;
    const CPersonData& b = *pLeaderB;
    if (IsRulerOfHisForce(a) != IsRulerOfHisForce(b)) return IsRulerOfHisForce(a);
    if (HeadsDistrict(a, *pA) != HeadsDistrict(b, *pB)) return HeadsDistrict(a, *pA);
    if (GovernsHome(a) != GovernsHome(b)) return GovernsHome(a);
    const int nRankA = PostRank(a);
    const int nRankB = PostRank(b);
    if ((nRankA != 0) != (nRankB != 0)) return nRankA != 0;
    if (nRankA != nRankB) return nRankA < nRankB;
    const int nAbilityA = a.GetEffectiveAbility(0);
    const int nAbilityB = b.GetEffectiveAbility(0);
    if (nAbilityA != nAbilityB) return nAbilityA > nAbilityB;
    return a.GetPersonId() < b.GetPersonId();
}

void RecomputeArmyUnitLinks()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    qlib::ptr_list<CArmyUnitData*> candidates;
    std::vector<bool> isCandidate(CArmyUnitData::kNoUnit + 1, false);
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!pUnit || pRoot->IsMarkedForAnnihilation(pUnit) || IsArmyUnitGarrisoned(pUnit)) continue;
        for (int i = 0; i < kLinkSlots; ++i) pUnit->SetLinkedUnit(i, 0);
        if (pUnit->GetUnitKind() != CArmyUnitData::kFightingUnit) continue;
        candidates.AppendToSharedList(pUnit);
        const int nId = pUnit->GetId();
        if (nId >= 0 && nId <= CArmyUnitData::kNoUnit) isCandidate[static_cast<std::size_t>(nId)] = true;
    }
    SortRecordList(candidates, CompareArmyUnitLeaders);
    std::array<int, kMaxLinkRangeHexes + 1> hexes{};
    for (CArmyUnitData* const pHub : candidates) {
        const int nHubHex = pHub->GetHexId();
        if (nHubHex < 0 || nHubHex >= kNoHex) continue;
        const bool bHubInCampaign = pHub->GetCampaignId() != 0;
        for (int i = 0; i < kLinkSlots; ++i) {
            const int nLink = pHub->GetLinkedUnitId(i);
            if (nLink != 0 && nLink < CArmyUnitData::kNoUnit) continue;
            // The hub's own hex first, then the rings around it.
            hexes[0] = nHubHex;
            const int nCount = 1 + CollectRingHexIds(hexes.data() + 1, nHubHex, kLinkRange[i]);
            bool bLinked = false;
            for (int h = 0; h < nCount; ++h) {
                const int nUnit = pRoot->GetHex(hexes[static_cast<std::size_t>(h)])->GetArmyUnitIndex();
                if (nUnit < 1 || nUnit >= CArmyUnitData::kNoUnit || !isCandidate[static_cast<std::size_t>(nUnit)]) continue;
                CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nUnit);
                if (!IsValidRecord(pUnit) || pUnit->GetLeaderDistrictId() != pHub->GetLeaderDistrictId()) continue;
                const int nUnitLink = pUnit->GetLinkedUnitId(i);
                if (nUnitLink != 0 && nUnitLink < CArmyUnitData::kNoUnit) continue;
                if ((pUnit->GetCampaignId() != 0) != bHubInCampaign) continue;
                pUnit->SetLinkedUnit(i, pHub->GetId());
                bLinked = true;
            }
            if (bLinked) pHub->SetLinkedUnit(i, pHub->GetId());
        }
    }
}

namespace {

// The leader's slot n: its timer runs, or it switches with its condition;
// then the first receiver that no longer qualifies loses what the leader
// gave it.
void UpdateLeaderSlot(CArmyUnitData& unit, CPersonData& leader, int nSlot)
{
    CGorvData* const pRoot = GetGorvData();
    const int nPersonalityId = leader.GetPersonalityId(nSlot);
    const CPersonalityData* const pPersonality = pRoot->GetPersonality(nPersonalityId);
    const bool bValid = IsValidRecord(pPersonality);
    qlib::ptr_list<CArmyUnitData*> covered;
    if (leader.IsPersonalityEnabled(nSlot)) {
        if (IsTimed(pPersonality)) {
            const int nTimer = leader.GetPersonalityCounter(nSlot);
            if (nTimer == 0)
                unit.WithdrawLeaderPersonality(nSlot);
            else
                unit.SetLeaderPersonalityTimer(nSlot, CountDown(nTimer));
        } else if (!CheckPersonalityCondition(&unit, pPersonality, 1, covered)) {
            unit.WithdrawLeaderPersonality(nSlot);
        }
    } else if (bValid && CheckPersonalityCondition(&unit, pPersonality, 1, covered)) {
        EnablePersonality(&unit, pPersonality, covered);
    }
    if (!bValid) return;
    // The list changes under the walk when a slot is cleared: walk a copy.
    const std::vector<CArmyUnitData*> receivers(unit.BeginPersonalityList(nPersonalityId),
                                                unit.EndPersonalityList(nPersonalityId));
    for (CArmyUnitData* const pReceiver : receivers) {
        if (!pReceiver) continue;
        bool bCovered = false;
        for (CArmyUnitData* const pCovered : covered) bCovered = bCovered || pCovered == pReceiver;
        if (bCovered) continue;
        for (int nMember = 0; nMember < CArmyUnitData::kMemberSlots; ++nMember) {
            if (pReceiver->GetMemberPersonality(nMember) != nPersonalityId ||
                pReceiver->GetMemberPerson(nMember) != leader.GetPersonId())
                continue;
            pReceiver->ClearReceivedPersonalitySlot(nMember, true);
            return;
        }
    }
}

// The received personalities run their timers while their condition holds.
void UpdateMemberSlots(CArmyUnitData& unit)
{
    CGorvData* const pRoot = GetGorvData();
    for (int nMember = 0; nMember < CArmyUnitData::kMemberSlots; ++nMember) {
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(unit.GetMemberPersonality(nMember));
        if (unit.GetMemberPersonality(nMember) == 0 || !IsTimed(pPersonality)) continue;
        const int nTimer = unit.GetMemberValueB(nMember);
        qlib::ptr_list<CArmyUnitData*> covered;
        if (nTimer != 0) {
            unit.SetMemberValueB(nMember, CountDown(nTimer));
            if (CheckPersonalityCondition(&unit, pPersonality, 2, covered)) continue;
        }
        unit.ClearReceivedPersonalitySlot(nMember, true);
    }
}

} // namespace

void UpdateArmyUnitPersonalities()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const std::vector<CArmyUnitData*> units(pRoot->GetArmyUnitList().begin(), pRoot->GetArmyUnitList().end());
    for (CArmyUnitData* const pUnit : units) {
        if (!IsValidRecord(pUnit) || pRoot->IsMarkedForAnnihilation(pUnit)) continue;
        CPersonData* const pLeader = pUnit->GetLeaderPerson();
        if (!IsValidRecord(pLeader)) continue;
        for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) UpdateLeaderSlot(*pUnit, *pLeader, nSlot);
        UpdateMemberSlots(*pUnit);
    }
}

// --- Occupation ---

namespace {

struct SLostHex {
    int m_nHexId = 0;
    int m_nDistrictId = 0;
};

bool IsRegularForceId(int nForceId)
{
    return !record_ids::IsSpecialForceId(nForceId);
}

void WriteOccupationLog(const CGorvData& root, int nDistrictId, int nHexId, const std::string& title,
                        const char* pszBody, int nFace)
{
    AddGameLogRecord(kLogKindArmy, nDistrictId, nHexId, false, ElapsedDays(root), title, pszBody ? pszBody : "",
                     nFace, false, true, false);
}

} // namespace

void CArmyUnitData::OccupyHexes()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValid() || GetUnitKind() != kFightingUnit || !HasStateFlag(0)) return;
    CForceData* const pForce = GetForce();
    const int nForceId = GetForceId();
    const bool bRegular = IsRegularForceId(nForceId);
    const CWorldData* const pWorld = pRoot->GetWorldState();
    const int nPlayerForce = pWorld ? pWorld->GetPlayerForceId() : 0;
    const CFootholdData* const pHome = FindHomeFoothold();
    int nCityId = pHome ? pHome->GetCity()->GetId() : 0;

    std::array<int, kMaxOccupationHexes> taken{};
    const int nTaken = GetMapOverlay().CollectOccupationHexes(*this, GetHexId(), taken.data(), kMaxOccupationHexes);
    std::vector<int> gains;
    std::vector<SLostHex> losses;
    std::vector<CForceData*> harmed;
    for (int i = 0; i < nTaken; ++i) {
        const int nHexId = taken[static_cast<std::size_t>(i)];
        if (nHexId < 0 || nHexId >= kNoHex) continue;
        CHexData* const pHex = pRoot->GetHex(nHexId);
        if (IsValidRecord(pForce)) pForce->AddEnmity(pHex, 0, CArmyUnitData::kNoTargetKind, 0, false);
        const int nHexForce = pHex->GetForceId();
        const int nTerrain = pHex->GetTerrainId();
        if (nTerrain >= kFirstFootholdTerrain && nTerrain <= kLastFootholdTerrain) {
            if (nForceId == nPlayerForce && nHexForce != nForceId && nHexForce != 0) {
                gains.push_back(nHexId);
            } else if (bRegular && nHexForce == nPlayerForce && nPlayerForce != 0) {
                const CAreaData* const pArea = pHex->GetArea();
                const CCityData* const pOwner = IsValidRecord(pArea) ? pArea->GetCity() : nullptr;
                losses.push_back({nHexId, pOwner ? pOwner->GetDistrictId() : 0});
            }
            if (bRegular) {
                const CAreaData* const pArea = pHex->GetArea();
                const int nFirstCity = IsValidRecord(pArea) ? pArea->GetHomeCity() : 0;
                const CCityData* const pCity = pRoot->GetCity(nFirstCity > kMaxForceId ? 0 : nFirstCity);
                if (IsValidRecord(pCity) && pCity->GetForceId() == nForceId) nCityId = pCity->GetId();
            }
        }
        CForceData* const pHexForce = pRoot->GetForce(nHexForce > kMaxForceId ? 0 : nHexForce);
        if (IsValidRecord(pHexForce) && IsRegularForceId(nHexForce) &&
            std::find(harmed.begin(), harmed.end(), pHexForce) == harmed.end())
            harmed.push_back(pHexForce);
    }
    int nChanged = 0;
    for (int i = 0; i < nTaken; ++i) {
        const int nHexId = taken[static_cast<std::size_t>(i)];
        if (nHexId >= 0 && nHexId < kNoHex)
            nChanged += ChangeFootholdOwnerWithEffect(pRoot->GetHex(nHexId), nForceId, nCityId, true, true);
    }
    SetStateFlag(0, false);

    CPersonData* const pLeader = GetLeaderPerson();
    const bool bLeaderValid = IsValidRecord(pLeader);
    if (bLeaderValid && nChanged > 0 && (pLeader->GetArmyUnit(false) || GetGovernedArea(pLeader)))
        GainAbilityExperience(pLeader, 4, nChanged / kOccupationExperienceDivisor);

    const int nRulerId = IsValidRecord(pForce) ? pForce->GetRulerId() : 0;
    if (nForceId == nPlayerForce) {
        for (const int nHexId : gains) {
            const CAreaData* const pArea = pRoot->GetHex(nHexId)->GetArea();
            ClearMessageParams();
            SetMessageParamArmyUnit(GetId(), 0);
            SetMessageParamArea(pArea ? pArea->GetId() : 0, 0);
            SetMessageParamFoothold(pArea ? pArea->GetCityId() : 0, 0);
            SetMessageParamPerson(GetLeader(), 0);
            SetMessageParamPerson(nRulerId, 1);
            std::string title;
            if (IsPlayerRulerDistrictId(*pRoot, GetLeaderDistrictId())) {
                const char* const pszTitle = FormatGameMessage(kMessageOccupiedForRuler);
                title = pszTitle ? pszTitle : "";
            }
            WriteOccupationLog(*pRoot, GetLeaderDistrictId(), nHexId, title, FormatGameMessage(kMessageOccupied),
                               GetLeader());
        }
    } else if (bRegular) {
        for (SLostHex lost : losses) {
            if (lost.m_nDistrictId < 1 || lost.m_nDistrictId > kMaxDistrictId) {
                const CDistrictData* const pMain = pWorld ? pWorld->GetPlayerMainDistrict() : nullptr;
                lost.m_nDistrictId = IsValidRecord(pMain) ? pMain->GetId() : 0;
            }
            const CAreaData* const pArea = pRoot->GetHex(lost.m_nHexId)->GetArea();
            const int nSpeaker = GetDistrictSpeakerId(pRoot->GetDistrict(lost.m_nDistrictId));
            ClearMessageParams();
            SetMessageParamArmyUnit(GetId(), 0);
            SetMessageParamForce(nForceId, 0);
            SetMessageParamArea(pArea ? pArea->GetId() : 0, 0);
            SetMessageParamFoothold(pArea ? pArea->GetCityId() : 0, 0);
            SetMessageParamPerson(nSpeaker, 0);
            SetMessageParamPerson(nRulerId, 1);
            SetMessageParamPerson(GetLeader(), 2);
            std::string title;
            if (IsPlayerRulerDistrictId(*pRoot, lost.m_nDistrictId)) {
                const char* const pszTitle = FormatGameMessage(kMessageLostForRuler);
                title = pszTitle ? pszTitle : "";
            }
            WriteOccupationLog(*pRoot, lost.m_nDistrictId, lost.m_nHexId, title, FormatGameMessage(kMessageLost),
                               nSpeaker);
        }
    }
    if (!IsValidRecord(pForce) || !bRegular) return;
    for (CForceData* const pHarmed : harmed) ChangeForceRelation(pForce, pHarmed, kOccupationRelationChange, true, true);
}

void UpdateArmyUnitOccupation()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const std::vector<CArmyUnitData*> units(pRoot->GetArmyUnitList().begin(), pRoot->GetArmyUnitList().end());
    for (CArmyUnitData* const pUnit : units) {
        if (IsValidRecord(pUnit) && !pRoot->IsMarkedForAnnihilation(pUnit)) pUnit->OccupyHexes();
    }
}

// --- Status decay ---

void CArmyUnitData::DecayStatusAndModifiers()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (int i = 0; i < kGaugeSlots; ++i) {
        const int nBefore = GetGauge(i);
        AddToGauge(i, -1);
        if (nBefore == 0 || GetGauge(i) != 0 || !march_log::IsPlayerRulerUnit(this)) continue;
        ClearMessageParams();
        SetMessageParamArmyUnit(GetId(), 0);
        march_log::WriteLine(this, kMessageUnitRecovered[i], GetHexId());
    }
    for (int i = 0; i < kModifierSlots; ++i) {
        if (AddToCounterSetC(i, -1) == 0) SetCounterB(i, 0);
    }
    // A unit whose way home is open rests: its tactics wait runs down, and
    // a listed commander of long standing recovers whichever counter is
    // still running first.
    if ((GetConditionFlags() & 2) == 0) return;
    int nCounter = 0;
    if (IsListedLongEnough()) {
        nCounter = -1;
        for (int i = 0; i < kCounterSetASlots && nCounter < 0; ++i) {
            if (GetCounterA(i) != 0) nCounter = i;
        }
    }
    if (nCounter >= 0) AddToCounterSetA(nCounter, -1);
}

void CFootholdData::DecayStatusGauges()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (int i = 0; i < kStatusCount; ++i) {
        const int nBefore = GetStatus(i);
        AddToStatus(i, -1);
        if (nBefore == 0 || GetStatus(i) != 0 || kMessageFootholdRecovered[i] == 0 || !IsPlayerFoothold()) continue;
        ClearMessageParams();
        SetMessageParamFoothold(GetFootholdId(), 0);
        const char* const pszText = FormatGameMessage(kMessageFootholdRecovered[i]);
        const CPersonData* const pGovernor = GetGovernor();
        AddGameLogRecord(kLogKindArmy, GetDistrictId(), GetHexId(), false, ElapsedDays(*pRoot), pszText ? pszText : "",
                         "", IsValidRecord(pGovernor) ? pGovernor->GetPersonId() : kNoSpeakerFace, false, true, false);
    }
    AddToTacticsWait(-1);
}

void DecayStatusesStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (IsValidRecord(pUnit)) pUnit->DecayStatusAndModifiers();
    }
    for (CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (IsValidRecord(pFoothold) && pFoothold->GetFootholdId() <= 61) pFoothold->DecayStatusGauges();
    }
}
