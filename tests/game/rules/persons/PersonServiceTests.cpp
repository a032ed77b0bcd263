#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/MonthlyPersonRules.h"
#include "game/rules/persons/PersonService.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::kHomeCity;

constexpr int kRuler3 = worldbuild::kRulerIdBase + 3;
constexpr int kRuler4 = worldbuild::kRulerIdBase + 4;
constexpr int kRuler5 = worldbuild::kRulerIdBase + 5;

// Three forces with a city each: city 1 (force 3) borders city 2 (force 4)
// and city 3 (force 5). Each city has the area of its own hex (areas 1..3)
// and the centre hex of that area is owned by the city's force. The year
// is 200.
class CPersonServiceTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 1);
        for (int n = 1; n <= 3; ++n) {
            m_world.Force(n + 2);
            m_world.City(n, n + 2, HexIdAt(10 * n, 10));
            m_world.Area(n, n, HexIdAt(10 * n, 10));
            Hex(HexIdAt(10 * n, 10)).SetForceId(n + 2);
        }
        City(1).SetNeighbour(0, 2);
        City(1).SetNeighbour(1, 3);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CCityData& City(int n) const { return *Root().GetCity(n); }
    CPersonData& P(int nId) const { return *Root().FindPerson(nId); }
    // An officer of force 3 at home in city 1.
    CPersonData& Officer(int nRecord, int nStatus = person_status::kOfficer)
    {
        CPersonData& person = m_world.Person(nRecord, 100 + nRecord, nStatus, 3);
        person.SetHomeFoothold(kHomeCity, 1);
        person.SetLocation(kHomeCity, 1);
        person.SetPostId(73);
        person.SetAttachment(80);
        person.SetEntryYear(190);
        return person;
    }
};

TEST_F(CPersonServiceTest, ReleaseChoosesTheCityByTheGrudgeHeldBeforeAndThenSetsTheNewOne)
{
    CPersonData& person = Officer(1, person_status::kGovernor);
    City(1).SetGovernorId(101);
    CPersonData& other = Officer(2);
    person.SetGrudgePersonId(kRuler4);
    person.SetGrudgeMonths(3);
    person.SetPersonFlags(0x21);
    person.SetCaptivityMonths(5);
    person.SetCapturedFromForceId(9);

    EXPECT_EQ(person.ReleaseFromForce(&P(kRuler5), nullptr), 1);
    EXPECT_EQ(person.GetStatus(), person_status::kUnaffiliated);
    EXPECT_EQ(person.GetDistrictId(), 0);
    EXPECT_EQ(person.GetLocationType(), ELocationType::Area);
    EXPECT_EQ(person.GetLocationCode(), 562 + 3 - 1) << "area 3: the city whose ruler he bore no grudge";
    EXPECT_EQ(person.GetHomeFootholdId(), 3);
    EXPECT_EQ(person.GetGrudgePersonId(), kRuler5) << "the new grudge, set after the choice";
    EXPECT_EQ(person.GetGrudgeMonths(), 12);
    EXPECT_EQ(person.GetPostId(), 0);
    EXPECT_EQ(person.GetAttachment(), 0);
    EXPECT_EQ(person.GetEntryYear(), 0);
    EXPECT_EQ(person.GetCaptivityMonths(), 0);
    EXPECT_EQ(person.GetCapturedFromForceId(), 0);
    EXPECT_EQ(person.GetPersonFlags(), 0x01) << "bit 5 cleared";
    EXPECT_EQ(City(1).GetGovernorId(), other.GetPersonId()) << "the governor is chosen again";
    EXPECT_EQ(other.GetStatus(), person_status::kGovernor);
}

TEST_F(CPersonServiceTest, ReleasePrefersCitiesOfRegularForcesAndRulersHeDoesNotDislike)
{
    struct Case {
        const char* m_pszWhy;
        std::function<void(CPersonData&)> m_setup;
        int m_nHome;
    };
    const Case cases[] = {
        {"dislikes the ruler of city 3", [](CPersonData& p) { p.SetDislikedPerson(0, kRuler5); }, 2},
        {"dislikes the ruler of city 2", [](CPersonData& p) { p.SetDislikedPerson(0, kRuler4); }, 3},
        {"a disaster of kind 0 in city 2's area", [&](CPersonData&) { Root().GetArea(2)->SetFlags(0x01); },
         3},
        {"a disaster of kind 1 in city 3's area",
         [&](CPersonData&) { Root().GetArea(2)->SetFlags(0), Root().GetArea(3)->SetFlags(0x04); }, 2},
    };
    for (const Case& c : cases) {
        CPersonData& person = Officer(1);
        person.SetDislikedPerson(0, 0);
        c.m_setup(person);
        ASSERT_EQ(person.ReleaseFromForce(nullptr, nullptr), 1) << c.m_pszWhy;
        EXPECT_EQ(person.GetHomeFootholdId(), c.m_nHome) << c.m_pszWhy;
        EXPECT_EQ(person.GetGrudgePersonId(), 0) << "no causing person";
    }
    // A city of a special force comes last, whatever else.
    Root().GetArea(3)->SetFlags(0);
    m_world.Force(46);
    City(2).SetDistrictId(46);
    CPersonData& person = Officer(1);
    person.SetDislikedPerson(0, kRuler5);
    ASSERT_EQ(person.ReleaseFromForce(nullptr, nullptr), 1);
    EXPECT_EQ(person.GetHomeFootholdId(), 3);
}

TEST_F(CPersonServiceTest, ReleaseWithoutAPlaceChangesNothing)
{
    City(1).SetNeighbour(0, 0);
    City(1).SetNeighbour(1, 0);
    CPersonData& person = Officer(1, person_status::kGovernor);
    City(1).SetGovernorId(101);
    CArmyUnitData& unit = m_world.ArmyUnit(1, 101, HexIdAt(40, 40));
    person.SetLocation(27, 1);

    EXPECT_EQ(person.ReleaseFromForce(&P(kRuler4), nullptr), 0);
    EXPECT_EQ(person.GetStatus(), person_status::kGovernor);
    EXPECT_EQ(person.GetDistrictId(), 3);
    EXPECT_EQ(person.GetHomeFootholdId(), 1);
    EXPECT_EQ(person.GetGrudgePersonId(), 0);
    EXPECT_EQ(City(1).GetGovernorId(), 101);
    EXPECT_FALSE(Root().IsMarkedForAnnihilation(&unit));

    // With a target foothold the place is the target's area.
    const worldbuild::CRecordingRulePresentation presentation;
    EXPECT_EQ(person.ReleaseFromForce(nullptr, &City(3)), 1);
    EXPECT_EQ(person.GetLocationCode(), 562 + 3 - 1);
    EXPECT_TRUE(Root().IsMarkedForAnnihilation(&unit)) << "the unit he led goes silently";
    EXPECT_TRUE(presentation.CallsNamed("PlaySound").empty());
}

TEST_F(CPersonServiceTest, AReleasedDistrictHeadLeavesHisDistrictHeadless)
{
    m_world.Force(6);
    CDistrictData& district = *Root().GetDistrict(6);
    CPersonData& head = m_world.Person(1, 101, person_status::kDistrictHead, 6);
    head.SetHomeFoothold(kHomeCity, 1);
    district.SetHead(101);
    ASSERT_EQ(head.ReleaseFromForce(nullptr, nullptr), 1);
    EXPECT_EQ(district.GetHead(), 0);
    EXPECT_EQ(head.GetStatus(), person_status::kUnaffiliated);
}

TEST_F(CPersonServiceTest, JoiningKeepsTheLocationAndSetsTheServiceFields)
{
    CPersonData& person = Officer(1);
    person.SetLocation(kHomeCity, 2);
    person.SetPersonFlags(0x01);
    Root().GetPost(73)->SetGrade(6);
    Root().GetForce(4)->SetRelation(3, 100);
    Root().GetForce(3)->SetRelation(4, 100);

    EXPECT_EQ(person.JoinForceAtFoothold(Root().GetDistrict(4), &City(2), nullptr, false), 1);
    EXPECT_EQ(person.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(person.GetDistrictId(), 4);
    EXPECT_EQ(person.GetHomeFootholdId(), 2);
    EXPECT_EQ(person.GetLocationCode(), 2) << "the location is not changed";
    EXPECT_EQ(person.GetPostId(), 73);
    EXPECT_EQ(person.GetEntryYear(), 200);
    EXPECT_EQ(person.GetPersonFlags(), 0x80);
    EXPECT_EQ(person.GetGrudgePersonId(), kRuler3) << "against the ruler he left";
    EXPECT_EQ(person.GetGrudgeMonths(), 12);
    EXPECT_EQ(Root().GetForce(4)->GetRelation(3), 96) << "grade 6 - 10";

    // A suppress value keeps the relation.
    CPersonData& second = Officer(2);
    int nSuppress = 1;
    second.JoinForceAtFoothold(Root().GetDistrict(4), &City(2), &nSuppress, false);
    EXPECT_EQ(Root().GetForce(4)->GetRelation(3), 96);
}

TEST_F(CPersonServiceTest, ARulerJoinsOnlyWithTheFlagAndBearsNoGrudge)
{
    CPersonData& ruler = P(kRuler3);
    EXPECT_EQ(ruler.JoinForceAtFoothold(Root().GetDistrict(4), &City(2), nullptr, false), 0);
    EXPECT_EQ(ruler.GetStatus(), person_status::kRuler);
    EXPECT_EQ(ruler.JoinForceAtFoothold(Root().GetDistrict(4), &City(2), nullptr, true), 1);
    EXPECT_EQ(ruler.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(ruler.GetGrudgePersonId(), 0);
    EXPECT_EQ(Root().GetPersonAt(0)->JoinForceAtFoothold(Root().GetDistrict(4), &City(2), nullptr, true), 0);
}

TEST_F(CPersonServiceTest, OnlyACapableDefectorIsLogged)
{
    m_world.SetPlayerForce(5);
    CWorldData& world = m_world.World();
    const int nStart = world.GetLogRingPosition();
    CPersonData& plain = Officer(1);
    for (int n = 0; n < 5; ++n) plain.SetAbility(n, 90);
    plain.JoinForceAtFoothold(Root().GetDistrict(4), &City(2), nullptr, false);
    EXPECT_EQ(world.GetLogRingPosition(), nStart) << "ability 90 is not above 90";

    CPersonData& capable = Officer(2);
    capable.SetAbility(0, 91);
    capable.JoinForceAtFoothold(Root().GetDistrict(4), &City(2), nullptr, false);
    ASSERT_EQ(world.GetLogRingPosition(), nStart + 1);
    EXPECT_EQ(Root().GetLog(world.GetLogRingPosition())->GetKind(), 2);
    EXPECT_EQ(Root().GetLog(world.GetLogRingPosition())->GetDistrictId(), 4);

    CPersonData& toPlayer = Officer(3);
    toPlayer.SetAbility(0, 95);
    toPlayer.JoinForceAtFoothold(Root().GetDistrict(5), &City(3), nullptr, false);
    EXPECT_EQ(world.GetLogRingPosition(), nStart + 1) << "joining the player's force is not logged";
}

TEST_F(CPersonServiceTest, ReturningWithoutAForceHalvesTheGrudgeByFidelity)
{
    struct Case {
        int m_nFidelity;
        int m_nMonths;
        int m_nGrudge;
        int m_nMonthsAfter;
    };
    const Case cases[] = {
        {10, 12, kRuler4, 12}, // fidelity 10 or more: kept
        {0, 12, kRuler4, 6},
        {-9, 1, kRuler4, 1}, // at least one month
        {-10, 12, 0, 0},     // below -9: forgotten
    };
    for (const Case& c : cases) {
        CPersonData& person = m_world.Person(1, 101, person_status::kCaptive, 0);
        person.SetHomeFoothold(kHomeCity, 1);
        person.SetRuleCounter(CPersonData::kFidelityCounter, c.m_nFidelity);
        person.SetGrudgePersonId(kRuler4);
        person.SetGrudgeMonths(c.m_nMonths);
        // The release that follows finds a place and keeps the grudge.
        EXPECT_EQ(person.ReturnToForceSeat(), 1);
        EXPECT_EQ(person.GetStatus(), person_status::kUnaffiliated) << c.m_nFidelity;
        EXPECT_EQ(person.GetGrudgePersonId(), c.m_nGrudge) << c.m_nFidelity;
        EXPECT_EQ(person.GetGrudgeMonths(), c.m_nMonthsAfter) << c.m_nFidelity;
    }
}

TEST_F(CPersonServiceTest, ReturningToTheSeatOfHisForce)
{
    CPersonData& captive = Officer(1, person_status::kCaptive);
    captive.SetLocation(27, 9);
    captive.SetCapturedFromForceId(3);
    captive.SetHomeFoothold(kHomeCity, 2);
    P(kRuler3).SetHomeFoothold(kHomeCity, 1);
    EXPECT_EQ(captive.ReturnToForceSeat(), 1);
    EXPECT_EQ(captive.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(captive.GetHomeFootholdId(), 1);
    EXPECT_EQ(captive.GetDistrictId(), 3);
    EXPECT_EQ(captive.GetCapturedFromForceId(), 0);
    // Away from his new home he sets out for it with a move order (none
    // is made in this world without the order registry): not placed there
    // at once.
    EXPECT_EQ(captive.GetLocationCode(), 70) << "still in army unit 9 until he arrives";
}

TEST_F(CPersonServiceTest, PlacingAtAGateGivesHimTheGateAsHome)
{
    CGateData& gate = m_world.Gate(2, HexIdAt(15, 10));
    m_world.Area(4, 1, HexIdAt(15, 10));
    CPersonData& person = m_world.Person(1, 101, person_status::kUnaffiliated, 0);
    EXPECT_EQ(PlacePersonAtFoothold(&person, &gate), 1);
    EXPECT_EQ(person.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(person.GetHomeFootholdId(), 53);
    EXPECT_EQ(person.GetLocationCode(), 53);
    EXPECT_EQ(person.GetPostId(), 73);
    EXPECT_EQ(person.GetEntryYear(), 200);

    CPersonData& second = m_world.Person(2, 102, person_status::kUnaffiliated, 0);
    PlacePersonAtFoothold(&second, &City(2));
    EXPECT_EQ(second.GetHomeFootholdId(), 2);
    EXPECT_EQ(second.GetDistrictId(), 4);
    EXPECT_EQ(second.GetLocationCode(), 2);
    EXPECT_GT(second.GetAttachment(), 0);
    int nListed = 0;
    for (const CPersonData* const pListed : Root().GetPersonList()) nListed += pListed == &second;
    EXPECT_EQ(nListed, 1);
}

TEST_F(CPersonServiceTest, VolunteerChanceTermsAndClamp)
{
    CPersonData& free = m_world.Person(1, 101, person_status::kUnaffiliated, 0);
    free.SetLocation(10, 2); // area 2 of force 4
    P(kRuler4).SetCompatibility(100);
    free.SetCompatibility(0);
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        int m_nChance;
    };
    // Force 4 has one person (its ruler) for one city: the force term is 10.
    const Case cases[] = {
        {"a wide gap, nobody assigned", [] {}, 10},
        {"likes the ruler", [&] { free.SetLikedPerson(0, kRuler4); }, 40},
        {"a gap of 10 or less", [&] { free.SetCompatibility(90); }, 30},
        {"ambition adds last", [&] { free.SetRuleCounter(CPersonData::kAmbitionCounter, 25); }, 35},
        {"a negative ambition brings it to 0",
         [&] { free.SetRuleCounter(CPersonData::kAmbitionCounter, -50); }, 0},
        {"the assigned person's charm",
         [&] { Root().GetArea(2)->SetPerson(kRuler4), P(kRuler4).SetAbility(4, 75); }, 10 + 8},
        {"likes the assigned person",
         [&] { Root().GetArea(2)->SetPerson(kRuler4), free.SetLikedPerson(1, kRuler4); }, 10 + 30 + 15},
    };
    for (const Case& c : cases) {
        free.SetLikedPerson(0, 0);
        free.SetLikedPerson(1, 0);
        free.SetCompatibility(0);
        free.SetRuleCounter(CPersonData::kAmbitionCounter, 0);
        Root().GetArea(2)->SetPerson(0);
        c.m_setup();
        EXPECT_EQ(free.GetVolunteerChance(), c.m_nChance) << c.m_pszWhy;
    }
}

TEST_F(CPersonServiceTest, ThePlayersVolunteerOffersHisServiceAndADeclineKeepsHimAway)
{
    CPersonData& free = m_world.Person(1, 101, person_status::kUnaffiliated, 0);
    free.SetLocation(10, 2);
    free.SetRuleCounter(CPersonData::kAmbitionCounter, 100);
    GameDate later;
    MakeGameDate(later, 200, 8, 1, 0);
    m_world.World().SetDateCountingElapsed(later);
    m_world.SetPlayerForce(4);
    worldbuild::CRecordingRuleDialogs dialogs;
    // He does not wander (99), then volunteers (0); the player declines.
    ASSERT_TRUE(QueueForcedRandomResult(99));
    ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_TRUE(RunFreePersonStep());
    const auto asked = [&dialogs] {
        int nCount = 0;
        for (const worldbuild::SRuleCall& call : dialogs.Calls()) nCount += call.m_name == "AskServiceOffer" ? 1 : 0;
        return nCount;
    };
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(free.GetStatus(), person_status::kUnaffiliated);
    EXPECT_EQ(free.GetGrudgeMonths(), 12);
    EXPECT_EQ(free.GetGrudgePersonId(), kRuler4);
    // While the countdown runs he offers nothing to that ruler.
    ClearForcedRandomResults();
    ASSERT_TRUE(QueueForcedRandomResult(99));
    ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_TRUE(RunFreePersonStep());
    EXPECT_EQ(asked(), 1);
}

TEST_F(CPersonServiceTest, VolunteersJoinAComputerForceAndAreOnlyCollectedForThePlayer)
{
    CPersonData& free = m_world.Person(1, 101, person_status::kUnaffiliated, 0);
    free.SetLocation(10, 2);
    free.SetRuleCounter(CPersonData::kAmbitionCounter, 100);
    qlib::ptr_list<CPersonData*> offers;
    EXPECT_EQ(free.RollVolunteer(offers), 0) << "not before turn 19";

    GameDate later;
    MakeGameDate(later, 200, 8, 1, 0);
    m_world.World().SetDateCountingElapsed(later);
    ASSERT_GT(m_world.World().GetElapsedTenDayPeriods(), 18);
    free.SetGrudgePersonId(kRuler4);
    EXPECT_EQ(free.RollVolunteer(offers), 0) << "a grudge against the ruler";
    free.SetGrudgePersonId(0);

    m_world.SetPlayerForce(4);
    EXPECT_EQ(free.RollVolunteer(offers), 0);
    EXPECT_EQ(free.GetStatus(), person_status::kUnaffiliated);
    ASSERT_EQ(offers.Size(), 1u);

    m_world.SetPlayerForce(5);
    EXPECT_EQ(free.RollVolunteer(offers), 1);
    EXPECT_EQ(free.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(free.GetHomeFootholdId(), 2);
}

TEST_F(CPersonServiceTest, MovingPersonsPutsFreePersonsInTheAreaAndChoosesGovernorsBothEnds)
{
    CPersonData& officer = Officer(1, person_status::kGovernor);
    City(1).SetGovernorId(101);
    CPersonData& stays = Officer(2);
    CPersonData& free = m_world.Person(3, 103, person_status::kUnaffiliated, 0);
    free.SetHomeFoothold(kHomeCity, 1);
    City(1).SetFirstPostHolder(101);
    m_world.World().SetListedPersonCount(5);
    m_world.World().SetListedPerson(1, 101, 7);
    m_world.World().SetListedPerson(3, 101, 8);

    qlib::ptr_list<CPersonData*> persons;
    persons.AppendToSharedList(&free);
    persons.AppendToSharedList(&officer);
    EXPECT_EQ(MovePersonsToFoothold(persons, 2), 1);
    EXPECT_EQ(officer.GetHomeFootholdId(), 2);
    EXPECT_EQ(officer.GetLocationCode(), 2);
    EXPECT_EQ(officer.GetDistrictId(), 4);
    EXPECT_EQ(free.GetHomeFootholdId(), 2);
    EXPECT_EQ(free.GetLocationType(), ELocationType::Area);
    EXPECT_EQ(free.GetLocationCode(), 562 + 2 - 1);
    EXPECT_EQ(free.GetDistrictId(), 0) << "a free person keeps no district";
    EXPECT_EQ(City(1).GetFirstPostHolder(), 0) << "the post of the city he left";
    EXPECT_EQ(m_world.World().GetListedPersonId(1), 0) << "the first slot naming him";
    EXPECT_EQ(m_world.World().GetListedPersonId(3), 101);
    EXPECT_EQ(City(2).GetGovernorId(), 101) << "chosen at the new foothold";
    EXPECT_EQ(officer.GetStatus(), person_status::kGovernor)
        << "the old foothold's re-choice leaves him governor";
    EXPECT_EQ(City(1).GetGovernorId(), stays.GetPersonId()) << "and at the one he left";

    const qlib::ptr_list<CPersonData*> none;
    EXPECT_EQ(MovePersonsToFoothold(none, 2), 0);
}

TEST_F(CPersonServiceTest, ClearingPostsSparesAPersonWhoStaysAtHome)
{
    CPersonData& person = Officer(1);
    City(1).SetSecondPostHolder(101);
    CAreaData& area = *Root().GetArea(1);
    area.SetPerson(101);
    area.SetAssignment(2, 3);
    Root().GetForce(3)->SetStrategist(101);

    EXPECT_FALSE(person.ClearPosts(Root().GetDistrict(3), &City(1))) << "same force, same foothold";
    EXPECT_EQ(City(1).GetSecondPostHolder(), 101);
    EXPECT_EQ(Root().GetForce(3)->GetStrategist(), 101);

    EXPECT_TRUE(person.ClearPosts(Root().GetDistrict(4), &City(2)));
    EXPECT_EQ(Root().GetForce(3)->GetStrategist(), 0);
    EXPECT_EQ(City(1).GetSecondPostHolder(), 0);
    EXPECT_EQ(area.GetPerson(), 0);
    EXPECT_EQ(area.GetAssignmentKind(), 0);
    EXPECT_EQ(area.GetAssignmentValue(), 0);
}

TEST_F(CPersonServiceTest, JoiningASponsorsForce)
{
    CPersonData& sponsor = Officer(1);
    CPersonData& appearing = m_world.Person(2, 102, person_status::kNotAppeared, 0);
    EXPECT_EQ(appearing.JoinSponsorForce(&m_world.Person(3, 103, person_status::kUnaffiliated, 0)), 0);
    EXPECT_EQ(appearing.JoinSponsorForce(&sponsor), 1);
    EXPECT_EQ(appearing.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(appearing.GetDistrictId(), 3);
    EXPECT_EQ(appearing.GetHomeFootholdId(), 1);
    EXPECT_EQ(appearing.GetLocationCode(), 1);
    EXPECT_EQ(appearing.GetPostId(), 73);
}

TEST_F(CPersonServiceTest, ALeaderWhoDefectsSendsHisCaptivesHome)
{
    CPersonData& leader = Officer(1);
    m_world.ArmyUnit(1, 101, HexIdAt(40, 40));
    leader.SetLocation(27, 1);
    CPersonData& captive = m_world.Person(2, 102, person_status::kCaptive, 5);
    captive.SetLocation(27, 1);
    P(kRuler5).SetHomeFoothold(kHomeCity, 3);
    ASSERT_EQ(leader.JoinForceAtFoothold(Root().GetDistrict(4), &City(2), nullptr, false), 1);
    EXPECT_EQ(captive.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(captive.GetHomeFootholdId(), 3);
    EXPECT_EQ(captive.GetLocationCode(), 62) << "he sets out from the unit for city 3";
}

TEST_F(CPersonServiceTest, ArrivalsAtAPlayersFootholdAreListedBySeniority)
{
    m_world.SetPlayerForce(4);
    CPersonData& low = Officer(1);
    low.SetPostId(90);
    CPersonData& high = Officer(2);
    high.SetPostId(12);
    CPersonData& head = Officer(3, person_status::kDistrictHead);
    CPersonData& elder = Officer(4);
    elder.SetPostId(90);
    elder.SetBirthYear(150);
    low.SetBirthYear(160);
    qlib::ptr_list<CPersonData*> persons;
    for (CPersonData* p : {&low, &high, &head, &elder}) persons.AppendToSharedList(p);
    MovePersonsToFoothold(persons, 2);
    std::vector<int> arrivals;
    for (const CPersonData* const pPerson : City(2).GetPersonList())
        arrivals.push_back(pPerson->GetPersonId());
    EXPECT_EQ(arrivals, (std::vector<int>{103, 102, 104, 101})) << "head, smaller post, older, then by id";
}

TEST_F(CPersonServiceTest, NoVolunteeringToASpecialForceOrADislikedRuler)
{
    GameDate later;
    MakeGameDate(later, 200, 8, 1, 0);
    m_world.World().SetDateCountingElapsed(later);
    CPersonData& free = m_world.Person(1, 101, person_status::kUnaffiliated, 0);
    free.SetRuleCounter(CPersonData::kAmbitionCounter, 100);
    free.SetLocation(10, 2);
    free.SetDislikedPerson(0, kRuler4);
    qlib::ptr_list<CPersonData*> offers;
    EXPECT_EQ(free.RollVolunteer(offers), 0);
    free.SetDislikedPerson(0, 0);
    m_world.Force(46);
    Hex(HexIdAt(20, 10)).SetForceId(46);
    EXPECT_EQ(free.RollVolunteer(offers), 0);
    EXPECT_EQ(free.GetStatus(), person_status::kUnaffiliated);
    EXPECT_EQ(offers.Size(), 0u);
}

} // namespace
