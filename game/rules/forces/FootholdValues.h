#pragma once
// The small value rules of footholds, areas and districts that commands,
// proposals and screens show and apply: the caps of a city, command costs,
// development and public-order gains of an area worked by its governor, the
// designated person's rate, occupation progress, exchange limits, training,
// the troops a foothold can field, repairs and a district's score. All are
// pure computations except AddStockCapped, AddSecondStockCapped and
// ApplyRepairStep.
//
// "First stock" and "second stock" are a foothold's gold and food. A person
// is busy when he is engaged this turn, leads an army unit or takes part in
// a command action; a busy person's abilities count half in the gains.

#include "engine/platform/memory/PtrList.h"

class CAreaData;
class CFootholdData;
class CForceData;
class CPersonData;

// The four caps of a foothold. All 0 for an invalid foothold.
struct SFootholdCaps {
    int m_nGold = 0;
    int m_nFood = 0;
    int m_nSoldiers = 0;
    int m_nDurability = 0;
};

// Policy rows the foothold rules read.
inline constexpr int kPolicyRowDevelopment = 29;
inline constexpr int kPolicyRowTraining = 31;
inline constexpr int kPolicyRowDurability = 32;
inline constexpr int kPolicyRowDistrictScore = 37;
inline constexpr int kPolicyRowCommandCost = 38;
inline constexpr int kPolicyRowRepair = 39;
inline constexpr int kPolicyRowExperience = 40;

// A gate (foothold id above 51): no stock caps, soldier cap 50000, its own
// durability cap. A city of scale s: 50000 s gold, 100000 s food, soldier
// cap 50000 plus 0/20000/50000/100000 for scales 1..4, durability cap
// 2000 + (s - 1) x 1000 + the row-32 policy value of its force.
SFootholdCaps ComputeCaps(const CFootholdData* pFoothold);

// The gold or food of the foothold changed by a signed amount, clamped to
// 0..its cap. Nothing for an invalid foothold.
void AddStockCapped(CFootholdData* pFoothold, int nAmount);
void AddSecondStockCapped(CFootholdData* pFoothold, int nAmount);

// The damage level 0..3 of a foothold from its object's durability: the
// per-cent of its durability cap, rounded up; above 75 (or above 100, or
// negative) 0, 51..75 1, 26..50 2, 0..25 3. An invalid object counts as
// durability 6000; a foothold without a durability cap is level 0.
int GetDamageLevel(const CFootholdData* pFoothold);

// Command costs, lowered by the row-38 policy value of the force, never
// below 0: the first city post 150, the second city post 300, and area
// work 50 (also lowered by the governor's effect of kind 39).
int ComputeCityPostCost(const CFootholdData* pFoothold, const CPersonData* pPerson);
int ComputeCitySecondPostCost(const CFootholdData* pFoothold, const CPersonData* pPerson);
int ComputeAreaWorkCost(const CAreaData* pArea, const CPersonData* pGovernor);

// The gain of the area's development value of a kind (1..3; other kinds 0)
// worked by the governor: his ability for the kind (halved when busy) with
// a doctrine bonus, the bonds with the governors of the area's counting
// neighbours of the same city, the value's level and the value itself.
int ComputeDevelopmentBase(const CAreaData* pArea, const CPersonData* pGovernor, int nKind);
// The base gain e with the extras: the policy share d (per cent, at least 1
// when d is not 0), the persons' share from b (the first effect value),
// c (further persons) and the governor's effect of kind 33 (at least 1 when
// b > 0, at most -1 when b < 0); at least 1 in all.
int ComputeDevelopmentIncrement(const CAreaData* pArea, const CPersonData* pGovernor, int nKind, int nB, int nC,
                                int nD);
// The public-order gain of the area worked by the governor.
int ComputePersonActionChance(const CAreaData* pArea, const CPersonData* pGovernor);
// 60 + max(0, a - 70) + max(0, a - 90) with a the designated person's
// effective ability 2, at most 100; 0 without a valid force or person.
int GetDesignatedPersonRate(const CForceData* pForce);
// The occupation progress of an area per turn: with a governor, at least 1
// and 15 x ((best effect 15 + charm) / 100)^3; plus 5 on the city's own hex.
int ComputeOccupationGain(const CAreaData* pArea);

// The most food the foothold can sell for gold (A) or gold it can spend on
// food (B) at its exchange rate, and the person's own cap of
// (ability 2 + ability 3) x 100; 0 when both are invalid or the rate is 0.
int MaxExchangeAmountA(const CFootholdData* pFoothold, const CPersonData* pPerson);
int MaxExchangeAmountB(const CFootholdData* pFoothold, const CPersonData* pPerson);
int GetExchangeLimitOfPerson(const CPersonData* pPerson);

// The training gain of the foothold under the second post holder of its
// city, when he is valid and the city can pay the second post's cost; 0
// otherwise.
int CheckCitySecondPostCondition(const CFootholdData* pFoothold);
// The training gain under a person: 0 at morale 200 or more or without
// soldiers.
int ComputeTrainingGain(const CFootholdData* pFoothold, const CPersonData* pPerson);

// Clears the list and adds the foothold's persons ready to act, in the
// foothold's person order: serving (status 1..4), standing at the
// foothold, not engaged this turn and in no command action. The count.
int CollectFootholdPersons(const CFootholdData* pFoothold, qlib::ptr_list<CPersonData*>& list);
// The troops the foothold's ready persons can field (the sum of their
// command-limit values), capped at its soldiers - 5000 when a neighbouring
// foothold belongs to a force hostile to it.
int ComputePersonScore(const CFootholdData* pFoothold);
// No unfriendly army unit near, a score above 3000 and more than 10000
// food.
bool CanFieldReserve(const CFootholdData* pFoothold);

// The durability a repair under the person adds (draws RandomBelow); 0 for
// an invalid foothold or one at its durability cap.
int ComputeRepairAmount(const CFootholdData* pFoothold, const CPersonData* pPerson);
// One repair step under the foothold's governor: 0 when it cannot be done
// (invalid, gold below 100, at the cap, an enemy near, a capture of it
// queued); 1 without change when its object is invalid or bEstimate is set;
// otherwise repairs, renews a non-zero damage level, pays 100 gold (recorded
// as spent) and answers 1.
int ApplyRepairStep(CFootholdData* pFoothold, bool bEstimate);

// CDistrictData::ComputeScore (declared with the district record): 0 for an
// invalid district, else min(200, 10 + n / 10 + the row-37 policy value of
// its force), n the areas of the district's cities that belong to the
// district's force.
