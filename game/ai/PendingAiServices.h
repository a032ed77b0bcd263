#pragma once
// pending: the services of the AI manager and its evaluations that the
// general behaviour-tree nodes call, in the least form the nodes need until
// the AI manager, its agent accessors and its evaluation rules are built.
// Each declaration says what the real service does; the stand-ins that do
// less say what they do instead. The agent accessors, the record hex of a
// blackboard entry, the army units in range, the goodwill test and the
// prisoner cost already do what the real services do.

#include "engine/platform/memory/PtrList.h"
#include "game/ai/planning/AiEvaluations.h"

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

// --- Agent accessors ---
// The "AgentType" integer of the instance's blackboard (1 army unit, 2
// troops, 3 district, 4 force); 0 when absent. The others follow the agent
// record (the context the tree runs with) by that type, valid or not; null
// when the type has no such record or "AgentType" is absent:
//   force:    unit's force, troops' force, district's force id byte (above
//             51: force 0), the agent itself;
//   district: unit leader's district, troops' district, the agent itself;
//   troops:   unit's troops, the agent itself.
int GetAgentType(const vexa::BehaviorTreeInstance* pInstance);
CForceData* GetAgentForce(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);
CDistrictData* GetAgentDistrict(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);
CTroopsData* GetAgentTroops(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);

// The hex id of the record under the key, by the list kind it is read as:
// 3 the army unit's hex, 4 the person's hex, 5, 8 and 9 the foothold's hex,
// 6 the area's hex, 7 the hex itself, 10 the map object's hex; 48400 for
// forces, districts, troops and other kinds, an absent key or a record that
// is not valid.
int GetBlackboardRecordHexId(int nListKind, std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance);

// Clears the list and adds the valid army units on the hexes of rings 1..n
// around the centre (never the centre), in range order; the count.
int CollectAllArmyUnitsInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CArmyUnitData*>& list);

// Empties the list and adds, walking up to n hexes from the hex of the
// force's ruler's foothold in each of the six hex directions and along the
// hex row to the west and to the east, the first force met on each walk
// (the owner of a hex) that is valid and not this force, each force once;
// the count. 0 for a force that is not valid or a ruler without a foothold
// on the map.
int CollectNearestForeignForces(const CForceData* pForce, int nHexes, qlib::ptr_list<void*>& list);

// pending: the AI's blackboard pointer translator (CPointerTranslator, an
// IHTNBlackboardPointerTranslator), which turns the record pointers of the
// blackboards written to save data into ids and back. Stand-in: the one
// read it makes of a blackboard, the first "CAUTION_TROOPS_LIST" pointer
// (through HTNBlackboard); null when there is none.
void* ReadTranslatedCautionTroopsList(const vexa::BehaviorBlackboard& blackboard);

// --- Foothold evaluations ---
// pending: the signed food and money needs of a foothold with the tree's
// tuning integers. Stand-ins: food: soldiers x a / 100 + b - food (c
// unused); money: a - gold.
std::int32_t ComputeFoodNeed(const CFootholdData& foothold, int nA, int nB, int nC);
std::int32_t ComputeMoneyNeed(const CFootholdData& foothold, int nA);

// --- Routes ---
// pending: the route cost of the hex route between two hexes for the force
// (its passability and costs), 2147483647 when no route is found. Stand-in:
// the terrain cost of the map's route search, for the force owning the
// from hex, or for nobody when nForceId is 0.
std::int32_t ComputeHexRouteCost(const CHexData* pFrom, const CHexData* pTo, int nForceId);

// --- Diplomacy ---
// Whether the envoy's force can make the goodwill offer of the kind: the
// envoy asks f (ProposalTermPersonAbility); kinds 0 and 1 succeed when that
// option's value reaches f and give f as the amount, kind 2 when the item
// option's value reaches it (nItemId: the item). False for other kinds.
bool ComputeGoodwillOffer(const CForceData* pForce, const CForceData* pTarget, const CPersonData* pEnvoy, int nKind,
                          std::int32_t& nAmount, std::int32_t& nItemId);
// The price of returning the listed prisoners: the sum of their merit
// (elements that are not valid persons add nothing).
std::int32_t ComputePrisonerReturnCost(const CForceData* pForce, const CFootholdData* pFoothold,
                                       const qlib::ptr_list<void*>& persons);
