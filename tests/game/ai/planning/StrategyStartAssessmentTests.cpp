// The strategy-start assessment: growth margins, threats and front areas,
// and the front, rear and inner foothold lists of the forces.

#include "game/ai/planning/StrategyStartAssessment.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;

class StrategyStartTest : public CAreaPlanningTest {
protected:
    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        Root().GetPost(7)->SetCommandLimit(3000);
    }
    // City n of the force's district at (10n, 50).
    CCityData& CityOf(int nCity, int nDistrict)
    {
        return m_world.City(nCity, nDistrict, HexIdAt(10 * nCity, 50));
    }
    void Neighbours(int nFoothold, std::initializer_list<int> ids)
    {
        CFootholdData& foothold = *Root().FindFoothold(nFoothold);
        int nSlot = 0;
        for (const int nId : ids) foothold.SetNeighbour(nSlot++, nId);
    }
    // Soldiers and one officer (ability 0 as given) who can lead 3000.
    void Garrison(CCityData& city, int nRecord, int nAbility)
    {
        city.SetSoldiers(5000);
        CPersonData& officer = m_world.Officer(nRecord, 4000 + nRecord, city.GetDistrictId(), city.GetFootholdId());
        officer.SetPostId(7);
        officer.SetAbility(0, nAbility);
    }
    std::vector<int> Ids(int nForce, int nList)
    {
        std::vector<int> ids;
        for (const CFootholdData* const pFoothold : Root().GetForce(nForce)->GetFootholdList(nList))
            ids.push_back(pFoothold->GetFootholdId());
        return ids;
    }
};

TEST_F(StrategyStartTest, GrowthMarginsOfCitiesAndGates)
{
    m_world.Force(3);
    CCityData& city = CityOf(1, 3);
    AreaOf(1, 1);
    m_world.Hex(HexIdAt(10, 50)).SetAreaId(0);
    m_world.Area(1, 1, HexIdAt(10, 50));
    city.SetSoldiers(3000);
    city.SetGold(4000);
    city.SetFood(9000);
    CGateData& gate = m_world.Gate(1, HexIdAt(14, 52));
    gate.SetDistrictId(3);
    m_world.Area(2, 1, HexIdAt(14, 52));
    Root().GetArea(2)->SetValue1(300);
    Root().GetArea(2)->SetValue2(500);

    int t1[2] = {0, 0}, m1[3] = {0, 0, 0}, t0[2] = {0, 0}, m0[3] = {0, 0, 0};
    city.ComputeTurnValues(1, t1);
    city.ComputeNextMonthValues(1, m1);
    city.ComputeTurnValues(0, t0);
    city.ComputeNextMonthValues(0, m0);
    int g1[2] = {0, 0}, g0[2] = {0, 0};
    gate.ComputeTurnValues(1, g1);
    gate.ComputeTurnValues(0, g0);
    const CAreaData& gateArea = *Root().GetArea(2);

    AssessFootholds();
    EXPECT_EQ(city.GetGrowthMargin(0), (m0[0] - t0[0]) * 2 + m1[0] - t1[0]);
    EXPECT_EQ(city.GetGrowthMargin(1), (m0[1] - t0[1]) * 2 + m1[1] - t1[1]);
    EXPECT_EQ(gate.GetGrowthMargin(0), gateArea.EstimateGain2() * 3 - g0[0] * 2 - g1[0]);
    EXPECT_EQ(gate.GetGrowthMargin(1), gateArea.EstimateGain1() * 3 - g0[1] * 2 - g1[1]);
}

TEST_F(StrategyStartTest, ThreatIsTheStrongestHostileNeighbourAboveTheCitysOwnStrength)
{
    m_world.Force(3);
    m_world.Force(5);
    m_world.Force(6);
    m_world.Force(7).Alliance(3, 12);
    m_world.Force(3).Alliance(7, 12);
    CCityData& city = CityOf(3, 3);
    CCityData& first = CityOf(1, 5);
    CCityData& second = CityOf(2, 6);
    CCityData& ally = CityOf(4, 7);
    Neighbours(3, {1, 2, 4});
    struct Case {
        const char* what;
        int nOwnAbility, nFirstAbility, nSecondAbility, nAllyAbility; // 0: no garrison
        const CFootholdData* pThreat;
    };
    const Case cases[] = {
        {"all weaker", 90, 10, 10, 0, nullptr},
        {"equal strengths: the earlier neighbour", 0, 50, 50, 0, &first},
        {"the strongest", 0, 50, 70, 0, &second},
        {"an allied neighbour is no threat", 0, 0, 0, 90, nullptr},
    };
    int nRecord = 40;
    for (const Case& c : cases) {
        for (CCityData* const pCity : {&city, &first, &second, &ally}) {
            pCity->SetSoldiers(0);
            for (CPersonData* const pPerson : Root().GetPersonList())
                if (pPerson->GetHomeFootholdId() == pCity->GetFootholdId()) pPerson->SetLocation(5, 0);
        }
        const std::pair<CCityData*, int> garrisons[] = {
            {&city, c.nOwnAbility}, {&first, c.nFirstAbility}, {&second, c.nSecondAbility}, {&ally, c.nAllyAbility}};
        for (const auto& [pCity, nAbility] : garrisons)
            if (nAbility != 0) Garrison(*pCity, nRecord++, nAbility);
        AssessFootholds();
        EXPECT_EQ(city.GetAIFoothold(), c.pThreat) << c.what;
        if (!c.pThreat) {
            EXPECT_EQ(city.GetAIArea(), nullptr) << c.what;
        }
    }
}

TEST_F(StrategyStartTest, FrontAreaIsTheFirstOwnAreaOnTheThreatsWay)
{
    m_world.Force(3);
    m_world.Force(5);
    CCityData& city = CityOf(4, 3);   // (40, 50)
    CCityData& threat = CityOf(2, 5); // (20, 50)
    Neighbours(4, {2});
    Garrison(threat, 40, 60);
    // Area 7 (force 5's) then area 8 (force 3's) between them, filling the
    // rows 40..60.
    m_world.Area(7, 2, HexIdAt(25, 50));
    m_world.Area(8, 4, HexIdAt(33, 50));
    for (int nRow = 40; nRow <= 60; ++nRow) {
        for (int nColumn = 21; nColumn < 40; ++nColumn) {
            CHexData& hex = m_world.Hex(HexIdAt(nColumn, nRow));
            hex.SetAreaId(nColumn < 30 ? 7 : 8);
            hex.SetForceId(nColumn < 30 ? 5 : 3);
        }
    }
    AssessFootholds();
    EXPECT_EQ(city.GetAIFoothold(), &threat);
    EXPECT_EQ(city.GetAIArea(), Root().GetArea(8));
    // Special forces get no assessment: their values stay as they are.
    m_world.Force(40);
    CCityData& special = CityOf(6, 40);
    Neighbours(6, {2});
    special.SetAiTarget(&city);
    AssessFootholds();
    EXPECT_EQ(special.GetAIFoothold(), &city);
}

TEST_F(StrategyStartTest, FrontRearAndInnerLists)
{
    m_world.Force(3);
    m_world.Force(5);
    CityOf(1, 3);
    CityOf(2, 5);
    Neighbours(1, {2});
    Neighbours(2, {1});
    struct Case {
        const char* what;
        int nRelation;
        int nTendency1;
        bool bFront;
    };
    const Case cases[] = {
        {"relation 70", 70, 0, true},
        {"relation 71", 71, 0, false},
        {"relation 60 raised to 78 by the ruler's tendency", 60, 20, false},
        {"relation 80 lowered to 68", 80, -10, true},
    };
    for (const Case& c : cases) {
        Root().GetForce(3)->SetRelation(5, c.nRelation);
        Root().GetForce(3)->GetRuler()->SetRuleCounter(1, c.nTendency1);
        ClassifyForceFootholds();
        EXPECT_EQ(Ids(3, 0), c.bFront ? std::vector<int>{1} : std::vector<int>{}) << c.what;
        EXPECT_EQ(Ids(3, 1), c.bFront ? std::vector<int>{} : std::vector<int>{1}) << c.what;
    }
    // A neighbour of no force makes a front foothold whatever the relations.
    Root().GetForce(3)->SetRelation(5, 200);
    Root().GetForce(3)->GetRuler()->SetRuleCounter(1, 0);
    m_world.City(9, 0, HexIdAt(90, 50));
    Neighbours(1, {2, 9});
    ClassifyForceFootholds();
    EXPECT_EQ(Ids(3, 0), (std::vector<int>{1}));
}

TEST_F(StrategyStartTest, InnerFootholdsNeedMoreThanTwoAndOwnNeighboursTwoDeep)
{
    m_world.Force(3);
    m_world.Force(5);
    // 1 - 2 - 3 in a chain of force 3.
    for (int n = 1; n <= 3; ++n) CityOf(n, 3);
    Neighbours(1, {2});
    Neighbours(2, {1, 3});
    Neighbours(3, {2});
    ClassifyForceFootholds();
    EXPECT_EQ(Ids(3, 2), (std::vector<int>{1, 2, 3}));
    // Two footholds: no inner list.
    m_world.City(3, 5, HexIdAt(30, 50));
    Root().GetForce(3)->SetRelation(5, 100);
    ClassifyForceFootholds();
    EXPECT_TRUE(Ids(3, 2).empty());
    // A foreign city two steps away spoils city 1; city 2 is a front one.
    CityOf(4, 3);
    Neighbours(3, {2, 4});
    Neighbours(4, {3});
    ClassifyForceFootholds();
    EXPECT_EQ(Ids(3, 0), (std::vector<int>{}));
    EXPECT_EQ(Ids(3, 1), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(Ids(3, 2).empty()) << "each has force 5's city within two steps";
}

} // namespace
