#pragma once
// The monthly economy of a city: what its areas yield in money (the first
// stock), food (the second stock) and recruits, the area work of the
// governors assigned to its areas, and the force experience of new
// development and notable-officer records.
//
// Every rule runs in an estimate mode for the screens and an apply mode
// that changes the world, on one path: the estimate computes the same
// amounts and changes nothing but the areas' last-yield words.
//
// The game setting (configuration value 5) scales the incomes: the stocks
// by 125, 100, 90, 75 per cent and the recruits by 100, 90, 80, 70 per cent
// for settings 0..3.

class CAreaData;
class CFootholdData;

// Per cent of the stock incomes and of the recruits under a game setting
// (100 for a setting outside 0..3).
int GetStockIncomePercent(int nGameSetting);
int GetRecruitPercent(int nGameSetting);

// The area's first-stock income under a governor (0 none), at least 0 only
// where the caller asks; 0 when the area's force is not its city's.
int ComputeGain2(const CAreaData* pArea, int nGovernorId);
// The area's second-stock income in a month (1..12): the harvest of months
// 7..9 is 125 per cent, 187 with the seasonal event.
int ComputeGain1(const CAreaData* pArea, int nMonth, int nGovernorId);
// The recruits the area gives the recruiter: 0 when the city's soldiers are
// at their cap, the recruiter is not valid, or the population is 5000 or
// less. Mode 0 takes the city's recruitment level as the multiplier, mode 1
// one, mode 2 the level by the day of the month.
int ComputeSoldierGain(const CAreaData* pArea, int nRecruiterId, int nMode);

// Gold, food and soldiers of a month.
struct SMonthlyAmounts {
    int m_nGold = 0;
    int m_nFood = 0;
    int m_nSoldiers = 0;
};

// The monthly rule of a city: with incomes due, its areas' incomes (capped
// at the room under the caps) and recruits (the area on the city's own hex
// first, then by area id, each costing the first post's cost while the
// stock lasts); in the apply mode the stocks, soldiers, morale, population
// and the first post holder's experience change. Every area's last-yield
// words are written in both modes. 1, or 0 for a gate or a city without a
// valid force (result zeroed).
int RunMonthlyRule(CFootholdData* pCity, int nMonth, bool bIncomesDue, bool bEstimate, SMonthlyAmounts& result);

// The governors of the city's areas develop the value each is assigned to,
// the city's own hex area first, then by area id, until the first stock
// can no longer pay an area's cost. The estimate adds up the costs of the
// areas that would be worked (against the stock as the work would leave
// it) and changes nothing. 1, or 0 for a gate or a city without a force.
int RunAreaWork(CFootholdData* pCity, bool bEstimate, int& nCost);

// Every valid force gains experience from its officers: a new record of
// notable officers (an ability of 90 or more) and the personality effect
// of kind 48 of the officers of the ruler's doctrine.
void AddMonthlyForceExperience();
