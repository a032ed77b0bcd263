#pragma once
// The demo world: a small, complete and consistent world built by code into
// the pools of a world root, so that the game and its tests have a world to
// work on without the player's data files.
//
// The world, in short:
//   - the 220 x 220 hex map: a sea border of kSeaBorder hexes (area 0, no
//     owner) around 30 rectangular areas (6 columns x 5 rows of blocks),
//     painted with plains, woods, hills and mountains, each area's centre and
//     the ring around it plain (passes for the gates' areas);
//   - 3 regions, 6 states, 8 cities and 3 gates, each with its map object on
//     the centre hex of its area; every area belongs to the nearest city;
//   - 4 forces with their rulers, 5 districts (the first force has two);
//   - 60 persons (ids 1..60 in person records 1..60): 7 per city, 4 of them
//     outside every force (two unaffiliated, one captive, one not yet
//     appeared), with abilities, personalities, relations, posts, policies
//     and doctrines;
//   - 12 personalities, 5 posts, 4 ranks, 4 kingdoms, 6 doctrines, 5
//     policies, 10 items (6 held by persons);
//   - the calendar at kStartYear, month 1, day 1, hour 0.
// Army units and troops exist only in saves, so the scenario has none;
// AddDemoArmyUnits puts a few in the field of a loaded world.

#include <array>
#include <cstdint>

class CGorvData;

namespace demodata {

inline constexpr int kSeaBorder = 10;
inline constexpr int kAreaColumns = 6;
inline constexpr int kAreaRows = 5;
inline constexpr int kAreaCount = kAreaColumns * kAreaRows;
inline constexpr int kCityCount = 8;
inline constexpr int kGateCount = 3;
inline constexpr int kForceCount = 4;
inline constexpr int kDistrictCount = 5;
inline constexpr int kRegionCount = 3;
inline constexpr int kStateCount = 6;
inline constexpr int kPersonsPerCity = 7;
inline constexpr int kPersonCount = 60;
inline constexpr int kItemCount = 10;
inline constexpr int kHeldItemCount = 6;
inline constexpr int kPersonalityCount = 12;
inline constexpr int kPostCount = 5;
inline constexpr int kRankCount = 4;
inline constexpr int kKingdomCount = 4;
inline constexpr int kDoctrineCount = 6;
inline constexpr int kPolicyCount = 5;
inline constexpr int kStartYear = 200;

// Terrain ids painted on the map.
namespace terrain {
inline constexpr int kPlain = 1;
inline constexpr int kWood = 2;
inline constexpr int kHill = 3;
inline constexpr int kMountain = 4;
inline constexpr int kSea = 5;
// The terrain of passes: a gate's own hexes are the ring of this terrain
// around it.
inline constexpr int kPass = 17;
} // namespace terrain

// Facility ids of the map objects.
inline constexpr int kCastleFacility = 1;
inline constexpr int kGateFacility = 2;

// The area (1..30) each city (index city - 1) and gate (gate - 1) stands in.
inline constexpr std::array<int, kCityCount> kCityAreas = {2, 5, 13, 15, 18, 26, 28, 30};
inline constexpr std::array<int, kGateCount> kGateAreas = {10, 22, 19};
// The district of each city and the force of each district (index - 1).
inline constexpr std::array<int, kCityCount> kCityDistricts = {1, 3, 1, 2, 3, 4, 4, 5};
inline constexpr std::array<int, kDistrictCount> kDistrictForces = {1, 1, 2, 3, 4};
// The state of each city and the region of each state.
inline constexpr std::array<int, kCityCount> kCityStates = {1, 3, 2, 2, 4, 5, 5, 6};
inline constexpr std::array<int, kStateCount> kStateRegions = {1, 1, 2, 2, 3, 3};

// The hex of column x, row y.
constexpr int HexAt(int nColumn, int nRow)
{
    return nRow * 220 + nColumn;
}
// The area (1..30) of a hex, 0 for the sea border.
int AreaOfHex(int nHexId);
// The centre hex of area 1..30.
int AreaCentreHex(int nAreaId);
// The city (1..8) the area belongs to: the nearest city by block distance,
// the lower city id on a tie.
int HomeCityOfArea(int nAreaId);
// Person ids of the rulers of forces 1..4, and the first person (the
// governor) of city 1..8.
int RulerOfForce(int nForceId);
constexpr int GovernorOfCity(int nCityId)
{
    return nCityId >= 1 && nCityId <= kCityCount ? (nCityId - 1) * kPersonsPerCity + 1 : 0;
}
// The city whose persons a person id 1..56 belongs to; 0 for the others.
int CityOfPerson(int nPersonId);

// Fills the root's pools with the demo world: resets the world, writes every
// record, then runs the world's rebuild for a new game (person id table,
// foothold list). False, with nothing written, when the root's pools are not
// built.
bool BuildDemoWorld(CGorvData& root);

// The army units that AddDemoArmyUnits puts in the field: unit id, leader
// (a serving officer, never a ruler or a governor), the city whose area the
// unit stands in (the first of a city on the hex east of the area's centre,
// the second on the hex west of it), its troops (0: none) and soldiers.
struct SDemoArmyUnit {
    int m_nUnitId;
    int m_nLeader;
    int m_nCity;
    int m_nTroopsId;
    int m_nSoldiers;
};
inline constexpr int kArmyUnitCount = 3;
inline constexpr std::array<SDemoArmyUnit, kArmyUnitCount> kDemoArmyUnits = {{
    {1, GovernorOfCity(1) + 1, 1, 1, 1200},
    {2, GovernorOfCity(1) + 2, 1, 1, 800},
    {3, GovernorOfCity(2) + 1, 2, 0, 1500},
}};
inline constexpr int kDemoTroopsId = 1;

// Puts the army units above in the field of the demo world in root (built or
// loaded from its scenario): each unit with its leader, soldiers, morale,
// stocks and position, its leader standing in it; troops 1 groups the first
// two and has its waypoint on their city. Then runs the rebuild of a loaded
// save so the world lists hold the units. False, with nothing written, when
// the root's pools are not built.
bool AddDemoArmyUnits(CGorvData& root);

} // namespace demodata
