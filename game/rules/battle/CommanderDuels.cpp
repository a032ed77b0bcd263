// Commander duels: who may duel, the opponent, the order of the pairs and
// the chance.

#include "game/rules/battle/CommanderDuels.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/battle/DuelResult.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/random/Random.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kFightingUnit = 1;
constexpr int kMinSoldiers = 1000;
constexpr int kExcludedTerrain = 7;
constexpr int kMaxDuelWoundState = 1;
constexpr int kChallengerMinDrive = 30;
constexpr int kChallengerMinAbility = 40;
constexpr int kMaxSoldierDifference = 4000;
constexpr int kDislikeBonus = 30;
constexpr int kWeakerHandicap = 70;
constexpr int kMeasureWeight = 3;
constexpr int kBoldEffect = 29;
constexpr int kCalmEffect = 30;
constexpr int kDuelMode = 1;

DuelStarter g_pStarter = nullptr;

bool Dislikes(const CPersonData* pA, const CPersonData* pB)
{
    return pA && pA->IsInRelationListB(pB);
}

// The measure the opponent order and the pair order compare: twice the
// leader's effective ability 1 plus the unit's morale.
int DuelMeasure(const CArmyUnitData& unit)
{
    const CPersonData* const pLeader = unit.GetLeaderPerson();
    return 2 * (pLeader ? pLeader->GetEffectiveAbility(1) : 0) + unit.GetMorale();
}

// Kind 29 of the first leader against kind 30 of the second: the test is
// asymmetric on purpose, so the orders below are no strict weak orders and
// go through the shared insertion sort.
bool BoldAgainstCalm(const CArmyUnitData& a, const CArmyUnitData& b)
{
    return HasPersonalityEffectKind(a.GetLeaderPerson(), kBoldEffect) &&
           !HasPersonalityEffectKind(b.GetLeaderPerson(), kCalmEffect);
}

// One key of an order: a goes first when the test holds for (a, b), b when
// it holds for (b, a); otherwise the next key decides.
enum class EKey { First, Second, Next };
template <class TTest> EKey Decide(const CArmyUnitData& a, const CArmyUnitData& b, TTest test)
{
    if (test(a, b)) return EKey::First;
    if (test(b, a)) return EKey::Second;
    return EKey::Next;
}

struct SOpponentOrder {
    const CPersonData* m_pChallenger = nullptr;
    bool operator()(const CArmyUnitData* pS, const CArmyUnitData* pT) const
    {
        const CPersonData* const pChallenger = m_pChallenger;
        const auto keys = {
            Decide(*pS, *pT,
                   [pChallenger](const CArmyUnitData& a, const CArmyUnitData& b) {
                       return Dislikes(a.GetLeaderPerson(), pChallenger) &&
                              !Dislikes(b.GetLeaderPerson(), pChallenger);
                   }),
            Decide(*pS, *pT, BoldAgainstCalm),
            Decide(*pS, *pT,
                   [](const CArmyUnitData& a, const CArmyUnitData& b) {
                       const CPersonData* const pA = a.GetLeaderPerson();
                       const CPersonData* const pB = b.GetLeaderPerson();
                       return pA && pB && pA->GetStamina() < pB->GetStamina();
                   }),
            Decide(*pS, *pT,
                   [](const CArmyUnitData& a, const CArmyUnitData& b) {
                       return DuelMeasure(a) > DuelMeasure(b);
                   }),
            Decide(*pS, *pT,
                   [](const CArmyUnitData& a, const CArmyUnitData& b) {
                       return a.GetSoldiers() > b.GetSoldiers();
                   }),
        };
        for (const EKey eKey : keys) {
            if (eKey != EKey::Next) return eKey == EKey::First;
        }
        return pS->GetId() < pT->GetId();
    }
};

// One challenge: the challenging unit and its opponent.
struct SDuelCombination {
    CArmyUnitData* m_pChallenger = nullptr;
    CArmyUnitData* m_pOpponent = nullptr;
};

bool PairGoesBefore(const SDuelCombination& p, const SDuelCombination& q)
{
    const CArmyUnitData& b1 = *p.m_pChallenger;
    const CArmyUnitData& b2 = *q.m_pChallenger;
    const auto keys = {
        Decide(b1, b2, BoldAgainstCalm),
        Decide(
            b1, b2,
            [](const CArmyUnitData& a, const CArmyUnitData& b) { return DuelMeasure(a) > DuelMeasure(b); }),
    };
    for (const EKey eKey : keys) {
        if (eKey != EKey::Next) return eKey == EKey::First;
    }
    const bool bP = Dislikes(b1.GetLeaderPerson(), p.m_pOpponent->GetLeaderPerson());
    const bool bQ = Dislikes(b2.GetLeaderPerson(), q.m_pOpponent->GetLeaderPerson());
    if (bP != bQ) return bP;
    if (b1.GetSoldiers() != b2.GetSoldiers()) return b1.GetSoldiers() > b2.GetSoldiers();
    return b1.GetId() < b2.GetId();
}

// The chance (of 40000) that H challenges J this day; 0 or less: no duel.
int DuelChance(const CPersonData& challenger, const CPersonData& opponent)
{
    const int nK = challenger.GetEffectiveAbility(1);
    const int nL = opponent.GetEffectiveAbility(1);
    int nChance = nK - std::abs(nK - nL);
    if (challenger.IsInRelationListB(&opponent)) nChance += kDislikeBonus;
    if (opponent.IsInRelationListB(&challenger)) nChance += kDislikeBonus;
    if (kMeasureWeight * (nK + challenger.GetDuelBonus()) + challenger.GetStamina() <
        kMeasureWeight * nL + opponent.GetStamina())
        nChance -= kWeakerHandicap;
    const int nScale = 100 + GetPersonalityEffectValue(&challenger, kBoldEffect) +
                       GetPersonalityEffectValue(&challenger, kCalmEffect);
    return static_cast<int>(static_cast<double>(nChance) * nScale / 100.0);
}

bool IsChallenger(const CArmyUnitData& unit)
{
    const CPersonData* const pLeader = unit.GetLeaderPerson();
    return unit.GetGauge(CArmyUnitData::kNoAttackGauge) == 0 && pLeader &&
           pLeader->GetDuelBonus() + pLeader->GetStamina() > kChallengerMinDrive &&
           pLeader->GetAbility(1) > kChallengerMinAbility;
}

int DuelSide(const CWorldData& world, const CArmyUnitData& challenger, const CArmyUnitData& opponent)
{
    const CForceData* const pPlayer = world.GetPlayerForce();
    if (!IsValidRecord(pPlayer)) return -1;
    if (challenger.GetForce() == pPlayer) return 0;
    if (opponent.GetForce() == pPlayer) return 1;
    return -1;
}

} // namespace

bool CArmyUnitData::CanDuel() const
{
    if (!IsValid() || GetUnitKind() != kFightingUnit || GetSoldiers() <= kMinSoldiers || GetMorale() == 0)
        return false;
    const CHexData* const pHex = GetHex();
    const CTerrainData* const pTerrain = pHex ? pHex->GetTerrain() : nullptr;
    if (!pHex || (pTerrain && pTerrain->IsWater()) || pHex->GetConditionTime() != 0 ||
        pHex->GetTerrainId() == kExcludedTerrain)
        return false;
    const CPersonData* const pLeader = GetLeaderPerson();
    if (!IsValidRecord(pLeader) || pLeader->GetWoundState() > kMaxDuelWoundState ||
        pLeader->GetStamina() == 0)
        return false;
    const CForceData* const pForce = GetForce();
    return IsValidRecord(pForce) && !record_ids::IsSpecialForceId(pForce->GetId());
}

CArmyUnitData* CArmyUnitData::FindDuelOpponent(const qlib::ptr_list<CArmyUnitData*>& candidates) const
{
    if (GetGauge(kLockedTargetGauge) != 0) return nullptr;
    qlib::ptr_list<CArmyUnitData*> opponents;
    for (CArmyUnitData* const pOther : candidates) {
        if (!pOther || pOther == this) continue;
        for (int nDirection = 1; nDirection <= 6; ++nDirection) {
            if (GetNeighborHexId(GetHexId(), nDirection) != pOther->GetHexId()) continue;
            if (CanEngageHex(GetHexId(), pOther->GetHexId()) &&
                std::abs(GetSoldiers() - pOther->GetSoldiers()) < kMaxSoldierDifference)
                opponents.AppendToSharedList(pOther);
            break;
        }
    }
    SortRecordList(opponents, SOpponentOrder{GetLeaderPerson()});
    CArmyUnitData* const pBest = opponents.IsEmpty() ? nullptr : *opponents.begin();
    opponents.ClearSharedList();
    return pBest;
}

DuelStarter SetDuelStarter(DuelStarter pStarter)
{
    const DuelStarter pPrevious = g_pStarter;
    g_pStarter = pStarter;
    return pPrevious;
}

int GetDuelSetting()
{
    return 0;
}

void RunCommanderDuelStep()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || GetTutorialStatus().m_bRunning || pWorld->GetDuelCount() >= kMaxDuelsPerMonth) return;

    qlib::ptr_list<CArmyUnitData*> candidates;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (pUnit && pUnit->CanDuel()) candidates.AppendToSharedList(pUnit);
    }
    std::vector<SDuelCombination> pairs;
    for (CArmyUnitData* const pUnit : candidates) {
        if (!IsChallenger(*pUnit)) continue;
        CArmyUnitData* const pOpponent = pUnit->FindDuelOpponent(candidates);
        if (pOpponent) pairs.push_back({pUnit, pOpponent});
    }
    candidates.ClearSharedList();
    // The pair order is not a strict weak order: the shared stable
    // insertion sort gives it its one result.
    qlib::ptr_list<SDuelCombination*> order;
    for (SDuelCombination& pair : pairs) order.AppendToSharedList(&pair);
    SortRecordList(order, [](const SDuelCombination* pP, const SDuelCombination* pQ) {
        return PairGoesBefore(*pP, *pQ);
    });
    const std::vector<SDuelCombination*> sorted(order.begin(), order.end());
    order.ClearSharedList();

    for (const SDuelCombination* const pPair : sorted) {
        const SDuelCombination& pair = *pPair;
        CPersonData* const pChallenger = pair.m_pChallenger->GetLeaderPerson();
        CPersonData* const pOpponent = pair.m_pOpponent->GetLeaderPerson();
        if (!pChallenger || !pOpponent) continue;
        if (DuelChance(*pChallenger, *pOpponent) <= 0) continue;
        const CHexData* const pChallengerHex = pChallenger->GetHex();
        if (!pChallengerHex || !pOpponent->GetHex()) return;
        const int nRoll =
            RandomBelowSeeded(kDuelRollRange, 1, pChallenger->GetPersonId(), pOpponent->GetPersonId(),
                              pChallengerHex->GetId(), pWorld->GetCurrentHour());
        if (nRoll >= DuelChance(*pChallenger, *pOpponent)) continue;
        DuelStartParam param;
        param.m_pPersonA = pChallenger;
        param.m_pPersonB = pOpponent;
        param.m_nAlwaysOne = kDuelMode;
        param.m_nPlayerSide = DuelSide(*pWorld, *pair.m_pChallenger, *pair.m_pOpponent);
        param.m_nShowFlag = GetDuelSetting();
        param.m_nStrengthA = pChallenger->GetStamina();
        param.m_nStrengthB = pOpponent->GetStamina();
        if (g_pStarter) {
            g_pStarter(param);
        } else {
            StartDuel(param);
        }
        pWorld->SetDuelCount(std::min(pWorld->GetDuelCount() + 1, kMaxDuelsPerMonth));
        return;
    }
}
