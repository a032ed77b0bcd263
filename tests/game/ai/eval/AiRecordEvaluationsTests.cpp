#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/persons/PersonServices.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kTerrain17 = 17;

class AiRecordEvaluationTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.Force(3);
        m_world.Force(4);
        m_pCity = &m_world.City(1, 3, HexIdAt(10, 10));
        m_pGate = &m_world.Gate(1, HexIdAt(14, 10));
        // Both stand in areas of city 1; the gate's force is its hex's.
        m_world.Area(1, 1, HexIdAt(10, 10));
        m_pGateArea = &m_world.Area(2, 1, HexIdAt(14, 10));
        m_world.Hex(HexIdAt(14, 10)).SetForceId(3);
        ASSERT_EQ(m_pGate->GetForceId(), 3);
        ASSERT_EQ(m_pGate->GetCity(), m_pCity);
    }
    CGorvData& Root() const { return m_world.Root(); }

    // A transport of the force carrying stock and second stock to a target.
    CArmyUnitData& Transport(int nUnit, int nForce, int nTargetKind, int nTargetIndex, int nStock,
                             int nSecond, int nSoldiers = 0, int nUnitKind = 2)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, HexIdAt(20 + nUnit, 20));
        unit.SetUnitKind(nUnitKind);
        unit.SetTarget(nTargetKind, nTargetIndex);
        unit.SetGold(static_cast<std::uint32_t>(nStock));
        unit.SetFood(static_cast<std::uint32_t>(nSecond));
        unit.SetSoldiers(nSoldiers);
        return unit;
    }

    CCityData* m_pCity = nullptr;
    CGateData* m_pGate = nullptr;
    CAreaData* m_pGateArea = nullptr;
};

TEST_F(AiRecordEvaluationTest, TransportLimitsAreCappedAtTheHomeFootholdsStock)
{
    CPersonData& person = m_world.Officer(50, 3050, 3, 1);
    m_pCity->SetGold(20000);
    m_pCity->SetFood(80000);
    m_pCity->SetSoldiers(12345);
    EXPECT_EQ(GetTransportLimitStock(person), 20000);
    EXPECT_EQ(GetTransportLimitSecondStock(person), kTransportSecondStockAmount);
    EXPECT_EQ(GetTransportLimitSoldiers(person), 12345);
    m_pCity->SetSoldiers(90000);
    EXPECT_EQ(GetTransportLimitSoldiers(person), kTransportSoldierAmount);
    CPersonData& homeless = m_world.Person(51, 3051, 4, 3);
    EXPECT_EQ(GetTransportLimitStock(homeless), 0);
}

// The target of a transport names a city (kind 5), a gate by its number
// (kind 6) or a foothold id; only the foothold's own force's transports
// count.
TEST_F(AiRecordEvaluationTest, IncomingTransportsByTargetKind)
{
    Transport(1, 3, 5, 1, 100, 0);        // city 1
    Transport(2, 3, 6, 1, 200, 0);        // gate 1: foothold 52
    Transport(3, 3, 6, 11, 400, 0);       // no gate 11
    Transport(4, 3, 2, 52, 800, 0);       // foothold 52 by id
    Transport(5, 3, 5, 52, 1600, 0);      // no city 52
    Transport(6, 3, 5, 1, 3200, 0, 0, 1); // a field army carries nothing in
    Transport(7, 4, 5, 1, 6400, 0);       // another force's transport
    m_pCity->SetGold(5000);
    EXPECT_EQ(ComputeStockBalance(*m_pCity, 7), -(5000 + 100));
    EXPECT_EQ(ComputeStockBalance(*m_pGate, 7), -(m_pGate->GetGold() + 200 + 800));
    // A third of the monthly balance, weighed by a.
    m_pCity->AddGoldIncome(95);
    m_pCity->AddGoldSpent(30);
    EXPECT_EQ(ComputeStockBalance(*m_pCity, 2), -(5000 + 2 * (65 / 3) + 100));
    m_pCity->AddGoldSpent(100);
    EXPECT_EQ(ComputeStockBalance(*m_pCity, 2), -(5000 + 2 * (-35 / 3) + 100));
}

TEST_F(AiRecordEvaluationTest, TransportBalanceOfCitiesGatesAndOtherIds)
{
    Transport(1, 3, 5, 1, 0, 700, 300);
    Transport(2, 3, 6, 1, 0, 90, 40);
    m_pCity->SetFood(1000);
    m_pCity->AddFoodIncome(31);
    const int nCityScore = ComputePersonScore(m_pCity);
    // b x (a x (e + s) / 100) - c x (balance / 3) - city second stock - t
    EXPECT_EQ(ComputeTransportBalance(*m_pCity, 50, 3, 2),
              3 * (50 * (nCityScore + 300) / 100) - 2 * (31 / 3) - 1000 - 700);
    // A gate has no areas: its own score, its transports and its city's
    // second stock.
    const CCityData* const pGateCity = m_pGate->GetCity();
    const int nGateCityStock = pGateCity ? pGateCity->GetFood() : 0;
    EXPECT_EQ(ComputeTransportBalance(*m_pGate, 50, 3, 2),
              3 * (50 * (ComputePersonScore(m_pGate) + 40) / 100) - nGateCityStock - 90);
    CGateData& beyond = *Root().GetGate(2);
    beyond.SetFootholdId(62);
    EXPECT_EQ(ComputeTransportBalance(beyond, 50, 3, 2), 0);
}

TEST_F(AiRecordEvaluationTest, TransportBalanceAddsFootholdsOnTheCitysTerrain17Areas)
{
    // The gate stands on an area of city 1 whose hex has terrain 17; a
    // person waiting at the gate gives it a score.
    CAreaData& area = *m_pGateArea;
    m_world.Hex(HexIdAt(14, 10)).SetTerrainId(kTerrain17);
    ASSERT_TRUE(area.IsHexTerrain17());
    ASSERT_EQ(area.GetFootholdId(), 52);
    CPersonData& waiting = m_world.Officer(60, 3060, 3, 1);
    waiting.SetLocation(worldbuild::kHomeGate, 1);
    waiting.SetHomeFoothold(worldbuild::kHomeGate, 1);
    Root().GetPost(5)->SetCommandLimit(2500);
    waiting.SetPostId(5);
    const int nGateScore = ComputePersonScore(m_pGate);
    ASSERT_GT(nGateScore, 0);
    const int nCityScore = ComputePersonScore(m_pCity);
    EXPECT_EQ(ComputeTransportBalance(*m_pCity, 100, 1, 0), nCityScore + nGateScore - m_pCity->GetFood());
    // Another terrain leaves the gate's score out.
    m_world.Hex(HexIdAt(14, 10)).SetTerrainId(1);
    EXPECT_EQ(ComputeTransportBalance(*m_pCity, 100, 1, 0), nCityScore - m_pCity->GetFood());
}

TEST_F(AiRecordEvaluationTest, EnvoyTestOfAnUnknownKindWritesNothing)
{
    CForceData& force = *Root().GetForce(3);
    CForceData& other = *Root().GetForce(4);
    CPersonData* const pEnvoy = force.GetRuler();
    for (const int nKind : {3, -1, 100}) {
        std::int32_t n0 = -11;
        std::int32_t n1 = -12;
        std::int32_t nBest = -13;
        EXPECT_EQ(TestEnvoyProposal(&force, &other, pEnvoy, nKind, n0, n1, nBest), 0) << nKind;
        EXPECT_EQ(n0, -11);
        EXPECT_EQ(n1, -12);
        EXPECT_EQ(nBest, -13);
        std::int32_t nAmount = -1;
        std::int32_t nItem = -1;
        EXPECT_FALSE(ComputeGoodwillOffer(&force, &other, pEnvoy, nKind, nAmount, nItem));
        EXPECT_EQ(nAmount, -1);
        EXPECT_EQ(nItem, -1);
    }
    // Kind 0 writes its amount only when it succeeds, and never out1.
    std::int32_t n0 = -11;
    std::int32_t n1 = -12;
    std::int32_t nBest = -13;
    const int nAnswer = TestEnvoyProposal(&force, &other, pEnvoy, 0, n0, n1, nBest);
    EXPECT_EQ(n1, -12);
    EXPECT_EQ(nAnswer == 1, n0 != -11);
    EXPECT_GE(nBest, 0);
    EXPECT_LE(nBest, 2);
}

TEST_F(AiRecordEvaluationTest, DepartureSettingsFollowPersonalityEffectsInOrder)
{
    m_world.Personality(11, 1, 5);
    m_world.Personality(12, 2, 5);
    m_world.Personality(13, 3, 5);
    m_world.Personality(14, 9, 5);
    struct Case {
        std::vector<int> personalities;
        int anSettings[4];
    };
    const Case cases[] = {
        {{}, {7, 7, 7, 7}},       {{14}, {7, 7, 7, 7}},     {{11}, {2, 0, 7, 7}}, {{12}, {1, 1, 7, 7}},
        {{11, 12}, {1, 1, 7, 7}}, {{12, 11}, {1, 1, 7, 7}}, {{13}, {7, 7, 1, 2}}, {{11, 13}, {2, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        CPersonData& leader = m_world.Officer(70, 3070, 3, 1);
        for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) leader.SetPersonality(nSlot, 0);
        int nSlot = 0;
        for (const int nId : c.personalities) leader.SetPersonality(nSlot++, nId);
        ArmyUnitRequest request;
        request.m_nSortieCountdown = 7;
        request.m_nEngageMode = 7;
        request.m_nHoldFlag = 7;
        request.m_nLineFlag = 7;
        request.m_route = {1, 2, 3, 4, 5};
        ApplyDepartureBehaviourByPersonality(leader, request);
        EXPECT_EQ(request.m_nSortieCountdown, c.anSettings[0]) << c.personalities.size();
        EXPECT_EQ(request.m_nEngageMode, c.anSettings[1]) << c.personalities.size();
        EXPECT_EQ(request.m_nHoldFlag, c.anSettings[2]) << c.personalities.size();
        EXPECT_EQ(request.m_nLineFlag, c.anSettings[3]) << c.personalities.size();
        for (const std::int32_t nHex : request.m_route) EXPECT_EQ(nHex, worldbuild::kNoHex);
    }
}

TEST_F(AiRecordEvaluationTest, ValueSnapshotSignExtends)
{
    CPersonData& person = m_world.Officer(80, 3080, 3, 1);
    const int values[10] = {-5, 0, 32767, -32768, 1, -1, 100, -100, 7, -7};
    for (int n = 0; n < 10; ++n) person.SetRuleCounter(n, values[n]);
    const PersonValueSnapshot snapshot(person);
    EXPECT_EQ(snapshot.m_pPerson, &person);
    for (int n = 0; n < 10; ++n) EXPECT_EQ(snapshot.m_anValues[static_cast<std::size_t>(n)], values[n]) << n;
}

TEST_F(AiRecordEvaluationTest, MeritSumSkipsWhatIsNoPerson)
{
    CPersonData& first = m_world.Officer(90, 3090, 3, 1);
    CPersonData& second = m_world.Officer(91, 3091, 3, 1);
    first.SetAbility(0, 80);
    second.SetAbility(3, 60);
    qlib::ptr_list<void*> persons;
    persons.AppendToSharedList(&first);
    persons.AppendToSharedList(nullptr);
    persons.AppendToSharedList(Root().GetPersonAt(0));
    persons.AppendToSharedList(&second);
    std::int32_t nSum = -1;
    EXPECT_EQ(SumPersonMerit(nullptr, nullptr, persons, nSum), 1);
    const std::int64_t nExpected = std::int64_t{GetMerit(&first)} + GetMerit(&second);
    EXPECT_EQ(nSum, nExpected);
    EXPECT_EQ(ComputePrisonerReturnCost(nullptr, nullptr, persons), nExpected);
    persons.ClearSharedList();
    EXPECT_EQ(SumPersonMerit(nullptr, nullptr, persons, nSum), 1);
    EXPECT_EQ(nSum, 0);
}

} // namespace
