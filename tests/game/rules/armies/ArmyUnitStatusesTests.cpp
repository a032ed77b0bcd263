// Condition modifiers and the status gauges of army units and footholds.

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyUnitStatuses.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kOther = 4;
constexpr int kUnitHex = HexIdAt(30, 30);

// Force 3 is the player's; unit 1 of force 3 (its leader in the ruler's
// district) and unit 2 of force 4 stand apart; personalities are permanent
// so that they count as they are given.
class ArmyUnitStatusesTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kForce);
        m_world.Force(kOther);
        m_world.SetPlayerForce(kForce);
        m_pUnit = &m_world.ForceArmyUnit(1, kForce, kUnitHex);
        m_pAttacker = &m_world.ForceArmyUnit(2, kOther, HexIdAt(40, 30));
    }
    // Gives the person a permanent personality (id nId) with one effect.
    void Give(CPersonData& person, int nSlot, int nId, int nKind, int nValue)
    {
        m_world.Personality(nId, nKind, nValue).SetDuration(CPersonalityData::kPermanentDuration);
        person.SetPersonality(nSlot, nId);
    }
    CPersonData& Leader() const { return m_world.LeaderOf(1); }
    int LogCount() const { return m_world.World().GetLogRingPosition(); }
    const CLogData& LastLog() const { return *Root().GetLog(LogCount()); }
    std::pair<int, int> Modifier(int nSlot) const
    {
        return {m_pUnit->GetModifierLevel(nSlot), m_pUnit->GetModifierDuration(nSlot)};
    }

    CArmyUnitData* m_pUnit = nullptr;
    CArmyUnitData* m_pAttacker = nullptr;
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(ArmyUnitStatusesTest, ModifiersMergeByTheirWeights)
{
    struct Step {
        int m_nValue;
        int m_nDuration;
        std::pair<int, int> m_result;
    };
    struct Case {
        const char* m_pszWhat;
        std::pair<int, int> m_start;
        std::vector<Step> m_steps;
    };
    const Case cases[] = {
        {"an empty slot takes the pair; the same again doubles the time (90 + 90) / 9",
         {0, 0},
         {{3, 10, {3, 10}}, {3, 10, {3, 20}}}},
        {"against the sign: weights 180 and -40 keep 3 for 140 / 9", {3, 20}, {{-2, 10, {3, 15}}}},
        {"against the sign, the heavier newcomer wins: |9 - 250| / 25", {3, 1}, {{-5, 10, {-5, 9}}}},
        {"a larger value of the same sign: (10 x 25 + 20 x 4) / 25", {-2, 20}, {{-5, 10, {-5, 13}}}},
        {"value 0 keeps the old value and time: 180 / 9", {3, 20}, {{0, 50, {3, 20}}}},
        {"a value with no time takes nothing", {4, 0}, {{2, 30, {4, 0}}}},
        {"a time with no value takes nothing", {0, 7}, {{2, 30, {0, 7}}}},
        {"no duration given takes nothing", {3, 20}, {{5, 0, {3, 20}}}},
        {"value and time are clamped", {0, 0}, {{15, 300, {10, 240}}}},
        {"a heavy merge stops at 240", {10, 200}, {{10, 200, {10, 240}}}},
        {"a negative value is clamped too", {0, 0}, {{-12, 5, {-10, 5}}}},
    };
    for (const Case& c : cases) {
        m_pUnit->SetCounterB(0, c.m_start.first);
        m_pUnit->AddToCounterSetC(0, c.m_start.second - m_pUnit->GetModifierDuration(0));
        for (const Step& step : c.m_steps) {
            m_pUnit->ApplyConditionModifier(0, step.m_nValue, step.m_nDuration, false, 0, 0);
            EXPECT_EQ(Modifier(0), step.m_result) << c.m_pszWhat;
        }
    }
    m_pUnit->ApplyConditionModifier(6, 3, 10, false, 0, 0); // no such slot: nothing, no fault
    m_pUnit->ApplyConditionModifier(-1, 3, 10, false, 0, 0);
}

TEST_F(ArmyUnitStatusesTest, AModifierIsAnnouncedForItsCauseWhenItChangesSomethingTheRulerShouldKnow)
{
    m_world.Facility(7, 3);
    m_world.MapObject(200, HexIdAt(35, 30), 7);
    const int nStart = LogCount();
    m_pUnit->ApplyConditionModifier(1, 3, 10, true, unit_status::kCauseTactics, 5);
    EXPECT_EQ(LogCount(), nStart + 1) << "value changed";
    EXPECT_EQ(LastLog().GetKind(), 5);
    EXPECT_EQ(LastLog().GetPersonId(), 5012);
    EXPECT_EQ(LastLog().GetHexId(), kUnitHex);
    m_pUnit->ApplyConditionModifier(1, 3, 10, true, unit_status::kCauseTactics, 5);
    EXPECT_EQ(LogCount(), nStart + 2) << "only the time changed, by a tactics";
    m_pUnit->ApplyConditionModifier(1, 3, 10, true, unit_status::kCauseMapObject, 200);
    EXPECT_EQ(LogCount(), nStart + 2) << "only the time changed, by a map object";
    m_pUnit->ApplyConditionModifier(2, 3, 10, true, 3, 0);
    EXPECT_EQ(LogCount(), nStart + 2) << "a cause that cannot be named";
    m_pUnit->ApplyConditionModifier(3, 3, 10, false, unit_status::kCauseTactics, 5);
    EXPECT_EQ(LogCount(), nStart + 2) << "not asked to announce";
    EXPECT_EQ(Modifier(3), (std::pair{3, 10}));

    m_world.SetPlayerForce(kOther);
    m_pUnit->ApplyConditionModifier(4, 3, 10, true, unit_status::kCauseTactics, 5);
    EXPECT_EQ(LogCount(), nStart + 2) << "not the player's ruler district";
}

TEST_F(ArmyUnitStatusesTest, AllModifiersFillSlotsZeroToFourWithOneLine)
{
    const int nStart = LogCount();
    m_pUnit->ApplyConditionModifiers(true, 2, 30, "cause");
    for (int nSlot = 0; nSlot < 5; ++nSlot) EXPECT_EQ(Modifier(nSlot), (std::pair{2, 30})) << nSlot;
    EXPECT_EQ(Modifier(5), (std::pair{0, 0}));
    EXPECT_EQ(LogCount(), nStart + 1);
}

TEST_F(ArmyUnitStatusesTest, ResistancesLowerTheAmountAndAStrongAttackerRaisesIt)
{
    struct Case {
        const char* m_pszWhat;
        int m_nGeneral;   // leader's effect 9
        int m_nSpecific;  // leader's effect 11 (status 1)
        int m_nAttacker;  // attacker's effect 98
        int m_nGauge;
    };
    const Case cases[] = {
        {"no resistance", 0, 0, 0, 10},
        {"0.5 still takes 1", 5, 0, 0, 9},
        {"0.1 still takes 1", 1, 0, 0, 9},
        {"3 off", 20, 10, 0, 7},
        {"fully resisted", 100, 0, 0, 0},
        {"more than fully resisted takes no more than the amount", 300, 0, 0, 0},
        {"the attacker's 98 adds 5", 0, 0, 50, 15},
        {"they cancel out", 30, 0, 30, 10},
    };
    for (const Case& c : cases) {
        m_pUnit->AddToGauge(1, -240);
        for (int nSlot = 0; nSlot < 9; ++nSlot) Leader().SetPersonality(nSlot, 0);
        m_world.LeaderOf(2).SetPersonality(0, 0);
        if (c.m_nGeneral) Give(Leader(), 0, 10, 9, c.m_nGeneral);
        if (c.m_nSpecific) Give(Leader(), 1, 11, 11, c.m_nSpecific);
        if (c.m_nAttacker) Give(m_world.LeaderOf(2), 0, 12, 98, c.m_nAttacker);
        m_presentation.Clear();
        const int nStart = LogCount();
        EXPECT_EQ(m_pUnit->TryInflictStatus(m_pAttacker, 1, 10, HexIdAt(40, 30), true, true, "x"), 0) << c.m_pszWhat;
        EXPECT_EQ(m_pUnit->GetGauge(1), c.m_nGauge) << c.m_pszWhat;
        const auto lines = m_presentation.CallsNamed("QueueArmyUnitLine");
        if (c.m_nGauge == 0) {
            EXPECT_TRUE(lines.empty()) << c.m_pszWhat << ": a resisted status says nothing";
            EXPECT_EQ(LogCount(), nStart) << c.m_pszWhat;
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.m_pszWhat;
            EXPECT_EQ(lines[0].m_args[1], 14) << c.m_pszWhat << ": the line of status 1";
            EXPECT_EQ(LogCount(), nStart + 1) << c.m_pszWhat << ": a new status for the ruler's district";
        }
    }
}

TEST_F(ArmyUnitStatusesTest, AStatusAlreadyOnIsRaisedQuietlyAndStopsAt240)
{
    m_pUnit->TryInflictStatus(nullptr, 0, 200, record_ids::kNoHex, true, true, "x");
    const int nStart = LogCount();
    m_pUnit->TryInflictStatus(nullptr, 0, 100, record_ids::kNoHex, true, true, "x");
    EXPECT_EQ(m_pUnit->GetGauge(0), 240);
    EXPECT_EQ(LogCount(), nStart) << "only a new status is logged";
    EXPECT_EQ(m_presentation.CallsNamed("QueueArmyUnitLine").size(), 2u);
}

TEST_F(ArmyUnitStatusesTest, ImmunitiesBlockAndATotalImmunityIsAnnouncedOnce)
{
    struct Case {
        const char* m_pszWhat;
        int m_nEffect;
        std::array<int, 3> m_gauges;
        int m_nLogs;
    };
    const Case cases[] = {
        // 21 names the personality once (on the first call only); 98 has no
        // line of its own.
        {"21 blocks all", 21, {0, 0, 0}, 1},
        {"98 blocks all", 98, {0, 0, 0}, 0},
        // Slot 0 blocked and named; after a block, the new statuses 1 and 2
        // are logged generically.
        {"22 blocks status 0", 22, {0, 5, 5}, 3},
        // Before any block there is no generic line: only the block's.
        {"24 blocks status 2", 24, {5, 5, 0}, 1},
        // Nothing blocked: no personality to name, then the summary.
        {"nothing", 50, {5, 5, 5}, 1},
    };
    for (const Case& c : cases) {
        for (int nSlot = 0; nSlot < 3; ++nSlot) m_pUnit->AddToGauge(nSlot, -240);
        Give(Leader(), 0, 20, c.m_nEffect, 1);
        const int nStart = LogCount();
        m_pUnit->TryInflictAllStatuses(nullptr, 5, record_ids::kNoHex, "x");
        EXPECT_EQ((std::array<int, 3>{m_pUnit->GetGauge(0), m_pUnit->GetGauge(1), m_pUnit->GetGauge(2)}), c.m_gauges)
            << c.m_pszWhat;
        EXPECT_EQ(LogCount() - nStart, c.m_nLogs) << c.m_pszWhat;
    }
    // A blocked single try answers 1, an unblocked one 0.
    Give(Leader(), 0, 20, 23, 1);
    EXPECT_EQ(m_pUnit->TryInflictStatus(nullptr, 1, 5, record_ids::kNoHex, false, false, "x"), 1);
    EXPECT_EQ(m_pUnit->TryInflictStatus(nullptr, 0, 5, record_ids::kNoHex, false, false, "x"), 0);
}

TEST_F(ArmyUnitStatusesTest, LockingStatusBindsTheUnitToWhatStandsAtTheSource)
{
    m_world.City(7, kOther, HexIdAt(50, 30));
    m_pUnit->SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
    m_pUnit->TryInflictStatus(nullptr, 2, 5, HexIdAt(51, 30), false, false, "x");
    EXPECT_EQ(m_pUnit->GetLockedTargetKind(), CArmyUnitData::kNoTargetKind) << "nothing stands there";
    m_pUnit->TryInflictStatus(nullptr, 2, 5, HexIdAt(50, 30), false, false, "x");
    EXPECT_EQ((std::pair{m_pUnit->GetLockedTargetKind(), m_pUnit->GetLockedTargetIndex()}), (std::pair{5, 7}));
    Hex(HexIdAt(40, 30)).SetArmyUnitIndex(2);
    m_pUnit->TryInflictStatus(nullptr, 2, 5, HexIdAt(40, 30), false, false, "x");
    EXPECT_EQ((std::pair{m_pUnit->GetLockedTargetKind(), m_pUnit->GetLockedTargetIndex()}), (std::pair{27, 2}));

    int nKind = 0;
    int nId = 0;
    GetArmyUnitOrderTarget(nKind, nId, 60000);
    EXPECT_EQ((std::pair{nKind, nId}), (std::pair{255, 0})) << "off the map";
}

TEST_F(ArmyUnitStatusesTest, AFootholdsStatusOneIsNeverBlockedNorAnnounced)
{
    CCityData& city = m_world.City(5, kForce, HexIdAt(20, 20));
    CPersonData& governor = m_world.Person(50, 150, person_status::kGovernor, kForce);
    city.SetGovernorId(150);
    Give(governor, 0, 30, 21, 1);

    const int nStart = LogCount();
    EXPECT_EQ(city.TryInflictStatus(nullptr, 0, 5, record_ids::kNoHex, true, true, "x"), 1);
    EXPECT_EQ(city.GetStatus(0), 0);
    EXPECT_EQ(LogCount(), nStart + 1) << "the immunity is named";
    EXPECT_EQ(LastLog().GetKind(), 0);
    EXPECT_EQ(city.TryInflictStatus(nullptr, 1, 5, record_ids::kNoHex, true, true, "x"), 0);
    EXPECT_EQ(city.GetStatus(1), 5);
    EXPECT_EQ(LogCount(), nStart + 1) << "status 1 is not announced";

    // Without a governor nothing is blocked or resisted; status 2 binds the
    // foothold to what stands at the source.
    city.SetGovernorId(0);
    m_world.City(7, kOther, HexIdAt(50, 30));
    EXPECT_EQ(city.TryInflictStatus(nullptr, 2, 5, HexIdAt(50, 30), true, true, "x"), 0);
    EXPECT_EQ(city.GetStatus(2), 5);
    EXPECT_EQ((std::pair{city.GetStatusTargetKind(), city.GetStatusTargetIndex()}), (std::pair{5, 7}));
}

TEST_F(ArmyUnitStatusesTest, AFootholdsGovernorResistsStatusesZeroAndTwoOnly)
{
    CCityData& city = m_world.City(5, kForce, HexIdAt(20, 20));
    CPersonData& governor = m_world.Person(50, 150, person_status::kGovernor, kForce);
    city.SetGovernorId(150);
    Give(governor, 0, 30, 10, 50); // resists status 0 by half
    Give(governor, 1, 31, 11, 50); // status 1 has no resistance at a foothold
    city.TryInflictStatus(nullptr, 0, 10, record_ids::kNoHex, true, true, "x");
    city.TryInflictStatus(nullptr, 1, 10, record_ids::kNoHex, true, true, "x");
    EXPECT_EQ(city.GetStatus(0), 5);
    EXPECT_EQ(city.GetStatus(1), 10);

    // All three tried on a foothold of the player with nothing blocked: the
    // governor's resistance to status 0 is named, then the summary.
    for (int nSlot = 0; nSlot < 3; ++nSlot) city.AddToStatus(nSlot, -240);
    const int nStart = LogCount();
    city.TryInflictAllStatuses(nullptr, 10, record_ids::kNoHex, "x");
    EXPECT_EQ(LogCount() - nStart, 2);
}

} // namespace
