#include "game/data/world/RuleHooks.h"
#include "game/rules/orders/MessageDialogs.h"
#include "tests/support/FakeGameStates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using worldbuild::CFakeGameStateManager;
using worldbuild::SShownDialog;

constexpr std::int32_t kYes = CMessageDialogState::kYesResult;
constexpr std::int32_t kNo = CMessageDialogState::kNoResult;

TEST(MessageDialogs, TheYesNoAnswerFollowsTheCloseCode)
{
    struct Case {
        std::int32_t m_nClose;
        int m_nAnswer;
    };
    const Case cases[] = {{kYes, 1}, {kNo, 0}, {0, 0}, {100, 0}, {-1, 0}, {kYes - 1, 0}, {0x7fffffff, 0}};
    for (const Case& c : cases) {
        CFakeGameStateManager manager;
        manager.QueueClose(c.m_nClose);
        EXPECT_EQ(OpenYesNoMessageDialog("Go on?"), c.m_nAnswer) << c.m_nClose;
        const std::vector<SShownDialog> shown = manager.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].m_className, "CDialogGameStateBase<CCmnDlgMsgYesNoDialog>");
        EXPECT_EQ(shown[0].m_text, "Go on?");
        EXPECT_TRUE(shown[0].m_bClosed);
        EXPECT_EQ(shown[0].m_nResult, c.m_nClose);
        EXPECT_EQ(manager.ParkedCount(), 1);
        EXPECT_EQ(manager.m_nCloseRequests, 1) << "the closed signal asks for the top state to close";
        EXPECT_EQ(manager.m_nHides, 0) << "the yes/no launcher leaves the playback window alone";
    }
}

TEST(MessageDialogs, PlainAndOfficerDialogsParkTheCallerUntilClosed)
{
    CFakeGameStateManager manager;
    OpenMessageDialog("The harvest is in.");
    OpenOfficerMessageDialog(2001, "I have returned.");
    const std::vector<SShownDialog> shown = manager.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].m_className, "CDialogGameStateBase<CCmnDlgMsgDialog>");
    EXPECT_EQ(shown[0].m_text, "The harvest is in.");
    EXPECT_EQ(shown[1].m_className, "CDialogGameStateBase<CCmnDlgMsgJikkobusyoDialog>");
    EXPECT_EQ(shown[1].m_nPersonId, 2001);
    EXPECT_TRUE(shown[1].m_bShowsFace);
    EXPECT_TRUE(shown[0].m_bClosed && shown[1].m_bClosed);
    EXPECT_EQ(manager.ParkedCount(), 2);
    EXPECT_EQ(manager.m_nHides, 2);
    EXPECT_EQ(manager.PendingCount(), 0u);
}

// Mode one, suppression and the lack of a current state each keep a
// launcher from pushing anything; suppression only silences the plain and
// officer dialogs.
TEST(MessageDialogs, WhenNothingIsShown)
{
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
    for (const Case& c : cases) {
        CFakeGameStateManager manager;
        manager.m_bModeOne = c.m_bModeOne;
        manager.m_bSuppressed = c.m_bSuppressed;
        manager.m_bHasCurrentState = c.m_bCurrentState;
        manager.QueueClose(kYes);
        OpenMessageDialog("a");
        OpenOfficerMessageDialog(2001, "b");
        EXPECT_EQ(manager.Shown().size(), c.m_nPlainShown) << c.m_pszWhat;
        EXPECT_EQ(OpenYesNoMessageDialog("c"), c.m_nQuestionsShown == 1 ? 1 : 0) << c.m_pszWhat;
        EXPECT_EQ(manager.Shown().size(), c.m_nPlainShown + c.m_nQuestionsShown) << c.m_pszWhat;
        EXPECT_EQ(manager.m_nHides, 0) << c.m_pszWhat;
    }
}

// A state without a worker job cannot be parked: its plain dialog is still
// pushed and the launcher returns at once; its question is not asked, since
// no answer could reach it, and it takes no.
TEST(MessageDialogs, ACallerWithoutAWorkerJobIsNotParked)
{
    CFakeGameStateManager manager;
    manager.m_bWorkerJob = false;
    OpenMessageDialog("shown, not waited for");
    EXPECT_EQ(manager.ParkedCount(), 0);
    EXPECT_EQ(manager.PendingCount(), 1u);
    manager.QueueClose(kYes);
    EXPECT_EQ(OpenYesNoMessageDialog("unanswerable"), 0);
    EXPECT_EQ(manager.Shown().size(), 1u);
    EXPECT_TRUE(manager.CloseTop(0)) << "closing the unwaited dialog releases nobody";
    EXPECT_EQ(manager.ParkedCount(), 0);
}

TEST(MessageDialogs, TheOfficerFaceIsShownForPersonIds1To6000Only)
{
    CFakeGameStateManager manager;
    for (const std::int32_t nId : {0, -1, 1, 5012, 6000, 6001}) OpenOfficerMessageDialog(nId, "x");
    std::vector<bool> faces;
    for (const SShownDialog& shown : manager.Shown()) faces.push_back(shown.m_bShowsFace);
    EXPECT_EQ(faces, (std::vector<bool>{false, false, true, true, true, false}));
}

// Each state keeps its own copy: the caller's buffer may change at once,
// and a long text is cut to 207 bytes without splitting a double-byte
// character.
TEST(MessageDialogs, EachDialogKeepsItsOwnBoundedText)
{
    // Unparked callers, so that both dialogs are open at once.
    CFakeGameStateManager manager(false);
    manager.m_bWorkerJob = false;
    char buffer[64];
    std::strcpy(buffer, "first");
    OpenMessageDialog(buffer);
    std::strcpy(buffer, "second");
    OpenOfficerMessageDialog(3, buffer);
    std::strcpy(buffer, "overwritten");
    const std::vector<SShownDialog> shown = manager.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].m_text, "first");
    EXPECT_EQ(shown[1].m_text, "second");
    while (manager.CloseTop(0)) {
    }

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

// The caller really parks on its worker thread: the question stays open
// until the manager's side closes it, and the answer reaches the caller.
TEST(MessageDialogs, AQuestionParksARealWorkerThreadUntilAnswered)
{
    CFakeGameStateManager manager(false);
    int nAnswer = -1;
    std::thread worker([&] { nAnswer = OpenYesNoMessageDialog("Attack at dawn?"); });
    const bool bPushed = manager.WaitForPush(1, std::chrono::seconds(10));
    const bool bParked = manager.WaitForParked(1, std::chrono::seconds(10));
    // Still parked: nothing has answered yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(manager.PendingCount(), 1u);
    EXPECT_TRUE(manager.CloseTop(kYes));
    worker.join();
    EXPECT_TRUE(bPushed);
    EXPECT_TRUE(bParked);
    EXPECT_EQ(nAnswer, 1);
}

// A push names the state's own class; a state made from an empty text list
// builds no dialog.
TEST(MessageDialogs, PushesCheckTheClassNameAndAnEmptyListBuildsNoDialog)
{
    CFakeGameStateManager manager(false);
    const char* const pszPlain = "CDialogGameStateBase<CCmnDlgMsgDialog>";
    const char* const pszOfficer = "CDialogGameStateBase<CCmnDlgMsgJikkobusyoDialog>";
    const char* const pszYesNo = "CDialogGameStateBase<CCmnDlgMsgYesNoDialog>";
    EXPECT_FALSE(PushMessageDialogState(pszYesNo, {{"a"}}, nullptr));
    EXPECT_FALSE(PushYesNoMessageDialogState(pszPlain, {{"a"}}, nullptr));
    EXPECT_FALSE(PushOfficerMessageDialogState(nullptr, {{"a"}, 5}, nullptr));
    EXPECT_EQ(manager.PendingCount(), 0u);
    EXPECT_TRUE(PushMessageDialogState(pszPlain, {{"a"}}, nullptr));
    EXPECT_TRUE(PushOfficerMessageDialogState(pszOfficer, {{"b"}, 5}, nullptr));
    EXPECT_TRUE(PushYesNoMessageDialogState(pszYesNo, {{"c"}}, nullptr));
    std::vector<std::string> names;
    for (const SShownDialog& shown : manager.Shown()) names.push_back(shown.m_className);
    EXPECT_EQ(names, (std::vector<std::string>{pszPlain, pszOfficer, pszYesNo}));
    EXPECT_EQ(manager.Shown()[1].m_nPersonId, 5);
    while (manager.CloseTop(0)) {
    }

    CMessageDialogState empty(EMessageDialogKind::Plain, MessageDialogParam{}, nullptr);
    EXPECT_FALSE(empty.HasText());
    EXPECT_EQ(empty.Enter(), 0);
    CMessageDialogState full(EMessageDialogKind::Plain, MessageDialogParam{{"x"}}, nullptr);
    EXPECT_EQ(full.Enter(), 1);
}

// The rules' dialogs reach the launchers unless a recorder stands in.
TEST(MessageDialogs, TheRulesDefaultDialogsAreTheLaunchers)
{
    CFakeGameStateManager manager;
    manager.QueueClose(0);
    manager.QueueClose(0);
    manager.QueueClose(kYes);
    IRuleDialogs& dialogs = GetRuleDialogs();
    dialogs.OpenMessageDialog(10853, "plain");
    dialogs.OpenOfficerMessageDialog(2002, 10886, "spoken");
    EXPECT_EQ(dialogs.OpenYesNoMessageDialog(10528, "asked"), 1);
    std::vector<std::string> texts;
    for (const SShownDialog& shown : manager.Shown()) texts.push_back(shown.m_text);
    EXPECT_EQ(texts, (std::vector<std::string>{"plain", "spoken", "asked"}));
}

} // namespace
