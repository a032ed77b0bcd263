#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "tests/support/EventActionTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using worldbuild::HexIdAt;

namespace {

enum : std::int32_t {
    kSetFriendship = 184,
    kAddFriendship = 185,
    kDestroyAlliance = 187,
    kSetSecurity = 193,
    kChangeSecurity = 194,
    kSetFarm = 195,
    kChangeFarm = 196,
    kSetCommerce = 197,
    kChangeCommerce = 198,
    kSetSoldierDevelopment = 199,
    kChangeSoldierDevelopment = 200,
    kChangeAreaForce = 201,
    kRemoveAreaOfficer = 202,
    kChangeSoldiers = 209,
    kChangeMorale = 210,
    kChangeUnitMorale = 211,
    kChangeCityForce = 212,
    kMakeBlankCity = 213,
    kAddLoyalty = 232,
    kSetLoyalty = 233,
    kJoinForce = 234,
    kMoveToFoothold = 235,
    kBanEmployment = 236,
    kDie = 237,
    kRelease = 238,
};

class EventListWideActionsTest : public worldbuild::CEventActionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CEventActionTest::SetUp());
        m_world.Area(10, 1, HexIdAt(10, 12));
        m_world.Area(11, 2, HexIdAt(20, 12));
    }
    CAreaData& Area(int nId) const { return *Root().GetArea(nId); }
};

TEST_F(EventListWideActionsTest, FriendshipOfListedForcesSkipsTheReferenceAndClamps)
{
    Force(3).SetFriendshipValue(4, 50);
    Force(3).SetFriendshipValue(5, 50);
    ListForces({3, 4, 5});
    EXPECT_EQ(Run(kSetFriendship, {Ruler(3), 300}), 1);
    EXPECT_EQ(Force(3).GetRelation(4), 200);
    EXPECT_EQ(Force(4).GetRelation(3), 200);
    EXPECT_EQ(Force(5).GetRelation(3), 200);
    EXPECT_EQ(Force(3).GetRelation(3), 0) << "the reference's own entry";

    EXPECT_EQ(Run(kAddFriendship, {Ruler(3), -150}), 1);
    EXPECT_EQ(Force(3).GetRelation(4), 50);
    EXPECT_EQ(Force(5).GetRelation(3), 50);
    EXPECT_EQ(Force(3).GetRelation(3), 0);
    EXPECT_EQ(Run(kAddFriendship, {Ruler(3), -80}), 1);
    EXPECT_EQ(Force(4).GetRelation(3), 0);

    // An invalid reference force changes nothing.
    EXPECT_EQ(Run(kSetFriendship, {9999, 120}), 1);
    EXPECT_EQ(Run(kAddFriendship, {9999, 120}), 1);
    EXPECT_EQ(Force(4).GetRelation(3), 0);
}

TEST_F(EventListWideActionsTest, AlliancesWithTheReferenceEnd)
{
    Force(3).SetAllianceValue(4, 12);
    Force(4).SetAllianceValue(5, 6);
    ListForces({4, 5});
    EXPECT_EQ(Run(kDestroyAlliance, {9999}), 1);
    EXPECT_EQ(Force(4).GetAlliance(3), 12);
    EXPECT_EQ(Run(kDestroyAlliance, {Ruler(3)}), 1);
    EXPECT_EQ(Force(4).GetAlliance(3), 0);
    EXPECT_EQ(Force(3).GetAlliance(4), 0);
    EXPECT_EQ(Force(4).GetAlliance(5), 6) << "an alliance with another force stays";
}

TEST_F(EventListWideActionsTest, AreaValuesBySetAndChangeModes)
{
    using Getter = std::function<int(const CAreaData&)>;
    const Getter security = [](const CAreaData& a) { return a.GetPublicOrder(); };
    const Getter commerce = [](const CAreaData& a) { return a.GetValue1(); };
    const Getter farm = [](const CAreaData& a) { return a.GetValue2(); };
    const Getter soldiers = [](const CAreaData& a) { return a.GetValue3(); };
    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        Getter m_get;
        int m_nExpected;
        const char* m_pszWhy;
    };
    // Every area starts at security 50 and development 500.
    const Case cases[] = {
        {kSetSecurity, {80}, security, 80, "set"},
        {kSetSecurity, {150}, security, 100, "set above the range"},
        {kChangeSecurity, {2, 70}, security, 100, "add stops at 100"},
        {kChangeSecurity, {3, 70}, security, 0, "subtract stops at 0"},
        {kChangeSecurity, {4, 70}, security, 50, "mode 4 keeps the value"},
        {kChangeSecurity, {1, 30}, security, 30, "mode 1 sets"},
        {kSetFarm, {0}, farm, 1, "setting 0 gives 1"},
        {kSetFarm, {-5}, farm, 1, "setting below 0 gives 1"},
        {kSetFarm, {5000}, farm, 1000, "set above the cap"},
        {kChangeFarm, {1, 0}, farm, 0, "a change may reach 0"},
        {kChangeFarm, {2, INT_MAX}, farm, 1000, "a huge amount stops at the cap"},
        {kChangeFarm, {3, INT_MAX}, farm, 0, "a huge subtraction stops at 0"},
        {kSetCommerce, {0}, commerce, 1, "setting 0 gives 1"},
        {kChangeCommerce, {2, 100}, commerce, 600, "add"},
        {kSetSoldierDevelopment, {700}, soldiers, 700, "set"},
        {kChangeSoldierDevelopment, {3, 600}, soldiers, 0, "subtract"},
        {kChangeSoldierDevelopment, {9, 600}, soldiers, 500, "another mode keeps"},
    };
    for (const Case& c : cases) {
        for (const int nArea : {10, 11}) {
            Area(nArea).SetPublicOrder(50);
            Area(nArea).SetValue1(500);
            Area(nArea).SetValue2(500);
            Area(nArea).SetValue3(500);
        }
        ListAreas({10, 11});
        EXPECT_EQ(Run(c.m_nOpcode, c.m_args), 1) << c.m_pszWhy;
        EXPECT_EQ(c.m_get(Area(10)), c.m_nExpected) << c.m_pszWhy;
        EXPECT_EQ(c.m_get(Area(11)), c.m_nExpected) << c.m_pszWhy;
    }
}

TEST_F(EventListWideActionsTest, AreaHexesGoToTheForceAndOfficersLeave)
{
    m_world.Paint(12, 14, {"aa", "ab"}, {{'a', {worldbuild::kDefaultTerrain, 3, 10}},
                                          {'b', {worldbuild::kDefaultTerrain, 3, 11}}});
    ListAreas({10});
    EXPECT_EQ(Run(kChangeAreaForce, {9999}), 1);
    EXPECT_EQ(m_world.OwnerPicture(12, 14, 2, 2), (std::vector<std::string>{"33", "33"}));
    EXPECT_EQ(Run(kChangeAreaForce, {Ruler(5)}), 1);
    EXPECT_EQ(m_world.OwnerPicture(12, 14, 2, 2), (std::vector<std::string>{"55", "53"}))
        << "only the hexes of the listed area";

    Area(10).SetPerson(Ruler(3));
    Area(11).SetPerson(Ruler(4));
    EXPECT_EQ(Run(kRemoveAreaOfficer, {}), 1);
    EXPECT_EQ(Area(10).GetPerson(), 0);
    EXPECT_EQ(Area(11).GetPerson(), Ruler(4));
}

TEST_F(EventListWideActionsTest, CitySoldiersAndMoraleStopAtTheirCaps)
{
    for (const int nCity : {1, 2}) {
        City(nCity).SetSoldiers(1000);
        City(nCity).SetLimitedValue(50);
    }
    ListCities({1, 2});
    EXPECT_EQ(Run(kChangeSoldiers, {2, INT_MAX}), 1);
    EXPECT_EQ(City(1).GetSoldiers(), City(1).GetSoldierCap());
    EXPECT_EQ(City(2).GetSoldiers(), City(2).GetSoldierCap());
    EXPECT_EQ(Run(kChangeSoldiers, {3, INT_MAX}), 1);
    EXPECT_EQ(City(1).GetSoldiers(), 0);
    EXPECT_EQ(Run(kChangeSoldiers, {1, 700}), 1);
    EXPECT_EQ(Run(kChangeSoldiers, {4, 5000}), 1);
    EXPECT_EQ(City(2).GetSoldiers(), 700);

    EXPECT_EQ(Run(kChangeMorale, {2, 100000}), 1);
    EXPECT_EQ(City(1).GetMorale(), static_cast<int>(City(1).GetForceLimit()));
    EXPECT_EQ(Run(kChangeMorale, {3, 20}), 1);
    EXPECT_EQ(City(2).GetMorale(), static_cast<int>(City(2).GetForceLimit()) - 20);
    EXPECT_EQ(Run(kChangeMorale, {1, -5}), 1);
    EXPECT_EQ(City(2).GetMorale(), 0);
}

TEST_F(EventListWideActionsTest, MoraleOfTheCitysArmyUnits)
{
    CArmyUnitData& home = m_world.ForceArmyUnit(1, 3, HexIdAt(11, 11), 1);
    CArmyUnitData& other = m_world.ForceArmyUnit(2, 4, HexIdAt(21, 11), 2);
    home.SetLimitedValue(40);
    other.SetLimitedValue(40);
    ListCities({1});
    EXPECT_EQ(Run(kChangeUnitMorale, {2, 25}), 1);
    EXPECT_EQ(home.GetMorale(), 65);
    EXPECT_EQ(other.GetMorale(), 40);
    EXPECT_EQ(Run(kChangeUnitMorale, {2, INT_MAX}), 1);
    EXPECT_EQ(home.GetMorale(), static_cast<int>(home.GetForceLimit()));
}

TEST_F(EventListWideActionsTest, CityOwnersChange)
{
    ListCities({2});
    EXPECT_EQ(Run(kChangeCityForce, {Ruler(3), 9999}), 1) << "an invalid person";
    EXPECT_EQ(City(2).GetForceId(), 4);
    EXPECT_EQ(Run(kChangeCityForce, {9999, Ruler(3)}), 1) << "an invalid force";
    EXPECT_EQ(City(2).GetForceId(), 4);
    EXPECT_EQ(Run(kChangeCityForce, {Ruler(3), Ruler(3)}), 1);
    EXPECT_EQ(City(2).GetForceId(), 3);

    ListCities({3});
    EXPECT_EQ(Run(kMakeBlankCity, {}), 1);
    EXPECT_EQ(City(3).GetForceId(), 0);
}

TEST_F(EventListWideActionsTest, LoyaltyStaysWithinItsRange)
{
    AddPerson(300, person_status::kOfficer, 3).SetAttachment(90);
    AddPerson(301, person_status::kOfficer, 3).SetAttachment(20);
    ListPersons({300, 301});
    EXPECT_EQ(Run(kAddLoyalty, {25}), 1);
    EXPECT_EQ(Person(300).GetAttachment(), 100);
    EXPECT_EQ(Person(301).GetAttachment(), 45);
    EXPECT_EQ(Run(kAddLoyalty, {-60}), 1);
    EXPECT_EQ(Person(300).GetAttachment(), 40);
    EXPECT_EQ(Person(301).GetAttachment(), 0) << "a negative sum stops at 0 instead of wrapping";

    struct Case {
        std::int32_t m_nValue;
        int m_nStored;
    };
    for (const Case c : {Case{70, 70}, Case{300, 100}, Case{-1, 0}, Case{0, 0}}) {
        EXPECT_EQ(Run(kSetLoyalty, {c.m_nValue}), 1);
        EXPECT_EQ(Person(300).GetAttachment(), c.m_nStored) << c.m_nValue;
        EXPECT_EQ(Person(301).GetAttachment(), c.m_nStored) << c.m_nValue;
    }
}

TEST_F(EventListWideActionsTest, EmploymentBanNamesTheBanningPerson)
{
    AddPerson(300, person_status::kUnaffiliated, 0);
    AddPerson(301, person_status::kUnaffiliated, 0);
    ListPersons({300, 301});
    EXPECT_EQ(Run(kBanEmployment, {9999, 12}), 1);
    EXPECT_EQ(Person(300).GetGrudgePersonId(), 0);
    EXPECT_EQ(Run(kBanEmployment, {Ruler(3), 12}), 1);
    EXPECT_EQ(Person(300).GetGrudgePersonId(), Ruler(3));
    EXPECT_EQ(Person(301).GetGrudgeMonths(), 12);
    EXPECT_EQ(Run(kBanEmployment, {Ruler(4), 300}), 1);
    EXPECT_EQ(Person(301).GetGrudgePersonId(), Ruler(4));
    EXPECT_EQ(Person(301).GetGrudgeMonths(), 255);
    EXPECT_EQ(Run(kBanEmployment, {Ruler(4), -3}), 1);
    EXPECT_EQ(Person(300).GetGrudgeMonths(), 0);
}

TEST_F(EventListWideActionsTest, PersonsJoinMoveLeaveAndDie)
{
    AddPerson(300, person_status::kOfficer, 5);
    Person(300).SetHomeFootholdId(1);
    ListPersons({300});
    EXPECT_EQ(Run(kJoinForce, {9999}), 1);
    EXPECT_EQ(Person(300).GetForceId(), 5);
    EXPECT_EQ(Run(kJoinForce, {Ruler(4)}), 1);
    EXPECT_EQ(Person(300).GetForceId(), 4);
    EXPECT_EQ(Person(300).GetDistrictId(), Person(Ruler(4)).GetDistrictId());

    EXPECT_EQ(Run(kMoveToFoothold, {2}), 1);
    EXPECT_EQ(Person(300).GetHomeFootholdId(), 2);

    // A released person needs a reachable city to go to.
    Hex(HexIdAt(20, 10)).SetAreaId(11);
    City(2).SetNeighbour(0, 1);
    EXPECT_EQ(Run(kRelease, {}), 1);
    EXPECT_FALSE(Person(300).IsServing());

    // Deaths in the player's force are told, with the dialogs silenced
    // only while each death runs.
    AddPerson(301, person_status::kOfficer, 3).SetHomeFootholdId(1);
    AddPerson(302, person_status::kOfficer, 3).SetHomeFootholdId(1);
    ListPersons({301, 302});
    EXPECT_EQ(Run(kDie, {}), 1);
    EXPECT_EQ(Person(301).GetStatus(), person_status::kOutOfPlay);
    EXPECT_EQ(Person(302).GetStatus(), person_status::kOutOfPlay);
    EXPECT_TRUE(m_dialogs.AnyShown());
    EXPECT_TRUE(m_dialogs.AllSilenced());
    EXPECT_FALSE(IsEventSuppressionOn());
}

TEST_F(EventListWideActionsTest, EmptyListsChangeNothing)
{
    Force(3).SetFriendshipValue(4, 50);
    City(1).SetSoldiers(1000);
    const std::vector<std::int32_t> opcodes = {
        kSetFriendship, kAddFriendship, kDestroyAlliance, kSetSecurity, kChangeSecurity, kSetFarm,
        kChangeFarm, kSetCommerce, kChangeCommerce, kSetSoldierDevelopment, kChangeSoldierDevelopment,
        kChangeAreaForce, kRemoveAreaOfficer, kChangeSoldiers, kChangeMorale, kChangeUnitMorale,
        kChangeCityForce, kMakeBlankCity, kAddLoyalty, kSetLoyalty, kJoinForce, kMoveToFoothold,
        kBanEmployment, kDie, kRelease};
    for (const std::int32_t nOpcode : opcodes)
        EXPECT_EQ(Run(nOpcode, {Ruler(3), 1, 7, 0, 0}), 1) << nOpcode;
    EXPECT_EQ(Force(3).GetRelation(4), 50);
    EXPECT_EQ(City(1).GetSoldiers(), 1000);
    EXPECT_EQ(City(1).GetForceId(), 3);
    EXPECT_EQ(Person(Ruler(3)).GetStatus(), person_status::kRuler);
    EXPECT_FALSE(m_dialogs.AnyShown());
}

} // namespace
