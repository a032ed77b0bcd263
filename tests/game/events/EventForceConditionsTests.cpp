#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/services/messages/MessageParams.h"
#include "tests/support/EventHandlerTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using worldbuild::HexIdAt;

namespace {

enum : std::int32_t {
    kCityCount = 20,
    kStateCount = 21,
    kRegionCityCount = 22,
    kSoldierCount = 23,
    kRank = 24,
    kAlliance = 25,
    kFriendshipDegree = 26,
    kNeighbor = 27,
    kIllnessCount = 28,
    kLifespanCount = 29,
    kKingdom = 30,
    kDoctrine = 31,
    kTargetByBlood = 34,
    kStrategist = 35,
    kUserForce = 36,
    kForcesCityCount = 37,
    kCityCountInState = 38,
    kPersonCount = 39,
    kLordFootholdSecurity = 42,
    kGovernmentPersonExist = 43,
    kTargetByObstacle = 46,
    kTargetByHokubatsu = 47,
    kTargetByLord = 242,
    kTargetByPersonBelongs = 243,
    kHexShare = 255,
};

class EventForceConditionsTest : public worldbuild::CEventHandlerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CEventHandlerTest::SetUp());
        for (const int nForce : {3, 4, 5}) m_world.Force(nForce);
        m_world.SetPlayerForce(3);
    }
    CForceData* Force(int n) const { return Root().GetForce(n); }
    int Ruler(int nForce) { return m_world.Force(nForce).RulerId(); }
    CForceData* Target(int n) const { return m_work.GetSlot<CForceData>(CEventWorkState::TargetForceSlot(n)); }
    // City n of a force on its own hex; with a neighbour foothold.
    CCityData& OwnCity(int nCity, int nForce, int nNeighbour = 0)
    {
        CCityData& city = m_world.City(nCity, nForce, HexIdAt(2 * nCity, 20));
        if (nNeighbour != 0) city.SetNeighbour(0, nNeighbour);
        return city;
    }
};

TEST_F(EventForceConditionsTest, CountsOfAForce)
{
    OwnCity(1, 3).SetSoldiers(700);
    OwnCity(2, 3).SetSoldiers(300);
    OwnCity(3, 4);
    Root().GetCity(1)->SetStateId(2);
    Root().GetCity(2)->SetStateId(2);
    Root().GetCity(3)->SetStateId(4);
    Root().GetState(2)->SetName("s2");
    Root().GetState(2)->SetRegionId(1);
    Root().GetState(4)->SetName("s4");
    Root().GetState(4)->SetRegionId(1);
    m_world.Person(300, 300, person_status::kOfficer, 3).SetIllness(2);
    m_world.Person(301, 301, person_status::kOfficer, 3).SetLifespanEndYear(210);
    m_world.World().SetCurrentDate({210, 1, 1, 0});
    const int r3 = Ruler(3);
    const int r4 = Ruler(4);
    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        std::int32_t m_nAnswer;
    };
    const Case cases[] = {
        {kCityCount, {r3, 2, 2}, 1},
        {kCityCount, {r3, 3, 2}, 0},
        // An invalid force answers 0, whatever the comparison.
        {kCityCount, {9999, 5, 1}, 0},
        // ...but owns no state: the count 0 is compared.
        {kStateCount, {9999, 2, 0}, 1},
        {kStateCount, {r3, 2, 1}, 1},
        {kStateCount, {r4, 2, 1}, 1},
        {kRegionCityCount, {r3, 2, 2, 1}, 1},
        {kRegionCityCount, {r4, 2, 1, 1}, 1},
        {kRegionCityCount, {r4, 2, 0, 2}, 1},
        {kSoldierCount, {r3, 2, 1000}, 1},
        {kIllnessCount, {r3, 2, 1}, 1},
        // Persons whose life span has not passed: the officer of 210 only.
        {kLifespanCount, {r3, 2, 1}, 1},
        // The ruler and the two officers.
        {kPersonCount, {r3, 2, 3}, 1},
        {kPersonCount, {9999, 2, 0}, 0},
        {kForcesCityCount, {r3, 2, r4, 2}, 1},
        {kForcesCityCount, {r3, 3, r4, 1}, 1},
        {kForcesCityCount, {r3, 2, 9999, 0}, 0},
        {kCityCountInState, {r3, 2, 2, 2}, 1},
        {kCityCountInState, {r3, 2, 0, 4}, 1},
        // State 0 and states beyond 22 (read as 0) are not valid.
        {kCityCountInState, {r3, 2, 0, 30}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.m_nOpcode, c.m_args), c.m_nAnswer) << c.m_nOpcode << " " << c.m_args[0] << " " << c.m_args[2];
}

TEST_F(EventForceConditionsTest, RankExpiresOnceTheForceHasRisenPastIt)
{
    Force(3)->SetRankId(2);
    struct Case {
        std::int32_t m_nOperator;
        std::int32_t m_nRank;
        std::int32_t m_nAnswer;
        bool m_bExpired;
    };
    const Case cases[] = {
        {2, 3, 0, true},  // equal to a rank below the one held
        {2, 2, 1, false}, {2, 1, 0, false}, {3, 2, 0, true}, {3, 3, 0, true},
        {3, 1, 1, false}, {5, 3, 1, false}, {1, 1, 1, false},
    };
    for (const Case& c : cases) {
        ClearExpired();
        EXPECT_EQ(Run(kRank, {Ruler(3), c.m_nOperator, c.m_nRank}), c.m_nAnswer) << c.m_nOperator << c.m_nRank;
        EXPECT_EQ(Expired(), c.m_bExpired) << c.m_nOperator << c.m_nRank;
    }
    // Not equal to rank 1 cannot change once the force holds rank 1.
    Force(3)->SetRankId(1);
    ClearExpired();
    EXPECT_EQ(Run(kRank, {Ruler(3), 1, 1}), 0);
    EXPECT_TRUE(Expired());
}

TEST_F(EventForceConditionsTest, RelationsOfTwoForces)
{
    m_world.Force(3).Alliance(4, 12).Relation(4, 55).Relation(5, 0);
    OwnCity(1, 3);
    OwnCity(2, 4, 1);
    const int r3 = Ruler(3);
    const int r4 = Ruler(4);
    const int r5 = Ruler(5);
    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        std::int32_t m_nAnswer;
    };
    const Case cases[] = {
        {kAlliance, {r3, 1, r4}, 1},
        {kAlliance, {r3, 0, r5}, 1},
        // An invalid force is allied with nobody.
        {kAlliance, {9999, 0, r4}, 1},
        {kAlliance, {9999, 1, r4}, 0},
        // Level 3 (values 50..69) is level number 4 of the script.
        {kFriendshipDegree, {r3, r4, 2, 4}, 1},
        {kFriendshipDegree, {r3, r4, 2, 3}, 0},
        // A level number of 0 or below compares with 255: every level is below.
        {kFriendshipDegree, {r3, r4, 5, 0}, 1},
        {kFriendshipDegree, {r3, r5, 5, -2}, 1},
        {kFriendshipDegree, {r3, r5, 2, 0}, 0},
        {kNeighbor, {r4, 1, r3}, 1},
        {kNeighbor, {r4, 0, r5}, 1},
        {kNeighbor, {r5, 1, r3}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.m_nOpcode, c.m_args), c.m_nAnswer) << c.m_nOpcode << " " << c.m_args[1] << " " << c.m_args[3 % c.m_args.size()];
}

TEST_F(EventForceConditionsTest, KingdomDoctrineOfficersAndThePlayer)
{
    m_world.Force(3).Kingdom(7);
    Root().GetDoctrine(3)->SetName("d");
    Root().FindPerson(Ruler(3))->SetDoctrineId(3);
    m_world.Person(300, 300, person_status::kOfficer, 3);
    Force(3)->SetStrategist(300);
    Force(3)->SetGroupPerson(1, 0, 300);
    CCityData& home = OwnCity(1, 3);
    CAreaData& area = m_world.Area(7, 1, home.GetHexId());
    area.SetByteA(60);
    Root().FindPerson(Ruler(3))->SetHomeFoothold(worldbuild::kHomeCity, 1);
    const int r3 = Ruler(3);
    const int r4 = Ruler(4);
    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        std::int32_t m_nAnswer;
    };
    const Case cases[] = {
        {kKingdom, {r3, 7, 1}, 1},
        {kKingdom, {r3, 8, 0}, 1},
        {kKingdom, {9999, 8, 0}, 0},
        {kDoctrine, {r3, 3}, 1},
        {kDoctrine, {r4, 0}, 1}, // no doctrine reads 0
        {kDoctrine, {9999, 0}, 0},
        {kStrategist, {r3, 300, 1}, 1},
        {kStrategist, {r3, r3, 0}, 1},
        {kStrategist, {r3, 9999, 0}, 0},
        {kGovernmentPersonExist, {r3, 2, 1}, 1},
        {kGovernmentPersonExist, {r3, 1, 0}, 1},
        {kGovernmentPersonExist, {r3, 6, 0}, 0},
        {kGovernmentPersonExist, {r3, 0, 0}, 0},
        {kUserForce, {2, r3}, 1},
        {kUserForce, {1, r3}, 0},
        {kUserForce, {1, r4}, 1},
        // On or after: 1 >= anything the test can give.
        {kUserForce, {4, r4}, 1},
        {kUserForce, {4, 9999}, 0},
        {kLordFootholdSecurity, {r3, 2, 60}, 1},
        {kLordFootholdSecurity, {r4, 2, 0}, 0}, // no home foothold
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.m_nOpcode, c.m_args), c.m_nAnswer) << c.m_nOpcode << " " << c.m_args[0] << " " << c.m_args[1];
}

TEST_F(EventForceConditionsTest, TargetByBloodNeedsExactlyOneForceOfTheLine)
{
    m_world.Person(300, 300, person_status::kUnaffiliated, 0);
    Root().FindPerson(Ruler(4))->SetFamilyId(300);
    EXPECT_EQ(Run(kTargetByBlood, {300, 2}), 1);
    EXPECT_EQ(Target(2), Force(4));

    // Two forces of the line: no answer, nothing stored.
    Root().FindPerson(Ruler(5))->SetFamilyId(300);
    EXPECT_EQ(Run(kTargetByBlood, {300, 3}), 0);
    EXPECT_EQ(Target(3), nullptr);
    EXPECT_EQ(Run(kTargetByBlood, {9999, 1}), 0);
}

TEST_F(EventForceConditionsTest, TargetByLordAndByPersonBelongs)
{
    m_world.Person(300, 300, person_status::kOfficer, 5);
    EXPECT_EQ(Run(kTargetByLord, {Ruler(4), 1}), 1);
    EXPECT_EQ(Target(1), Force(4));
    // A target number outside 1..4 stores nothing but still answers.
    EXPECT_EQ(Run(kTargetByLord, {Ruler(5), 0}), 1);
    for (int n = 1; n <= 4; ++n) EXPECT_NE(Target(n), Force(5)) << n;
    EXPECT_EQ(Run(kTargetByLord, {300, 2}), 0); // rules no force
    EXPECT_EQ(Run(kTargetByPersonBelongs, {300, 4}), 1);
    EXPECT_EQ(Target(4), Force(5));
    m_world.Person(301, 301, person_status::kUnaffiliated, 0);
    EXPECT_EQ(Run(kTargetByPersonBelongs, {301, 3}), 0);
    EXPECT_EQ(Target(3), nullptr);
}

TEST_F(EventForceConditionsTest, HokubatsuTargetsTheFirstListedForceThatQualifies)
{
    // Force 3 holds one city; forces 4 and 5 hold two each, rank 1, and
    // border it.
    OwnCity(1, 3);
    OwnCity(2, 4, 1);
    OwnCity(3, 4);
    OwnCity(4, 5, 1);
    OwnCity(5, 5);
    Force(4)->SetRankId(1);
    Force(5)->SetRankId(1);
    m_world.World().SetListedForces(std::vector<CForceData*>{Force(3), Force(5), Force(4)});
    EXPECT_EQ(Run(kTargetByHokubatsu, {Ruler(3), 1}), 1);
    EXPECT_EQ(Target(1), Force(5));

    // None of them listed: nothing.
    m_world.World().SetListedForces(std::vector<CForceData*>{Force(3)});
    EXPECT_EQ(Run(kTargetByHokubatsu, {Ruler(3), 2}), 0);
    EXPECT_EQ(Target(2), nullptr);

    // A valid city 6 must be held by the target: only force 4 is left.
    OwnCity(6, 4);
    EXPECT_EQ(Run(kTargetByHokubatsu, {Ruler(3), 2}), 1);
    EXPECT_EQ(Target(2), Force(4));
    // Allies and friends are no targets.
    m_world.Force(4).Alliance(3, 6);
    EXPECT_EQ(Run(kTargetByHokubatsu, {Ruler(3), 3}), 0);
    EXPECT_EQ(Run(kTargetByHokubatsu, {Ruler(3), 5}), 0); // target number outside 1..4
}

TEST_F(EventForceConditionsTest, ObstacleTargetsAHostileNeighbourOfFiveCities)
{
    OwnCity(1, 3);
    OwnCity(2, 4, 1);
    for (int nCity = 3; nCity <= 5; ++nCity) OwnCity(nCity, 4);
    EXPECT_EQ(Run(kTargetByObstacle, {Ruler(3), 1}), 0); // four cities
    OwnCity(6, 4);
    EXPECT_EQ(Run(kTargetByObstacle, {Ruler(3), 1}), 1);
    EXPECT_EQ(Target(1), Force(4));
    // Relation level 3 towards the force is too friendly.
    m_world.Force(4).Relation(3, 50);
    EXPECT_EQ(Run(kTargetByObstacle, {Ruler(3), 2}), 0);
}

TEST_F(EventForceConditionsTest, HexShareCountsTheHexesOfShareTerrain)
{
    // Eight hexes of a terrain that counts, one of them force 3's: 12.5 %.
    m_world.Terrain(2, 100).SetMapShareWord(1);
    for (int n = 0; n < 8; ++n) Hex(HexIdAt(40 + n, 40)).SetTerrainId(2);
    Hex(HexIdAt(40, 40)).SetForceId(3);
    Hex(HexIdAt(60, 60)).SetForceId(3); // terrain that does not count
    struct Case {
        std::int32_t m_nOperator;
        std::int32_t m_nShare;
        std::int32_t m_nAnswer;
    };
    const Case cases[] = {
        {4, 125, 1}, {2, 125, 1}, {3, 125, 0}, {4, 126, 0}, {5, 126, 1}, {6, 124, 0}, {1, 125, 0}, {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(kHexShare, {Ruler(3), c.m_nOperator, c.m_nShare}), c.m_nAnswer) << c.m_nOperator << c.m_nShare;
    EXPECT_EQ(Run(kHexShare, {9999, 6, 1000}), 0);
    // Without a counted hex the share is 0.
    m_world.Terrain(2, 100).SetMapShareWord(0);
    EXPECT_EQ(Run(kHexShare, {Ruler(3), 2, 0}), 1);
}

TEST_F(EventForceConditionsTest, DescriptionsNameTheirPieces)
{
    Root().GetRegion(2)->SetName("rg");
    Root().GetState(4)->SetName("st");
    const int r3 = Ruler(3);
    const std::string force3(Force(3)->GetName());
    ClearMessageParams();
    auto call = DescribeCall(kCityCount, {r3, 4, 7});
    EXPECT_EQ(call.m_nId, 31963);
    EXPECT_EQ(call.m_strings[0], "<D1271>");
    EXPECT_EQ(call.m_strings[1], force3);
    EXPECT_EQ(call.m_numbers[0], 7);

    call = DescribeCall(kRegionCityCount, {-5, 2, 3, 2});
    EXPECT_EQ(call.m_nId, 31965);
    EXPECT_EQ(call.m_strings[1], "rg");
    EXPECT_EQ(call.m_strings[2], "<D1280>");

    call = DescribeCall(kRank, {r3, 3, 4});
    EXPECT_EQ(call.m_nId, 31967);
    EXPECT_EQ(call.m_strings[0], "<D1278>");

    call = DescribeCall(kFriendshipDegree, {r3, -2, 5, 2});
    EXPECT_EQ(call.m_nId, 31969);
    EXPECT_EQ(call.m_strings[1], "<B258>"); // relation level name 257 + (A3 - 1)
    EXPECT_EQ(call.m_strings[3], "<D1283>");
    EXPECT_EQ(DescribeCall(kFriendshipDegree, {r3, -2, 5, 0}).m_strings[1], "");

    call = DescribeCall(kGovernmentPersonExist, {r3, 5, 1});
    EXPECT_EQ(call.m_nId, 31986);
    EXPECT_EQ(call.m_strings[0], "<B301>");
    EXPECT_EQ(call.m_strings[1], "<D1267>");

    call = DescribeCall(kCityCountInState, {r3, 1, 2, 4});
    EXPECT_EQ(call.m_strings[1], "st");

    call = DescribeCall(kPersonCount, {r3, 6, 2});
    EXPECT_EQ(call.m_forces[0], 3);

    call = DescribeCall(kTargetByLord, {r3, 3});
    EXPECT_EQ(call.m_nId, 32040);
    EXPECT_EQ(call.m_persons[0], r3);
    EXPECT_EQ(call.m_strings[0], "<D1282>");

    call = DescribeCall(kHexShare, {r3, 4, 125});
    EXPECT_EQ(call.m_nId, 32048);
    EXPECT_EQ(call.m_strings[2], "12.5");
    EXPECT_EQ(DescribeCall(kHexShare, {r3, 4, -5}).m_strings[2], "-0.5");
}

} // namespace
