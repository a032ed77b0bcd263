#pragma once
// Two forces meeting at a gate, for the rules of footholds changing hands,
// districts, captures and eliminations:
//
//   column  20        30          40        50        60     (row 20)
//           city 1    city 2      gate 1    city 5    city 6
//           area 1    area 2      area 3    area 5    area 6
//           west, district 3 (main) | district 13 | east, district 4 (main)
//
// West (force 3): ruler 1003 in city 1; district 13 holds city 2 under its
// head 310 (with officer 311); officer 312 serves in city 1. The gate's
// area 3 is a home area of city 2 and belongs to the west. East (force 4):
// ruler 1004 in city 6; governor 410 and officer 411 stand in city 5.
// Every area covers the 9 x 9 hexes around its centre, owned by its force;
// city hexes are of terrain 15, the gate's of terrain 17. The roads run
// 1 - 2 - gate - 5 - 6. Each foothold's
// hex list holds its own hex; every foothold stands at full endurance with
// 5000 soldiers.

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "tests/support/WorldBuilder.h"

namespace worldbuild {

struct SBorderScenario {
    static constexpr int kWest = 3;
    static constexpr int kEast = 4;
    static constexpr int kWestSecondDistrict = 13;
    static constexpr int kWestCity = 1;
    static constexpr int kWestBorderCity = 2;
    static constexpr int kEastBorderCity = 5;
    static constexpr int kEastCity = 6;
    static constexpr int kGateNumber = 1;
    static constexpr int kGateFoothold = 52;
    static constexpr int kGateArea = 3;
    static constexpr int kRow = 20;
    static constexpr int kWestHead = 310;
    static constexpr int kWestOfficer = 311;
    static constexpr int kWestRulerOfficer = 312;
    static constexpr int kEastGovernor = 410;
    static constexpr int kEastOfficer = 411;
    static constexpr int kCityTerrain = 15;
    static constexpr int kGateTerrain = 17;

    static constexpr int ColumnOf(int nArea)
    {
        return nArea == kGateArea ? 40 : (nArea <= 2 ? 10 + 10 * nArea : 50 + 10 * (nArea - 5));
    }
    static constexpr int CentreOf(int nArea) { return HexIdAt(ColumnOf(nArea), kRow); }

    static void Build(CWorldBuilder& world)
    {
        world.Terrain(kCityTerrain, kDefaultMoveCost);
        world.Terrain(kGateTerrain, kDefaultMoveCost);
        world.Force(kWest);
        world.Force(kEast);
        CDistrictData& second = *world.Root().GetDistrict(kWestSecondDistrict);
        second.SetForceId(kWest);
        second.SetKind(2);
        second.SetHead(kWestHead);
        world.Root().AddDistrict(&second);

        const int owners[] = {0, kWest, kWest, kWest, 0, kEast, kEast};
        for (const int nArea : {1, 2, 3, 5, 6}) {
            for (int dc = -4; dc <= 4; ++dc) {
                for (int dr = -4; dr <= 4; ++dr) {
                    CHexData& hex = world.Hex(HexIdAt(ColumnOf(nArea) + dc, kRow + dr));
                    hex.SetAreaId(nArea);
                    hex.SetForceId(owners[nArea]);
                }
            }
        }
        City(world, kWestCity, kWest, 1);
        City(world, kWestBorderCity, kWestSecondDistrict, 2);
        City(world, kEastBorderCity, kEast, 5);
        City(world, kEastCity, kEast, 6);
        world.Hex(CentreOf(kGateArea)).SetTerrainId(kGateTerrain);
        CGateData& gate = world.Gate(kGateNumber, CentreOf(kGateArea));
        CAreaData& gateArea = world.Area(kGateArea, kWestBorderCity, CentreOf(kGateArea));
        (void)gateArea;
        gate.SetMaxDurability(4000);
        Stand(world, gate);
        // The roads: 1 - 2 - gate - 5 - 6.
        const int roads[][2] = {{kWestCity, kWestBorderCity},
                                {kWestBorderCity, kGateFoothold},
                                {kGateFoothold, kEastBorderCity},
                                {kEastBorderCity, kEastCity}};
        for (const auto& road : roads) {
            Link(world, road[0], road[1]);
            Link(world, road[1], road[0]);
        }

        Person(world, 1000 + kWest, person_status::kRuler, kWest, kWestCity);
        Person(world, kWestHead, person_status::kDistrictHead, kWestSecondDistrict, kWestBorderCity);
        Person(world, kWestOfficer, person_status::kOfficer, kWestSecondDistrict, kWestBorderCity);
        Person(world, kWestRulerOfficer, person_status::kOfficer, kWest, kWestCity);
        Person(world, 1000 + kEast, person_status::kRuler, kEast, kEastCity);
        Person(world, kEastGovernor, person_status::kGovernor, kEast, kEastBorderCity);
        Person(world, kEastOfficer, person_status::kOfficer, kEast, kEastBorderCity);
        world.Root().GetCity(kEastBorderCity)->SetGovernorId(kEastGovernor);
        world.Root().BuildPersonIdTable();
    }

    // A serving person (record = person id) at home and standing in the city.
    static CPersonData& Person(CWorldBuilder& world, int nId, int nStatus, int nDistrict, int nCity)
    {
        CPersonData& person = world.Person(nId, nId, nStatus, nDistrict);
        person.SetHomeFoothold(kHomeCity, nCity);
        person.SetLocation(kHomeCity, nCity);
        return person;
    }

private:
    static void Link(CWorldBuilder& world, int nFrom, int nTo)
    {
        CFootholdData& from = *world.Root().FindFoothold(nFrom);
        for (int nSlot = 0; nSlot < CFootholdData::kNeighbourCount; ++nSlot) {
            if (from.GetNeighbour(nSlot) != 0) continue;
            from.SetNeighbour(nSlot, nTo);
            return;
        }
    }
    static void City(CWorldBuilder& world, int nCity, int nDistrict, int nArea)
    {
        world.Hex(CentreOf(nArea)).SetTerrainId(kCityTerrain);
        CCityData& city = world.City(nCity, nDistrict, CentreOf(nArea));
        world.Area(nArea, nCity, CentreOf(nArea));
        Stand(world, city);
    }
    static void Stand(CWorldBuilder& world, CFootholdData& foothold)
    {
        CHexData& hex = world.Hex(foothold.GetHexId());
        foothold.GetHexList().ClearSharedList();
        foothold.GetHexList().AppendToSharedList(&hex);
        foothold.GetObject()->SetForceId(foothold.GetForceId());
        foothold.SetMapObjectValue(foothold.GetDurabilityCap());
        foothold.SetSoldiers(5000);
    }
};

} // namespace worldbuild
