#include "game/data/world/GorvData.h"
#include "game/events/EventInterpreter.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

using GRVEvent::CEventFuncDesc;
using worldbuild::HexIdAt;
using worldbuild::kRulerIdBase;

namespace {

constexpr int kPlayer = 3;
constexpr int kHomeCity = 7;

// The player's force 3 (ruler 1003, at home in city 7), forces 4 and 5,
// the emperor (person 300) standing in city 9, and a serving officer 120
// of force 4 who is not its ruler.
class EventResolverTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kPlayer);
        m_world.Force(4);
        m_world.Force(5);
        m_world.SetPlayerForce(kPlayer);
        m_world.City(kHomeCity, kPlayer, HexIdAt(10, 10));
        m_world.Area(12, kHomeCity, HexIdAt(10, 10)); // a foothold finds its city through its area
        m_world.City(9, 4, HexIdAt(20, 20));
        m_world.City(51, 5, HexIdAt(30, 30));
        Ruler(kPlayer).SetHomeFoothold(worldbuild::kHomeCity, kHomeCity);
        m_world.Person(120, 120, 4, 4);
        CPersonData& emperor = m_world.Person(300, 300, 5, 0);
        emperor.SetLocation(worldbuild::kHomeCity, 9);
        m_world.World().SetFocusPersonId(300);
        m_work.Init();
        m_desc.work = &m_work;
    }

    CPersonData& Ruler(int nForce) const { return *Root().FindPerson(kRulerIdBase + nForce); }
    CPersonData* NonePerson() const { return Root().GetPersonAt(0); }

    CEventWorkState m_work;
    CEventFuncDesc m_desc;
};

TEST_F(EventResolverTest, PersonCodes)
{
    m_work.SetSlot(CEventWorkState::TargetForceSlot(1), Root().GetForce(4));
    m_work.SetSlot(CEventWorkState::TargetForceSlot(4), Root().GetForce(5));
    for (int n = 1; n <= 5; ++n) m_work.SetSlot(CEventWorkState::SpeakerSlot(n), Root().FindPerson(120));
    m_work.SetSlot(CEventWorkState::SpeakerSlot(2), &Ruler(5));

    struct Case {
        std::int32_t m_nCode;
        CPersonData* m_pExpected;
    };
    const Case cases[] = {
        {120, Root().FindPerson(120)},
        {6001, NonePerson()},
        {999, NonePerson()}, // an id nobody carries
        {-4, &Ruler(kPlayer)},
        {-5, &Ruler(5)},    // ruler of target force 4
        {-6, NonePerson()}, // target force 3 is empty
        {-7, NonePerson()},
        {-8, &Ruler(4)}, // ruler of target force 1
        {-9, Root().FindPerson(300)},
        {-10, Root().FindPerson(120)},
        {-13, &Ruler(5)}, // speaker 2
        {-14, Root().FindPerson(120)},
        {-18, NonePerson()},
        {INT32_MIN, NonePerson()},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePersonCode(c.m_nCode, m_desc), c.m_pExpected) << c.m_nCode;
}

TEST_F(EventResolverTest, ForceCodes)
{
    m_work.SetSlot(CEventWorkState::TargetForceSlot(2), Root().GetForce(5));
    m_work.SetSlot(CEventWorkState::SpeakerSlot(5), Root().FindPerson(120));
    m_work.SetSlot(CEventWorkState::SpeakerSlot(1), &Ruler(kPlayer));
    struct Case {
        std::int32_t m_nCode;
        int m_nForce;
    };
    const Case cases[] = {
        {kRulerIdBase + 4, 4}, // a ruler names his force
        {120, 0},              // a serving officer who is not a ruler names none
        {6001, 0},
        {-1, kPlayer},
        {-2, 0},        // target force 4, empty
        {-4, 5},        // target force 2
        {-6, 4},        // force of speaker 5
        {-10, kPlayer}, // force of speaker 1
        {-9, 0},        // speaker 2's slot is empty
        {-11, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveForceCode(c.m_nCode, m_desc), Root().GetForce(c.m_nForce)) << c.m_nCode;
}

TEST_F(EventResolverTest, CityAndFootholdCodes)
{
    m_work.SetSlot(CEventWorkState::kSearchCitySlotA, Root().GetCity(9));
    m_work.SetSlot(CEventWorkState::TargetCitySlot(1), Root().GetCity(51));
    m_work.SetSlot(CEventWorkState::TargetCitySlot(5), Root().GetCity(kHomeCity));
    struct Case {
        std::int32_t m_nCode;
        int m_nCity;
    };
    const Case cityCases[] = {
        {51, 51}, {60, 0},         {-1, kHomeCity}, {-2, 9},  {-3, 0},
        {-4, 9},  {-5, kHomeCity}, {-9, 51},        {-10, 0}, {-100, 0},
    };
    for (const Case& c : cityCases)
        EXPECT_EQ(ResolveCityCode(c.m_nCode, m_desc), Root().GetCity(c.m_nCity)) << c.m_nCode;

    CFootholdData* const pCity0 = Root().FindFoothold(0);
    EXPECT_EQ(ResolveFootholdCode(kHomeCity, m_desc), Root().FindFoothold(kHomeCity));
    EXPECT_EQ(ResolveFootholdCode(-1, m_desc), Root().FindFoothold(kHomeCity));
    EXPECT_EQ(ResolveFootholdCode(-2, m_desc), Root().FindFoothold(kHomeCity));
    EXPECT_EQ(ResolveFootholdCode(-3, m_desc), Root().FindFoothold(9));
    EXPECT_EQ(ResolveFootholdCode(-4, m_desc), pCity0);
    EXPECT_EQ(ResolveFootholdCode(-9, m_desc), Root().FindFoothold(51));
    EXPECT_EQ(ResolveFootholdCode(-10, m_desc), pCity0);
}

// A force whose only officer is its ruler: every advisor is a placeholder.
TEST_F(EventResolverTest, AdvisorsOfARulerAlone)
{
    m_world.Person(1201, 5014, 5, 0);
    m_world.Person(1202, 5015, 5, 0);
    m_world.Person(1203, 5016, 5, 0);
    m_world.Person(120, 120, 4, 4); // serves force 4, not the player
    std::vector<std::int32_t> ids;
    for (const std::int32_t nCode : {-3, -2, -1, -17, -16, -15})
        ids.push_back(ResolvePersonCode(nCode, m_desc)->GetPersonId());
    EXPECT_EQ(ids, (std::vector<std::int32_t>{5014, 5015, 5014, 5015, 5014, 5016}));
    EXPECT_EQ(m_work.m_pOwnForce, Root().GetForce(kPlayer));
}

TEST_F(EventResolverTest, AdvisorsAreChosenByAbilityLoyaltyAndBloodLine)
{
    struct Officer {
        int m_nId;
        std::array<int, 5> m_abilities;
        int m_nLoyalty;
        int m_nFamilyId;
    };
    const Officer officers[] = {
        {200, {10, 95, 10, 10, 10}, 40, 0}, // ties 202 on ability 1 and loyalty; the lower id wins
        {201, {10, 10, 90, 10, 10}, 50, 0}, {202, {10, 95, 10, 10, 10}, 40, 0},
        {203, {10, 10, 80, 10, 10}, 60, 0}, {204, {50, 50, 50, 50, 50}, 10, 77}, // kin of the ruler
        {205, {40, 40, 40, 40, 40}, 20, 0}, {206, {30, 30, 30, 30, 30}, 90, 77}, // kin of the ruler
        {207, {1, 1, 1, 1, 1}, 1, 0},                                            // the strategist
    };
    for (const Officer& o : officers) {
        CPersonData& person = m_world.Person(o.m_nId, o.m_nId, 4, kPlayer);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, o.m_abilities[static_cast<std::size_t>(n)]);
        person.SetAttachment(o.m_nLoyalty);
        person.SetFamilyId(o.m_nFamilyId);
    }
    Ruler(kPlayer).SetFamilyId(77);
    Root().GetForce(kPlayer)->SetStrategist(207);

    ResolveAdvisors(m_work);
    std::vector<int> ids;
    for (int n = 1; n <= 6; ++n) ids.push_back(m_work.GetAdvisor(n)->GetPersonId());
    // 1: the strategist; 2: ability 1; 3: ability 2; 4: the best kin by
    // total; 5: the best other by total; 6: the most loyal of the rest.
    EXPECT_EQ(ids, (std::vector<int>{207, 200, 201, 204, 205, 206}));

    // Resolved once per working state.
    Root().GetForce(kPlayer)->SetStrategist(0);
    EXPECT_EQ(ResolvePersonCode(-3, m_desc)->GetPersonId(), 207);
}

TEST_F(EventResolverTest, WithoutAWorkingStateTheAdvisorsAreNone)
{
    const CEventFuncDesc desc;
    EXPECT_EQ(ResolvePersonCode(-3, desc), NonePerson());
    EXPECT_EQ(ResolveForceCode(-3, desc), Root().GetForce(0));
    EXPECT_EQ(ResolveCityCode(-9, desc), Root().GetCity(0));
}

} // namespace
