#include "game/rules/persons/PersonSeizure.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceFates.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kOther = 5;
constexpr int kRuler = worldbuild::kRulerIdBase + kForce;
// The first force record free for anybody.
constexpr int kFreeForce = 38;
constexpr int kFounder = 101;

// Force 3 rules cities 1 and 2; city 2 stands in area 1, whose hexes
// around it the force holds. Force 5 rules city 3. The founder governs
// city 2 for force 3.
class PersonSeizureTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 5, 1);
        m_world.Force(kForce).Relation(kOther, 90);
        m_world.Force(kOther).Relation(kForce, 90);
        m_world.City(1, kForce, HexIdAt(10, 10));
        m_world.City(2, kForce, HexIdAt(20, 10));
        m_world.City(3, kOther, HexIdAt(40, 10));
        m_world.Paint(19, 9, {"aaa", "aaa", "aaa"}, {{'a', {worldbuild::kDefaultTerrain, kForce, 1}}});
        m_world.Area(1, 2, HexIdAt(20, 10));
        m_world.Area(2, 3, HexIdAt(40, 10));
        Place(Person(kRuler), 1);
        CPersonData& founder = m_world.Officer(kFounder, kFounder, kForce, 2);
        founder.SetStatus(person_status::kGovernor);
        for (int n = 0; n < 5; ++n) founder.SetAbility(n, 50);
        founder.SetAttachment(70);
        // A family no force record is kept for: he takes the first of the
        // records free for anybody.
        founder.SetFamilyId(77);
    }

    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    CCityData& City(int nId) const { return *Root().GetCity(nId); }
    static void Place(CPersonData& person, int nCity)
    {
        person.SetHomeFoothold(worldbuild::kHomeCity, nCity);
        person.SetLocation(worldbuild::kHomeCity, nCity);
    }
    CForceData* Seize() const { return Person(kFounder).SeizeFoothold(&City(2), false); }
};

TEST_F(PersonSeizureTest, AServingGovernorFoundsAForceInHisCity)
{
    CForceData* const pNew = Seize();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetId(), kFreeForce);
    EXPECT_TRUE(IsValidRecord(pNew));
    EXPECT_EQ(pNew->GetRulerId(), kFounder);
    EXPECT_EQ(pNew->GetRankId(), force_fates::kNewForceRank);

    const CPersonData& founder = Person(kFounder);
    EXPECT_EQ(founder.GetStatus(), person_status::kRuler);
    EXPECT_EQ(founder.GetForceId(), kFreeForce);
    EXPECT_EQ(founder.GetHomeFootholdId(), 2);
    EXPECT_EQ(founder.GetPostId(), 0);
    EXPECT_EQ(founder.GetEntryYear(), 200);
    EXPECT_EQ(founder.GetGrudgePersonId(), kRuler) << "he left his ruler with a grudge";
    EXPECT_EQ(City(2).GetForceId(), kFreeForce);
    EXPECT_EQ(City(2).GetGovernorId(), kFounder);
    const CDistrictData* const pDistrict = founder.GetDistrict();
    ASSERT_TRUE(IsValidRecord(pDistrict));
    EXPECT_EQ(pDistrict->GetHead(), kFounder);
    EXPECT_EQ(pDistrict->GetKind(), 1) << "the new force's first district is its main one";

    // The old force at 0 both ways, every other force at 50.
    EXPECT_EQ(pNew->GetRelation(kForce), 0);
    EXPECT_EQ(Root().GetForce(kForce)->GetRelation(kFreeForce), 0);
    EXPECT_EQ(pNew->GetRelation(kOther), force_fates::kNewForceRelation);
    EXPECT_EQ(Root().GetForce(kOther)->GetRelation(kFreeForce), force_fates::kNewForceRelation);
    bool bListed = false;
    for (const CForceData* const pForce : Root().GetForceList()) bListed = bListed || pForce == pNew;
    EXPECT_TRUE(bListed);
}

TEST_F(PersonSeizureTest, TheFreeHexesOfTheCitysAreaPassToTheNewForce)
{
    m_world.ArmyUnit(7, kRuler, HexIdAt(21, 11));
    ASSERT_NE(Seize(), nullptr);
    EXPECT_EQ(Hex(HexIdAt(19, 9)).GetForceId(), kFreeForce);
    EXPECT_EQ(Hex(HexIdAt(21, 10)).GetForceId(), kFreeForce);
    EXPECT_EQ(Hex(HexIdAt(21, 11)).GetForceId(), kForce) << "an army unit stands there";
}

// A founder who was taken captive (his former force recorded) brings no
// yield of the land: the floors are the bare 3000, 3000 and 15000. Values
// above a floor stay as they are.
TEST_F(PersonSeizureTest, FloorsOnlyRaiseAndACaptiveFounderGetsTheBareFloors)
{
    struct Case {
        int nGold, nFood, nPublicOrder;
        int nExpectedGold, nExpectedFood, nExpectedOrder;
    };
    const Case cases[] = {
        {0, 0, 40, 3000, 3000, 85},
        {9000, 2000, 95, 9000, 3000, 95},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CPersonData& founder = Person(kFounder);
        founder.SetCapturedFromForceId(kOther);
        City(2).SetGold(c.nGold);
        City(2).SetFood(c.nFood);
        Root().GetArea(1)->SetPublicOrder(c.nPublicOrder);
        ASSERT_NE(Seize(), nullptr);
        EXPECT_EQ(City(2).GetGold(), c.nExpectedGold);
        EXPECT_EQ(City(2).GetFood(), c.nExpectedFood);
        EXPECT_EQ(City(2).GetSoldiers(), force_fates::kSoldierFloor);
        EXPECT_EQ(Root().GetArea(1)->GetPublicOrder(), c.nExpectedOrder) << "charm 50 / 10 + 80";
        EXPECT_EQ(City(2).GetMorale(), std::min(85, static_cast<int>(City(2).GetForceLimit())));
    }
}

TEST_F(PersonSeizureTest, WithoutAFreeDistrictRecordTheFounderKeepsHisForce)
{
    m_world.OccupyDistrictRecords(record_ids::kMaxDistrict);
    EXPECT_EQ(Seize(), nullptr);
    const CPersonData& founder = Person(kFounder);
    EXPECT_EQ(founder.GetStatus(), person_status::kGovernor);
    EXPECT_EQ(founder.GetForceId(), kForce);
    EXPECT_EQ(founder.GetGrudgePersonId(), 0);
    EXPECT_EQ(City(2).GetForceId(), kForce);
    EXPECT_FALSE(IsValidRecord(Root().GetForce(kFreeForce)));
}

TEST_F(PersonSeizureTest, WithoutAFreeForceRecordNothingHappens)
{
    for (int nForce = 38; nForce <= 45; ++nForce) m_world.Force(nForce);
    EXPECT_EQ(Seize(), nullptr);
    EXPECT_EQ(Person(kFounder).GetStatus(), person_status::kGovernor);
    EXPECT_EQ(City(2).GetForceId(), kForce);
}

TEST_F(PersonSeizureTest, MovingHomeToWhereHeStandsOnlyPlacesHim)
{
    CPersonData& officer = m_world.Officer(102, 102, kForce, 1);
    officer.SetLocation(static_cast<int>(ELocationType::Area), 1);
    officer.SetHomeFoothold(worldbuild::kHomeCity, 1);
    // Area 1's centre is city 2's hex: he stands on it.
    EXPECT_EQ(officer.MoveHomeTo(&City(2)), 0);
    EXPECT_EQ(officer.GetHomeFootholdId(), 2);
    EXPECT_EQ(officer.GetLocationCode(), 2);

    EXPECT_EQ(officer.MoveHomeTo(&City(1)), 1) << "a move order to a foothold elsewhere";
    EXPECT_EQ(officer.GetHomeFootholdId(), 1);
}

TEST_F(PersonSeizureTest, SendingHomeReleasesPlacesOrSends)
{
    // His home belongs to another force: not sent there (he is released
    // where a place is found; this small map offers none).
    CPersonData& astray = m_world.Officer(102, 102, kForce, 3);
    astray.SetLocation(worldbuild::kHomeCity, 1);
    EXPECT_EQ(SendPersonHome(&astray, 0, 0), 0);
    EXPECT_EQ(astray.GetLocationCode(), 1);

    // On the home hex: placed in it.
    CPersonData& near = m_world.Officer(103, 103, kForce, 2);
    near.SetLocation(static_cast<int>(ELocationType::Area), 1);
    EXPECT_EQ(SendPersonHome(&near, 0, 0), 1);
    EXPECT_EQ(near.GetLocationCode(), 2);

    // Elsewhere: sent on his way, still serving.
    CPersonData& away = m_world.Officer(104, 104, kForce, 1);
    away.SetLocation(worldbuild::kHomeCity, 3);
    EXPECT_EQ(SendPersonHome(&away, 0, 0), 1);
    EXPECT_TRUE(away.IsServing());
}

} // namespace
