#pragma once
// Facilities acting on the army units around them. During the progress
// tick every finished service facility (category 2) applies its two effect
// slots to the units or hexes each slot reaches (step 11), and every trap
// (category 4) with an enemy unit or a timed hex condition in its reach
// fires once and is removed (step 19).
//
// Effect kinds of a slot (parameters 0 and 1 are the slot's two bytes
// after its kind):
//    1      damage: the facility attacks with p0 x durability / full
//           durability x 100, as an attack of kind 11 by the object;
//    2..4   a try to fill status gauge 0..2 by p1, with the chance p0 plus
//           a share of 20, 100, 100 that the leader's ability 2 wears down;
//    5..9   value 0..4 raised by p0 for 9 turns;
//   10..14  value 0..4 lowered by p0 for 9 turns;
//   15, 16  morale plus, minus p0;
//   17      each hex in reach burns for p0 hours.
// The affected unit on a hex is the army unit the hex names as an order
// target. A facility that harms a force's unit sours its owner's relation
// with that force (down to 15, then 5 lower). The damage each unit took in
// one pass is gathered and shown on the unit's mark with a hit sound.
//
// The hexes each slot reaches come from the facility effect ranges
// (CObjectData::CollectEffectTargets, game/rules/map/FacilityConstruction.cpp).

#include "engine/platform/memory/PtrList.h"

#include <cstdint>
#include <map>
#include <vector>

class CArmyUnitData;
class CForceData;
class CObjectData;

namespace facility_effects {
inline constexpr int kCategoryService = 2;
inline constexpr int kCategoryTrap = 4;
inline constexpr int kSlotCount = 2;
inline constexpr int kKindDamage = 1;
inline constexpr int kKindFirstStatus = 2;
inline constexpr int kKindLastStatus = 4;
inline constexpr int kKindFirstRaise = 5;
inline constexpr int kKindFirstLower = 10;
inline constexpr int kKindLastLower = 14;
inline constexpr int kKindMoraleUp = 15;
inline constexpr int kKindMoraleDown = 16;
inline constexpr int kKindHexCondition = 17;
// A modifier from a facility lasts this many turns.
inline constexpr int kModifierTurns = 9;
// The owner's relation towards a harmed force: down to this, then lower by
// the step.
inline constexpr int kHarmedRelationCeiling = 15;
inline constexpr int kHarmedRelationStep = 5;
// The policy row that raises a facility's damage.
inline constexpr int kPolicyRowFacilityDamage = 20;
// The personality effect that softens a trap's damage to its leader's unit,
// and the two that foil a trap.
inline constexpr int kEffectTrapDamage = 27;
inline constexpr int kEffectTrapSense = 81;
inline constexpr int kEffectTrapSenseStrong = 98;
// The facility whose victims speak, and their line.
inline constexpr int kSpeakingFacility = 14;
inline constexpr int kLineFacilityHit = 5;
// Damage from this much on is announced with the heavy hit sound.
inline constexpr int kHeavyDamage = 3000;
inline constexpr int kSoundHit = 160;
inline constexpr int kSoundHeavyHit = 161;
inline constexpr int kTrapEffect = 62;
inline constexpr float kTrapEffectScale = 7.0f;
inline constexpr float kTrapEffectLift = 500.0f;
inline constexpr int kTrapSound = 197;
// Game messages: a trap that did its work, a trap foiled by a leader.
inline constexpr int kMessageTrapSprung = 24827;
inline constexpr int kMessageTrapFoiled = 24374;
} // namespace facility_effects

// The hexes the two effect slots of a map object reach, by hex id.
struct FacilitySlotHexes {
    std::vector<int> m_slots[facility_effects::kSlotCount];
    bool IsEmpty() const { return m_slots[0].empty() && m_slots[1].empty(); }
};

// One facility's application: the object and the forces it harmed.
struct FacilityEffectContext {
    CObjectData* m_pObject = nullptr;
    std::vector<CForceData*> m_harmedForces;
    // Parameter 0 or 1 of slot 0 or 1 of the object's facility; 0 for
    // another slot or an object that is not valid.
    int GetSlotParam(int nSlot, int nParam) const;
    void AddHarmedForce(CForceData* pForce);
};

// The effects the facilities started (the shots), kept so that they can be
// stopped at the next pass or strategy phase.
class CFacilityEffectManager {
public:
    virtual ~CFacilityEffectManager() = default;
    void AddEffect(std::int32_t nHandle);
    // Stops every kept effect and forgets them.
    void ResetEffects();
    const std::vector<std::int32_t>& GetEffects() const { return m_effects; }

private:
    std::vector<std::int32_t> m_effects;
};
CFacilityEffectManager& GetFacilityEffectManager();

class CFacilityManager {
public:
    virtual ~CFacilityManager() = default;

    // Progress step 11: every finished service facility acts.
    void ApplyServiceFacilities();
    // Progress step 19: the traps with a target in reach fire and go.
    void TriggerTraps();
    // The facility acts on what its slots reach; false when they reach
    // nothing, its facility is not valid or a leader foils the trap.
    bool ApplyFacility(CObjectData* pObject);
    // A leader in reach of the trap (slots of a kind other than 17) has a
    // personality of effect 81, or else 98: he speaks (facility 14), the
    // player hears of it when it concerns him, and the trap fails.
    bool IsTrapBlocked(CObjectData* pObject, const FacilitySlotHexes& hexes);
    void ApplySlot(const std::vector<int>& hexIds, FacilityEffectContext& context, int nSlot);
    // Each unit's gathered damage on its mark, with the hit sound.
    void AnnounceDamage();

    const std::map<CArmyUnitData*, int>& GetDamage() const { return m_damage; }
    void ClearDamage() { m_damage.clear(); }

private:
    void ApplyDamageSlot(CArmyUnitData& unit, FacilityEffectContext& context, int nStrength, int nDurability);
    void ApplyStatusSlot(CArmyUnitData& unit, FacilityEffectContext& context, int nSlot, int nStatus);

    std::map<CArmyUnitData*, int> m_damage;
};
CFacilityManager& GetFacilityManager();

// The strength of a facility's damage: p0 x durability / full durability x
// 100 in integers (truncating); 0 for a facility of no full durability.
int ComputeFacilityStrength(int nParam, int nDurability, int nMaxDurability);

// The hexes the object's two slots reach.
FacilitySlotHexes CollectFacilitySlotHexes(const CObjectData* pObject);
// Clears the list and adds the map objects of the world's object list that
// are valid, not destroyed, finished, and of a valid facility of the
// category (2 service, 4 trap); the count.
int CollectFacilitiesOfCategory(int nCategory, qlib::ptr_list<CObjectData*>& list);
int CollectServiceFacilities(qlib::ptr_list<CObjectData*>& list);
int CollectTrapFacilities(qlib::ptr_list<CObjectData*>& list);

// The presentation of a facility acting on the units its slots reach.
void ShowFacilityEffect(CFacilityEffectManager& effects, const CObjectData& object, const FacilitySlotHexes& hexes);
// At the start of a strategy phase: the kept shots are stopped and the
// shooting service facilities (5, 6) show their shots again, without
// acting.
void ShowFacilityShots(CFacilityEffectManager& effects);
