#include "game/data/archive/WorldData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "tests/support/EventActionTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

using worldbuild::HexIdAt;

enum : std::int32_t {
    kChangeAreaCity = 141,
    kAddMoney = 142,
    kAddFood = 143,
    kAddSoldiers = 144,
    kEndurance = 145,
    kMoveMoney = 146,
    kMoveFood = 147,
    kMoveSoldiers = 148,
    kFootholdOwner = 149,
    kGateCity = 150,
    kRemoveOfficer = 151,
    kCityLevel = 152,
    kPersonForce = 153,
    kPersonFoothold = 154,
    kEverybodyToFoothold = 155,
    kSameCity = 156,
    kWhereabouts = 157,
    kSetParam = 158,
    kChangeParam = 159,
    kLoyalty = 160,
    kDie = 162,
    kBeFree = 163,
    kSetPartner = 164,
    kClearPartner = 165,
    kItemOwner = 166,
    kRecover = 168,
    kLifeFlag = 170,
    kRedistributeGate = 251,
    kEventPersonFlag = 254,
};

class EventFootholdPersonActionsTest : public worldbuild::CEventActionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CEventActionTest::SetUp());
        m_world.Area(10, 1, HexIdAt(10, 12));
        m_world.Area(11, 2, HexIdAt(20, 12));
        // Gate 1 stands in area 12 of city 2.
        m_world.Area(12, 2, HexIdAt(40, 12));
        Hex(HexIdAt(40, 10)).SetAreaId(12);
    }
    CAreaData& Area(int nId) const { return *Root().GetArea(nId); }
    CFootholdData& Gate() const { return *Root().FindFoothold(52); }
    // An officer of force 4 at home and standing in city 2.
    CPersonData& AddOfficer(int nId)
    {
        CPersonData& person = m_world.Officer(nId, nId, 4, 2);
        person.SetLocation(static_cast<int>(ELocationType::City), 2);
        return person;
    }
};

TEST_F(EventFootholdPersonActionsTest, AreasChangeCity)
{
    EXPECT_EQ(Run(kChangeAreaCity, {10, 9999}), 1);
    EXPECT_EQ(Area(10).GetCityId(), 1);
    EXPECT_EQ(Run(kChangeAreaCity, {10, 3}), 1);
    EXPECT_EQ(Area(10).GetCityId(), 3);

    EXPECT_EQ(Run(kGateCity, {2, 9999}), 1);
    EXPECT_EQ(Area(12).GetCityId(), 2);
    EXPECT_EQ(Run(kGateCity, {1, 3}), 1);
    EXPECT_EQ(Area(12).GetCityId(), 2) << "no gate of city 1";
    EXPECT_EQ(Run(kGateCity, {2, 3}), 1);
    EXPECT_EQ(Area(12).GetCityId(), 3);
    EXPECT_EQ(Area(11).GetCityId(), 2) << "the city's own area stays";
}

TEST_F(EventFootholdPersonActionsTest, StocksStayWithinZeroAndTheirCaps)
{
    using Getter = std::function<int(const CFootholdData&)>;
    struct Case {
        std::int32_t m_nOpcode;
        Getter m_get;
        Getter m_cap;
    };
    const Case cases[] = {
        {kAddMoney, [](const CFootholdData& f) { return f.GetGold(); }, [](const CFootholdData& f) { return f.GetGoldCap(); }},
        {kAddFood, [](const CFootholdData& f) { return f.GetFood(); }, [](const CFootholdData& f) { return f.GetFoodCap(); }},
        {kAddSoldiers, [](const CFootholdData& f) { return f.GetSoldiers(); },
         [](const CFootholdData& f) { return f.GetSoldierCap(); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.m_nOpcode, {2, 500}), 1);
        EXPECT_EQ(c.m_get(City(2)), 500) << c.m_nOpcode;
        EXPECT_EQ(Run(c.m_nOpcode, {2, -800}), 1);
        EXPECT_EQ(c.m_get(City(2)), 0) << c.m_nOpcode;
        EXPECT_EQ(Run(c.m_nOpcode, {2, INT_MAX}), 1);
        EXPECT_EQ(c.m_get(City(2)), c.m_cap(City(2))) << c.m_nOpcode;
        EXPECT_EQ(Run(c.m_nOpcode, {2, INT_MAX}), 1);
        EXPECT_EQ(c.m_get(City(2)), c.m_cap(City(2))) << c.m_nOpcode << " (no wrap above the cap)";
        EXPECT_EQ(Run(c.m_nOpcode, {9999, -5}), 1);
        EXPECT_EQ(c.m_get(City(2)), c.m_cap(City(2))) << c.m_nOpcode;
    }

    EXPECT_EQ(Run(kEndurance, {2, 1200}), 1);
    EXPECT_EQ(City(2).GetObjectParam(), 1200);
    EXPECT_EQ(Run(kEndurance, {2, -4}), 1);
    EXPECT_EQ(City(2).GetObjectParam(), 0);
}

TEST_F(EventFootholdPersonActionsTest, StockMovesLoseWhatTheDestinationCannotTake)
{
    const int nCap = City(2).GetSoldierCap();
    City(1).SetSoldiers(3000);
    City(2).SetSoldiers(nCap - 1000);
    EXPECT_EQ(Run(kMoveSoldiers, {1, 2}), 1);
    EXPECT_EQ(City(1).GetSoldiers(), 0);
    EXPECT_EQ(City(2).GetSoldiers(), nCap);

    City(1).SetGold(700);
    City(2).SetGold(100);
    EXPECT_EQ(Run(kMoveMoney, {1, 9999}), 1);
    EXPECT_EQ(City(1).GetGold(), 700);
    EXPECT_EQ(Run(kMoveMoney, {1, 2}), 1);
    EXPECT_EQ(City(1).GetGold(), 0);
    EXPECT_EQ(City(2).GetGold(), 800);

    City(1).SetFood(400);
    City(2).SetFood(City(2).GetFoodCap() - 100);
    EXPECT_EQ(Run(kMoveFood, {1, 2}), 1);
    EXPECT_EQ(City(1).GetFood(), 0);
    EXPECT_EQ(City(2).GetFood(), City(2).GetFoodCap());

    // A move within one store keeps the amount.
    EXPECT_EQ(Run(kMoveMoney, {2, 2}), 1);
    EXPECT_EQ(City(2).GetGold(), 800);
    EXPECT_EQ(Run(kMoveSoldiers, {2, 2}), 1);
    EXPECT_EQ(City(2).GetSoldiers(), nCap);
    EXPECT_EQ(Run(kMoveFood, {2, 2}), 1);
    EXPECT_EQ(City(2).GetFood(), City(2).GetFoodCap());
}

TEST_F(EventFootholdPersonActionsTest, CityOwnersPostsAndLevel)
{
    EXPECT_EQ(Run(kFootholdOwner, {3, 9999}), 1);
    EXPECT_EQ(City(3).GetForceId(), 0) << "an invalid person leaves the city ownerless";
    EXPECT_EQ(Run(kFootholdOwner, {3, Ruler(5)}), 1);
    EXPECT_EQ(City(3).GetForceId(), 5);

    City(2).SetFirstPostHolder(Ruler(4));
    City(2).SetSecondPostHolder(Ruler(4));
    EXPECT_EQ(Run(kRemoveOfficer, {52}), 1);
    EXPECT_EQ(City(2).GetFirstPostHolder(), Ruler(4));
    EXPECT_EQ(Run(kRemoveOfficer, {2}), 1);
    EXPECT_EQ(City(2).GetFirstPostHolder(), 0);
    EXPECT_EQ(City(2).GetSecondPostHolder(), 0);

    for (const auto& [nLevel, nStored] : std::vector<std::pair<int, int>>{{3, 3}, {9, 4}, {-2, 0}}) {
        EXPECT_EQ(Run(kCityLevel, {2, nLevel}), 1);
        EXPECT_EQ(City(2).GetCitySize(), nStored) << nLevel;
    }
}

TEST_F(EventFootholdPersonActionsTest, GatesGoToTheOwnerOfTheirAreasCity)
{
    // A gate is held by the owner of its area's centre hex.
    Hex(HexIdAt(40, 12)).SetForceId(3);
    ASSERT_EQ(Gate().GetForceId(), 3);
    EXPECT_EQ(Run(kRedistributeGate, {Ruler(3), 9999}), 1);
    EXPECT_EQ(Gate().GetForceId(), 3);
    EXPECT_EQ(Run(kRedistributeGate, {Ruler(3), Ruler(4)}), 1);
    EXPECT_EQ(Gate().GetForceId(), 4) << "its area is of city 2";
    EXPECT_EQ(City(1).GetForceId(), 3);
}

TEST_F(EventFootholdPersonActionsTest, PersonsChangeForceAndPlace)
{
    CPersonData& free = AddPerson(300, person_status::kUnaffiliated, 0);
    EXPECT_EQ(Run(kPersonForce, {300, 9999}), 1);
    EXPECT_EQ(free.GetStatus(), person_status::kUnaffiliated);
    Person(Ruler(4)).SetHomeFootholdId(2);
    EXPECT_EQ(Run(kPersonForce, {300, Ruler(4)}), 1);
    EXPECT_EQ(free.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(free.GetForceId(), 4);
    EXPECT_EQ(free.GetHomeFootholdId(), 2);

    CPersonData& officer = m_world.Officer(301, 301, 5, 3);
    EXPECT_EQ(Run(kPersonForce, {301, Ruler(4)}), 1);
    EXPECT_EQ(officer.GetForceId(), 4);

    EXPECT_EQ(Run(kPersonFoothold, {3, 300}), 1);
    EXPECT_EQ(free.GetHomeFootholdId(), 3);
    EXPECT_EQ(Run(kSameCity, {300, 301}), 1);
    EXPECT_EQ(free.GetHomeFootholdId(), officer.GetHomeFootholdId());
}

TEST_F(EventFootholdPersonActionsTest, EverybodyOfAFootholdMoves)
{
    AddOfficer(300);
    AddOfficer(301);
    EXPECT_EQ(Run(kEverybodyToFoothold, {2, 9999}), 1);
    EXPECT_EQ(Person(300).GetHomeFootholdId(), 2);
    EXPECT_EQ(Run(kEverybodyToFoothold, {2, 3}), 1);
    EXPECT_EQ(Person(300).GetHomeFootholdId(), 3);
    EXPECT_EQ(Person(301).GetHomeFootholdId(), 3);
}

TEST_F(EventFootholdPersonActionsTest, WhereaboutsMoveOnlyTheStandingPersons)
{
    AddOfficer(300);
    CPersonData& free = AddPerson(301, person_status::kAppearedWithoutForce, 0);
    free.SetLocation(static_cast<int>(ELocationType::City), 2);
    CPersonData& elsewhere = AddOfficer(302);
    elsewhere.SetLocation(static_cast<int>(ELocationType::City), 3);
    EXPECT_EQ(Run(kWhereabouts, {2, 52}), 1);
    EXPECT_EQ(Person(300).GetLocationType(), ELocationType::Gate);
    EXPECT_EQ(Person(300).GetLocationCode(), 52);
    EXPECT_EQ(Person(300).GetHomeFootholdId(), 2) << "the home stays";
    EXPECT_EQ(free.GetLocationCode(), 2) << "status 8 does not move";
    EXPECT_EQ(elsewhere.GetLocationCode(), 3);
    EXPECT_EQ(Run(kWhereabouts, {52, 1}), 1);
    EXPECT_EQ(Person(300).GetLocationCode(), 1) << "from a gate";
}

TEST_F(EventFootholdPersonActionsTest, PersonParametersStayWithinTheirRanges)
{
    CPersonData& person = AddOfficer(300);
    person.SetAttachment(50);
    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        int m_nAbility2;
        int m_nLoyalty;
        const char* m_pszWhy;
    };
    // Ability 2 starts at 40, loyalty at 50.
    const Case cases[] = {
        {kSetParam, {300, 3, 150}, 100, 50, "index 3 is the third ability, clamped"},
        {kSetParam, {300, 3, -20}, 0, 50, "clamped below"},
        {kSetParam, {300, 7, 90}, 40, 50, "index 7 changes nothing"},
        {kSetParam, {300, 6, 300}, 40, 100, "loyalty is clamped, not wrapped"},
        {kChangeParam, {300, 6, 2, 10}, 40, 60, "index 6 mode 2 adds"},
        {kChangeParam, {300, 6, 3, INT_MAX}, 40, 0, "a huge subtraction stops at 0"},
        {kChangeParam, {300, 3, 2, 70}, 100, 50, "the ability stops at 100"},
        {kChangeParam, {300, 3, 4, 70}, 40, 50, "mode 4 keeps"},
        {kChangeParam, {300, 0, 1, 70}, 40, 50, "index 0 changes nothing"},
        {kLoyalty, {300, 75}, 40, 75, "loyalty set"},
        {kLoyalty, {300, -1}, 40, 0, "negative loyalty"},
        {kLoyalty, {9999, 75}, 40, 50, "an invalid person"},
    };
    for (const Case& c : cases) {
        person.SetAbility(2, 40);
        person.SetAttachment(50);
        EXPECT_EQ(Run(c.m_nOpcode, c.m_args), 1) << c.m_pszWhy;
        EXPECT_EQ(person.GetAbility(2), c.m_nAbility2) << c.m_pszWhy;
        EXPECT_EQ(person.GetAttachment(), c.m_nLoyalty) << c.m_pszWhy;
    }
}

TEST_F(EventFootholdPersonActionsTest, DeathIsSilencedAndFreedomIsGiven)
{
    m_world.Officer(300, 300, 3, 1);
    EXPECT_EQ(Run(kDie, {300}), 1);
    EXPECT_EQ(Person(300).GetStatus(), person_status::kOutOfPlay);
    EXPECT_TRUE(m_dialogs.AnyShown());
    EXPECT_TRUE(m_dialogs.AllSilenced());
    EXPECT_FALSE(IsEventSuppressionOn());

    CPersonData& officer = m_world.Officer(301, 301, 3, 1);
    Hex(HexIdAt(10, 10)).SetAreaId(10);
    City(1).SetNeighbour(0, 2);
    EXPECT_EQ(Run(kBeFree, {301}), 1);
    EXPECT_EQ(officer.GetStatus(), person_status::kUnaffiliated);
}

TEST_F(EventFootholdPersonActionsTest, PartnersArePairedAndParted)
{
    AddOfficer(300);
    AddOfficer(301);
    AddOfficer(302); // R
    Person(300).SetPartner(302);
    Person(302).SetPartner(300);
    EXPECT_EQ(Run(kSetPartner, {300, 9999}), 1);
    EXPECT_EQ(Person(300).GetPartner(), 302);
    EXPECT_EQ(Run(kSetPartner, {300, 300}), 1);
    EXPECT_EQ(Person(300).GetPartner(), 302) << "nobody partners himself";
    EXPECT_EQ(Run(kSetPartner, {300, 301}), 1);
    EXPECT_EQ(Person(300).GetPartner(), 301);
    EXPECT_EQ(Person(301).GetPartner(), 300);
    EXPECT_EQ(Person(302).GetPartner(), 0) << "the old partner is left alone";

    EXPECT_EQ(Run(kClearPartner, {302}), 1);
    EXPECT_EQ(Run(kClearPartner, {301}), 1);
    EXPECT_EQ(Person(300).GetPartner(), 0);
    EXPECT_EQ(Person(301).GetPartner(), 0);
}

TEST_F(EventFootholdPersonActionsTest, ItemsChangeOwner)
{
    AddOfficer(300);
    AddOfficer(301);
    for (const int nItem : {3, 4}) ASSERT_TRUE(CItemData::SetHolder(Root().GetItem(nItem), 300, 0, CItemData::kHeldByPerson, false));
    ASSERT_TRUE(CItemData::SetHolder(Root().GetItem(5), 301, 0, CItemData::kHeldByPerson, false));
    EXPECT_EQ(Run(kItemOwner, {300, 9999}), 1);
    EXPECT_EQ(Root().GetItem(3)->GetHolderPerson(), 300);
    EXPECT_EQ(Run(kItemOwner, {300, 301}), 1);
    for (const int nItem : {3, 4, 5}) EXPECT_EQ(Root().GetItem(nItem)->GetHolderPerson(), 301) << nItem;
}

TEST_F(EventFootholdPersonActionsTest, MarksOfPersons)
{
    CPersonData& person = AddOfficer(300);
    person.SetIllness(2);
    person.SetPersonFlags(CPersonData::kFlagEngaged);
    EXPECT_EQ(Run(kRecover, {300}), 1);
    EXPECT_EQ(person.GetIllness(), 0);
    EXPECT_EQ(Run(kLifeFlag, {300}), 1);
    EXPECT_EQ(person.GetPersonFlags(), CPersonData::kFlagEngaged | CPersonData::kFlagLifeEventShown);

    CWorldData& world = m_world.World();
    struct Case {
        std::int32_t m_nId;
        int m_nLeft;
    };
    for (const Case c : {Case{5007, 3}, Case{5006, 2}, Case{5008, 1}}) {
        world.SetEventPersonFlags(3);
        EXPECT_EQ(Run(kEventPersonFlag, {c.m_nId}), 1);
        EXPECT_EQ(world.GetEventPersonFlags(), c.m_nLeft) << c.m_nId;
    }
}

} // namespace
