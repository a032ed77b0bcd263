#pragma once
// The game-log lines of a marching army unit (the movement rules' own
// helper): the message's parameters are set by the caller, then the line is
// written with kind 5, the unit's leader district, a hex, the day counter
// and the unit's leader as the speaker.

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/LogData.h"
#include "game/data/world/GorvData.h"
#include "game/services/messages/MessageManager.h"

#include <cstdint>

namespace march_log {

inline constexpr int kLogKindArmy = 5;

// The unit's leader district is the player's ruler district.
inline bool IsPlayerRulerUnit(const CArmyUnitData* pUnit)
{
    const CDistrictData* const pDistrict = pUnit ? pUnit->GetLeaderDistrict() : nullptr;
    return IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict();
}

// Formats the game message with the parameters set and writes the line;
// nSpeaker 0 names the unit's leader.
inline void WriteLine(const CArmyUnitData* pUnit, std::uint32_t nMessageId, int nHexId, int nSpeaker = 0)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pUnit) return;
    const char* const pszText = FormatGameMessage(nMessageId);
    const CWorldData* const pWorld = pRoot->GetWorldState();
    AddGameLogRecord(kLogKindArmy, pUnit->GetLeaderDistrictId(), nHexId, false, pWorld ? pWorld->GetElapsedDays() : 0,
                     pszText ? pszText : "", "", nSpeaker != 0 ? nSpeaker : pUnit->GetLeader(), false, true, false);
}

} // namespace march_log
