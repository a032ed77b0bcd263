#pragma once
// The review of army units' orders against a changing world, once per
// game-flow step: locked targets that are gone or no longer hostile are
// dropped, units lock onto hostiles that come near, weak units go home,
// each order is kept, turned into a fitting one (4 -> 2, 5 -> 3, 8 -> 9,
// 9 -> 8, 11/12 -> 13) or ended, a blocked gate exit ends the march, and a
// unit without a next hex looks again for its way or a hostile object on
// it.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;

namespace order_review {
// Tuning values: morale and soldier thresholds of a weak unit, the lock-on
// radius.
inline constexpr int kWeakMorale = 40;
inline constexpr int kWeakSoldiers = 1000;
inline constexpr int kLockOnRings = 3;
} // namespace order_review

// The game-flow step: every unit of the world's list in order.
void ReviewArmyUnitOrdersStep();
// Reviews one unit's order.
void ReviewOrder(CArmyUnitData* pUnit);
// Clears the list and adds, in ring order, the hostile field units within
// n rings of the unit's hex that it may lock onto; the count.
int CollectHostileArmyUnitsNear(const CArmyUnitData* pUnit, int nRings, qlib::ptr_list<CArmyUnitData*>& list);
