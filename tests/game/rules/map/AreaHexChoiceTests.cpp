#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/AreaHexChoice.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kOwn = 3;
constexpr int kHostile = 4;
constexpr int kArea = 7;
const int kCentre = HexIdAt(100, 100);

std::vector<int> Ids(const qlib::ptr_list<CHexData*>& list, bool bSorted)
{
    std::vector<int> ids;
    for (const CHexData* const pHex : list) ids.push_back(pHex ? pHex->GetId() : -1);
    if (bSorted) std::sort(ids.begin(), ids.end());
    return ids;
}

// A unit of the own force in the middle of an area of 11 x 11 hexes held
// by the own force; formation 1 reaches tier 0 at 1000 soldiers and tier 1
// at 3000.
class CAreaHexChoiceTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kOwn);
        m_world.Force(kHostile);
        m_world.City(1, kOwn, HexIdAt(90, 90));
        m_world.Area(kArea, 1, kCentre);
        for (int dc = -5; dc <= 5; ++dc) {
            for (int dr = -5; dr <= 5; ++dr) {
                Hex(HexIdAt(100 + dc, 100 + dr)).SetAreaId(kArea);
                Hex(HexIdAt(100 + dc, 100 + dr)).SetForceId(kOwn);
            }
        }
        CFormationData& formation = m_world.Formation(1, false);
        formation.SetThreshold(0, 10);
        formation.SetThreshold(1, 30);
        m_pUnit = &m_world.ForceArmyUnit(5, kOwn, kCentre);
        m_pUnit->SetLandFormation(1);
        m_pUnit->SetSoldiers(500);
    }
    int Choose(std::vector<int>* pWalk = nullptr)
    {
        qlib::ptr_list<CHexData*> list;
        const int nHex = ChooseAreaHexToTake(m_pUnit, list);
        if (pWalk) *pWalk = Ids(list, false);
        return nHex;
    }
    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(CAreaHexChoiceTest, AnAreaWithoutHostileHexesGivesNothing)
{
    std::vector<int> walk{1};
    EXPECT_EQ(Choose(&walk), area_hex_choice::kNoHex);
    EXPECT_TRUE(walk.empty());
}

TEST_F(CAreaHexChoiceTest, EqualGainsGoToTheCheaperThenTheLowerHex)
{
    const int nWest = GetNeighborHexId(kCentre, 1);
    const int nEast = GetNeighborHexId(kCentre, 3);
    Hex(nWest).SetForceId(kHostile);
    Hex(nEast).SetForceId(kHostile);
    std::vector<int> walk;
    EXPECT_EQ(Choose(&walk), std::min(nWest, nEast));
    EXPECT_EQ(walk, std::vector<int>{std::min(nWest, nEast)});
    Hex(std::min(nWest, nEast)).SetConditionTime(4);
    EXPECT_EQ(Choose(), std::max(nWest, nEast)) << "a burning hex costs more to enter";
}

TEST_F(CAreaHexChoiceTest, AHigherGainFurtherAlongWinsAndTheWalkIsKept)
{
    // Direction 5 (down): hostile hexes at one and two steps; direction 2:
    // one hostile hex.
    const int nDown1 = GetNeighborHexId(kCentre, 5);
    const int nDown2 = GetNeighborHexId(nDown1, 5);
    const int nUp = GetNeighborHexId(kCentre, 2);
    for (const int nHex : {nDown1, nDown2, nUp}) Hex(nHex).SetForceId(kHostile);
    std::vector<int> walk;
    EXPECT_EQ(Choose(&walk), nDown2);
    EXPECT_EQ(walk, (std::vector<int>{nDown1, nDown2}));
}

TEST_F(CAreaHexChoiceTest, WithoutAGainingDirectionTheNearestHostileHexIsTaken)
{
    // Off every straight line from the unit: only the fallback finds them.
    const int nNear = HexIdAt(101, 102);
    const int nFar = HexIdAt(103, 105);
    Hex(nNear).SetForceId(kHostile);
    Hex(nFar).SetForceId(kHostile);
    std::vector<int> walk{1};
    EXPECT_EQ(Choose(&walk), nNear);
    EXPECT_TRUE(walk.empty()) << "the fallback leaves the list empty";
}

TEST_F(CAreaHexChoiceTest, TheNextAreaHexBecomesTheTarget)
{
    const int nWest = GetNeighborHexId(kCentre, 1);
    Hex(nWest).SetForceId(kHostile);
    m_pUnit->SetTarget(area_hex_choice::kTargetHex, HexIdAt(104, 104));
    PickNextAreaHex(m_pUnit);
    EXPECT_EQ(m_pUnit->GetTargetIndex(), nWest);
    std::vector<int> route;
    EXPECT_EQ(FindNextAreaTargetHex(m_pUnit, route), nWest);
    EXPECT_EQ(route, std::vector<int>{nWest});
}

TEST_F(CAreaHexChoiceTest, FlankHexesLieAHundredAndTwentyDegreesToEitherSide)
{
    const int pairs[7][2] = {{0, 0}, {5, 3}, {4, 6}, {1, 5}, {6, 2}, {3, 1}, {2, 4}};
    for (int d = 1; d <= 6; ++d) {
        int nFirst = -1;
        int nSecond = -1;
        EXPECT_EQ(GetFlankHexes(kCentre, d, nFirst, nSecond), 1);
        EXPECT_EQ(nFirst, GetNeighborHexId(kCentre, pairs[d][0])) << d;
        EXPECT_EQ(nSecond, GetNeighborHexId(kCentre, pairs[d][1])) << d;
    }
    int nFirst = -1;
    int nSecond = -1;
    EXPECT_EQ(GetFlankHexes(kCentre, 7, nFirst, nSecond), 0);
    EXPECT_EQ(nFirst, -1);
}

TEST_F(CAreaHexChoiceTest, AStepSweepsMoreHexesForAStrongerFormation)
{
    for (int dc = -5; dc <= 5; ++dc) {
        for (int dr = -5; dr <= 5; ++dr) Hex(HexIdAt(100 + dc, 100 + dr)).SetForceId(kHostile);
    }
    const int nAhead = GetNeighborHexId(kCentre, 2);
    int nLeft = 0;
    int nRight = 0;
    GetFlankHexes(nAhead, 2, nLeft, nRight);
    int nOuterLeft = 0;
    int nOuterRight = 0;
    int nUnused = 0;
    GetFlankHexes(nLeft, 2, nOuterLeft, nUnused);
    GetFlankHexes(nRight, 2, nUnused, nOuterRight);
    struct Case {
        int nSoldiers;
        std::vector<int> expected;
    };
    std::vector<Case> cases = {
        {500, {nAhead}},                                             // tier 2
        {1500, {nAhead, nLeft, nRight}},                             // tier 0
        {5000, {nAhead, nLeft, nRight, nOuterLeft, nOuterRight}},    // tier 1
    };
    for (Case& c : cases) {
        m_pUnit->SetSoldiers(c.nSoldiers);
        qlib::ptr_list<CHexData*> list;
        CollectHexesSweptByStep(m_pUnit, &Hex(nAhead), 2, false, list);
        std::sort(c.expected.begin(), c.expected.end());
        EXPECT_EQ(Ids(list, true), c.expected) << c.nSoldiers;
    }
    // Only hostile ground is swept.
    Hex(nLeft).SetForceId(kOwn);
    m_pUnit->SetSoldiers(1500);
    qlib::ptr_list<CHexData*> list;
    EXPECT_EQ(CollectHexesSweptByStep(m_pUnit, &Hex(nAhead), 2, false, list), 2);
}

} // namespace
