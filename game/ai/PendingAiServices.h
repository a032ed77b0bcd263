#pragma once
// pending: the services of the AI manager and its evaluations that the
// general behaviour-tree nodes call, in the least form the nodes need until
// the AI manager, its agent accessors and its evaluation rules are built.
// Each declaration says what the real service does; the stand-ins that do
// less say what they do instead. The agent accessors and blackboard
// conversions are in AgentAccessors.h, the hex searches in game/ai/search,
// the record evaluations in game/ai/eval.

#include "engine/platform/memory/PtrList.h"
#include "game/ai/AgentAccessors.h"

#include <cstdint>

namespace vexa {
class BehaviorBlackboard;
class BehaviorTreeInstance;
} // namespace vexa

class CAreaData;
class CArmyUnitData;
class CDistrictData;
class CFootholdData;
class CFormationData;
class CForceData;
class CHexData;
class CPersonData;
class CTroopsData;


// --- Foothold evaluations ---
// (The food and money needs are game/ai/eval's ComputeTransportBalance and
// ComputeStockBalance.)
// pending: the strength of the foothold's garrison, with or without the
// army units stationed in it, less nDeduction soldiers. Stand-in: the
// soldiers less the deduction, at least 0 (stationed units not counted).
float ComputeGarrisonStrength(const CFootholdData& foothold, bool bWithStationedUnits, int nDeduction);
// Sets each listed foothold's transport-soldier figure: min(capacity, 0)
// when its food need is above 0, else max(capacity, 0). pending: the
// capacity the real rule computes from a, b and c; stand-in: soldiers - a
// (b and c unused). Elements that are not valid footholds are skipped.
void UpdateTransportSoldiers(const qlib::ptr_list<void*>& footholds, int nA, int nB, int nC);

// --- Route and development ---
// pending: the cost of the shortest route between two areas over the area
// graph. Stand-in: the number of neighbour steps between them (0 for the
// same area); 2147483647 when either is not valid or no route exists.
std::int32_t FindAreaRouteCost(const CAreaData* pFrom, const CAreaData* pTo);
// pending: the development (0 none, 1..3 the area's first to third value)
// the district should raise in the area, weighed by a, b and c. Stand-in:
// the lowest value below its cap (the first of equal ones), 0 when all are
// at the cap or the area is not valid.
int SelectAreaDevelopment(const CDistrictData* pDistrict, const CAreaData* pArea, int nA, int nB, int nC);
// pending: the areas the force may search (for the district, or all of
// the force's when it is not valid). Stand-in: the force's valid areas in
// world order that have no flagged army unit. The list is cleared first;
// the count.
int CollectSearchAreas(const CForceData* pForce, const CDistrictData* pDistrict, qlib::ptr_list<CAreaData*>& list);

// --- Persons ---
// pending: the value of a temporary army unit led by the person in the
// formation, for the parameter index 0..4 (mobility, attack on units,
// attack on footholds, defence, siege); 0 for another index. Stand-in: the
// formation's parameter byte of that rating.
std::int32_t EvaluateFormationParameter(const CPersonData& person, const CFormationData* pFormation, int nIndex);

// --- Diplomacy ---
// What a force could offer another: the value of each option (0 an amount
// of the foothold stock, 1 of the second stock, 2 an item), the item it
// would give (0 none) and the index of the best option.
struct SForceOptionScores {
    std::int32_t m_anValues[3] = {0, 0, 0};
    std::int32_t m_nItemId = 0;
    std::int32_t m_nBest = 0;
};
// pending: the force's option values against the other force (with the
// scaling flag). Stand-in: options 0 and 1 the offer values
// (EvaluateOfferValue) of half the stock and half the second stock of the
// ruler's foothold, option 2 that of the ruler's most valuable item he may
// give (the first of equal ones); the best is the first largest. All 0 for
// a force that is not valid.
void EvaluateForceOptionScores(const CForceData* pForce, SForceOptionScores& scores, bool bScaling,
                               const CForceData* pOther);
// (The goodwill offer test and the prisoner price are in
// game/ai/eval/AiRecordEvaluations.h.)
