// The AI's evaluations: offer scores, area development, the occupation
// directive, the potential strength of a foothold and formation ratings.

#include "game/ai/planning/AiEvaluations.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <climits>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;

class AiEvaluationsTest : public CAreaPlanningTest {
protected:
    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_world.Force(3);
        m_world.Force(5);
        m_pSeat = &m_world.City(1, 3, HexIdAt(50, 50));
    }
    CPersonData& Ruler(int nForce) const { return *Root().GetForce(nForce)->GetRuler(); }
    CItemData& RulerItem(int nId, int nGrade, int nClass, bool bGive = true)
    {
        CItemData& item = *Root().GetItem(nId);
        EXPECT_TRUE(CItemData::SetHolder(&item, Ruler(3).GetPersonId(), 0, CItemData::kHeldByPerson, false));
        item.SetGrade(nGrade);
        item.SetByteE(bGive ? CItemData::kGiveFlag : 0);
        item.SetTypeAndCategory(nClass, 0);
        return item;
    }
    CCityData* m_pSeat = nullptr;
};

// --- Offers ---

TEST_F(AiEvaluationsTest, OfferScoresWithoutItemsAndTheirTies)
{
    m_pSeat->SetGold(1000);
    m_pSeat->SetFood(2000); // worth 2000 / 5
    m_world.City(2, 3, HexIdAt(60, 50)).SetGold(500);
    SForceOptionScores scores;
    scores.m_nItemId = 77;
    EXPECT_EQ(EvaluateForceOptionScores(Root().GetForce(3), scores, false, Root().GetForce(5)), 1500);
    EXPECT_EQ(scores.m_anValues[0], 1500) << "the stock of every foothold";
    EXPECT_EQ(scores.m_anValues[1], 400);
    EXPECT_EQ(scores.m_anValues[2], INT_MIN) << "no item to offer";
    EXPECT_EQ(scores.m_nItemId, 77) << "left as it was";
    EXPECT_EQ(scores.m_nBest, 0);

    m_pSeat->SetFood(7500); // 1500 as well: stock wins the tie
    EXPECT_EQ(EvaluateForceOptionScores(Root().GetForce(3), scores, false, nullptr), 1500);
    EXPECT_EQ(scores.m_nBest, 0);
    SForceOptionScores untouched;
    untouched.m_nBest = 9;
    EXPECT_EQ(EvaluateForceOptionScores(Root().GetForce(40), untouched, true, nullptr), 0);
    EXPECT_EQ(untouched.m_nBest, 9) << "a force that is not valid changes nothing";
}

TEST_F(AiEvaluationsTest, ScalingByTheRulersTendenciesDecidesTheChoiceOnly)
{
    m_pSeat->SetGold(1000);
    m_pSeat->SetFood(4500); // 900
    Ruler(3).SetRuleCounter(3, 20);
    SForceOptionScores scores;
    EXPECT_EQ(EvaluateForceOptionScores(Root().GetForce(3), scores, true, nullptr), 900);
    EXPECT_EQ(scores.m_nBest, 1) << "800 against 900";
    EXPECT_EQ(scores.m_anValues[0], 1000) << "written unscaled";
    Ruler(3).SetRuleCounter(4, 50);
    EXPECT_EQ(EvaluateForceOptionScores(Root().GetForce(3), scores, true, nullptr), 800);
    EXPECT_EQ(scores.m_nBest, 0) << "800 against 450";
    EXPECT_EQ(EvaluateForceOptionScores(Root().GetForce(3), scores, false, nullptr), 1000) << "no scaling";
}

TEST_F(AiEvaluationsTest, ItemsOfAPreciousClassGoOnlyToAFriendlyRuler)
{
    m_pSeat->SetGold(100);
    RulerItem(11, 2, 3);                  // 800
    RulerItem(12, 5, 15);                 // 2000, precious
    RulerItem(13, 9, 1, false);           // not to be offered
    CPersonData& other = Ruler(5);
    CPersonData& ruler = Ruler(3);
    ruler.SetCompatibility(0);
    other.SetCompatibility(100);
    const auto Item = [&](const CForceData* pOther) {
        SForceOptionScores scores;
        EvaluateForceOptionScores(Root().GetForce(3), scores, false, pOther);
        EXPECT_EQ(scores.m_nBest, 2);
        return std::pair{scores.m_anValues[2], scores.m_nItemId};
    };
    EXPECT_EQ(Item(nullptr), (std::pair{800, 11})) << "no other force: below class 15 only";
    EXPECT_EQ(Item(Root().GetForce(5)), (std::pair{800, 11})) << "a stranger";
    ruler.SetLikedPerson(0, other.GetPersonId());
    EXPECT_EQ(Item(Root().GetForce(5)), (std::pair{2000, 12})) << "in the first relation block";
    ruler.SetLikedPerson(0, 0);
    other.SetCompatibility(25);
    EXPECT_EQ(Item(Root().GetForce(5)), (std::pair{2000, 12})) << "a compatibility gap of 25";
    ruler.SetDislikedPerson(0, other.GetPersonId());
    EXPECT_EQ(Item(Root().GetForce(5)), (std::pair{800, 11})) << "in the second block: never";
    RulerItem(14, 2, 4);
    ruler.SetDislikedPerson(0, 0);
    other.SetCompatibility(100);
    EXPECT_EQ(Item(nullptr), (std::pair{800, 11})) << "the first of equal values";
}

// --- Development ---

TEST_F(AiEvaluationsTest, AreaDevelopmentFocusShortcutAndWeightedFallback)
{
    CDistrictData& district = *Root().GetDistrict(3);
    CPersonData& head = *Root().FindPerson(district.GetHead());
    CAreaData& area = AreaOf(9);
    m_world.Person(40, 4040, person_status::kOfficer, 3);
    struct Case {
        const char* what;
        int nFocus;
        int v1, v2, v3;
        int nCurrent;
        bool bAssigned;
        int nHeadT4;
        int nChoice;
    };
    const Case cases[] = {
        {"focus 3: the first value", 3, 400, 100, 100, 0, false, 0, 1},
        {"focus 2: the second value", 2, 100, 400, 100, 0, false, 0, 2},
        {"focus 4: the third value", 4, 100, 100, 400, 0, false, 0, 3},
        {"focus 3 on a full first value falls back", 3, 1000, 300, 200, 0, false, 0, 3},
        {"focus 3 under way: none, whoever is assigned", 3, 400, 100, 100, 1, false, 0, 0},
        {"weighted: the smallest score", 0, 300, 200, 900, 0, false, 0, 2},
        {"the head's tendency raises a score", 0, 300, 200, 900, 0, false, 100, 1},
        {"equal scores: the first", 0, 200, 200, 200, 0, false, 0, 1},
        {"under way without a person: kept", 0, 300, 200, 900, 2, false, 0, 2},
        {"under way with a person: none", 0, 300, 200, 900, 2, true, 0, 0},
    };
    for (const Case& c : cases) {
        district.SetDevelopmentFocus(c.nFocus);
        area.SetValue1(c.v1);
        area.SetValue2(c.v2);
        area.SetValue3(c.v3);
        area.SetAssignment(c.nCurrent, 0);
        area.SetPerson(c.bAssigned ? 4040 : 0);
        head.SetRuleCounter(4, c.nHeadT4);
        EXPECT_EQ(ChooseAreaDevelopment(&district, &area, 100, 100, 100), c.nChoice) << c.what;
    }
}

// --- Directive ---

TEST_F(AiEvaluationsTest, DistrictDirectiveByPersonsCitiesAndTendencies)
{
    CDistrictData& district = *Root().GetDistrict(3);
    CPersonData& ruler = Ruler(3);
    EXPECT_EQ(GetDistrictDirective(Root().GetDistrict(7)), 14) << "no persons, no cities";
    struct Case {
        const char* what;
        int nPersons; // besides the ruler
        int nFlagged;
        int nRulerT0;
        int nCities;
        int nDirective;
    };
    // The ruler heads the district: score = t0 + (t0) / 2.
    const Case cases[] = {
        {"half flagged and a score of 10", 3, 2, 7, 1, 13},
        {"half flagged, score 9", 3, 2, 6, 1, 14},
        {"few persons per city, two flagged per city, score 25", 9, 4, 17, 2, 13},
        {"many persons per city and score 40", 15, 0, 27, 2, 15},
        {"many persons per city, score 39", 15, 0, 26, 2, 14},
    };
    for (const Case& c : cases) {
        for (int n = 0; n < 20; ++n) {
            const bool bIn = n < c.nPersons;
            CPersonData& person = m_world.Person(100 + n, 4100 + n, person_status::kOfficer, bIn ? 3 : 0);
            person.SetPersonFlags(n < c.nFlagged ? 0x40 : 0);
        }
        for (int n = 2; n <= 3; ++n) m_world.City(n, n <= c.nCities ? 3 : 5, HexIdAt(10 * n, 80));
        ruler.SetRuleCounter(0, c.nRulerT0);
        EXPECT_EQ(GetDistrictDirective(&district), c.nDirective) << c.what;
    }
}

// --- Strength ---

TEST_F(AiEvaluationsTest, PotentialStrengthNeedsTheSmallestArmySizeBeyondTheReserve)
{
    CCityData& city = *m_pSeat;
    city.SetSoldiers(5000);
    Root().GetPost(7)->SetCommandLimit(3000);
    CPersonData& strong = m_world.Officer(40, 4040, 3, 1);
    CPersonData& weak = m_world.Officer(41, 4041, 3, 1);
    for (CPersonData* const pPerson : {&strong, &weak}) pPerson->SetPostId(7);
    strong.SetAbility(0, 90);
    weak.SetAbility(0, 10);
    // The strong officer leads 3000, the weak one the 2000 left.
    const auto Rating = [&](const CPersonData& person, int nSoldiers) {
        CArmyUnitData unit;
        unit.SetLeader(person.GetPersonId());
        unit.SetUnitKind(1);
        unit.SetHexId(city.GetHexId());
        unit.SetLimitedValue(std::min(city.GetMorale(), 100));
        unit.SetWaterFormation(Root().GetForce(3)->GetWaterFormationId());
        unit.SetLandFormation(1);
        unit.SetSoldiers(nSoldiers);
        return EvaluateTemporaryArmyUnit(unit, 1, true);
    };
    ASSERT_GT(Rating(strong, 3000), 0.0f);
    EXPECT_EQ(EstimatePotentialStrength(city, false, 0),
              static_cast<std::int32_t>(Rating(strong, 3000) + Rating(weak, 2000)));
    EXPECT_EQ(EstimatePotentialStrength(city, false, 1000), static_cast<std::int32_t>(Rating(strong, 3000)))
        << "1000 left after the first: below 2000";
    EXPECT_EQ(EstimatePotentialStrength(city, false, 5000), 0) << "the reserve takes every soldier";
    EXPECT_EQ(EstimatePotentialStrength(city, false, 6000), 0);
    // A field army at the foothold adds its soldiers with the flag.
    CArmyUnitData& army = m_world.ForceArmyUnit(5, 3, city.GetHexId(), 1);
    army.SetSoldiers(1500);
    EXPECT_EQ(EstimatePotentialStrength(city, true, 1000),
              static_cast<std::int32_t>(Rating(strong, 3000) + Rating(weak, 2500)));
}

TEST_F(AiEvaluationsTest, FormationParameterKinds)
{
    m_world.Formation(3, false);
    m_world.Formation(12, false, true);
    Root().GetFormation(3)->SetParam(CFormationData::kParamMobility, 50);
    Root().GetFormation(3)->SetParam(CFormationData::kParamAttackOnUnits, 60);
    Root().GetFormation(3)->SetParam(CFormationData::kParamAttackOnFootholds, 70);
    Root().GetFormation(3)->SetParam(CFormationData::kParamSiege, 80);
    Root().GetFormation(3)->SetParam(CFormationData::kParamDefence, 90);
    CPersonData& person = m_world.Officer(40, 4040, 3, 1);
    person.SetAbility(0, 80);
    const CFormationData* const pFormation = Root().GetFormation(3);
    CArmyUnitData unit;
    unit.SetLeader(person.GetPersonId());
    unit.SetUnitKind(1);
    unit.SetHexId(m_pSeat->GetHexId());
    unit.SetLimitedValue(std::min(m_pSeat->GetMorale(), 100));
    unit.SetWaterFormation(Root().GetForce(3)->GetWaterFormationId());
    unit.SetLandFormation(3);
    unit.SetSoldiers(3000);
    const float fBase = EvaluateTemporaryArmyUnit(unit, 1, true);
    const ETemporaryRating kinds[5] = {ETemporaryRating::Mobility, ETemporaryRating::AttackOnUnits,
                                       ETemporaryRating::AttackOnFootholds, ETemporaryRating::Siege,
                                       ETemporaryRating::Defence};
    for (int nKind = 0; nKind < 5; ++nKind) {
        const auto nExpected =
            static_cast<std::int32_t>(EvaluateTemporaryArmyUnitRating(unit, kinds[nKind], fBase, pFormation, true));
        EXPECT_GT(nExpected, 0) << nKind;
        EXPECT_EQ(EvaluateFormationParameter(person, pFormation, nKind), nExpected) << nKind;
    }
    EXPECT_EQ(EvaluateFormationParameter(person, pFormation, 5), 0);
    EXPECT_EQ(EvaluateFormationParameter(person, pFormation, -1), 0);
}

} // namespace
