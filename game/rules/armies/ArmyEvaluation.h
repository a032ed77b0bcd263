#pragma once
// Ratings of army units and footholds as fighting sides: the personality
// effect tables, the base combat value of a side and, from it, the attack on
// army units, the attack on footholds, the defence, the siege power and the
// movement power of a unit.
//
// Every value is single-precision floating point unless an integer is named;
// a product the comments write as [a x b] is formed in 32-bit integers and
// only then converted. The products are taken in the order the comments
// give, so the results match to the last bit wherever they are compared.
//
// bIncludeTemporary selects the form: set, the current state (received
// personalities, active leader personalities, the modifier levels and the
// field factors of the base value count); clear, the permanent state. All
// operations only read the world; they keep no state and may run on the
// move-cost worker thread beside the main thread.

#include "game/data/records/ArmyUnitData.h"

#include <cstdint>

class CFootholdData;
class CFormationData;
class CHexData;
class CPersonData;

// Effect kinds the ratings read.
namespace effect_kinds {
inline constexpr int kMobility = 4;
inline constexpr int kAttackOnUnits = 5;
inline constexpr int kAttackOnFootholds = 6;
inline constexpr int kDefence = 7;
inline constexpr int kSiege = 8;
inline constexpr int kThresholdDiscount = 14;
inline constexpr int kAllRatings = 19;
inline constexpr int kSeniorLeader = 31;
inline constexpr int kEncirclementImmunity = 51;
inline constexpr int kTransportMobility = 94;
} // namespace effect_kinds

// The person's effect table: with nKind not 0 only that entry, the sum over
// all nine personalities of the person (permanent or not); with nKind 0
// every valid personality's two effects, only the permanent ones with
// bPermanentOnly. All 0 for a person not valid.
void CollectPersonalityEffectValues(const CPersonData* pPerson, int nKind, EffectTable& table,
                                    bool bPermanentOnly);

// The base combat value of one side: the unit's when it is valid, else the
// foothold's; 0 when neither is. nSplits (at least 1) is the number of
// parts the side's soldiers are split into in battle.
float EvaluateCombatBase(const CArmyUnitData* pUnit, const CFootholdData* pFoothold, int nSplits,
                         bool bIncludeTemporary);
// The AI's rating of an army unit as a fighting side: its base value with
// one split in the current form, against no foothold.
inline float EvaluateArmyUnitVsFoothold(const CArmyUnitData* pUnit)
{
    return EvaluateCombatBase(pUnit, nullptr, 1, true);
}
// The base value of a unit that is in no pool of the world (a temporary
// unit the AI builds to rate a person's command): the unit counts as a side
// when it has a unit kind and a leader.
float EvaluateTemporaryArmyUnit(const CArmyUnitData& unit, int nSplits, bool bIncludeTemporary);

// 4/100 x s/100 + 1, s the summed control percentages of the hex's area and
// its enabled neighbours that the force controls (stored in nPercentSum);
// 0 for no hex or a force outside 1..51, nPercentSum then untouched. An area
// whose full control value is 0 adds nothing.
float ComputeAreaControlFactor(const CHexData* pHex, int nForceId, int& nPercentSum);

// The ratings of a temporary unit, one in no pool of the world (such as the
// AI builds to rate a person's command in a formation): the unit counts as
// a side when it has a unit kind and a leader, as in
// EvaluateTemporaryArmyUnit; fBase is its base value (not read for the
// mobility and the siege power). The effect sums of a unit in no pool are
// 0.
enum class ETemporaryRating { Mobility, AttackOnUnits, AttackOnFootholds, Defence, Siege };
float EvaluateTemporaryArmyUnitRating(const CArmyUnitData& unit, ETemporaryRating rating, float fBase,
                                      const CFormationData* pFormation, bool bIncludeTemporary);

// The movement power of the unit in the formation; the move-cost worker
// multiplies it by 120 for the unit's movement budget.
float EvaluateArmyUnitMobility(const CArmyUnitData* pUnit, const CFormationData* pFormation,
                               bool bIncludeTemporary);

// The three ratings of exactly one side (0 when both or neither side is
// given), from the side's base value fBase.
float EvaluateAttackOnUnits(float fBase, const CArmyUnitData* pUnit, const CFootholdData* pFoothold,
                            const CFormationData* pFormation, bool bIncludeTemporary);
float EvaluateAttackOnFootholds(float fBase, const CArmyUnitData* pUnit, const CFootholdData* pFoothold,
                                const CFormationData* pFormation, bool bIncludeTemporary);
// With the additive term: 1 for a unit, 15 % of the map object's endurance
// for a foothold.
float EvaluateDefenceValue(float fBase, const CArmyUnitData* pUnit, const CFootholdData* pFoothold,
                           const CFormationData* pFormation, bool bIncludeTemporary);

// The siege power of the unit; 0 without a valid unit and leader, else at
// least 1.
float EvaluateSiegePower(const CArmyUnitData* pUnit, const CFormationData* pFormation,
                         bool bIncludeTemporary);

// The five ratings of a unit as the screens and the computer players keep
// them, each truncated to an integer.
struct SArmyUnitParameters {
    std::int32_t m_nAttackOnUnits = 0;
    std::int32_t m_nAttackOnFootholds = 0;
    std::int32_t m_nSiege = 0;
    std::int32_t m_nMobility = 0;
    std::int32_t m_nDefence = 0;
};
// The ratings of the unit's side (one split) against the formation the
// caller names: the current form, and the permanent form.
void FillArmyUnitParameters(SArmyUnitParameters& parameters, const CArmyUnitData* pUnit,
                            const CFormationData* pFormation);
void FillArmyUnitParametersBase(SArmyUnitParameters& parameters, const CArmyUnitData* pUnit,
                                const CFormationData* pFormation);

// The two soldier thresholds of the formation for a leader, less his
// discount of effect 14 per cent; nothing written unless both are valid.
void ComputeFormationSoldierThresholds(const CPersonData* pPerson, const CFormationData* pFormation,
                                       int& nFirst, int& nSecond);
