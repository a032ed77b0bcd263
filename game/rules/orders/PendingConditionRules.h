#pragma once
// pending: the timed modifiers and the status rules that the tactics pass
// their effects to, beside TryInflictArmyUnitStatus (PendingStatusRules.h):
// a modifier of slot 0..4 set or combined with the one running, all five at
// once with a log entry for the player's units; a foothold's status tried
// against its governor's immunities and resistances; all three statuses in
// turn with one announcement. The stand-ins keep the least of it: a
// modifier takes a slot that runs no modifier, a status adds its amount to
// the gauge (0..240); nothing is blocked, reduced or announced.

#include <string_view>

class CArmyUnitData;
class CFootholdData;

// Modifier slot 0..4 of the unit: value -10..10, duration 0..240; a cause
// kind (11 a map object, 16 a tactics) and id for the announcement.
void ApplyArmyUnitModifier(CArmyUnitData* pUnit, int nSlot, int nValue, int nDuration, bool bAnnounce,
                           int nCauseKind, int nCauseId);
// The same on all five slots, announced once by the cause's name.
void ApplyArmyUnitModifiers(CArmyUnitData* pUnit, bool bRaise, int nValue, int nDuration,
                            std::string_view cause);
// Status 0..2 (no attack, hold position, locked target) on a foothold; 1
// when it was blocked.
int TryInflictFootholdStatus(CFootholdData* pFoothold, CArmyUnitData* pAttacker, int nStatus, int nAmount,
                             int nSourceHexId, bool bGeneric, bool bImmunity, std::string_view cause);
// Statuses 0, 1 and 2 in turn on a unit or a foothold.
void TryInflictAllArmyUnitStatuses(CArmyUnitData* pUnit, CArmyUnitData* pAttacker, int nAmount,
                                   int nSourceHexId, std::string_view cause);
void TryInflictAllFootholdStatuses(CFootholdData* pFoothold, CArmyUnitData* pAttacker, int nAmount,
                                   int nSourceHexId, std::string_view cause);
