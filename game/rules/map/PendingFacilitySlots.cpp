// pending: the facility slots of an area, a construction check. The real
// check counts the hexes of the area whose map object is a valid facility
// of kind 2, 3 or 4 and answers true when the count reaches the area's
// facility slots. Stand-in: an area never runs out of slots (false), so a
// build order is stopped only by the other checks.

#include "game/data/records/MapData.h"

bool CAreaData::IsFacilitySlotsFull() const
{
    return false;
}
