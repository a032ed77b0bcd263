#pragma once
// The hostile areas on a force's border, as the strategy command screens
// list them for the hidden-poison command and the proposals read them for
// their sabotage (game/rules/forces/PendingHostileBorderAreas.cpp).

#include "engine/platform/memory/PtrList.h"

class CAreaData;
class CDistrictData;

// Clears the list and adds the areas whose city belongs to the district's
// force or has a reachable foothold of that force, and whose owner is a
// valid force other than the district's, not allied with it and not a
// fellow coalition member. With nFlag set the list is ordered: the
// district's force's relation towards the owner ascending, then the owner's
// city count descending, then the area id ascending. The count; 0 for a
// district without a valid force.
int CollectHostileBorderAreas(const CDistrictData* pDistrict, qlib::ptr_list<CAreaData*>& list, int nFlag);
