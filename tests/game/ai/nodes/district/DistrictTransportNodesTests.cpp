#include "game/ai/nodes/district/DistrictTransportNodes.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kOwn = 3;
constexpr int kEnemy = 4;

// What a transport made in the test carries and where it heads.
struct STransport {
    int m_nHome = 0;
    int m_nTargetKind = 0;
    int m_nTarget = 0;
    std::uint32_t m_nSecond = 0;
    std::uint32_t m_nStock = 0;
    int m_nSoldiers = 0;
};

// Force 3's district 3 holds cities 1 and 2 (size 4: caps 200000 stock,
// 400000 second stock, 150000 soldiers), neighbours of each other; both
// are front footholds of the force. Persons 120.. are officers of city 1.
class TransportNodesTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_pForce = &m_world.Force(kOwn).Record();
        m_world.Force(kEnemy);
        m_pDistrict = m_world.Root().GetDistrict(kOwn);
        m_pDistrict->SetPoints(5);
        m_pFrom = &City(1, HexIdAt(10, 10));
        m_pTo = &City(2, HexIdAt(20, 10));
        m_pFrom->SetNeighbour(0, 2);
        m_pTo->SetNeighbour(0, 1);
        m_pForce->GetFootholdList(0).AppendToSharedList(m_pFrom);
        m_pForce->GetFootholdList(0).AppendToSharedList(m_pTo);
        SetAgentType(3);
    }
    CCityData& City(int nCity, int nHexId)
    {
        CCityData& city = m_world.City(nCity, kOwn, nHexId);
        m_world.Area(nCity, nCity, nHexId);
        city.SetCitySize(4);
        return city;
    }
    void SetAgentType(int nType) { SetInt("AgentType", nType); }
    CPersonData& Officer(int n, int nCity = 1) { return m_world.Officer(20 + n, 120 + n, kOwn, nCity); }

    // The transports of the world, in unit order.
    std::vector<STransport> Transports() const
    {
        std::vector<STransport> transports;
        for (const CArmyUnitData* const pUnit : m_world.Root().GetArmyUnitList()) {
            if (!pUnit || pUnit->GetUnitKind() != CArmyUnitData::kTransportUnit) continue;
            transports.push_back({pUnit->GetHomeFootholdId(), pUnit->GetTargetKind(), pUnit->GetTargetIndex(),
                                  pUnit->GetFood(), pUnit->GetGold(), pUnit->GetSoldiers()});
        }
        return transports;
    }
    // A transport of the force already on its way from home to target.
    CArmyUnitData& Underway(int nUnit, int nHomeCity, int nTargetCity)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, kOwn, HexIdAt(100, 100 + nUnit), nHomeCity);
        unit.SetUnitKind(CArmyUnitData::kTransportUnit);
        unit.SetTarget(5, nTargetCity);
        return unit;
    }

    vexa::BehaviorTreeStatus RunFront()
    {
        return MakeNode<CCommandFrontFootholdTransportDepatureNode>({}).Execute(m_pInstance, m_pDistrict);
    }

    CForceData* m_pForce = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    CCityData* m_pFrom = nullptr;
    CCityData* m_pTo = nullptr;
};

TEST(TransportOrder, CitiesAndGatesAreTargetedByTheirOwnKinds)
{
    const struct {
        int nDestination;
        int nOrderKind;
        int nTargetKind;
        int nTargetIndex;
        int nFlags;
    } cases[] = {{1, 2, 5, 1, 1},   {51, 2, 5, 51, 1}, {52, 3, 6, 1, 1},
                 {61, 3, 6, 10, 1}, {0, 0, 255, 0, 0}, {62, 0, 255, 0, 0}};
    for (const auto& c : cases) {
        TransportRequest request;
        FillTransportOrder(request, 77, c.nDestination);
        EXPECT_EQ(request.m_nLeaderId, 77);
        EXPECT_EQ(request.m_nOrderKind, c.nOrderKind) << c.nDestination;
        EXPECT_EQ(request.m_nTargetKind, c.nTargetKind) << c.nDestination;
        EXPECT_EQ(request.m_nTargetIndex, c.nTargetIndex) << c.nDestination;
        EXPECT_EQ(request.m_nTransportFlag, c.nFlags) << c.nDestination;
        EXPECT_EQ(request.m_nOrderTextIndex, c.nFlags) << c.nDestination;
    }
}

// --- Front footholds ---

TEST_F(TransportNodesTest, AFrontCityOffersSecondStockOnlyFromAFoodSurplusOf15000)
{
    Officer(0);
    m_pFrom->SetFood(300000);
    const struct {
        int nFoodNeed;
        std::size_t nTransports;
    } cases[] = {{-14999, 0}, {-15000, 1}};
    for (const auto& c : cases) {
        m_pFrom->SetFoodNeed(c.nFoodNeed);
        ASSERT_EQ(RunFront(), kBehaviorTreeSuccess);
        EXPECT_EQ(Transports().size(), c.nTransports) << c.nFoodNeed;
    }
    // 10000 second stock and an escort of 1000 soldiers (the city had none
    // to spare), to city 2, whose troops take the transport purpose.
    const std::vector<STransport> sent = Transports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_nHome, 1);
    EXPECT_EQ(sent[0].m_nTargetKind, 5);
    EXPECT_EQ(sent[0].m_nTarget, 2);
    EXPECT_EQ(sent[0].m_nSecond, 10000u);
    EXPECT_EQ(sent[0].m_nStock, 0u);
    EXPECT_EQ(sent[0].m_nSoldiers, 1000);
    const CTroopsData* const pTroops = m_world.Root().FindPerson(120)->GetArmyUnit(true)->GetTroops();
    ASSERT_TRUE(IsValidRecord(pTroops));
    EXPECT_EQ(pTroops->GetPurpose(), kTransportPurpose);
    EXPECT_EQ(pTroops->GetTargetIndex(), 2);
}

TEST_F(TransportNodesTest, SoldiersAboveTheCapAndStockAboveTheMoneyNeedMove)
{
    Officer(0);
    m_pFrom->SetSoldiers(150000);
    m_pFrom->SetGold(100000);
    m_pFrom->SetMoneyNeed(-13000);
    ASSERT_EQ(RunFront(), kBehaviorTreeSuccess);
    const std::vector<STransport> sent = Transports();
    ASSERT_EQ(sent.size(), 1u);
    // (150000 - 150000 + 30000) / 2 soldiers; 13000 - 3000 stock.
    EXPECT_EQ(sent[0].m_nSoldiers, 15000);
    EXPECT_EQ(sent[0].m_nStock, 10000u);
    EXPECT_EQ(m_pFrom->GetSoldiers(), 135000);
}

TEST_F(TransportNodesTest, FrontReceiversLeaveOutTransportsUnderWayAndCitiesNextToTheRear)
{
    Officer(0);
    Officer(1);
    m_pFrom->SetFood(300000);
    m_pFrom->SetFoodNeed(-100000);
    // A transport already on its way between the two, in either direction.
    CArmyUnitData& underway = Underway(5, 2, 1);
    ASSERT_EQ(RunFront(), kBehaviorTreeSuccess);
    EXPECT_EQ(Transports().size(), 1u) << "only the one under way";
    underway.SetTarget(5, 9);
    // City 2 reaches city 3, a rear foothold of the force.
    CCityData& rear = City(3, HexIdAt(30, 10));
    m_pTo->SetNeighbour(1, 3);
    m_pForce->GetFootholdList(1).AppendToSharedList(&rear);
    ASSERT_EQ(RunFront(), kBehaviorTreeSuccess);
    EXPECT_EQ(Transports().size(), 1u);
    m_pForce->GetFootholdList(1).ClearSharedList();
    ASSERT_EQ(RunFront(), kBehaviorTreeSuccess);
    EXPECT_EQ(Transports().size(), 2u);
}

TEST_F(TransportNodesTest, FrontNodeSpendsOneDepartureEachAndNeedsAFrontFoothold)
{
    m_pFrom->SetFood(300000);
    m_pFrom->SetFoodNeed(-100000);
    for (int n = 0; n < 3; ++n) Officer(n);
    // Three receivers, one departure left: one transport.
    for (int nCity = 4; nCity <= 5; ++nCity) {
        CCityData& city = City(nCity, HexIdAt(10, 20 + 5 * nCity));
        m_pFrom->SetNeighbour(nCity - 3, nCity);
        m_pForce->GetFootholdList(0).AppendToSharedList(&city);
    }
    m_pDistrict->SetPoints(1);
    ASSERT_EQ(RunFront(), kBehaviorTreeSuccess);
    EXPECT_EQ(Transports().size(), 1u);
    // The surplus sent is not offered twice: the next run sends the 95000
    // the city can spare to one more receiver only (city 2 has one coming).
    m_pDistrict->SetPoints(5);
    ASSERT_EQ(RunFront(), kBehaviorTreeSuccess);
    const std::vector<STransport> sent = Transports();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].m_nSecond, 95000u);

    m_pDistrict->SetPoints(0);
    EXPECT_EQ(RunFront(), kBehaviorTreeFailure);
    m_pDistrict->SetPoints(3);
    m_pForce->GetFootholdList(0).ClearSharedList();
    EXPECT_EQ(RunFront(), kBehaviorTreeFailure);
}

// --- Suppliers and receivers ---

class TransportDepartureTest : public TransportNodesTest {
protected:
    void SetUp() override
    {
        TransportNodesTest::SetUp();
        m_pFrom->SetNeighbour(0, 0);
        m_pTo->SetNeighbour(0, 0);
        m_pFrom->SetNeighbour(0, 2);
        // A supplier offers what it holds beyond its reserve and beyond its
        // need (a negative need is a surplus).
        m_pFrom->SetFoodNeed(-1000000);
        m_pFrom->SetMoneyNeed(-1000000);
        Supply(m_pFrom);
        Receive(m_pTo);
    }
    HeapPointerList& List(const char* pszName)
    {
        return *static_cast<HeapPointerList*>(
            GetOrCreateHeapList(Key(pszName), kHeapListFootholds, m_pInstance));
    }
    void Supply(CFootholdData* p) { List("Suppliers").AppendToSharedList(p); }
    void Receive(CFootholdData* p) { List("Receivers").AppendToSharedList(p); }
    vexa::BehaviorTreeStatus RunTransport()
    {
        return MakeNode<CCommandTransportDepatureNode>({KeyWord("Suppliers"), KeyWord("Receivers"),
                                                        KeyWord("SecondReserve"), KeyWord("StockReserve"),
                                                        KeyWord("SoldierReserve")})
            .Execute(m_pInstance, m_pDistrict);
    }
};

TEST_F(TransportDepartureTest, ReservesAreRaisedTo15000And8000)
{
    Officer(0);
    m_pFrom->SetFood(40000);
    m_pFrom->SetGold(20000);
    m_pFrom->SetSoldiers(100000);
    SetInt("SecondReserve", 0);
    SetInt("StockReserve", 5000);
    SetInt("SoldierReserve", 100000);
    ASSERT_EQ(RunTransport(), kBehaviorTreeSuccess);
    const std::vector<STransport> sent = Transports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_nSecond, 40000u - 15000u);
    EXPECT_EQ(sent[0].m_nStock, 20000u - 8000u);
    EXPECT_EQ(sent[0].m_nSoldiers, 1000) << "the escort; the reserve is kept otherwise";
    EXPECT_EQ(sent[0].m_nTarget, 2);
}

TEST_F(TransportDepartureTest, AReceiverWithFiveTransportsComingGetsNoMore)
{
    Officer(0);
    m_pFrom->SetFood(100000);
    for (int n = 1; n <= 5; ++n) Underway(n, 7, 2);
    EXPECT_EQ(RunTransport(), kBehaviorTreeFailure);
    m_world.Root().GetArmyUnit(5)->SetTarget(5, 9);
    EXPECT_EQ(RunTransport(), kBehaviorTreeSuccess);
    EXPECT_EQ(Transports().size(), 6u);
}

TEST_F(TransportDepartureTest, NeedyReceiversComeFirstWhenLeadersRunShort)
{
    Officer(0);
    m_pFrom->SetFood(100000);
    // City 3 as near as city 2, with less than 20000 second stock.
    CCityData& needy = City(3, HexIdAt(10, 20));
    m_pFrom->SetNeighbour(1, 3);
    m_pTo->SetFood(50000);
    needy.SetFood(15000);
    Receive(&needy);
    ASSERT_EQ(HexDistance(m_pFrom->GetHexId(), needy.GetHexId()),
              HexDistance(m_pFrom->GetHexId(), m_pTo->GetHexId()));
    ASSERT_EQ(RunTransport(), kBehaviorTreeSuccess);
    const std::vector<STransport> sent = Transports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_nTarget, 3);
}

TEST_F(TransportDepartureTest, OnlyTheNineNearestReceiversAreServed)
{
    m_pFrom->SetFood(400000);
    List("Receivers").ClearSharedList();
    // Ten receivers, each with room for 20000 second stock, the farthest
    // last; ten leaders and stock enough for all.
    for (int n = 0; n < 10; ++n) {
        CCityData& city = City(11 + n, HexIdAt(12 + 3 * n, 14));
        city.SetFood(city.GetFoodCap() - 20000);
        m_pFrom->SetNeighbour(n, 11 + n);
        Receive(&city);
        Officer(n);
    }
    m_pDistrict->SetPoints(20);
    ASSERT_EQ(RunTransport(), kBehaviorTreeSuccess);
    const std::vector<STransport> sent = Transports();
    ASSERT_EQ(sent.size(), 9u);
    for (const STransport& transport : sent) {
        EXPECT_NE(transport.m_nTarget, 20) << "the tenth receiver";
        EXPECT_EQ(transport.m_nSecond, 20000u);
    }
}

TEST_F(TransportDepartureTest, AReceiverOutOfReachIsServedThroughACityOnTheWay)
{
    Officer(0);
    m_pFrom->SetFood(100000);
    // City 3 lies beyond city 2: areas 1 - 2 - 3 in a row, and city 1
    // reaches city 2 only.
    CCityData& far = City(3, HexIdAt(30, 10));
    m_world.Root().GetArea(1)->SetNeighbour(0, 2);
    m_world.Root().GetArea(2)->SetNeighbour(0, 1);
    m_world.Root().GetArea(2)->SetNeighbour(1, 3);
    m_world.Root().GetArea(3)->SetNeighbour(0, 2);
    List("Receivers").ClearSharedList();
    Receive(&far);
    ASSERT_EQ(RunTransport(), kBehaviorTreeSuccess);
    const std::vector<STransport> sent = Transports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_nTarget, 2) << "the city on the way";
}

TEST_F(TransportDepartureTest, AReceiverCityOfSizeZeroIsScoredAndServed)
{
    // Size 0: no stock caps, the base soldier cap; its need score divides
    // by the size, read as 1.
    Officer(0);
    m_pTo->SetCitySize(0);
    m_pFrom->SetSoldiers(100000);
    ASSERT_EQ(RunTransport(), kBehaviorTreeSuccess);
    const std::vector<STransport> sent = Transports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_GT(sent[0].m_nSoldiers, 1000);
    EXPECT_EQ(sent[0].m_nSecond, 0u);
}

TEST_F(TransportDepartureTest, MissingListsNoDeparturesOrNoRoomFail)
{
    Officer(0);
    m_pFrom->SetFood(100000);
    m_pDistrict->SetPoints(0);
    EXPECT_EQ(RunTransport(), kBehaviorTreeFailure);
    m_pDistrict->SetPoints(2);
    m_pTo->SetFood(400000);
    m_pTo->SetGold(200000);
    m_pTo->SetSoldiers(150000);
    EXPECT_EQ(RunTransport(), kBehaviorTreeFailure) << "no room anywhere";
    List("Receivers").ClearSharedList();
    EXPECT_EQ(RunTransport(), kBehaviorTreeFailure);
    Board().RemoveByName("Receivers");
    EXPECT_EQ(RunTransport(), kBehaviorTreeFailure);
    EXPECT_TRUE(Transports().empty());
}

} // namespace
