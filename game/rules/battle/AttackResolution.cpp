// Attack resolution and battle damage of the daily battle step.

#include "game/rules/battle/AttackResolution.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace battle;

// The stages of a pair; 8 is the after-attack stage that every played pair
// ends with.
constexpr int kStageEvaluate = 2;
constexpr int kStageApply = 7;
constexpr int kStageAfterAttack = 8;

constexpr int kFirstSpecialForce = 46;
constexpr int kLastSpecialForce = 51;
constexpr int kMaxForceId = 51;
constexpr int kMaxAreaId = 500;
// Order kinds for which a unit's experience counts (command experience).
constexpr int kCommandExperience = 0;
// The tutorial's restriction that forbids tactics: byte 4, bit 6.
constexpr int kTutorialTacticsByte = 4;
constexpr std::uint8_t kTutorialNoTactics = 0x40;
// Attack orders (a city, a gate, an army unit): the unit keeps its
// tactics for the target of its order.
constexpr int kOrderAttackCity = 4;
constexpr int kOrderAttackGate = 5;
constexpr int kOrderAttackUnit = 7;
// A player's listed commander uses tactics himself once he has served this
// many turns on the list.
constexpr int kListedTurnsForCommand = 3;

bool IsMapHex(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

// The world's foothold of a city (5, ids 0..51) or gate (6, ids 1..10);
// null for another kind or id.
CFootholdData* FootholdOf(const CGorvData& root, int nKind, int nId)
{
    if (nKind == kCity && nId >= 0 && nId <= record_ids::kMaxCity) return root.GetCity(nId);
    if (nKind == kGate && nId >= 1 && nId <= record_ids::kMaxGate) return root.GetGate(nId);
    return nullptr;
}

CArmyUnitData* ArmyUnitOf(const CGorvData& root, int nKind, int nId)
{
    if (nKind != kArmyUnit || nId < 0 || nId > record_ids::kMaxArmyUnit) return nullptr;
    return root.GetArmyUnit(nId);
}

bool IsSpecialForce(int nForceId)
{
    return nForceId >= kFirstSpecialForce && nForceId <= kLastSpecialForce;
}

// A map object that stands: valid and not destroyed this turn.
bool IsStandingObject(CGorvData& root, const CObjectData* pObject)
{
    if (!IsValidRecord(pObject)) return false;
    for (const CObjectData* const pDestroyed : root.GetDestroyedMapObjectList()) {
        if (pDestroyed == pObject) return false;
    }
    return true;
}

// The force a side of a pair fights for; false when the side no longer
// stands (an army unit gone or marked for annihilation, a foothold whose
// capture is queued, a map object broken).
bool ResolveSideForce(CGorvData& root, int nKind, int nId, int& nForceId)
{
    switch (nKind) {
    case kArmyUnit: {
        const CArmyUnitData* const pUnit = ArmyUnitOf(root, nKind, nId);
        if (!IsValidRecord(pUnit) || root.IsMarkedForAnnihilation(pUnit)) return false;
        nForceId = pUnit->GetForceId();
        return true;
    }
    case kCity:
    case kGate: {
        const CFootholdData* const pFoothold = FootholdOf(root, nKind, nId);
        if (!pFoothold || root.IsSecondRecordOfAnnihilation(pFoothold)) return false;
        const CObjectData* const pObject = pFoothold->GetObject();
        if (!IsStandingObject(root, pObject)) return false;
        nForceId = pObject->GetForceId();
        return true;
    }
    case kMapObject: {
        const CObjectData* const pObject = nId >= 0 ? root.GetObject(nId) : nullptr;
        if (!IsStandingObject(root, pObject)) return false;
        nForceId = pObject->GetForceId();
        return true;
    }
    default:
        return false;
    }
}

// The records of one side: an army unit, or the foothold of a city or
// gate; neither for a map object.
struct SSideRecords {
    CArmyUnitData* m_pUnit = nullptr;
    CFootholdData* m_pFoothold = nullptr;
    int m_nKind = kNone;
    int m_nId = 0;
    bool Exists() const { return IsValidRecord(m_pUnit) || IsValidRecord(m_pFoothold); }
    const CFormationData* Formation() const { return m_pUnit ? m_pUnit->GetFormation() : nullptr; }
    const IGameData* Record() const
    {
        if (m_pUnit) return m_pUnit;
        return m_pFoothold;
    }
};

SSideRecords ReadSide(const CGorvData& root, int nKind, int nId)
{
    SSideRecords side;
    side.m_nKind = nKind;
    side.m_nId = nId;
    side.m_pUnit = ArmyUnitOf(root, nKind, nId);
    side.m_pFoothold = FootholdOf(root, nKind, nId);
    return side;
}

// Whether a side is an army unit bound by its locked-target gauge, and to
// the other side.
bool IsLockedUnit(const SSideRecords& side)
{
    return side.m_pUnit && side.m_pUnit->GetGauge(kLockedTargetGauge) != 0;
}
bool IsLockedOn(const SSideRecords& side, const SSideRecords& other)
{
    return side.m_pUnit->GetLockedTargetKind() == other.m_nKind &&
           side.m_pUnit->GetLockedTargetIndex() == other.m_nId;
}

// One pair's play.
class CAttackPlay {
public:
    CAttackPlay(CGorvData& root, BattleWorkPools& pools, BattleAttackPair& pair, int nSourceForce,
                int nTargetForce)
        : m_root(root), m_pools(pools), m_pair(pair), m_nSourceForce(nSourceForce),
          m_nTargetForce(nTargetForce)
    {
    }

    void Run()
    {
        int nStage = SiegeStage();
        if (nStage == kStageEvaluate && m_pair.source) {
            SSideRecords sides[2] = {ReadSide(m_root, m_pair.source->kind, m_pair.source->id),
                                     ReadSide(m_root, m_pair.target.kind, m_pair.target.id)};
            EvaluateCombatPower(sides);
            EvaluateAttack(sides);
            EvaluateDefence(sides);
            DamageStage(sides);
            nStage = TacticsStage();
            if (nStage == kStageApply) ApplyStage();
        }
        AfterAttackStage();
    }

private:
    int SiegeStage();
    void EvaluateCombatPower(const SSideRecords (&sides)[2]);
    void EvaluateAttack(const SSideRecords (&sides)[2]);
    void EvaluateDefence(const SSideRecords (&sides)[2]);
    void DamageStage(const SSideRecords (&sides)[2]);
    int TacticsStage();
    void ApplyStage();
    void AfterAttackStage();

    CGorvData& m_root;
    BattleWorkPools& m_pools;
    BattleAttackPair& m_pair;
    const int m_nSourceForce;
    const int m_nTargetForce;
    AttackSides m_sides;
};

int CAttackPlay::SiegeStage()
{
    const SBattleAttackParam* const pSource = m_pair.source;
    if (!pSource) return kStageAfterAttack;
    const bool bObjectTarget = m_pair.target.kind == kMapObject;
    if (!CanEngageHex(pSource->hexId, m_pair.target.hexId))
        return bObjectTarget ? kStageAfterAttack : kStageEvaluate;
    CObjectData* pObject = nullptr;
    if (bObjectTarget) {
        pObject = m_root.GetObject(m_pair.target.id);
    } else if (const CFootholdData* const pFoothold =
                   FootholdOf(m_root, m_pair.target.kind, m_pair.target.id)) {
        pObject = pFoothold->GetObject();
    }
    if (!IsValidRecord(pObject)) return kStageEvaluate;
    // Only army units siege.
    CArmyUnitData* const pUnit = ArmyUnitOf(m_root, pSource->kind, pSource->id);
    if (!IsValidRecord(pUnit)) return kStageEvaluate;
    const int nSiege = static_cast<int>(EvaluateSiegePower(pUnit, pUnit->GetFormation(), true));
    const int nBroken = pObject->ApplyDamage(nSiege, pUnit);
    if (nBroken != 0 && (m_pair.target.kind == kCity || m_pair.target.kind == kGate))
        return kStageAfterAttack;
    return bObjectTarget ? kStageAfterAttack : kStageEvaluate;
}

void CAttackPlay::EvaluateCombatPower(const SSideRecords (&sides)[2])
{
    SBattleLocation* const entries[2] = {m_pair.source, &m_pair.target};
    for (int n = 0; n < 2; ++n) {
        SBattleLocation& entry = *entries[n];
        if (entry.targetCount == 0) {
            // A location that does not attack this step splits its men as
            // its own source entry says, else not at all.
            const int nCount = m_pools.FindSourceTargetCount(entry.kind, entry.id);
            entry.targetCount = static_cast<std::uint8_t>(nCount != 0 ? nCount : 1);
        }
        const SSideRecords& side = sides[n];
        if (!side.m_pUnit && !side.m_pFoothold) continue;
        int nSplits = entry.targetCount;
        if (side.m_pUnit && HasLeaderPersonalityEffect(side.m_pUnit, attack::kEffectSingleSplit)) nSplits = 1;
        m_sides.combatPower[n] = EvaluateCombatBase(side.m_pUnit, side.m_pFoothold, nSplits, true);
    }
}

void CAttackPlay::EvaluateAttack(const SSideRecords (&sides)[2])
{
    if (!sides[0].Exists() || !sides[1].Exists()) return;
    for (int n = 0; n < 2; ++n) {
        const SSideRecords& side = sides[n];
        const SSideRecords& other = sides[1 - n];
        float fAttack = 0.0f;
        if (other.m_nKind == kArmyUnit) {
            fAttack = EvaluateAttackOnUnits(m_sides.combatPower[n], side.m_pUnit, side.m_pFoothold,
                                            side.Formation(), true);
            // A unit bound to this very enemy strikes harder. The lock names
            // a kind and an id: an id alone could match a location of
            // another kind.
            if (IsLockedUnit(side) && IsLockedOn(side, other)) fAttack = 150.0f * fAttack / 100.0f;
        } else if (other.m_nKind == kCity || other.m_nKind == kGate) {
            fAttack = EvaluateAttackOnFootholds(m_sides.combatPower[n], side.m_pUnit, side.m_pFoothold,
                                                side.Formation(), true);
        }
        m_sides.attack[n] = fAttack;
    }
}

void CAttackPlay::EvaluateDefence(const SSideRecords (&sides)[2])
{
    for (int n = 0; n < 2; ++n) {
        const SSideRecords& side = sides[n];
        float fDefence = EvaluateDefenceValue(m_sides.combatPower[n], side.m_pUnit, side.m_pFoothold,
                                              side.Formation(), true);
        // A unit bound to another enemy guards itself worse.
        if (IsLockedUnit(side) && !IsLockedOn(side, sides[1 - n])) fDefence = 80.0f * fDefence / 100.0f;
        m_sides.defence[n] = fDefence;
    }
}

void CAttackPlay::DamageStage(const SSideRecords (&sides)[2])
{
    const int nDamage = ComputeBattleDamage(sides[0].Record(), m_sides.attack[0], m_sides.defence[0],
                                            sides[1].Record(), m_sides.attack[1], m_sides.defence[1]);
    // A large garrison's bonus can pass the 16-bit field: it saturates
    // rather than wrapping to a small number.
    m_sides.plainDamage = static_cast<std::uint16_t>(std::clamp(nDamage, 0, 65535));
}

int CAttackPlay::TacticsStage()
{
    if (!m_pair.source) return kStageAfterAttack;
    if (GetTutorialStatus().m_bRunning &&
        (GetTutorialRestrictions()[kTutorialTacticsByte] & kTutorialNoTactics) != 0)
        return kStageApply;
    // The plain attack alone empties the target.
    if (m_sides.plainDamage >= m_pair.target.soldiers) return kStageApply;
    if (!CanUseTacticsAgainst(*m_pair.source, m_pair.target)) return kStageApply;
    CTacticsManager& tactics = CTacticsManager::GetInstance();
    if (!tactics.TryTactics(*m_pair.source, m_pair.target)) return kStageApply;
    m_sides.tacticsUsed = 1;
    for (const auto& [pUnit, nSum] : tactics.m_unitDamage) {
        if (!pUnit) continue;
        const int nId = pUnit->GetId();
        if (m_pair.target.kind == kArmyUnit && m_pair.target.id == nId) {
            m_sides.tacticsDamage = static_cast<std::uint16_t>(std::clamp(nSum, 0, 65535));
        } else if (BattleDamageTally* const pTally = m_pools.FindOrAcquireTally(kArmyUnit, nId)) {
            pTally->AddTacticsDamage(nSum);
        }
    }
    for (const auto& [pFoothold, nSum] : tactics.m_footholdDamage) {
        if (!pFoothold) continue;
        const int nFootholdId = pFoothold->GetFootholdId();
        const bool bCity = nFootholdId >= 1 && nFootholdId <= record_ids::kMaxCity;
        const int nKind = bCity ? kCity : kGate;
        const int nId = bCity ? nFootholdId : nFootholdId - record_ids::kMaxCity;
        if (m_pair.target.kind == nKind && m_pair.target.id == nId) {
            m_sides.tacticsDamage = static_cast<std::uint16_t>(std::clamp(nSum, 0, 65535));
        } else if (BattleDamageTally* const pTally = m_pools.FindOrAcquireTally(nKind, nId)) {
            pTally->AddTacticsDamage(nSum);
        }
    }
    return kStageApply;
}

void CAttackPlay::ApplyStage()
{
    // Every attack that comes this far costs the target a soldier at least.
    if (m_sides.plainDamage + m_sides.tacticsDamage == 0) m_sides.plainDamage = 1;
    const int nDown = ApplyAttackOnLocation(m_pair.target.kind, m_pair.target.id,
                                            m_sides.plainDamage + m_sides.tacticsDamage, m_pair.source->kind,
                                            m_pair.source->id);
    if (nDown != 0 && m_sides.tacticsUsed == 1) CTacticsEffectManager::GetInstance().m_nDestructionFlag = 1;
    if (BattleDamageTally* const pTally = m_pair.targetTally) {
        pTally->plainDamage =
            static_cast<std::uint16_t>(std::min(pTally->plainDamage + m_sides.plainDamage, 65535));
        pTally->AddTacticsDamage(m_sides.tacticsDamage);
    }
    if (m_pair.target.kind == kArmyUnit) {
        GetRulePresentation().RaiseHitReaction(m_pair.target.id, m_sides.tacticsDamage != 0 ? 2 : 1);
    }
}

void CAttackPlay::AfterAttackStage()
{
    const SBattleAttackParam* const pSource = m_pair.source;
    if (!pSource) return;
    const int nTargetHex = m_pair.target.hexId;
    if (IsMapHex(nTargetHex)) {
        const CHexData* const pHex = m_root.GetHex(nTargetHex);
        CAreaData* const pArea = pHex->GetAreaId() <= kMaxAreaId ? pHex->GetArea() : nullptr;
        if (IsValidRecord(pArea)) {
            pArea->SetValue1(pArea->GetValue1() - 1);
            pArea->SetValue2(pArea->GetValue2() - 1);
            pArea->SetValue3(pArea->GetValue3() - 1);
            // The fighting unsettles the area: the chance falls off with the
            // order already kept, from certain at 0 to about 4 % at 100.
            const int nOrder = pArea->GetPublicOrder();
            const float w = std::min(60.0f * 3.0f / static_cast<float>(nOrder + 3) / 40.0f * 100.0f, 100.0f);
            if (w > 0.0f) {
                const int nRoll =
                    RandomBelowSeeded(10000, 1, (pSource->id + 5) * nTargetHex, pSource->hexId * 2, 0, 0);
                if (nRoll < static_cast<int>(w * 100.0f)) {
                    pArea->SetByteA(std::min(nOrder < 2 ? 0 : nOrder - 1, 100));
                }
            }
        }
    }
    // The source's force turns hostile toward the target's: the relation
    // drops to 15 at most, then one step further.
    CForceData* const pSourceForce = m_root.GetForce(m_nSourceForce > kMaxForceId ? 0 : m_nSourceForce);
    CForceData* const pTargetForce = m_root.GetForce(m_nTargetForce > kMaxForceId ? 0 : m_nTargetForce);
    if (!IsValidRecord(pSourceForce) || !IsValidRecord(pTargetForce)) return;
    if (IsSpecialForce(pSourceForce->GetId()) || IsSpecialForce(pTargetForce->GetId())) return;
    LowerRelationAfterHarm(pSourceForce, pTargetForce, attack::kAfterAttackRelation, 1);
}

} // namespace
void BattleWorkPools::IndexSourceTargetCounts()
{
    m_sourceTargetCounts.fill(0);
    for (const SBattleAttackParam& source : m_sources) {
        const int nSlot = TallyIndexSlot(source.kind, source.id);
        if (nSlot >= 0 && m_sourceTargetCounts[static_cast<std::size_t>(nSlot)] == 0) {
            m_sourceTargetCounts[static_cast<std::size_t>(nSlot)] = source.targetCount;
        }
    }
}

int BattleWorkPools::FindSourceTargetCount(int nKind, int nId) const
{
    const int nSlot = TallyIndexSlot(nKind, nId);
    if (nSlot >= 0) return m_sourceTargetCounts[static_cast<std::size_t>(nSlot)];
    for (const SBattleAttackParam& source : m_sources) {
        if (source.kind == nKind && source.id == nId) return source.targetCount;
    }
    return 0;
}

void BattleWorkPools::ResolveAttacks()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    // A location that is attacked but does not attack splits its men as its
    // own source entry says: one look-up per side instead of a walk of the
    // sources.
    IndexSourceTargetCounts();
    for (BattleAttackPair& pair : m_pairs) {
        if (!pair.source) continue;
        int nSourceForce = 0;
        int nTargetForce = 0;
        if (!ResolveSideForce(*pRoot, pair.source->kind, pair.source->id, nSourceForce)) continue;
        if (!ResolveSideForce(*pRoot, pair.target.kind, pair.target.id, nTargetForce)) continue;
        if (!IsForceHostileTo(nSourceForce, nTargetForce)) continue;
        CAttackPlay(*pRoot, *this, pair, nSourceForce, nTargetForce).Run();
    }
}

int ComputeBattleDamage(const IGameData* pSource, float fSourceAttack, float fSourceDefence,
                        const IGameData* pTarget, float fTargetAttack, float fTargetDefence)
{
    (void)fSourceDefence;
    (void)fTargetAttack;
    if (!IsValidRecord(pSource) || !IsValidRecord(pTarget)) return 0;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;

    const CFootholdData* const pSourceFoothold = dynamic_cast<const CFootholdData*>(pSource);
    float S = 0.0f;
    if (const auto* const pUnit = dynamic_cast<const CArmyUnitData*>(pSource)) {
        S = static_cast<float>(pUnit->GetSoldiers());
    } else if (pSourceFoothold) {
        S = static_cast<float>(pSourceFoothold->GetSoldiers());
    } else if (const auto* const pObject = dynamic_cast<const CObjectData*>(pSource)) {
        S = static_cast<float>(pObject->GetDurability() * 1000 / 100);
    } else {
        return 0;
    }
    // Map objects take damage only in the siege.
    const CArmyUnitData* const pTargetUnit = dynamic_cast<const CArmyUnitData*>(pTarget);
    float T = 0.0f;
    if (pTargetUnit) {
        T = static_cast<float>(pTargetUnit->GetSoldiers());
    } else if (const auto* const pFoothold = dynamic_cast<const CFootholdData*>(pTarget)) {
        T = static_cast<float>(pFoothold->GetSoldiers());
    } else {
        return 0;
    }

    const float m = pTargetUnit && pTargetUnit->GetUnitKind() == CArmyUnitData::kTransportUnit
                        ? static_cast<float>(attack::kTransportDamageFactor)
                        : 1.0f;
    const float a = std::max(600.0f + fSourceAttack - fTargetDefence, 1.0f);
    const float f = std::max(a * a / 1000.0f, 1.0f);
    const float fDamage = std::min(std::trunc(m * ((S + T) / 200.0f + 400.0f) * f / 1350.0f), T);
    int nDamage = static_cast<int>(fDamage);

    // A city fights with its policy and the persons present: the damage
    // counts once more on top of the policy-raised base, with the best
    // bonus of a person of effect 68 (or the least bad without one).
    const int nFootholdId = pSourceFoothold ? pSourceFoothold->GetFootholdId() : 0;
    const CForceData* const pCityForce = nFootholdId >= 1 && nFootholdId <= record_ids::kMaxCity
                                             ? pRoot->GetForce(pSourceFoothold->GetForceId())
                                             : nullptr;
    if (IsValidRecord(pCityForce)) {
        const int p = GetPolicyValueByCount(pCityForce, attack::kPolicyRowCityDamage);
        const int nBase = (1 * p + 100) * nDamage / 100;
        int nHi = 1;
        int nLo = -1;
        for (const CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pSourceFoothold, 0)) {
            if (!pPerson || pPerson->IsAwayFromHome()) continue;
            const int e = GetPersonalityEffectValue(pPerson, attack::kEffectCityAttackBonus);
            const int d = 1 * e * nDamage / 100;
            if (e >= 1) {
                nHi = std::max(nHi, d);
            } else {
                nLo = std::max(nLo, d);
            }
        }
        const int nBonus = nHi + nLo > 0 ? nHi : nLo;
        nDamage = std::max(0, nDamage + nBonus + nBase);
    }

    if (nDamage > 0 && pTargetUnit) {
        const CPersonalityData* const pPersonality =
            FindPersonalityWithEffect(pTargetUnit->GetLeaderPerson(), attack::kEffectHalvedDamage);
        if (pPersonality && pPersonality->IsPermanent()) nDamage -= nDamage / 2;
    }
    return nDamage;
}

int RollMoraleLoss(int nWounded, int nSoldiers, int nAbility, int nLosses)
{
    // A location with nobody left has no share of wounded to fear.
    if (nWounded + nSoldiers <= 0) return 0;
    const float fShare = static_cast<float>(nSoldiers) / static_cast<float>(nWounded + nSoldiers);
    const float fChance = std::min((1.0f - fShare) * 50.0f / 100.0f * 100.0f, 100.0f);
    if (fChance <= 0.0f) return 0;
    if (RandomBelowSeeded(10000, 1, nSoldiers, nLosses, 0, 0) >= static_cast<int>(fChance * 100.0f)) return 0;
    const int g = RandomBelowSeeded(2, 1, nWounded, nSoldiers, 0, 0);
    const int h = std::clamp(100 - nAbility, 0, 100);
    if (h == 0) return g + 1;
    return g + 1 + (RandomBelowSeeded(10000, 1, nWounded, nAbility, 0, 0) < h * 100 ? 1 : 0);
}

bool HasActivePersonalityEffect(const CPersonData* pPerson, int nKind)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return false;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(pPerson->GetPersonalityId(nSlot));
        if (!IsValidRecord(pPersonality)) continue;
        if (pPersonality->GetEffectKind(0) != nKind && pPersonality->GetEffectKind(1) != nKind) continue;
        if (pPersonality->IsPermanent() || pPerson->IsPersonalityEnabled(nSlot)) return true;
    }
    return false;
}

bool HasLeaderPersonalityEffect(const CArmyUnitData* pUnit, int nKind)
{
    return IsValidRecord(pUnit) && HasActivePersonalityEffect(pUnit->GetLeaderPerson(), nKind);
}

namespace {

// The attacker of an ApplyAttackOnLocation: a city, a gate or an army unit;
// neither record for anything else.
struct SAttacker {
    CArmyUnitData* m_pUnit = nullptr;
    CFootholdData* m_pFoothold = nullptr;
    int HexId() const
    {
        if (IsValidRecord(m_pUnit)) return m_pUnit->GetHexId();
        if (IsValidRecord(m_pFoothold)) return m_pFoothold->GetHexId();
        return kNoHex;
    }
};

SAttacker ReadAttacker(const CGorvData& root, int nKind, int nId)
{
    SAttacker attacker;
    if (nKind == kCity && nId >= 0 && nId <= record_ids::kMaxCity) attacker.m_pFoothold = root.GetCity(nId);
    if (nKind == kGate && nId >= 1 && nId <= record_ids::kMaxGate) attacker.m_pFoothold = root.GetGate(nId);
    if (nKind == kArmyUnit && nId >= 0 && nId <= record_ids::kMaxArmyUnit)
        attacker.m_pUnit = root.GetArmyUnit(nId);
    if (!IsValidRecord(attacker.m_pUnit)) attacker.m_pUnit = nullptr;
    if (!IsValidRecord(attacker.m_pFoothold)) attacker.m_pFoothold = nullptr;
    return attacker;
}

// Where a transport's plundered cargo goes: an army unit's home foothold
// (not for the special forces), or the attacking foothold itself.
CFootholdData* PlunderReceiver(const SAttacker& attacker)
{
    if (attacker.m_pFoothold) return attacker.m_pFoothold;
    if (!attacker.m_pUnit) return nullptr;
    const CForceData* const pForce = attacker.m_pUnit->GetForce();
    if (!IsValidRecord(pForce) || IsSpecialForce(pForce->GetId())) return nullptr;
    CFootholdData* const pHome = attacker.m_pUnit->GetHomeFoothold();
    return IsValidRecord(pHome) ? pHome : nullptr;
}

void PlunderTransport(CArmyUnitData& unit, int nLosses, const SAttacker& attacker)
{
    const int nSoldiers = unit.GetSoldiers();
    // A transport without soldiers still takes its forced one-soldier
    // attack, but has no share of men to lose cargo by.
    const float fShare = nSoldiers > 0 ? static_cast<float>(nLosses) / static_cast<float>(nSoldiers) : 0.0f;
    const int nStock = static_cast<int>(unit.GetGold());
    const int nSecond = static_cast<int>(unit.GetFood());
    const int s1 = static_cast<int>(static_cast<float>(nStock) * fShare);
    const int s2 = static_cast<int>(static_cast<float>(nSecond) * fShare);
    if (CFootholdData* const pReceiver = PlunderReceiver(attacker)) {
        AddStockCapped(pReceiver, s1);
        AddSecondStockCapped(pReceiver, s2);
    }
    unit.SetGold(static_cast<std::uint32_t>(std::clamp(nStock - s1, 0, attack::kMaxTransportStock)));
    unit.SetFood(static_cast<std::uint32_t>(std::clamp(nSecond - s2, 0, attack::kMaxTransportSecondStock)));
}

// A personality of the leader that fires when his unit is hit: triggered,
// its timer set to its duration.
void FireWhenHitPersonalities(const CGorvData& root, const CArmyUnitData& unit)
{
    CPersonData* const pLeader = unit.GetLeaderPerson();
    if (!IsValidRecord(pLeader)) return;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const CPersonalityData* const pPersonality = root.GetPersonality(pLeader->GetPersonalityId(nSlot));
        if (!IsValidRecord(pPersonality) || pPersonality->GetKind() != attack::kTriggerWhenHit) continue;
        if ((pPersonality->GetPersonalityFlags() & CPersonalityData::kFiresWhenHit) == 0) continue;
        if (pLeader->GetPersonalityCounter(nSlot) != 0 || pLeader->IsPersonalityEnabled(nSlot)) continue;
        pLeader->SetPersonalityEnabled(nSlot, true);
        pLeader->SetPersonalityCounter(nSlot, pPersonality->GetDuration());
        GetRulePresentation().MarkArmyInfoLayoutDirty(unit.GetId(), pPersonality->GetId());
    }
}

int ApplyAttackOnUnit(CGorvData& root, CArmyUnitData& unit, int nDamage, const SAttacker& attacker)
{
    const int nLosses = std::clamp(nDamage, 0, unit.GetSoldiers());
    if (unit.GetUnitKind() == CArmyUnitData::kTransportUnit) PlunderTransport(unit, nLosses, attacker);
    if (unit.GetSoldiers() != 0) unit.SetSoldiers(unit.GetSoldiers() - nLosses);
    const int nWoundShare = unit.GetFormationId() == attack::kHeavyWoundFormation ? 8 : 5;
    unit.SetWoundedSoldiers(unit.GetWoundedSoldiers() + nLosses * nWoundShare / 10);
    if (unit.GetUnitKind() != CArmyUnitData::kTransportUnit && unit.GetMorale() > 0) {
        const int nLoss = RollMoraleLoss(unit.GetWoundedSoldiers(), unit.GetSoldiers(),
                                         unit.GetLeaderEffectiveAbility(0), nLosses);
        if (nLoss > 0) ChangeArmyUnitMorale(&unit, -nLoss, attacker.HexId(), true, true);
    }
    // A unit its morale routed is already queued: it is not downed twice.
    const bool bDowned = !root.IsMarkedForAnnihilation(&unit) && unit.GetSoldiers() == 0;
    if (attacker.m_pUnit) {
        if (CForceData* const pForce = attacker.m_pUnit->GetForce(); IsValidRecord(pForce)) {
            pForce->AddEnmity(nullptr, unit.GetForceId(), kArmyUnit, nLosses, bDowned);
        }
    }
    if (!bDowned) FireWhenHitPersonalities(root, unit);
    GetRulePresentation().RefreshArmyUnitInfo(unit.GetId());
    return bDowned ? 1 : 0;
}

int ApplyAttackOnFoothold(CFootholdData& foothold, int nDamage, const SAttacker& attacker)
{
    const int nCap = std::max(foothold.GetSoldierCap(), 0);
    const int nLosses = std::clamp(nDamage, 0, std::max(foothold.GetSoldiers(), 0));
    if (foothold.GetSoldiers() > 0)
        foothold.SetSoldiers(std::clamp(foothold.GetSoldiers() - nLosses, 0, nCap));
    foothold.SetWoundedSoldiers(std::clamp(foothold.GetWoundedSoldiers() + nLosses * 5 / 10, 0, nCap));
    if (foothold.GetMorale() != 0) {
        const CPersonData* const pGovernor = foothold.GetGovernor();
        const int nAbility = IsValidRecord(pGovernor) ? pGovernor->GetEffectiveAbility(0) : 0;
        const int nLoss =
            RollMoraleLoss(foothold.GetWoundedSoldiers(), foothold.GetSoldiers(), nAbility, nLosses);
        if (nLoss > 0) foothold.AddMorale(-nLoss);
    }
    return foothold.GetSoldiers() < 1 &&
           (foothold.GetForceId() != 0 || attacker.m_pUnit || attacker.m_pFoothold);
}

} // namespace

int ApplyAttackOnLocation(int nTargetKind, int nTargetId, int nDamage, int nAttackerKind, int nAttackerId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const SAttacker attacker = ReadAttacker(*pRoot, nAttackerKind, nAttackerId);
    if (attacker.m_pUnit && nDamage > 0) {
        GainUnitCommandExperience(attacker.m_pUnit->GetLeaderPerson(), kCommandExperience, nDamage);
    }
    if (nTargetKind == kArmyUnit) {
        CArmyUnitData* const pUnit = ArmyUnitOf(*pRoot, nTargetKind, nTargetId);
        if (!IsValidRecord(pUnit) || pRoot->IsMarkedForAnnihilation(pUnit)) return 0;
        const int nDown = ApplyAttackOnUnit(*pRoot, *pUnit, nDamage, attacker);
        if (nDown != 0) AnnihilateLocation(nTargetKind, nTargetId, nAttackerKind, nAttackerId);
        return nDown;
    }
    CFootholdData* const pFoothold = FootholdOf(*pRoot, nTargetKind, nTargetId);
    if (!IsValidRecord(pFoothold)) return 0;
    if (ApplyAttackOnFoothold(*pFoothold, nDamage, attacker) == 0) return 0;
    AnnihilateLocation(nTargetKind, nTargetId, nAttackerKind, nAttackerId);
    return 1;
}

void AnnihilateLocation(int nTargetKind, int nTargetId, int nAttackerKind, int nAttackerId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const SAttacker attacker = ReadAttacker(*pRoot, nAttackerKind, nAttackerId);
    SAnnihilate entry;
    entry.m_pAttackerUnit = attacker.m_pUnit;
    entry.m_pAttackerFoothold = attacker.m_pFoothold;
    entry.m_nValue = 0;
    if (nTargetKind == kArmyUnit) {
        CArmyUnitData* const pUnit = ArmyUnitOf(*pRoot, nTargetKind, nTargetId);
        if (!IsValidRecord(pUnit)) return;
        entry.m_pUnit = pUnit;
        entry.m_nWordA = 1; // announce
        entry.m_nWordB = 0; // cause: battle
        if (!pRoot->AddAnnihilate(entry)) {
            AnnihilateArmyUnit(pUnit, attacker.m_pUnit, attacker.m_pFoothold, 1, 0);
        }
        if (attacker.m_pUnit)
            GetRulePresentation().PlaySound(attack::kVictorySound, attacker.m_pUnit->GetHexId());
        return;
    }
    CFootholdData* const pFoothold = FootholdOf(*pRoot, nTargetKind, nTargetId);
    if (!IsValidRecord(pFoothold)) return;
    entry.m_pFoothold = pFoothold;
    entry.m_nWordA = 0;
    entry.m_nWordB = 4; // cause: the foothold fell
    if (pRoot->AddAnnihilate(entry)) return;
    CDistrictData* pDistrict = nullptr;
    if (attacker.m_pUnit) pDistrict = attacker.m_pUnit->GetLeaderDistrict();
    if (attacker.m_pFoothold) pDistrict = attacker.m_pFoothold->GetDistrict();
    pFoothold->CaptureByArmyUnit(pDistrict, attacker.m_pUnit, false);
}

// --- Tactics eligibility ---

namespace {

// The kind and id of the foothold as a battle location: a city by its id,
// a gate by its number (foothold id - 51).
void FootholdLocation(const CFootholdData& foothold, int& nKind, int& nId)
{
    const int nFootholdId = foothold.GetFootholdId();
    if (nFootholdId >= record_ids::kFirstGateFootholdId) {
        nKind = kGate;
        nId = nFootholdId - record_ids::kGateFootholdIdOffset;
    } else {
        nKind = kCity;
        nId = nFootholdId;
    }
}

bool IsFootholdLockedOn(const CFootholdData& foothold, int nTargetKind, int nTargetId)
{
    return foothold.GetStatusTargetKind() == nTargetKind && foothold.GetStatusTargetIndex() == nTargetId;
}

bool CanArmyUnitUseTacticsAgainst(const CArmyUnitData& unit, const SBattleLocation& target)
{
    if (!unit.CanUseTactics(target.kind, target.id)) return false;
    // Fighting another than its own target, a unit bound to its target or
    // ordered to attack it keeps its tactics for that target.
    const bool bLocked = unit.GetLockedTargetKind() != kNone;
    const int nOwnKind = bLocked ? unit.GetLockedTargetKind() : unit.GetTargetKind();
    const int nOwnId = bLocked ? unit.GetLockedTargetIndex() : unit.GetTargetIndex();
    if (nOwnKind != target.kind || nOwnId != target.id) {
        if (unit.GetGauge(kLockedTargetGauge) != 0) return false;
        const int nOrder = unit.GetOrderKind();
        if (nOrder == kOrderAttackCity || nOrder == kOrderAttackGate || nOrder == kOrderAttackUnit)
            return false;
    }
    // The player commands his listed commanders' tactics himself, unless
    // the commander refused his intervention.
    const CForceData* const pForce = unit.GetForce();
    if (IsValidRecord(pForce) && pForce->IsPlayerForce() && unit.IsListedLongEnough()) {
        const CPersonData* const pLeader = unit.GetLeaderPerson();
        if (!pLeader || (pLeader->GetPersonFlags() & CPersonData::kFlagRefusedIntervention) == 0) return false;
    }
    return true;
}

} // namespace

bool CArmyUnitData::CanUseTactics(int nTargetKind, int nTargetId) const
{
    if (!IsValid() || GetUnitKind() != kFightingUnit) return false;
    if (GetTacticsWait(0) != 0 || GetGauge(kNoAttackGauge) != 0) return false;
    if (GetGauge(kLockedTargetGauge) != 0 &&
        (GetLockedTargetKind() != nTargetKind || GetLockedTargetIndex() != nTargetId))
        return false;
    qlib::ptr_list<CTacticsData*> available;
    CollectAvailableTactics(available);
    return !available.IsEmpty();
}

bool CArmyUnitData::IsListedLongEnough() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || !IsValid() || GetLeader() == 0) return false;
    for (int n = 0; n < pWorld->GetListedPersonCount(); ++n) {
        if (pWorld->GetListedPersonId(n) != GetLeader()) continue;
        return pWorld->GetElapsedTenDayPeriods() - pWorld->GetListedValue(n) >= kListedTurnsForCommand;
    }
    return false;
}

bool CFootholdData::CanUseTactics(int nTargetKind, int nTargetId) const
{
    if (!IsValid() || GetTacticsId() == 0) return false;
    const CPersonData* const pGovernor = GetGovernor();
    if (!IsValidRecord(pGovernor)) return false;
    int nKind = kNone;
    int nId = 0;
    FootholdLocation(*this, nKind, nId);
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    pGovernor->GetLocation(type, nIndex);
    if (static_cast<int>(type) != nKind || nIndex != nId) return false;
    // A heavily or critically wounded governor leads no tactics.
    if (pGovernor->GetWoundState() > 1) return false;
    if (GetTacticsWait() != 0 || GetStatus(kNoAttackGauge) != 0) return false;
    return GetStatus(kLockedTargetGauge) == 0 || IsFootholdLockedOn(*this, nTargetKind, nTargetId);
}

bool CanUseTacticsAgainst(const SBattleLocation& source, const SBattleLocation& target)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    if (source.kind == kArmyUnit) {
        const CArmyUnitData* const pUnit = ArmyUnitOf(*pRoot, source.kind, source.id);
        return pUnit && CanArmyUnitUseTacticsAgainst(*pUnit, target);
    }
    if (source.kind == kCity || source.kind == kGate) {
        const CFootholdData* const pFoothold = FootholdOf(*pRoot, source.kind, source.id);
        if (!pFoothold || !pFoothold->CanUseTactics(target.kind, target.id)) return false;
        return pFoothold->GetStatus(kLockedTargetGauge) == 0 ||
               IsFootholdLockedOn(*pFoothold, target.kind, target.id);
    }
    return false;
}
