#include "game/ai/nodes/district/FacilityCandidateNodes.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/map/HexGrid.h"
#include "game/services/random/Random.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kOwn = 3;
constexpr int kEnemy = 4;
constexpr std::uint32_t kTerrains1And2 = (1u << 1) | (1u << 2);

// Force 3 (ruler 1003, head of district 3) holds city 1 far to the west;
// facilities 1..30 exist (facility 1 is of the never-candidate kind 1) and
// may stand on terrains 1 and 2. Area 5 of city 1 is a block of hexes
// (columns 14..24, rows 16..24) around its hex (19, 20).
class FacilityCandidateTest : public testsupport::CAiNodeFixture {
protected:
    static constexpr int kAreaId = 5;
    static constexpr int kAreaHex = HexIdAt(19, 20);

    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_pForce = &m_world.Force(kOwn).Record();
        m_world.Force(kEnemy);
        m_pDistrict = m_world.Root().GetDistrict(kOwn);
        m_pCity = &m_world.City(1, kOwn, HexIdAt(2, 60));
        m_world.Terrain(2, worldbuild::kDefaultMoveCost);
        for (int nId = 1; nId <= 30; ++nId)
            m_world.Facility(nId, nId == 1 ? 1 : 0).SetFootholdKindMask(kTerrains1And2);
        m_pArea = &m_world.Area(kAreaId, 1, kAreaHex);
        m_pArea->SetFacilitySlots(2);
        std::vector<std::string_view> rows(9, "aaaaaaaaaaa");
        m_world.Paint(14, 16,
                      {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8]},
                      {{'a', {1, 0, kAreaId}}});
        SetPointer("Foothold", m_pCity);
        SetPointer("Area", m_pArea);
    }

    CPersonData& Ruler() const { return *m_pForce->GetRuler(); }
    // Policy rows 19 and 20 of the force at level nLevel (the ruler's policy).
    void PlanRows(int nLevel)
    {
        m_world.Policy(7, {19, 20});
        Ruler().SetPolicyId(7);
        Ruler().SetPolicyBonus(nLevel);
    }
    void Leaning(int nLeaning) { m_pDistrict->GetLeaderPerson()->SetRuleCounter(0, nLeaning); }

    // The candidate list's facility ids for the plan flag.
    std::vector<int> Candidates(int nPlanFlag, vexa::BehaviorTreeStatus nExpected = kBehaviorTreeSuccess)
    {
        SetInt("Plan", nPlanFlag);
        auto& node = MakeNode<CGetCandidateFacilityListNode>(
            {KeyWord("Out"), KeyWord("Plan"), KeyWord("Foothold"), KeyWord("Area")});
        EXPECT_EQ(node.Execute(m_pInstance, m_pDistrict), nExpected);
        std::vector<int> ids;
        for (void* const pElement : Elements("Out"))
            ids.push_back(static_cast<CFacilityData*>(pElement)->GetId());
        return ids;
    }
    std::int32_t PlanFlag() const
    {
        std::int32_t nValue = -1;
        GetInt("Plan", nValue);
        return nValue;
    }

    CForceData* m_pForce = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    CCityData* m_pCity = nullptr;
    CAreaData* m_pArea = nullptr;
};

// --- The build plan ---

TEST_F(FacilityCandidateTest, PlanFromPolicyRowsAndLeaning)
{
    const struct {
        int nRowLevel;
        int nLeaning;
        int nFlag;
        int nMode;
    } cases[] = {
        {6, 0, 1, 4},                 // row 19 at 5 or more, not below row 20, leaning not negative
        {6, -1, 1, 3},                // a negative leaning: row 20 with a leaning
        {0, 10, 1, 3},                // a forward leaning with the flag
        {0, -10, 1, 0},               // a backward leaning
        {0, -10, 0, 0}, {0, 9, 1, 3}, // the flag alone
    };
    for (const auto& c : cases) {
        PlanRows(c.nRowLevel);
        Leaning(c.nLeaning);
        EXPECT_EQ(ChooseFacilityPlan(m_pCity, c.nFlag), c.nMode)
            << c.nRowLevel << " " << c.nLeaning << " " << c.nFlag;
    }
}

TEST_F(FacilityCandidateTest, PlanFromPersonalitiesOfTheRulerAndTheLocalPersons)
{
    m_world.Personality(31, 0, 0);
    m_world.Personality(53, 0, 0);
    m_world.Personality(81, 0, 0);
    CPersonData& first = m_world.Officer(20, 120, kOwn, 1);
    CPersonData& second = m_world.Officer(21, 121, kOwn, 1);
    // The first local person with 53, 54 or 81 decides.
    second.SetPersonality(0, 53);
    EXPECT_EQ(ChooseFacilityPlan(m_pCity, 0), 4);
    first.SetPersonality(0, 81);
    EXPECT_EQ(ChooseFacilityPlan(m_pCity, 0), 2);
    // The ruler's personality 31 comes before them.
    Ruler().SetPersonality(0, 31);
    EXPECT_EQ(ChooseFacilityPlan(m_pCity, 0), 1);
}

TEST_F(FacilityCandidateTest, WithNothingDecidingTheRulersSeededDrawChoosesStably)
{
    Leaning(5);
    const int nDraw = RandomBelowSeeded(100, 1, m_pForce->GetRulerId(), 0, 0, 0);
    const int nMode = ChooseFacilityPlan(m_pCity, 0);
    EXPECT_EQ(nMode, nDraw < 50 ? 0 : 3);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(ChooseFacilityPlan(m_pCity, 0), nMode);
}

// --- The candidate list ---

TEST_F(FacilityCandidateTest, PlanZeroPutsItsRowFirstDropsReplacedFacilitiesAndFacility8)
{
    Leaning(-10);
    const std::vector<int> expected = {10, 4,  6,  14, 7,  2,  12, 13, 15, 16, 17, 18,
                                       19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    EXPECT_EQ(Candidates(1), expected);
    EXPECT_EQ(PlanFlag(), 0);
}

TEST_F(FacilityCandidateTest, EachPlanOrdersItsFront)
{
    m_world.Personality(31, 0, 0);
    m_world.Personality(81, 0, 0);
    // Plan 1: facility 7 first.
    Ruler().SetPersonality(0, 31);
    std::vector<int> ids = Candidates(0);
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 5), (std::vector<int>{7, 10, 4, 6, 14}));
    // Plan 2: facility 8 stays and stands first.
    Ruler().SetPersonality(0, 0);
    m_world.Officer(20, 120, kOwn, 1).SetPersonality(0, 81);
    ids = Candidates(0);
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 5), (std::vector<int>{8, 10, 4, 6, 14}));
    EXPECT_EQ(PlanFlag(), 0);
    // Plan 4: 12 first (11 replaced by it), then 14, 4, 6, 13; the flag
    // becomes 1.
    m_world.Root().FindPerson(120)->SetPersonality(0, 0);
    PlanRows(6);
    ids = Candidates(1);
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 5), (std::vector<int>{12, 14, 4, 6, 13}));
    EXPECT_EQ(PlanFlag(), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 8), 0);
    // Plan 3: 14, 4, 6, 12, 13 (3, 5 and 11 replaced).
    Leaning(-1);
    ids = Candidates(1);
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 5), (std::vector<int>{14, 4, 6, 12, 13}));
    EXPECT_EQ(PlanFlag(), 1);
}

TEST_F(FacilityCandidateTest, PolicyPlayerPermissionAndTerrainFilterTheCandidates)
{
    Leaning(-10);
    const auto Has = [](const std::vector<int>& ids, int nId) {
        return std::find(ids.begin(), ids.end(), nId) != ids.end();
    };
    // A required row the force has not reached; a row beyond the table
    // (record 0) requires nothing.
    m_world.PolicyEffect(12, {1, 2, 3});
    m_world.Root().GetFacility(15)->SetRequiredPolicy(12, 1);
    m_world.Root().GetFacility(16)->SetRequiredPolicy(150, 3);
    // A facility of terrain 5 only.
    m_world.Root().GetFacility(17)->SetFootholdKindMask(1u << 5);
    std::vector<int> ids = Candidates(0);
    EXPECT_FALSE(Has(ids, 15));
    EXPECT_TRUE(Has(ids, 16));
    EXPECT_FALSE(Has(ids, 17));
    EXPECT_FALSE(Has(ids, 1)) << "kind 1 is never a candidate";
    EXPECT_FALSE(Has(ids, 30)) << "facility 30 is never a candidate";
    EXPECT_TRUE(Has(ids, 14));

    // The player's force keeps only what the district allows.
    m_pDistrict->SetMask(~(1u << 14));
    EXPECT_TRUE(Has(Candidates(0), 14)) << "the mask binds the player's force only";
    m_world.SetPlayerForce(kOwn);
    EXPECT_FALSE(Has(Candidates(0), 14));

    // An area that is not valid leaves the list empty, with Success.
    SetPointer("Area", m_world.Root().GetArea(0));
    EXPECT_TRUE(Candidates(0).empty());
}

TEST_F(FacilityCandidateTest, MissingFootholdOrAreaFailsAndAShortBlockReadsNeither)
{
    Board().RemoveByName("Area");
    Candidates(0, kBehaviorTreeFailure);
    auto& shortNode =
        MakeNode<CGetCandidateFacilityListNode>({KeyWord("Out"), KeyWord("Plan"), KeyWord("Foothold")});
    EXPECT_EQ(shortNode.GetParam(2), 0);
    SetPointer("Area", m_pArea);
    EXPECT_EQ(shortNode.Execute(m_pInstance, m_pDistrict), kBehaviorTreeFailure);
}

// --- The candidate hexes ---

class FacilityHexTest : public FacilityCandidateTest {
protected:
    void SetUp() override
    {
        FacilityCandidateTest::SetUp();
        m_pBuilder = &m_world.Officer(20, 120, kOwn, 1);
        SetPointer("Builder", m_pBuilder);
        // Terrain 2 on the area's west column.
        std::vector<std::string_view> rows(9, "b");
        m_world.Paint(14, 16,
                      {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8]},
                      {{'b', {2, 0, kAreaId}}});
        // A wall of impassable terrain round the block, open at (13, 20)
        // and (25, 20): the ways in and out pass there.
        m_world.Terrain(3, 0);
        for (int nColumn = 13; nColumn <= 25; ++nColumn) {
            for (int nRow = 15; nRow <= 25; ++nRow) {
                const bool bBorder = nColumn == 13 || nColumn == 25 || nRow == 15 || nRow == 25;
                if (bBorder && nRow != 20) m_world.Hex(HexIdAt(nColumn, nRow)).SetTerrainId(3);
            }
        }
        // The enemy's cities: one east of the area, one further east.
        m_pEast = &m_world.City(2, kEnemy, HexIdAt(60, 20));
        m_world.City(3, kEnemy, HexIdAt(90, 20));
    }
    // Runs the node for the building kind (kind 5: facility 8) and flag;
    // the listed hexes.
    std::vector<CHexData*> Hexes(int nKind, int nFlag,
                                 vexa::BehaviorTreeStatus nExpected = kBehaviorTreeSuccess)
    {
        SetInt("Flag", nFlag);
        auto& node = MakeNode<CGetFacilityCandidateHexListNode>({KeyWord("Area"), KeyWord("Builder"), nKind,
                                                                 KeyWord("Out"), KeyWord("Force"),
                                                                 KeyWord("Facility"), KeyWord("Flag")});
        EXPECT_EQ(node.Execute(m_pInstance, m_pDistrict), nExpected);
        std::vector<CHexData*> hexes;
        for (void* const pElement : Elements("Out")) hexes.push_back(static_cast<CHexData*>(pElement));
        return hexes;
    }
    static int Column(const CHexData* pHex) { return pHex->GetId() % worldbuild::kMapColumns; }

    CPersonData* m_pBuilder = nullptr;
    CCityData* m_pEast = nullptr;
};

TEST_F(FacilityHexTest, OutwardTheWayOutToTheOriginLeadsInwardTerrain2Leads)
{
    SetPointer("Force", &m_world.Force(kEnemy).Record());
    std::vector<CHexData*> hexes = Hexes(5, 0);
    ASSERT_EQ(hexes.size(), 98u) << "every hex of the block but the area's own";
    // The way out east: the first hex is the exit on the east column, and
    // the distance to it never falls along the list.
    EXPECT_EQ(Column(hexes.front()), 24);
    for (std::size_t n = 1; n < hexes.size(); ++n)
        EXPECT_LE(HexDistance(hexes[n - 1]->GetId(), hexes.front()->GetId()),
                  HexDistance(hexes[n]->GetId(), hexes.front()->GetId()));
    for (const CHexData* const pHex : hexes) EXPECT_NE(pHex->GetId(), kAreaHex);

    // Inward, the terrain-2 column is sorted last and so leads.
    hexes = Hexes(5, 1);
    ASSERT_EQ(hexes.size(), 98u);
    for (std::size_t n = 0; n < 9; ++n) EXPECT_EQ(hexes[n]->GetTerrainId(), 2) << n;
    // Facilities 3..7 keep the distance order alone: the entry hex first.
    hexes = Hexes(0, 1);
    ASSERT_FALSE(hexes.empty());
    EXPECT_EQ(Column(hexes.front()), 24);
}

TEST_F(FacilityHexTest, TheOriginIsTheLinkedFootholdThenTheNamedForceThenTheStrongestHostileOne)
{
    CCityData& west = m_world.City(4, kEnemy, HexIdAt(2, 20));
    // The strongest hostile foothold within 100 hexes of the builder's home.
    west.SetSoldiers(500);
    m_pEast->SetSoldiers(400);
    EXPECT_EQ(Column(Hexes(5, 0).front()), 14);
    m_pEast->SetSoldiers(600);
    EXPECT_EQ(Column(Hexes(5, 0).front()), 24);
    // A force at peace with the builder's is no origin; none left: Failure.
    m_world.Force(kOwn).Alliance(kEnemy, 12);
    EXPECT_TRUE(Hexes(5, 0, kBehaviorTreeFailure).empty());
    // The named force's foothold nearest the area.
    SetPointer("Force", &m_world.Force(kEnemy).Record());
    EXPECT_EQ(Column(Hexes(5, 0).front()), 14);
    // The home foothold's link for this area comes first.
    m_pCity->SetAiReference(m_pArea);
    m_pCity->SetAiTarget(m_pEast);
    EXPECT_EQ(Column(Hexes(5, 0).front()), 24);
}

TEST_F(FacilityHexTest, HexesThatCannotTakeTheFacilityAreLeftOut)
{
    SetPointer("Force", &m_world.Force(kEnemy).Record());
    // A map object on a hex; a facility that needs a personality effect.
    const int nObjectHex = HexIdAt(16, 18);
    m_world.MapObject(100, nObjectHex, 20);
    std::vector<CHexData*> hexes = Hexes(5, 0);
    EXPECT_EQ(hexes.size(), 97u);
    for (const CHexData* const pHex : hexes) EXPECT_NE(pHex->GetId(), nObjectHex);

    m_world.Root().GetFacility(8)->SetRequiredPersonalityKind(44);
    EXPECT_TRUE(Hexes(5, 0).empty());
    m_world.Personality(9, 44, 1);
    m_pBuilder->SetPersonality(0, 9);
    EXPECT_EQ(Hexes(5, 0).size(), 97u);

    // A facility of kind 4 only on hexes of the builder's force; the one of
    // key 6 replaces the kind's.
    m_world.Facility(25, 4).SetFootholdKindMask(kTerrains1And2);
    SetPointer("Facility", m_world.Root().GetFacility(25));
    EXPECT_TRUE(Hexes(5, 0).empty());
    m_world.Hex(HexIdAt(20, 20)).SetForceId(kOwn);
    hexes = Hexes(5, 0);
    ASSERT_EQ(hexes.size(), 1u);
    EXPECT_EQ(hexes.front()->GetId(), HexIdAt(20, 20));
}

TEST_F(FacilityHexTest, MissingInputsFail)
{
    EXPECT_TRUE(Hexes(11, 0, kBehaviorTreeFailure).empty()) << "no facility of kind 11";
    Board().RemoveByName("Builder");
    Hexes(5, 0, kBehaviorTreeFailure);
    SetPointer("Builder", m_world.Root().GetPersonAt(0));
    Hexes(5, 0, kBehaviorTreeFailure);
}

} // namespace
