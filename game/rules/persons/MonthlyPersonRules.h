#pragma once
// The month-start turn steps that change persons: captives escape and go
// home, free persons wander to other cities and offer their service, and
// officers and captives lose loyalty towards their ruler every third month.
// The per-person parts are members of CPersonData (GetEscapeChance,
// GetMonthlyLoyaltyLoss, WanderToCity, GetWanderChance).
//
// Rolls: the escape and wander rolls are the global RollPercent; the
// shuffles of the wandering use the shared seeded shuffle with seed 0.

class CCityData;
class CPersonData;

// The city of the place a person's location code names: a city itself; a
// gate's city (the city owning the area of its hex); for an army unit the
// city of its leader's home foothold; for an area its city (above 51: city
// 0). City 0 (or null without a world) for anything else.
CCityData* GetLocationCity(const CPersonData& person);
// Any area of the city has an active disaster (area flag bit 0 or 2).
bool CityHasActiveDisaster(const CCityData& city);

// Turn step 11: captives escape (at most three from one holding city) and
// return to their force; the player hears of those concerning him. True.
bool RunCaptiveEscapeStep();
// Turn step 16: officers and captives lose loyalty in months 3, 6, 9 and
// 12 after the first 36 turns; false when the month does nothing.
bool RunLoyaltyDeclineStep();
// Turn step 13: every free person may wander, then may volunteer; the
// player's volunteers are offered to him. True.
bool RunFreePersonStep();
