#include "game/rules/turn/GameLoop.h"

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/services/random/Random.h"
#include "tests/support/MiniScenario.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::SMiniScenario;

class CSubStepRecorder final : public ITurnFlow {
public:
    CSubStepRecorder() : m_pPrevious(SetTurnFlow(this)) {}
    ~CSubStepRecorder() override { SetTurnFlow(m_pPrevious); }
    void RunFlowSubStep(int nSubStep, int nSlot) override { m_calls.push_back({nSubStep, nSlot}); }

    std::vector<std::pair<int, int>> m_calls;

private:
    ITurnFlow* const m_pPrevious;
};

// The duel manager is busy for the first frames asked, then idle.
class CBusyDuels final : public IRuleDialogs {
public:
    explicit CBusyDuels(int nBusyAnswers) : m_nBusy(nBusyAnswers) {}
    bool IsDuelManagerBusy() const override { return m_nBusy-- > 0; }

private:
    mutable int m_nBusy;
};

class GameLoopTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ASSERT_TRUE(m_allocator.Init(16u << 20, 4));
    }

    const GameDate& Date() const { return m_world.World().GetCurrentDate(); }

    vexa::CMallocMemoryAllocator m_allocator;
};

TEST(ProgressTickSchedule, SubStepsRunInTheirSlots)
{
    struct Case {
        int m_nSubStep, m_nSlot, m_nDay;
        bool m_bRuns;
    };
    const Case cases[] = {
        {0, 7, 4, true},    // command actions: every tick
        {1, 0, 1, true},    // map music: first slot of days 1, 11, 21
        {1, 0, 2, false},
        {1, 1, 1, false},
        {2, 0, 6, true},    // sortie: the first slot of every day
        {3, 8, 0, true},    // quarter slots 2, 5, 8, 11
        {3, 7, 0, false},
        {10, 5, 3, true},   // the battle: slot 5 only
        {10, 4, 3, false},
        {10, 6, 3, false},
        {15, 11, 0, true},  // morale drain: the last slot of days ending in 0 or 5
        {15, 11, 5, true},
        {15, 11, 4, false},
        {15, 10, 5, false},
        {16, 1, 3, true},   // recovery of the wounded: slot 1 of days 3, 6, 9
        {16, 1, 4, false},
        {17, 11, 2, true},
        {20, 5, 2, true},
        {21, 11, 2, true},
        {21, 6, 2, false},
        {26, 11, 9, true},  // support values: the last slot
        {26, 10, 9, false},
        {27, 0, 0, false},  // no such sub-step
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressTickRunner::SubStepRuns(c.m_nSubStep, c.m_nSlot, c.m_nDay), c.m_bRuns)
            << c.m_nSubStep << " slot " << c.m_nSlot << " day " << c.m_nDay;
    }
}

// The statuses run out in the tick's sub-step 3, before the duels, the
// movement and the personalities: the game flow's own sub-step 3 already
// sees them gone, and a tick outside the quarter slots leaves them.
TEST_F(GameLoopTest, StatusesRunOutInSubStep3OfTheQuarterTicks)
{
    class CGaugeAtSubStep3 final : public ITurnFlow {
    public:
        explicit CGaugeAtSubStep3(const CArmyUnitData& unit) : m_unit(unit), m_pPrevious(SetTurnFlow(this)) {}
        ~CGaugeAtSubStep3() override { SetTurnFlow(m_pPrevious); }
        void RunFlowSubStep(int nSubStep, int) override
        {
            if (nSubStep == 3) m_gauges.push_back(m_unit.GetGauge(2));
        }
        std::vector<int> m_gauges;

    private:
        const CArmyUnitData& m_unit;
        ITurnFlow* const m_pPrevious;
    };
    m_world.Force(3);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, worldbuild::HexIdAt(10, 10));
    unit.AddToGauge(2, 5);
    m_world.DateHour(200, 3, 2, 2); // slot 1: no decay
    CGaugeAtSubStep3 flow(unit);
    CHeadlessGameLoop loop;
    loop.Start(&m_allocator);
    loop.RunFrame(); // the strategy phase passes
    loop.RunFrame();
    EXPECT_EQ(unit.GetGauge(2), 5);
    loop.RunFrame(); // slot 2: a quarter
    EXPECT_EQ(flow.m_gauges, std::vector<int>{4});
    EXPECT_EQ(unit.GetGauge(2), 4) << "once a tick, not again later in it";
}

TEST_F(GameLoopTest, ProgressPhaseRunsTwelveTicksADayAndEndsAtTheNextTurn)
{
    m_world.Date(200, 3, 1);
    CSubStepRecorder flow;
    CHeadlessGameLoop loop;
    loop.Start(&m_allocator);
    EXPECT_EQ(loop.RunFrame(), CHeadlessGameLoop::EPhase::Progress); // the strategy phase passes
    for (int nTick = 0; nTick < 12; ++nTick) loop.RunFrame();
    EXPECT_EQ(loop.GetTicksRun(), 12);
    EXPECT_EQ(Date().m_nDay, 2);
    EXPECT_EQ(Date().m_nHour, 0);
    // The game flow's sub-steps of one day: 1 once (day 1), 3 in the quarter
    // slots, 20 and 21 at slots 5 and 11.
    const std::vector<std::pair<int, int>> expected = {{1, 0},  {3, 2},  {3, 5},  {20, 5}, {21, 5},
                                                       {3, 8},  {3, 11}, {20, 11}, {21, 11}};
    EXPECT_EQ(flow.m_calls, expected);

    EXPECT_EQ(loop.RunTurns(1), 1);
    EXPECT_EQ(loop.GetTicksRun(), 120);
    EXPECT_EQ(Date().m_nDay, 11);
    EXPECT_EQ(loop.GetPhase(), CHeadlessGameLoop::EPhase::Strategy);
    EXPECT_EQ(m_world.World().GetElapsedTenDayPeriods(), 1);
    loop.Stop();
}

TEST_F(GameLoopTest, BusySubStepIsRepeatedWithoutTheClockMoving)
{
    m_world.Date(200, 3, 1);
    CBusyDuels dialogs(3);
    worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> installed(&dialogs);
    ProgressTickRunner tick;
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        EXPECT_EQ(tick.Update(), ProgressTickRunner::EResult::Waiting);
        EXPECT_EQ(tick.GetSubStep(), 0);
    }
    EXPECT_EQ(Date().m_nHour, 0);
    EXPECT_EQ(tick.Update(), ProgressTickRunner::EResult::TickDone);
    EXPECT_EQ(Date().m_nHour, 2);
}

TEST_F(GameLoopTest, EndlessWaitStopsTheLoopAsAStall)
{
    m_world.Date(200, 3, 1);
    CBusyDuels dialogs(1 << 30);
    worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> installed(&dialogs);
    CHeadlessGameLoop loop;
    EXPECT_EQ(loop.RunTurns(1), 0);
    EXPECT_EQ(loop.GetStop(), CHeadlessGameLoop::EStop::Stalled);
    EXPECT_EQ(loop.GetPhase(), CHeadlessGameLoop::EPhase::Ended);
}

TEST_F(GameLoopTest, TheGameEndsAtTheNewYearAfterYear350)
{
    m_world.Date(350, 12, 21);
    worldbuild::CRecordingRuleDialogs dialogs;
    CHeadlessGameLoop loop;
    EXPECT_EQ(loop.RunTurns(5), 1);
    EXPECT_EQ(loop.GetStop(), CHeadlessGameLoop::EStop::GameEnded);
    EXPECT_EQ(Date().m_nYear, 351);
    EXPECT_EQ(dialogs.ShownMessages(), (std::vector<std::int32_t>{24375, 24376}));
}

// The mini-scenario run through several turns gives the same world twice:
// every draw of the turn steps follows from the world's seed value and the
// date, and the progress rules draw seeded by what they decide.
TEST_F(GameLoopTest, SameWorldRunTwiceGivesTheSameResults)
{
    const auto Run = [this] {
        m_world.Stop();
        EXPECT_TRUE(m_world.Start());
        SetRandomSeed(1);
        worldbuild::BuildMiniScenario(m_world);
        CHeadlessGameLoop loop;
        loop.Start(&m_allocator);
        EXPECT_EQ(loop.RunTurns(4), 4);
        loop.Stop();
        return worldbuild::SnapshotWorldState(Root());
    };
    const std::vector<std::string> first = Run();
    const std::vector<std::string> second = Run();
    EXPECT_EQ(first, second);
    // The loop did run: the calendar moved four turns on, into a new year.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].rfind("date 201/2/1 0", 0), 0u) << first[0];
}

TEST_F(GameLoopTest, MiniScenarioUnitsMarchDuringTheProgressPhase)
{
    worldbuild::BuildMiniScenario(m_world);
    const int nStartA = Root().GetArmyUnit(SMiniScenario::kUnitA)->GetHexId();
    CHeadlessGameLoop loop;
    loop.Start(&m_allocator);
    EXPECT_EQ(loop.RunTurns(1), 1);
    loop.Stop();
    EXPECT_NE(Root().GetArmyUnit(SMiniScenario::kUnitA)->GetHexId(), nStartA);
    // The first turn phase was a new-year turn of year 201.
    EXPECT_EQ(Date().m_nYear, SMiniScenario::kYear + 1);
    EXPECT_EQ(Date().m_nMonth, 1);
    EXPECT_EQ(Date().m_nDay, 1);
}

} // namespace
