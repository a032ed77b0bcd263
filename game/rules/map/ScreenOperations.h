#pragma once
// Small rule operations the screens and the map read: the group of army
// units linked to one unit, the colours of a force's flags, a year test of
// a cut-in scene and the item effect kind of an ability. (The district's
// marker colour and stock and a map object's visibility are members of
// their records.) Each only reads the world.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CArmyUnitData;
class CForceData;

// The link radii of link slots 3, 4 and 5.
inline constexpr int kLinkRadii[3] = {3, 5, 7};

// The group linked to the unit in link slot 3..5: the list is cleared, then
// holds the unit the slot names (L) followed by every unit within the
// slot's radius of L whose own entry for the slot names L, in range order.
// Empty for an invalid unit, another slot or an empty link.
void CollectLinkedArmyUnits(const CArmyUnitData* pUnit, int nSlot, qlib::ptr_list<CArmyUnitData*>& list);
// The flag colour and the flag text colour of a force: entry colorIndex of
// the flag palettes (adjusted on demand); the "no force" palette colour for
// a null force or an index above 61.
std::uint32_t GetForceFlagColor(const CForceData* pForce, bool bAdjust);
std::uint32_t GetForceFlagTextColor(const CForceData* pForce, bool bAdjust);
// The world's year is below 194.
bool IsBeforeYear194();
// The item effect kind (1..5) that raises ability n (0..4).
int GetAbilityItemEffectKind(int nAbility);
