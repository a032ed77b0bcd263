// pending: the battle results; see PendingBattleResults.h.

#include "game/rules/battle/PendingBattleResults.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/world/GorvData.h"

namespace {
// State flag 1: the unit was annihilated.
constexpr int kAnnihilatedStateFlag = 1;
} // namespace

void AnnihilateArmyUnit(CArmyUnitData* pUnit, CArmyUnitData* pVictorUnit, CFootholdData* pVictorFoothold,
                        int nAnnounce, int nCause)
{
    (void)pVictorUnit;
    (void)pVictorFoothold;
    (void)nAnnounce;
    (void)nCause;
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return;
    pUnit->SetStateFlag(kAnnihilatedStateFlag, true);
    pRoot->MarkArmyUnitForAnnihilation(pUnit);
}
