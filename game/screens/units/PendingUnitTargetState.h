#pragma once
// The unit target screen's state "CStrategyUnitTargetState", requested
// with a UnitTargetParam. The screen's own code waits for its dialogs by
// parking its worker; OnDecideOrCancel, the handler of the dialogs'
// decide and cancel signals, delivers the outcome and releases it.
//
// pending: the screen itself (target choice, routes, the orders carried
// out). Until it exists the state keeps the record and ends at its first
// turn (CPendingScreenState); a record without a district is refused.

#include "game/screens/units/UnitTargetParam.h"
#include "game/services/states/PendingScreenState.h"

#include <cstdint>

class CArmyUnitData;

class CStrategyUnitTargetState : public CPendingScreenState {
public:
    // The signal values of a dialog that was decided and one that was
    // cancelled.
    static constexpr std::int32_t kDecidedSignal = 0x7ffffffd;
    static constexpr std::int32_t kCancelledSignal = 0x7ffffffe;

    explicit CStrategyUnitTargetState(const UnitTargetParam& param)
        : CPendingScreenState(param.district != nullptr), m_param(param)
    {
    }

    // A dialog of the screen ended: decided gives the modal result 1,
    // cancelled 0, any other signal leaves it; then the worker parked for
    // the dialog, if any, goes on at the state's next turn.
    void OnDecideOrCancel(std::int32_t nSignal);

    const UnitTargetParam& GetParam() const { return m_param; }

private:
    UnitTargetParam m_param;
};

// pending: one unit's target entry (the unit's target mode and the target
// chosen on the screen). Until the screen is built an entry names its unit.
struct UnitTargetEntry {
    CArmyUnitData* unit = nullptr;
};
// A new entry of the unit, owned by the caller; null for a null unit.
UnitTargetEntry* CreateUnitTargetEntry(CArmyUnitData* pUnit);
