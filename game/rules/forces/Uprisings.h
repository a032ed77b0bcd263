#pragma once
// Uprisings: once a month (turn step 18, after the disasters that lower
// public order) cities whose areas are restless may rise, and army units
// of a special force appear in the city's worst area: the regional
// uprising force of the city's state (46..50), or the special force 51
// where the state has none or a person of the city favours it. At most two
// cities rise a month, and none while the map already holds too many
// special-force army units or too few generated person slots are left for
// their leaders. CCityData::RaiseUprising and CAreaData::GetUprisingForceId
// are members of the records.

#include "engine/platform/memory/PtrList.h"

class CCityData;

namespace uprisings {
inline constexpr int kQuietTurns = 18;
// More free generated person slots than this are needed.
inline constexpr int kMinFreeSlots = 30;
// More special-force army units than this stop all uprisings.
inline constexpr int kMaxSpecialUnits = 7;
// An area below this public order is restless.
inline constexpr int kRestlessOrder = 70;
// A city needs more unflagged areas than this.
inline constexpr int kMinAreas = 6;
// The chance: (100 - worst order) / 4, kept to 7..25.
inline constexpr int kChanceDivisor = 4;
inline constexpr int kMinChance = 7;
inline constexpr int kMaxChance = 25;
inline constexpr int kMaxRisingCities = 2;
// A person at home with this effect keeps his city from rising.
inline constexpr int kCalmingEffect = 66;
// The independent force and the regional uprising forces.
inline constexpr int kIndependentForce = 51;
inline constexpr int kFirstRegionalForce = 46;
inline constexpr int kLastRegionalForce = 50;
inline constexpr int kSound = 15;
inline constexpr int kPicture = 1;
} // namespace uprisings

// Turn step 18: true when at least one city passed its chance roll.
bool RunUprisingStep();
// Clears the list and fills it with the cities that may rise, in city list
// order; the count. 0, with the list empty, when a restless area of a
// candidate has no free hex: then no city rises this month.
int CollectUprisingCandidateCities(qlib::ptr_list<CCityData*>& cities);
// An army unit of force 51 (respectively of a force 46..50) not marked for
// annihilation stands on a hex of an area of the city.
bool CityHasIndependentArmyUnit(const CCityData* pCity);
bool CityHasRebelArmyUnit(const CCityData* pCity);
// The free generated person slots (person ids 4033..4100 whose record
// carries the id and is not in play).
int CountFreeGeneratedPersonSlots();
// The army units of the world's list that belong to force 51 or 46..50.
int CountSpecialForceArmyUnits();
// The uprising chance of a city: 0 when no area of its force without a
// flagged army unit counts or a person at home calms it, else from the
// worst public order of those areas.
int GetUprisingChance(const CCityData* pCity);
