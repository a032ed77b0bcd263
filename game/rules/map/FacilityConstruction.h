#pragma once
// Army units building facilities: the two game-flow steps (units under
// order 8 start a facility next to them, units under order 9 add their
// construction to the object they work on), the construction step with
// the completion of an object (its event, log line, presentation, and for
// facilities 3 and 4 the claim of the hexes around), and the two range
// questions of a facility: the hexes its effect covers and the hexes whose
// occupants each of its effect slots reaches. The members of the unit and
// the object (CArmyUnitData::BuildObjectStep,
// CObjectData::GetConstructionAmount, CObjectData::CollectEffectRangeHexes,
// CObjectData::CollectEffectTargets) are defined in FacilityConstruction.cpp.

namespace facility_construction {
inline constexpr int kCompletionEvent = 31;
inline constexpr int kCompletionEffect = 103;
inline constexpr int kCompletionSound = 194;
inline constexpr int kMessageCompleted = 22977;
inline constexpr int kMessageRepaired = 22978;
inline constexpr int kOrderTextBase = 225;
// Facilities 3 and 4 claim the hexes around them on completion.
inline constexpr int kFirstClaimingFacility = 3;
inline constexpr int kLastClaimingFacility = 4;
} // namespace facility_construction

// Every unit of the world's list ready to start its facility starts it.
void StartFacilitiesStep();
// Every unit of the world's list ready to build on its object builds.
void ConstructionStep();
