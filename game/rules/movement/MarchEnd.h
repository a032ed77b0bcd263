#pragma once
// The end of an army unit's march: merging into a foothold of its own
// force, ending an order (with the campaign's next target or the behaviour
// after an order) and locking onto the nearest hostile unit.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CFootholdData;

namespace march_end {
inline constexpr int kEventOrderEnded = 44;
inline constexpr int kOrderRunningFlag = 2;
inline constexpr int kLockedOnUnit = 27;
} // namespace march_end

// The unit dissolves into the foothold of its own force: its leader moves
// in, morale is blended (rounded half away from zero, at most the force
// limit), soldiers, wounded and stocks are added up to the foothold's caps,
// the leader governs a foothold without a governor, the captives are
// brought in and treated (ProcessArmyUnitCaptives), and
// the unit is marked for removal. A ruler brings a city into his district;
// a district head joins the foothold's district. An ownerless foothold is
// taken into the leader's district; another force's is left alone.
void MergeIntoFoothold(CArmyUnitData* pUnit, CFootholdData* pFoothold);
// Ends the unit's order: map event 44 (and for the player's ruler district,
// with bAnnounce, a log line) when the order was not running; then the
// campaign's next target or the behaviour after an order.
void EndOrder(CArmyUnitData* pUnit, bool bAnnounce);
// The next hostile foothold of the unit's campaign state, preferring a
// hostile neighbour of the current target; home when none is left.
void RetargetInCampaign(CArmyUnitData* pUnit);
// Behaviour 1: home; 2: hold the own hex (a special force: its nearest
// target).
void ApplyAfterOrderBehaviour(CArmyUnitData* pUnit);
// Locks the unit onto the first of the candidates in the order: nearer,
// led by a disliked person, led by a ruler, fewer soldiers, lower relation
// of the unit's force towards theirs, then a seeded coin. The list is
// emptied.
void LockOnNearestHostileUnit(CArmyUnitData* pUnit, qlib::ptr_list<CArmyUnitData*>& candidates);
