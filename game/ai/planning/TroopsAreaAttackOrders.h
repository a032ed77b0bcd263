#pragma once
// The relay hexes a troops record's army units get when its tree attacks or
// occupies an area: the area's target hexes form one pool shared by all the
// units of the troops, and each unit takes its waypoints out of that pool
// in turn, so that the units spread over the area. No order kind is changed
// here; the troops nodes give the orders. Also the planner that lays an army
// unit's relay hexes through the hostile area seats along its way to a hex.
//
// A target hex of an area for a troops record is a hex of the area (area
// hex order) whose owner is not the troops' district force, is a force the
// troops' force may act against, and whose terrain is not 7.
//
// Called on the AI thread from the troops nodes; route searches use work
// buffer 2.

#include "engine/platform/memory/PtrList.h"

class CAreaData;
class CArmyUnitData;
class CHexData;
class CTroopsData;

// The target hexes of the area for the troops, in area hex order, into the
// list (emptied first); the count.
int CollectAreaTargetHexes(const CTroopsData& troops, const CAreaData* pArea,
                           qlib::ptr_list<CHexData*>& pool);

// Every army unit of the troops sweeps the area: its five relay hexes are
// taken one by one from the shared pool of target hexes, the area's centre
// first while it is in the pool, the nearest hex to the last waypoint after
// it, and the flank hexes each step covers are dropped from the pool. A
// unit that finds the pool empty before its first waypoint gets the centre
// as its only relay hex. The second area has no effect.
void IssueAreaSweepOrders(const CTroopsData& troops, const CAreaData* pArea, const CAreaData* pSecondArea);

// With more than two army units the stronger half (units / 2) sweeps a
// second area and the others sweep the area; otherwise as
// IssueAreaSweepOrders. The second area is pSecond, or, when pSecond is in
// the list, the first area from its entry on that belongs to the troops'
// district force and whose secured share (own hexes, hexes of forces not
// hostile, hostile hexes of terrain 7) is below nThreshold per cent.
void IssueSplitAreaAttackOrders(const CTroopsData& troops, const CAreaData* pArea, const CAreaData* pSecond,
                                const qlib::ptr_list<CAreaData*>& areas, int nThreshold);

// Every army unit gets up to five relay hexes planned through the shared
// pool of the area's target hexes; a unit for which nothing was planned
// goes to the area's centre.
void IssueAreaAttackOrders(const CTroopsData& troops, const CAreaData* pArea);

// As IssueAreaAttackOrders; once the taken share of the area (hexes no
// longer in the pool) reaches nThreshold per cent, the hexes of the next
// area to occupy are added to the pool for the later units.
void IssueAreaAttackOrdersWithNextArea(const CTroopsData& troops, const CAreaData* pArea,
                                       const qlib::ptr_list<CAreaData*>& areas, int nThreshold);

// Walks the hex route from the unit's hex to the hex and writes, from relay
// entry 1 on (at most four), the centre hexes within nRings rings of the
// route that seat an area of a force the unit's force may act against and
// that is neither a city-hex area nor a terrain-17 area; each hex is looked
// at once. The other entries keep their values. 1 when an entry was
// written, else 0 (also without a route).
int PlanArmyRelayHexesToHex(CArmyUnitData& unit, int nHexId, int nRings);
