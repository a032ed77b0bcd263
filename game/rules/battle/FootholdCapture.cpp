// The capture of a foothold by an army unit (CFootholdData::CaptureByArmyUnit)
// and the settlement of the enmity records aimed at it.
//
// Everything before the transfer sees the old owner (the losing force's
// cities, ruler and district): enmity and requests are settled, the loss is
// shown and logged, the garrison is wiped out, the captives inside are freed
// and the officers inside captured or sent away. Then the foothold passes to
// the capturing district, the capturing unit moves in, and the capturing
// force gains experience and possibly rank.

#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/MarchEnd.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kLogKindEnmity = 3;
constexpr int kLogKindArmy = 5;
using record_ids::kNarratorId;
constexpr int kKindCity = 5;
constexpr int kKindGate = 6;
constexpr int kLineCapturer = 19;
constexpr int kLineGarrison = 20;
constexpr int kEffectPlayerCapture = 10;
constexpr int kEffectCapture = 9;
constexpr int kCaptureSound = 178;
constexpr int kMovieGate = 15;
constexpr int kMovieSmallCity = 12;
constexpr int kMovieMiddleCity = 13;
constexpr int kMovieLargeCity = 14;
constexpr int kMessageCityLost = 12174;
constexpr int kMessageCityTaken = 12173;
constexpr int kMessagePlayerTook = 24773;
constexpr int kMessagePlayerTookText = 21170;
constexpr int kMessageTaken = 24776;
constexpr int kMessagePlayerLostText = 21176;
constexpr int kMessageSpecialTook = 24821;
constexpr int kMessageSpecialTookText = 21180;
constexpr int kLeaderExperience = 50;
constexpr int kEffectCaptureExperience = 76;
constexpr int kCaptureExperience = 1000;
constexpr int kStateExperience = 3000;
constexpr int kRegionExperience = 5000;
// Captures from this day number on (year 194, month 8, day 11) raise the
// player's force to rank 6 when it stands lower.
constexpr int kPromotionDayNumber = 70059;
constexpr int kPromotionRank = 6;
constexpr int kRegionCount = 12;
constexpr int kStateCount = 23;
// Enmity settlement.
constexpr int kOutcomeFulfilled = 1;
constexpr int kOutcomeExpired = 2;
constexpr int kOutcomeTakenByAsker = 3;
constexpr int kOutcomeTakenByThird = 4;
constexpr int kMessageSettledFirst = 12124;      // + outcome - 1, for the holder
constexpr int kMessageSettledAskerFirst = 12128; // + outcome - 1, for the asking side
constexpr int kMessageSettledTitleFulfilled = 12132;
constexpr int kMessageSettledTitle = 12133;

int ElapsedDays(const CGorvData& root)
{
    const CWorldData* const pWorld = root.GetWorldState();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

bool IsPlayer(const CForceData* pForce)
{
    return IsValidRecord(pForce) && pForce->IsPlayerForce();
}

int CaptureMovie(const CFootholdData& foothold)
{
    if (foothold.GetFootholdId() > record_ids::kMaxCity) return kMovieGate;
    const int nScale = static_cast<const CCityData&>(foothold).GetCitySize();
    if (nScale <= 1) return kMovieSmallCity;
    return nScale <= 3 ? kMovieMiddleCity : kMovieLargeCity;
}

// The relation the holder of a settled request gains towards its asker.
int SettlementRelationChange(int nOutcome, int nPoints)
{
    if (nOutcome == kOutcomeFulfilled) return 50;
    if (nPoints <= 0) return -30;
    if (nPoints < 200) return 0;
    if (nPoints < 800) return 20;
    return 50;
}

// The log entry of a capture by a unit.
void LogCapture(const CGorvData& root, const CFootholdData& foothold, const CArmyUnitData& unit,
                const CForceData* pCapturer, const CForceData* pLoser, int nCapturingDistrict, bool bSpecial,
                bool bQuiet)
{
    const int nFoothold = foothold.GetFootholdId();
    const int nHex = foothold.GetHexId();
    const CDistrictData* const pLoserMain = pLoser ? pLoser->GetMainDistrict() : nullptr;
    const int nAdviser = GetDistrictSpeakerId(pLoserMain);
    const int nLoserRuler = pLoser ? pLoser->GetRulerId() : 0;
    std::string title;
    std::string text;
    if (IsPlayer(pCapturer)) {
        ClearMessageParams();
        SetMessageParamArmyUnit(unit.GetId(), 0);
        SetMessageParamFoothold(nFoothold, 0);
        SetMessageParamForce(pLoser ? pLoser->GetId() : 0, 0);
        title = FormatGameMessageText(kMessagePlayerTook);
        const CDistrictData* const pLeaderDistrict = unit.GetLeaderDistrict();
        if (IsValidRecord(pLeaderDistrict) && pLeaderDistrict->IsPlayerRulerDistrict()) {
            SetMessageParamPerson(unit.GetLeader(), 0);
            SetMessageParamPerson(pCapturer->GetRulerId(), 1);
            text = FormatGameMessageText(kMessagePlayerTookText);
        }
        AddGameLogRecord(kLogKindArmy, nCapturingDistrict, nHex, false, ElapsedDays(root), title, text,
                         unit.GetLeader(), true, true, false);
        return;
    }
    const bool bPlayerLost = IsPlayer(pLoser);
    if (!bSpecial) {
        ClearMessageParams();
        SetMessageParamArmyUnit(unit.GetId(), 0);
        SetMessageParamForce(pCapturer ? pCapturer->GetId() : 0, 0);
        SetMessageParamFoothold(nFoothold, 0);
        title = FormatGameMessageText(kMessageTaken);
        if (bPlayerLost) {
            SetMessageParamPerson(nAdviser, 0);
            SetMessageParamPerson(nLoserRuler, 1);
            text = FormatGameMessageText(kMessagePlayerLostText);
        }
        AddGameLogRecord(kLogKindArmy, nCapturingDistrict, nHex, bPlayerLost, ElapsedDays(root), title, text,
                         nAdviser, bPlayerLost, true, false);
        return;
    }
    if (bQuiet) return;
    ClearMessageParams();
    SetMessageParamArmyUnit(unit.GetId(), 0);
    SetMessageParamFoothold(nFoothold, 0);
    title = FormatGameMessageText(kMessageSpecialTook);
    if (bPlayerLost) {
        SetMessageParamPerson(nAdviser, 0);
        SetMessageParamPerson(nLoserRuler, 1);
        text = FormatGameMessageText(kMessageSpecialTookText);
        const CWorldData* const pWorld = root.GetWorldState();
        const CDistrictData* const pPlayerMain = pWorld ? pWorld->GetPlayerMainDistrict() : nullptr;
        AddGameLogRecord(kLogKindArmy, pPlayerMain ? pPlayerMain->GetId() : 0, nHex, false, ElapsedDays(root),
                         title, text, nAdviser, true, true, false);
    } else {
        AddGameLogRecord(kLogKindArmy, foothold.GetDistrictId(), nHex, false, ElapsedDays(root), title, "",
                         kNarratorId, false, true, false);
    }
}

} // namespace

void CFootholdData::CaptureByArmyUnit(CDistrictData* pDistrict, CArmyUnitData* pUnit, bool bQuiet)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return;
    const bool bUnit = IsValidRecord(pUnit);
    CForceData* const pCapturer = pDistrict ? GetForceByIdByte(*pDistrict) : pRoot->GetForce(0);
    const int nCapturerId = pCapturer ? pCapturer->GetId() : 0;
    const int nLoserId = GetForceId();
    if (nLoserId == nCapturerId || (bUnit && nLoserId == pUnit->GetForceId())) return;
    CForceData* const pLoser = pRoot->GetForce(nLoserId);
    const int nCapturingDistrict = pDistrict ? pDistrict->GetId() : 0;
    const bool bCapturerValid = IsValidRecord(pCapturer);
    const bool bSpecial = record_ids::IsSpecialForceId(nCapturerId);
    const bool bCity = GetFootholdId() <= record_ids::kMaxCity;
    const int nFoothold = GetFootholdId();
    CPersonData* const pLeader = bUnit ? pUnit->GetLeaderPerson() : nullptr;

    if (pCapturer) pCapturer->AddEnmity(nullptr, nLoserId, bCity ? kKindCity : kKindGate, 0, true);

    if (bCity && pCapturer) {
        for (const CForceData* const pForce : pRoot->GetForceList()) {
            if (pForce && pForce->GetHostilityTargetFoothold() == nFoothold) {
                pCapturer->SettleEnmityRecords(this);
                break;
            }
        }
    }

    // The loss is shown when the player is concerned; the last city of a
    // force falls without a movie.
    const bool bShow = bUnit ? (IsPlayer(pCapturer) || IsPlayer(pLoser))
                             : (IsValidRecord(GetDistrict()) && nCapturingDistrict >= 1 &&
                                nCapturingDistrict <= record_ids::kMaxDistrict);
    if (bShow && pLoser && pLoser->CountCities() > 1) {
        GetRulePresentation().PlayCutscene(CaptureMovie(*this), GetHexId());
        if (bCity) {
            ClearMessageParams();
            SetMessageParamFoothold(nFoothold, 0);
            ShowRuleMessage(IsPlayer(pLoser) ? kMessageCityLost : kMessageCityTaken);
        }
    }

    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlayHexEffect(IsPlayer(pCapturer) ? kEffectPlayerCapture : kEffectCapture, GetHexId(), 0);
    presentation.PlaySound(kCaptureSound, GetHexId());
    const int nKind = bCity ? kKindCity : kKindGate;
    if (bUnit) presentation.QueueArmyUnitLine(pUnit->GetId(), kLineCapturer, GetHexId(), 0, nKind, nFoothold);
    for (const CArmyUnitData* const pHomeUnit : CFootholdArmyUnitIterator::RangeOf(*this)) {
        if (pHomeUnit)
            presentation.QueueArmyUnitLine(pHomeUnit->GetId(), kLineGarrison, GetHexId(), 0, nKind,
                                           nFoothold);
    }

    if (bUnit) LogCapture(*pRoot, *this, *pUnit, pCapturer, pLoser, nCapturingDistrict, bSpecial, bQuiet);

    // The garrison is wiped out.
    for (CArmyUnitData* const pGarrison : TakeRecords(CFootholdArmyUnitIterator::RangeOf(*this))) {
        if (IsArmyUnitGarrisoned(pGarrison))
            AnnihilateArmyUnit(pGarrison, pUnit, nullptr, 0, annihilation::kCauseSilent);
    }

    // The captives inside: the capturer's own go free; without a capturer
    // every captive goes home or free.
    qlib::ptr_list<CPersonData*> captives;
    CollectCaptives(captives);
    for (CPersonData* const pCaptive : TakeRecords(captives)) {
        const CForceData* const pOwn = pCaptive->GetForce();
        if (!bCapturerValid) {
            if (IsValidRecord(pOwn)) {
                pCaptive->SetStatus(person_status::kOfficer);
                pCaptive->FindNewSeat();
            } else {
                pCaptive->ReleaseFromForce(nullptr, nullptr);
            }
        } else if (pOwn == pCapturer) {
            pCaptive->SetStatus(person_status::kOfficer);
        }
    }

    // The officers: those inside may be captured, the others flee.
    qlib::ptr_list<CPersonData*> captured;
    qlib::ptr_list<CPersonData*> fleeing;
    for (CPersonData* const pPerson : TakeRecords(CFootholdPersonIterator::RangeOf(*this, 0))) {
        if (pPerson->GetForce() == pCapturer && bCapturerValid) continue;
        if (pPerson->GetLocationCode() == nFoothold && bCapturerValid && pPerson->RollCapture(pCapturer)) {
            captured.AppendToSharedList(pPerson);
        } else {
            fleeing.AppendToSharedList(pPerson);
        }
    }
    SortRecordList(captured, record_orders::NonRulersFirst);
    SortRecordList(fleeing, record_orders::ByStatus);
    for (CPersonData* const pPerson : TakeRecords(captured)) pPerson->TakeCaptive(pUnit, false, false);
    const int nLoserCities = IsValidRecord(pLoser) ? pLoser->CountCities() : 0;
    const bool bLastCity = !IsValidRecord(pLoser) || nLoserCities == 0 ||
                           (nLoserCities == 1 && bCity && GetForceId() == nLoserId);
    for (CPersonData* const pPerson : TakeRecords(fleeing)) {
        if (!pPerson->IsServing()) continue;
        if (bLastCity) {
            pPerson->ReleaseFromForce(nullptr, nullptr);
        } else {
            pPerson->FindNewSeat();
        }
    }

    if (IsValidRecord(pLeader)) {
        const CArmyUnitData* const pLed = pLeader->GetArmyUnit(true);
        if (IsValidRecord(pLed) && !IsMarkedForAnnihilation(pLed))
            GainAbilityExperience(pLeader, 0, kLeaderExperience);
    }

    int nStatesBefore = 0;
    int nRegionsBefore = 0;
    if (bCapturerValid) {
        qlib::ptr_list<CStateData*> states;
        qlib::ptr_list<CRegionData*> regions;
        nStatesBefore = pCapturer->CollectOwnedStates(states);
        nRegionsBefore = pCapturer->CollectOwnedRegions(states, regions);
    }

    const bool bRegular = bCapturerValid && !bSpecial;
    TransferFootholdToDistrict(this, bRegular ? nCapturingDistrict : 0, bRegular ? pLeader : nullptr, true,
                               false, bQuiet, true);

    if (GetRuleDialogs().IsGameStateModeOne()) return;
    if (bUnit && bRegular) MergeIntoFoothold(pUnit, this);
    if (bCapturerValid) {
        const int nBonus =
            IsValidRecord(pLeader) ? GetPersonalityEffectValue(pLeader, kEffectCaptureExperience) * 1 : 0;
        pCapturer->AddExperience(nBonus * kCaptureExperience / 100 + kCaptureExperience);
        qlib::ptr_list<CStateData*> states;
        qlib::ptr_list<CRegionData*> regions;
        if (pCapturer->CollectOwnedStates(states) > nStatesBefore)
            pCapturer->AddExperience(nBonus * kStateExperience / 100 + kStateExperience);
        if (pCapturer->CollectOwnedRegions(states, regions) > nRegionsBefore)
            pCapturer->AddExperience(nBonus * kRegionExperience / 100 + kRegionExperience);
    }
    CWorldData* const pWorld = pRoot->GetWorldState();
    if (bCity && pWorld && IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict())
        pWorld->CountPlayerCapturedCity();
    if (bUnit && pWorld && GameDateToDays(pWorld->GetCurrentDate()) > kPromotionDayNumber &&
        IsPlayer(pCapturer) && pCapturer->GetRankId() > kPromotionRank) {
        pCapturer->ChangeRank(kPromotionRank, 0);
        pWorld->SetRankPromotionNotice(true);
    }
}

void CForceData::SettleEnmityRecords(const CFootholdData* pFoothold)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    if (!pFoothold) {
        if (GetEnmityMonths() == 0) SettleEnmityRecord(nullptr, kOutcomeExpired);
        return;
    }
    for (CForceData* const pHolder : TakeRecords(pRoot->GetForceList())) {
        if (pHolder->GetHostilityTargetFoothold() != pFoothold->GetFootholdId()) continue;
        int nOutcome = kOutcomeTakenByThird;
        if (pHolder == this) {
            nOutcome = kOutcomeFulfilled;
        } else if (pHolder->GetHostilityTargetForce() == GetId()) {
            nOutcome = kOutcomeTakenByAsker;
        }
        SettleEnmityRecord(pFoothold, nOutcome);
    }
}

void CForceData::SettleEnmityRecord(const CFootholdData* pFoothold, int nOutcome)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nOutcome < kOutcomeFulfilled || nOutcome > kOutcomeTakenByThird) return;

    // The holder of the record and the force that asked.
    CForceData* pHolder = this;
    CForceData* pAsker = nullptr;
    const int nFoothold = pFoothold ? pFoothold->GetFootholdId() : -1;
    if (nOutcome == kOutcomeTakenByAsker) {
        pHolder = nullptr;
        for (CForceData* const pForce : pRoot->GetForceList()) {
            if (pForce && pForce->GetHostilityTargetForce() == GetId()) {
                pHolder = pForce;
                break;
            }
        }
        pAsker = this;
    } else if (nOutcome == kOutcomeTakenByThird) {
        pHolder = nullptr;
        for (CForceData* const pForce : pRoot->GetForceList()) {
            if (pForce && pForce->GetHostilityTargetFoothold() == nFoothold) {
                pHolder = pForce;
                break;
            }
        }
    }
    if (!pHolder) return;
    if (nOutcome != kOutcomeTakenByAsker) pAsker = pRoot->GetForce(pHolder->GetHostilityTargetForce());
    // The relation follows the points of the record settled: those the
    // asked force earned against the foothold's owner.
    const int nChange = SettlementRelationChange(nOutcome, pHolder->GetHostilityValue());

    // The news goes to the holder when he is the player, else to the asker.
    int nNews = 0;
    const CForceData* pPlayerSide = nullptr;
    if (IsPlayer(pHolder)) {
        nNews = kMessageSettledFirst + nOutcome - 1;
        pPlayerSide = pHolder;
    } else if (IsPlayer(pAsker)) {
        nNews = kMessageSettledAskerFirst + nOutcome - 1;
        pPlayerSide = pAsker;
    }
    const auto SetParams = [&] {
        ClearMessageParams();
        SetMessageParamPerson(kNarratorId, 0);
        SetMessageParamPerson(pPlayerSide ? pPlayerSide->GetRulerId() : kNarratorId, 1);
        SetMessageParamForce(pHolder->GetHostilityTargetForce(), 0);
        if (nOutcome == kOutcomeTakenByThird) SetMessageParamForce(GetId(), 1);
        SetMessageParamFoothold(pHolder->GetHostilityTargetFoothold(), 0);
    };
    SetParams();
    const std::string news = nNews != 0 ? FormatGameMessageText(nNews) : std::string();
    ClearMessageParams();
    SetMessageParamPerson(pHolder->GetRulerId(), 0);
    SetMessageParamForce(pHolder->GetHostilityTargetForce(), 0);
    const std::string title =
        FormatGameMessageText(nOutcome == kOutcomeFulfilled ? kMessageSettledTitleFulfilled : kMessageSettledTitle);
    const CFootholdData* const pTarget = pRoot->FindFoothold(pHolder->GetHostilityTargetFoothold());
    if (IsValidRecord(pHolder) && IsValidRecord(pTarget)) {
        const CDistrictData* const pMain = pHolder->GetMainDistrict();
        AddGameLogRecord(kLogKindEnmity, pMain ? pMain->GetId() : 0, pTarget->GetHexId(), true,
                         ElapsedDays(*pRoot), title, news, kNarratorId, false, true, false);
        if (nNews != 0) {
            SetParams();
            GetRuleDialogs().OpenOfficerMessageDialog(kNarratorId, nNews, news.c_str());
        }
    }
    if (IsValidRecord(pHolder) && IsValidRecord(pAsker))
        ChangeForceRelation(pHolder, pAsker, nChange, true, false);
    pHolder->SetHostilityTarget(0, 0);
    pHolder->SetEnmityMonths(0);
    pHolder->SetHostilityValue(0);
}

int CForceData::CollectOwnedRegions(const qlib::ptr_list<CStateData*>& states,
                                    qlib::ptr_list<CRegionData*>& regions) const
{
    regions.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    for (int nRegion = 0; nRegion < kRegionCount; ++nRegion) {
        bool bComplete = true;
        for (int nState = 0; nState < kStateCount && bComplete; ++nState) {
            CStateData* const pState = pRoot->GetState(nState);
            if (!pState || pState->GetRegionId() != nRegion) continue;
            bool bHeld = false;
            for (const CStateData* const pHeld : states) bHeld = bHeld || pHeld == pState;
            bComplete = bHeld;
        }
        if (bComplete) regions.AppendToSharedList(pRoot->GetRegion(nRegion));
    }
    return static_cast<int>(regions.Size());
}
