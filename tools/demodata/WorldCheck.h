#pragma once
// The consistency check of a world: walks the root's pools and reports each
// broken rule of a record and each cross-reference that does not hold, one
// line per finding ("city 3: district 9 is not in use"). An empty result
// means the world is consistent by every rule checked here:
//   - persons: the id table resolves every valid person to its record; a
//     serving person's district is in use, his home foothold belongs to his
//     district and force, he stands at a valid place; a ruler rules the force
//     of his district; relations, partner, kin group, personalities, post,
//     policy and doctrine name valid records; abilities are at most 100;
//   - forces: ruler, strategist, rank and kingdom valid, a main district;
//   - districts: force valid, head a person of the district;
//   - footholds: map object valid with the foothold's id and on the centre
//     hex of an area, city district and state in use, state in a region,
//     governor serving the foothold's force, neighbours valid and mutual;
//   - areas: home city valid, current city the home city, centre hex inside
//     the area and passable, neighbours valid and mutual;
//   - hexes: terrain and area in range, owner the owner of the area's centre
//     hex (none outside every area), object standing on the hex;
//   - items held by a person name a valid person;
//   - the world state's dates are real dates, the player's force valid or
//     none.

#include <string>
#include <vector>

class CGorvData;

namespace demodata {

enum class EHexOwners { Set, NotYetSet };

std::vector<std::string> CheckWorld(const CGorvData& root, EHexOwners eHexOwners = EHexOwners::Set);

} // namespace demodata
