#pragma once
// How two forces stand towards each other, the world's coalition, and the
// small force queries every screen and rule asks: hostility, friendship,
// relation levels, the end of an alliance and of the coalition, the colours
// of forces and of what belongs to them, and what stands on a hex.
//
// Force ids run 0..51; force 0 is the none force, 46..50 the regional
// uprising forces and 51 the special force raised in their place (together
// "special"). An id above 51 reads force 0 everywhere here. The member
// operations of CForceData that belong to these rules (IsFriendlyTo,
// IsAllowedTarget, IsWorldPairPartner, GetPairRole, BordersForce,
// EndAllianceWith, AddRelation, GetKingdom, GetKingdomInitial, SumSoldiers,
// CollectCities, CollectOwnedStates) are declared with the record and
// defined in ForceRelations.cpp; the colour of a person's and an army
// unit's force likewise (CPersonData::GetForceColor,
// CArmyUnitData::GetForceColor).
//
// The predicates and colours are asked per hex and per unit by the map, the
// routes and the AI: they read the two force records and the world state
// and allocate nothing. They run on the rules' thread.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CForceData;

// The relation values at which the levels 1..5 begin.
inline constexpr int kRelationLevelThresholds[5] = {1, 30, 50, 70, 100};
// Alliance and hostility rules of the special forces 46..50: above this
// relation value an allied special force is at peace.
inline constexpr int kSpecialForcePeaceRelation = 80;
// The pause after a coalition ends: one game year, in hours.
inline constexpr std::int32_t kCoalitionPauseHours = 360 * 24;

// Whether force a treats force b as an enemy; only a's tables are read.
bool IsForceHostileTo(int nForceA, int nForceB);

// The level 0..5 of the first force's relation value towards the other (0
// when the other's id is above 51, or either force is null).
int GetRelationLevel(const CForceData* pForce, const CForceData* pOther);

// Ends the running coalition: target, leader and months cleared, the hexes
// the members' army units stand on settled, the member flags cleared, and
// the next coalition put one year after the current date.
void DissolveCoalition(bool bRefresh);
// Sets the coalition against the target up under the leader: 24 months;
// the leader (first, unless listed) and the members get the member flag
// and lose the acted-against-target flag; the members' relations to one
// another rise by 20 (to at least 20) and each one's relation to the
// target falls by 100. False, with nothing changed, for a target or a
// leader that is not valid.
bool FormCoalition(CForceData* pTarget, CForceData* pLeader, const qlib::ptr_list<CForceData*>& members);

// Colours (alpha in the top byte). Variant 0: the adjusted force palette
// colour; 1: the map tint (second palette, alpha at 30 percent, the
// special forces uncoloured); 2: the unadjusted colour; any other as 0. A
// null force or a colour index above 61 gives the default colour (the
// adjusted palette entry 61).
std::uint32_t GetForceColor(const CForceData* pForce, int nVariant);
// The light or dark text colour that goes with the force colour; variant 1
// takes 75 percent of its alpha.
std::uint32_t GetForceContrastColor(const CForceData* pForce, int nVariant);
// The adjusted force colour with its alpha scaled by nAlpha / 255 (nAlpha
// kept in 0..255).
std::uint32_t GetForceColorWithAlpha(const CForceData* pForce, int nAlpha);
std::uint32_t GetDefaultForceColor();

// Kind of what stands on a hex (ids above 48399 read hex 0): 5 a city's
// object, 6 a gate's, 11 another map object, 27 an army unit, 255 nothing.
int GetHexTargetKind(int nHexId);
