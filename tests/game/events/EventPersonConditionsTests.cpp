#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/messages/MessageParams.h"
#include "tests/support/EventHandlerTest.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using worldbuild::HexIdAt;

namespace {

enum : std::int32_t {
    kPrisonerForce = 33,
    kFootholdBelongForce = 49,
    kCityBelongForce = 50,
    kCityPopulation = 51,
    kCitySecurity = 52,
    kCityAreaPersonPercent = 53,
    kCityDisaster = 54,
    kCityLevel = 55,
    kPersonBelongForce = 56,
    kPersonBelongCity = 57,
    kTwoPersonForce = 58,
    kPersonStatusOr = 59,
    kPersonDislike = 60,
    kPersonLoyalty = 61,
    kPersonBlood = 62,
    kCanJoinEvent = 64,
    kHasPartner = 66,
    kTwoPersonFoothold = 67,
    kHasItem = 68,
    kHumble = 69,
    kDisappear = 70,
    kForceSame = 71,
    kBelongOrStatus = 72,
    kKanshitsu = 73,
    kWhereabouts = 74,
    kPersonParam = 75,
    kPersonParamToo = 77,
    kPartner = 78,
    kPersonOfficer = 79,
    kPersonDead = 244,
    kDomesticLevel = 246,
};

// Persons of the fixture (record = id): free persons, officers of force 3,
// a captive and a dead person, each of a blood line of his own.
constexpr int kFree = 300;
constexpr int kFreeToo = 301;
constexpr int kOfficer = 302;
constexpr int kOfficerToo = 303;
constexpr int kCaptive = 304;
constexpr int kDead = 305;

class EventPersonConditionsTest : public worldbuild::CEventHandlerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CEventHandlerTest::SetUp());
        for (const int nForce : {3, 4}) m_world.Force(nForce);
        m_world.SetPlayerForce(3);
        m_world.City(1, 3, HexIdAt(10, 10));
        m_world.City(2, 4, HexIdAt(20, 10));
        m_world.Gate(2, HexIdAt(30, 10));
        AddPerson(kFree, person_status::kUnaffiliated, 0);
        AddPerson(kFreeToo, person_status::kAppearedWithoutForce, 0);
        AddPerson(kOfficer, person_status::kOfficer, 3);
        AddPerson(kOfficerToo, person_status::kOfficer, 3);
        AddPerson(kCaptive, person_status::kCaptive, 0);
        AddPerson(kDead, person_status::kOutOfPlay, 0);
        for (const int nForce : {3, 4}) Person(m_world.Force(nForce).RulerId()).SetFamilyId(m_world.Force(nForce).RulerId());
    }
    CPersonData& AddPerson(int nId, int nStatus, int nDistrict)
    {
        CPersonData& person = m_world.Person(nId, nId, nStatus, nDistrict);
        person.SetFamilyId(nId);
        return person;
    }
    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    int Ruler(int nForce) { return m_world.Force(nForce).RulerId(); }

    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        std::int32_t m_nAnswer;
    };
    void Check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Run(c.m_nOpcode, c.m_args), c.m_nAnswer) << c.m_nOpcode << " " << c.m_args[0];
    }
};

TEST_F(EventPersonConditionsTest, CitiesAndFootholds)
{
    CCityData& city = *Root().GetCity(1);
    city.SetCitySize(3);
    // Two areas of city 1: one held by its force, one by nobody.
    CAreaData& own = m_world.Area(5, 1, HexIdAt(11, 10));
    CAreaData& lost = m_world.Area(6, 1, HexIdAt(12, 10));
    Hex(HexIdAt(11, 10)).SetForceId(3);
    own.SetPopulation(4000);
    lost.SetPopulation(2500);
    own.SetPerson(kOfficer);
    lost.SetDisaster(1, 2);
    // The city's own area is the area of its hex.
    CAreaData& seat = m_world.Area(7, 1, city.GetHexId());
    Hex(city.GetHexId()).SetForceId(3);
    seat.SetByteA(45);
    seat.SetValue1(50); // level 1
    const int r3 = Ruler(3);
    Check({
        {kFootholdBelongForce, {1, 2, r3}, 1},
        {kFootholdBelongForce, {53, 2, r3}, 0}, // the gate: no owner
        {kFootholdBelongForce, {1, 2, 9999}, 0},
        {kCityBelongForce, {2, 1, r3}, 1},
        {kCityBelongForce, {40, 2, r3}, 0}, // city 40 (none) belongs to nobody
        {kCityPopulation, {1, 2, 4000}, 1}, // only the areas of the city's force
        {kCityPopulation, {40, 2, 0}, 0},
        {kCitySecurity, {1, 2, 45}, 1},
        {kCityAreaPersonPercent, {1, 2, 33}, 1}, // one of three areas has an officer
        {kCityDisaster, {1, 1}, 1},
        {kCityDisaster, {2, 0}, 1},
        {kCityLevel, {1, 4, 3}, 1},
        // Every level is at least 1: three levels sum to 3 or more.
        {kDomesticLevel, {1, 3}, 1},
        {kDomesticLevel, {1, 4}, 0},
        {kDomesticLevel, {2, 0}, 0}, // city 2 has no area
    });
}

TEST_F(EventPersonConditionsTest, CityLevelExpiresWhenTheCityHasGrownPastIt)
{
    Root().GetCity(1)->SetCitySize(3);
    EXPECT_EQ(Run(kCityLevel, {1, 2, 2}), 0);
    EXPECT_TRUE(Expired());
    ClearExpired();
    EXPECT_EQ(Run(kCityLevel, {1, 2, 3}), 1);
    EXPECT_EQ(Run(kCityLevel, {1, 5, 2}), 0);
    EXPECT_FALSE(Expired());
}

TEST_F(EventPersonConditionsTest, ForceHomeAndWhereabouts)
{
    Person(kOfficer).SetHomeFoothold(worldbuild::kHomeCity, 1);
    Person(kOfficer).SetLocation(5, 1);
    Person(kOfficerToo).SetHomeFoothold(worldbuild::kHomeGate, 2);
    Person(kOfficerToo).SetLocation(6, 2);
    Person(kFree).SetLocation(10, 3); // in an area: no foothold
    const int r3 = Ruler(3);
    const int r4 = Ruler(4);
    Check({
        {kPersonBelongForce, {kOfficer, 2, r3}, 1},
        {kPersonBelongForce, {kFree, 1, r3}, 1},
        {kPersonBelongForce, {kOfficer, 2, 9999}, 0},
        {kPersonBelongCity, {kOfficer, 2, 1}, 1},
        {kPersonBelongCity, {kOfficerToo, 1, 1}, 0}, // home at a gate: no city
        {kTwoPersonForce, {kOfficer, 2, kOfficerToo}, 1},
        {kTwoPersonForce, {kOfficer, 1, r4}, 1},
        {kTwoPersonFoothold, {kOfficer, 1, kOfficerToo}, 1},
        {kForceSame, {kOfficer, kOfficerToo}, 1},
        {kForceSame, {kOfficer, r4}, 0},
        {kForceSame, {kOfficer, 9999}, 0},
        {kWhereabouts, {kOfficer, 2, 1}, 1},
        {kWhereabouts, {kOfficerToo, 2, 53}, 1},
        {kWhereabouts, {kOfficerToo, 1, 1}, 1},
        {kWhereabouts, {kFree, 1, 1}, 0},
        {kWhereabouts, {kOfficer, 2, 9999}, 0},
    });
}

TEST_F(EventPersonConditionsTest, DeadPersonsExpireTheForceAndCityConditions)
{
    Person(kDead).SetHomeFoothold(worldbuild::kHomeCity, 1);
    EXPECT_EQ(Run(kPersonBelongForce, {kDead, 1, Ruler(3)}), 1);
    EXPECT_TRUE(Expired());
    ClearExpired();
    EXPECT_EQ(Run(kPersonBelongCity, {kDead, 2, 1}), 1);
    EXPECT_TRUE(Expired());
    ClearExpired();
    // Looked at only when both records are valid.
    EXPECT_EQ(Run(kPersonBelongForce, {kDead, 1, 9999}), 0);
    EXPECT_FALSE(Expired());
    EXPECT_EQ(Run(kTwoPersonForce, {kOfficer, 1, kDead}), 1);
    EXPECT_TRUE(Expired());
}

TEST_F(EventPersonConditionsTest, PrisonersOfAForce)
{
    // A captive in a city belongs to the owner of his home foothold.
    Person(kCaptive).SetHomeFoothold(worldbuild::kHomeCity, 1);
    Person(kCaptive).SetLocation(5, 1);
    EXPECT_EQ(Run(kPrisonerForce, {kCaptive, Ruler(3)}), 1);
    EXPECT_EQ(Run(kPrisonerForce, {kCaptive, Ruler(4)}), 0);
    // In an army unit, to the unit's force.
    m_world.ForceArmyUnit(1, 4, HexIdAt(50, 50));
    Person(kCaptive).SetLocation(27, 1);
    EXPECT_EQ(Run(kPrisonerForce, {kCaptive, Ruler(4)}), 1);
    EXPECT_EQ(Run(kPrisonerForce, {kCaptive, Ruler(3)}), 0);
    // Anywhere else, or not a captive: no.
    Person(kCaptive).SetLocation(10, 4);
    EXPECT_EQ(Run(kPrisonerForce, {kCaptive, Ruler(4)}), 0);
    Person(kOfficer).SetLocation(5, 1);
    Person(kOfficer).SetHomeFoothold(worldbuild::kHomeCity, 1);
    EXPECT_EQ(Run(kPrisonerForce, {kOfficer, Ruler(3)}), 0);
}

TEST_F(EventPersonConditionsTest, StatusOrAndDeath)
{
    struct Case {
        std::vector<std::int32_t> m_args;
        std::int32_t m_nAnswer;
        bool m_bExpired;
    };
    const Case cases[] = {
        {{kDead, 9}, 1, false},
        {{kDead, 1}, 0, true},
        {{kDead, 1, 2, 3, 4, 9}, 1, false},
        {{kFree, 8, 5}, 1, false},
        {{kFree, 0, 0, 0, 0, 0}, 0, false},
        // An invalid person is asked by the status of the none person (0),
        // which a 0 argument never names.
        {{9999, 0, 5}, 0, false},
    };
    for (const Case& c : cases) {
        ClearExpired();
        EXPECT_EQ(Run(kPersonStatusOr, c.m_args), c.m_nAnswer) << c.m_args[0] << " " << c.m_args[1];
        EXPECT_EQ(Expired(), c.m_bExpired) << c.m_args[0] << " " << c.m_args[1];
    }
    Check({
        {kPersonDead, {0, 0, 0, 0, 0}, 1}, // person 0 is never valid
        {kPersonDead, {kDead}, 1},
        {kPersonDead, {kDead, 9999, 0}, 1},
        {kPersonDead, {kFree, kDead}, 0},
        {kPersonDead, {kDead, kFree}, 0},
    });
}

TEST_F(EventPersonConditionsTest, WhoCanJoinAnEvent)
{
    Person(kOfficer).SetLocation(5, 1);
    Person(kOfficerToo).SetLocation(5, 1);
    Person(kOfficerToo).SetPersonFlags(CPersonData::kFlagEngaged);
    Person(Ruler(4)).SetLocation(10, 5);
    struct Case {
        std::vector<std::int32_t> m_args;
        std::int32_t m_nAnswer;
        bool m_bExpired;
    };
    const Case cases[] = {
        {{kFree, kFreeToo}, 1, false},
        {{kOfficer}, 1, false},      // standing in a city, not busy
        {{kOfficerToo}, 0, false},   // busy
        {{Ruler(4)}, 0, false},      // not standing in a city
        {{kCaptive}, 0, false},
        {{kFree, kDead}, 0, true},   // every argument is looked at
        {{9999, kDead}, 0, true},
        {{0, 0, 0, 0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        ClearExpired();
        EXPECT_EQ(Run(kCanJoinEvent, c.m_args), c.m_nAnswer) << c.m_args[0];
        EXPECT_EQ(Expired(), c.m_bExpired) << c.m_args[0];
    }

    // Humble: free and not held back from events.
    Person(kFreeToo).SetPersonFlags(CPersonData::kFlagJoined);
    ClearExpired();
    EXPECT_EQ(Run(kHumble, {kFree}), 1);
    EXPECT_EQ(Run(kHumble, {kOfficer}), 0);
    EXPECT_FALSE(Expired());
    EXPECT_EQ(Run(kHumble, {kFree, kFreeToo}), 0);
    EXPECT_TRUE(Expired());
    ClearExpired();
    EXPECT_EQ(Run(kHumble, {kDead}), 0);
    EXPECT_TRUE(Expired());

    // Nobody here is on a disappear order.
    EXPECT_EQ(Run(kDisappear, {0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(Run(kDisappear, {kFree}), 0);
}

TEST_F(EventPersonConditionsTest, RelationsValuesAndItems)
{
    Person(kFree).SetDislikedPerson(0, kOfficer);
    Person(kFree).SetPartner(kFreeToo);
    Person(kOfficer).SetFamilyId(kOfficerToo);
    Person(kOfficer).SetAttachment(80);
    Person(kOfficer).SetCourtOffice(12);
    Person(kOfficer).SetAbility(2, 70);
    Root().GetArea(9)->SetPerson(kOfficerToo);
    m_world.Area(9, 1, HexIdAt(13, 10));
    CItemData::SetHolder(Root().GetItem(5), kFree, 0, CItemData::kHeldByPerson, false);
    const int nAbility2 = Person(kOfficer).GetEffectiveAbility(2);
    Check({
        {kPersonDislike, {kFree, 1, kOfficer}, 1},
        {kPersonDislike, {kOfficer, 1, kFree}, 0},
        {kPersonDislike, {kFree, 0, 9999}, 0},
        {kPersonBlood, {kOfficer, 1, kOfficerToo}, 1}, // same blood line
        {kPersonBlood, {kFree, 1, kFreeToo}, 1},       // partner
        {kPersonBlood, {kFree, 0, kOfficer}, 1},
        {kPersonLoyalty, {kOfficer, 4, 80}, 1},
        {kPersonLoyalty, {9999, 6, 100}, 0},
        {kHasPartner, {kFree, 1}, 1},
        {kHasPartner, {kOfficer, 0}, 1},
        {kPartner, {kFree, 2, kFreeToo}, 1},
        {kPartner, {kFree, 2, 9999}, 0},
        {kHasItem, {5, kFree}, 1},
        {kHasItem, {5, kOfficer}, 0},
        {kHasItem, {205, kFree}, 0}, // above 200: item 0
        {kKanshitsu, {kOfficer, 2, 12}, 1},
        {kKanshitsu, {kOfficer, 3, 12}, 0},
        {kPersonParam, {kOfficer, 3, 2, nAbility2}, 1},
        {kPersonParamToo, {kOfficer, 6, 2, 80}, 1},
        // Parameters 0 and 7 are no parameters, whatever the operator.
        {kPersonParam, {kOfficer, 0, 4, 0}, 0},
        {kPersonParam, {kOfficer, 7, 4, 0}, 0},
        {kPersonParam, {kOfficer, 0, 1, 1}, 0},
        {kPersonOfficer, {kOfficerToo, 1}, 1},
        {kPersonOfficer, {kOfficer, 0}, 1},
        // A free person of no valid force counts by his status.
        {kBelongOrStatus, {kFree, 9999, 0, 5}, 1},
        {kBelongOrStatus, {kFree, 9999, 1, 2, 3, 4, 6, 7}, 0},
        {kBelongOrStatus, {kOfficer, Ruler(3)}, 1},
        {kBelongOrStatus, {9999, 0, 0}, 0},
    });
}

TEST_F(EventPersonConditionsTest, DescriptionsNameThePersons)
{
    ClearMessageParams();
    const int r3 = Ruler(3);
    const std::string ruler(Person(r3).GetFullName());
    const std::string free(Person(kFree).GetFullName());

    // The player's ruler named twice is the self text each time it is -4.
    auto call = DescribeCall(kPersonDislike, {-4, 1, r3});
    EXPECT_EQ(call.m_nId, 32004);
    EXPECT_EQ(call.m_strings[0], "<D1267>");
    EXPECT_EQ(call.m_strings[1], "<D1293>");
    EXPECT_EQ(call.m_strings[2], ruler);
    call = DescribeCall(kTwoPersonFoothold, {-4, 2, -4});
    EXPECT_EQ(call.m_strings[1], "<D1293>");
    EXPECT_EQ(call.m_strings[2], "<D1293>");
    // An invalid person is left out and the names move up.
    call = DescribeCall(kPersonDislike, {9999, 0, kFree});
    EXPECT_EQ(call.m_strings[1], free);
    EXPECT_EQ(call.m_strings[2], "");

    // The rulers of empty target forces 1 and 2 have texts of their own.
    call = DescribeCall(kPersonBlood, {-8, 1, -7});
    EXPECT_EQ(call.m_nId, 32006);
    EXPECT_EQ(call.m_strings[1], "<D1583>");
    EXPECT_EQ(call.m_strings[2], "<D1584>");
    call = DescribeCall(kCanJoinEvent, {kFree, -8, 9999, -5, 0});
    EXPECT_EQ(call.m_nId, 32008); // two names
    EXPECT_EQ(call.m_strings[0], free);
    EXPECT_EQ(call.m_strings[1], "<D1583>");
    EXPECT_EQ(Describe(kCanJoinEvent, {9999}), "");

    // Messages chosen by the number of valid persons or named statuses.
    call = DescribeCall(kPersonDead, {kFree, 9999, kDead, 0, 0});
    EXPECT_EQ(call.m_nId, 32043);
    EXPECT_EQ(call.m_persons[0], kFree);
    EXPECT_EQ(call.m_persons[1], kDead);
    EXPECT_EQ(DescribeCall(kHumble, {kFree, kFreeToo, kOfficer, kOfficerToo, kDead}).m_nId, 32020);
    call = DescribeCall(kPersonStatusOr, {kFree, 5, 0, 9});
    EXPECT_EQ(call.m_nId, 32000);
    EXPECT_EQ(call.m_strings[0], "<B200>");
    EXPECT_EQ(call.m_strings[1], "<B204>");

    call = DescribeCall(kPersonParam, {kFree, 6, 3, 50});
    EXPECT_EQ(call.m_strings[0], "<D541>");
    EXPECT_EQ(call.m_numbers[0], 50);
    EXPECT_EQ(DescribeCall(kPersonParam, {kFree, 2, 3, 50}).m_strings[0], "<B323>");
    EXPECT_EQ(DescribeCall(kKanshitsu, {kFree, 4, 0}).m_strings[0], "<D1290>");
    EXPECT_EQ(DescribeCall(kCityLevel, {1, 2, 1}).m_strings[1], "<D1132>");
    call = DescribeCall(kWhereabouts, {kFree, 2, 53});
    EXPECT_EQ(call.m_footholds[0], 53);
    EXPECT_EQ(call.m_persons[0], kFree);
    call = DescribeCall(kFootholdBelongForce, {53, 1, -1});
    EXPECT_EQ(call.m_footholds[0], 53);
    EXPECT_EQ(call.m_strings[1], "<D1292>");
    call = DescribeCall(kHasItem, {5, kFree});
    EXPECT_EQ(call.m_persons[0], kFree);
    call = DescribeCall(kPartner, {kFree, 2, kFreeToo});
    EXPECT_EQ(call.m_persons[1], kFreeToo);
    EXPECT_EQ(call.m_strings[0], "<D1269>");
}

} // namespace
