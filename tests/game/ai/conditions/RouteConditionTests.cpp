#include "game/ai/AiManager.h"
#include "game/ai/conditions/ConditionDispatch.h"
#include "game/ai/conditions/RouteConditions.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/AiManagerTestSupport.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kAgentForce = 4;
constexpr std::int32_t kForceCode = 0;
constexpr std::int32_t kArmyUnitCode = 3;
constexpr std::int32_t kAreaCode = 6;
constexpr std::int32_t kHexCode = 7;

class RouteConditionTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_pAi = std::make_unique<testsupport::CTestAiManager>(false);
        m_pForce = &m_world.Force(3).Record();
        m_world.City(1, 3, HexIdAt(10, 10));
        m_pFrom = &m_world.Area(1, 1, HexIdAt(10, 10));
        m_pTo = &m_world.Area(2, 1, HexIdAt(20, 10));
        SetPointer("From", m_pFrom);
        SetPointer("To", m_pTo);
        SetInt("AgentType", kAgentForce);
    }
    void TearDown() override
    {
        m_pAi.reset();
        CAiNodeFixture::TearDown();
    }
    bool Holds(std::int32_t nId, std::vector<std::int32_t> words, void* pAgent)
    {
        return DispatchAICondition(nId, 0, m_pInstance, pAgent, words.data(),
                                   static_cast<std::int32_t>(words.size()));
    }
    // Id 43 from area "From" to the place under the key.
    bool CostWithin(const char* pszTo, std::int32_t nLimit, std::int32_t nCode = kAreaCode)
    {
        return Holds(43, {kAreaCode, KeyWord("From"), nCode, KeyWord(pszTo), nLimit}, m_pForce);
    }
    // The searched cost between two hexes (no cache involved).
    std::int32_t SearchedCost(int nHexA, int nHexB)
    {
        CAIManager* const pManager = ExchangeAIManager(nullptr);
        std::int32_t nCost = -1;
        EXPECT_TRUE(FindRouteCostWithin(nHexA, nHexB, INT_MAX, m_pForce, nCost));
        ExchangeAIManager(pManager);
        return nCost;
    }
    CAIManager& Manager() { return m_pAi->Get(); }

    std::unique_ptr<testsupport::CTestAiManager> m_pAi;
    CForceData* m_pForce = nullptr;
    CAreaData* m_pFrom = nullptr;
    CAreaData* m_pTo = nullptr;
};

TEST_F(RouteConditionTest, HexDistanceNeedsBothPlaces)
{
    const std::int32_t nSteps = HexDistance(HexIdAt(10, 10), HexIdAt(20, 10));
    struct Case {
        const char* pszTo;
        std::int32_t nLimit;
        bool bHolds;
    };
    const Case cases[] = {
        {"To", nSteps, true}, {"To", nSteps - 1, false}, {"Absent", INT_MAX, false}, {"Absent", 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Holds(5, {kAreaCode, KeyWord("From"), kAreaCode, KeyWord(c.pszTo), c.nLimit}, nullptr),
                  c.bHolds)
            << c.pszTo << " " << c.nLimit;
    // A force has no place.
    SetPointer("Force", m_pForce);
    EXPECT_FALSE(Holds(5, {kAreaCode, KeyWord("From"), kForceCode, KeyWord("Force"), INT_MAX}, nullptr));
}

// Between two area main hexes the first query searches and stores the cost;
// a later query, whatever its limit, answers from the cache.
TEST_F(RouteConditionTest, MainHexPairsAreAnsweredFromTheCache)
{
    const std::int32_t nCost = SearchedCost(HexIdAt(10, 10), HexIdAt(20, 10));
    ASSERT_GT(nCost, 0);
    ASSERT_EQ(Manager().GetCachedMoveCost(1, 2), 0);
    EXPECT_TRUE(CostWithin("To", nCost));
    EXPECT_EQ(Manager().GetCachedMoveCost(1, 2), nCost);
    EXPECT_FALSE(CostWithin("To", nCost - 1));
    // A changed entry is what the next query answers: no search ran.
    Manager().SetCachedMoveCost(1, 2, 5);
    EXPECT_TRUE(CostWithin("To", 5));
    EXPECT_FALSE(CostWithin("To", 4));
    // The reverse pair has its own entry.
    EXPECT_EQ(Manager().GetCachedMoveCost(2, 1), 0);
}

TEST_F(RouteConditionTest, NoRouteWithinTheLimitStoresNothing)
{
    const std::int32_t nCost = SearchedCost(HexIdAt(10, 10), HexIdAt(20, 10));
    EXPECT_FALSE(CostWithin("To", nCost / 2));
    EXPECT_EQ(Manager().GetCachedMoveCost(1, 2), 0);
    // Without an agent force an uncached main-hex pair is false.
    SetInt("AgentType", 0);
    EXPECT_FALSE(CostWithin("To", INT_MAX));
    EXPECT_EQ(Manager().GetCachedMoveCost(1, 2), 0);
    // A cached pair needs no force.
    Manager().SetCachedMoveCost(1, 2, 7);
    EXPECT_TRUE(CostWithin("To", 7));
}

TEST_F(RouteConditionTest, AreaFiveHundredAndOrdinaryHexesAreNeverCached)
{
    CAreaData& last = m_world.Area(500, 1, HexIdAt(30, 10));
    SetPointer("Last", &last);
    const std::int32_t nToLast = SearchedCost(HexIdAt(10, 10), HexIdAt(30, 10));
    Manager().SetCachedMoveCost(1, 500, 1); // the manager's table has the entry; the conditions never use it
    EXPECT_TRUE(CostWithin("Last", nToLast));
    EXPECT_FALSE(CostWithin("Last", nToLast - 1));
    EXPECT_EQ(Manager().GetCachedMoveCost(1, 500), 1);

    // A hex that is no area's main hex is searched every time, also without
    // an agent force.
    SetPointer("Hex", &m_world.Hex(HexIdAt(21, 10)));
    const std::int32_t nToHex = SearchedCost(HexIdAt(10, 10), HexIdAt(21, 10));
    SetInt("AgentType", 0);
    EXPECT_TRUE(CostWithin("Hex", nToHex, kHexCode));
    EXPECT_FALSE(CostWithin("Hex", nToHex - 1, kHexCode));
    EXPECT_EQ(Manager().GetCachedMoveCost(1, 500), 1);
    EXPECT_EQ(Manager().GetCachedMoveCost(1, m_world.Hex(HexIdAt(21, 10)).GetAreaId()), 0);
}

TEST_F(RouteConditionTest, VariableLimitAndRouteExistence)
{
    const std::int32_t nCost = SearchedCost(HexIdAt(10, 10), HexIdAt(20, 10));
    SetInt("Limit", nCost);
    SetInt("Short", nCost - 1);
    const auto variable = [&](const char* pszLimit) {
        return Holds(55, {kAreaCode, KeyWord("From"), kAreaCode, KeyWord("To"), KeyWord(pszLimit)}, m_pForce);
    };
    EXPECT_TRUE(variable("Limit"));
    EXPECT_FALSE(variable("Short"));
    EXPECT_FALSE(variable("Absent"));
    SetPointer("Pointer", m_pForce);
    EXPECT_FALSE(variable("Pointer"));

    EXPECT_TRUE(Holds(56, {kAreaCode, KeyWord("From"), kAreaCode, KeyWord("To")}, m_pForce));
    // Without an agent force the route record has no force: still a route.
    SetInt("AgentType", 0);
    EXPECT_TRUE(Holds(56, {kAreaCode, KeyWord("From"), kAreaCode, KeyWord("To")}, nullptr));
    EXPECT_FALSE(Holds(56, {kAreaCode, KeyWord("From"), kAreaCode, KeyWord("Absent")}, nullptr));
}

// Id 84: units of V2's own force, of an ally and of a fellow coalition
// member are no targets; any other unit in range is.
TEST_F(RouteConditionTest, NoTargetableArmyNearSparesFriends)
{
    m_world.Force(4);
    m_world.Force(5).Alliance(3, 12);
    m_world.Force(3).Alliance(5, 12);
    m_world.Force(6).Flags(CForceData::kFlagCoalitionMember);
    m_world.Force(3).Flags(CForceData::kFlagCoalitionMember);
    m_world.Force(7);
    SetPointer("Force", m_pForce);
    SetPointer("Centre", &m_world.Hex(HexIdAt(50, 50)));
    const auto clear = [&](std::int32_t nRings) {
        return Holds(84, {kHexCode, KeyWord("Centre"), KeyWord("Force"), nRings}, nullptr);
    };
    EXPECT_TRUE(clear(5)); // nobody there
    m_world.ForceArmyUnit(1, 3, HexIdAt(51, 50));
    m_world.ForceArmyUnit(2, 5, HexIdAt(52, 50));
    m_world.ForceArmyUnit(3, 6, HexIdAt(50, 52));
    EXPECT_TRUE(clear(5));
    CArmyUnitData& enemy = m_world.ForceArmyUnit(4, 7, HexIdAt(50, 54));
    EXPECT_TRUE(clear(3));
    EXPECT_FALSE(clear(4));
    SetPointer("Enemy", &enemy);
    // The unit on the centre hex is not among those in range.
    EXPECT_TRUE(Holds(84, {kArmyUnitCode, KeyWord("Enemy"), KeyWord("Force"), 0}, nullptr));
    // V2 must be a valid force.
    EXPECT_FALSE(Holds(84, {kHexCode, KeyWord("Centre"), KeyWord("Absent"), 4}, nullptr));
    SetPointer("None", m_world.Root().GetForce(0));
    EXPECT_FALSE(Holds(84, {kHexCode, KeyWord("Centre"), KeyWord("None"), 4}, nullptr));
}

} // namespace
