#pragma once
// The next hex of an area an army unit under order 14 takes: along each of
// the six directions from the unit's hex, the hostile hexes of the area
// and what stepping onto each would sweep (the unit's frontage grows with
// its formation tier), weighed against the cost of getting there; without
// any gain, the nearest reachable hostile hex of the area.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <vector>

class CArmyUnitData;
class CHexData;

namespace area_hex_choice {
using record_ids::kNoHex;
inline constexpr int kWalkSlots = 5;
inline constexpr int kMaxCountingHexes = 6;
inline constexpr int kRouteOptions = 33;
inline constexpr int kRouteSlot = 0;
inline constexpr int kTargetHex = 9;
} // namespace area_hex_choice

// The hex to take next, or 48400. The list is cleared, then receives the
// hostile hexes walked on the way to the chosen hex (at most five) when
// the direction search chose it; the fallback leaves it empty. The best
// direction has the highest gain, then the lowest cost, then the lowest
// hex id.
int ChooseAreaHexToTake(const CArmyUnitData* pUnit, qlib::ptr_list<CHexData*>& list);
// For order 14: when the target hex's area may be taken by the unit's
// force, the chosen hex becomes the unit's target (kind 9); the target
// stays when there is none.
void PickNextAreaHex(CArmyUnitData* pUnit);
// The chosen hex with the hexes walked on the way to it as ids (the route
// the unit takes); 48400 and an empty route when there is none.
int FindNextAreaTargetHex(const CArmyUnitData* pUnit, std::vector<int>& route);
