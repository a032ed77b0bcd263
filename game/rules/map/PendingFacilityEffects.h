#pragma once
// pending: the hexes a map object's facility effects reach. The real rule
// builds one list per effect entry from the facility's ranges and the map
// around the object; it replaces this with the same declaration.

#include <vector>

class CObjectData;

namespace pending_facility {

// pending: stand-in: both lists hold the hexes within the facility's outer
// range of the object's hex (its own hex included), less those nearer
// than the inner range; empty for an object that is not valid or off the
// map.
void CollectEffectHexes(const CObjectData* pObject, std::vector<int>& first, std::vector<int>& second);

} // namespace pending_facility
