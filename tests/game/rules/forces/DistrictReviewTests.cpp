#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/lists/RecordListSorts.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::SBorderScenario;

class CDistrictReviewTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
    }
    CDistrictData& District(int nId) const { return *Root().GetDistrict(nId); }
    CCityData& City(int nCity) const { return *Root().GetCity(nCity); }
    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    bool IsInDistrictList(const CDistrictData& district) const
    {
        for (const CDistrictData* const pDistrict : Root().GetDistrictList()) {
            if (pDistrict == &district) return true;
        }
        return false;
    }

    worldbuild::CRecordingRulePresentation m_presentation;
    worldbuild::CRecordingRuleDialogs m_dialogs;
};

TEST_F(CDistrictReviewTest, TheHeadOrderPrefersTheRulerThenPostsThenTheLowerId)
{
    CPersonData& a = SBorderScenario::Person(m_world, 500, person_status::kOfficer, 3, 1);
    CPersonData& b = SBorderScenario::Person(m_world, 501, person_status::kOfficer, 3, 1);
    struct Case {
        const char* pszWhat;
        int nStatusA, nPostA, nStatusB, nPostB;
        bool bAFirst;
    };
    const Case cases[] = {
        {"the ruler first", person_status::kRuler, 0, person_status::kOfficer, 5, true},
        {"a post holder before one without", person_status::kOfficer, 0, person_status::kOfficer, 7, false},
        {"the lower post id", person_status::kOfficer, 9, person_status::kOfficer, 7, false},
        {"all equal: the lower person id", person_status::kOfficer, 7, person_status::kOfficer, 7, true},
    };
    for (const Case& c : cases) {
        a.SetStatus(c.nStatusA);
        a.SetPostId(c.nPostA);
        b.SetStatus(c.nStatusB);
        b.SetPostId(c.nPostB);
        ASSERT_EQ(a.GetCommandLimit(), b.GetCommandLimit()) << c.pszWhat;
        EXPECT_EQ(record_orders::ComparePersonsForHead(&a, &b), c.bAFirst) << c.pszWhat;
        EXPECT_FALSE(record_orders::ComparePersonsForHead(&b, &a) && c.bAFirst) << c.pszWhat;
    }
}

TEST_F(CDistrictReviewTest, ADistrictWhoseHeadLeftGetsTheBestOfItsPersonsAsHead)
{
    CDistrictData& second = District(SBorderScenario::kWestSecondDistrict);
    CPersonData& head = Person(SBorderScenario::kWestHead);
    CPersonData& officer = Person(SBorderScenario::kWestOfficer);
    head.SetDistrictId(SBorderScenario::kWest);
    officer.SetPostId(3);
    ASSERT_EQ(second.Reorganize(nullptr, 0), 1);
    EXPECT_EQ(second.GetHead(), SBorderScenario::kWestOfficer);
    EXPECT_EQ(officer.GetStatus(), person_status::kDistrictHead);
    EXPECT_EQ(head.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(City(SBorderScenario::kWestBorderCity).GetGovernorId(), SBorderScenario::kWestOfficer)
        << "the governors are chosen again";
}

TEST_F(CDistrictReviewTest, AnEmptiedDistrictGoesToTheMainDistrict)
{
    CDistrictData& second = District(SBorderScenario::kWestSecondDistrict);
    // Its persons have left it: its city goes to the main district, and the
    // district is reset and out of the world's list.
    Person(SBorderScenario::kWestHead).SetDistrictId(SBorderScenario::kWest);
    Person(SBorderScenario::kWestOfficer).SetDistrictId(SBorderScenario::kWest);
    ASSERT_EQ(second.Reorganize(nullptr, 0), 1);
    EXPECT_EQ(City(SBorderScenario::kWestBorderCity).GetDistrictId(), SBorderScenario::kWest);
    EXPECT_EQ(City(SBorderScenario::kWestBorderCity).GetForceId(), SBorderScenario::kWest);
    EXPECT_FALSE(second.IsActive());
    EXPECT_FALSE(IsInDistrictList(second));
}

TEST_F(CDistrictReviewTest, AnEmptiedRulerDistrictGoesToTheNearestDistrictWhichBecomesTheMainOne)
{
    CDistrictData& main = District(SBorderScenario::kWest);
    CDistrictData& second = District(SBorderScenario::kWestSecondDistrict);
    // The main district lost its city.
    City(SBorderScenario::kWestCity).SetDistrictId(SBorderScenario::kWestSecondDistrict);
    ASSERT_EQ(main.Reorganize(nullptr, 0), 1);
    EXPECT_EQ(second.GetKind(), 1);
    EXPECT_EQ(Person(1000 + SBorderScenario::kWest).GetDistrictId(), SBorderScenario::kWestSecondDistrict);
    EXPECT_FALSE(main.IsActive());
}

TEST_F(CDistrictReviewTest, AnEmptiedRulerDistrictWithNoOtherDistrictIsLeftAsItIs)
{
    // The east's cities and one of its persons sit in a district of its own
    // that is not in the world's district list, so the ruler's district has
    // no city and nobody to hand itself to. A hand-over to nobody would
    // leave the east's cities ownerless: the district stays as it is.
    CDistrictData& east = District(SBorderScenario::kEast);
    CDistrictData& unlisted = *Root().GetDistrict(30);
    unlisted.SetForceId(SBorderScenario::kEast);
    unlisted.SetKind(2);
    unlisted.SetHead(SBorderScenario::kEastOfficer);
    Person(SBorderScenario::kEastOfficer).SetDistrictId(30);
    City(SBorderScenario::kEastBorderCity).SetDistrictId(30);
    City(SBorderScenario::kEastCity).SetDistrictId(30);
    ASSERT_EQ(east.Reorganize(nullptr, 0), 1);
    EXPECT_TRUE(east.IsActive());
    EXPECT_EQ(east.GetHead(), 1000 + SBorderScenario::kEast);
    EXPECT_EQ(City(SBorderScenario::kEastCity).GetForceId(), SBorderScenario::kEast);
    EXPECT_GT(City(SBorderScenario::kEastCity).GetSoldiers(), 0);
}

TEST_F(CDistrictReviewTest, AForceWithoutCitiesOrPersonsIsEliminatedByAnyReview)
{
    struct Case {
        const char* pszWhat;
        bool bDropCities;
    };
    for (const Case& c : {Case{"no city", true}, Case{"no person", false}}) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CForceData& east = *Root().GetForce(SBorderScenario::kEast);
        if (c.bDropCities) {
            City(SBorderScenario::kEastBorderCity).SetDistrictId(0);
            City(SBorderScenario::kEastCity).SetDistrictId(0);
        } else {
            for (const int nId : {1000 + SBorderScenario::kEast, SBorderScenario::kEastGovernor,
                                  SBorderScenario::kEastOfficer})
                Person(nId).SetStatus(person_status::kUnaffiliated);
        }
        EXPECT_EQ(District(SBorderScenario::kEast).Reorganize(nullptr, 0), 1) << c.pszWhat;
        EXPECT_FALSE(IsValidRecord(&east)) << c.pszWhat;
    }
}

TEST_F(CDistrictReviewTest, HandingADistrictToNobodyStripsItsCitiesAndEndsTargetsOnIt)
{
    CDistrictData& second = District(SBorderScenario::kWestSecondDistrict);
    CDistrictData& east = District(SBorderScenario::kEast);
    east.SetTarget(8, SBorderScenario::kWestSecondDistrict);
    CCityData& city = City(SBorderScenario::kWestBorderCity);
    CGateData& gate = *Root().GetGate(SBorderScenario::kGateNumber);
    const int nCityQuarter = city.GetDurabilityCap() / 4;
    const int nGateQuarter = gate.GetDurabilityCap() / 4;
    ASSERT_GT(gate.GetSoldiers(), 0);
    EXPECT_EQ(second.HandOverTo(nullptr, false), 0);
    EXPECT_EQ(city.GetDistrictId(), 0);
    EXPECT_EQ(city.GetSoldiers(), 0);
    EXPECT_EQ(city.GetObjectParam(), nCityQuarter);
    EXPECT_EQ(gate.GetSoldiers(), 0);
    EXPECT_EQ(gate.GetObjectParam(), nGateQuarter);
    EXPECT_EQ(Person(SBorderScenario::kWestOfficer).GetDistrictId(), 0);
    EXPECT_NE(Person(SBorderScenario::kWestHead).GetStatus(), person_status::kDistrictHead);
    EXPECT_EQ(east.GetTargetKind(), CDistrictData::kNoTarget);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(CDistrictReviewTest, AHeadWhoGovernsKeepsHisStatusWhenKeepIsSet)
{
    CDistrictData& second = District(SBorderScenario::kWestSecondDistrict);
    CPersonData& head = Person(SBorderScenario::kWestHead);
    head.SetStatus(person_status::kGovernor);
    second.HandOverTo(&District(SBorderScenario::kWest), true);
    EXPECT_EQ(head.GetStatus(), person_status::kGovernor);
    EXPECT_EQ(head.GetDistrictId(), SBorderScenario::kWest);
    EXPECT_EQ(City(SBorderScenario::kWestBorderCity).GetDistrictId(), SBorderScenario::kWest);
}

TEST_F(CDistrictReviewTest, ARulerWhoseDistrictKeepsACityMovesToItWithoutChangingDistrict)
{
    CPersonData& ruler = Person(1000 + SBorderScenario::kWest);
    City(SBorderScenario::kWestBorderCity).SetDistrictId(SBorderScenario::kWest);
    // His home city is lost.
    City(SBorderScenario::kWestCity).SetDistrictId(SBorderScenario::kEast);
    EXPECT_EQ(ruler.FindNewSeat(), 1);
    EXPECT_EQ(ruler.GetHomeFootholdId(), SBorderScenario::kWestBorderCity);
    EXPECT_EQ(ruler.GetDistrictId(), SBorderScenario::kWest);
    EXPECT_EQ(ruler.GetLocationCode(), SBorderScenario::kWestBorderCity);
}

TEST_F(CDistrictReviewTest, ARulerWithNoOtherCityTakesOverTheLowestDistrictHeDoesNotHead)
{
    CPersonData& ruler = Person(1000 + SBorderScenario::kWest);
    CDistrictData& second = District(SBorderScenario::kWestSecondDistrict);
    City(SBorderScenario::kWestCity).SetDistrictId(SBorderScenario::kEast);
    EXPECT_EQ(ruler.FindNewSeat(), 1);
    EXPECT_EQ(ruler.GetDistrictId(), SBorderScenario::kWestSecondDistrict);
    EXPECT_EQ(ruler.GetHomeFootholdId(), SBorderScenario::kWestBorderCity);
    EXPECT_EQ(second.GetHead(), ruler.GetPersonId());
    EXPECT_EQ(second.GetKind(), 1);
    EXPECT_NE(Person(SBorderScenario::kWestHead).GetStatus(), person_status::kDistrictHead);
    EXPECT_FALSE(District(SBorderScenario::kWest).IsActive());
}

TEST_F(CDistrictReviewTest, AReviewOfANoneOrRetiredDistrictDoesNothing)
{
    EXPECT_EQ(Root().GetDistrict(0)->Reorganize(nullptr, 1), 0);
    CDistrictData& unused = *Root().GetDistrict(40);
    EXPECT_EQ(unused.Reorganize(nullptr, 1), 0);
    // Active but headless: reviewed only with the force flag.
    CDistrictData& headless = *Root().GetDistrict(41);
    headless.SetForceId(SBorderScenario::kWest);
    headless.SetKind(3);
    EXPECT_EQ(headless.Reorganize(nullptr, 0), 0);
    EXPECT_EQ(headless.Reorganize(nullptr, 1), 1);
}

} // namespace
