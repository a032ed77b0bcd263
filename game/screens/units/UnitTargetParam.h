#pragma once
// The parameter record with which the unit target screen
// "CStrategyUnitTargetState" is requested. The record is copied as the
// state is made; the lists it points to stay the caller's and must live
// until the state's completion callback has run (the player's turn keeps
// them as members and deletes the entries in that callback).
//
//   PushGameState<CStrategyUnitTargetState>("CStrategyUnitTargetState",
//       UnitTargetParam{UnitTargetParam::kSelectedUnits, &entries, pDistrict, nullptr, &units}, onDone);

#include <cstdint>
#include <vector>

class CArmyUnitData;
class CBasicRecord;
class CDistrictData;
struct UnitTargetEntry; // one unit's target entry, the unit target screen's own record

struct UnitTargetParam {
    // What the screen is asked to do.
    static constexpr std::int32_t kDispatchOrders = 0;  // carry out the listed orders
    static constexpr std::int32_t kAttackTarget = 1;    // attack the target record
    static constexpr std::int32_t kTransportRoute = 2;  // choose the transport's target and route
    static constexpr std::int32_t kSelectedUnits = 3;   // give the selected units their targets

    std::int32_t kind = kDispatchOrders;
    // The caller's unit target entries (null entries for units without a
    // target mode).
    std::vector<UnitTargetEntry*>* entries = nullptr;
    // The issuing district.
    CDistrictData* district = nullptr;
    // The record to attack (a city, gate, hex or army unit), or null.
    CBasicRecord* target = nullptr;
    // The selected army units, or null.
    std::vector<CArmyUnitData*>* units = nullptr;
};
