#pragma once
// The district leaves that prepare construction in an area: which
// facilities the district may build there, in the order of its build plan,
// and on which hexes of the area a facility may stand, best first. Both
// only read the world and write blackboard lists (and the plan flag).

#include "game/ai/nodes/district/DistrictLeafNode.h"

#include <cstdint>

class CFootholdData;

// The build plan of a foothold's district, 0..4, from the force's policy
// rows 19 and 20, the head's leaning, the ruler's and the local persons'
// personalities, the plan flag and, when nothing else decides, the ruler's
// seeded draw (stable within a turn):
//   0 walls and defences first        1 facility 7 first, then as 0
//   2 facility 8 first, then as 0     3 production first
//   4 facilities 12 and 11 first, then as 3
int ChooseFacilityPlan(const CFootholdData* pFoothold, int nPlanFlag);

// Words: 1 K output facility list; 2 K plan flag (integer, read and
// written: 0 after plans 0..2, 1 after plans 3 and 4); 3 K foothold; 4 K
// area. Words 3 and 4 are taken only from a block of four words.
// Lists the facilities 0..29 the agent's force may build by policy, in the
// plan's order, without the facilities an upgrade in the list replaces,
// without facility 8 outside plan 2, for the player's force only those the
// district allows, and only those whose terrain mask fits a hex of the
// area (none for an area that is not valid, which still succeeds).
class CGetCandidateFacilityListNode final : public CDistrictLeafNode<4> {
public:
    const char* GetName() const override { return "CGetCandidateFacilityListNode"; }
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: 1 K area; 2 K builder person; 3 V building kind (0..10, see
// GetFacilityByKind); 4 K output hex list; 5 K force (optional); 6 K
// facility (optional, in place of the kind's facility); 7 K direction flag
// (integer, optional). Words 6 and 7 are taken only from a block of seven.
// Lists the area's hexes where the builder may put the facility, ordered
// towards the way out to (flag 0) or in from (flag not 0) the origin
// foothold: the builder's linked foothold for the area, else the nearest
// foothold of the named force, else the strongest hostile foothold within
// 100 hexes of the builder's home. The area's own hex is never listed.
class CGetFacilityCandidateHexListNode final : public CDistrictLeafNode<7> {
public:
    // Route flags and work buffer of the route between area and origin.
    static constexpr int kRouteFlags = 1;
    static constexpr int kRouteBuffer = 2;
    static constexpr int kMaxOriginDistance = 100;

    const char* GetName() const override { return "CGetFacilityCandidateHexListNode"; }
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};
