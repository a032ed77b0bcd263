#include "game/rules/forces/ForceRules.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ForcePolicyData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;

constexpr int kRulerId = worldbuild::kRulerIdBase + 3;

// Force 3 (ruler 1003, record 1003); policy 5 names rows 10, 32 and 40,
// policy 6 row 10 alone. Row 10's values for levels 1..10 are 11..20.
class CPolicyTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Policy(5, {10, 32, 40});
        m_world.Policy(6, {10});
        m_world.PolicyEffect(10, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
        for (int nRow = 1; nRow <= 12; ++nRow) {
            if (nRow != 10) m_world.PolicyEffect(nRow, {nRow * 10, nRow * 10 + 1, nRow * 10 + 2});
        }
    }
    CForceData& Force() const { return *Root().GetForce(3); }
    CPersonData& Ruler() const { return *Root().FindPerson(kRulerId); }
    // A person of force 3 with a policy and skill.
    CPersonData& Leader(int nRecord, int nPolicy, int nSkill)
    {
        CPersonData& person = m_world.Person(nRecord, 100 + nRecord, person_status::kLastServing, 3);
        person.SetPolicyId(nPolicy);
        person.SetPolicyBonus(nSkill);
        return person;
    }
};

TEST_F(CPolicyTest, LevelsAddUpOverTheCountingLeadersToTen)
{
    EXPECT_EQ(GetPolicyValueByCount(&Force(), 10), 0) << "no leader holds the row, whatever the record holds";
    Ruler().SetPolicyId(5);
    Ruler().SetPolicyBonus(3);
    EXPECT_EQ(Force().GetPolicyEffectValue(10), 3);
    EXPECT_EQ(GetPolicyValueByCount(&Force(), 10), 13);
    EXPECT_EQ(GetPolicyValueByCount(&Force(), 11), 0) << "a row his policy does not name";

    Leader(1, 6, 4);
    Force().SetStrategist(101);
    Force().SetStrategistCounter(2);
    EXPECT_EQ(Force().GetPolicyEffectValue(10), 3) << "the designated person waits out his delay";
    Force().SetStrategistCounter(0);
    EXPECT_EQ(Force().GetPolicyEffectValue(10), 7);

    Leader(2, 6, 2);
    Force().SetGroupPerson(1, 3, 102);
    Force().SetGroupMemberDelay(1, 3, 5);
    EXPECT_EQ(Force().GetPolicyEffectValue(10), 7) << "an officer with a delay word";
    Force().SetGroupMemberDelay(1, 3, 0);
    EXPECT_EQ(Force().GetPolicyEffectValue(10), 9);

    Ruler().SetPolicyBonus(10);
    EXPECT_EQ(Force().GetPolicyEffectValue(10), 10) << "10 + 4 + 2 stops at 10";
    EXPECT_EQ(GetPolicyValueByCount(&Force(), 10), 20) << "the value of level 10";

    EXPECT_EQ(GetPolicyValueByCount(Root().GetForce(9), 10), 0) << "invalid force";
    EXPECT_EQ(GetPolicyValueByCount(nullptr, 10), 0);
    EXPECT_EQ(GetPolicyValueByCount(&Force(), 101), 0) << "a row above 100 reads record 0";
    Ruler().SetPolicyId(101);
    EXPECT_EQ(Force().GetPolicyEffectValue(10), 6) << "a policy above 100 reads policy 0";
}

TEST_F(CPolicyTest, AddPolicyLevelsRaisesTheEntriesOfHisRows)
{
    CPersonData& person = Leader(1, 5, 4);
    CForcePolicyData row10;
    CForcePolicyData row40;
    CForcePolicyData row11;
    row10.SetFieldAtC(10);
    row40.SetFieldAtC(40);
    row11.SetFieldAtC(11);
    row40.SetValue(8);
    qlib::ptr_list<CForcePolicyData*> entries;
    for (CForcePolicyData* const p : {&row10, &row40, &row11}) entries.AppendToSharedList(p);
    AddPolicyLevels(&person, entries);
    EXPECT_EQ(row10.GetLevel(), 4);
    EXPECT_EQ(row40.GetLevel(), 10);
    EXPECT_EQ(row11.GetLevel(), 0);
    Force().SetGroupPerson(0, 0, 101);
    MarkLeaderPolicies(&Force(), entries);
    EXPECT_EQ(row10.GetLevel(), 4) << "the marks start from 0";
    EXPECT_EQ(row40.GetLevel(), 4);
}

TEST_F(CPolicyTest, ForceLimitGrowsByRowTen)
{
    EXPECT_EQ(ComputeForceLimit(&Force()), 100u);
    Ruler().SetPolicyId(5);
    Ruler().SetPolicyBonus(2);
    EXPECT_EQ(ComputeForceLimit(&Force()), 112u);
    EXPECT_EQ(Force().GetForceLimit(), 112u);
    EXPECT_EQ(ComputeForceLimit(Root().GetForce(9)), 100u) << "invalid";
    m_world.Force(46);
    Root().FindPerson(worldbuild::kRulerIdBase + 46)->SetPolicyId(5);
    Root().FindPerson(worldbuild::kRulerIdBase + 46)->SetPolicyBonus(2);
    EXPECT_EQ(ComputeForceLimit(Root().GetForce(46)), 100u) << "a special force";
}

TEST_F(CPolicyTest, FormationBonusFollowsTheFormationsRow)
{
    // One leader holding rows 1..12 at level 2: row r's value is r x 10 + 1.
    m_world.Policy(7, {1, 2, 3, 4, 5, 6, 7, 8});
    m_world.Policy(8, {9, 12});
    Ruler().SetPolicyId(7);
    Ruler().SetPolicyBonus(2);
    Leader(1, 8, 2);
    Force().SetGroupPerson(0, 0, 101);
    struct Case {
        int m_nFormation;
        int m_nBonus;
    };
    const Case cases[] = {{0, 100},  {1, 111},  {7, 171},  {8, 181},  {10, 181}, {11, 191}, {13, 191},
                          {14, 100}, {18, 100}, {19, 221}, {20, 221}, {21, 100}};
    for (const Case& c : cases) EXPECT_EQ(Force().GetFormationPolicyBonus(c.m_nFormation), c.m_nBonus) << c.m_nFormation;

    CArmyUnitData& unit = m_world.ArmyUnit(5, 101, worldbuild::HexIdAt(30, 30));
    unit.SetLandFormation(19);
    EXPECT_EQ(unit.GetFormationPolicyBonus(), 221);
    unit.SetLandFormation(15);
    EXPECT_EQ(unit.GetFormationPolicyBonus(), 100);
    EXPECT_EQ(Root().GetArmyUnit(0)->GetFormationPolicyBonus(), 100) << "invalid unit";

    m_world.Force(50);
    CPersonData& special = *Root().FindPerson(worldbuild::kRulerIdBase + 50);
    special.SetPolicyId(7);
    special.SetPolicyBonus(2);
    EXPECT_EQ(Root().GetForce(50)->GetFormationPolicyBonus(1), 100) << "a special force";
    EXPECT_EQ(Root().GetForce(9)->GetFormationPolicyBonus(1), 100) << "a force record not in use";
    // Force 51 too, for every formation, and its units.
    m_world.Force(51);
    CPersonData& last = *Root().FindPerson(worldbuild::kRulerIdBase + 51);
    last.SetPolicyId(7);
    last.SetPolicyBonus(2);
    for (int nFormation = 0; nFormation <= 21; ++nFormation) {
        EXPECT_EQ(Root().GetForce(51)->GetFormationPolicyBonus(nFormation), 100) << nFormation;
    }
    CArmyUnitData& lastUnit = m_world.ForceArmyUnit(6, 51, worldbuild::HexIdAt(40, 40));
    lastUnit.SetLandFormation(1);
    EXPECT_EQ(lastUnit.GetFormationPolicyBonus(), 100);
}

} // namespace
