#pragma once
// The new-year regrouping of a computer force's districts. When one of its
// districts holds more than G = (cities of the world) / 7 cities, the force
// folds every district into its main district and then cuts its cities
// into groups of about G neighbouring cities, each group a district headed
// by its ablest officer; the group with the ruler is district 1. A force
// never holds more than 8 districts. The turn driver calls
// ReorganiseForceDistricts (TurnSteps.h) at the end of every turn of a
// force the player does not rule. AI thread only.

#include <vector>

class CCityData;
class CForceData;

namespace district_regroup {
inline constexpr int kCitiesPerGroupDivisor = 7;
inline constexpr int kMaxDistricts = 8;
inline constexpr int kMaxMerges = 9;
inline constexpr int kMaxGrowPasses = 100;
inline constexpr int kRulerDistrictNumber = 1;
} // namespace district_regroup

// 1 when the force was regrouped; 0 outside the first ten days of month 1,
// when no district of the force holds more than G cities, or when it holds
// 8 districts already.
int ReorganiseDistricts(CForceData& force);

// Makes the cities (and the gates of the world's gate list that belong to
// them) district number nNumber of the force: its existing district of
// that number (the main district for 1), or a new district when the force
// has fewer than nNumber districts or none of that number. The head is the
// ruler for district 1, otherwise the ablest person of the group's
// footholds (none when that is the ruler). Nothing happens when the force
// holds 8 districts.
void AssignCityGroupToDistrict(CForceData& force, const std::vector<CCityData*>& cities, int nNumber);
