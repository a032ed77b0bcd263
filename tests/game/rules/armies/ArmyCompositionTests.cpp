#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyComposition.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::SBorderScenario;

constexpr int kPost = 20;
constexpr std::uint32_t Formations(std::initializer_list<int> ids)
{
    std::uint32_t nMask = 0;
    for (const int n : ids) nMask |= 1u << n;
    return nMask;
}

class CArmyCompositionTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
        for (int f = 1; f <= 10; ++f) m_world.Formation(f, false);
        Root().GetPost(kPost)->SetCommandLimit(3000);
        // The ruler and his officer stand ready in the west's city; they
        // lead formations 1 and 2 by default here.
        for (const int nId : {1000 + SBorderScenario::kWest, SBorderScenario::kWestRulerOfficer})
            Ready(*Root().FindPerson(nId), Formations({1, 2}), 50);
        Root().GetRank(Root().GetForce(SBorderScenario::kWest)->GetRankId())->SetCommandLimit(3000);
        District().SetPoints(5);
        Home().SetFood(1000000);
    }
    CCityData& Home() const { return *Root().GetCity(SBorderScenario::kWestCity); }
    CDistrictData& District() const { return *Root().GetDistrict(SBorderScenario::kWest); }
    static void Ready(CPersonData& person, std::uint32_t nFormations, int nAbility)
    {
        person.SetPostId(kPost);
        person.SetFormationMask(nFormations);
        for (int a = 0; a < 5; ++a) person.SetAbility(a, nAbility);
    }
    // Another officer of a district standing ready in its city.
    CPersonData& Officer(int nId, int nDistrict, int nCity, std::uint32_t nFormations = Formations({1, 2}))
    {
        CPersonData& person = SBorderScenario::Person(m_world, nId, person_status::kOfficer, nDistrict, nCity);
        Ready(person, nFormations, 50);
        return person;
    }
    std::vector<ArmyUnitRequest> Compose(const CFootholdData& foothold, int nPurpose, std::vector<int>& counts)
    {
        std::vector<ArmyUnitRequest> requests;
        ComposeArmyUnitsAutomatically(&foothold, nPurpose, requests, counts);
        return requests;
    }
    std::vector<ArmyUnitRequest> Compose(int nPurpose = 0)
    {
        std::vector<int> counts;
        return Compose(Home(), nPurpose, counts);
    }
};

TEST_F(CArmyCompositionTest, ASupplyMarchOfThirtyStepsForAMillionCosts137332)
{
    EXPECT_EQ(ComputeSupplyCost(nullptr, army_composition::kSupplySteps,
                                army_composition::kSupplySteps * worldbuild::kDefaultMoveCost),
              137332);
}

TEST_F(CArmyCompositionTest, AUnitsSupplyFallsWithTheReliefOfItsHex)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(5, SBorderScenario::kWest, HexIdAt(100, 100), SBorderScenario::kWestCity);
    unit.SetSoldiers(3000);
    unit.SetWoundedSoldiers(1500);
    // k = 20 x 4500 / 15 / 10 = 600; q = (1010 x 1000 x l / (10 x 100)) / 1000.
    EXPECT_EQ(ComputeSupplyCost(&unit, 10, 1000), 606);
    Hex(HexIdAt(100, 100)).SetEffectLevel(50);
    EXPECT_EQ(ComputeSupplyCost(&unit, 10, 1000), 303);
    Hex(HexIdAt(100, 100)).SetEffectLevel(100);
    EXPECT_EQ(ComputeSupplyCost(&unit, 10, 1000), 0) << "never below 0";
    EXPECT_EQ(ComputeSupplyCost(&unit, 0, 1000), ComputeSupplyCost(&unit, 1, 1000)) << "at least one step";
    EXPECT_EQ(unit.ComputeSupplyDemand(), 0) << "a unit its home does not supply draws nothing";
}

TEST_F(CArmyCompositionTest, ACompositionIsCappedByUnitsSoldiersAndBudget)
{
    struct Case {
        const char* pszWhat;
        int nDepartures;
        int nSoldiers;
        int nCommandLimit;
        std::vector<int> expected; // soldiers of each unit
    };
    const Case cases[] = {
        {"no departures left still gives one unit", 0, 5000, 3000, {3000}},
        {"two departures, two leaders", 5, 5000, 2000, {2000, 2000}},
        {"a limit of 700 is raised to 1000, the 400 left go unused", 5, 5000, 700, {1000}},
        {"the budget's rest of 1250 gives 1200", 5, 2895, 1500, {1500, 1200}},
        {"a budget of 999 composes nothing", 5, 1052, 3000, {}},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        District().SetPoints(c.nDepartures);
        Home().SetSoldiers(c.nSoldiers);
        Root().GetPost(kPost)->SetCommandLimit(c.nCommandLimit);
        Root().GetRank(Root().GetForce(SBorderScenario::kWest)->GetRankId())->SetCommandLimit(c.nCommandLimit);
        const std::vector<ArmyUnitRequest> requests = Compose();
        std::vector<int> soldiers;
        for (const ArmyUnitRequest& request : requests) soldiers.push_back(request.m_nSoldiers);
        EXPECT_EQ(soldiers, c.expected) << c.pszWhat;
    }
}

TEST_F(CArmyCompositionTest, AFrontLineFootholdKeepsOneLeaderOfTenBack)
{
    CCityData& front = *Root().GetCity(SBorderScenario::kEastBorderCity);
    Root().GetDistrict(SBorderScenario::kEast)->SetPoints(20);
    for (const int nId : {SBorderScenario::kEastGovernor, SBorderScenario::kEastOfficer})
        Ready(*Root().FindPerson(nId), Formations({1, 2}), 50);
    for (int n = 0; n < 8; ++n) Officer(420 + n, SBorderScenario::kEast, SBorderScenario::kEastBorderCity);
    Root().GetPost(kPost)->SetCommandLimit(1000);
    front.SetSoldiers(front.GetSoldierCap());
    front.SetFood(1000000);
    ASSERT_GE(front.GetSoldiers() * 90 / 100, 10000) << "room for every leader";
    ASSERT_TRUE(front.BordersHostileFoothold());
    std::vector<int> counts;
    EXPECT_EQ(Compose(front, 0, counts).size(), 9u);
}

TEST_F(CArmyCompositionTest, AFrontLineWithOneLeaderStillComposesHim)
{
    CCityData& front = *Root().GetCity(SBorderScenario::kEastBorderCity);
    Root().GetDistrict(SBorderScenario::kEast)->SetPoints(5);
    Ready(*Root().FindPerson(SBorderScenario::kEastGovernor), Formations({1}), 50);
    Root().FindPerson(SBorderScenario::kEastOfficer)->SetPersonFlags(CPersonData::kFlagEngaged);
    front.SetFood(1000000);
    std::vector<int> counts;
    const std::vector<ArmyUnitRequest> requests = Compose(front, 0, counts);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_nLeaderId, SBorderScenario::kEastGovernor);
}

TEST_F(CArmyCompositionTest, FormationsSpreadByWeightOverUnitsAndTheCountsGrowByTheNewUnits)
{
    std::vector<int> counts;
    const std::vector<ArmyUnitRequest> requests = Compose(Home(), 0, counts);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].m_nLandFormation, 1) << "equal ratios: the lower id";
    EXPECT_EQ(requests[1].m_nLandFormation, 2) << "100 / 2 is below 100 / 1";
    ASSERT_EQ(counts.size(), 21u);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 1);

    // A second composition starts from these counts and adds its own units
    // only, never the old counts again.
    const std::vector<ArmyUnitRequest> again = Compose(Home(), 0, counts);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 2);
}

TEST_F(CArmyCompositionTest, ALeaderOfFormationSevenOnlyGoesWithoutTactics)
{
    m_world.Formation(7, false);
    CPersonData& officer = *Root().FindPerson(SBorderScenario::kWestRulerOfficer);
    officer.SetFormationMask(Formations({7}));
    Root().FindPerson(1000 + SBorderScenario::kWest)->SetFormationMask(0);
    CTacticsData& tactics = *Root().GetTactics(40);
    tactics.SetFormationMask(Formations({7}));
    officer.SetTacticsId(0, 40);
    const std::vector<ArmyUnitRequest> requests = Compose(3);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_nLandFormation, 7);
    EXPECT_EQ(requests[0].m_tactics, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(requests[0].m_nTargetKind, 255);
    EXPECT_EQ(requests[0].m_route[4], army_creation::kNoHex);
}

TEST_F(CArmyCompositionTest, AFormationTheStockCannotPayIsPassedOver)
{
    Root().GetFormation(1)->SetStockCost(500);
    Home().SetGold(400);
    const std::vector<ArmyUnitRequest> requests = Compose();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].m_nLandFormation, 2);
    EXPECT_EQ(requests[1].m_nLandFormation, 2);
}

TEST_F(CArmyCompositionTest, CompositionScoresByPurpose)
{
    CPersonData& person = *Root().FindPerson(SBorderScenario::kWestRulerOfficer);
    person.SetFormationMask(Formations({2, 5, 8}));
    for (int a = 0; a < 5; ++a) person.SetAbility(a, 10 * (a + 1));
    const int nAbilities = 5 * person.GetEffectiveAbility(0) + person.GetEffectiveAbility(1) + person.GetEffectiveAbility(2);
    // Share: 40000 soldiers over 4 units / 20 = 500, within the limit.
    struct Case {
        int nPurpose;
        int nExpected;
    };
    const Case cases[] = {
        {0, 500 + 10 + nAbilities},
        {1, 500 + 300 + 20 + nAbilities},
        {2, 500 + 20 + nAbilities},
        {3, 30},
        {4, 40 + 20},
        {7, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(person.ComputeCompositionScore(c.nPurpose, 40000, 4), c.nExpected) << c.nPurpose;
    EXPECT_EQ(person.ComputeCompositionScore(0, 40000, 0), person.ComputeCompositionScore(0, 40000, 1))
        << "no units reads as one";
}

TEST_F(CArmyCompositionTest, TacticsOfTheFormationThatSuitThePurposeComeFirst)
{
    CPersonData& person = *Root().FindPerson(SBorderScenario::kWestRulerOfficer);
    // 5: slot 0 kind 9 (purpose 2's first set); 6: plain; 35: above 30;
    // 7: not usable in formation 3.
    struct Tactics {
        int nId;
        int nKind0;
        std::uint32_t nMask;
    };
    const Tactics table[] = {{6, 0, Formations({3})}, {5, 9, Formations({3})}, {35, 0, Formations({3})},
                             {7, 9, Formations({4})}};
    int nSlot = 0;
    for (const Tactics& t : table) {
        CTacticsData& tactics = *Root().GetTactics(t.nId);
        tactics.SetEffect(0, t.nKind0, 0, 0, 0);
        tactics.SetFormationMask(t.nMask);
        person.SetTacticsId(nSlot++, t.nId);
    }
    qlib::ptr_list<CTacticsData*> chosen;
    qlib::ptr_list<CTacticsData*> all;
    person.ChooseTacticsForFormation(chosen, 2, 3, &all);
    std::vector<int> ids;
    for (const CTacticsData* const p : chosen) ids.push_back(p->GetId());
    EXPECT_EQ(ids, (std::vector<int>{35, 5, 6}));
    std::vector<int> allIds;
    for (const CTacticsData* const p : all) allIds.push_back(p->GetId());
    EXPECT_EQ(allIds, (std::vector<int>{35, 6, 5, 7}));
}

} // namespace
