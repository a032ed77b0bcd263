// The effects of a tactics use: the factors, the hit roll and the effect
// routines.

#include "game/rules/tactics/TacticsEffects.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/AttackResolution.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/tactics/TacticsExecution.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

namespace {

// The tactics' name as a text of its own, for the status and modifier log
// lines that name their cause.
std::string TacticsName(const TacticsEffectContext& context)
{
    return std::string(context.tactics->GetName());
}

using battle::kArmyUnit;
using battle::kCity;
using battle::kGate;
using battle::kNone;

constexpr int kMaxCityId = record_ids::kMaxCity;
constexpr int kFirstSpecialForce = 46;
constexpr int kLastSpecialForce = 51;
constexpr int kNoGovernorAbility = 50;
// The floor of the ability gap factor.
constexpr float kMinGapFactor = 10.0f / 100.0f;
// Heals of power 19 or more restore without a divisor.
constexpr int kFullHealPower = 19;
constexpr int kMinHeal = 500;
// Command experience kinds of a tactics driven by ability 1 and by 2.
constexpr int kExperienceAbility1 = 5;
constexpr int kExperienceAbility2 = 6;

// What stands on a hex, as records.
struct SOccupant {
    int m_nKind = kNone;
    int m_nId = 0;
    CArmyUnitData* m_pUnit = nullptr;
    CFootholdData* m_pFoothold = nullptr;
};

SOccupant OccupantOf(const CHexData* pHex)
{
    SOccupant occupant;
    GetHexOccupant(pHex, occupant.m_nKind, occupant.m_nId);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return occupant;
    if (occupant.m_nKind == kArmyUnit) {
        CArmyUnitData* const pUnit = pRoot->GetArmyUnit(occupant.m_nId);
        if (IsValidRecord(pUnit)) occupant.m_pUnit = pUnit;
    } else {
        CFootholdData* const pFoothold = FindLocationFoothold(occupant.m_nKind, occupant.m_nId);
        if (IsValidRecord(pFoothold)) occupant.m_pFoothold = pFoothold;
    }
    return occupant;
}

int Power(const TacticsEffectContext& context, int nSlot)
{
    return context.tactics->GetEffectPower(nSlot);
}

int Value(const TacticsEffectContext& context, int nSlot)
{
    return context.tactics->GetEffectValue(nSlot);
}

// trunc(P x factor x L x U).
int Strength(const TacticsEffectContext& context, int nSlot, float fFactor)
{
    return static_cast<int>(std::trunc(static_cast<float>(Power(context, nSlot)) * fFactor *
                                       LinkFactor(context) * UserChargeFactor(context)));
}

const CPersonData* UserPerson(const TacticsEffectContext& context)
{
    if (context.userUnit) return context.userUnit->GetLeaderPerson();
    if (context.userFoothold) return context.userFoothold->GetGovernor();
    return nullptr;
}

int UserHexId(const TacticsEffectContext& context)
{
    if (context.userUnit) return context.userUnit->GetHexId();
    if (context.userFoothold) return context.userFoothold->GetHexId();
    return battle::kNoHex;
}

int UserForceId(const TacticsEffectContext& context)
{
    if (context.userUnit) return context.userUnit->GetForceId();
    if (context.userFoothold) return context.userFoothold->GetForceId();
    return 0;
}

// The user as an attacker: kind 27 and the unit id, or 5/6 and the city or
// gate id.
void UserLocation(const TacticsEffectContext& context, int& nKind, int& nId)
{
    nKind = kNone;
    nId = -1;
    if (context.userUnit) {
        nKind = kArmyUnit;
        nId = context.userUnit->GetId();
    } else if (context.userFoothold) {
        const int nFootholdId = context.userFoothold->GetFootholdId();
        nKind = nFootholdId <= kMaxCityId ? kCity : kGate;
        nId = nKind == kCity ? nFootholdId : nFootholdId - kMaxCityId;
    }
}

bool HasAnyStatus(const CArmyUnitData& unit)
{
    for (int n = 0; n < CArmyUnitData::kGaugeSlots; ++n) {
        if (unit.GetGauge(n) != 0) return true;
    }
    return false;
}

bool HalvesDamage(const CArmyUnitData& unit)
{
    const CPersonalityData* const pPersonality =
        FindPersonalityWithEffect(unit.GetLeaderPerson(), tactics::kEffectHalvedDamage);
    return pPersonality && pPersonality->IsPermanent();
}

} // namespace

// --- Factors --------------------------------------------------------------

int UserAbility(const TacticsEffectContext& context)
{
    if (!context.tactics) return 0;
    const int nAbility = context.tactics->GetDrivingAbility();
    if (context.userUnit) return context.userUnit->GetLeaderEffectiveAbility(nAbility);
    if (context.userFoothold) {
        const CPersonData* const pGovernor = context.userFoothold->GetGovernor();
        return IsValidRecord(pGovernor) ? pGovernor->GetEffectiveAbility(nAbility) : 0;
    }
    return 0;
}

int TargetAbility(const TacticsEffectContext& context, const CArmyUnitData* pUnit,
                  const CFootholdData* pFoothold)
{
    if (!context.tactics) return 0;
    const int nAbility = context.tactics->GetDrivingAbility();
    if (pUnit) return pUnit->GetLeaderEffectiveAbility(nAbility);
    if (pFoothold) {
        const CPersonData* const pGovernor = pFoothold->GetGovernor();
        return IsValidRecord(pGovernor) ? pGovernor->GetEffectiveAbility(nAbility) : kNoGovernorAbility;
    }
    return 0;
}

float AbilityGapFactor(const TacticsEffectContext& context, const CArmyUnitData* pUnit,
                       const CFootholdData* pFoothold)
{
    const float fGap = static_cast<float>(UserAbility(context) - TargetAbility(context, pUnit, pFoothold));
    return std::max(1.0f + fGap / 50.0f, kMinGapFactor);
}

float AbilityFactor(const TacticsEffectContext& context)
{
    return 1.0f + static_cast<float>(UserAbility(context)) / 150.0f;
}

float UserChargeFactor(const TacticsEffectContext& context)
{
    const CArmyUnitData* const pUnit = context.userUnit;
    if (!IsValidRecord(pUnit) || pUnit->GetTacticsWait(1) != 0) return 1.0f;
    return pUnit->GetTacticsWait(2) != 0 ? 250.0f / 100.0f : 400.0f / 100.0f;
}

float ForcePolicyFactor(const TacticsEffectContext& context, int nRow)
{
    const int nForceId = UserForceId(context);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0.0f;
    const CForceData* const pForce = pRoot->GetForce(nForceId);
    if (!IsValidRecord(pForce) || (nForceId >= kFirstSpecialForce && nForceId <= kLastSpecialForce))
        return 0.0f;
    return 1.0f * static_cast<float>(GetPolicyValueByCount(pForce, nRow)) / 100.0f;
}

float LinkFactor(const TacticsEffectContext& context)
{
    return 1.0f + static_cast<float>(context.linkCount) * 50.0f / 100.0f;
}

// --- Hits ------------------------------------------------------------------

bool TacticsHitsTarget(const TacticsEffectContext& context, const CArmyUnitData* pUnit,
                       const CFootholdData* pFoothold)
{
    if (!context.tactics) return false;
    if (HasPersonalityEffectKind(UserPerson(context), tactics::kEffectSureTactics)) return true;
    const int nGap = std::max(TargetAbility(context, pUnit, pFoothold) - UserAbility(context), 0);
    float fResist = static_cast<float>(nGap) * 200.0f / 100.0f;
    if (context.userUnit) {
        EffectTable table{};
        context.userUnit->CollectEffectValues(tactics::kEffectResistanceShift, table, false);
        const float fShift = static_cast<float>(table[tactics::kEffectResistanceShift]);
        fResist += fShift * 1.0f * (100.0f - fResist) / 100.0f;
    }
    fResist = std::min(fResist, 100.0f);
    if ((!context.userUnit && !context.userFoothold) || (!pUnit && !pFoothold)) return false;
    const int nTargetHex = pUnit ? pUnit->GetHexId() : pFoothold->GetHexId();
    if (fResist <= 0.0f) return true;
    const int nRoll = RandomBelowSeeded(10000, 1, (context.tactics->GetId() + 5) * UserHexId(context),
                                        nTargetHex * 2, 0, 0);
    return nRoll >= static_cast<int>(std::trunc(fResist * 100.0f));
}

void RecordHit(TacticsEffectContext& context, int nKind, int nId, int nHexId, int nValue)
{
    if (nKind == kNone || !context.hits) return;
    context.hits->push_back({nKind, nId, nHexId, nValue});
}

int FirstFreeEffectSlot(const TacticsEffectSet& set)
{
    for (int n = 0; n < battle::kLinkSlots; ++n) {
        if (!IsValidRecord(set.slots[static_cast<std::size_t>(n)].tactics)) return n;
    }
    // An execution links at most ten users, so a free slot is always left.
    assert(false && "every effect slot record is taken");
    return 0;
}

// --- Routines ----------------------------------------------------------------

void DamageEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    CTacticsManager& manager = CTacticsManager::GetInstance();
    int nUserKind = kNone;
    int nUserId = -1;
    UserLocation(context, nUserKind, nUserId);
    float fSoldiers = 0.0f;
    float fBase = 0.0f;
    if (context.userUnit) {
        fSoldiers = static_cast<float>(context.userUnit->GetSoldiers());
        fBase = 1.0f;
    } else if (context.userFoothold) {
        fSoldiers = static_cast<float>(context.userFoothold->GetSoldiers());
        fBase = 15.0f * static_cast<float>(context.userFoothold->GetObjectParam()) / 100.0f;
    }
    const float fWeight = static_cast<float>(
        std::max(UserAbility(context) + 5, tactics::kDamageAbilityFloor) * Power(context, nSlot));
    const int nSoldierSteps = static_cast<int>(fSoldiers) / 200;
    const float fBreadth = std::trunc(std::sqrt(static_cast<float>(nSoldierSteps)) + 5.0f) / 10.0f;
    float fWeakened = 1.0f;
    if (context.userUnit && context.userUnit->GetModifierTimer(3) != 0) {
        fWeakened = 1.0f - static_cast<float>(context.userUnit->GetModifierLevel(3)) / 100.0f;
    }
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (!occupant.m_pUnit && !occupant.m_pFoothold) continue;
        float fLocked = 1.0f;
        if (occupant.m_pUnit && occupant.m_pUnit->GetGauge(battle::kLockedTargetGauge) != 0 &&
            (occupant.m_pUnit->GetLockedTargetKind() != nUserKind ||
             occupant.m_pUnit->GetLockedTargetIndex() != nUserId)) {
            fLocked = 130.0f / 100.0f;
        }
        const float fGap = AbilityGapFactor(context, occupant.m_pUnit, occupant.m_pFoothold);
        int nDamage = static_cast<int>(std::trunc(fWeight * LinkFactor(context) * fBreadth * fGap * fLocked *
                                                      fWeakened * UserChargeFactor(context) +
                                                  fBase));
        if (occupant.m_pUnit && HalvesDamage(*occupant.m_pUnit)) nDamage -= nDamage / 2;
        const int nHexId = pHex->GetId();
        if (context.interventionFlag == 1 || nHexId != context.targetHexId) {
            if (ApplyAttackOnLocation(occupant.m_nKind, occupant.m_nId, nDamage, nUserKind, nUserId) != 0) {
                CTacticsEffectManager::GetInstance().m_nDestructionFlag = 1;
            }
        }
        RecordHit(context, occupant.m_nKind, occupant.m_nId, nHexId, nDamage);
        if (occupant.m_pUnit)
            manager.m_unitDamage[occupant.m_pUnit] += nDamage;
        else
            manager.m_footholdDamage[occupant.m_pFoothold] += nDamage;
    }
}

void StatusEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes, int nType)
{
    const int nUserHex = UserHexId(context);
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (occupant.m_pUnit) {
            if (TacticsHitsTarget(context, occupant.m_pUnit, nullptr)) {
                const int nAmount =
                    Strength(context, nSlot, AbilityGapFactor(context, occupant.m_pUnit, nullptr));
                occupant.m_pUnit->TryInflictStatus(context.userUnit, nType, nAmount, nUserHex, true, true,
                                                   TacticsName(context).c_str());
                RecordHit(context, kArmyUnit, occupant.m_nId, pHex->GetId(), 0);
            } else if (!HasAnyStatus(*occupant.m_pUnit)) {
                GetRulePresentation().QueueArmyUnitLine(occupant.m_nId, tactics::kResistLineBase + nType,
                                                        battle::kNoHex, 0, CArmyUnitData::kNoTargetKind, 0);
            }
        } else if (occupant.m_pFoothold) {
            if (!TacticsHitsTarget(context, nullptr, occupant.m_pFoothold)) continue;
            const int nAmount =
                Strength(context, nSlot, AbilityGapFactor(context, nullptr, occupant.m_pFoothold));
            occupant.m_pFoothold->TryInflictStatus(context.userUnit, nType, nAmount, nUserHex, true, true,
                                                   TacticsName(context).c_str());
            RecordHit(context, occupant.m_nKind, occupant.m_nId, pHex->GetId(), 0);
        }
    }
}

void ModifierEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes,
                    int nModifier, bool bRaise)
{
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (!occupant.m_pUnit) continue;
        const float fFactor =
            bRaise ? AbilityFactor(context) : AbilityGapFactor(context, occupant.m_pUnit, nullptr);
        const int nValue = bRaise ? Value(context, nSlot) : -Value(context, nSlot);
        occupant.m_pUnit->ApplyConditionModifier(nModifier, nValue, Strength(context, nSlot, fFactor), true,
                                                 static_cast<int>(DataTypeCode::Tactics), context.tactics->GetId());
        RecordHit(context, kArmyUnit, occupant.m_nId, pHex->GetId(), 0);
    }
}

void AllModifiersEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes,
                        bool bRaise)
{
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (!occupant.m_pUnit) continue;
        const float fFactor =
            bRaise ? AbilityFactor(context) : AbilityGapFactor(context, occupant.m_pUnit, nullptr);
        const int nValue = bRaise ? Value(context, nSlot) : -Value(context, nSlot);
        occupant.m_pUnit->ApplyConditionModifiers(bRaise, nValue, Strength(context, nSlot, fFactor),
                                                  TacticsName(context).c_str());
        RecordHit(context, kArmyUnit, occupant.m_nId, pHex->GetId(), 0);
    }
}

void MoraleUpEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    const int nGain = Strength(context, nSlot, AbilityFactor(context));
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (occupant.m_pUnit) {
            CArmyUnitData& unit = *occupant.m_pUnit;
            const int nLimit = static_cast<int>(ComputeForceLimit(unit.GetForce()));
            unit.SetLimitedValue(std::min(nGain + unit.GetMorale(), nLimit));
        } else if (occupant.m_pFoothold) {
            CFootholdData& foothold = *occupant.m_pFoothold;
            const CGorvData* const pRoot = GetGorvData();
            const int nLimit =
                pRoot ? static_cast<int>(ComputeForceLimit(pRoot->GetForce(foothold.GetForceId()))) : 0;
            foothold.SetLimitedValue(std::min(nGain + foothold.GetMorale(), nLimit));
        } else {
            continue;
        }
        RecordHit(context, occupant.m_nKind, occupant.m_nId, pHex->GetId(), 0);
    }
}

void MoraleDownEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    const int nUserHex = UserHexId(context);
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (occupant.m_pUnit) {
            const int nLoss = Strength(context, nSlot, AbilityGapFactor(context, occupant.m_pUnit, nullptr));
            if (ChangeArmyUnitMorale(occupant.m_pUnit, -nLoss, nUserHex, true, false) != 0) {
                CTacticsEffectManager::GetInstance().m_nDestructionFlag = 1;
            }
        } else if (occupant.m_pFoothold) {
            CFootholdData& foothold = *occupant.m_pFoothold;
            const int nLoss = Strength(context, nSlot, AbilityGapFactor(context, nullptr, &foothold));
            foothold.SetLimitedValue(std::max(foothold.GetMorale() - nLoss, 0));
        } else {
            continue;
        }
        RecordHit(context, occupant.m_nKind, occupant.m_nId, pHex->GetId(), 0);
    }
}

void IgniteEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    int nTime = Strength(context, nSlot, AbilityFactor(context));
    nTime += static_cast<int>(
        std::trunc(ForcePolicyFactor(context, tactics::kPolicyRowFire) * static_cast<float>(nTime)));
    for (CHexData* const pHex : hexes) {
        pHex->Ignite(nTime, 1);
        if (pHex->GetId() != context.targetHexId) continue;
        int nKind = kNone;
        int nId = 0;
        GetHexOccupant(pHex, nKind, nId);
        RecordHit(context, nKind, nId, pHex->GetId(), 0);
    }
}

void ObjectDamageEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    if (!context.userUnit) return;
    const int nDamage = Strength(context, nSlot, AbilityFactor(context));
    for (CHexData* const pHex : hexes) {
        CObjectData* const pObject = pHex->GetObject();
        if (!IsValidRecord(pObject)) continue;
        pObject->ApplyDamage(nDamage, context.userUnit);
        int nKind = kNone;
        int nId = 0;
        GetHexOccupant(pHex, nKind, nId);
        RecordHit(context, nKind, nId, pHex->GetId(), nDamage);
    }
}

void CureEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    (void)nSlot;
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (occupant.m_pUnit) {
            CArmyUnitData& unit = *occupant.m_pUnit;
            if (unit.GetGauge(battle::kLockedTargetGauge) != 0)
                unit.SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
            for (int n = 0; n < CArmyUnitData::kGaugeSlots; ++n) unit.AddToGauge(n, -unit.GetGauge(n));
        } else if (occupant.m_pFoothold) {
            for (int n = 0; n < CFootholdData::kStatusCount; ++n) occupant.m_pFoothold->SetStatus(n, 0);
        } else {
            continue;
        }
        RecordHit(context, occupant.m_nKind, occupant.m_nId, pHex->GetId(), 0);
    }
}

void HealEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    const int nPower = Power(context, nSlot);
    const float fDivisor = static_cast<float>(nPower < kFullHealPower ? 20 - nPower : 1);
    const float fAbility = AbilityFactor(context);
    const float fScale = LinkFactor(context) * UserChargeFactor(context);
    // The soldiers a location with w wounded gets back, below its cap.
    const auto healed = [&](int nWounded, int nSoldiers, int nCap) {
        const float fAmount =
            std::max(static_cast<float>(nWounded) * fAbility / fDivisor, static_cast<float>(kMinHeal)) *
            fScale;
        int nHealed = std::min(static_cast<int>(std::trunc(fAmount)), nWounded);
        return std::min(nCap - nSoldiers, nHealed);
    };
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (occupant.m_pUnit) {
            CArmyUnitData& unit = *occupant.m_pUnit;
            const CPersonData* const pLeader = unit.GetLeaderPerson();
            if (!IsValidRecord(pLeader)) continue;
            const int nHealed =
                healed(unit.GetWoundedSoldiers(), unit.GetSoldiers(), pLeader->GetCommandLimit());
            unit.SetSoldiers(std::max(unit.GetSoldiers() + nHealed, 0));
            unit.SetWoundedSoldiers(std::max(unit.GetWoundedSoldiers() - nHealed, 0));
            RecordHit(context, kArmyUnit, occupant.m_nId, pHex->GetId(), nHealed);
        } else if (occupant.m_pFoothold) {
            CFootholdData& foothold = *occupant.m_pFoothold;
            const int nCap = foothold.GetSoldierCap();
            const int nHealed = healed(foothold.GetWoundedSoldiers(), foothold.GetSoldiers(), nCap);
            foothold.SetSoldiers(std::clamp(foothold.GetSoldiers() + nHealed, 0, std::max(nCap, 0)));
            foothold.SetWoundedSoldiers(
                std::clamp(foothold.GetWoundedSoldiers() - nHealed, 0, std::max(nCap, 0)));
            RecordHit(context, occupant.m_nKind, occupant.m_nId, pHex->GetId(), nHealed);
        }
    }
}

void AllStatusesEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    const int nUserHex = UserHexId(context);
    for (CHexData* const pHex : hexes) {
        const SOccupant occupant = OccupantOf(pHex);
        if (occupant.m_pUnit) {
            if (!TacticsHitsTarget(context, occupant.m_pUnit, nullptr)) continue;
            occupant.m_pUnit->TryInflictAllStatuses(
                context.userUnit, Strength(context, nSlot, AbilityGapFactor(context, occupant.m_pUnit, nullptr)),
                nUserHex, TacticsName(context).c_str());
        } else if (occupant.m_pFoothold) {
            if (!TacticsHitsTarget(context, nullptr, occupant.m_pFoothold)) continue;
            occupant.m_pFoothold->TryInflictAllStatuses(
                context.userUnit, Strength(context, nSlot, AbilityGapFactor(context, nullptr, occupant.m_pFoothold)),
                nUserHex, TacticsName(context).c_str());
        } else {
            continue;
        }
        RecordHit(context, occupant.m_nKind, occupant.m_nId, pHex->GetId(), 0);
    }
}

// --- A use -------------------------------------------------------------------

namespace {

void RunEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes)
{
    const int nKind = context.tactics->GetEffectKind(nSlot);
    switch (nKind) {
    case 1:
        DamageEffect(context, nSlot, hexes);
        break;
    case 2:
    case 3:
    case 4:
        StatusEffect(context, nSlot, hexes, nKind - 2);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        ModifierEffect(context, nSlot, hexes, nKind - 5, true);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        ModifierEffect(context, nSlot, hexes, nKind - 10, false);
        break;
    case 15:
        MoraleUpEffect(context, nSlot, hexes);
        break;
    case 16:
        MoraleDownEffect(context, nSlot, hexes);
        break;
    case 17:
        IgniteEffect(context, nSlot, hexes);
        break;
    case 18:
        ObjectDamageEffect(context, nSlot, hexes);
        break;
    case 19:
        CureEffect(context, nSlot, hexes);
        break;
    case 20:
        HealEffect(context, nSlot, hexes);
        break;
    case 21:
        AllModifiersEffect(context, nSlot, hexes, true);
        break;
    case 22:
        AllModifiersEffect(context, nSlot, hexes, false);
        break;
    case 23:
        AllStatusesEffect(context, nSlot, hexes);
        break;
    default:
        break;
    }
}

} // namespace

void ApplyTacticsUse(CTacticsManager& manager, const TacticsUse* pUse, TacticsEffectContext& context)
{
    if (!pUse || !IsValidRecord(pUse->tactics) || pUse->userKind < kCity) return;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    TacticsEffectSlot* pRecord = nullptr;
    if (pUse->userKind == kCity || pUse->userKind == kGate) {
        CFootholdData* const pFoothold = FindLocationFoothold(pUse->userKind, pUse->userId);
        if (!IsValidRecord(pFoothold)) return;
        context.userFoothold = pFoothold;
        pRecord = &manager.m_effectSet.user;
    } else if (pUse->userKind == kArmyUnit) {
        CArmyUnitData* const pUnit = pRoot->GetArmyUnit(pUse->userId);
        if (!IsValidRecord(pUnit)) return;
        context.userUnit = pUnit;
        pRecord = manager.m_pUserUnit != pUnit
                      ? &manager.m_effectSet
                             .slots[static_cast<std::size_t>(FirstFreeEffectSlot(manager.m_effectSet))]
                      : &manager.m_effectSet.user;
    } else {
        return;
    }
    pRecord->tactics = pUse->tactics;
    pRecord->userKind = pUse->userKind;
    pRecord->userId = pUse->userId;
    context.tactics = pUse->tactics;

    for (int nSlot = 0; nSlot < CTacticsData::kEffectSlots; ++nSlot) {
        qlib::ptr_list<CHexData*> hexes(nSlot == 0 ? pUse->slot0Hexes : pUse->slot1Hexes);
        context.hits = &pRecord->hits[static_cast<std::size_t>(nSlot)];
        RunEffect(context, nSlot, hexes);
    }
    if (context.userUnit) {
        GainUnitCommandExperience(
            context.userUnit->GetLeaderPerson(),
            pUse->tactics->GetAbilitySelector() == 1 ? kExperienceAbility1 : kExperienceAbility2, 0);
    }
}
