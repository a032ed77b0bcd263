#pragma once
// What a foothold pays each turn for what it keeps: its officers' salaries
// and its captives' keep from the first stock, food for its soldiers and
// for the army units it supplies from the second stock. A shortfall turns
// into penalties: unpaid officers lose loyalty, unpaid captives are sent
// home, hungry soldiers desert and lose morale, unsupplied army units lose
// morale; the player's adviser tells him.
//
// Each rule runs in an estimate mode (the screens: amounts only, nothing
// changes) or an apply mode. The rules themselves only take what they can
// and apply the penalties; ComputeTurnValuePairRule takes the amounts from
// the stocks. A city pays for its gates too (every rule of a city adds the
// same rule of each of its gates).

class CArmyUnitData;
class CFootholdData;
class CPersonData;

// The salary the person draws: his post's salary (post 73 when his post
// record is not valid) lowered by one per cent per point of his
// personality effect of kind 46; 0 for an invalid person.
int GetSalary(const CPersonData* pPerson);

// The loyalty an unpaid officer loses by his fidelity: 8 below -14, 7
// below -5, 6 below 6, 5 below 15, else 4.
int GetUnpaidLoyaltyLoss(int nFidelity);

// The first-stock expense of the foothold's salaries and captives' keep
// (50 a captive). Officers are paid by ascending post, then descending
// loyalty, then id; captives by their best ability, then their total, both
// descending, then id. In the apply mode the unpaid lose loyalty and the
// captives not kept are sent home, with one message each to the player.
int PaySalaries(CFootholdData* pFoothold, bool bEstimate);

// The soldiers' food: 0 without soldiers, else max(1, n x 10 / 15 / 10)
// for n soldiers and wounded.
int ComputeSoldiersFood(int nSoldiersAndWounded);
// The second-stock expense of the foothold's soldiers (and its gates'). In
// the apply mode a need above the second stock is a food shortage of the
// per cent missing, and only the stock is taken.
int FeedSoldiers(CFootholdData* pFoothold, bool bEstimate);

// The second-stock expense of the army units the foothold supplies (their
// condition flag 2 set): a ruler's unit first, then the abler leader, then
// the smaller leader id. In the apply mode each unit's demand is met from
// what is left of the stock after nCommitted and the units before it; a
// unit that gets less suffers a supply shortage, and flag 0x40 marks the
// units supplied in full. The marked army units are then removed.
int SupplyArmyUnits(CFootholdData* pFoothold, bool bEstimate, int nCommitted = 0);

// A food shortage of nPercent (1..100): the foothold loses soldiers (at
// least one) and morale (at least one point); the player is told. 1.
int ApplyFoodShortage(CFootholdData* pFoothold, int nPercent);
// A supply shortage: the unit's morale falls by 3 x (the morale drain of
// the terrain under it + 9); the player is told when the unit's home is
// his. 1.
int ApplySupplyShortage(CArmyUnitData* pUnit, int nUnused);

// The turn's expenses of a foothold: pair[0] the first stock (salaries,
// only with bSalaries), pair[1] the second (soldiers and army units). The
// estimate adds the costs the month's commands will bring (a repair, the
// recruiting of each area that would recruit, the area work, the second
// post's training); the apply mode takes the pair from a city's stocks and
// records the spending (a gate pays nothing itself). 1, or 0 (pair zeroed)
// when the foothold's force is not valid.
int ComputeTurnValuePairRule(CFootholdData* pFoothold, bool bSalaries, bool bEstimate, int (&pair)[2]);
