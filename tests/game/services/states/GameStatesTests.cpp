#include "game/services/states/GameStates.h"
#include "game/services/states/StateAnimation.h"
#include "game/services/states/StateThreads.h"

#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// What a recording state does: the log it writes to, whether it refuses
// to enter or reports itself busy, and the work of its update.
struct SStateScript {
    Log* m_pLog = nullptr;
    bool m_bRefuseEnter = false;
    const bool* m_pBusy = nullptr;
    std::function<void(IGameState&)> m_update;
};

class CRecordingState : public IGameState {
public:
    explicit CRecordingState(const SStateScript& script = {}) : m_script(script) {}
    ~CRecordingState() override { Write("destroy"); }

    bool OnEnter(pelk::CFrameworkContext*, CApp*) override
    {
        Write("enter");
        return !m_script.m_bRefuseEnter;
    }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override { Write("leave"); }
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override
    {
        Write("activate");
        return true;
    }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override { Write("deactivate"); }
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override
    {
        Write("update");
        if (m_script.m_update) m_script.m_update(*this);
    }
    bool IsBusy() override { return (m_script.m_pBusy && *m_script.m_pBusy) || IGameState::IsBusy(); }
    void OnOpen(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*) override
    {
        Write("open" + std::to_string(static_cast<int>(eKind)));
    }
    void OnClose(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*) override
    {
        Write("close" + std::to_string(static_cast<int>(eKind)));
    }

    void Write(const std::string& event)
    {
        if (m_script.m_pLog) m_script.m_pLog->push_back(std::string(m_szName) + ":" + event);
    }

private:
    SStateScript m_script;
};

// A state that runs its completion callback when it leaves, as the dialog
// states do.
class CCompletingState : public CRecordingState {
public:
    using CRecordingState::CRecordingState;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override
    {
        CRecordingState::OnLeave(pContext, pApp);
        if (m_completion) m_completion(this);
    }
};

class GameStatesTest : public testsupport::CGameStatesTest {
protected:
    SStateScript Script(std::function<void(IGameState&)> update = {})
    {
        SStateScript script;
        script.m_pLog = &m_log;
        script.m_update = std::move(update);
        return script;
    }
    void Push(const char* pszName, const SStateScript& script)
    {
        PushGameState<CRecordingState>(pszName, script);
    }
    void Push(const char* pszName) { Push(pszName, Script()); }
    // Pushes the states, brings them onto the stack and clears the log.
    void Stack(std::initializer_list<const char*> names)
    {
        for (const char* pszName : names) Push(pszName);
        Update();
        m_log.clear();
    }
    Log m_log;
};

using Names = std::vector<std::string>;

TEST_F(GameStatesTest, TwoPushesInOneUpdateCloseTheOldTopAndTheFirstPushedBeforeEntering)
{
    Stack({"R"});
    Push("A");
    Push("B");
    Update();
    EXPECT_EQ(m_log, (Log{"R:close0", "A:close0", "R:deactivate", "A:enter", "A:activate", "A:open0",
                          "A:deactivate", "B:enter", "B:activate", "B:open0", "R:update", "A:update", "B:update"}));
    EXPECT_EQ(StackNames(), (Names{"R", "A", "B"}));

    // The notification pass repeats while requests wait; a closing state
    // is told once.
    m_log.clear();
    bool bBusy = true;
    SStateScript busy = Script();
    busy.m_pBusy = &bBusy;
    Push("C", busy);
    Update(); // C is applied; it is now busy
    Push("D");
    Update();
    Update();
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "C:close0"), 1);
    bBusy = false;
    Update();
    EXPECT_EQ(StackNames(), (Names{"R", "A", "B", "C", "D"}));
}

TEST_F(GameStatesTest, TwoCloseTopsCloseTheTopTwoAndReopenTheStateBelow)
{
    Stack({"R", "A", "B"});
    RequestCloseTopState();
    RequestCloseTopState();
    Update();
    // Both are marked ending before anything is applied; A, updated since
    // B covered it, hears OnClose again.
    EXPECT_EQ(m_log, (Log{"B:close1", "A:close1", "B:deactivate", "B:leave", "B:destroy", "A:activate", "A:open1",
                          "A:deactivate", "A:leave", "A:destroy", "R:activate", "R:open1", "R:update"}));
    EXPECT_EQ(StackNames(), (Names{"R"}));
}

TEST_F(GameStatesTest, ARequestMadeDuringAnUpdateEndsThePass)
{
    Stack({"A"});
    Push("B", Script([](IGameState&) { RequestCloseTopState(); }));
    Push("C");
    Update();
    Update(); // the close request made by B last time closes C first
    EXPECT_EQ(StackNames(), (Names{"A", "B"}));
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "C:update"), 0);
    EXPECT_EQ(m_log.back(), "B:update");
}

TEST_F(GameStatesTest, WhileAStateIsBusyRequestsWaitButEveryStateIsUpdated)
{
    bool bBusy = true;
    SStateScript busy = Script();
    busy.m_pBusy = &bBusy;
    Push("A", busy);
    Update();
    Push("B");
    m_log.clear();
    Update();
    EXPECT_EQ(m_log, (Log{"A:close0"})); // A is busy: it is not updated either
    EXPECT_EQ(StackNames(), (Names{"A"}));
    bBusy = false;
    m_log.clear();
    Update();
    EXPECT_EQ(StackNames(), (Names{"A", "B"}));
    EXPECT_EQ(m_log, (Log{"A:deactivate", "B:enter", "B:activate", "B:open0", "A:update", "B:update"}));
}

TEST_F(GameStatesTest, ReturnToUnwindsToTheNamedStateAndDestroysItsCarrier)
{
    Stack({"G", "X", "Y"});
    GetGameStateManager().RequestReturnTo<CRecordingState>("G");
    Update();
    // The carrier is made without a script: it writes nothing.
    EXPECT_EQ(m_log, (Log{"Y:close3", "X:close3", "Y:deactivate", "Y:leave", "Y:destroy", "X:deactivate",
                          "X:leave", "X:destroy", "G:activate", "G:open3", "G:update"}));
    EXPECT_EQ(StackNames(), (Names{"G"}));

    // On the top already: nothing goes and the top is activated again; it
    // has been updated since it opened, so it is opened again. An unknown
    // name changes nothing.
    m_log.clear();
    GetGameStateManager().RequestReturnTo<CRecordingState>("G");
    GetGameStateManager().RequestReturnTo<CRecordingState>("Nowhere");
    Update();
    EXPECT_EQ(m_log, (Log{"G:activate", "G:open3", "G:update"}));
    EXPECT_EQ(StackNames(), (Names{"G"}));
    EXPECT_FALSE(GetGameStateManager().HasPendingRequests());

    // A state still opening is not opened again.
    m_log.clear();
    Push("H");
    GetGameStateManager().RequestReturnTo<CRecordingState>("H");
    Update();
    EXPECT_EQ(m_log, (Log{"G:close0", "G:deactivate", "H:enter", "H:activate", "H:open0", "H:activate", "G:update",
                          "H:update"}));
}

TEST_F(GameStatesTest, ReplaceTopSwapsTheTopAndOnAnEmptyStackActsAsPush)
{
    GetGameStateManager().RequestReplaceTop<CRecordingState>("A", Script(), {});
    Update();
    EXPECT_EQ(m_log, (Log{"A:enter", "A:activate", "A:open2", "A:update"}));
    Stack({"B"});
    GetGameStateManager().RequestReplaceTop<CRecordingState>("C", Script(), {});
    Update();
    EXPECT_EQ(m_log, (Log{"B:close2", "B:deactivate", "B:leave", "B:destroy", "C:enter", "C:activate", "C:open2",
                          "A:update", "C:update"}));
    EXPECT_EQ(StackNames(), (Names{"A", "C"}));
}

TEST_F(GameStatesTest, AStateRefusingToEnterIsDestroyedWithoutLeavingAndTheOldTopStaysDeactivated)
{
    Stack({"A"});
    SStateScript refusing = Script();
    refusing.m_bRefuseEnter = true;
    Push("B", refusing);
    Update();
    EXPECT_EQ(m_log, (Log{"A:close0", "A:deactivate", "B:enter", "B:destroy", "A:update"}));
    EXPECT_EQ(StackNames(), (Names{"A"}));
    EXPECT_EQ(FindGameStateByName("B"), nullptr);
}

TEST_F(GameStatesTest, ClearAndPushLeavesEveryStateTopFirst)
{
    Stack({"A", "B"});
    GetGameStateManager().AppendRequest(StateRequestKind::ClearAndPush,
                                        gamestate_detail::MakeState<CRecordingState>("C", Script()));
    Update();
    EXPECT_EQ(m_log, (Log{"B:close4", "B:deactivate", "B:leave", "B:destroy", "A:leave", "A:destroy", "C:enter",
                          "C:activate", "C:open4", "C:update"}));
}

// Queued states leave before the stacked ones, as if they stood above
// them: their callbacks may still reach the states that pushed them.
TEST_F(GameStatesTest, ShutdownLeavesQueuedStatesNewestFirstThenStackedStatesTopDown)
{
    Stack({"A", "B"});
    Push("Q1");
    Push("Q2");
    GetGameStateManager().Shutdown(nullptr, nullptr);
    EXPECT_EQ(m_log, (Log{"B:deactivate", "Q2:leave", "Q2:destroy", "Q1:leave", "Q1:destroy", "B:leave", "B:destroy",
                          "A:leave", "A:destroy"}));
    EXPECT_EQ(GetGameStateManager().GetStackCount(), 0u);
    EXPECT_FALSE(GetGameStateManager().HasPendingRequests());
}

// A screen that, as screens do, runs its completion callback as it leaves.
class CCallingBackScreen final : public IGameState {
public:
    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override
    {
        if (m_completion) m_completion(this);
    }
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override {}
};

// A state that pushes the screen and parks until the screen releases it.
class CParkingState final : public IGameState {
public:
    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override {}
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override
    {
        IGameState* const pSelf = this;
        PushGameState<CCallingBackScreen>("Screen", {}, [pSelf](IGameState*) { UnblockGameStateThread(pSelf); });
        BlockGameStateThread(this);
    }
};

// A state parked on a screen that is still queued at shutdown: the
// screen's leave runs its callback, which releases the parked state; that
// state must still be alive (the sanitizer reports a use after free
// otherwise).
TEST_F(GameStatesTest, ShutdownWithAParkedStateWhoseScreenIsStillQueued)
{
#if defined(__SANITIZE_THREAD__)
    // The parked state's worker is abandoned at the threads' stop (joining a
    // run that never resumes would not end); it sleeps for ever on its wake
    // event, which the program keeps until exit but this fixture's engine
    // allocator frees at the end of the test. ThreadSanitizer rightly
    // reports that free; the use-after-free this test pins is AddressSanitizer's.
    GTEST_SKIP() << "abandons a worker whose wake event the fixture frees";
#endif
    PushGameState<CParkingState>("Parked");
    Update(); // parks with its screen queued
    ASSERT_TRUE(GetGameStateManager().HasPendingRequests());
    TakePendingCloseBlockAdjustments();
    GetGameStateManager().Shutdown(nullptr, nullptr);
    EXPECT_EQ(GetGameStateManager().GetStackCount(), 0u);
    EXPECT_EQ(TakePendingCloseBlockAdjustments(), 1) << "the screen's callback released the parked state";
}

TEST_F(GameStatesTest, LookupsByName)
{
    Stack({"A", "B"});
    EXPECT_EQ(FindGameStateByName("A"), GetGameStateManager().GetStackedState(0));
    EXPECT_TRUE(GetGameStateManager().HasState("B"));
    EXPECT_FALSE(GetGameStateManager().HasState("Bx"));
    EXPECT_TRUE(GetGameStateManager().IsTopStateNamed("B"));
    EXPECT_FALSE(GetGameStateManager().IsTopStateNamed("A"));
    EXPECT_TRUE(IsTopGameState(FindGameStateByName("B")));
    EXPECT_FALSE(IsTopGameState(nullptr));

    // A name longer than the field is cut, not overrun.
    const std::string longName(2000, 'n');
    Push(longName.c_str());
    Update();
    EXPECT_EQ(std::string(GetGameStateManager().GetTopState()->m_szName), longName.substr(0, 1023));
}

// The update of a state that, the first time, blocks its worker until
// someone unblocks it.
std::function<void(IGameState&)> BlockingUpdate(Log& log)
{
    return [&log](IGameState& state) {
        EXPECT_EQ(GetCurrentGameState(), &state);
        if (state.m_nResult != -1) return;
        state.m_nResult = 0;
        BlockGameStateThread(&state);
        log.push_back(std::string(state.m_szName) + ":resumed" + std::to_string(state.m_nModalResult));
    };
}

TEST_F(GameStatesTest, ABlockedStateGoesOnAtItsNextTurnAfterTheUnblock)
{
    Push("A", Script(BlockingUpdate(m_log)));
    Push("B");
    Update();
    IGameState* const pA = FindGameStateByName("A");
    ASSERT_NE(pA->m_pWorker, nullptr);
    EXPECT_TRUE(pA->m_pWorker->IsWaiting());
    EXPECT_EQ(GetPendingCloseBlockAdjustments(), -1);

    m_log.clear();
    Update(); // still blocked: skipped, B updated
    EXPECT_EQ(m_log, (Log{"B:update"}));

    pA->m_nModalResult = 1;
    UnblockGameStateThread(pA);
    EXPECT_EQ(TakePendingCloseBlockAdjustments(), 0);
    EXPECT_EQ(m_log, (Log{"B:update"})); // nothing runs until the next turn
    Update();
    EXPECT_EQ(m_log, (Log{"B:update", "A:resumed1", "B:update"}));
    EXPECT_EQ(pA->m_pWorker, nullptr);
    EXPECT_EQ(GetStateThreadManager().GetLentCount(), 0);
}

TEST_F(GameStatesTest, FourBlockedStatesHoldEveryWorkerAndOutOfOrderUnblocksLendTheFreedOne)
{
    for (const char* pszName : {"S0", "S1", "S2", "S3"}) Push(pszName, Script(BlockingUpdate(m_log)));
    Push("S4");
    Update();
    EXPECT_EQ(GetStateThreadManager().GetLentCount(), 4);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "S4:update"), 0); // no worker left for it

    // S1 goes first although S3 blocked last: S4 must get S1's worker, not
    // the one S3 still holds.
    CStateWorkerThread* const pS3Worker = FindGameStateByName("S3")->m_pWorker;
    UnblockGameStateThread(FindGameStateByName("S1"));
    m_log.clear();
    Update();
    EXPECT_EQ(m_log, (Log{"S1:resumed0", "S4:update"}));
    EXPECT_EQ(FindGameStateByName("S3")->m_pWorker, pS3Worker);
    EXPECT_TRUE(pS3Worker->IsWaiting());
    EXPECT_EQ(GetStateThreadManager().GetLentCount(), 3);

    for (const char* pszName : {"S3", "S0", "S2"}) UnblockGameStateThread(FindGameStateByName(pszName));
    m_log.clear();
    Update();
    EXPECT_EQ(m_log, (Log{"S0:resumed0", "S1:update", "S2:resumed0", "S3:resumed0", "S4:update"}));
    EXPECT_EQ(GetStateThreadManager().GetLentCount(), 0);
    TakePendingCloseBlockAdjustments();
}

TEST_F(GameStatesTest, NestedBlocksEachWaitForTheScreenTheyPushed)
{
    // Each level pushes the next and blocks until that one has run; the
    // deepest unblocks its caller, which unblocks its own caller, and so on.
    std::function<void(IGameState&)> level = [&](IGameState& state) {
        const int nDepth = state.m_szName[1] - '0';
        if (nDepth < 3) {
            SStateScript next = Script(level);
            IGameState* const pCaller = &state;
            PushGameState<CCompletingState>(("L" + std::to_string(nDepth + 1)).c_str(), next,
                                           [pCaller](IGameState*) { UnblockGameStateThread(pCaller); });
            BlockGameStateThread(&state);
        }
        RequestCloseTopState();
    };
    PushGameState<CCompletingState>("L0", Script(level));
    int nUpdates = 0;
    while (GetGameStateManager().GetStackCount() + GetGameStateManager().GetQueueCount() > 0 && nUpdates < 50) {
        Update();
        ++nUpdates;
    }
    EXPECT_LT(nUpdates, 50);
    EXPECT_EQ(GetStateThreadManager().GetLentCount(), 0);
    EXPECT_EQ(TakePendingCloseBlockAdjustments(), 0);
}

TEST_F(GameStatesTest, AWorkerStillBlockedAtExitDoesNotKeepTheProgramFromEnding)
{
    // The abandoned thread stays parked on memory of the engine context
    // until the process ends, so the exit is played in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Push("A", Script([](IGameState& state) { BlockGameStateThread(&state); }));
            Update();
            if (GetStateThreadManager().GetLentCount() != 1) std::exit(2);
            // The state goes at shutdown; its worker never finishes its run.
            GetGameStateManager().Shutdown(nullptr, nullptr);
            GetStateThreadManager().StopThreads();
            for (int i = 0; i < CStateThreadManager::kWorkerCount; ++i) {
                if (GetStateThreadManager().GetWorker(i).GetJob().HasThread()) std::exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Animations as the control framework would report them: each state gets an
// animator; layouts' "in" and "out" animations play while m_bPlaying is set.
class CFakeAnimation final : public IStateAnimation {
public:
    CCmnDlgAnim* CreateAnimator() override
    {
        ++m_nCreated;
        return reinterpret_cast<CCmnDlgAnim*>(&m_nCreated); // an opaque handle
    }
    void DestroyAnimator(CCmnDlgAnim*, pelk::CFrameworkContext*) override { ++m_nDestroyed; }
    void Animate(CCmnDlgAnim&, int nKind, const std::vector<void*>& controls) override
    {
        m_animated.emplace_back(nKind, controls.size());
    }
    bool IsAnyInAnimationPlaying() const override { return m_bPlaying; }
    bool IsAnyOutAnimationPlaying() const override { return m_bPlaying; }

    int m_nCreated = 0;
    int m_nDestroyed = 0;
    bool m_bPlaying = true;
    std::vector<std::pair<int, std::size_t>> m_animated;
};

TEST_F(GameStatesTest, StatesAreBusyWhileTheLayoutsAnimationsPlay)
{
    CFakeAnimation animation;
    IStateAnimation* const pPrevious = SetStateAnimation(&animation);
    Push("A");
    Update();
    EXPECT_EQ(animation.m_nCreated, 1);
    IGameState* const pA = FindGameStateByName("A");
    EXPECT_EQ(pA->m_ePhase, kStatePhaseOpening);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "A:update"), 0);

    Push("B");
    Update(); // A, now closing, waits for the "out" animations: B waits
    EXPECT_EQ(pA->m_ePhase, kStatePhaseClosing);
    EXPECT_EQ(StackNames(), (Names{"A"}));
    animation.m_bPlaying = false;
    Update();
    EXPECT_EQ(StackNames(), (Names{"A", "B"}));
    EXPECT_EQ(animation.m_nCreated, 2);

    AnimateGameStateControl(pA, 7, nullptr);
    AnimateGameStateControls(pA, 8, {nullptr, nullptr});
    EXPECT_EQ(animation.m_animated, (std::vector<std::pair<int, std::size_t>>{{7, 1}, {8, 2}}));

    RequestCloseTopState();
    Update();
    EXPECT_EQ(animation.m_nDestroyed, 1);
    GetGameStateManager().Shutdown(nullptr, nullptr);
    EXPECT_EQ(animation.m_nDestroyed, 2);
    SetStateAnimation(pPrevious);
}

} // namespace
