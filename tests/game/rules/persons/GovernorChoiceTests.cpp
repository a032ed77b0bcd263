#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/PersonServices.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kRulerId = worldbuild::kRulerIdBase + 3;

// City 1 of force 3; persons of the city stand in it with equal abilities
// unless a case says otherwise.
class CGovernorTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_pCity = &m_world.City(1, 3, HexIdAt(10, 10));
        Ruler().SetStatus(person_status::kOfficer); // the ruler is elsewhere unless a case brings him
        Ruler().SetHomeFoothold(worldbuild::kHomeCity, 2);
    }
    CCityData& City() const { return *m_pCity; }
    CPersonData& Ruler() const { return *Root().FindPerson(kRulerId); }
    CPersonData& AtHome(int nRecord, int nStatus = person_status::kOfficer, int nAbility = 50)
    {
        CPersonData& person = m_world.Person(nRecord, 100 + nRecord, nStatus, 3);
        person.SetHomeFoothold(worldbuild::kHomeCity, 1);
        person.SetLocation(worldbuild::kHomeCity, 1);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, nAbility);
        return person;
    }

    CCityData* m_pCity = nullptr;
};

TEST_F(CGovernorTest, OrderOfPreference)
{
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        int m_nExpected;
    };
    const Case cases[] = {
        {"equal in everything: the smaller id", [] {}, 101},
        {"the larger ability total", [&] { Root().FindPerson(102)->SetAbility(4, 60); }, 102},
        {"the larger effective ability 0 at an equal total",
         [&] { Root().FindPerson(102)->SetAbility(0, 51), Root().FindPerson(102)->SetAbility(1, 49); }, 102},
        {"then ability 1",
         [&] { Root().FindPerson(102)->SetAbility(1, 51), Root().FindPerson(102)->SetAbility(2, 49); }, 102},
        {"a district head over a stronger officer",
         [&] { Root().FindPerson(101)->SetAbility(0, 90), Root().FindPerson(102)->SetStatus(2); }, 102},
        {"the ruler at home over a district head",
         [&] {
             Root().FindPerson(102)->SetStatus(2);
             Ruler().SetStatus(person_status::kRuler);
             Ruler().SetHomeFoothold(worldbuild::kHomeCity, 1);
             Ruler().SetLocation(worldbuild::kHomeCity, 1);
         },
         kRulerId},
        {"an officer away from home is passed over",
         [&] { Root().FindPerson(101)->SetLocation(worldbuild::kHomeCity, 2); }, 102},
    };
    for (const Case& c : cases) {
        AtHome(1);
        AtHome(2);
        Ruler().SetStatus(person_status::kOfficer);
        Ruler().SetHomeFoothold(worldbuild::kHomeCity, 2);
        c.m_setup();
        const CPersonData* const pChosen = City().ChooseGovernor();
        ASSERT_NE(pChosen, nullptr) << c.m_pszWhy;
        EXPECT_EQ(pChosen->GetPersonId(), c.m_nExpected) << c.m_pszWhy;
    }
}

TEST_F(CGovernorTest, AppointingMovesBothStatusesAndNobodyClearsTheGovernor)
{
    CPersonData& first = AtHome(1);
    CPersonData& second = AtHome(2);
    CPersonData& head = AtHome(3, person_status::kDistrictHead);
    EXPECT_EQ(City().SetGovernor(&first), 1);
    EXPECT_EQ(City().GetGovernorId(), 101);
    EXPECT_EQ(first.GetStatus(), person_status::kGovernor);

    City().SetGovernor(&second);
    EXPECT_EQ(first.GetStatus(), person_status::kOfficer) << "the replaced governor";
    EXPECT_EQ(second.GetStatus(), person_status::kGovernor);

    City().SetGovernor(&head);
    EXPECT_EQ(head.GetStatus(), person_status::kDistrictHead) << "a head keeps his own status";
    EXPECT_EQ(City().GetGovernorId(), 103);

    City().SetGovernor(&second);
    City().SetGovernor(&second);
    EXPECT_EQ(second.GetStatus(), person_status::kGovernor) << "appointed again: through 4 back to 3";

    // All away: nobody qualifies and the governor word empties.
    for (CPersonData* pPerson : {&first, &second, &head}) pPerson->SetLocation(worldbuild::kHomeCity, 2);
    EXPECT_TRUE(ReassignFootholdGovernor(&City()));
    EXPECT_EQ(City().GetGovernorId(), 0);
    EXPECT_EQ(second.GetStatus(), person_status::kOfficer);
    EXPECT_FALSE(ReassignFootholdGovernor(Root().GetCity(5))) << "not a valid foothold";
}

} // namespace
