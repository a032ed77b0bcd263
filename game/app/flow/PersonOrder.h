#pragma once
// The order in which the game flow's screens list persons: the strongest
// first, by the sum of the five effective abilities.

#include "engine/platform/memory/PtrList.h"

class CPersonData;

// Sorts the list in place, descending by the sum of the effective
// abilities; persons with equal sums keep their order.
void SortPersonListByAbility(qlib::ptr_list<CPersonData*>& list);
