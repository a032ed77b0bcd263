#pragma once
// World-level routines beside the world state: the two periodic turn steps
// (gem levels and area holdings), the record-link map through which map and
// panel objects keep a back reference to the record they show, the way back
// from an advice screen to the strategy map, and the record calls used by
// the whole-world passes. The player's force is set from a person by
// CWorldData::SetPlayerFromPerson (WorldData.h).


class CGorvData;
class IGameData;

// A turn step: every slot of a valid gem that names an area gains one level,
// up to the slot's cap (a level already at or above it stays). Returns 1.
int AdvanceGemLevels();

// A turn step: every valid area's held-hex count becomes the number of its
// hexes that its force holds, its owner field its force id (at most 51),
// and the area summary's table takes the counts. Returns 1.
int RefreshAreaHoldings();

// Nothing for a null record; otherwise the record's link, when it has one,
// is cleared and erased.
void UnregisterRecordLink(const IGameData* pRecord);

// The record calls of the whole-world passes: Clear and AfterLoad of a
// record; nothing for null.
void CallRecordClear(IGameData* pRecord);
void CallRecordAfterLoad(IGameData* pRecord);
