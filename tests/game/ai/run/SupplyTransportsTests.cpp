// The force's supply transports: which footholds are needy, counting the
// cargo already on its way, and the one transport a needy foothold gets
// from a rich neighbour of the same force.

#include "game/ai/run/SupplyTransports.h"
#include "game/ai/run/TurnSteps.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::SBorderScenario;

constexpr int kRich = SBorderScenario::kWestCity;
constexpr int kNeedy = SBorderScenario::kWestBorderCity;

// The west's two cities: city 1 rich enough to supply, city 2 (its
// neighbour, one area step away) with plenty of everything and balanced
// books until a test says otherwise.
class SupplyTransportTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
        Root().GetArea(1)->SetNeighbour(0, 2);
        Root().GetArea(2)->SetNeighbour(0, 1);
        Stocks(kRich, 10000, 25000);
        Stocks(kNeedy, 50000, 50000);
    }
    CCityData& City(int nCity) const { return *Root().GetCity(nCity); }
    CForceData& West() const { return *Root().GetForce(SBorderScenario::kWest); }
    void Stocks(int nCity, int nStock, int nSecond)
    {
        City(nCity).SetGold(nStock);
        City(nCity).SetFood(nSecond);
        ASSERT_EQ(City(nCity).GetStock(), nStock);
        ASSERT_EQ(City(nCity).GetSecondStock(), nSecond);
    }
    // Monthly balances: income less spending.
    void Balances(int nCity, int nStock, int nSecond)
    {
        CCityData& city = City(nCity);
        city.ClearMonthlySpending();
        city.AddGoldIncome(-city.GetMonthlyGoldIncome());
        city.AddFoodIncome(-city.GetMonthlyFoodIncome());
        if (nStock < 0) city.AddGoldSpent(-nStock); else city.AddGoldIncome(nStock);
        if (nSecond < 0) city.AddFoodSpent(-nSecond); else city.AddFoodIncome(nSecond);
    }
    std::vector<int> NeedyIds() const
    {
        std::vector<int> ids;
        for (const CFootholdData* const pFoothold : CollectNeedySupplyFootholds(West())) ids.push_back(pFoothold->GetFootholdId());
        return ids;
    }
    std::vector<CArmyUnitData*> Transports() const
    {
        std::vector<CArmyUnitData*> units;
        for (int n = 1; n <= record_ids::kMaxArmyUnit; ++n) {
            CArmyUnitData* const pUnit = Root().GetArmyUnit(n);
            if (IsValidRecord(pUnit) && pUnit->GetUnitKind() == CArmyUnitData::kTransportUnit) units.push_back(pUnit);
        }
        return units;
    }
};

TEST_F(SupplyTransportTest, AFootholdIsNeedyWhenShortWithANegativeBalanceAndCargoOnTheWayCounts)
{
    const struct {
        const char* pszCase;
        int nStock;
        int nStockBalance;
        int nSecond;
        int nSecondBalance;
        int nCargoStock; // carried by a transport of the force towards it
        bool bNeedy;
    } cases[] = {
        {"400 stock, balance -1", 400, -1, 50000, 10, 0, true},
        {"400 stock, balance 0: not falling", 400, 0, 50000, 10, 0, false},
        {"600 stock is above the floor", 600, -5, 50000, 10, 0, false},
        {"200 stock with 1000 on the way", 200, -5, 50000, 10, 1000, false},
        {"200 stock with 200 on the way", 200, -5, 50000, 10, 200, true},
        {"second stock 2500, balance -1", 50000, 10, 2500, -1, 0, true},
        {"second stock 2501", 50000, 10, 2501, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        Stocks(kNeedy, c.nStock, c.nSecond);
        Balances(kNeedy, c.nStockBalance, c.nSecondBalance);
        Balances(kRich, 10, 10);
        if (c.nCargoStock != 0) {
            CArmyUnitData& transport = m_world.ForceArmyUnit(9, SBorderScenario::kWest, SBorderScenario::CentreOf(1), kRich);
            transport.SetUnitKind(CArmyUnitData::kTransportUnit);
            transport.SetTarget(5, kNeedy);
            transport.SetGold(static_cast<std::uint32_t>(c.nCargoStock));
        }
        EXPECT_EQ(NeedyIds(), c.bNeedy ? std::vector<int>{kNeedy} : std::vector<int>{});
    }
}

TEST_F(SupplyTransportTest, TheRichNeighbourSendsOneTransportWithAtLeast3000And10000)
{
    // 400 (short of stock) and 9500 lack 2600 and 500: each shipment is
    // raised to the full 3000 and 10000.
    Stocks(kNeedy, 400, 9500);
    Balances(kNeedy, -1, -1);
    Balances(kRich, 10, 10);
    PlanForceSupplyTransports(nullptr, West());
    const std::vector<CArmyUnitData*> transports = Transports();
    ASSERT_EQ(transports.size(), 1u) << "one transport, although the source has two persons";
    const CArmyUnitData& unit = *transports[0];
    EXPECT_EQ(unit.GetGold(), 3000u);
    EXPECT_EQ(unit.GetFood(), 10000u);
    EXPECT_EQ(unit.GetSoldiers(), 1000);
    EXPECT_EQ(unit.GetTargetKind(), 5);
    EXPECT_EQ(unit.GetTargetIndex(), kNeedy);
    EXPECT_EQ(unit.GetOrderKind(), 2);
    EXPECT_EQ(unit.GetHomeFoothold(), &City(kRich));
    const CTroopsData* const pTroops = unit.GetTroops();
    ASSERT_TRUE(IsValidRecord(pTroops));
    EXPECT_EQ(pTroops->GetPurpose(), 12);
    EXPECT_EQ(pTroops->GetTargetIndex(), kNeedy);
    EXPECT_EQ(City(kRich).GetStock(), 7000);
    EXPECT_EQ(City(kRich).GetSecondStock(), 15000);

    // The transport now on its way covers the need: nothing more is sent.
    PlanForceSupplyTransports(nullptr, West());
    EXPECT_EQ(Transports().size(), 1u);
}

TEST_F(SupplyTransportTest, ASourceShipsOnlyWhatItSparesAndOnlyWhenItHoldsEnough)
{
    const struct {
        const char* pszCase;
        int nSourceStock;
        int nSourceSecond;
        int nSourceSoldiers;
        int nNeedyStock;
        bool bSent;
        unsigned nStock;
        unsigned nSecond;
    } cases[] = {
        {"both", 12000, 25000, 5000, 100, true, 3000, 10000},
        // Short of second stock only: its 5000 stock needs nothing.
        {"no stock needed", 12000, 25000, 5000, 5000, true, 0, 10000},
        {"too little stock to be a source", 9999, 25000, 5000, 100, false, 0, 0},
        {"too little second stock", 12000, 19999, 5000, 100, false, 0, 0},
        {"too few soldiers", 12000, 25000, 4999, 100, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        Stocks(kRich, c.nSourceStock, c.nSourceSecond);
        City(kRich).SetSoldiers(c.nSourceSoldiers);
        Stocks(kNeedy, c.nNeedyStock, 100);
        Balances(kNeedy, -1, -1);
        Balances(kRich, 10, 10);
        PlanForceSupplyTransports(nullptr, West());
        const std::vector<CArmyUnitData*> transports = Transports();
        ASSERT_EQ(transports.size(), c.bSent ? 1u : 0u);
        if (!c.bSent) continue;
        EXPECT_EQ(transports[0]->GetGold(), c.nStock);
        EXPECT_EQ(transports[0]->GetFood(), c.nSecond);
    }
}

TEST_F(SupplyTransportTest, NoTransportToAFootholdUnderThreatOrBeyondSevenAreaSteps)
{
    Stocks(kNeedy, 100, 100);
    Balances(kNeedy, -1, -1);
    Balances(kRich, 10, 10);
    // Without the area link the route between the two areas is unknown.
    Root().GetArea(1)->SetNeighbour(0, 0);
    Root().GetArea(2)->SetNeighbour(0, 0);
    PlanForceSupplyTransports(nullptr, West());
    EXPECT_TRUE(Transports().empty());

    Root().GetArea(1)->SetNeighbour(0, 2);
    Root().GetArea(2)->SetNeighbour(0, 1);
    // An enemy unit next to the needy city: it is under threat.
    m_world.ForceArmyUnit(8, SBorderScenario::kEast, SBorderScenario::CentreOf(2) + 1, SBorderScenario::kEastCity);
    ASSERT_TRUE(City(kNeedy).IsEnemyNear());
    PlanForceSupplyTransports(nullptr, West());
    EXPECT_TRUE(Transports().empty());
}

} // namespace
