#include "game/data/world/RuleHooks.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/orders/MessageDialogs.h"
#include "tests/support/GameStateRequestRecorder.h"
#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::CScriptedState;

constexpr std::int32_t kYes = CMessageDialogState::kYesResult;
constexpr std::int32_t kNo = CMessageDialogState::kNoResult;
const char* const kPlain = "CDialogGameStateBase<CCmnDlgMsgDialog>";
const char* const kOfficer = "CDialogGameStateBase<CCmnDlgMsgJikkobusyoDialog>";
const char* const kYesNo = "CDialogGameStateBase<CCmnDlgMsgYesNoDialog>";

// What a dialog state on the stack held.
struct SShownDialog {
    std::string m_className;
    std::string m_text;
    std::int32_t m_nPersonId = 0;
    bool m_bShowsFace = false;
};

// The world presentation as the launchers ask it: the event-script
// (suppression) answer, and the hides of the playback's message window.
class CDialogPresentation final : public IWorldPresentation {
public:
    CDialogPresentation() : m_pPrevious(SetWorldPresentation(this)) {}
    ~CDialogPresentation() { SetWorldPresentation(m_pPrevious); }
    CDialogPresentation(const CDialogPresentation&) = delete;
    CDialogPresentation& operator=(const CDialogPresentation&) = delete;

    bool IsEventScriptRunning() const override { return m_bSuppressed; }
    void HideEventPlaybackMessageWindow() override { ++m_nHides; }

    bool m_bSuppressed = false;
    int m_nHides = 0;

private:
    IWorldPresentation* const m_pPrevious;
};

// The launchers run inside a scripted state's update on the game-state
// manager; the dialog states are stand-ins that the player closes at their
// first turn with the answer set for their class name.
class MessageDialogsTest : public testsupport::CGameStatesTest {
protected:
    // Runs the script in a state's update until it returns, noting each
    // dialog state while it is the top of the stack and, in the log, when
    // it was shown.
    void RunScript(const std::function<void()>& script)
    {
        RunScriptedState(script, [this] {
            const auto* const pTop = dynamic_cast<const CMessageDialogState*>(GetGameStateManager().GetTopState());
            if (!pTop) return;
            m_shown.push_back({pTop->m_szName, pTop->GetText(), pTop->GetPersonId(), pTop->ShowsFace()});
            m_log.push_back("shown " + m_shown.back().m_text);
        });
    }

    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        for (const SShownDialog& shown : m_shown) texts.push_back(shown.m_text);
        return texts;
    }

    CDialogPresentation m_presentation;
    std::vector<SShownDialog> m_shown;
    std::vector<std::string> m_log;
};

TEST_F(MessageDialogsTest, TheYesNoAnswerFollowsTheCloseCode)
{
    struct Case {
        std::int32_t m_nClose;
        int m_nAnswer;
    };
    // -1 is also what the dialog leaves when nothing set another answer.
    const Case cases[] = {{kYes, 1}, {kNo, 0}, {0, 0}, {100, 0}, {-1, 0}, {kYes - 1, 0}, {0x7fffffff, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_nClose);
        m_shown.clear();
        SetPendingScreenAnswer(kYesNo, c.m_nClose);
        int nAnswer = -5;
        RunScript([&] { nAnswer = OpenYesNoMessageDialog("Go on?"); });
        EXPECT_EQ(nAnswer, c.m_nAnswer);
        ASSERT_EQ(m_shown.size(), 1u);
        EXPECT_EQ(m_shown[0].m_className, kYesNo);
        EXPECT_EQ(m_shown[0].m_text, "Go on?");
        EXPECT_EQ(m_presentation.m_nHides, 0) << "the yes/no launcher leaves the playback window alone";
    }
}

// Each launcher returns only after its dialog state has ended.
TEST_F(MessageDialogsTest, PlainAndOfficerDialogsParkTheCallerUntilClosed)
{
    RunScript([this] {
        OpenMessageDialog("The harvest is in.");
        m_log.push_back("returned");
        OpenOfficerMessageDialog(2001, "I have returned.");
        m_log.push_back("returned");
    });
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[0].m_className, kPlain);
    EXPECT_EQ(m_shown[0].m_text, "The harvest is in.");
    EXPECT_EQ(m_shown[1].m_className, kOfficer);
    EXPECT_EQ(m_shown[1].m_nPersonId, 2001);
    EXPECT_TRUE(m_shown[1].m_bShowsFace);
    EXPECT_EQ(m_log, (std::vector<std::string>{"shown The harvest is in.", "returned", "shown I have returned.",
                                               "returned"}));
    EXPECT_EQ(m_presentation.m_nHides, 2);
    EXPECT_EQ(GetStateThreadManager().GetLentCount(), 0);
}

// Mode one, suppression and the lack of a current state each keep a
// launcher from pushing anything; suppression only silences the plain and
// officer dialogs. Outside a state's update (here a state's enter, on the
// main thread) there is no current state.
TEST_F(MessageDialogsTest, WhenNothingIsShown)
{
    class CEnteringCaller final : public IGameState {
    public:
        explicit CEnteringCaller(const std::function<void()>& script) : m_script(script) {}
        bool OnEnter(pelk::CFrameworkContext*, CApp*) override
        {
            m_script();
            return true;
        }
        void OnLeave(pelk::CFrameworkContext*, CApp*) override {}
        bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
        void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
        void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override {}

    private:
        std::function<void()> m_script;
    };
    struct Case {
        const char* m_pszWhat;
        bool m_bModeOne;
        bool m_bSuppressed;
        bool m_bCurrentState;
        std::size_t m_nPlainShown;
        std::size_t m_nQuestionsShown;
    };
    const Case cases[] = {
        {"mode one", true, false, true, 0, 0},
        {"suppressed", false, true, true, 0, 1},
        {"no current state", false, false, false, 0, 0},
        {"mode one while suppressed", true, true, true, 0, 0},
    };
    SetPendingScreenAnswer(kYesNo, kYes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        worldbuild::CRecordingGameStateRequests requests;
        requests.m_bModeOne = c.m_bModeOne;
        m_presentation.m_bSuppressed = c.m_bSuppressed;
        m_presentation.m_nHides = 0;
        m_shown.clear();
        int nAnswer = -5;
        const std::function<void()> script = [&] {
            OpenMessageDialog("a");
            OpenOfficerMessageDialog(2001, "b");
            nAnswer = OpenYesNoMessageDialog("c");
        };
        if (c.m_bCurrentState) {
            RunScript(script);
        } else {
            PushGameState<CEnteringCaller>("CEnteringCaller", script, {});
            Update();
            EXPECT_FALSE(GetGameStateManager().HasPendingRequests());
            EXPECT_EQ(dynamic_cast<CMessageDialogState*>(GetGameStateManager().GetTopState()), nullptr);
            GetGameStateManager().Shutdown(nullptr, nullptr);
        }
        EXPECT_EQ(m_shown.size(), c.m_nPlainShown + c.m_nQuestionsShown);
        EXPECT_EQ(nAnswer, c.m_nQuestionsShown == 1 ? 1 : 0);
        EXPECT_EQ(m_presentation.m_nHides, 0);
    }
}

TEST_F(MessageDialogsTest, TheOfficerFaceIsShownForPersonIds1To6000Only)
{
    RunScript([] {
        for (const std::int32_t nId : {0, -1, 1, 5012, 6000, 6001}) OpenOfficerMessageDialog(nId, "x");
    });
    std::vector<bool> faces;
    for (const SShownDialog& shown : m_shown) faces.push_back(shown.m_bShowsFace);
    EXPECT_EQ(faces, (std::vector<bool>{false, false, true, true, true, false}));
}

// Each state keeps its own copy: the caller's buffer may change at once,
// and a long text is cut to 207 bytes without splitting a double-byte
// character.
TEST_F(MessageDialogsTest, EachDialogKeepsItsOwnBoundedText)
{
    char buffer[64];
    std::strcpy(buffer, "first");
    ASSERT_TRUE(PushMessageDialogState(kPlain, {{buffer}}, nullptr));
    std::strcpy(buffer, "second");
    ASSERT_TRUE(PushOfficerMessageDialogState(kOfficer, {{buffer}, 3}, nullptr));
    std::strcpy(buffer, "overwritten");
    Update(); // both open at once
    const GameStateManager& manager = GetGameStateManager();
    ASSERT_EQ(manager.GetStackCount(), 2u);
    EXPECT_STREQ(dynamic_cast<CMessageDialogState*>(manager.GetStackedState(0))->GetText(), "first");
    EXPECT_STREQ(dynamic_cast<CMessageDialogState*>(manager.GetStackedState(1))->GetText(), "second");

    const std::string longText(300, 'a');
    const CMessageDialogState cut(EMessageDialogKind::Plain, longText.c_str(), 0, nullptr);
    EXPECT_EQ(std::string(cut.GetText()), std::string(207, 'a'));
    const std::string exact(207, 'b');
    EXPECT_EQ(std::string(CMessageDialogState(EMessageDialogKind::Plain, exact.c_str(), 0, nullptr).GetText()), exact);
    // A double-byte character across the limit is left out whole.
    const std::string wide = std::string(206, 'c') + "\x82\xA0" + "d";
    EXPECT_EQ(std::string(CMessageDialogState(EMessageDialogKind::Plain, wide.c_str(), 0, nullptr).GetText()),
              std::string(206, 'c'));
    EXPECT_EQ(std::string(CMessageDialogState(EMessageDialogKind::Plain, nullptr, 0, nullptr).GetText()), "");
}

// The caller really parks its worker thread: the question stays open
// until the dialog state ends, and the answer reaches the caller.
TEST_F(MessageDialogsTest, AQuestionParksARealWorkerThreadUntilAnswered)
{
    SetPendingScreenAnswer(kYesNo, kYes);
    int nAnswer = -1;
    PushGameState<CScriptedState>("CScriptedState", std::function<void()>([&] {
                                      nAnswer = OpenYesNoMessageDialog("Attack at dawn?");
                                  }),
                                  {});
    Update(); // the caller asks and parks
    const IGameState* const pCaller = FindGameStateByName("CScriptedState");
    ASSERT_NE(pCaller, nullptr);
    EXPECT_NE(pCaller->m_pWorker, nullptr);
    EXPECT_EQ(GetStateThreadManager().GetLentCount(), 1);
    Update(); // the question opens; still parked
    EXPECT_TRUE(GetGameStateManager().IsTopStateNamed(kYesNo));
    EXPECT_EQ(nAnswer, -1);
    Update(); // answered: the caller goes on
    EXPECT_EQ(nAnswer, 1);
    EXPECT_EQ(pCaller->m_pWorker, nullptr);
    EXPECT_EQ(GetStateThreadManager().GetLentCount(), 0);
}

// A push names the state's own class; a state made from an empty text list
// builds no dialog: it refuses to enter, and its callback still runs once.
TEST_F(MessageDialogsTest, PushesCheckTheClassNameAndAnEmptyListBuildsNoDialog)
{
    EXPECT_FALSE(PushMessageDialogState(kYesNo, {{"a"}}, nullptr));
    EXPECT_FALSE(PushYesNoMessageDialogState(kPlain, {{"a"}}, nullptr));
    EXPECT_FALSE(PushOfficerMessageDialogState(nullptr, {{"a"}, 5}, nullptr));
    EXPECT_FALSE(GetGameStateManager().HasPendingRequests());
    EXPECT_TRUE(PushMessageDialogState(kPlain, {{"a"}}, nullptr));
    EXPECT_TRUE(PushOfficerMessageDialogState(kOfficer, {{"b"}, 5}, nullptr));
    EXPECT_TRUE(PushYesNoMessageDialogState(kYesNo, {{"c"}}, nullptr));
    Update();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{kPlain, kOfficer, kYesNo}));
    EXPECT_EQ(dynamic_cast<CMessageDialogState*>(GetGameStateManager().GetStackedState(1))->GetPersonId(), 5);
    GetGameStateManager().Shutdown(nullptr, nullptr);

    int nCalls = 0;
    std::int32_t nResult = 0;
    EXPECT_TRUE(PushMessageDialogState(kPlain, MessageDialogParam{}, [&](CMessageDialogState& state) {
        ++nCalls;
        nResult = state.GetResult();
    }));
    Update();
    EXPECT_TRUE(StackNames().empty());
    EXPECT_EQ(nCalls, 1);
    EXPECT_EQ(nResult, -1);

    CMessageDialogState empty(EMessageDialogKind::Plain, MessageDialogParam{}, nullptr);
    EXPECT_FALSE(empty.HasText());
    EXPECT_EQ(empty.Enter(), 0);
    CMessageDialogState full(EMessageDialogKind::Plain, MessageDialogParam{{"x"}}, nullptr);
    EXPECT_EQ(full.Enter(), 1);
}

// The dialog's closed signal asks the manager to close the top state; the
// leave keeps the dialog's result and runs the callback once.
TEST_F(MessageDialogsTest, TheClosedSignalClosesTheTopAndTheLeaveRunsTheCallbackOnce)
{
    int nCalls = 0;
    CMessageDialogState state(EMessageDialogKind::YesNo, "q", 0, [&](CMessageDialogState&) { ++nCalls; });
    state.OnDialogClosed();
    EXPECT_TRUE(GetGameStateManager().HasPendingRequests());
    state.Leave(kNo);
    state.Leave(kYes);
    EXPECT_EQ(state.GetResult(), kYes);
    EXPECT_EQ(nCalls, 1);
}

// The rules' dialogs reach the launchers unless a recorder stands in.
TEST_F(MessageDialogsTest, TheRulesDefaultDialogsAreTheLaunchers)
{
    SetPendingScreenAnswer(kYesNo, kYes);
    int nAnswer = -1;
    RunScript([&] {
        IRuleDialogs& dialogs = GetRuleDialogs();
        dialogs.OpenMessageDialog(10853, "plain");
        dialogs.OpenOfficerMessageDialog(2002, 10886, "spoken");
        nAnswer = dialogs.OpenYesNoMessageDialog(10528, "asked");
    });
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"plain", "spoken", "asked"}));
    EXPECT_EQ(nAnswer, 1);
}

} // namespace
