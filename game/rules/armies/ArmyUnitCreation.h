#pragma once
// Army units coming into the world: a fighting unit or a transport unit
// sent out of its leader's home foothold by a departure request, and the
// unit of a special force (46..51) raised in an area under a leader made
// for it from the force's template persons. Every new unit takes the first
// free record of the pool (record 0 never), enters the world's army-unit
// list, is made known to the AI and gets a troops record of its own when
// one is free. A creation that fails leaves no half-made unit and no
// half-made person behind.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>

class CAreaData;
class CArmyUnitData;
class CFormationData;
class CHexData;
class CPersonData;
class CTroopsData;

namespace army_creation {
using record_ids::kNoHex;
inline constexpr int kRouteSlots = 5;
inline constexpr int kTacticsSlots = 3;
inline constexpr std::array<std::int32_t, kRouteSlots> kEmptyRoute = {kNoHex, kNoHex, kNoHex, kNoHex, kNoHex};
// Ready tactics in slot 0, full charge in slots 1 and 2.
inline constexpr std::array<int, 3> kStartTacticsWait = {0, 240, 240};
// Condition flag values a request sets or clears.
inline constexpr int kFlagHold = 0x04;
inline constexpr int kFlagLine = 0x08;
inline constexpr int kFlagTransport = 0x20;
inline constexpr int kMaxOrderKind = 16;
inline constexpr int kMaxEngageMode = 2;
inline constexpr int kMaxOrderTextIndex = 2;
inline constexpr int kMaxFirstStockCargo = 100000;
inline constexpr int kMaxSecondStockCargo = 5000000;
inline constexpr int kTransportLandFormation = 19;
inline constexpr int kTransportWaterFormation = 20;
inline constexpr int kTransportMorale = 100;
inline constexpr int kMaxSequenceNumber = 500;
// A special-force unit: 250 soldiers per step, 2..12 steps.
inline constexpr int kSpecialSoldierStep = 250;
inline constexpr int kMinSpecialSteps = 2;
inline constexpr int kMaxSpecialSteps = 12;
inline constexpr int kSpecialMorale = 100;
// The generated leaders of special forces are officers with abilities
// raised by up to 9 over their template's.
inline constexpr int kGeneratedStatus = 4;
inline constexpr int kAbilityRoll = 10;
inline constexpr int kMaxTemplateYear = 350;
} // namespace army_creation

// The departure of a fighting unit (25 signed 32-bit values); the
// defaults are an empty route, no target and no work hexes.
struct ArmyUnitRequest {
    std::int32_t m_nLeaderId = 0;
    std::int32_t m_nMovePoints = 0;
    std::int32_t m_nSoldiers = 0;
    std::int32_t m_nLandFormation = 0;
    std::int32_t m_nWaterFormation = 0;
    std::array<std::int32_t, army_creation::kTacticsSlots> m_tactics{};
    std::array<std::int32_t, army_creation::kRouteSlots> m_route = army_creation::kEmptyRoute;
    std::int32_t m_nOrderKind = 0;
    std::int32_t m_nTargetKind = 255;
    std::int32_t m_nTargetIndex = 0;
    std::int32_t m_nSortieCountdown = 0;
    std::int32_t m_nEngageMode = 0;
    // 1 sets condition flag value 4, anything else clears it; the same for
    // value 8.
    std::int32_t m_nHoldFlag = 0;
    std::int32_t m_nLineFlag = 0;
    std::int32_t m_nOrderTextIndex = 0;
    std::int32_t m_nWorkHexId = army_creation::kNoHex;
    std::int32_t m_nBuildGoalHexId = army_creation::kNoHex;
    std::int32_t m_nBuildFacilityId = 0;
    std::int32_t m_nNextHexId = army_creation::kNoHex;
};

// The departure of a transport unit (14 signed 32-bit values); the order
// kind must be 1, 2 or 3.
struct TransportRequest {
    std::int32_t m_nLeaderId = 0;
    std::int32_t m_nSoldiers = 0;
    std::int32_t m_nStock = 0;
    std::int32_t m_nSecondStock = 0;
    std::array<std::int32_t, army_creation::kRouteSlots> m_route = army_creation::kEmptyRoute;
    std::int32_t m_nOrderKind = 0;
    std::int32_t m_nTargetKind = 255;
    std::int32_t m_nTargetIndex = 0;
    // 1 sets condition flag value 0x20.
    std::int32_t m_nTransportFlag = 0;
    std::int32_t m_nOrderTextIndex = 0;
};

// A fighting unit from the request, standing in its leader's home
// foothold; null, with the world unchanged, when the leader is not valid,
// already leads a unit or takes part in a command action, or when no
// record is free. The foothold gives the requested soldiers (kept within
// 0..its capacity; a request above what it holds still gives the unit
// every soldier asked for). A governor who leaves is replaced.
CArmyUnitData* CreateArmyUnitFromRequest(const ArmyUnitRequest& request);
// A transport unit (kind 2, formations 19 and 20, morale 100) carrying the
// requested soldiers and the two stocks (cargo kept to 0..100000 and
// 0..5000000) out of its home foothold; null as above, or when the order
// kind is not 1..3.
CArmyUnitData* CreateTransportUnitFromRequest(const TransportRequest& request);
// The first stock a unit of the formation costs its home foothold (its
// stock cost); 0 for a formation that is not valid.
int GetFormationDepartureCost(const CFormationData* pFormation);

// A unit of the special force of district nDistrictId (46..51) raised in
// the area on one of the candidate hexes of that area (the one with the
// fewest units and objects within one ring, then two, then a seeded
// shuffle), with 250 x (2..12) soldiers (RandomBelow(s + 10) + 2 steps),
// ordered against the nearest held object of the area or the nearest
// held area seat. The hex chosen leaves the list, so repeated calls spread
// the units. Null, with the person made for it dropped, when there is no
// free generated person, no candidate, no target, no free record, or the
// placement fails.
CArmyUnitData* CreateSpecialForceArmyUnit(CAreaData* pArea, int nSizeFactor, qlib::ptr_list<CHexData*>& candidates,
                                          int nDistrictId);
// A leader for a special-force unit of district nDistrictId (above 51:
// district 0): the first free generated person (ids 4033..4100) made from a
// template of the district's force, an officer of the district, entered
// into the world's person list. Person 0 when no generated id is free.
CPersonData* CreateSpecialForcePerson(int nDistrictId);
// A generated person taken out again: his record is reset, his person id
// kept so that the slot can be taken again, and he leaves the person list.
void DropGeneratedPerson(CPersonData* pPerson);

// The hex of the nearest held target from the hex: a map object of the
// hex's area held by a force, or the seat hex of any area held by a force
// (objects first, then areas, on equal distances); null when none.
CHexData* FindNearestHeldTargetHex(const CHexData* pHex);
// Army units and map objects within n rings of the hex: a hex without an
// object counts 1 for a unit on it; an object counts 1 (plus 1 for a unit
// on its hex) on the first hex where it is met, nothing after.
int CountOccupantsAround(const CHexData* pHex, int nRings);
// The first troops record 1..500 that is not in use (not valid); null when
// every one is.
CTroopsData* FindFreeTroopsRecord();
// The first free troops record, given every valid unit of the list and
// made known to the AI; null, with nothing changed, when none is free.
CTroopsData* CreateTroopsForArmyUnits(const qlib::ptr_list<CArmyUnitData*>& units);
