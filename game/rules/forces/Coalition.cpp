// The force ranking and the forming of a coalition against a dominant
// force.

#include "game/rules/forces/Coalition.h"

#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceFates.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/persons/CommandRolls.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cmd_support::FormatText;
using cmd_support::PersonIdOf;
using cmd_support::World;

using namespace coalition;

using record_ids::kNarratorId;
constexpr int kStandInSpeakerId = 5014;
constexpr int kLogKindForce = 1;
constexpr int kPictureCoalition = 40;
constexpr int kMessageRefused = 24747;
constexpr int kMessageLogSubject = 24748;
constexpr int kMessageLogText = 24749;
constexpr int kMessagePlayerTarget = 24750;
constexpr int kMessageFormed = 24751;
constexpr int kMessageQuestion = 24736;
constexpr int kMessageJoin = 24737;
constexpr int kMessageRefuse = 24742;
constexpr int kRandomSalt = 1;

std::int64_t SoldierTotal(const CForceData& force)
{
    return force.SumSoldiers(true, true);
}

// What the ranking compares of a force.
struct SRankEntry {
    CForceData* m_pForce = nullptr;
    int m_nScore = 0;
    int m_nCities = 0;
    int m_nPersons = 0;
    std::int64_t m_nStock = 0;
    std::int64_t m_nSecondStock = 0;
};

SRankEntry MakeRankEntry(CGorvData& root, CForceData& force)
{
    SRankEntry entry;
    entry.m_pForce = &force;
    for (const CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(force))
        entry.m_nScore += pDistrict->ComputeScore();
    for (const CCityData* const pCity : root.GetCityList()) {
        if (!pCity || pCity->GetForceId() != force.GetId()) continue;
        ++entry.m_nCities;
        entry.m_nStock += pCity->GetStock();
        entry.m_nSecondStock += pCity->GetSecondStock();
    }
    entry.m_nPersons = force.CountPersons();
    return entry;
}

bool RanksBefore(const SRankEntry& a, const SRankEntry& b)
{
    if (a.m_nScore != b.m_nScore) return a.m_nScore > b.m_nScore;
    if (a.m_nCities != b.m_nCities) return a.m_nCities > b.m_nCities;
    if (a.m_nPersons != b.m_nPersons) return a.m_nPersons > b.m_nPersons;
    if (a.m_nStock != b.m_nStock) return a.m_nStock > b.m_nStock;
    if (a.m_nSecondStock != b.m_nSecondStock) return a.m_nSecondStock > b.m_nSecondStock;
    return a.m_pForce->GetId() < b.m_pForce->GetId();
}

bool ListsForce(const qlib::ptr_list<CForceData*>& forces, const CForceData* pForce)
{
    for (const CForceData* const pListed : forces) {
        if (pListed == pForce) return true;
    }
    return false;
}

// Forces that may join against the target: not allied with it, relation to
// it 69 or lower, with a ruler who does not like the target's ruler.
void CollectMembers(CGorvData& root, const CForceData& target, qlib::ptr_list<CForceData*>& members)
{
    const CPersonData* const pTargetRuler = target.GetRuler();
    for (CForceData* const pForce : root.GetForceList()) {
        if (!pForce || pForce == &target) continue;
        if (pForce->GetAlliance(target.GetId()) != 0) continue;
        // A target id beyond the table reads no relation and passes.
        if (target.GetId() <= record_ids::kMaxForce && pForce->GetRelation(target.GetId()) > kMaxMemberRelation)
            continue;
        const CPersonData* const pRuler = pForce->GetRuler();
        if (!IsValidRecord(pRuler) || pRuler->IsInRelationListA(pTargetRuler)) continue;
        members.AppendToSharedList(pForce);
    }
}

void RaiseRelation(CForceData& from, CForceData& to, int nAmount, int nFloor)
{
    const int nOld = from.GetRelation(to.GetId());
    const int nNew = std::clamp(nOld + nAmount, nFloor, CForceData::kMaxRelation);
    ChangeForceRelation(&from, &to, nNew - nOld, false, true);
}

void AnnounceCoalition(CForceData& target, CForceData& leader)
{
    CWorldData* const pWorld = World();
    const CFootholdData* const pHome = target.GetRulerFoothold();
    ClearMessageParams();
    SetMessageParamForces(leader.GetId(), target.GetId(), 0, 0, 0);
    const std::string subject = FormatText(kMessageLogSubject);
    const std::string text = FormatText(kMessageLogText);
    AddGameLogRecord(kLogKindForce, 0, IsValidRecord(pHome) ? pHome->GetHexId() : 0, true,
                     pWorld ? pWorld->GetElapsedDays() : 0, subject, text, kNarratorId, true, true, false);
    if (target.IsPlayerForce()) {
        ClearMessageParams();
        SetMessageParamPersons(PersonIdOf(target.GetRuler()), PersonIdOf(leader.GetRuler()), 0, 0, 0);
        ShowRuleMessage(kMessagePlayerTarget, kNarratorId);
    }
    IRulePresentation& presentation = GetRulePresentation();
    presentation.ShowEventPicture(kPictureCoalition);
    ClearMessageParams();
    SetMessageParamPerson(PersonIdOf(leader.GetRuler()), 0);
    SetMessageParamForce(target.GetId(), 0);
    ShowRuleMessage(kMessageFormed);
    presentation.HideEventPicture();
}

} // namespace

coalition::SSetting coalition::GetSetting(int nGameSetting)
{
    switch (nGameSetting) {
    case 0: return {108, 500000, 20};
    case 1: return {90, 425000, 30};
    case 2: return {72, 350000, 35};
    case 3: return {54, 275000, 40};
    default: return {};
    }
}

bool RankForcesByDistrictValue()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return false;
    std::vector<SRankEntry> entries;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (pForce) entries.push_back(MakeRankEntry(*pRoot, *pForce));
    }
    std::stable_sort(entries.begin(), entries.end(), RanksBefore);
    std::vector<const CForceData*> ranked;
    for (const SRankEntry& entry : entries) ranked.push_back(entry.m_pForce);
    pWorld->SetListedForces(ranked);
    return ranked.size() > 1;
}

CForceData* FindCoalitionTarget()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    CForceData* pMostCities = nullptr;
    CForceData* pMostSoldiers = nullptr;
    int nCities = 0;
    std::int64_t nSoldiers = 0;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!pForce) continue;
        if (!pMostCities || pForce->CountCities() > nCities) {
            pMostCities = pForce;
            nCities = pForce->CountCities();
        }
        if (!pMostSoldiers || SoldierTotal(*pForce) > nSoldiers) {
            pMostSoldiers = pForce;
            nSoldiers = SoldierTotal(*pForce);
        }
    }
    if (!pMostCities || pMostCities != pMostSoldiers) return nullptr;
    if (nSoldiers < GetSetting(GetGameSetting()).m_nSoldiers) return nullptr;
    // The runner-up is the other valid force with the most soldiers.
    const CForceData* pRunnerUp = nullptr;
    for (const CForceData* const pForce : pRoot->GetForceList()) {
        if (!IsValidRecord(pForce) || pForce == pMostCities) continue;
        if (!pRunnerUp || SoldierTotal(*pForce) > SoldierTotal(*pRunnerUp)) pRunnerUp = pForce;
    }
    if (!pRunnerUp || nSoldiers < kDominance * SoldierTotal(*pRunnerUp)) return nullptr;
    return pMostCities;
}

bool CForceData::CanCoalitionForm(const qlib::ptr_list<CForceData*>& members) const
{
    if (static_cast<int>(members.Size()) < kMinMembers) return false;
    const CWorldData* const pWorld = World();
    const CGorvData* const pRoot = GetGorvData();
    if (!pWorld || !pRoot) return false;
    bool bPlayerMember = false;
    for (const CForceData* const pMember : members) bPlayerMember = bPlayerMember || pMember->IsPlayerForce();
    // Without the player's consent nothing forms while his force plays.
    if (!IsPlayerForce() && !bPlayerMember) {
        for (const CForceData* const pForce : GetGorvData()->GetForceList()) {
            if (pForce && pForce->IsPlayerForce()) return false;
        }
    }
    const GameDate& date = pWorld->GetCurrentDate();
    const int nRoll = RandomBelowSeeded(100, kRandomSalt, GetId(), date.m_nYear, date.m_nMonth, 0);
    return IsRollBelowRate(nRoll, GetSetting(GetGameSetting()).m_nChancePercent);
}

bool CForceData::AskPlayerToJoinCoalition() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return false;
    const CForceData* const pPlayer = pWorld->GetPlayerForce();
    if (!IsValidRecord(pPlayer)) return false;
    const CFootholdData* const pHome = pPlayer->GetRulerFoothold();
    const CDistrictData* const pMain = pPlayer->GetMainDistrict();
    const CPersonData* const pRuler = pPlayer->GetRuler();
    const CPersonData* const pTargetRuler = GetRuler();
    if (!IsValidRecord(pHome) || !IsValidRecord(pMain) || !CollectForcePersons(pMain, nullptr) ||
        !IsValidRecord(pRuler) || !IsValidRecord(pTargetRuler))
        return false;
    const CPersonData* pSpeaker = pRoot->FindPerson(pPlayer->GetStrategist());
    if (!IsValidRecord(pSpeaker)) pSpeaker = pRoot->FindPerson(kStandInSpeakerId);
    if (!IsValidRecord(pSpeaker)) return false;

    GetRulePresentation().FocusMapCameraOnHex(pHome->GetHexId(), 0, force_fates::kEventCameraZoomLevel);
    ClearMessageParams();
    SetMessageParamPersons(pSpeaker->GetPersonId(), pRuler->GetPersonId(), pTargetRuler->GetPersonId(), 0, 0);
    const std::string question = FormatText(kMessageQuestion);
    const bool bYes = GetRuleDialogs().OpenYesNoMessageDialog(kMessageQuestion, question.c_str()) != 0;
    ClearMessageParams();
    if (bYes) {
        SetMessageParamPersons(pRuler->GetPersonId(), pSpeaker->GetPersonId(), pTargetRuler->GetPersonId(), 0, 0);
        ShowRuleMessage(kMessageJoin, pRuler->GetPersonId());
    } else {
        SetMessageParamPersons(pRuler->GetPersonId(), pSpeaker->GetPersonId(), 0, 0, 0);
        ShowRuleMessage(kMessageRefuse, pRuler->GetPersonId());
    }
    return bYes;
}

bool FormCoalition(CForceData* pTarget, CForceData* pLeader, const qlib::ptr_list<CForceData*>& members)
{
    CWorldData* const pWorld = World();
    if (!pWorld || !IsValidRecord(pTarget) || !IsValidRecord(pLeader)) return false;
    pWorld->SetCoalitionTargetForceId(std::clamp(pTarget->GetId(), 0, record_ids::kMaxForce));
    pWorld->SetCoalitionLeaderForceId(std::clamp(pLeader->GetId(), 0, record_ids::kMaxForce));
    pWorld->SetCoalitionMonths(kMonths);

    std::vector<CForceData*> alliance;
    if (!ListsForce(members, pLeader)) alliance.push_back(pLeader);
    for (CForceData* const pMember : members) {
        if (pMember) alliance.push_back(pMember);
    }
    for (CForceData* const pForce : alliance) {
        pForce->SetFlags((pForce->GetFlags() | CForceData::kFlagCoalitionMember) & ~CForceData::kFlagActedAgainstTarget);
    }
    for (std::size_t j = 0; j < alliance.size(); ++j) {
        for (std::size_t k = j + 1; k < alliance.size(); ++k)
            RaiseRelation(*alliance[j], *alliance[k], kMemberRelationGain, kMemberRelationFloor);
    }
    for (CForceData* const pForce : alliance) RaiseRelation(*pForce, *pTarget, -kTargetRelationLoss, 0);
    return true;
}

bool RunCoalitionStep()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return false;
    if (pWorld->GetCoalitionMonths() > 0 || pWorld->GetScenarioKind() == kBlockedScenario) return false;
    if (IsGameDateBefore(pWorld->GetCurrentDate(), pWorld->GetNextCoalitionDate())) return false;
    if (pWorld->GetElapsedTenDayPeriods() <= GetSetting(GetGameSetting()).m_nTurns) return false;

    CForceData* const pTarget = FindCoalitionTarget();
    if (!IsValidRecord(pTarget) || !IsValidRecord(pTarget->GetRuler())) return false;
    qlib::ptr_list<CForceData*> members;
    CollectMembers(*pRoot, *pTarget, members);
    if (members.IsEmpty() || !pTarget->CanCoalitionForm(members)) return false;

    bool bPlayerMember = false;
    for (const CForceData* const pMember : members) bPlayerMember = bPlayerMember || pMember->IsPlayerForce();
    if (bPlayerMember && !pTarget->AskPlayerToJoinCoalition()) {
        ClearMessageParams();
        SetMessageParamForce(pTarget->GetId(), 0);
        ShowRuleMessage(kMessageRefused);
        return false;
    }

    CForceData* pLeader = nullptr;
    qlib::ptr_list<CForceData*> ranked;
    pWorld->CollectListedForces(ranked);
    for (CForceData* const pForce : ranked) {
        if (ListsForce(members, pForce)) {
            pLeader = pForce;
            break;
        }
    }
    if (!IsValidRecord(pLeader) || !IsValidRecord(pLeader->GetRuler())) return false;

    AnnounceCoalition(*pTarget, *pLeader);
    return FormCoalition(pTarget, pLeader, members);
}
