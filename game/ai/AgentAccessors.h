#pragma once
// The small read-only accessors through which nodes, condition predicates
// and AI evaluations reach world records: the agent's own records from the
// running instance and the agent record (the context its tree runs with),
// and the district, force or hex of a record stored on the blackboard.
//
// Agent accessors read "AgentType" (1 army unit, 2 troops, 3 district, 4
// force) from the instance's blackboard and follow the agent record by that
// type, valid or not; null (0 for GetAgentType) when the key is missing or
// the type has no such record:
//
//   type         army unit     troops          district           force
//   1 army unit  the agent     its troops      leader's district  its force
//   2 troops     -             the agent       its district       its force
//   3 district   -             -               the agent          the force of its force id byte
//   4 force      -             -               -                  the agent
//
// Blackboard conversions read the pointer under a key hash and convert it
// by a list type code (0 force, 1 district, 2 troops, 3 army unit, 4
// person, 5 foothold, 6 area, 7 hex, 8 city, 9 gate, 10 map object, 11
// caution-troops entry); a code above 11, a missing key or (where the code
// tests it) a record that is not valid give the none result: null, or hex
// 48400.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

namespace vexa {
class BehaviorTreeInstance;
} // namespace vexa

class CArmyUnitData;
class CDistrictData;
class CFacilityData;
class CForceData;
class CHexData;
class CTroopsData;

int GetAgentType(const vexa::BehaviorTreeInstance* pInstance);
CArmyUnitData* GetAgentArmyUnit(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);
CTroopsData* GetAgentTroops(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);
CDistrictData* GetAgentDistrict(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);
CForceData* GetAgentForce(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);

// code 1: the district itself (untested); 2, 3, 4, 5, 8, 9: the district
// of the valid troops, unit leader, person or foothold; 11: the leader's
// district of the entry's first army unit when that unit is valid.
CDistrictData* GetBlackboardDistrict(int nCode, std::uint32_t nKey,
                                     const vexa::BehaviorTreeInstance* pInstance);
// code 0: the force itself (untested); 1: the valid district's force id
// byte (above 51 force 0); 2, 3, 4, 5, 8, 9: the force of the valid
// record; 6: the owner of the valid area's main hex; 7, 10: the owner of
// the valid hex or map object; 11: the force of the entry's first army
// unit when that unit is valid.
CForceData* GetBlackboardForce(int nCode, std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance);
// codes 3 to 10 of a valid record: the unit's hex, the person's hex, the
// foothold's hex, the area's main hex, the hex itself, the map object's
// hex; 48400 for the other codes.
int GetBlackboardHexId(int nCode, std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance);

// The facility record of a building kind: kinds 0 to 9 give facilities 3 to
// 12 and kind 10 facility 14; any other kind null (also without a world).
CFacilityData* GetFacilityByKind(int nKind);
// The facility id of a building kind as above; 0 for any other kind.
int FacilityIdOfKind(int nKind);

// Clears the list, then for each hex id in order appends the main hex of
// the hex's area unless the list holds it already (a hex id above 48399
// reads as hex record 0); the list size.
int CollectRouteAreaHexes(const std::int32_t* pHexIds, int nCount, qlib::ptr_list<CHexData*>& list);
