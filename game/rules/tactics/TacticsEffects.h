#pragma once
// The effects of a tactics use.
//
// Each of a tactics' two effect slots has an effect kind (1..23), a range,
// a power P and a value V. Applying a use visits the hexes each slot
// reaches (collected by CollectTacticsHexes) and acts on the army unit or
// foothold standing there, recording every location touched as a hit of
// the execution's effect set:
//   1 damage; 2..4 the statuses no attack, hold position, locked target;
//   5..9 raise and 10..14 lower one of the five timed modifiers; 15 morale
//   up; 16 morale down; 17 set hexes on fire; 18 damage to the map object
//   of a city or gate; 19 cure every status; 20 heal the wounded; 21 raise
//   and 22 lower all five modifiers; 23 all three statuses.
// The strength of an effect is a float product of P and the factors of
// the use: L = 1 + links x 0.5, U the user's charge (4 when both charge
// counters are empty, 2.5 when only the first is, else 1), A = 1 +
// ability / 150 of the user's leader or governor, and G = the ability gap
// against the location (at least 0.1). The product is truncated at the
// end.
//
// In the battle step the pair's own target takes a damage effect later,
// together with the plain damage (the tactics stage reads the damage
// maps); an intervention applies it at once.

#include "game/rules/battle/BattleWorkPools.h"

#include <cstdint>
#include <vector>

class CArmyUnitData;
class CFootholdData;
class CHexData;
class CTacticsData;

namespace tactics {
// Effect kinds with a meaning of their own to the rules around.
inline constexpr int kEffectDamage = 1;
inline constexpr int kEffectIgnite = 17;
inline constexpr int kEffectHeal = 20;
inline constexpr int kMaxEffectKind = 23;
// Personality effects: the user's statuses always take hold (98); the
// user unit's value of effect 99 raises what a location resists with.
inline constexpr int kEffectSureTactics = 98;
inline constexpr int kEffectResistanceShift = 99;
// Personality effect of a leader whose unit always takes half damage.
inline constexpr int kEffectHalvedDamage = 56;
// The policy row that lengthens a fire.
inline constexpr int kPolicyRowFire = 19;
// The floor of the user's ability in a damage effect.
inline constexpr int kDamageAbilityFloor = 70;
// The lines a unit speaks when it resists status 0, 1, 2.
inline constexpr int kResistLineBase = 10;
} // namespace tactics

// One use being applied.
struct TacticsEffectContext {
    CTacticsData* tactics = nullptr;
    std::int32_t linkCount = 0;
    CArmyUnitData* userUnit = nullptr;
    CFootholdData* userFoothold = nullptr;
    std::int32_t targetHexId = battle::kNoHex;
    // The hit vector of the effect set record this slot fills.
    std::vector<TacticsHit>* hits = nullptr;
    std::int32_t interventionFlag = 0;
};

// Applies both slots of a use: the user's record of the manager's effect
// set (a linked unit's use takes the first free slot record), the slot's
// effect routine over the slot's hexes, and the leader's command
// experience. A null use, an invalid tactics, a user kind below 5 or an
// invalid user does nothing.
void ApplyTacticsUse(CTacticsManager& manager, const TacticsUse* pUse, TacticsEffectContext& context);

// The effect routines, each over the hexes of one slot (0 or 1).
void DamageEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes);
// nType 0..2: no attack, hold position, locked target.
void StatusEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes,
                  int nType);
// nModifier 0..4; raise or lower.
void ModifierEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes,
                    int nModifier, bool bRaise);
void AllModifiersEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes,
                        bool bRaise);
void MoraleUpEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes);
void MoraleDownEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes);
void IgniteEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes);
void ObjectDamageEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes);
void CureEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes);
void HealEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes);
void AllStatusesEffect(TacticsEffectContext& context, int nSlot, const qlib::ptr_list<CHexData*>& hexes);

// The factors of a use.
// The user's ability the tactics' selector names: its leader's effective
// ability, a foothold's governor's (0 without one); 0 without a user.
int UserAbility(const TacticsEffectContext& context);
// The same ability of a unit's leader, or of a foothold's governor (50
// without one); 0 without either.
int TargetAbility(const TacticsEffectContext& context, const CArmyUnitData* pUnit,
                  const CFootholdData* pFoothold);
// max(1 + (user - target) / 50, 0.1).
float AbilityGapFactor(const TacticsEffectContext& context, const CArmyUnitData* pUnit,
                       const CFootholdData* pFoothold);
// 1 + the user's ability / 150.
float AbilityFactor(const TacticsEffectContext& context);
// 4 when the user unit's charge counters 1 and 2 are both 0, 2.5 when only
// counter 1 is, else 1 (and 1 for a foothold).
float UserChargeFactor(const TacticsEffectContext& context);
// The user's force's policy value of the row / 100; 0 for no force or a
// special force (46..51).
float ForcePolicyFactor(const TacticsEffectContext& context, int nRow);
// 1 + links x 0.5.
float LinkFactor(const TacticsEffectContext& context);

// Whether a status effect takes hold on the location: always for a user
// whose personality carries effect 98; else a seeded roll against the
// resistance the ability gap (and the user unit's effect 99) gives.
bool TacticsHitsTarget(const TacticsEffectContext& context, const CArmyUnitData* pUnit,
                       const CFootholdData* pFoothold);
// Appends a hit to the context's hit vector; kind 255 is not recorded.
void RecordHit(TacticsEffectContext& context, int nKind, int nId, int nHexId, int nValue);
// The first of the ten slot records without a valid tactics.
int FirstFreeEffectSlot(const TacticsEffectSet& set);
