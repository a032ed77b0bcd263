#include "game/services/states/PendingScreenState.h"
#include "game/services/states/StateThreads.h"

#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class CStandInScreen final : public CPendingScreenState {
public:
    explicit CStandInScreen(bool bUsable) : CPendingScreenState(bUsable) {}
};

// A caller that pushes the screen, parks its worker until the screen's
// callback releases it and then notes the answer it was given.
class CWaitingCaller final : public IGameState {
public:
    struct SParam {
        bool m_bUsable = true;
        std::vector<std::int32_t>* m_pAnswers = nullptr;
    };
    explicit CWaitingCaller(const SParam& param) : m_param(param) {}

    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override {}
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override
    {
        if (m_bDone) return;
        m_bDone = true;
        IGameState* const pSelf = this;
        PushGameState<CStandInScreen>("CStandInScreen", m_param.m_bUsable, [pSelf](IGameState* pScreen) {
            pSelf->m_nModalResult = pScreen->m_nResult;
            UnblockGameStateThread(pSelf);
        });
        BlockGameStateThread(this);
        m_param.m_pAnswers->push_back(m_nModalResult);
    }

private:
    SParam m_param;
    bool m_bDone = false;
};

using PendingScreenStateTest = testsupport::CGameStatesTest;

// The caller parked on the stand-in always goes on, with the answer set for
// the class name, or -1 without one; a refused stand-in releases it too.
TEST_F(PendingScreenStateTest, ParkedCallerGoesOnWithTheAnswerSetForTheClassName)
{
    struct SCase {
        const char* m_pszWhat;
        bool m_bUsable;
        std::int32_t m_nSetAnswer; // kNoAnswer: none set
        Names m_stackWhileOpen;
        std::int32_t m_nExpected;
    };
    const SCase kCases[] = {
        {"no answer set", true, CPendingScreenState::kNoAnswer, {"CWaitingCaller", "CStandInScreen"}, -1},
        {"decided", true, 0x7ffffffd, {"CWaitingCaller", "CStandInScreen"}, 0x7ffffffd},
        {"zero", true, 0, {"CWaitingCaller", "CStandInScreen"}, 0},
        {"refused keeps -1 whatever is set", false, 1, {"CWaitingCaller"}, -1},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszWhat);
        ResetPendingScreenAnswers();
        SetPendingScreenAnswer("CStandInScreen", c.m_nSetAnswer);
        std::vector<std::int32_t> answers;
        PushGameState<CWaitingCaller>("CWaitingCaller", CWaitingCaller::SParam{c.m_bUsable, &answers}, {});
        Update(); // the caller pushes the screen and parks
        EXPECT_TRUE(answers.empty());
        Update(); // the screen enters (or is refused) and asks to close
        EXPECT_EQ(StackNames(), c.m_stackWhileOpen);
        Update(); // the screen leaves; the caller goes on at its turn
        Update();
        EXPECT_EQ(answers, (std::vector<std::int32_t>{c.m_nExpected}));
        EXPECT_EQ(StackNames(), (Names{"CWaitingCaller"}));
        EXPECT_EQ(GetStateThreadManager().GetLentCount(), 0);
        GetGameStateManager().Shutdown(nullptr, nullptr);
    }
}

// A stand-in covered in the update that entered it waits for the top: a
// close request would close the state above it. It ends once uncovered,
// and its callback runs once.
TEST_F(PendingScreenStateTest, CoveredStandInEndsOnlyOnceItIsTheTop)
{
    int nCalls = 0;
    PushGameState<CStandInScreen>("CStandInScreen", true, [&nCalls](IGameState*) { ++nCalls; });
    PushGameState<CStandInScreen>("CTopScreen", true, {});
    Update(); // both enter; only the top asks to close
    Update(); // the top leaves
    EXPECT_EQ(StackNames(), (Names{"CStandInScreen"}));
    EXPECT_EQ(nCalls, 0);
    Update(); // now the top: asks to close
    Update();
    EXPECT_TRUE(StackNames().empty());
    EXPECT_EQ(nCalls, 1);
}

TEST(PendingScreenAnswers, SetPerClassNameAndRestoredByTheDefault)
{
    ResetPendingScreenAnswers();
    SetPendingScreenAnswer("A", 5);
    SetPendingScreenAnswer("B", 0);
    SetPendingScreenAnswer(nullptr, 7);
    EXPECT_EQ(GetPendingScreenAnswer("A"), 5);
    EXPECT_EQ(GetPendingScreenAnswer("B"), 0);
    EXPECT_EQ(GetPendingScreenAnswer("AB"), CPendingScreenState::kNoAnswer);
    EXPECT_EQ(GetPendingScreenAnswer(nullptr), CPendingScreenState::kNoAnswer);
    SetPendingScreenAnswer("A", CPendingScreenState::kNoAnswer);
    EXPECT_EQ(GetPendingScreenAnswer("A"), CPendingScreenState::kNoAnswer);
    ResetPendingScreenAnswers();
    EXPECT_EQ(GetPendingScreenAnswer("B"), CPendingScreenState::kNoAnswer);
}

} // namespace
