#pragma once
// pending: an item left lying in an area (the item owner operation with an
// area as the place), where a later search may find it again. The real
// operation records the area as the item's place. Stand-in: the item is
// held by nobody.

class CAreaData;
class CItemData;

void LeaveItemInArea(CItemData* pItem, const CAreaData* pArea);

class CGemData;

// pending: the tactics a gem teaches (the gem's tactics id word). Which
// stored value of the gem record names it is not settled; the stand-in
// reads the gem's byte A, a value no other rule reads. 0 for null.
int GetGemTacticsId(const CGemData* pGem);
