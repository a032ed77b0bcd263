#include "game/screens/units/PendingUnitTargetState.h"

#include "game/services/states/StateThreads.h"

#include <new>

void CStrategyUnitTargetState::OnDecideOrCancel(std::int32_t nSignal)
{
    if (nSignal == kDecidedSignal) {
        m_nModalResult = 1;
    } else if (nSignal == kCancelledSignal) {
        m_nModalResult = 0;
    }
    if (m_pWorker) UnblockGameStateThread(this);
}

UnitTargetEntry* CreateUnitTargetEntry(CArmyUnitData* pUnit)
{
    if (!pUnit) return nullptr;
    return new (std::nothrow) UnitTargetEntry{pUnit};
}
