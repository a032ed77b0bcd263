#pragma once
// Area disasters of two kinds (0 and 1), run at every month start (turn
// step 12) as a small machine per kind: at a season start (months 1, 4, 7
// and 10) the active disasters end, the warned areas of up to four cities
// break out and new areas are warned; in the other months active
// disasters end by chance and the surviving ones spread to neighbouring
// areas of other cities. The marks live in the area event flags
// (CAreaData::kFlagDisaster0Active ...) and the area's two disaster month
// counters (CAreaData::GetTimer); their losses are applied every turn by
// the disaster map step (game/rules/battle/DisasterEffects.h). The chances
// are members of the records (CAreaData::GetDisasterEndChance,
// GetDisasterSpreadChance, CCityData::GetDisasterWarningChance).
//
// The seasonal area event that runs after the disasters in the same turn
// step shares this file's city log lines and protection test.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <cstddef>
#include <vector>

class CAreaData;
class CCityData;

namespace area_disasters {
inline constexpr int kKindCount = 2;
// Months a newly active disaster marks its area.
inline constexpr int kActiveMonths = 12;
// An area whose counter of the kind is this or more does not catch it.
inline constexpr int kSpreadImmuneMonths = 6;
// Most cities with the kind active before spreading adds no city; most new
// cities per month or season; most areas warned per season by kind.
inline constexpr int kMaxAffectedCities = 10;
inline constexpr int kMaxNewCities = 4;
inline constexpr int kMaxWarnedAreas[kKindCount] = {28, 20};
// Warnings need more turns than this.
inline constexpr int kWarningQuietTurns = 36;
// The personality effect of a person who protects his city.
inline constexpr int kProtectorEffect = 67;
// The disaster setting that switches warnings (and the map step) off, and
// the largest disaster option that still warns.
inline constexpr int kDisasterSettingOff = 2;
inline constexpr int kMaxWarningOption = 2;
// Log lines hold at most this many cities.
inline constexpr int kCitiesPerLogLine = 5;
using record_ids::kNarratorId;

// The machine's states; each operation returns the next.
enum EDisasterState : int {
    kStateEndAtSeasonStart = 0,
    kStateEndByChance = 1,
    kStateSpread = 2,
    kStateBreakOut = 3,
    kStateWarn = 4,
    kStateDone = 5,
};
} // namespace area_disasters

// Turn step 12's first half: the machine for kind 0, then for kind 1.
// Always true.
bool RunAreaDisasterStep();
// Runs the machine for one kind from state 0 until it is done.
void RunAreaDisasterMachine(int nKind);

// The five states (kind 0 or 1).
int EndDisastersAtSeasonStart(int nKind);
int EndDisastersByChance(int nKind);
int SpreadDisasters(int nKind);
int BreakOutWarnedDisasters(int nKind);
int WarnNewDisasters(int nKind);

// The shared pieces of the area event rules.
// The month 1..12 of the world's date (0 without a world).
int GetCurrentMonth();
// The disaster option's factor: 5 for option 1, 7 for option 2, else 2
// (the warning chance's factor and the seasonal event's share of cities).
int GetDisasterOptionFactor();
// Months 1, 4, 7 and 10.
bool IsSeasonStartMonth(int nMonth);
// A person standing in the city at home with the protecting effect guards
// it; only a city of a force is guarded.
bool IsCityProtected(const CCityData* pCity);
// Some area of the city has an event (disaster or seasonal, active or
// warned).
bool CityHasAreaEvent(const CCityData* pCity);
// Some area of the city has the flag bits set.
bool CityHasAreaFlag(const CCityData* pCity, int nFlags);
// Writes log lines of kind 1 naming the cities, at most nPerLine cities a
// line (the last line takes the rest): each line's text is nFirstText +
// (its city count - 1), with the cities as foothold parameters, the
// narrator and the player's ruler (or the narrator) as persons 0 and 1, on
// the district and hex of its first city.
void LogCityLines(const std::vector<CCityData*>& cities, int nFirstText, int nPerLine);
// The cities as foothold parameters 0, 1, ... (at most 10).
void SetCityMessageParams(const std::vector<CCityData*>& cities, std::size_t nFirst, std::size_t nCount);
