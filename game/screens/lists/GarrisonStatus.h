#pragma once
// pending: the army unit status record of the data lists, in the form the
// world queries need until the data lists are built: its third word tells
// whether the unit is the one garrisoned at its leader's home city or gate.

#include <cstdint>

class CArmyUnitData;

struct SGarrisonStatus {
    std::int32_t m_nKind = 0;
    std::int32_t m_nFootholdId = 0;
    // 1 when the unit garrisons its leader's home foothold, else 0.
    std::int32_t m_nGarrisoned = 0;
};

// pending: CArmyUnitData::GetGarrisonStatus. Stand-in: a valid unit whose
// leader is a valid person with a valid home foothold, standing on that
// foothold's hex, garrisons it (kind 1 and the foothold id); anything else
// fills zeros.
void GetGarrisonStatus(SGarrisonStatus& status, const CArmyUnitData* pUnit);
