#pragma once
// Small operations of the AI's district planning: whether a foothold has
// attackable army units near it, whether a hex route exists for a force,
// growing a group of footholds, the areas where a search can find
// something, the soldiers a foothold can spare for transports, and the
// tactics a departing unit takes along. (The open-set removal of the area
// route search is in AreaRouteSearch.h.) The route search uses work
// buffer 2. AI thread (or the strategy state's) only.

#include "engine/platform/memory/PtrList.h"

class CAreaData;
class CDistrictData;
class CFootholdData;
class CFormationData;
class CForceData;
class CPersonData;
struct ArmyUnitRequest;

// True unless a field army unit of a force this force may attack
// (CForceData::IsAllowedTarget) stands within 15 rings of the foothold's
// hex (units marked for annihilation and units at their home foothold are
// not counted).
bool IsFootholdSafe(const CForceData& force, const CFootholdData& foothold);

// A hex route exists from the start to the goal for the force (the
// passability search, hostile hexes refused).
bool HexRouteExists(int nStartHex, int nGoalHex, const CForceData* pForce);

// Grows the group breadth first: each listed foothold, including those
// appended on the way, adds the footholds reachable from it that belong to
// its own force and are neither excluded nor listed. Stops right after the
// append that makes the list hold exactly nWanted entries; a list that
// already holds that many or more grows by every eligible foothold.
void GrowFootholdGroup(qlib::ptr_list<CFootholdData*>& group, int nWanted,
                       const qlib::ptr_list<CFootholdData*>& excluded);

// Clears the list and fills it with the areas where a search of the force
// (for the district's cities when the district is valid) can find
// something: areas where a searching person (status 8) stands, areas where
// an item lies, and areas a gem's slot names; each once, only areas of the
// force without a flagged army unit. A searching person standing in a city
// or gate of the force counts for the area of that foothold's hex. The
// count.
int CollectSearchAreas(const CForceData* pForce, const CDistrictData* pDistrict, qlib::ptr_list<CAreaData*>& areas);

// Sets each listed foothold's transportable soldiers from its soldiers v:
// min(v, 0) when its transport balance with a, b and c is above 0 (it needs
// more than it has), else max(v, 0). Entries that are not valid footholds
// are passed over.
void SetTransportableSoldiers(const qlib::ptr_list<CFootholdData*>& footholds, int nA, int nB, int nC);

// Writes into the request's three tactics words the first three of the
// leader's tactics, by id 31..129 and then 0..29, that the formation may
// use (its id's bit in the tactics' formation mask); the rest stay 0.
// Tactics 30 and ids from 130 up are never taken.
void FillDepartureTactics(const CPersonData* pLeader, const CFormationData* pFormation, ArmyUnitRequest& request);
