// The search action (kind 3): an officer searches an area of his own force
// and may find a person (whom he then tries to recruit), an item or a gem,
// money, or one of two special persons.

#include "game/data/archive/UnionData.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/CommandRolls.h"
#include "game/rules/persons/PendingSearchMoney.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <string>

using namespace cmd_support;

namespace {

constexpr int kLogKindCommand = 2;
constexpr int kSoundArrival = 8;
constexpr int kSoundSuccess = 5;
constexpr int kSoundFailure = 7;
constexpr const char* kDiscoveryState = "CSearchDiscoveryState";

constexpr std::int32_t kMessagePersonFound = 22990;
constexpr std::int32_t kMessageRecruited = 23031;
constexpr std::int32_t kMessageRefused = 23033;
constexpr std::int32_t kLogRecruitedTitle = 23034;
constexpr std::int32_t kLogRecruitedBody = 20816;
constexpr std::int32_t kLogRefusedTitle = 23035;
constexpr std::int32_t kLogRefusedBody = 20826;
constexpr std::int32_t kMessageTreasure = 23045;
constexpr std::int32_t kLogTreasureTitle = 23046;
constexpr std::int32_t kLogTreasureBody = 20836;
constexpr std::int32_t kMessageMoney = 23047;
constexpr std::int32_t kLogMoneyTitle = 23048;
constexpr std::int32_t kLogMoneyBody = 20844;
constexpr std::int32_t kMessageNothingSpoken = 23049;
constexpr std::int32_t kMessageNothing = 23058;
constexpr std::int32_t kMessageAreaLostSpoken = 23059;
constexpr std::int32_t kLogAreaLostTitle = 23068;
constexpr std::int32_t kLogAreaLostBody = 20807;

// What the treasure roll names.
constexpr int kFoundItem = 17;
constexpr int kFoundGem = 23;

// The outcomes given to the command experience.
constexpr int kOutcomeFound = 1;
constexpr int kOutcomeNothing = 2;
constexpr int kOutcomeTreasure = 3;
constexpr int kOutcomeMoney = 4;

// The special persons a search may find: their id, the world flag entry
// that dates their last sighting and their found bit.
struct SSpecialPerson {
    int m_nPersonId;
    int m_nFlagEntry;
    int m_nFoundBit;
};
constexpr SSpecialPerson kSpecialPersons[] = {{5006, 59, 1}, {5008, 60, 2}};
constexpr int kSpecialFirstMonth = 36;
constexpr int kSpecialMinSecurity = 90;
constexpr int kSpecialSightingDays = 30;
constexpr int kSpecialAreaBlockFlags = 0x01 | 0x04;
constexpr int kSpecialAbilityEffect = 63;
constexpr int kSpecialAbilityPercent = 1;
constexpr int kSpecialAbilityDivisor = 10;
constexpr int kSpecialRollSalt = 10;
// Person flag bit 3 keeps a person out of the second special person's
// test.
constexpr int kSpecialPersonFlagBlock = 0x08;

int CurrentYear()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
}

// Some person at home in the foothold passes the test.
template <class TTest> bool AnyPersonAtHome(int nFootholdId, TTest&& test)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return false;
    for (const CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (pPerson && pPerson->GetHomeFootholdId() == nFootholdId && test(*pPerson)) return true;
    }
    return false;
}

} // namespace

CAreaData* CCmdActionSearch::GetSearchedArea() const
{
    const CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    const CUnionData* const pTarget = GetFirstTarget();
    const CHexData* const pHex = pTarget ? pTarget->GetHex() : nullptr;
    return pHex ? pHex->GetArea() : pRoot->GetArea(0);
}

int CCmdActionSearch::Execute()
{
    return RunStayingStep(*this, CurrentHour(), [this] { Arrive(); });
}

std::int32_t CCmdActionSearch::CheckContinue(int /*nMode*/, int nNotice)
{
    const CPersonData* const pLeader = LeaderOf(*this);
    const CDistrictData* const pDistrict = pLeader ? pLeader->GetDistrict() : nullptr;
    bool bStop = GetMembers().IsEmpty() || !GetFirstTarget() || !IsValidRecord(pLeader) ||
                 !IsValidRecord(pLeader->GetForce()) || pLeader->GetForceId() != GetHomeForceId() ||
                 !IsValidRecord(pDistrict) || pDistrict->GetId() != GetDistrictId();
    if (!bStop) {
        const CAreaData* const pArea = GetSearchedArea();
        if (!IsValidRecord(pArea) || pArea->GetForceId() != GetHomeForceId()) {
            // The area passed to another force on the way.
            if (nNotice != 0 && IsOfPlayerForce() && !AreNoticesSilenced()) {
                const int nLeader = pLeader->GetPersonId();
                const int nRuler = RulerIdOf(pLeader->GetForce());
                const int nArea = pArea ? pArea->GetId() : 0;
                if (IsActionOfPlayerMainDistrict(*this)) {
                    SetPersons({nLeader, nRuler});
                    SetMessageParamArea(nArea, 0);
                    ShowOfficerMessage(nLeader, kMessageAreaLostSpoken);
                }
                SetPersons({nLeader});
                SetMessageParamArea(nArea, 0);
                const std::string title = FormatText(kLogAreaLostTitle);
                SetPersons({nLeader, nRuler});
                SetMessageParamArea(nArea, 0);
                const std::string body = FormatText(kLogAreaLostBody);
                const CFootholdData* const pHome = GetFoothold();
                WriteLog(kLogKindCommand, pHome ? pHome->GetDistrictId() : 0, 0, false, title, body, nLeader, false);
            }
            bStop = true;
        }
    }
    bStop = bStop || pLeader->GetHomeFootholdId() != GetFootholdId() || GetAbortFlag() != 0;
    return bStop ? AbortAndStop(*this) : 0;
}

void CCmdActionSearch::Arrive()
{
    CPersonData* const pLeader = LeaderOf(*this);
    CAreaData* const pArea = GetSearchedArea();
    if (!pLeader || !pArea) {
        SendMembersHome();
        return;
    }
    int nOutcome = FindPerson(*pLeader, *pArea);
    if (nOutcome == 0 && FindTreasure(*pLeader, *pArea)) nOutcome = kOutcomeTreasure;
    if (nOutcome == 0 && FindMoney(*pLeader, *pArea)) nOutcome = kOutcomeMoney;
    if (nOutcome == 0) nOutcome = FindSpecialPerson(*pLeader, *pArea) ? kOutcomeFound : kOutcomeNothing;
    GainCommandResultExperience(pLeader, 3, nOutcome);
    SendMembersHome();
}

// A person found in the area is offered service at once: 1 when he joined,
// 2 when he refused, 0 when nobody was found.
int CCmdActionSearch::FindPerson(CPersonData& leader, CAreaData& area)
{
    int nRoll = GetSuccessRate();
    CPersonData* const pFound = RollSearchForPerson(&leader, &area, &nRoll);
    if (!IsValidRecord(pFound)) return 0;
    CDistrictData* const pDistrict = leader.GetDistrict();
    CForceData* const pForce = leader.GetForce();
    const CGorvData* const pRoot = Root();
    CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(leader.GetHomeFootholdId()) : nullptr;
    const int nLeader = leader.GetPersonId();
    const int nFound = pFound->GetPersonId();
    const int nArea = area.GetId();
    const int nRuler = RulerIdOf(pForce);
    const bool bPlayerRuler = IsPlayerRulerDistrict(pDistrict);
    if (IsPlayerForce(pForce)) {
        PlaySoundEffect(kSoundArrival);
        SetPersons({nFound, nLeader});
        SetMessageParamArea(nArea, 0);
        ShowMessage(kMessagePersonFound);
    }
    pFound->SetStatus(person_status::kUnaffiliated);
    int nEmployRoll = -1;
    const bool bJoined = RollEmployment(pFound, &leader, &nEmployRoll);
    const bool bFoundOfPlayer = IsPlayerForce(pFound->GetForce());
    if (bPlayerRuler && !bFoundOfPlayer) {
        GetRuleDialogs().RunCommandScene(kDiscoveryState, nLeader, nFound, nArea, bJoined);
        PlaySoundEffect(bJoined ? kSoundSuccess : kSoundFailure);
        SetPersons({nFound});
        SetMessageParamArea(nArea, 0);
        ShowMessage(bJoined ? kMessageRecruited : kMessageRefused);
    }
    if (IsPlayerForce(pForce)) {
        SetPersons({nLeader, nFound});
        const std::string title = FormatText(bJoined ? kLogRecruitedTitle : kLogRefusedTitle);
        SetPersons({nLeader, nRuler, nFound});
        SetMessageParamArea(nArea, 0);
        const std::string body = FormatText(bJoined ? kLogRecruitedBody : kLogRefusedBody);
        const CHexData* const pHere = GetCurrentHex();
        WriteLog(kLogKindCommand, pDistrict ? pDistrict->GetId() : 0, pHere ? pHere->GetId() : 0, false, title, body,
                 nLeader, bJoined);
    }
    if (!bJoined) {
        // He stays free where he is.
        pFound->SetStatus(person_status::kUnaffiliated);
        return kOutcomeNothing;
    }
    pFound->JoinForceAtFoothold(pDistrict, pHome, nullptr, false);
    pFound->ResetLoyaltyFromRuler(pForce ? pForce->GetRuler() : nullptr);
    AddMember(nFound);
    return kOutcomeFound;
}

bool CCmdActionSearch::FindTreasure(CPersonData& leader, CAreaData& area)
{
    IGameData* pRecord = nullptr;
    int nKind = 0;
    int nRoll = GetSuccessRate();
    if (!RollSearchForTreasure(&leader, &area, &pRecord, &nKind, &nRoll) || !pRecord) return false;
    CDistrictData* const pDistrict = leader.GetDistrict();
    CForceData* const pForce = IsValidRecord(pDistrict) && Root() ? Root()->GetForce(pDistrict->GetForceId()) : nullptr;
    const int nLeader = leader.GetPersonId();
    const int nRuler = RulerIdOf(pForce);
    std::string name;
    bool bAnnounce = false;
    if (nKind == kFoundItem && pRecord->GetDataType() == DataTypeCode::Item) {
        auto* const pItem = static_cast<CItemData*>(pRecord);
        CItemData::SetHolder(pItem, nRuler, 0, CItemData::kHeldByPerson, false);
        name = std::string(pItem->GetName());
        bAnnounce = IsPlayerForce(pForce);
    } else if (nKind == kFoundGem && pRecord->GetDataType() == DataTypeCode::Gem) {
        auto* const pGem = static_cast<CGemData*>(pRecord);
        AddGemCount(pForce, pGem->GetId(), 1);
        // The area's stock gives one unit; a stock of 0 stays 0.
        pGem->AddLevel(area.GetId(), -1);
        name = std::string(pGem->GetName());
        bAnnounce = IsPlayerRulerDistrict(pDistrict);
    } else {
        return false;
    }
    if (bAnnounce) {
        GetRuleDialogs().RunCommandScene(kDiscoveryState, nLeader, 0, area.GetId(), true);
        PlaySoundEffect(kSoundSuccess);
        SetPersons({nLeader});
        SetMessageParamString(name.c_str(), 0);
        SetMessageParamArea(area.GetId(), 0);
        ShowMessage(kMessageTreasure);
    }
    if (IsPlayerForce(pForce)) {
        SetPersons({nLeader});
        SetMessageParamString(name.c_str(), 0);
        const std::string title = FormatText(kLogTreasureTitle);
        SetPersons({nLeader, nRuler});
        SetMessageParamArea(area.GetId(), 0);
        SetMessageParamString(name.c_str(), 0);
        const std::string body = FormatText(kLogTreasureBody);
        const CHexData* const pHere = GetCurrentHex();
        WriteLog(kLogKindCommand, pDistrict ? pDistrict->GetId() : 0, pHere ? pHere->GetId() : 0, false, title, body,
                 nLeader, true);
    }
    return true;
}

bool CCmdActionSearch::FindMoney(CPersonData& leader, CAreaData& area)
{
    const int nAmount = RollSearchForMoney(&leader, &area);
    if (nAmount <= 0) return false;
    const CGorvData* const pRoot = Root();
    CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(leader.GetHomeFootholdId()) : nullptr;
    if (IsValidRecord(pHome)) pHome->SetGold(pHome->GetGold() + nAmount);
    CDistrictData* const pDistrict = leader.GetDistrict();
    CForceData* const pForce = IsValidRecord(pDistrict) && pRoot ? pRoot->GetForce(pDistrict->GetForceId()) : nullptr;
    const int nLeader = leader.GetPersonId();
    if (IsPlayerRulerDistrict(pDistrict)) {
        PlaySoundEffect(kSoundSuccess);
        SetPersons({nLeader});
        SetMessageParamNumber(nAmount, 0);
        SetMessageParamArea(area.GetId(), 0);
        ShowMessage(kMessageMoney);
    }
    if (IsPlayerForce(pForce)) {
        SetPersons({nLeader});
        SetMessageParamNumber(nAmount, 0);
        const std::string title = FormatText(kLogMoneyTitle);
        SetPersons({nLeader, RulerIdOf(pForce)});
        SetMessageParamArea(area.GetId(), 0);
        SetMessageParamNumber(nAmount, 0);
        const std::string body = FormatText(kLogMoneyBody);
        WriteLog(kLogKindCommand, pDistrict ? pDistrict->GetId() : 0, 0, false, title, body, nLeader, false);
    }
    return true;
}

// The special persons are found only by the player's officers, three years
// into the game, in a quiet and well-kept area, and only once each.
bool CCmdActionSearch::FindSpecialPerson(CPersonData& leader, CAreaData& area)
{
    CWorldData* const pWorld = World();
    if (!pWorld) return false;
    const GameDate& today = pWorld->GetCurrentDate();
    const int nHome = leader.GetHomeFootholdId();
    for (const SSpecialPerson& special : kSpecialPersons) {
        const CPersonData* const pSpecial = Person(special.m_nPersonId);
        if (!pSpecial || pSpecial->GetPersonId() < CPersonData::kFirstSpecialId ||
            pSpecial->GetPersonId() > CPersonData::kLastSpecialId)
            continue;
        if ((pWorld->GetEventPersonFlags() & special.m_nFoundBit) != 0) continue;
        if (pWorld->GetElapsedMonths() < kSpecialFirstMonth) continue;
        if (pSpecial->GetAppearanceYear() > CurrentYear()) continue;
        if ((area.GetFlags() & kSpecialAreaBlockFlags) != 0) continue;
        if (pWorld->TestFlag(special.m_nFlagEntry)) {
            int nYear = 0;
            int nMonth = 0;
            int nDay = 0;
            pWorld->UnpackDateEntry(special.m_nFlagEntry, nYear, nMonth, nDay);
            GameDate seen{};
            MakeGameDate(seen, nYear, nMonth, nDay, 0);
            if (GameDateToDays(seen) + kSpecialSightingDays >= GameDateToDays(today)) continue;
        }
        if (area.GetPublicOrder() < kSpecialMinSecurity) continue;
        const bool bNeeded = special.m_nPersonId == 5006
                                 ? AnyPersonAtHome(nHome, [](const CPersonData& p) { return p.GetIllness() != 0; })
                                 : AnyPersonAtHome(nHome, [](const CPersonData& p) {
                                       return p.GetLifespanYear() == CurrentYear() &&
                                              (p.GetPersonFlags() & kSpecialPersonFlagBlock) == 0;
                                   });
        if (!bNeeded || !IsPlayerForce(leader.GetForce())) continue;
        const int nThreshold =
            GetAbilityWithPersonalityBonus(&leader, 4, kSpecialAbilityEffect, kSpecialAbilityPercent) /
            kSpecialAbilityDivisor;
        const int nRoll = GetSuccessRate() != -1
                              ? GetSuccessRate()
                              : RandomBelowSeeded(100, kSpecialRollSalt, leader.GetPersonId(), area.GetId(), 0, 0);
        if (nRoll >= nThreshold) continue;
        pWorld->SetEventPersonFlags(pWorld->GetEventPersonFlags() | special.m_nFoundBit);
        PlaySoundEffect(kSoundSuccess);
        SetPersons({special.m_nPersonId, leader.GetPersonId()});
        SetMessageParamArea(area.GetId(), 0);
        ShowMessage(kMessagePersonFound);
        return true;
    }
    // Nothing at all.
    CDistrictData* const pDistrict = leader.GetDistrict();
    if (IsPlayerRulerDistrict(pDistrict)) {
        const int nLeader = leader.GetPersonId();
        SetPersons({nLeader, RulerIdOf(leader.GetForce())});
        ShowOfficerMessage(nLeader, kMessageNothingSpoken);
        PlaySoundEffect(kSoundFailure);
        SetPersons({nLeader});
        SetMessageParamForce(pDistrict->GetForceId(), 0);
        SetMessageParamArea(area.GetId(), 0);
        ShowMessage(kMessageNothing);
    }
    return false;
}
