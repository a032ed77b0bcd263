// Uprisings: the gates of the monthly step, the candidate search, the
// chance and the force of an uprising. The units themselves come from the
// special-force unit creation, which makes none yet: RaiseUprising then
// reports that nothing rose and tells the player nothing.

#include "game/rules/forces/Uprisings.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kPlayer = 3;
constexpr int kAreasPerCity = 7;

class UprisingsTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ClearForcedRandomResults();
        Prepare(19);
    }
    // The player's force on a map whose every hex may take a unit.
    void Prepare(int nTurns)
    {
        m_world.Terrain(worldbuild::kDefaultTerrain, worldbuild::kDefaultMoveCost, CTerrainData::kFlagPlaceable);
        m_world.Force(kPlayer);
        m_world.SetPlayerForce(kPlayer);
        m_world.DateAfterTurns(201, 3, nTurns);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    // City n of the district with seven areas (ids 10n..10n+6) in a row
    // east of the city, each held by the city's force, of the order given.
    CCityData& CityWithAreas(int nCity, int nDistrict, int nOrder, int nAreas = kAreasPerCity)
    {
        const int nRow = 10 * nCity;
        CCityData& city = m_world.City(nCity, nDistrict, HexIdAt(20, nRow));
        for (int i = 0; i < nAreas; ++i) {
            CAreaData& area = m_world.Area(10 * nCity + i, nCity, HexIdAt(22 + 2 * i, nRow));
            Hex(area.GetCentreHexId()).SetForceId(city.GetForceId());
            area.SetPublicOrder(nOrder);
        }
        return city;
    }
    CAreaData& AreaOf(int nCity, int i) const { return *Root().GetArea(10 * nCity + i); }
    // nCount free generated person slots (ids 4033 on, not in play).
    void FreeSlots(int nCount)
    {
        for (int i = 0; i < nCount; ++i) m_world.Person(1200 + i, CGorvData::kFirstGeneratedPersonId + i, 0, 0);
    }
    // nCount army units of force 51 far from every city.
    void SpecialUnits(int nCount)
    {
        for (int i = 0; i < nCount; ++i) m_world.ForceArmyUnit(1 + i, 51, HexIdAt(150 + 2 * i, 150));
    }
};

TEST_F(UprisingsTest, TheStepNeedsTurnsFreeSlotsAndFewSpecialUnits)
{
    struct Case {
        const char* m_pszWhat;
        int m_nSlots, m_nUnits, m_nTurns;
        bool m_bKept;
    };
    const Case cases[] = {
        {"31 free slots", 31, 0, 19, true},
        {"30 free slots", 30, 0, 19, false},
        {"7 special units", 31, 7, 19, true},
        {"8 special units", 31, 8, 19, false},
        {"18 turns", 31, 0, 18, false},
    };
    for (const Case& c : cases) {
        m_world.ResetWorld();
        Prepare(c.m_nTurns);
        CityWithAreas(1, kPlayer, 40);
        FreeSlots(c.m_nSlots);
        SpecialUnits(c.m_nUnits);
        ASSERT_EQ(CountFreeGeneratedPersonSlots(), c.m_nSlots);
        ASSERT_EQ(CountSpecialForceArmyUnits(), c.m_nUnits);
        ASSERT_TRUE(QueueForcedRandomResult(0));
        EXPECT_EQ(RunUprisingStep(), c.m_bKept) << c.m_pszWhat;
        ClearForcedRandomResults();
    }
}

TEST_F(UprisingsTest, ChanceFromTheWorstAreaOfTheOwningForce)
{
    CCityData& city = CityWithAreas(1, kPlayer, 95);
    m_world.Personality(1, uprisings::kCalmingEffect, 1);
    struct Case {
        int m_nWorst, m_nChance;
    };
    for (const Case c : {Case{0, 25}, Case{69, 7}, Case{50, 12}, Case{90, 7}, Case{100, 7}}) {
        AreaOf(1, 3).SetPublicOrder(c.m_nWorst);
        EXPECT_EQ(GetUprisingChance(&city), c.m_nChance) << "worst order " << c.m_nWorst;
    }
    // An area of another force does not count.
    AreaOf(1, 3).SetPublicOrder(95);
    m_world.Force(4);
    Hex(AreaOf(1, 5).GetCentreHexId()).SetForceId(4);
    AreaOf(1, 5).SetPublicOrder(0);
    EXPECT_EQ(GetUprisingChance(&city), 7);
    // A person at home with the calming effect keeps the city quiet.
    m_world.Officer(200, 300, kPlayer, 1).SetPersonality(0, 1);
    AreaOf(1, 3).SetPublicOrder(0);
    EXPECT_EQ(GetUprisingChance(&city), 0);
}

TEST_F(UprisingsTest, CandidateCitiesAndTheEarlyEndOfTheSearch)
{
    m_world.Force(51);
    m_world.Force(47);
    CCityData& player = CityWithAreas(1, kPlayer, 40);
    CCityData& independent = CityWithAreas(2, 51, 40);
    CityWithAreas(3, 47, 40);                  // a regional uprising force's city never rises
    CityWithAreas(4, kPlayer, 40, 6);          // six areas are too few
    CityWithAreas(5, kPlayer, 70);             // nobody restless
    CCityData& occupied = CityWithAreas(6, kPlayer, 40);
    m_world.ForceArmyUnit(1, 47, AreaOf(6, 2).GetCentreHexId() + 1);
    Hex(AreaOf(6, 2).GetCentreHexId() + 1).SetAreaId(AreaOf(6, 2).GetId());

    qlib::ptr_list<CCityData*> cities;
    EXPECT_EQ(CollectUprisingCandidateCities(cities), 2);
    EXPECT_EQ(std::vector<CCityData*>(cities.begin(), cities.end()), (std::vector<CCityData*>{&player, &independent}));
    EXPECT_TRUE(CityHasRebelArmyUnit(&occupied));
    EXPECT_FALSE(CityHasIndependentArmyUnit(&occupied));

    // A restless area of a candidate with no free hex ends the search.
    CCityData& stuck = CityWithAreas(7, kPlayer, 40);
    for (int i = 0; i < kAreasPerCity; ++i) AreaOf(7, i).SetPublicOrder(90);
    AreaOf(7, 4).SetPublicOrder(10);
    m_world.Facility(5, 4);
    m_world.MapObject(100, AreaOf(7, 4).GetCentreHexId(), 5);
    ASSERT_TRUE(IsValidRecord(Hex(AreaOf(7, 4).GetCentreHexId()).GetObject()));
    (void)stuck;
    EXPECT_EQ(CollectUprisingCandidateCities(cities), 0);
    EXPECT_EQ(cities.Size(), 0u);
}

TEST_F(UprisingsTest, TheForceOfAnUprisingByTheHomeCitysState)
{
    CCityData& city = CityWithAreas(1, kPlayer, 40);
    CAreaData& area = AreaOf(1, 0);
    struct Case {
        int m_nState, m_nForce;
    };
    const Case cases[] = {{1, 46}, {3, 46}, {2, 47}, {9, 47}, {10, 48}, {13, 49}, {15, 50}, {17, 50}, {4, 51}, {0, 51}};
    for (const Case& c : cases) {
        city.SetStateId(c.m_nState);
        EXPECT_EQ(area.GetUprisingForceId(), c.m_nForce) << "state " << c.m_nState;
    }
    // A person of the city with the state's own effect turns it to 51.
    m_world.Personality(1, 84, 1);
    m_world.Officer(200, 300, kPlayer, 1).SetPersonality(0, 1);
    city.SetStateId(7);
    EXPECT_EQ(area.GetUprisingForceId(), 51);
    city.SetStateId(10);
    EXPECT_EQ(area.GetUprisingForceId(), 48) << "another state's effect does not count";
}

TEST_F(UprisingsTest, NoUnitMadeMeansNothingRoseAndNothingIsShown)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    worldbuild::CRecordingRulePresentation presentation;
    CCityData& city = CityWithAreas(1, kPlayer, 40);
    qlib::ptr_list<CHexData*> hexes;
    AreaOf(1, 0).CollectFreeHexes(hexes);
    ASSERT_GT(hexes.Size(), 0u);
    EXPECT_FALSE(city.RaiseUprising(hexes));
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_TRUE(presentation.Calls().empty());
}

} // namespace
