#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/messages/MessageParams.h"
#include "tests/support/EventActionTest.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace eventwrite;
using worldbuild::HexIdAt;

namespace {

enum : std::int32_t {
    kClearForces = 173,
    kAddForces = 174,
    kAddForcesByFoothold = 175,
    kAddForcesByPerson = 176,
    kAddForcesByBlood = 177,
    kAddForcesByPersonList = 178,
    kRemoveForcesByLord = 179,
    kNarrowForcesByFriendship = 180,
    kNarrowForcesByAlliance = 181,
    kNarrowForcesByRank = 182,
    kNarrowForcesByEmperor = 183,
    kClearAreas = 188,
    kAddAreas = 189,
    kAddAreasByForce = 190,
    kAddAreasByOfficer = 191,
    kNarrowAreasByCity = 192,
    kClearCities = 203,
    kAddCities = 204,
    kAddCitiesByForce = 205,
    kAddCitiesByPersonBelongs = 206,
    kRemoveCity = 207,
    kNarrowCitiesByForce = 208,
    kClearPersons = 215,
    kAddPersons = 216,
    kAddPersonsByForce = 217,
    kAddPersonsByBlood = 218,
    kAddPersonsByLike = 219,
    kAddPersonsByDislike = 220,
    kAddPersonsByLord = 221,
    kAddPersonsByStrategist = 222,
    kRemovePersons = 223,
    kRemovePersonsByFoothold = 224,
    kNarrowPersonsByForce = 225,
    kNarrowPersonsByStatus = 226,
    kNarrowPersonsByHome = 227,
    kNarrowPersonsByWhereabouts = 228,
    kNarrowPersonsByHumble = 229,
    kNarrowPersonsByCourtOffice = 230,
    kNarrowPersonsByCanJoin = 231,
};

using Ids = std::vector<int>;

class EventListActionsTest : public worldbuild::CEventActionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CEventActionTest::SetUp());
        for (const int nForce : {3, 4, 5}) Person(Ruler(nForce)).SetFamilyId(Ruler(nForce));
    }
    // A person (record = id) of a district, of a blood line of his own.
    CPersonData& AddPerson(int nId, int nStatus, int nDistrict)
    {
        CPersonData& person = m_world.Person(nId, nId, nStatus, nDistrict);
        person.SetFamilyId(nId);
        return person;
    }

    Ids Forces() const
    {
        Ids ids;
        for (const CForceData* pForce : m_work.m_forces) ids.push_back(pForce->GetId());
        return ids;
    }
    Ids Cities() const
    {
        Ids ids;
        for (const CCityData* pCity : m_work.m_cities) ids.push_back(pCity->GetId());
        return ids;
    }
    Ids Areas() const
    {
        Ids ids;
        for (const CAreaData* pArea : m_work.m_areas) ids.push_back(pArea->GetId());
        return ids;
    }
    Ids Persons() const
    {
        Ids ids;
        for (const CPersonData* pPerson : m_work.m_persons) ids.push_back(pPerson->GetPersonId());
        return ids;
    }
};

TEST_F(EventListActionsTest, ForceListAdding)
{
    EXPECT_EQ(Run(kAddForces, {Ruler(4), 9999, Ruler(3), Ruler(4)}), 1);
    EXPECT_EQ(Forces(), Ids({4, 3}));
    EXPECT_EQ(Run(kClearForces, {}), 1);
    EXPECT_EQ(Forces(), Ids());

    // Footholds of one force, some invalid: that force once.
    EXPECT_EQ(Run(kAddForcesByFoothold, {2, 40, 3, 52, 0, 0, 0, 0}), 1);
    EXPECT_EQ(Forces(), Ids({4}));
    EXPECT_EQ(Run(kAddForcesByFoothold, {2, 3}), 1);
    EXPECT_EQ(Forces(), Ids({4}));
    // Footholds of two forces: nothing.
    EXPECT_EQ(Run(kAddForcesByFoothold, {1, 2}), 1);
    EXPECT_EQ(Forces(), Ids({4}));

    AddPerson(300, person_status::kOfficer, 5);
    AddPerson(301, person_status::kUnaffiliated, 0);
    EXPECT_EQ(Run(kAddForcesByPerson, {300, 301, Ruler(5)}), 1);
    EXPECT_EQ(Forces(), Ids({4, 5}));
    EXPECT_EQ(Run(kAddForcesByPerson, {300, Ruler(3)}), 1);
    EXPECT_EQ(Forces(), Ids({4, 5}));

    // Forces whose ruler is of the person's clan.
    Person(Ruler(3)).SetKinGroup(301);
    Person(Ruler(5)).SetKinGroup(301);
    EXPECT_EQ(Run(kAddForcesByBlood, {301}), 1);
    EXPECT_EQ(Forces(), Ids({4, 5, 3}));

    ListPersons({301, 300, Ruler(4)});
    m_work.m_forces.ClearSharedList();
    EXPECT_EQ(Run(kAddForcesByPersonList, {}), 1);
    EXPECT_EQ(Forces(), Ids({5, 4}));
}

TEST_F(EventListActionsTest, ForceListRemovingAndNarrowing)
{
    AddPerson(300, person_status::kOfficer, 4);
    ListForces({3, 4, 5, 4});
    // Only rulers take their force out, every occurrence.
    EXPECT_EQ(Run(kRemoveForcesByLord, {300, Ruler(4)}), 1);
    EXPECT_EQ(Forces(), Ids({3, 5}));

    m_world.Force(4).Relation(3, 120);
    m_world.Force(5).Relation(3, 40);
    m_world.Force(5).Alliance(3, 6);
    ListForces({4, 5, 3});
    EXPECT_EQ(Run(kNarrowForcesByFriendship, {Ruler(3), 3, 50}), 1);
    EXPECT_EQ(Forces(), Ids({4}));
    ListForces({4, 5, 3});
    EXPECT_EQ(Run(kNarrowForcesByAlliance, {Ruler(3), 1}), 1);
    EXPECT_EQ(Forces(), Ids({5}));
    ListForces({4, 5, 3});
    EXPECT_EQ(Run(kNarrowForcesByAlliance, {Ruler(3), 0}), 1);
    EXPECT_EQ(Forces(), Ids({4, 3}));

    // An invalid reference changes nothing and still answers for the list.
    EXPECT_EQ(Run(kNarrowForcesByFriendship, {9999, 2, 0}), 1);
    EXPECT_EQ(Forces(), Ids({4, 3}));
    EXPECT_EQ(Run(kNarrowForcesByAlliance, {9999, 1}), 1);
    EXPECT_EQ(Forces(), Ids({4, 3}));

    // A rank outside 1..10 leaves the list as it is.
    Root().GetForce(4)->SetRankId(2);
    EXPECT_EQ(Run(kNarrowForcesByRank, {2, 0}), 1);
    EXPECT_EQ(Run(kNarrowForcesByRank, {2, 11}), 1);
    EXPECT_EQ(Forces(), Ids({4, 3}));
    EXPECT_EQ(Run(kNarrowForcesByRank, {2, 2}), 1);
    EXPECT_EQ(Forces(), Ids({4}));
    EXPECT_EQ(Run(kNarrowForcesByRank, {2, 3}), 0);
    EXPECT_EQ(Forces(), Ids());
    EXPECT_EQ(Run(kNarrowForcesByRank, {2, 11}), 0); // an empty list answers 0
}

TEST_F(EventListActionsTest, ForceListByEmperor)
{
    // No emperor: every force differs from none.
    ListForces({3, 4});
    EXPECT_EQ(Run(kNarrowForcesByEmperor, {0}), 1);
    EXPECT_EQ(Forces(), Ids({3, 4}));
    EXPECT_EQ(Run(kNarrowForcesByEmperor, {1}), 0);
    EXPECT_EQ(Forces(), Ids());

    // The emperor's force owns his home foothold, wherever he stands.
    m_world.Person(400, 5003, person_status::kUnaffiliated, 0).SetHomeFoothold(worldbuild::kHomeCity, 2);
    Person(5003).SetLocation(5, 1);
    m_world.World().SetFocusPersonId(5003);
    ListForces({3, 4, 5});
    EXPECT_EQ(Run(kNarrowForcesByEmperor, {1}), 1);
    EXPECT_EQ(Forces(), Ids({4}));
    ListForces({3, 4, 5});
    EXPECT_EQ(Run(kNarrowForcesByEmperor, {0}), 1);
    EXPECT_EQ(Forces(), Ids({3, 5}));
}

TEST_F(EventListActionsTest, AreaList)
{
    // Areas of city 2 (force 4) and of city 1 (force 3), by their centre
    // hexes' owners.
    m_world.Area(11, 2, HexIdAt(21, 10));
    m_world.Area(12, 1, HexIdAt(11, 10));
    m_world.Area(13, 2, HexIdAt(22, 10));
    Hex(HexIdAt(21, 10)).SetForceId(4);
    Hex(HexIdAt(22, 10)).SetForceId(4);
    Hex(HexIdAt(11, 10)).SetForceId(3);
    EXPECT_EQ(Run(kAddAreas, {13, 501, 12, 13, 0, 14}), 1);
    EXPECT_EQ(Areas(), Ids({13, 12}));
    EXPECT_EQ(Run(kAddAreasByForce, {Ruler(4)}), 1);
    EXPECT_EQ(Areas(), Ids({13, 12, 11}));

    EXPECT_EQ(Run(kNarrowAreasByCity, {9999, 40}), 1); // no valid city: unchanged
    EXPECT_EQ(Areas(), Ids({13, 12, 11}));
    EXPECT_EQ(Run(kNarrowAreasByCity, {2, 3}), 1);
    EXPECT_EQ(Areas(), Ids({13, 11}));
    EXPECT_EQ(Run(kNarrowAreasByCity, {1}), 0);
    EXPECT_EQ(Run(kClearAreas, {}), 1);

    // The first area of his force that the officer develops.
    AddPerson(300, person_status::kOfficer, 4);
    AddPerson(301, person_status::kUnaffiliated, 0);
    Root().GetArea(13)->SetPerson(300);
    Root().GetArea(11)->SetPerson(300);
    Root().GetArea(12)->SetPerson(301);
    EXPECT_EQ(Run(kAddAreasByOfficer, {300, 301, 300}), 1);
    EXPECT_EQ(Areas(), Ids({11}));
}

TEST_F(EventListActionsTest, CityList)
{
    EXPECT_EQ(Run(kAddCities, {3, 60, 1, 3}), 1);
    EXPECT_EQ(Cities(), Ids({3, 1}));
    // A force's cities go in as they are, held already or not.
    EXPECT_EQ(Run(kAddCitiesByForce, {Ruler(4)}), 1);
    EXPECT_EQ(Cities(), Ids({3, 1, 2, 3}));
    EXPECT_EQ(Run(kRemoveCity, {3}), 1);
    EXPECT_EQ(Cities(), Ids({1, 2}));
    EXPECT_EQ(Run(kNarrowCitiesByForce, {9999}), 1);
    EXPECT_EQ(Cities(), Ids({1, 2}));
    EXPECT_EQ(Run(kNarrowCitiesByForce, {Ruler(4)}), 1);
    EXPECT_EQ(Cities(), Ids({2}));

    // A home city is added, a home gate is not.
    AddPerson(300, person_status::kOfficer, 3).SetHomeFoothold(worldbuild::kHomeCity, 1);
    AddPerson(301, person_status::kOfficer, 3).SetHomeFoothold(worldbuild::kHomeGate, 1);
    EXPECT_EQ(Run(kAddCitiesByPersonBelongs, {300}), 1);
    EXPECT_EQ(Run(kAddCitiesByPersonBelongs, {300}), 1);
    EXPECT_EQ(Run(kAddCitiesByPersonBelongs, {301}), 1);
    EXPECT_EQ(Cities(), Ids({2, 1}));
    EXPECT_EQ(Run(kClearCities, {}), 1);
    EXPECT_EQ(Cities(), Ids());
}

TEST_F(EventListActionsTest, PersonListAdding)
{
    AddPerson(300, person_status::kOfficer, 3);
    AddPerson(301, person_status::kOfficer, 3);
    AddPerson(302, person_status::kUnaffiliated, 0);
    // Five arguments, appended as found: the same person twice is listed twice.
    EXPECT_EQ(Run(kAddPersons, {302, 302, 9999, 0, 300, 301}), 1);
    EXPECT_EQ(Persons(), Ids({302, 302, 300}));
    EXPECT_EQ(Run(kClearPersons, {}), 1);

    EXPECT_EQ(Run(kAddPersonsByForce, {Ruler(3), Ruler(3)}), 1);
    const Ids force3 = Persons();
    EXPECT_EQ(force3.size(), 3U);
    EXPECT_EQ(Run(kAddPersonsByForce, {Ruler(4)}), 1);
    EXPECT_EQ(Persons().size(), 4U);

    m_work.m_persons.ClearSharedList();
    EXPECT_EQ(Run(kAddPersonsByLord, {}), 1);
    EXPECT_EQ(Run(kAddPersonsByLord, {}), 1);
    EXPECT_EQ(Persons(), Ids({Ruler(3), Ruler(4), Ruler(5), Ruler(3), Ruler(4), Ruler(5)}));

    m_work.m_persons.ClearSharedList();
    Root().GetForce(3)->SetStrategist(301);
    Root().GetForce(4)->SetStrategist(0);
    EXPECT_EQ(Run(kAddPersonsByStrategist, {Ruler(4), Ruler(3), Ruler(3)}), 1);
    EXPECT_EQ(Persons(), Ids({301}));

    m_work.m_persons.ClearSharedList();
    Person(300).SetLikedPerson(0, 302);
    Person(301).SetLikedPerson(3, 302);
    Person(Ruler(4)).SetDislikedPerson(0, 302);
    EXPECT_EQ(Run(kAddPersonsByLike, {302}), 1);
    EXPECT_EQ(Persons(), Ids({300, 301}));
    EXPECT_EQ(Run(kAddPersonsByDislike, {302}), 1);
    EXPECT_EQ(Persons(), Ids({300, 301, Ruler(4)}));
    EXPECT_EQ(Run(kAddPersonsByLike, {302}), 1);
    EXPECT_EQ(Persons().size(), 3U);
}

TEST_F(EventListActionsTest, KinAreTakenFromTheListAsItWasBefore)
{
    // 300 is listed; 301 is his kin (partner); 302 is kin only of 301.
    AddPerson(300, person_status::kUnaffiliated, 0);
    AddPerson(301, person_status::kUnaffiliated, 0).SetPartner(300);
    AddPerson(302, person_status::kUnaffiliated, 0).SetPartner(301);
    AddPerson(303, person_status::kUnaffiliated, 0).SetFamilyId(300);
    ListPersons({300});
    EXPECT_EQ(Run(kAddPersonsByBlood, {}), 1);
    EXPECT_EQ(Persons(), Ids({300, 301, 303}));
    EXPECT_EQ(Run(kAddPersonsByBlood, {}), 1);
    EXPECT_EQ(Persons(), Ids({300, 301, 303, 302}));
}

TEST_F(EventListActionsTest, PersonListRemovingAndNarrowing)
{
    AddPerson(300, person_status::kOfficer, 3).SetHomeFoothold(worldbuild::kHomeCity, 1);
    AddPerson(301, person_status::kOfficer, 4).SetHomeFoothold(worldbuild::kHomeCity, 2);
    AddPerson(302, person_status::kUnaffiliated, 0).SetHomeFoothold(worldbuild::kHomeGate, 1);
    AddPerson(303, person_status::kCaptive, 0).SetHomeFoothold(worldbuild::kHomeCity, 1);
    Person(300).SetLocation(5, 1);
    Person(301).SetLocation(5, 1);
    Person(302).SetLocation(6, 1);
    Person(303).SetLocation(10, 3);
    Person(300).SetCourtOffice(5);
    Person(301).SetCourtOffice(9);
    const Ids all = {300, 301, 302, 303, 300};

    ListPersons(all);
    EXPECT_EQ(Run(kRemovePersons, {300, 9999, 303}), 1);
    EXPECT_EQ(Persons(), Ids({301, 302}));

    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        Ids m_kept;
    };
    const Case cases[] = {
        {kRemovePersonsByFoothold, {1}, {301, 302}},
        {kRemovePersonsByFoothold, {9999}, all}, // an invalid foothold changes nothing
        {kNarrowPersonsByHome, {1}, {300, 303, 300}},
        {kNarrowPersonsByHome, {52}, {302}},
        {kNarrowPersonsByForce, {Ruler(3)}, {300, 300}},
        {kNarrowPersonsByForce, {9999}, all},
        {kNarrowPersonsByStatus, {6, 4, 12, 12, 12, 12, 12, 12}, {300, 301, 303, 300}},
        // Statuses outside 0..9 mark nothing: everybody goes.
        {kNarrowPersonsByStatus, {12, 12, -1, 10, 12, 12, 12, 12}, {}},
        {kNarrowPersonsByWhereabouts, {1}, {300, 301, 300}},
        {kNarrowPersonsByWhereabouts, {52}, {302}},
        {kNarrowPersonsByCourtOffice, {3, 6}, {301}},
        {kNarrowPersonsByHumble, {1}, {302}},
        {kNarrowPersonsByHumble, {0}, {300, 301, 303, 300}},
        {kNarrowPersonsByCanJoin, {1}, {300, 301, 302, 300}},
        {kNarrowPersonsByCanJoin, {0}, {303}},
    };
    for (const Case& c : cases) {
        ListPersons(all);
        const std::int32_t nAnswer = Run(c.m_nOpcode, c.m_args);
        EXPECT_EQ(Persons(), c.m_kept) << c.m_nOpcode << " " << c.m_args[0];
        EXPECT_EQ(nAnswer, c.m_kept.empty() ? 0 : 1) << c.m_nOpcode << " " << c.m_args[0];
    }

    // A person held back from events is never humble.
    Person(302).SetPersonFlags(CPersonData::kFlagJoined);
    ListPersons(all);
    EXPECT_EQ(Run(kNarrowPersonsByHumble, {1}), 0);
}

TEST_F(EventListActionsTest, ListsBuiltByAScriptFeedItsConditions)
{
    AddPerson(300, person_status::kOfficer, 3);
    AddPerson(301, person_status::kCaptive, 0);
    const std::vector<std::uint8_t> bytes = InstructionBytes({
        Op(kAddPersonsByForce, {Ruler(3)}),
        Op(kAddPersons, {301}),
        Op(kNarrowPersonsByStatus, {4, 6, 12, 12, 12, 12, 12, 12}),
        If(), Op(80, {2, 2}), Op(81, {301}), Then(), Op(kRemovePersons, {301}), EndIf(),
    });
    RunEventInstructions(bytes.data(), bytes.data() + bytes.size(), m_work);
    EXPECT_EQ(Persons(), Ids({300}));
}

TEST_F(EventListActionsTest, DescriptionsOfTheListActions)
{
    AddPerson(300, person_status::kOfficer, 3);
    ClearMessageParams();
    auto call = DescribeCall(kAddPersons, {300, 9999, Ruler(4), 0, 0});
    EXPECT_EQ(call.m_nId, 32033);
    EXPECT_EQ(call.m_persons[0], 300);
    EXPECT_EQ(call.m_persons[1], Ruler(4));
    EXPECT_EQ(call.m_persons[2], 0);
    EXPECT_EQ(Describe(kAddPersons, {9999}), "");
    EXPECT_TRUE(m_texts.Ids('G').empty());

    call = DescribeCall(kNarrowPersonsByForce, {-2});
    EXPECT_EQ(call.m_nId, 32037);
    EXPECT_EQ(call.m_strings[0], "<D1283>");
    call = DescribeCall(kNarrowPersonsByHumble, {1});
    EXPECT_EQ(call.m_nId, 32038);
    EXPECT_EQ(call.m_strings[0], "<D1265>");
    call = DescribeCall(kNarrowPersonsByCanJoin, {3});
    EXPECT_EQ(call.m_nId, 32039);
    EXPECT_EQ(call.m_strings[0], "");
    // Every other list action tells nothing.
    for (const std::int32_t nOpcode : {kAddForces, kNarrowForcesByRank, kAddAreas, kAddCities, kAddPersonsByBlood})
        EXPECT_EQ(Describe(nOpcode, {1, 2}), "") << nOpcode;
}

} // namespace
