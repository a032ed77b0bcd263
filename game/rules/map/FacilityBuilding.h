#pragma once
// Where facilities may be built and how fast: the facilities a hex's
// terrain allows, an area's facility slots, the spacing that existing
// facilities keep around them, what a builder and his force must have, and
// the construction a builder's group adds per step. The members of the
// hex, area and force (CHexData::CollectBuildableFacilities,
// CHexData::IsBuildableFor, CAreaData::IsFacilitySlotsFull,
// CAreaData::HasTakeableHex, CForceData::CanBuildFacilityAt) are defined in
// FacilityBuilding.cpp.

#include "engine/platform/memory/PtrList.h"

class CFacilityData;
class CHexData;
class CPersonData;

namespace facility_building {
// Kinds 2, 3 and 4 take an area's facility slots; 3 and 4 never block a
// neighbour under the spacing rule; a kind-4 facility stands only in an
// area of its builder's force.
inline constexpr int kSlotKindFirst = 2;
inline constexpr int kSlotKindLast = 4;
inline constexpr int kChainKind = 3;
inline constexpr int kPassableKind = 4;
inline constexpr int kMaxTerrain = 30;
// The rings the spacing rule looks at, and those the computer players'
// buildable test looks at.
inline constexpr int kSpacingRings = 4;
inline constexpr int kBuildableRings = 7;
// Entry 28 of an effect table and policy row 39 speed construction.
inline constexpr int kConstructionEffect = 28;
inline constexpr int kConstructionPolicyRow = 39;
} // namespace facility_building

// Nothing within four rings blocks a new facility on the hex: a facility
// of kind 3 or 4 never blocks, one of kind 2 only a new kind-2 facility
// (bNewIsKind2), any other blocks when its spacing reaches the ring it is
// met on.
bool CheckFacilitySpacing(const CHexData* pHex, bool bNewIsKind2);
// The person's force reaches the facility's required policy value, and one
// of his personalities carries its required effect kind (each only when
// required); false for a person not valid or without a valid force.
bool MeetsFacilityRequirements(const CPersonData* pPerson, const CFacilityData* pFacility);
// The group may build the facility on the hex: the terrain fits, the force
// of its first person may build there, someone meets the requirements and
// someone carries the required personality effect.
bool CanPersonListBuildFacility(const qlib::ptr_list<CPersonData*>& persons, const CHexData* pHex,
                                const CFacilityData* pFacility);
// Clears the list, then adds each valid candidate (every facility 0..30
// when pCandidates is null) whose requirements the person meets, in
// candidate order; nothing for an invalid person.
void CollectFacilitiesPersonMayBuild(const CPersonData* pPerson, qlib::ptr_list<CFacilityData*>& out,
                                     const qlib::ptr_list<CFacilityData*>* pCandidates);
// The progress the person's group of s soldiers adds to the facility per
// construction step (single precision, as the construction screen shows
// it): at least 1, raised by entry 28 of his unit's (or his own) effects and
// by his force's policy row 39; 0 for a facility or person not valid.
int ComputeConstructionAmount(const CFacilityData* pFacility, const CPersonData* pPerson, int nSoldiers);
