#pragma once
// The fates of forces: a person seizing a city and founding a force there,
// new districts, district heads and governors breaking away, a force
// surrendering to another. The member operations are declared with their
// records: CForceData::CreateDistrict (NewDistrict.cpp),
// CForceData::TryIndependence and CForceData::RunIndependence
// (Independence.cpp), CForceData::SurrenderTo (ForceSurrender.cpp),
// CPersonData::SeizeFoothold and CPersonData::MoveHomeTo
// (game/rules/persons/PersonSeizure.cpp).
//
// Record numbers taken into use: a district record is free when its id is
// 1..45 and it is not in use; a force record comes from FindFreeForceSlot
// (game/rules/persons/PersonRelations.h). A seizure checks both before it
// changes anything, so a world without a free record is left as it was.

#include "game/data/world/RuleHooks.h"

#include <cstdint>

class CDistrictData;

namespace force_fates {
// A new force starts at this rank, at this relation towards every force
// and at relation 0 towards the force its founder left.
inline constexpr int kNewForceRank = 9;
inline constexpr int kNewForceRelation = 50;
// District numbers run 1..8 within a force (1 the main district).
inline constexpr int kMaxDistrictNumber = 8;
// The floors of a seized city: 6 x the month's gains of its areas plus
// these (only raised, never lowered).
inline constexpr int kGainMonths = 6;
inline constexpr int kStockFloor = 3000;
inline constexpr int kSoldierFloor = 15000;
inline constexpr int kValueFloorBase = 80;
// The wait of an independence's camera, in ticks.
inline constexpr int kIndependenceCameraWait = 500;
// An event's camera looks at its hex from the distance of zoom level 1.
inline constexpr int kEventCameraZoomLevel = 1;
} // namespace force_fates

// The first free district record in id order; null when none is left.
CDistrictData* FindFreeDistrictRecord();

// The saved camera of an event: the wait, the view to put back and whether
// it was read.
struct SEventCamera {
    std::int32_t m_nWait = 0;
    IRulePresentation::SMapCameraView m_view;
    bool m_bValid = false;
};
// Keeps the map camera in the record, moves it onto the hex and runs the
// timed wait for nWait ticks.
void FocusCameraForEvent(int nHexId, int nWait, SEventCamera& saved);
// Puts the camera the record kept back (nothing when it kept none).
void RestoreEventCamera(const SEventCamera& saved);

// The independence turn step: every ordinary force (not 46..51), in list
// order, tries an independence; 1.
int RunIndependenceStep();
