#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kLoser = 3;
constexpr int kWinner = 5;
constexpr int kThird = 7;
constexpr int kLoserRuler = worldbuild::kRulerIdBase + kLoser;
constexpr int kWinnerRuler = worldbuild::kRulerIdBase + kWinner;

// Force 3 surrenders to force 5. Force 3 rules cities 1 and 2 and a hex
// away from them; force 5 rules city 3; force 7 has ties to force 3.
class ForceSurrenderTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SetRandomSeed(777);
        m_world.Date(200, 5, 1);
        m_world.Force(kLoser).Relation(kWinner, 60).Relation(kThird, 120).Alliance(kThird, 12);
        m_world.Force(kWinner).Relation(kLoser, 60);
        m_world.Force(kThird).Relation(kLoser, 120).Alliance(kLoser, 12);
        m_world.City(1, kLoser, HexIdAt(10, 10));
        m_world.City(2, kLoser, HexIdAt(20, 10));
        m_world.City(3, kWinner, HexIdAt(40, 10));
        m_world.Area(1, 1, HexIdAt(10, 12));
        m_world.Area(3, 3, HexIdAt(40, 12));
        m_world.Paint(60, 60, {"L"}, {{'L', {worldbuild::kDefaultTerrain, kLoser, 0}}});
        Place(Person(kLoserRuler), 1);
        Place(Person(kWinnerRuler), 3);
    }

    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    CForceData& Force(int nId) const { return *Root().GetForce(nId); }
    static void Place(CPersonData& person, int nCity)
    {
        person.SetHomeFoothold(worldbuild::kHomeCity, nCity);
        person.SetLocation(worldbuild::kHomeCity, nCity);
    }

    worldbuild::CRecordingRuleDialogs m_dialogs;
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(ForceSurrenderTest, NoTieToTheSurrenderedForceRemains)
{
    m_world.Force(kThird).Enmity(kLoser, 0, 6, 40);
    m_world.Force(kWinner).Enmity(kThird, 2, 6, 40); // names a city of force 3
    EXPECT_EQ(Force(kLoser).SurrenderTo(&Force(kWinner)), 1);
    EXPECT_FALSE(IsValidRecord(&Force(kLoser)));
    for (const int nForce : {kWinner, kThird}) {
        EXPECT_EQ(Force(nForce).GetRelation(kLoser), 0) << nForce;
        EXPECT_EQ(Force(nForce).GetAlliance(kLoser), 0) << nForce;
        EXPECT_EQ(Force(nForce).GetHostilityTargetForce(), 0) << nForce;
        EXPECT_EQ(Force(nForce).GetHostilityTargetFoothold(), 0) << nForce;
        EXPECT_EQ(Force(nForce).GetEnmityMonths(), 0) << nForce;
    }
}

TEST_F(ForceSurrenderTest, EverythingPassesToTheReceivingMainDistrict)
{
    CPersonData& officer = m_world.Officer(101, 101, kLoser, 2);
    CItemData& item = *Root().GetItem(5);
    CItemData::SetHolder(&item, kLoserRuler, 0, CItemData::kHeldByPerson, false);

    EXPECT_EQ(Force(kLoser).SurrenderTo(&Force(kWinner)), 1);
    EXPECT_EQ(Root().GetCity(1)->GetForceId(), kWinner);
    EXPECT_EQ(Root().GetCity(2)->GetForceId(), kWinner);
    EXPECT_EQ(Root().GetCity(1)->GetDistrictId(), kWinner) << "the receiving main district";
    EXPECT_EQ(Hex(HexIdAt(60, 60)).GetForceId(), kWinner) << "a hex of its own changes owner";
    EXPECT_EQ(item.GetHolderPerson(), kWinnerRuler);

    // The surrendered ruler serves the receiving force as an officer.
    const CPersonData& ruler = Person(kLoserRuler);
    EXPECT_TRUE(ruler.IsServing());
    EXPECT_NE(ruler.GetStatus(), person_status::kRuler);
    EXPECT_EQ(ruler.GetForceId(), kWinner);
    EXPECT_EQ(officer.GetForceId(), kWinner);
    EXPECT_EQ(Force(kWinner).GetRulerId(), kWinnerRuler);
}

// A captive of another force held in one of its footholds goes home; one
// of its captives held elsewhere is freed with no origin.
TEST_F(ForceSurrenderTest, CaptivesGoHomeOrGoFreeWithNoOrigin)
{
    m_world.City(5, kThird, HexIdAt(50, 10));
    m_world.Area(5, 5, HexIdAt(50, 12));
    Place(Person(worldbuild::kRulerIdBase + kThird), 5);
    // A captive keeps his own district and stands in his captor's foothold.
    CPersonData& held = m_world.Person(102, 102, person_status::kCaptive, kThird);
    held.SetCapturedFromForceId(kThird);
    held.SetLocation(worldbuild::kHomeCity, 2);
    held.SetHomeFoothold(worldbuild::kHomeCity, 2);
    CPersonData& elsewhere = m_world.Person(103, 103, person_status::kCaptive, kLoser);
    elsewhere.SetCapturedFromForceId(kLoser);
    elsewhere.SetCaptivityMonths(5);
    elsewhere.SetAttachment(40);
    elsewhere.SetLocation(worldbuild::kHomeCity, 5);
    elsewhere.SetHomeFoothold(worldbuild::kHomeCity, 5);

    Force(kLoser).SurrenderTo(&Force(kWinner));
    EXPECT_EQ(held.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(held.GetForceId(), kThird);
    EXPECT_EQ(elsewhere.GetCapturedFromForceId(), 0);
    EXPECT_EQ(elsewhere.GetDistrictId(), 0);
    EXPECT_EQ(elsewhere.GetAttachment(), 0);
    EXPECT_EQ(elsewhere.GetCaptivityMonths(), 0);
}

} // namespace
