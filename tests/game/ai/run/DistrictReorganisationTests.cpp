// The new-year regrouping of a computer force's districts: when it runs,
// how the cities are grouped, where the ruler's group and a lone city go,
// and the limit of eight districts.

#include "game/ai/run/DistrictReorganisation.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kRuler = 1003;
constexpr int kOtherForce = 4;

// Force 3 holds cities 1..5 in its main district, linked in a chain
// 1 - 2 - 3 - 4 - 5; force 4 holds cities 6..14, so the world lists 14
// cities and a group is 14 / 7 = 2 cities. Officers: 310 (the ablest) in
// city 2, 311 in city 4, 312 in city 5.
class DistrictRegroupTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kForce);
        m_world.Force(kOtherForce);
        for (int n = 1; n <= 14; ++n) m_world.City(n, n <= 5 ? kForce : kOtherForce, HexIdAt(10 * n, 30));
        for (int n = 1; n < 5; ++n) {
            Root().GetCity(n)->SetNeighbour(1, n + 1);
            Root().GetCity(n + 1)->SetNeighbour(0, n);
        }
        Officer(310, 2, 90);
        Officer(311, 4, 60);
        Officer(312, 5, 10);
        Home(kRuler, 3);
        Root().BuildPersonIdTable();
        NewYear(true);
    }
    CForceData& Force() const { return *Root().GetForce(kForce); }
    void Officer(int nId, int nCity, int nAbility)
    {
        CPersonData& person = m_world.Officer(nId, nId, kForce, nCity);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, nAbility);
    }
    void Home(int nPersonId, int nCity)
    {
        CPersonData& person = *Root().FindPerson(nPersonId);
        person.SetHomeFoothold(worldbuild::kHomeCity, nCity);
        person.SetLocation(worldbuild::kHomeCity, nCity);
    }
    void NewYear(bool bNewYear) { m_world.Date(200, bNewYear ? 1 : 2, 5); }
    // The number within the force of each city's district, cities 1..5.
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (int n = 1; n <= 5; ++n) {
            const CDistrictData* const pDistrict = Root().GetCity(n)->GetDistrict();
            numbers.push_back(IsValidRecord(pDistrict) ? pDistrict->GetKind() : -1);
        }
        return numbers;
    }
};

TEST_F(DistrictRegroupTest, TheRulersGroupIsDistrictOneAndALoneCityJoinsItsNeighboursDistrict)
{
    const struct {
        int nRulerCity;
        std::vector<int> numbers;
    } cases[] = {
        // {1, 2} under 310; {3, 4} with the ruler; 5 alone joins 4's.
        {3, {2, 2, 1, 1, 1}},
        // {1, 2} with the ruler; {3, 4} under 311; 5 alone joins them.
        {1, {1, 1, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nRulerCity);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        Home(kRuler, c.nRulerCity);
        ASSERT_EQ(ReorganiseDistricts(Force()), 1);
        EXPECT_EQ(Numbers(), c.numbers);
        EXPECT_EQ(Force().CountDistricts(), 2);
        EXPECT_EQ(Root().GetCity(1)->GetDistrict()->GetHead(), c.nRulerCity == 1 ? kRuler : 310);
        EXPECT_EQ(Root().GetCity(3)->GetDistrict()->GetHead(), c.nRulerCity == 1 ? 311 : kRuler);
    }
}

TEST_F(DistrictRegroupTest, SeparateDistrictsAreFoldedIntoTheMainOneFirst)
{
    // Cities 4 and 5 form a district of their own under 311; the main
    // district keeps three cities, more than a group of 2.
    CDistrictData& second = *Root().GetDistrict(20);
    second.SetForceId(kForce);
    second.SetKind(2);
    second.SetHead(311);
    Root().AddDistrict(&second);
    Root().GetCity(4)->SetDistrictId(20);
    Root().GetCity(5)->SetDistrictId(20);
    ASSERT_EQ(Force().CountDistricts(), 2);
    ASSERT_EQ(ReorganiseDistricts(Force()), 1);
    EXPECT_EQ(Numbers(), (std::vector<int>{2, 2, 1, 1, 1}));
    EXPECT_EQ(Force().CountDistricts(), 2);
}

TEST_F(DistrictRegroupTest, NothingHappensOutsideTheNewYearOrWithoutALargeDistrictOrAtEightDistricts)
{
    const std::vector<int> before = Numbers();
    NewYear(false);
    EXPECT_EQ(ReorganiseDistricts(Force()), 0);
    EXPECT_EQ(Numbers(), before);
    NewYear(true);

    // With 35 cities listed a group is 5 cities: the main district's five
    // are not too many.
    for (int n = 15; n <= 35; ++n) m_world.City(n, kOtherForce, HexIdAt(10 * (n - 14), 60));
    ASSERT_EQ(Root().GetCityList().Size(), 35u);
    EXPECT_EQ(ReorganiseDistricts(Force()), 0);
    // A sixth city makes the district too large.
    m_world.City(36, kForce, HexIdAt(60, 30));
    EXPECT_EQ(ReorganiseDistricts(Force()), 1);
}

TEST_F(DistrictRegroupTest, GroupsBeyondTheEighthDistrictStayWithTheRuler)
{
    // Force 3 takes cities 6..20 as well, chained on from city 5, with an
    // officer in every city: 20 cities listed make groups of 2, ten groups
    // in all, but only eight districts.
    for (int n = 6; n <= 20; ++n) {
        m_world.City(n, kForce, HexIdAt(10 * n, 30));
        Root().GetCity(n - 1)->SetNeighbour(1, n);
        Root().GetCity(n)->SetNeighbour(0, n - 1);
    }
    for (const int n : {1, 3, 6, 8, 10, 12, 14, 16, 18, 20}) Officer(400 + n, n, 50);
    Home(kRuler, 1);
    Root().BuildPersonIdTable();
    ASSERT_EQ(Root().GetCityList().Size(), 20u);
    ASSERT_EQ(ReorganiseDistricts(Force()), 1);
    EXPECT_EQ(Force().CountDistricts(), 8);
    std::vector<int> numbers;
    for (int n = 1; n <= 20; ++n) numbers.push_back(Root().GetCity(n)->GetDistrict()->GetKind());
    EXPECT_EQ(numbers, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 1, 1, 1, 1}));
}

TEST_F(DistrictRegroupTest, AForceWithEightDistrictsIsLeftAsItIs)
{
    for (int nId = 21; nId <= 27; ++nId) {
        CDistrictData& district = *Root().GetDistrict(nId);
        district.SetForceId(kForce);
        district.SetKind(nId - 19);
        district.SetHead(311);
        Root().AddDistrict(&district);
    }
    ASSERT_EQ(Force().CountDistricts(), 8);
    const std::vector<int> before = Numbers();
    EXPECT_EQ(ReorganiseDistricts(Force()), 0);
    EXPECT_EQ(Numbers(), before);
    EXPECT_EQ(Force().CountDistricts(), 8);
}

} // namespace
