#include "game/ai/nodes/EarthenStoneWallBuildHexNode.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kOpen = CGetEarthenStoneWallBuildHexNode::kOpenGroundTerrain;
constexpr int kUp = 2;
constexpr int kDown = 5;

// The map of the wall searches: a one-hex-wide corridor of cheap open
// ground runs down column 40 from row 5 to row 34, through area 7 (columns
// 34..46, rows 20..34, centre (40, 30)); everything else is dearer rough
// ground (the window 0..80 x 0..60 lies in a filler area). Force 3's builder lives in city 1 south of the area; force 5
// holds city 2 at the corridor's north end, force 4 city 3 close to the
// area's east side, where the area is open.
class WallBuildHexNodeTest : public testsupport::CAiNodeFixture {
protected:
    static constexpr int kColumn = 40;
    static constexpr int kArea = 7;
    static constexpr int kFillerArea = 20;
    static constexpr int kRough = 3;

    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.Terrain(kOpen, 10);
        m_world.Terrain(kRough, 1000);
        m_world.Force(3);
        m_world.Force(4);
        m_world.Force(5);
        // Every hex of the window lies in some area, so the route search's
        // price for area hexes is the same everywhere.
        for (int nRow = 0; nRow <= 60; ++nRow) {
            for (int nColumn = 0; nColumn <= 80; ++nColumn) {
                m_world.Hex(HexIdAt(nColumn, nRow)).SetTerrainId(kRough);
                m_world.Hex(HexIdAt(nColumn, nRow)).SetAreaId(kFillerArea);
            }
        }
        for (int nRow = 20; nRow <= 34; ++nRow)
            for (int nColumn = 34; nColumn <= 46; ++nColumn) m_world.Hex(HexIdAt(nColumn, nRow)).SetAreaId(kArea);
        for (int nRow = 5; nRow <= 34; ++nRow) m_world.Hex(HexIdAt(kColumn, nRow)).SetTerrainId(kOpen);
        m_pHome = &m_world.City(1, 3, HexIdAt(40, 45));
        m_pNorth = &m_world.City(2, 5, HexIdAt(kColumn, 4));
        m_pEast = &m_world.City(3, 4, HexIdAt(50, 30));
        m_pArea = &m_world.Area(kArea, 1, HexIdAt(kColumn, 30));
        // The wall stands on any terrain; the area has room for it.
        m_world.Facility(9, 1).SetFootholdKindMask(0xFFFFFFFFu);
        m_pArea->SetFacilitySlots(10);
        m_pBuilder = &m_world.Person(30, 30, person_status::kOfficer, 3);
        m_pBuilder->SetHomeFoothold(worldbuild::kHomeCity, 1);
        SetPointer("Area", m_pArea);
        SetPointer("Builder", m_pBuilder);
        SetPointer("Wall", m_world.Root().GetFacility(9));
    }

    vexa::BehaviorTreeStatus Search()
    {
        Board().RemoveByName("G");
        Board().RemoveByName("K");
        auto& node = MakeNode<CGetEarthenStoneWallBuildHexNode>(
            {KeyWord("Area"), KeyWord("Builder"), KeyWord("Wall"), KeyWord("Enemy"), KeyWord("G"), KeyWord("K")});
        return Run(node);
    }
    int HexIdUnder(const char* pszName) const
    {
        const auto* const pHex = static_cast<const CHexData*>(GetPointer(pszName));
        return pHex ? pHex->GetId() : -1;
    }
    // The home foothold's two AI links.
    void Link(CFootholdData* pFoothold, CAreaData* pArea)
    {
        m_pHome->SetAiTarget(pFoothold);
        m_pHome->SetAiReference(pArea);
    }

    CCityData* m_pHome = nullptr;
    CCityData* m_pNorth = nullptr;
    CCityData* m_pEast = nullptr;
    CAreaData* m_pArea = nullptr;
    CPersonData* m_pBuilder = nullptr;
};

TEST_F(WallBuildHexNodeTest, TurnAndOppositeMaps)
{
    const int turn[] = {0, 2, 3, 6, 1, 4, 5, 0};
    const int opposite[] = {0, 6, 5, 4, 3, 2, 1, 0};
    for (int d = 0; d <= 7; ++d) {
        EXPECT_EQ(CGetEarthenStoneWallBuildHexNode::TurnDirection(d), turn[d]) << d;
        EXPECT_EQ(CGetEarthenStoneWallBuildHexNode::OppositeDirection(d), opposite[d]) << d;
    }
}

TEST_F(WallBuildHexNodeTest, HexesSortByDistanceKeepingTheOrderOfEqualOnes)
{
    const int nFrom = HexIdAt(50, 50);
    const int ids[] = {HexIdAt(53, 50), HexIdAt(50, 52), HexIdAt(51, 50), HexIdAt(50, 48), HexIdAt(50, 51)};
    qlib::ptr_list<CHexData*> hexes;
    for (const int nId : ids) hexes.AppendToSharedList(&m_world.Hex(nId));
    SortHexesByDistance(hexes, nFrom);
    std::vector<int> sorted;
    for (const CHexData* const pHex : hexes) sorted.push_back(pHex->GetId());
    EXPECT_EQ(sorted, (std::vector<int>{HexIdAt(51, 50), HexIdAt(50, 51), HexIdAt(50, 52), HexIdAt(50, 48),
                                        HexIdAt(53, 50)}));
}

TEST_F(WallBuildHexNodeTest, AStraightCorridorIsClosedAcrossItsFirstNarrowHex)
{
    // Force 4 comes from the east, where the area is open: its route enters
    // where no narrow hex lies nearer than the area's centre.
    SetPointer("Enemy", &m_world.Force(4).Record());
    EXPECT_EQ(Search(), kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("G"));

    // Force 5 comes down the corridor and enters the area at its first row.
    SetPointer("Enemy", &m_world.Force(5).Record());
    ASSERT_EQ(Search(), kBehaviorTreeSuccess);
    // L = (40, 20): open ground up (direction 2, nearer) and down (5), three
    // turns apart: R = turn(5) = 4, Q = turn(turn(2)) = 6; G is the neighbour
    // of A1 = L+4 towards opposite(6) = 1, K that of B1 = L+6 towards
    // opposite(4) = 3.
    const int nL = HexIdAt(kColumn, 20);
    ASSERT_EQ(GetNeighborHexId(nL, kUp), HexIdAt(kColumn, 19));
    ASSERT_EQ(GetNeighborHexId(nL, kDown), HexIdAt(kColumn, 21));
    EXPECT_EQ(HexIdUnder("G"), GetNeighborHexId(GetNeighborHexId(nL, 4), 1));
    EXPECT_EQ(HexIdUnder("K"), GetNeighborHexId(GetNeighborHexId(nL, 6), 3));
}

TEST_F(WallBuildHexNodeTest, WithoutANamedEnemyTheStrongestHostileCityInReachIsTheEnemy)
{
    m_pNorth->SetSoldiers(500);
    m_pEast->SetSoldiers(100);
    EXPECT_EQ(Search(), kBehaviorTreeSuccess) << "force 5 from the north";
    m_pNorth->SetSoldiers(100);
    m_pEast->SetSoldiers(500);
    EXPECT_EQ(Search(), kBehaviorTreeFailure) << "force 4 from the east";
    // A city more than 100 hexes from the builder's home does not count.
    m_pEast->SetSoldiers(0);
    CCityData& far = m_world.City(6, 4, HexIdAt(40, 160));
    far.SetSoldiers(900);
    EXPECT_EQ(Search(), kBehaviorTreeSuccess) << "force 5 from the north again";
}

TEST_F(WallBuildHexNodeTest, TheHomeFootholdsLinksOverrideTheNearerFootholdAndTheNamedEnemy)
{
    // Force 5 also holds a city east of the area, nearer than the northern
    // one.
    m_world.City(5, 5, HexIdAt(50, 26));
    SetPointer("Enemy", &m_world.Force(5).Record());
    EXPECT_EQ(Search(), kBehaviorTreeFailure) << "the nearest foothold of force 5 is the eastern one";
    Link(m_pNorth, nullptr);
    EXPECT_EQ(Search(), kBehaviorTreeFailure) << "the foothold link alone does not choose the source";
    Link(m_pNorth, m_pArea);
    EXPECT_EQ(Search(), kBehaviorTreeSuccess) << "linked for this area: the northern city is the source";
    // The link's force is the enemy whatever the tree names.
    SetPointer("Enemy", &m_world.Force(4).Record());
    EXPECT_EQ(Search(), kBehaviorTreeSuccess);
}

TEST_F(WallBuildHexNodeTest, ABendWhoseOpenNeighboursAreOneTurnApartIsPassedOver)
{
    // The corridor ends at (40, 20) and turns there: its open neighbours
    // are up (2) and up-left (1), one turn apart, so it takes no wall (nor
    // does the up-left hex, whose open neighbours are one turn apart too).
    Link(m_pNorth, m_pArea);
    const int nL = HexIdAt(kColumn, 20);
    for (int nRow = 21; nRow <= 34; ++nRow) m_world.Hex(HexIdAt(kColumn, nRow)).SetTerrainId(kRough);
    m_world.Hex(GetNeighborHexId(nL, 1)).SetTerrainId(kOpen);
    EXPECT_EQ(Search(), kBehaviorTreeFailure);
    // Two turns apart (up and down-right) gives the other shape: R =
    // turn(6) = 5, no Q; A1 = L+5, B1 = L+2, G = A1+5, K = B1+2.
    m_world.Hex(GetNeighborHexId(nL, 1)).SetTerrainId(kRough);
    m_world.Hex(GetNeighborHexId(nL, 6)).SetTerrainId(kOpen);
    ASSERT_EQ(Search(), kBehaviorTreeSuccess);
    EXPECT_EQ(HexIdUnder("G"), GetNeighborHexId(GetNeighborHexId(nL, 5), 5));
    EXPECT_EQ(HexIdUnder("K"), GetNeighborHexId(GetNeighborHexId(nL, 2), 2));
}

TEST_F(WallBuildHexNodeTest, AMapObjectOnTheWallLineRejectsTheCandidateUnlessNoLineIsFound)
{
    Link(m_pNorth, m_pArea);
    const int nL = HexIdAt(kColumn, 20);
    const int nG = GetNeighborHexId(GetNeighborHexId(nL, 4), 1);
    const int nK = GetNeighborHexId(GetNeighborHexId(nL, 6), 3);
    // The line from G to K crosses the corridor just above L; a map object
    // there (of a facility armies pass, so the line still runs through it)
    // sends the search on to the next narrow hex down the corridor.
    m_world.Facility(11, 4);
    m_world.MapObject(100, GetNeighborHexId(nL, kUp), 11);
    ASSERT_EQ(Search(), kBehaviorTreeSuccess);
    const int nNext = HexIdAt(kColumn, 21);
    EXPECT_EQ(HexIdUnder("G"), GetNeighborHexId(GetNeighborHexId(nNext, 4), 1));
    EXPECT_EQ(HexIdUnder("K"), GetNeighborHexId(GetNeighborHexId(nNext, 6), 3));

    // With G walled in by objects no army passes, one of them stands on a
    // wall hex of L and of the hex below it: nothing can be built there, so
    // the search goes on to the next narrow hex whose wall hexes are free.
    m_world.Facility(12, 1);
    for (int nDirection = 1; nDirection <= 6; ++nDirection)
        m_world.MapObject(100 + nDirection, GetNeighborHexId(nG, nDirection), 12);
    ASSERT_EQ(Search(), kBehaviorTreeSuccess);
    const int nFree = HexIdAt(kColumn, 22);
    EXPECT_EQ(HexIdUnder("G"), GetNeighborHexId(GetNeighborHexId(nFree, 4), 1));
    EXPECT_EQ(HexIdUnder("K"), GetNeighborHexId(GetNeighborHexId(nFree, 6), 3));
    EXPECT_NE(HexIdUnder("G"), nG);
    EXPECT_NE(HexIdUnder("K"), nK);
}

TEST_F(WallBuildHexNodeTest, AWallHexOffTheMapRejectsTheCandidate)
{
    // The same corridor along the map's western edge: every candidate's
    // left wall hexes lie off the map.
    for (int nRow = 5; nRow <= 34; ++nRow) {
        m_world.Hex(HexIdAt(kColumn, nRow)).SetTerrainId(kRough);
        m_world.Hex(HexIdAt(0, nRow)).SetTerrainId(kOpen);
        for (int nColumn = 0; nColumn <= 6; ++nColumn) m_world.Hex(HexIdAt(nColumn, nRow)).SetAreaId(kArea + 1);
    }
    CAreaData& edge = m_world.Area(kArea + 1, 1, HexIdAt(0, 30));
    CCityData& north = m_world.City(4, 4, HexIdAt(0, 4));
    Link(&north, &edge);
    SetPointer("Area", &edge);
    EXPECT_EQ(Search(), kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("G"));
}

TEST_F(WallBuildHexNodeTest, MissingOrInvalidInputsAndOtherFacilitiesFail)
{
    Link(m_pNorth, m_pArea);
    ASSERT_EQ(Search(), kBehaviorTreeSuccess);
    struct Case {
        const char* what;
        const char* pszKey;
        const void* pValue;
    };
    m_world.Facility(11, 1);
    const Case cases[] = {
        {"a facility other than the walls", "Wall", m_world.Root().GetFacility(11)},
        {"a facility not valid", "Wall", m_world.Root().GetFacility(0)},
        {"an area not valid", "Area", m_world.Root().GetArea(0)},
        {"a builder not valid", "Builder", m_world.Root().GetPersonAt(0)},
    };
    for (const Case& c : cases) {
        void* const pKept = GetPointer(c.pszKey);
        SetPointer(c.pszKey, c.pValue);
        EXPECT_EQ(Search(), kBehaviorTreeFailure) << c.what;
        EXPECT_FALSE(HasPointer("G")) << c.what;
        SetPointer(c.pszKey, pKept);
    }
    Board().RemoveByName("Wall");
    EXPECT_EQ(Search(), kBehaviorTreeFailure) << "no facility";
}

} // namespace
