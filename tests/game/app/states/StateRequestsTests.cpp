#include "game/app/states/EncirclingOccupationMovie.h"
#include "game/app/states/FlowStates.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/SaveState.h"

#include "game/screens/title/PendingTitle.h"

#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class CForceData;

namespace {

using Names = std::vector<std::string>;

class StateRequestsTest : public testsupport::CGameStatesTest {
protected:
    // A completion callback that writes the finished state's name.
    std::function<void(IGameState*)> Recorder()
    {
        return [this](IGameState* pState) { m_finished.emplace_back(pState->m_szName); };
    }
    Names m_finished;
};

// Each flow state is requested by its class name, enters under that name
// and runs the completion callback it was given, once, when it ends.
TEST_F(StateRequestsTest, FlowStatesPushedByNameRunTheirCallbackOnceWhenTheyEnd)
{
    struct SCase {
        const char* m_pszName;
        void (*m_pfnPush)(const char*, std::function<void(IGameState*)>);
    };
    const SCase kCases[] = {
        {"CGameState", [](const char* n, auto cb) { PushGameState<CGameState>(n, {}, std::move(cb)); }},
        {"CStrategyState", [](const char* n, auto cb) { PushGameState<CStrategyState>(n, {}, std::move(cb)); }},
        {"CProgressState", [](const char* n, auto cb) { PushGameState<CProgressState>(n, {}, std::move(cb)); }},
        {"CTurnState", [](const char* n, auto cb) { PushGameState<CTurnState>(n, {}, std::move(cb)); }},
        {"CUserStrategyState",
         [](const char* n, auto cb) { PushGameState<CUserStrategyState>(n, {}, std::move(cb)); }},
        {"COtherStrategyState",
         [](const char* n, auto cb) {
             PushGameState<COtherStrategyState>(n, static_cast<CForceData*>(nullptr), std::move(cb));
         }},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszName);
        m_finished.clear();
        c.m_pfnPush(c.m_pszName, Recorder());
        Update();
        EXPECT_EQ(StackNames(), (Names{c.m_pszName}));
        EXPECT_NE(FindGameStateByName(c.m_pszName), nullptr);
        EXPECT_TRUE(m_finished.empty());
        RequestCloseTopState();
        Update();
        Update();
        EXPECT_TRUE(StackNames().empty());
        EXPECT_EQ(m_finished, (Names{c.m_pszName}));
    }
}

TEST_F(StateRequestsTest, ParametersAreReadWhenTheRequestIsMade)
{
    // The title's mode is copied: the caller's variable may change or go.
    std::int32_t nMode = 1;
    GetGameStateManager().RequestReplaceTop<CTitleState>("CTitleState", nMode, {});
    nMode = 7;
    // The force reference is kept as given, null included.
    auto* const pForce = reinterpret_cast<CForceData*>(std::uintptr_t{0x1000});
    PushGameState<COtherStrategyState>("COtherStrategyState", pForce, {});
    PushGameState<COtherStrategyState>("COtherStrategyState", static_cast<CForceData*>(nullptr), {});
    Update();
    // A replace on an empty stack acts as a push.
    ASSERT_EQ(StackNames(), (Names{"CTitleState", "COtherStrategyState", "COtherStrategyState"}));
    const GameStateManager& manager = GetGameStateManager();
    EXPECT_EQ(dynamic_cast<CTitleState*>(manager.GetStackedState(0))->GetMode(), 1);
    EXPECT_EQ(dynamic_cast<COtherStrategyState*>(manager.GetStackedState(1))->GetForce(), pForce);
    EXPECT_EQ(dynamic_cast<COtherStrategyState*>(manager.GetStackedState(2))->GetForce(), nullptr);
}

// The main game state's parameterless instance carries a return to it: the
// flow states above close, each finishing once, and the carrier itself is
// never entered nor finishes.
TEST_F(StateRequestsTest, ReturnToTheMainGameStateClosesTheFlowStatesAbove)
{
    PushGameState<CGameState>("CGameState", {}, Recorder());
    PushGameState<CTurnState>("CTurnState", {}, Recorder());
    PushGameState<CProgressState>("CProgressState", {}, Recorder());
    Update();
    ASSERT_EQ(StackNames(), (Names{"CGameState", "CTurnState", "CProgressState"}));

    GetGameStateManager().RequestReturnTo<CGameState>("CGameState");
    Update();
    EXPECT_EQ(StackNames(), (Names{"CGameState"}));
    EXPECT_EQ(m_finished, (Names{"CProgressState", "CTurnState"}));
    EXPECT_NE(dynamic_cast<CGameState*>(FindGameStateByName("CGameState")), nullptr);
    EXPECT_FALSE(GetGameStateManager().HasPendingRequests());
}

// The states whose screens are not built close themselves at their first
// turn, but only from the top: one covered in the same update stays.
TEST_F(StateRequestsTest, StandInStatesCloseThemselvesOnlyFromTheTop)
{
    static std::vector<int> s_results;
    s_results.clear();
    CSaveState* const pSave = PushSaveState("CSaveState", 3, [](int nResult) { s_results.push_back(nResult); });
    ASSERT_NE(pSave, nullptr);
    EXPECT_EQ(pSave->GetArgument(), 3);
    Update(); // entered and updated: asks to close
    Update(); // closed
    EXPECT_TRUE(StackNames().empty());
    EXPECT_EQ(s_results, (std::vector<int>{-1})) << "nothing saved";

    SGameStateRequest request;
    request.m_pszClassName = "CCutsceneState";
    request.m_params = {3, 1, 0, 0};
    ASSERT_TRUE(PushRequestedGameState(request));
    Update();
    Update();
    EXPECT_TRUE(StackNames().empty());

    // The player's strategy turn stands in for a state that stays open.
    ASSERT_TRUE(PushRequestedGameState(request));
    PushGameState<CUserStrategyState>("CUserStrategyState");
    Update();
    Update();
    EXPECT_EQ(StackNames(), (Names{"CCutsceneState", "CUserStrategyState"}));
}

// The turn pushes the movie and parks its worker; the movie, closing, lets
// the turn go on at its next turn.
TEST_F(StateRequestsTest, TheMovieReleasesTheStateWaitingForIt)
{
    class CWaitingTurn final : public CPendingFlowState {
    public:
        void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override
        {
            EncirclingOccupationParam param;
            param.force = 3;
            param.waiter = this;
            PushGameState<CEncirclingOccupationMovieState>("CEncirclingOccupationMovieState", param, {});
            DestroyEncirclingOccupationParam(param);
            m_nResult = 0;
            BlockGameStateThread(this);
            m_nResult = 1;
            RequestCloseTopState();
        }
    };
    PushGameState<CWaitingTurn>("CTurnState", {}, Recorder());
    Update(); // the turn pushes the movie and parks
    EXPECT_EQ(StackNames(), (Names{"CTurnState"}));
    Update(); // the movie enters
    EXPECT_EQ(StackNames(), (Names{"CTurnState", "CEncirclingOccupationMovieState"}));
    EXPECT_TRUE(m_finished.empty());
    // Without a map view the movie goes to its return at once, waits its
    // 30 updates and asks to close; it leaves, the turn goes on and closes.
    for (int i = 0; i < 40 && !StackNames().empty(); ++i) Update();
    EXPECT_TRUE(StackNames().empty());
    EXPECT_EQ(m_finished, (Names{"CTurnState"}));
}

// The turn step's movie request: pushed from the turn's update with the
// turn as the waiter, which goes on once the movie has ended; nothing while
// the main game state is returning to the title.
TEST_F(StateRequestsTest, TheOccupationMovieIsPushedFromTheTurnUnlessTheGameReturnsToTheTitle)
{
    class CTurnShowingTheMovie final : public CPendingFlowState {
    public:
        void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override
        {
            const qlib::ptr_list<CAreaData*> areas;
            const qlib::ptr_list<CHexData*> hexes;
            ShowEncirclingOccupation(3, areas, hexes, nullptr);
            RequestCloseTopState();
        }
    };
    for (const int nReturnFlag : {0, 1}) {
        SCOPED_TRACE(nReturnFlag);
        m_finished.clear();
        PushGameState<CGameState>("CGameState");
        Update();
        ASSERT_NE(FindMainGameState(), nullptr);
        FindMainGameState()->SetReturnToTitle(nReturnFlag);
        PushGameState<CTurnShowingTheMovie>("CTurnState", {}, Recorder());
        Update();
        Update();
        if (nReturnFlag == 0) {
            EXPECT_EQ(StackNames(), (Names{"CGameState", "CTurnState", "CEncirclingOccupationMovieState"}));
            EXPECT_TRUE(m_finished.empty()) << "the turn waits for the movie";
        }
        for (int i = 0; i < 40 && StackNames().size() > 1; ++i) Update();
        // Asked to return to the title, the main game state has replaced
        // itself with the title once the turn was over.
        EXPECT_EQ(StackNames(), (Names{nReturnFlag == 0 ? "CGameState" : "CTitleState"}));
        EXPECT_EQ(m_finished, (Names{"CTurnState"}));
        // The main game state goes on with its phases (or to the title);
        // the manager starts empty for the next round.
        GetGameStateManager().Shutdown(nullptr, nullptr);
        GetGameStateManager().Initialize(nullptr);
        ASSERT_TRUE(StackNames().empty());
    }
}

} // namespace
