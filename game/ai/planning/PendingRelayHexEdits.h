#pragma once
// pending: the relay hex edits of the army relay route planners, being
// built with those planners; until they land, these give exactly the edits
// the troops nodes rely on. The real build keeps the same names.

class CArmyUnitData;
class CTroopsData;

// pending: the unit's five relay hexes become 48400.
void ClearArmyRelayHexes(CArmyUnitData& unit);
// pending: the troops' ten relay hexes become 48400.
void ClearTroopsRelayHexes(CTroopsData& troops);
// pending: relay hex k of the troops becomes 48400; unless k is 9 the later
// ones move down by one and entry 9 becomes 48400. An index above 9 only
// clears entry 9; a negative index changes nothing.
void RemoveTroopsRelayHex(CTroopsData& troops, int k);
