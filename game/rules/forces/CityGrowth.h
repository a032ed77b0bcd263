#pragma once
// Three small periodic or set-up rules beside the foothold rules: cities of
// the forces the AI plays grow in scale once their area is developed and
// secure (a month-start turn step; the player's cities never grow this
// way); burning hexes count their burning time down in a battle-phase step
// of the progress tick and lose their fire effect when it runs out; and the
// special person ids 2001..2049 are usable only while the system
// configuration enables them. CCityData::MayGrow and CCityData::Grow are
// members of the city record (FootholdData.h).

#include "engine/platform/memory/PtrList.h"

class CCityData;
class CHexData;

namespace city_growth {
inline constexpr int kMinPublicOrder = 90;
// The level sum a city of scale 1, 2 and 3 needs to grow.
inline constexpr int kLevelThresholds[] = {6, 9, 12};
inline constexpr int kMaxScale = 4;
inline constexpr int kMaxBurningTime = 720;
inline constexpr int kFirstSpecialPerson = 2001;
inline constexpr int kLastSpecialPerson = 2049;
} // namespace city_growth

// The month-start turn step: the growing cities are collected first, then
// each grows, so a city grows at most one scale per step.
void CityGrowthStep();
// Clears the list and appends every city of the world's city list that may
// grow now, in list order; the count.
int CollectGrowingCities(qlib::ptr_list<CCityData*>& list);
// Clears the list; every burning hex of the pool (id order) burns one unit
// down: at 0 its map effect stops, otherwise the fire marker shows and the
// hex joins the list. 1.
int CountDownBurningHexes(qlib::ptr_list<CHexData*>& list);
// Ids outside 2001..2049 are always usable; one inside is usable when its
// bit of the system configuration is set.
bool IsSpecialPersonEnabled(int nPersonId);
