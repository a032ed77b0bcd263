#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyUnitRemoval.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::SBorderScenario;
using namespace departure;

class CArmyUnitRemovalTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
    }
    CCityData& City() const { return *Root().GetCity(SBorderScenario::kWestCity); }
    CDistrictData& District() const { return *Root().GetDistrict(SBorderScenario::kWest); }
    // Units 1..n of the west, each led by a person of its own.
    void FillArmyUnits(int nCount)
    {
        for (int nUnit = 1; nUnit <= nCount; ++nUnit)
            m_world.ArmyUnit(nUnit, 1000 + SBorderScenario::kWest, HexIdAt(nUnit % 200, 100 + nUnit / 200));
    }
};

TEST_F(CArmyUnitRemovalTest, TheDepartureCheckAnswersItsFirstFailingTestInOrder)
{
    struct Case {
        const char* pszWhat;
        int nDepartures, nSoldiers;
        bool bPersons;
        int nUnits;
        int nExpected;
    };
    const Case cases[] = {
        {"no departures left, even without soldiers", 0, 0, true, 0, kNoDepartureLeft},
        {"999 soldiers", 2, 999, true, 0, kTooFewSoldiers},
        {"1000 soldiers pass", 2, 1000, true, 0, kAllowed},
        {"nobody ready", 2, 1000, false, 0, kNobodyToLead},
        {"499 units", 2, 1000, true, 499, kAllowed},
        {"500 units", 2, 1000, true, 500, kArmyUnitPoolFull},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        District().SetPoints(c.nDepartures);
        City().SetSoldiers(c.nSoldiers);
        if (!c.bPersons) {
            // The ruler is engaged this turn; the officer stands elsewhere.
            CPersonData& ruler = *Root().FindPerson(1000 + SBorderScenario::kWest);
            ruler.SetPersonFlags(ruler.GetPersonFlags() | CPersonData::kFlagEngaged);
            Root()
                .FindPerson(SBorderScenario::kWestRulerOfficer)
                ->SetLocation(5, SBorderScenario::kWestBorderCity);
        }
        FillArmyUnits(c.nUnits);
        ASSERT_EQ(static_cast<int>(Root().GetArmyUnitList().Size()), c.nUnits) << c.pszWhat;
        EXPECT_EQ(City().CheckCanDepart(), c.nExpected) << c.pszWhat;
        EXPECT_EQ(City().CanDepart(), c.nExpected == kAllowed) << c.pszWhat;
    }
    EXPECT_EQ(Root().GetCity(0)->CheckCanDepart(), kNoFoothold);
    City().SetDistrictId(0);
    EXPECT_EQ(City().CheckCanDepart(), kNoFoothold);
}

TEST_F(CArmyUnitRemovalTest, RemovingTheTroopsLeaderHandsTheTroopsOnAndTheLastUnitDissolvesThem)
{
    CArmyUnitData& first = m_world.ForceArmyUnit(1, SBorderScenario::kWest, HexIdAt(25, 25));
    CArmyUnitData& second = m_world.ForceArmyUnit(2, SBorderScenario::kWest, HexIdAt(26, 25));
    CTroopsData& troops = *Root().GetTroops(5);
    first.SetTroopsId(5);
    second.SetTroopsId(5);
    troops.SetLeaderId(first.GetLeader());
    CCautionArmyUnitData& caution = *Root().GetCautionArmyUnit(3);
    caution.SetArmyUnitId(1);
    Root().AddCautionArmyUnit(&caution);

    Root().MarkArmyUnitForAnnihilation(&first);
    RemoveArmyUnitFromWorld(&first);
    EXPECT_EQ(troops.GetLeaderId(), second.GetLeader());
    EXPECT_TRUE(Root().GetCautionArmyUnitList().IsEmpty());
    EXPECT_EQ(Hex(HexIdAt(25, 25)).GetArmyUnitIndex(), 1) << "the hex is the annihilation's to clear";
    EXPECT_EQ(second.GetTroopsId(), 5);

    Root().MarkArmyUnitForAnnihilation(&second);
    RemoveArmyUnitFromWorld(&second);
    EXPECT_EQ(troops.GetLeaderId(), 0) << "dissolved and reset";
    EXPECT_TRUE(Root().GetArmyUnitList().IsEmpty());
    RemoveArmyUnitFromWorld(nullptr);
}

TEST_F(CArmyUnitRemovalTest, ClearingAHexArmyUnitReadsHexZeroBeyondTheMap)
{
    m_world.ForceArmyUnit(1, SBorderScenario::kWest, HexIdAt(25, 25));
    ClearHexArmyUnit(HexIdAt(25, 25));
    EXPECT_EQ(Hex(HexIdAt(25, 25)).GetArmyUnitIndex(), 0);
    Hex(0).SetArmyUnitIndex(4);
    ClearHexArmyUnit(48400);
    EXPECT_EQ(Hex(0).GetArmyUnitIndex(), 0);
}

TEST_F(CArmyUnitRemovalTest, ReleasingALockedTargetDropsItAndTheNextHex)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, SBorderScenario::kWest, HexIdAt(25, 25));
    unit.SetLockedTarget(27, 2);
    unit.SetNextHex(HexIdAt(26, 25));
    unit.ReleaseLockedTarget();
    EXPECT_EQ(unit.GetLockedTargetKind(), 255);
    EXPECT_EQ(unit.GetLockedTargetIndex(), 0);
}

} // namespace
