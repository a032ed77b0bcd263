// The decision of a duel; see DuelDecision.h.

#include "game/rules/battle/DuelDecision.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/GameSettings.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace duel_effects;

constexpr int kWar = 1;
constexpr int kThirdAbility = 2;
constexpr int kFifthAbility = 4;
constexpr int kAbilityCount = 5;
// The stronger wins the tie roll below this (out of 100).
constexpr int kTieChance = 70;
// The least attack of a round and the highest.
constexpr int kBaseAttack = 5;
constexpr int kMaxAttack = 100;
constexpr int kMaxCritical = 15;
constexpr int kMaxEvade = 30;
constexpr int kMaxCounterRoll = 40;
// A weaker fighter trailing by more than this never counters.
constexpr int kCounterGap = 5;
constexpr int kRounds = 5;
// Item effect kind of a fighting item, and the item type that keeps its
// holder from dying in a duel.
constexpr int kItemEffectFighting = 2;
constexpr int kItemTypeLifeGuard = 11;
constexpr int kMaxOneBlowItemBonus = 10;
constexpr int kMaxOneBlowChance = 64;
constexpr int kOneBlowMinWar = 50;
constexpr int kOldAge = 60;
constexpr int kMinDeathAbility = 50;
constexpr int kMaxDeathChance = 10;

int War(const CPersonData& person)
{
    return person.GetAbility(kWar);
}

bool HasEffect(const CPersonData& person, int nKind)
{
    return HasPersonalityEffectKind(&person, nKind);
}

int PersonalityEffectSum(const CPersonData& person, int nKind)
{
    EffectTable table{};
    CollectPersonalityEffectValues(&person, nKind, table, false);
    return table[static_cast<std::size_t>(nKind)];
}

int FightingItemBonus(const CPersonData& person)
{
    return person.GetItemEffectValue(kItemEffectFighting, false);
}

int EnvironmentValue(int nOption)
{
    return GetEnvironmentValue(GetEnvironment().GetSettings(), nOption);
}

int WorldElapsedDays()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

int Roll(int n, int a, int b, int c, int d)
{
    return RandomBelowSeeded(n, 1, a, b, c, d);
}

// The largest of the five abilities, at least 50.
int HighestAbility(const CPersonData& person)
{
    int nHighest = kMinDeathAbility;
    for (int n = 0; n < kAbilityCount; ++n) nHighest = std::max(nHighest, person.GetAbility(n));
    return nHighest;
}

// What the winner's army unit (effect 82) adds to a death chance: its share
// of the chance in per cent, at least 1 when there is any.
int KillerBonus(const CPersonData& winner, int nChance)
{
    const CArmyUnitData* const pUnit = winner.GetArmyUnit(true);
    if (!IsValidRecord(pUnit)) return 0;
    EffectTable table{};
    pUnit->CollectEffectValues(kKillerBonus, table, false);
    float fBonus = static_cast<float>(table[kKillerBonus]) * static_cast<float>(nChance) / 100.0f;
    if (fBonus > 0.0f && fBonus < 1.0f) fBonus = 1.0f;
    if (fBonus <= 0.0f) fBonus = 0.0f;
    return static_cast<int>(fBonus);
}

bool HoldsLifeGuard(const CPersonData& person)
{
    for (const CItemData* const pItem : CPersonItemIterator::RangeOf(person)) {
        if (pItem && pItem->GetType() == kItemTypeLifeGuard) return true;
    }
    return false;
}

// The attack of one fighter in a round: at least the base, a seeded share
// of what his attack value adds to it.
int RollRoundAttack(int nAttackValue, int a, int b)
{
    if (nAttackValue <= kBaseAttack) return kBaseAttack;
    const int v = kBaseAttack + Roll(nAttackValue - kBaseAttack + 1, a, b, 0, 0);
    return v >= kBaseAttack ? std::min(v, kMaxAttack) : kBaseAttack;
}

// The one-blow factor of the environment, lower for the player's own
// fighter.
float OneBlowFactor(const CForceData& force)
{
    const int v = EnvironmentValue(kDuelOptionPlayerFactor);
    float m = v != 0 ? 1.5f : 1.0f;
    if (force.IsPlayerForce()) {
        if (v == 1) m = 0.8f;
        if (v == 2) m = 0.6f;
        if (v == 3) m = 0.5f;
    }
    return m;
}

int OneBlowAgeBonus(int nAge)
{
    if (nAge >= 90) return 10;
    if (nAge >= 80) return 8;
    if (nAge >= 70) return 6;
    if (nAge >= 65) return 4;
    if (nAge >= 60) return 3;
    return 0;
}

void SetOutcome(DuelResult& result, int nWinnerSide, int nLoserSide)
{
    result.m_sides[static_cast<std::size_t>(nWinnerSide)].m_nOutcome = 0;
    result.m_sides[static_cast<std::size_t>(nLoserSide)].m_nOutcome = 1;
}

} // namespace

void InitDuelResult(DuelResult& result)
{
    result = DuelResult{};
}

void ComputeDuelResult(DuelResult& result, const DuelStartParam& param)
{
    InitDuelResult(result);
    CPersonData* const pA = param.m_pPersonA;
    CPersonData* const pB = param.m_pPersonB;
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return;

    int nStrongerSide = 0;
    if (War(*pA) < War(*pB)) {
        nStrongerSide = 1;
    } else if (War(*pA) == War(*pB)) {
        const CHexData* const pHex = pA->GetHex();
        if (!pHex) return;
        const int r = Roll(100, pA->GetPersonId(), pB->GetPersonId(), pHex->GetId(), 0);
        nStrongerSide = r < kTieChance ? 0 : 1;
    }
    const int nWeakerSide = 1 - nStrongerSide;
    CPersonData& stronger = nStrongerSide == 0 ? *pA : *pB;
    CPersonData& weaker = nStrongerSide == 0 ? *pB : *pA;
    DuelSideRecord& strongRecord = result.m_sides[static_cast<std::size_t>(nStrongerSide)];
    DuelSideRecord& weakRecord = result.m_sides[static_cast<std::size_t>(nWeakerSide)];
    strongRecord.m_nStartStrength = stronger.GetStamina();
    weakRecord.m_nStartStrength = weaker.GetStamina();

    if (TryOneBlow(stronger, weaker)) {
        result.m_nOneBlow = 1;
        SetOutcome(result, nStrongerSide, nWeakerSide);
        if (param.m_nPlayerSide == nStrongerSide) result.m_nPlayerResult = 0;
        else if (param.m_nPlayerSide == nWeakerSide) result.m_nPlayerResult = 1;
        weaker.SetStamina(0);
        weakRecord.m_nFinalStrength = 0;
        weakRecord.m_strengthAfter[0] = 0;
        result.m_nConsequence = RollOneBlowDeath(&weaker, &stronger) ? duel_consequence::kKilled
                                                                       : RollDuelConsequence(&weaker, &stronger);
        return;
    }

    // The weaker starts reduced by the war gap.
    weakRecord.m_strengthAfter[0] = std::clamp(War(weaker) + weaker.GetStamina() - War(stronger), 0, 100);
    strongRecord.m_strengthAfter[0] = strongRecord.m_nStartStrength;

    DuelFighterStats strongStats;
    DuelFighterStats weakStats;
    ComputeFighterStats(stronger, weaker, strongStats, weakStats);
    SimulateRounds(result, strongStats, weakStats, nStrongerSide, nWeakerSide, stronger, weaker);

    int nLast = kRounds;
    for (int i = 1; i <= kRounds; ++i) {
        const auto n = static_cast<std::size_t>(i);
        weakRecord.m_strengthAfter[n] =
            std::clamp(weakRecord.m_strengthAfter[n - 1] - strongRecord.m_attack[n], 0, 100);
        strongRecord.m_strengthAfter[n] =
            std::clamp(strongRecord.m_strengthAfter[n - 1] - weakRecord.m_attack[n], 0, 100);
        if (weakRecord.m_strengthAfter[n] == 0 || strongRecord.m_strengthAfter[n] == 0) {
            nLast = i;
            break;
        }
    }
    weakRecord.m_nFinalStrength = weakRecord.m_strengthAfter[static_cast<std::size_t>(nLast)];
    strongRecord.m_nFinalStrength = strongRecord.m_strengthAfter[static_cast<std::size_t>(nLast)];
    pA->SetStamina(result.m_sides[0].m_nFinalStrength);
    pB->SetStamina(result.m_sides[1].m_nFinalStrength);

    int nWinnerSide = nStrongerSide;
    if (strongRecord.m_nFinalStrength == weakRecord.m_nFinalStrength) {
        strongRecord.m_nOutcome = 2;
        weakRecord.m_nOutcome = 2;
        result.m_nPlayerResult = param.m_nPlayerSide == 0 || param.m_nPlayerSide == 1 ? 2 : -1;
        return;
    }
    if (strongRecord.m_nFinalStrength < weakRecord.m_nFinalStrength) nWinnerSide = nWeakerSide;
    const int nLoserSide = 1 - nWinnerSide;
    SetOutcome(result, nWinnerSide, nLoserSide);
    result.m_nPlayerResult = param.m_nPlayerSide == nWinnerSide ? 0 : 1;
    const CPersonData* const pWinner = nWinnerSide == 0 ? pA : pB;
    const CPersonData* const pLoser = nWinnerSide == 0 ? pB : pA;
    result.m_nConsequence = RollDuelConsequence(pLoser, pWinner);
}

void ComputeFighterStats(const CPersonData& stronger, const CPersonData& weaker, DuelFighterStats& strongerStats,
                         DuelFighterStats& weakerStats)
{
    strongerStats = DuelFighterStats{};
    weakerStats = DuelFighterStats{};
    const int pS = War(stronger) + FightingItemBonus(stronger);
    const int pW = War(weaker) + FightingItemBonus(weaker);
    const int nGap = War(stronger) - War(weaker);
    const int nAgeS = HasEffect(stronger, kVeteran) ? stronger.GetAge() / 5 : 0;
    const int nAgeW = HasEffect(weaker, kVeteran) ? weaker.GetAge() / 5 : 0;
    const int sx = nAgeS + pS / 10 + 4 * PersonalityEffectSum(stronger, kDuelist) + nGap;
    const int wx = nAgeW + pW / 10 + 4 * PersonalityEffectSum(weaker, kDuelist);
    // The stronger's condition weighs on both fighters alike.
    const int c = stronger.GetWoundState();
    const int f = 10 - c * c;

    weakerStats.m_nCritical = std::clamp(wx, 0, kMaxCritical);
    strongerStats.m_nCritical = std::clamp(sx, 0, kMaxCritical);
    weakerStats.m_nAttack = std::clamp(f * (wx + nGap) / 10 - nGap / 3, kBaseAttack, kMaxAttack);
    strongerStats.m_nAttack = std::clamp(f * sx / 10, kBaseAttack, kMaxAttack);
    weakerStats.m_nEvade = std::clamp(f * (pW / 10) / 10, 0, kMaxEvade);
    strongerStats.m_nEvade = std::clamp((pS / 10 + nGap) * f / 10, 0, kMaxEvade);
    strongerStats.m_nCounter =
        Roll(std::clamp(sx + 1, 0, kMaxCounterRoll), stronger.GetPersonId(), stronger.GetAge(), 0, 0);
    weakerStats.m_nCounter = nGap > kCounterGap ? 0
                                                : Roll(std::clamp(wx + nGap + 1, 0, kMaxCounterRoll),
                                                       weaker.GetPersonId(), weaker.GetAge(), 0, 0);
}

void SimulateRounds(DuelResult& result, const DuelFighterStats& strongerStats, const DuelFighterStats& weakerStats,
                    int nStrongerSide, int nWeakerSide, const CPersonData& stronger, const CPersonData& weaker)
{
    using namespace duel_action;
    const int nS = stronger.GetPersonId();
    const int nW = weaker.GetPersonId();
    const int nGap = War(stronger) - War(weaker);
    DuelSideRecord& strongRecord = result.m_sides[static_cast<std::size_t>(nStrongerSide)];
    DuelSideRecord& weakRecord = result.m_sides[static_cast<std::size_t>(nWeakerSide)];
    for (int i = 1; i <= kRounds; ++i) {
        // Neither attack roll names the round: each fighter strikes as hard
        // in every round.
        int nStrongAttack = RollRoundAttack(strongerStats.m_nAttack, nW, stronger.GetAge());
        int nWeakAttack = RollRoundAttack(weakerStats.m_nAttack, nS, stronger.GetAbility(kFifthAbility));
        int nStrongAction = kHit;
        int nWeakAction = kHit;
        const int f = Roll(100, nS, nW, i, 1);
        const int g = Roll(100, nS, nW, i, 20);
        if (f < strongerStats.m_nCritical) {
            nStrongAction = kCritical;
            nStrongAttack *= 2;
        }
        if (g < weakerStats.m_nCritical) {
            nWeakAction = kCritical;
            nWeakAttack *= 2;
        }
        const int h = Roll(100, stronger.GetAbility(kThirdAbility), weaker.GetAbility(kThirdAbility), i, 1);
        if (nStrongAction == kCritical) {
            if (h < weakerStats.m_nEvade) {
                nWeakAction = kEvaded;
                nStrongAttack = 0;
                if (nGap <= kCounterGap && Roll(100, nS, War(weaker), i, 0) < weakerStats.m_nCounter) {
                    nWeakAction = kCounter;
                    nWeakAttack *= 2;
                }
            } else {
                nWeakAttack = 0;
            }
        } else if (nWeakAction == kCritical) {
            if (h < strongerStats.m_nEvade) {
                nStrongAction = kEvaded;
                nWeakAttack = 0;
                if (Roll(100, nW, War(stronger), i, 0) < strongerStats.m_nCounter) {
                    nStrongAction = kCounter;
                    nStrongAttack *= 2;
                }
            } else {
                nStrongAttack = 0;
            }
        } else if (weakerStats.m_nEvade > strongerStats.m_nEvade) {
            if (weakerStats.m_nEvade > h) {
                nWeakAction = kEvaded;
                nStrongAttack = 0;
            } else if (strongerStats.m_nEvade > h) {
                nStrongAction = kEvaded;
                nWeakAttack = 0;
            }
        } else if (strongerStats.m_nEvade > h) {
            nStrongAction = kEvaded;
            nWeakAttack = 0;
        } else if (weakerStats.m_nEvade > h) {
            nWeakAction = kEvaded;
            nStrongAttack = 0;
        }
        const auto n = static_cast<std::size_t>(i);
        strongRecord.m_attack[n] = nStrongAttack;
        strongRecord.m_action[n] = nStrongAction;
        weakRecord.m_attack[n] = nWeakAttack;
        weakRecord.m_action[n] = nWeakAction;
    }
}

bool TryOneBlow(const CPersonData& attacker, const CPersonData& defender)
{
    if ((HasEffect(defender, kVeteran) && defender.GetAge() >= kOldAge) || HasEffect(defender, kDuelist))
        return false;
    const float A = static_cast<float>(War(attacker));
    const float D = static_cast<float>(War(defender));
    const float k = static_cast<float>(PersonalityEffectSum(attacker, kDuelist) * 4) / 100.0f;
    const int b = HasEffect(attacker, kVeteran) ? OneBlowAgeBonus(attacker.GetAge()) : 0;
    const CForceData* const pForce = attacker.GetForce();
    if (!IsValidRecord(pForce)) return false;
    const float m = OneBlowFactor(*pForce);
    const int nItemBonus = std::min(FightingItemBonus(attacker), kMaxOneBlowItemBonus);
    if (War(attacker) < kOneBlowMinWar) return false;
    // A defender of war 0 would divide by zero: his share of the blow is the
    // most there is when the attacker has any one-blow factor at all.
    float fTerm = 0.0f;
    if (D > 0.0f) {
        fTerm = A * A * (37.0f - 74.0f * D * D / (A * A + D * D)) / (D * D) * m * k;
    } else if (m * k > 0.0f) {
        fTerm = static_cast<float>(kMaxOneBlowChance);
    }
    const float fChance = std::clamp(std::trunc(fTerm + static_cast<float>(b + nItemBonus)), 0.0f,
                                     static_cast<float>(kMaxOneBlowChance));
    const int nChance = static_cast<int>(fChance);
    return RandomBelowSeeded(War(attacker), War(defender), 0, 0, 0, 0) < nChance;
}

bool IsDuelDeathEligible(const CPersonData* pLoser, const CPersonData* pWinner)
{
    if (!IsValidRecord(pLoser) || !IsValidRecord(pWinner)) return false;
    if (pLoser->GetStamina() != 0) return false;
    if (EnvironmentValue(kDuelOptionDeathSetting) == kDuelDeathSettingOff) return false;
    if (HoldsLifeGuard(*pLoser)) return false;
    const int nStatus = pLoser->GetStatus();
    if (nStatus >= person_status::kRuler && nStatus <= person_status::kGovernor) return false;
    if (pLoser->GetForceId() == pWinner->GetForceId()) return false;
    if (IsKinOf(pLoser, pWinner) || IsKinOf(pWinner, pLoser)) return false;
    if (ArePersonsRelated(pLoser, pWinner)) return false;
    if (pLoser->GetFirstLinkedPerson() != 0 && pLoser->GetFirstLinkedPerson() == pWinner->GetFirstLinkedPerson())
        return false;
    if (RefersToPerson(pLoser, pWinner)) return false;
    if (SharesKinGroup(pLoser, pWinner)) return false;
    if (pLoser->IsInRelationListA(pWinner) || pWinner->IsInRelationListA(pLoser)) return false;
    if (HasEffect(*pLoser, kUnharmed)) return false;
    const CArmyUnitData* const pUnit = pLoser->GetArmyUnit(true);
    if (IsValidRecord(pUnit) && pUnit->HasPersonalityEffect(kUnharmed)) return false;
    return true;
}

bool RollDuelDeath(const CPersonData* pLoser, const CPersonData* pWinner)
{
    if (!IsDuelDeathEligible(pLoser, pWinner)) return false;
    const int o = EnvironmentValue(kDuelOptionDeathSetting);
    const int c = pLoser->GetWoundState();
    const int nChance =
        std::clamp((c + 1) * (c + 1) * o * o + std::max(100 - HighestAbility(*pLoser), 0) / 10, 0, kMaxDeathChance);
    const int nRoll = Roll(100, pLoser->GetPersonId(), pLoser->GetArmyUnitId(true), 0, 0);
    return nRoll < nChance + KillerBonus(*pWinner, nChance);
}

bool RollOneBlowDeath(const CPersonData* pLoser, const CPersonData* pWinner)
{
    if (!IsDuelDeathEligible(pLoser, pWinner)) return false;
    const int o = EnvironmentValue(kDuelOptionDeathSetting);
    const int d = o == 0 ? 5 : o == 1 ? 10 : o == 2 ? 15 : 0;
    const int nChance = std::clamp(d - HighestAbility(*pLoser) / 10, 0, d);
    const int nRoll = Roll(100, pLoser->GetPersonId(), pWinner->GetHomeFootholdId(), WorldElapsedDays(), 0);
    return nRoll < nChance + KillerBonus(*pWinner, nChance);
}

int RollDuelConsequence(const CPersonData* pLoser, const CPersonData* pWinner)
{
    if (RollDuelDeath(pLoser, pWinner)) return duel_consequence::kKilled;
    if (IsValidRecord(pLoser) && IsValidRecord(pWinner) && pLoser->RollCapture(pWinner->GetForce()))
        return duel_consequence::kCaptured;
    return duel_consequence::kWounded;
}
