#pragma once
// The hex a placed record stands on, for the map screens. (The encirclement
// value and the available tactics of an army unit are operations of the
// unit, game/data/records/ArmyUnitData.h.)

class CHexData;
class IGameData;

// A city or gate: its map object's hex; a hex: itself; an area: its centre
// hex; a map object or an army unit: its hex. Null for no record, any
// other type, a city, gate, area, object or unit that is not valid, or a
// hex that is not valid (ids beyond the map read hex 0).
CHexData* GetHexOfRecord(const IGameData* pRecord);
