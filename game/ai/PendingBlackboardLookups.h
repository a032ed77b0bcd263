#pragma once
// pending: the AI manager's blackboard value conversions and small record
// lookups that the condition predicates use. They already do what the
// AI manager's own will do; the AI manager's build moves them beside the
// agent accessors (PendingAiServices.h) and deletes this file.

#include <cstdint>

namespace vexa {
class BehaviorTreeInstance;
}

class CDistrictData;
class CFacilityData;
class CForceData;

// The force of the record under the key, read by the list type code (0
// force: the record itself, untested; 1 district, 2 troops, 3 army unit, 4
// person, 5/8/9 foothold, 6 area, 7 hex, 10 map object: the valid record's
// force; 11 caution-troops entry: the force of its first army unit when
// that unit is valid). Null for an absent key, an invalid record, an empty
// entry, a code outside 0..11 or a record that is not of the code's kind.
CForceData* GetBlackboardForce(int nListKind, std::uint32_t nKey,
                               const vexa::BehaviorTreeInstance* pInstance);
// The district the same way (0, 6, 7 and 10 give none; 1 the record
// itself, untested).
CDistrictData* GetBlackboardDistrict(int nListKind, std::uint32_t nKey,
                                     const vexa::BehaviorTreeInstance* pInstance);

// The facility of a building kind: kinds 0..9 give facilities 3..12 and
// kind 10 facility 14 (13 is never given); null for any other kind.
CFacilityData* GetFacilityByKind(int nKind);
