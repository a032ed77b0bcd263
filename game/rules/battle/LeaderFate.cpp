// The fate of a defeated leader: his wounds and death in battle, whether the
// victor's force takes him, and the bookkeeping of a new captive.

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <string>

namespace {

using namespace annihilation;

constexpr int kCriticalWound = 3;
constexpr int kHeavyWound = 2;
// The death option that turns battle deaths off, and the ones that double
// and halve the base death chance of 10 %.
constexpr int kDeathOptionOff = 3;
constexpr int kDeathOptionDouble = 2;
constexpr int kDeathOptionHalf = 0;
constexpr int kDeathBase = 10;
// Wound base rate and ability divisor by the present wound state 0..2.
constexpr int kWoundBase[] = {60, 80, 100};
constexpr int kWoundDivisor[] = {3, 4, 5};
// The capture chance.
constexpr int kCaptureAbilityCeiling = 120;
constexpr int kCaptureFactor = 103;
constexpr int kCaptureScale = 33;
constexpr int kCaptureCap = 100;
constexpr int kCityRing = 2;
constexpr int kUnitOrGateRing = 1;
constexpr int kCaptureGuardItem = 1;
constexpr int kPlainOfficerPost = 73;
using record_ids::kNarratorId;

constexpr int kLogKindCapture = 1;
constexpr int kLogKindBattle = 5;
constexpr int kMessageWounded = 24828;
constexpr int kMessageCaptured = 10435;
constexpr int kMessageCapturedByPlayer = 21127;
constexpr int kMessageCapturedFromPlayer = 21144;
constexpr int kMessageCapturedDialog = 10436;

// pending: the number of the battle death option among the game options is
// not yet mapped; the rule reads option 1 (deaths at the base chance).
int GetBattleDeathOption()
{
    return 1;
}

const CWorldData* World()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

int WorldSeedByte()
{
    const CWorldData* const pWorld = World();
    return pWorld ? (pWorld->GetSeedValue() & 0xFF) : 0;
}

int ElapsedDays()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

// The valid unit the person leads, or null.
CArmyUnitData* LedUnit(const CPersonData& person)
{
    CArmyUnitData* const pUnit = person.GetArmyUnit(true);
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

int UnitEffect(const CArmyUnitData& unit, int nKind)
{
    EffectTable table{};
    unit.CollectEffectValues(nKind, table, false);
    return table[static_cast<std::size_t>(nKind)];
}

int HigherOfStrengthAndIntelligence(const CPersonData& person)
{
    return std::max(person.GetEffectiveAbility(2), person.GetEffectiveAbility(1));
}

int HexIdOf(const CPersonData& person)
{
    const CHexData* const pHex = person.GetHex();
    return pHex ? pHex->GetId() : 0;
}

bool HoldsCaptureGuard(const CPersonData& person)
{
    for (const CItemData* const pItem : CPersonItemIterator::RangeOf(person)) {
        if (pItem && pItem->GetSpecialKind() == kCaptureGuardItem) return true;
    }
    return false;
}

int DeathChance()
{
    const int nOption = GetBattleDeathOption();
    const int nBase = nOption == kDeathOptionDouble ? 200 : nOption == kDeathOptionHalf ? 50 : 100;
    return std::clamp(nBase * kDeathBase / 100, 0, 100);
}

} // namespace

int CPersonData::RollBattleInjury(bool bAnnihilation, CPersonData* pOther)
{
    if (!IsValidRecord(this)) return 0;
    CArmyUnitData* const pOwnUnit = LedUnit(*this);
    if (HasPersonalityEffectKind(this, kEffectUnharmed) ||
        (pOwnUnit && pOwnUnit->HasPersonalityEffect(kEffectUnharmed)))
        return 0;
    const CArmyUnitData* const pOtherUnit = IsValidRecord(pOther) ? LedUnit(*pOther) : nullptr;
    const int nWounding = pOtherUnit ? UnitEffect(*pOtherUnit, kEffectWounding) : 0;

    bool bDies = false;
    if (GetBattleDeathOption() != kDeathOptionOff && bAnnihilation) {
        if (GetWoundState() == kCriticalWound) {
            bDies = true;
        } else if (GetWoundState() == kHeavyWound) {
            const int nRoll = RandomBelowSeeded(100, 1, GetPersonId(), WorldSeedByte(), 0, 0);
            int nChance = DeathChance();
            if (pOtherUnit) {
                const float f = static_cast<float>(nWounding) * static_cast<float>(nChance) * 1.0f / 100.0f;
                if (f > 0.0f) nChance += static_cast<int>(std::max(f, 1.0f));
            }
            bDies = IsRollBelowRate(nRoll, nChance);
        }
    }
    if (!bDies) {
        const int nOld = GetWoundState();
        if (nOld >= kCriticalWound) return 0;
        const int nRoll = RandomBelowSeeded(100, 1, GetPersonId(), 0, 0, 0);
        const auto nIndex = static_cast<std::size_t>(nOld);
        int nRate = kWoundBase[nIndex] - HigherOfStrengthAndIntelligence(*this) / kWoundDivisor[nIndex];
        if (pOtherUnit) nRate += nWounding * nRate * 1 / 100;
        if (nRoll < nRate) {
            SetWoundState(std::min(nOld + 1, kCriticalWound));
            const CDistrictData* const pDistrict = GetDistrict();
            if (IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict()) {
                ClearMessageParams();
                SetMessageParamPerson(GetPersonId(), 0);
                const char* const pszState = GetMessageTextCategory236(GetWoundState());
                SetMessageParamString(pszState ? pszState : "", 0);
                const char* const pszText = FormatGameMessage(kMessageWounded);
                AddGameLogRecord(kLogKindBattle, GetDistrictId(), HexIdOf(*this), false, ElapsedDays(),
                                 pszText ? pszText : "", "", GetPersonId(), false, true, false);
            }
            if (pOwnUnit) {
                GetRulePresentation().QueueArmyUnitLine(pOwnUnit->GetId(), kLineWounded, pOwnUnit->GetHexId(),
                                                        GetPersonId(), 255, 0);
            }
        }
        return 0;
    }
    // pending: the death cut-in scene is queued when the unit is in view of
    // the map camera; the map presentation has no camera yet.
    return Die(pOther, kCauseLeaderSlain, false, true, nullptr, true);
}

bool CPersonData::RollCapture(const CForceData* pCapturingForce) const
{
    if (!IsValidRecord(pCapturingForce) || record_ids::IsSpecialForceId(pCapturingForce->GetId()))
        return false;
    if (!IsValidRecord(this)) return false;
    const CForceData* const pForce = GetForce();
    if (!IsValidRecord(pForce) || record_ids::IsSpecialForceId(pForce->GetId())) return false;
    const int nCities = pForce->CountCities();
    if (nCities == 0) return false;
    const ELocationType type = GetLocationType();
    if ((type == ELocationType::City || type == ELocationType::Gate) && nCities == 1) return true;

    const CArmyUnitData* const pUnit = LedUnit(*this);
    if (HasPersonalityEffectKind(this, kEffectNeverCaptured)) return false;
    if (pUnit && pUnit->HasPersonalityEffect(kEffectNeverCaptured)) return false;
    if (HoldsCaptureGuard(*this)) return false;
    if (GetTutorialStatus().m_bRunning) return false;

    const CGorvData* const pRoot = GetGorvData();
    int nCentre = record_ids::kNoHex;
    int nRing = 0;
    ELocationType where = ELocationType::None;
    int nIndex = 0;
    GetLocation(where, nIndex);
    if (pUnit) {
        nCentre = pUnit->GetHexId();
        nRing = kUnitOrGateRing;
    } else if (where == ELocationType::City && pRoot) {
        nCentre = pRoot->GetCity(nIndex)->GetHexId();
        nRing = kCityRing;
    } else if (where == ELocationType::Gate && pRoot) {
        nCentre = pRoot->GetGate(nIndex)->GetHexId();
        nRing = kUnitOrGateRing;
    }
    int nEngagers = 0;
    if (nRing > 0 && nCentre < record_ids::kNoHex) {
        qlib::ptr_list<CHexData*> ring;
        CollectHexRing(nCentre, nRing, ring);
        for (const CHexData* const pHex : ring) {
            if (IsHexOccupiedByArmyUnit(pHex) && CanEngageHex(pHex->GetId(), nCentre)) ++nEngagers;
        }
    }
    nEngagers = std::max(nEngagers, 1);

    const int nAbility = HigherOfStrengthAndIntelligence(*this);
    const float f =
        std::max(1.0f, static_cast<float>((kCaptureAbilityCeiling - nAbility) * kCaptureFactor) / 100.0f);
    const int nChance = std::min(kCaptureCap, static_cast<int>(static_cast<float>(nEngagers) * f *
                                                               static_cast<float>(kCaptureScale) / 100.0f));
    const int nRoll = RandomBelowSeeded(100, 1, GetPersonId(), pCapturingForce->GetId(), WorldSeedByte(), 0);
    const int nBonus = GetPersonalityEffectValue(this, kEffectCaptureChance) * nChance / 100;
    return nRoll < nChance + nBonus;
}

int CPersonData::TakeCaptive(CArmyUnitData* pUnit, bool bLog, bool bDialog)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 0;
    const bool bUnit = IsValidRecord(pUnit);
    CForceData* const pCapturing = bUnit ? pUnit->GetForce() : pRoot->GetForce(0);
    CForceData* const pForce = GetForce();
    CDistrictData* const pDistrict = GetDistrict();
    const bool bCapturingPlayer = IsValidRecord(pCapturing) && pCapturing->IsPlayerForce();
    const bool bPlayerConcerned = bCapturingPlayer || (IsValidRecord(pForce) && pForce->IsPlayerForce());
    const CWorldData* const pWorld = pRoot->GetWorldState();
    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    const int nPlayerRuler = IsValidRecord(pPlayer) ? pPlayer->GetRulerId() : 0;

    if (bLog && bUnit && bPlayerConcerned) {
        const int nCaptor = pUnit->GetLeader();
        ClearMessageParams();
        SetMessageParamPersons(nCaptor, GetPersonId(), 0, 0, 0);
        const char* const pszTitle = FormatGameMessage(kMessageCaptured);
        const std::string title = pszTitle ? pszTitle : "";
        ClearMessageParams();
        int nLogPerson = kNarratorId;
        int nMessage = kMessageCapturedFromPlayer;
        if (bCapturingPlayer) {
            SetMessageParamForce(IsValidRecord(pForce) ? pForce->GetId() : 0, 0);
            SetMessageParamPersons(nCaptor, nPlayerRuler, GetPersonId(), 0, 0);
            nMessage = kMessageCapturedByPlayer;
            nLogPerson = nCaptor;
        } else {
            SetMessageParamPersons(kNarratorId, nPlayerRuler, GetPersonId(), nCaptor, 0);
        }
        const char* const pszBody = FormatGameMessage(static_cast<std::uint32_t>(nMessage));
        AddGameLogRecord(kLogKindCapture, pUnit->GetLeaderDistrictId(), HexIdOf(*this), true, ElapsedDays(),
                         title, pszBody ? pszBody : "", nLogPerson, true, true, false);
    }
    if (bDialog && bPlayerConcerned) {
        ClearMessageParams();
        SetMessageParamPerson(GetPersonId(), 0);
        ShowRuleMessage(kMessageCapturedDialog, GetPersonId());
    }
    if (HasStatus(person_status::kRuler) &&
        (GetLocationType() != ELocationType::City || !IsValidRecord(pForce) || pForce->CountCities() != 1)) {
        DecideCapturedRulerFate(pCapturing);
        return 1;
    }
    if (HasStatus(person_status::kDistrictHead) && IsValidRecord(pDistrict) && IsValidRecord(pForce))
        pDistrict->HandOverTo(pForce->GetMainDistrict(), false);
    ClearPosts(nullptr, nullptr);
    if (IsValidRecord(pForce)) pForce->RemoveFromOfficerGroups(this);
    if (IsValidRecord(pDistrict)) pDistrict->Reorganize(nullptr, 0);

    SetPostId(kPlainOfficerPost);
    SetStatus(person_status::kCaptive);
    SetCaptivityMonths(0);
    if (bUnit) {
        const int nHome = std::min(pUnit->GetHomeFootholdId(), record_ids::kMaxFootholdId);
        if (nHome >= record_ids::kFirstGateFootholdId) {
            SetHomeFoothold(static_cast<int>(ELocationType::Gate), nHome - record_ids::kGateFootholdIdOffset);
        } else {
            SetHomeFoothold(static_cast<int>(ELocationType::City), nHome);
        }
        SetLocation(static_cast<int>(ELocationType::ArmyUnit), pUnit->GetId());
    } else {
        const int nHome = GetHomeFootholdId();
        if (nHome >= record_ids::kFirstGateFootholdId) {
            SetLocation(static_cast<int>(ELocationType::Gate), nHome - record_ids::kGateFootholdIdOffset);
        } else {
            SetLocation(static_cast<int>(ELocationType::City), nHome);
        }
    }
    if (GetLocationType() == ELocationType::ArmyUnit || (IsValidRecord(pForce) && pForce->CountCities() > 1))
        SetCapturedFromForceId(IsValidRecord(pForce) ? pForce->GetId() : 0);
    return 1;
}

CPersonData* TakeWeakestPerson(qlib::ptr_list<CPersonData*>& persons)
{
    CPersonData* pWeakest = nullptr;
    int nLowest = 0;
    for (CPersonData* const pPerson : persons) {
        if (!pPerson) continue;
        const int nTotal = pPerson->GetEffectiveAbilityTotal();
        if (!pWeakest || nTotal < nLowest) {
            pWeakest = pPerson;
            nLowest = nTotal;
        }
    }
    if (pWeakest) persons.Remove(pWeakest);
    return pWeakest;
}
