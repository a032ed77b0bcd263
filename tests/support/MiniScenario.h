#pragma once
// A small complete world for the tests and benchmarks that run the game's
// calendar: three forces with rulers and districts, cities with areas and
// a gate, persons of every status (rulers, a district head, governors,
// officers, a free person, a captive, one yet to appear, an undiscovered
// one), two hostile army units marching on each other, the date (the last
// turn of a year, so the first turn phase is a new-year turn) and the
// world's seed value. No force is the player's.
//
//   CWorldBuilder world;  world.Start();
//   BuildMiniScenario(world);
//   ... run the loop ...
//   const auto state = SnapshotWorldState(world.Root());
//
// The snapshot lists, one line each, what the loop changes (the date and
// counters, the global random seed, every person's status and place, every
// army unit's hex, soldiers, morale and order, every city's scale and
// district, the owners of the hexes), so two runs compare line by line.

#include "tests/support/WorldBuilder.h"

#include <string>
#include <vector>

namespace worldbuild {

struct SMiniScenario {
    static constexpr int kForceA = 3;
    static constexpr int kForceB = 5;
    static constexpr int kForceC = 7;
    // Force A's second district, headed by kDistrictHeadId.
    static constexpr int kSecondDistrict = 8;
    static constexpr int kDistrictHeadId = 201;
    static constexpr int kGovernorId = 202;
    static constexpr int kOfficerId = 203;
    static constexpr int kFreeId = 206;
    static constexpr int kCaptiveId = 207;
    static constexpr int kNotAppearedId = 208;
    static constexpr int kUndiscoveredId = 209;
    static constexpr int kUnitA = 1;
    static constexpr int kUnitB = 2;
    static constexpr int kSeedValue = 12345;
    static constexpr int kYear = 200;
};

void BuildMiniScenario(CWorldBuilder& world);
std::vector<std::string> SnapshotWorldState(CGorvData& root);

} // namespace worldbuild
