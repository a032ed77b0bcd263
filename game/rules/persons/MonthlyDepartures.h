#pragma once
// Three small rules that follow persons leaving their places: the monthly
// departure of discontented officers (turn step 14), the monthly decay of
// the areas nobody is assigned to (CCityData::DecayUnattendedAreas,
// declared with the city), and the warning a transfer command of the
// screens gives before it empties a district.

#include "engine/platform/memory/PtrList.h"

class CDistrictData;
class CForceData;
class CPersonData;

namespace monthly_departures {
// Departures start once more turns than this have passed.
inline constexpr int kQuietTurns = 18;
// The decay draws 0..4, plus 1.
inline constexpr int kDecayDrawBound = 5;
inline constexpr int kDepartureSound = 6;
inline constexpr int kDeparturePicture = 9;
inline constexpr int kMessageDeparture = 24613;
inline constexpr int kMessageLogDeparture = 24625;
inline constexpr int kMessageLogDepartureSecond = 20959;
inline constexpr int kMessageVacancyWarning = 22076;
} // namespace monthly_departures

// Turn step 14: 0 while the quiet turns last. Otherwise every plain officer
// whose leaving roll succeeds leaves his force: a computer force's at once
// and silently, the player's afterwards one by one with a scene, the
// lowest posts first (larger post grade, then smaller person id); 1.
int RunMonthlyDepartureStep();

// The scene of an officer leaving the player's force after the event
// picture is up: his farewell to the ruler in an officer dialog, the
// picture hidden, and the log record (kind 2 on the force's main district
// at his hex, spoken by the force's designated person or the narrator).
// Shared by the monthly departures and the officers who reject a new ruler.
void AnnounceOfficerDeparture(const CPersonData& person, const CPersonData& ruler, const CForceData& force);

// Before the persons of the list move from district A to district B: when
// the move would leave A without anybody (counting the members of A's
// force's transfer actions already under way), the weakest person of the
// list is taken out of it and warns the player; 0 then. Otherwise 1, and
// also 0 when either district is not valid.
int WarnDistrictVacancy(const CDistrictData* pSource, const CDistrictData* pTarget,
                        qlib::ptr_list<CPersonData*>& persons);
