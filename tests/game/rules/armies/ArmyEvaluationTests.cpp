#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kYear = 200;
const int kUnitHex = HexIdAt(20, 20);

class ArmyEvaluationTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        GameDate date = m_world.World().GetCurrentDate();
        date.m_nYear = kYear;
        m_world.World().SetCurrentDate(date);
    }

    // Unit 1 of force 3 on kUnitHex with a leader of ability 0 = L.
    CArmyUnitData& Unit(int nAbility = 60, int nSoldiers = 3000, int nMorale = 100)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, kUnitHex);
        unit.SetSoldiers(nSoldiers);
        unit.SetLimitedValue(nMorale);
        Leader().SetAbility(0, nAbility);
        return unit;
    }
    CPersonData& Leader() const { return m_world.LeaderOf(1); }

    // Personality id with one effect and a duration (65535 permanent).
    CPersonalityData& Personality(int nId, int nKind, int nValue, int nDuration = 100)
    {
        CPersonalityData& personality = *Root().GetPersonality(nId);
        personality.SetEffect(0, nKind, nValue);
        personality.SetDuration(nDuration);
        return personality;
    }

    // The leader's slot holds the personality, active or not.
    void GiveLeader(int nSlot, int nPersonalityId, bool bActive)
    {
        Leader().SetPersonality(nSlot, nPersonalityId);
        Leader().SetPersonalityEnabled(nSlot, bActive);
    }

    CFormationData& Formation(int nId, std::initializer_list<std::pair<int, int>> params)
    {
        CFormationData& formation = *Root().GetFormation(nId);
        formation.SetKind(1);
        for (const auto& [nParam, nValue] : params) formation.SetParam(nParam, nValue);
        return formation;
    }

    int Effect(const CArmyUnitData& unit, int nKind, bool bPermanentOnly) const
    {
        EffectTable table{};
        unit.CollectEffectValues(0, table, bPermanentOnly);
        return table[static_cast<std::size_t>(nKind)];
    }
};

// --- Base combat value ---

TEST_F(ArmyEvaluationTest, BaseValueFollowsAbilitySoldiersMoraleAndSplits)
{
    struct Case {
        int m_nAbility;
        int m_nSoldiers;
        int m_nMorale;
        int m_nSplits;
        float m_fExpected;
    };
    const Case cases[] = {
        {60, 3000, 100, 1, 499.13f}, // cap 6400 above the soldiers
        {30, 3000, 100, 1, 376.67f}, // cap 1600 below them
        {60, 3000, 100, 2, 451.32f},
        {60, 3000, 50, 1, 449.22f},
    };
    for (const Case& c : cases) {
        const CArmyUnitData& unit = Unit(c.m_nAbility, c.m_nSoldiers, c.m_nMorale);
        ASSERT_EQ(Leader().GetEffectiveAbility(0), c.m_nAbility);
        EXPECT_NEAR(EvaluateCombatBase(&unit, nullptr, c.m_nSplits, false), c.m_fExpected, 0.005f)
            << "ability " << c.m_nAbility << " morale " << c.m_nMorale << " splits " << c.m_nSplits;
    }
}

TEST_F(ArmyEvaluationTest, SplitsBelowOneCountAsOne)
{
    const CArmyUnitData& unit = Unit();
    const float fOne = EvaluateCombatBase(&unit, nullptr, 1, false);
    EXPECT_EQ(EvaluateCombatBase(&unit, nullptr, 0, false), fOne);
    EXPECT_EQ(EvaluateCombatBase(&unit, nullptr, -3, false), fOne);
}

TEST_F(ArmyEvaluationTest, BaseValueOfStatusAndFieldFactorsWithTemporaryForm)
{
    CArmyUnitData& unit = Unit();
    const float fPermanent = EvaluateCombatBase(&unit, nullptr, 1, false);
    // Force 3 controls no area around hex 0 (the field hex before any
    // snapshot): the area factor is 1.
    EXPECT_FLOAT_EQ(EvaluateCombatBase(&unit, nullptr, 1, true), fPermanent);
    unit.AddToGauge(0, 10);
    EXPECT_FLOAT_EQ(EvaluateCombatBase(&unit, nullptr, 1, true), fPermanent * 0.8f);
    EXPECT_FLOAT_EQ(EvaluateCombatBase(&unit, nullptr, 1, false), fPermanent)
        << "the status counts only as temporary";

    // A unit whose leader has no district has force 0: its area factor is
    // 0, and so is its temporary base value.
    unit.AddToGauge(0, -10);
    Leader().SetDistrictId(0);
    EXPECT_EQ(EvaluateCombatBase(&unit, nullptr, 1, true), 0.0f);
    EXPECT_GT(EvaluateCombatBase(&unit, nullptr, 1, false), 0.0f);
}

TEST_F(ArmyEvaluationTest, BaseValueOfOneSideOnly)
{
    CCityData& city = m_world.City(1, kForce, HexIdAt(30, 30));
    city.SetGovernorId(m_world.Force(kForce).RulerId());
    m_world.Force(kForce).Record();
    Root().FindPerson(m_world.Force(kForce).RulerId())->SetAbility(0, 60);
    city.SetSoldiers(3000);
    city.SetLimitedValue(100);
    ASSERT_EQ(city.GetSoldiers(), 3000);
    EXPECT_NEAR(EvaluateCombatBase(nullptr, &city, 1, false), 499.13f, 0.005f);
    city.SetStatus(0, 5);
    EXPECT_FLOAT_EQ(EvaluateCombatBase(nullptr, &city, 1, true),
                    EvaluateCombatBase(nullptr, &city, 1, false) * 0.8f);

    // A valid unit is the side rated even with a foothold beside it.
    const CArmyUnitData& unit = Unit(30);
    EXPECT_NEAR(EvaluateCombatBase(&unit, &city, 1, false), 376.67f, 0.005f);
    EXPECT_EQ(EvaluateCombatBase(nullptr, nullptr, 1, true), 0.0f);
    EXPECT_EQ(EvaluateCombatBase(Root().GetArmyUnit(0), Root().GetCity(0), 1, true), 0.0f);
}

TEST_F(ArmyEvaluationTest, AreaControlFactorSumsControlledAreaAndEnabledNeighbours)
{
    CAreaData& home = m_world.Area(1, 1, HexIdAt(40, 40));
    CAreaData& near = m_world.Area(2, 1, HexIdAt(44, 40));
    CAreaData& disabled = m_world.Area(3, 1, HexIdAt(48, 40));
    CAreaData& other = m_world.Area(4, 1, HexIdAt(52, 40));
    CAreaData& empty = m_world.Area(5, 1, HexIdAt(56, 40));
    const auto control = [](CAreaData& area, int nForce, int nValue, int nMax) {
        area.SetControlForceId(nForce);
        area.SetControlValue(nValue);
        area.SetControlMax(nMax);
    };
    control(home, kForce, 1, 3);       // 33 (truncated)
    control(near, kForce, 50, 100);    // 50
    control(disabled, kForce, 80, 80); // not enabled
    control(other, 4, 100, 100);       // another force
    control(empty, kForce, 7, 0);      // no full value: adds nothing
    home.SetNeighbour(0, 2);
    home.SetNeighbour(1, 3);
    home.SetNeighbour(2, 4);
    home.SetNeighbour(3, 5);
    home.SetNeighbourMask(0b1101);
    int nSum = -1;
    EXPECT_FLOAT_EQ(ComputeAreaControlFactor(&Hex(HexIdAt(40, 40)), kForce, nSum),
                    4.0f / 100.0f * 83.0f / 100.0f + 1.0f);
    EXPECT_EQ(nSum, 83);

    // The full value 0 on the hex's own area gives 0 percent, no fault.
    control(home, kForce, 5, 0);
    EXPECT_FLOAT_EQ(ComputeAreaControlFactor(&Hex(HexIdAt(40, 40)), kForce, nSum),
                    4.0f / 100.0f * 50.0f / 100.0f + 1.0f);
    EXPECT_EQ(nSum, 50);

    for (const int nForce : {0, 52, -1}) {
        nSum = -1;
        EXPECT_EQ(ComputeAreaControlFactor(&Hex(HexIdAt(40, 40)), nForce, nSum), 0.0f) << nForce;
        EXPECT_EQ(nSum, -1) << "left untouched for force " << nForce;
    }
    EXPECT_EQ(ComputeAreaControlFactor(nullptr, kForce, nSum), 0.0f);
}

// --- Effect tables and the senior bonus ---

TEST_F(ArmyEvaluationTest, EffectTableOfMembersAndLeaderInBothForms)
{
    CArmyUnitData& unit = Unit();
    Personality(1, 5, 4, CPersonalityData::kPermanentDuration);
    Personality(2, 5, 10);  // finite, active
    Personality(3, 5, 100); // finite, inactive
    Personality(4, 5, 1000);
    Root().GetPersonality(4)->SetEffect(1, 7, -3);
    GiveLeader(0, 1, false);
    GiveLeader(1, 2, true);
    GiveLeader(2, 3, false);
    unit.SetMemberPersonality(0, 4);
    unit.SetMemberPersonality(35, 4);

    EXPECT_EQ(Effect(unit, 5, false), 4 + 10 + 2000);
    EXPECT_EQ(Effect(unit, 7, false), -6);
    EXPECT_EQ(Effect(unit, 5, true), 4) << "only the permanent personality";
    EXPECT_EQ(Effect(unit, 7, true), 0) << "received personalities are never permanent";

    EffectTable table{};
    unit.CollectEffectValues(5, table, false);
    EXPECT_EQ(table[5], 2014);
    EXPECT_EQ(table[7], 0) << "one kind asked, every other entry 0";

    // Kinds beyond the table are left out rather than written past it.
    Personality(6, 200, 9, CPersonalityData::kPermanentDuration);
    GiveLeader(3, 6, true);
    unit.CollectEffectValues(0, table, false);
    EXPECT_EQ(table[5], 2014);

    unit.SetUnitKind(0);
    unit.CollectEffectValues(0, table, false);
    EXPECT_EQ(table, EffectTable{}) << "a unit not valid";
}

TEST_F(ArmyEvaluationTest, PersonEffectTableForOneKindOrAll)
{
    Unit();
    Personality(1, 8, 5, CPersonalityData::kPermanentDuration);
    Personality(2, 8, 7);
    GiveLeader(0, 1, false);
    GiveLeader(1, 2, false);
    EffectTable table{};
    CollectPersonalityEffectValues(&Leader(), 0, table, false);
    EXPECT_EQ(table[8], 12) << "the mask plays no part";
    CollectPersonalityEffectValues(&Leader(), 0, table, true);
    EXPECT_EQ(table[8], 5);
    EXPECT_EQ(Leader().ScalePersonalityEffect(8, 3), 3 * (5 + 7));
    CollectPersonalityEffectValues(nullptr, 0, table, false);
    EXPECT_EQ(table, EffectTable{});
}

TEST_F(ArmyEvaluationTest, SeniorBonusByAge)
{
    const CArmyUnitData& unit = Unit();
    Personality(1, 31, 10, CPersonalityData::kPermanentDuration);
    GiveLeader(0, 1, false);
    const std::pair<int, int> cases[] = {{59, 0},  {60, 11}, {64, 11}, {65, 12}, {69, 12}, {70, 13},
                                         {79, 13}, {80, 14}, {89, 14}, {90, 15}, {110, 15}};
    for (const auto& [nAge, nBonus] : cases) {
        Leader().SetBirthYear(kYear - nAge + 1);
        ASSERT_EQ(Leader().GetAge(), nAge);
        EXPECT_EQ(unit.ComputeSeniorLeaderBonus(false), nBonus) << "age " << nAge;
    }
    GiveLeader(0, 0, false);
    EXPECT_EQ(unit.ComputeSeniorLeaderBonus(false), 0) << "no effect 31, no bonus";
}

// --- Ratings ---

TEST_F(ArmyEvaluationTest, AttackAndDefenceRateExactlyOneSide)
{
    CArmyUnitData& unit = Unit();
    const CFormationData& formation = Formation(2, {{CFormationData::kParamAttackOnUnits, 50},
                                                    {CFormationData::kParamAttackOnFootholds, 30},
                                                    {CFormationData::kParamDefence, 40}});
    unit.SetLandFormation(2);
    CCityData& city = m_world.City(1, kForce, HexIdAt(30, 30));
    const float x = 400.0f;

    EXPECT_FLOAT_EQ(EvaluateAttackOnUnits(x, &unit, nullptr, &formation, true), 50.0f * x * 0.1f);
    EXPECT_FLOAT_EQ(EvaluateAttackOnFootholds(x, &unit, nullptr, &formation, true), 30.0f * x * 0.1f);
    EXPECT_FLOAT_EQ(EvaluateDefenceValue(x, &unit, nullptr, &formation, true), 40.0f * x * 0.1f + 1.0f);
    EXPECT_FLOAT_EQ(EvaluateDefenceValue(x, &unit, nullptr, nullptr, true), 1.0f)
        << "no formation: only the 1";

    EXPECT_FLOAT_EQ(EvaluateAttackOnUnits(x, nullptr, &city, nullptr, true), 15.0f * x * 0.1f);
    EXPECT_FLOAT_EQ(EvaluateAttackOnFootholds(x, nullptr, &city, nullptr, true), 1.0f * x * 0.1f);
    // 15 per cent of the city's map object's endurance.
    Root().GetObject(1)->SetDurability(2000);
    EXPECT_FLOAT_EQ(EvaluateDefenceValue(x, nullptr, &city, nullptr, true), 7.0f * x * 0.1f + 300.0f);

    for (const auto& [pUnit, pCity] :
         {std::pair<CArmyUnitData*, CCityData*>{&unit, &city}, {nullptr, nullptr}}) {
        EXPECT_EQ(EvaluateAttackOnUnits(x, pUnit, pCity, &formation, true), 0.0f);
        EXPECT_EQ(EvaluateAttackOnFootholds(x, pUnit, pCity, &formation, true), 0.0f);
        EXPECT_EQ(EvaluateDefenceValue(x, pUnit, pCity, &formation, true), 0.0f);
    }
}

TEST_F(ArmyEvaluationTest, EffectSumsAndModifierLevelsScaleTheRatings)
{
    CArmyUnitData& unit = Unit();
    const CFormationData& formation =
        Formation(2, {{CFormationData::kParamAttackOnUnits, 50}, {CFormationData::kParamDefence, 40}});
    unit.SetLandFormation(2);
    Personality(1, 5, 10);                        // attack on units, steps of 1
    Personality(2, 19, 2);                        // every rating
    Root().GetPersonality(1)->SetEffect(1, 7, 4); // defence, steps of 5
    GiveLeader(0, 1, true);
    GiveLeader(1, 2, true);
    unit.SetCounterB(1, 20);
    unit.SetCounterB(3, -2);
    const float x = 400.0f;
    const float fAttack = 50.0f * x * 0.1f;
    EXPECT_FLOAT_EQ(EvaluateAttackOnUnits(x, &unit, nullptr, &formation, true), fAttack * 1.12f * 1.2f);
    EXPECT_FLOAT_EQ(EvaluateAttackOnUnits(x, &unit, nullptr, &formation, false), fAttack)
        << "the finite personalities and the modifiers are temporary";
    EXPECT_FLOAT_EQ(EvaluateDefenceValue(x, &unit, nullptr, &formation, true),
                    40.0f * x * 0.1f * 1.3f * 0.9f + 1.0f);

    // A transport unit keeps the formation and modifier terms, without the
    // effect sum.
    unit.SetUnitKind(CArmyUnitData::kTransportUnit);
    EXPECT_FLOAT_EQ(EvaluateAttackOnUnits(x, &unit, nullptr, &formation, true), fAttack * 1.2f);
}

TEST_F(ArmyEvaluationTest, MobilityFromFormationTerrainAndEffects)
{
    CArmyUnitData& unit = Unit();
    const CFormationData& formation = Formation(6, {{CFormationData::kParamMobility, 10}});
    unit.SetLandFormation(6);
    // Terrain 1 costs 100 on the default map: f3 = 2.4.
    EXPECT_FLOAT_EQ(EvaluateArmyUnitMobility(&unit, &formation, false), 10.0f * 2.4f);
    unit.SetCounterB(0, 2);
    EXPECT_FLOAT_EQ(EvaluateArmyUnitMobility(&unit, &formation, true), 10.0f * 1.1f * 2.4f);
    m_world.Terrain(5, 100);
    Hex(kUnitHex).SetTerrainId(5);
    EXPECT_FLOAT_EQ(EvaluateArmyUnitMobility(&unit, &formation, false), 10.0f * 2.4f * 1.5f)
        << "formation 6, terrain 5";
    Hex(kUnitHex).SetTerrainId(1);

    Personality(1, 4, 4, CPersonalityData::kPermanentDuration);
    Personality(2, 94, 20, CPersonalityData::kPermanentDuration);
    GiveLeader(0, 1, false);
    GiveLeader(1, 2, false);
    EXPECT_FLOAT_EQ(EvaluateArmyUnitMobility(&unit, &formation, false), 1.2f * 10.0f * 2.4f);
    unit.SetUnitKind(CArmyUnitData::kTransportUnit);
    EXPECT_FLOAT_EQ(EvaluateArmyUnitMobility(&unit, &formation, false), 2.0f * 10.0f * 2.4f)
        << "entry 94 alone";

    EXPECT_EQ(EvaluateArmyUnitMobility(&unit, nullptr, false), 0.0f);
    EXPECT_EQ(EvaluateArmyUnitMobility(nullptr, &formation, false), 0.0f);
}

TEST_F(ArmyEvaluationTest, SiegePowerIsAtLeastOne)
{
    CArmyUnitData& unit = Unit(80, 10000);
    EXPECT_EQ(EvaluateSiegePower(&unit, nullptr, true), 1.0f) << "no formation";
    const CFormationData& formation = Formation(2, {{CFormationData::kParamSiege, 50}});
    EXPECT_FLOAT_EQ(EvaluateSiegePower(&unit, &formation, true),
                    80.0f * 50.0f / 100.0f * 30000.0f / 10000.0f);
    unit.SetCounterB(4, 4);
    EXPECT_FLOAT_EQ(EvaluateSiegePower(&unit, &formation, true),
                    80.0f * 50.0f / 100.0f * 30000.0f / 10000.0f * 1.2f);
    unit.SetLeader(0);
    EXPECT_EQ(EvaluateSiegePower(&unit, &formation, true), 0.0f);
}

// --- Tiers and limits ---

TEST_F(ArmyEvaluationTest, FormationTierWithThresholdDiscount)
{
    CArmyUnitData& unit = Unit();
    Formation(2, {{CFormationData::kParamFirstThreshold, 10}, {CFormationData::kParamSecondThreshold, 20}});
    unit.SetLandFormation(2);
    Personality(1, 14, 10);
    GiveLeader(0, 1, false);
    int nFirst = 0;
    int nSecond = 0;
    ComputeFormationSoldierThresholds(&Leader(), Root().GetFormation(2), nFirst, nSecond);
    EXPECT_EQ(nFirst, 900);
    EXPECT_EQ(nSecond, 1800);
    const std::pair<int, int> cases[] = {{899, 2}, {900, 0}, {1799, 0}, {1800, 1}, {5000, 1}};
    for (const auto& [nSoldiers, nTier] : cases) {
        unit.SetSoldiers(nSoldiers);
        EXPECT_EQ(unit.GetFormationTier(), nTier) << nSoldiers << " soldiers";
    }
    Formation(3, {});
    unit.SetLandFormation(3);
    EXPECT_EQ(unit.GetFormationTier(), 2) << "no thresholds";
    unit.SetLandFormation(0);
    EXPECT_EQ(unit.GetFormationTier(), 2) << "no formation";

    nFirst = nSecond = -1;
    ComputeFormationSoldierThresholds(nullptr, Root().GetFormation(2), nFirst, nSecond);
    EXPECT_EQ(nFirst, -1) << "nothing written";
}

TEST_F(ArmyEvaluationTest, DepartureLimitFromTheHeadsAbility)
{
    CDistrictData& district = *Root().GetDistrict(kForce);
    m_world.Force(kForce);
    CPersonData& head = *Root().FindPerson(district.GetHead());
    const std::pair<int, int> cases[] = {{20, 50}, {24, 50}, {26, 52}, {60, 120}, {100, 200}};
    for (const auto& [nAbility, nLimit] : cases) {
        head.SetAbility(3, nAbility);
        ASSERT_EQ(head.GetEffectiveAbility(3), nAbility);
        EXPECT_EQ(district.ComputeDepartureLimit(), nLimit) << nAbility;
    }
    district.SetHead(0);
    EXPECT_EQ(district.ComputeDepartureLimit(), 50);
}

TEST_F(ArmyEvaluationTest, ParameterRecordsInBothForms)
{
    CArmyUnitData& unit = Unit(60, 3000);
    const CFormationData& formation = Formation(2, {{CFormationData::kParamMobility, 10},
                                                    {CFormationData::kParamAttackOnUnits, 50},
                                                    {CFormationData::kParamAttackOnFootholds, 30},
                                                    {CFormationData::kParamSiege, 40},
                                                    {CFormationData::kParamDefence, 20}});
    unit.SetLandFormation(2);
    unit.AddToGauge(0, 1); // the status lowers only the current form
    SArmyUnitParameters current;
    SArmyUnitParameters base;
    FillArmyUnitParameters(current, &unit, &formation);
    FillArmyUnitParametersBase(base, &unit, &formation);
    const float fBase = EvaluateCombatBase(&unit, nullptr, 1, false);
    EXPECT_EQ(base.m_nAttackOnUnits, static_cast<int>(50.0f * fBase * 0.1f));
    EXPECT_EQ(base.m_nAttackOnFootholds, static_cast<int>(30.0f * fBase * 0.1f));
    EXPECT_EQ(base.m_nSiege, static_cast<int>(60.0f * 40.0f / 100.0f * 23000.0f / 10000.0f));
    EXPECT_EQ(base.m_nMobility, 24);
    EXPECT_EQ(base.m_nDefence, static_cast<int>(20.0f * fBase * 0.1f + 1.0f));
    const float fCurrent = EvaluateCombatBase(&unit, nullptr, 1, true);
    EXPECT_FLOAT_EQ(fCurrent, fBase * 0.8f);
    EXPECT_EQ(current.m_nAttackOnUnits, static_cast<int>(50.0f * fCurrent * 0.1f));
    EXPECT_LT(current.m_nDefence, base.m_nDefence);
    EXPECT_EQ(current.m_nMobility, base.m_nMobility);
}

TEST_F(ArmyEvaluationTest, FormationAptitudeWithoutPoliciesIsNeutral)
{
    CArmyUnitData& unit = Unit();
    for (const int nFormation : {0, 1, 9, 15, 20}) {
        unit.SetLandFormation(nFormation);
        EXPECT_EQ(unit.GetFormationAptitude(), 100) << nFormation;
    }
}

} // namespace
