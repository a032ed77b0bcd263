#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceFounding.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::kHomeCity;

// City 1 of force 3 and the ownerless city 4 with its area 4. A free
// founder stands in city 4; his sworn siblings stand in city 1.
class CForceFoundingTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 1);
        m_world.Force(3);
        m_world.City(1, 3, HexIdAt(10, 10));
        m_world.City(4, 0, HexIdAt(40, 10));
        m_world.Area(4, 4, HexIdAt(40, 10));
    }
    // The founder found now, his followers counted into m_nFollowers (the
    // list is made while the world runs: a list takes the pool's handle).
    CPersonData* Founder()
    {
        qlib::ptr_list<CPersonData*> followers;
        CPersonData* const pFounder = FindForceFounder(followers);
        m_nFollowers = static_cast<int>(followers.Size());
        followers.ClearSharedList();
        return pFounder;
    }
    CPersonData& Free(int nRecord, int nPersonId, int nAmbition)
    {
        CPersonData& person = m_world.Person(nRecord, nPersonId, person_status::kUnaffiliated, 0);
        person.SetLocation(kHomeCity, 4);
        person.SetRuleCounter(CPersonData::kAmbitionCounter, nAmbition);
        return person;
    }
    void Siblings(const CPersonData& founder, int nFirstRecord, int nCount)
    {
        Root().FindPerson(founder.GetPersonId())->SetKinGroup(founder.GetPersonId());
        for (int n = 0; n < nCount; ++n) {
            CPersonData& sibling = m_world.Officer(nFirstRecord + n, 3000 + nFirstRecord + n, 3, 1);
            sibling.SetKinGroup(founder.GetPersonId());
        }
    }
    int m_nFollowers = 0;
};

TEST_F(CForceFoundingTest, TheFounderNeedsAmbitionTenOutsideTheListAndThreeFollowers)
{
    struct Case {
        const char* m_pszWhy;
        int m_nAmbition;
        int m_nSiblings;
        std::function<void()> m_setup;
        bool m_bFounds;
    };
    const Case cases[] = {
        {"ambition 10, three sworn siblings", 10, 3, nullptr, true},
        {"ambition 9", 9, 3, nullptr, false},
        {"two followers", 10, 2, nullptr, false},
        {"a disaster in the city", 10, 3, [this] { Root().GetArea(4)->SetFlags(0x04); }, false},
        {"a warned city", 10, 3, [this] { Root().GetArea(4)->SetFlags(0x02); }, true},
        {"a city with an owner", 10, 3, [this] { m_world.City(4, 3, HexIdAt(40, 10)); }, false},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CPersonData& founder = Free(40, 400, c.m_nAmbition);
        Siblings(founder, 50, c.m_nSiblings);
        if (c.m_setup) c.m_setup();
        CPersonData* const pFounder = Founder();
        EXPECT_EQ(pFounder == &founder, c.m_bFounds) << c.m_pszWhy;
        if (c.m_bFounds) {
            EXPECT_EQ(m_nFollowers, c.m_nSiblings) << c.m_pszWhy;
        }
    }
}

TEST_F(CForceFoundingTest, Person147WaitsForTheDeathOf952)
{
    CPersonData& person147 = Free(40, 147, 0);
    Siblings(person147, 50, 3);
    CPersonData& person952 = m_world.Person(41, 952, person_status::kUnaffiliated, 0);
    const CPersonData* const pEarly = Founder();
    EXPECT_EQ(pEarly, nullptr) << (pEarly ? pEarly->GetPersonId() : 0);
    person952.SetStatus(person_status::kOutOfPlay);
    EXPECT_EQ(Founder(), &person147) << "a listed person needs no ambition";
}

TEST_F(CForceFoundingTest, AmongEquallyAmbitiousPersonsTheFirstMetFounds)
{
    CPersonData& first = Free(40, 400, 20);
    CPersonData& second = Free(41, 401, 20);
    Siblings(first, 50, 3);
    Siblings(second, 60, 3);
    EXPECT_EQ(Founder(), &first);
    second.SetRuleCounter(CPersonData::kAmbitionCounter, 21);
    EXPECT_EQ(Founder(), &second);
}

TEST_F(CForceFoundingTest, NoForceRisesEarlyOrWithFiftyOneForces)
{
    CPersonData& founder = Free(40, 400, 20);
    Siblings(founder, 50, 3);
    EXPECT_FALSE(RunForceFoundingStep()) << "within the first 18 turns";
    for (int n = 1; n <= 51; ++n) m_world.Force(n);
    m_world.World().SetDateCountingElapsed({201, 1, 1, 0, 0});
    EXPECT_FALSE(RunForceFoundingStep()) << "51 forces";
}

} // namespace
