#pragma once
// pending: the status rules of the army units (TryInflictStatus): a status
// of type 0..2 (no attack, hold position, locked target) put on a unit by
// an attacker with a power and a chance, blocked by its leader's effects 21
// and 98, an existing status refreshed, with a message naming the status.
// Stand-in: no status takes hold (false), nothing changes.

class CArmyUnitData;

bool TryInflictArmyUnitStatus(CArmyUnitData* pUnit, CArmyUnitData* pAttacker, int nStatus, int nChance,
                              int nAttackerHex, int nMessageId);
