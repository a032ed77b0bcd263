// pending: the timed modifiers and the statuses of the tactics; see
// PendingConditionRules.h.

#include "game/rules/orders/PendingConditionRules.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/rules/orders/PendingStatusRules.h"

#include <algorithm>

void ApplyArmyUnitModifier(CArmyUnitData* pUnit, int nSlot, int nValue, int nDuration, bool bAnnounce,
                           int nCauseKind, int nCauseId)
{
    // pending: the status rules combine a new modifier with a running one
    // by the weights of their values and durations, and announce the change
    // for the player ruler's units.
    (void)bAnnounce;
    (void)nCauseKind;
    (void)nCauseId;
    if (!pUnit || nSlot < 0 || nSlot >= CArmyUnitData::kModifierSlots) return;
    if (pUnit->GetModifierLevel(nSlot) != 0 || pUnit->GetModifierTimer(nSlot) != 0) return;
    pUnit->SetCounterB(nSlot, std::clamp(nValue, -10, 10));
    pUnit->AddToCounterSetC(nSlot, std::clamp(nDuration, 0, CArmyUnitData::kMaxCounter));
}

void ApplyArmyUnitModifiers(CArmyUnitData* pUnit, bool bRaise, int nValue, int nDuration,
                            std::string_view cause)
{
    // pending: the game log entry 12161 for the player ruler's units.
    (void)bRaise;
    (void)cause;
    for (int nSlot = 0; nSlot < CArmyUnitData::kModifierSlots; ++nSlot) {
        ApplyArmyUnitModifier(pUnit, nSlot, nValue, nDuration, false, 0, 0);
    }
}

int TryInflictFootholdStatus(CFootholdData* pFoothold, CArmyUnitData* pAttacker, int nStatus, int nAmount,
                             int nSourceHexId, bool bGeneric, bool bImmunity, std::string_view cause)
{
    // pending: the governor's immunities (21, 98, 22, 24) and resistances,
    // the locked target taken from the source hex, the announcements.
    (void)pAttacker;
    (void)nSourceHexId;
    (void)bGeneric;
    (void)bImmunity;
    (void)cause;
    if (!pFoothold || nStatus < 0 || nStatus >= CFootholdData::kStatusCount) return 0;
    pFoothold->AddToStatus(nStatus, nAmount);
    return 0;
}

void TryInflictAllArmyUnitStatuses(CArmyUnitData* pUnit, CArmyUnitData* pAttacker, int nAmount,
                                   int nSourceHexId, std::string_view cause)
{
    // pending: one announcement of a total immunity, the log entry 12150.
    (void)cause;
    for (int nStatus = 0; nStatus < CArmyUnitData::kGaugeSlots; ++nStatus) {
        TryInflictArmyUnitStatus(pUnit, pAttacker, nStatus, nAmount, nSourceHexId, 0);
    }
}

void TryInflictAllFootholdStatuses(CFootholdData* pFoothold, CArmyUnitData* pAttacker, int nAmount,
                                   int nSourceHexId, std::string_view cause)
{
    for (int nStatus = 0; nStatus < CFootholdData::kStatusCount; ++nStatus) {
        TryInflictFootholdStatus(pFoothold, pAttacker, nStatus, nAmount, nSourceHexId, false, false, cause);
    }
}
