#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/events/EventCatalog.h"
#include "game/screens/eventview/EventCommandState.h"
#include "game/screens/eventview/EventMessageRecorder.h"
#include "game/screens/eventview/EventPlaybackState.h"
#include "game/screens/eventview/EventViewState.h"
#include "game/screens/tutorial/TutorialEvents.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/GameSystemData.h"
#include "game/services/environment/ShellHooks.h"
#include "tests/support/EventCatalogTest.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/EventTextRecorder.h"
#include "tests/support/GameStateRequestRecorder.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eventwrite;
using worldbuild::SStateRequest;

namespace {

// Each view operation as a line: its kind's number and its numbers, and
// its text when it has one.
class CViewCallRecorder final : public IEventViewObserver {
public:
    CViewCallRecorder() : m_pPrevious(SetEventViewObserver(this)) {}
    ~CViewCallRecorder() { SetEventViewObserver(m_pPrevious); }
    CViewCallRecorder(const CViewCallRecorder&) = delete;
    CViewCallRecorder& operator=(const CViewCallRecorder&) = delete;

    void OnEventViewCall(const SEventViewCall& call) override { m_calls.push_back(call); }
    std::vector<EEventViewCall> Kinds() const
    {
        std::vector<EEventViewCall> kinds;
        for (const SEventViewCall& call : m_calls) kinds.push_back(call.m_eKind);
        return kinds;
    }

    std::vector<SEventViewCall> m_calls;

private:
    IEventViewObserver* const m_pPrevious;
};

class EventScreensTest : public worldbuild::CEventCatalogTest {
protected:
    worldbuild::CRecordingEventTexts m_texts;
    worldbuild::CRecordingEventPresentation m_presentation;
    worldbuild::CRecordingGameStateRequests m_states;
    CViewCallRecorder m_view;
};

TEST_F(EventScreensTest, TheViewKeepsWhatTheScreenShows)
{
    CEventViewState view;
    view.BlackIn(-1);
    EXPECT_TRUE(m_view.m_calls.empty()) << "fading in a shown screen neither fades nor waits";

    view.ShowEventStill(4);
    view.SetMessageWindowVisible(true);
    view.SetPortraits(Root().GetPersonAt(0), nullptr);
    EXPECT_TRUE(view.IsLayoutOpen());
    EXPECT_EQ(view.GetStill(EEventStill::Event), 4);
    m_view.m_calls.clear();

    view.BlackOut(-1);
    EXPECT_EQ(m_view.Kinds(), (std::vector<EEventViewCall>{EEventViewCall::BlackOut, EEventViewCall::TimeWait}));
    EXPECT_EQ(m_view.m_calls[0].m_args[0], 1000) << "the default fade";
    EXPECT_EQ(m_states.m_requests, (std::vector<SStateRequest>{{"EventView::CTimeWaitState", {1000, 0, 0, 0}}}));
    EXPECT_TRUE(view.IsBlackedOut());
    EXPECT_FALSE(view.IsMessageWindowVisible());
    EXPECT_FALSE(view.IsLayoutOpen());
    EXPECT_EQ(view.GetStill(EEventStill::Event), 0);

    // Blacked out, a background is set directly.
    view.SetBackground(6, 12);
    EXPECT_EQ(m_view.m_calls.back().m_args, (std::array<std::int32_t, 4>{6, 12, 1, 0}));
    EXPECT_EQ(view.GetBackgroundKind(), 6);
    view.BlackIn(300);
    EXPECT_FALSE(view.IsBlackedOut());
    EXPECT_EQ(m_states.m_requests.back(), (SStateRequest{"EventView::CTimeWaitState", {300, 0, 0, 0}}));
    view.SetBackground(5, 0);
    EXPECT_EQ(m_view.m_calls.back().m_args[2], 0) << "with a transition while shown";
    EXPECT_EQ(view.GetBackgroundImage(), 0) << "image 0 hides the background";

    view.MoveCameraToHex(4321, -1);
    EXPECT_EQ(m_presentation.m_hexMoves, (std::vector<std::pair<std::int32_t, std::int32_t>>{{4321, 1500}}));
    EXPECT_EQ(m_states.m_requests.back().m_params[0], 1500);

    // The stills do nothing while an event action runs a rule silently.
    GetEventCatalog()->SetSuppressionFlag(true);
    const std::size_t nCalls = m_view.m_calls.size();
    view.ShowItemStill(9);
    view.HideStill(EEventStill::Event);
    EXPECT_EQ(m_view.m_calls.size(), nCalls);
    EXPECT_EQ(view.GetStill(EEventStill::Item), 0);
    GetEventCatalog()->SetSuppressionFlag(false);
    view.ShowItemStill(9);
    view.HideStill(EEventStill::Item);
    EXPECT_EQ(m_view.m_calls.back().m_szText, "stl_item_out");
    EXPECT_EQ(view.GetStill(EEventStill::Item), 0);
}

TEST_F(EventScreensTest, PersonsStandAndSpeak)
{
    CPersonData& a = m_world.Person(130, 130, 2, 3);
    CPersonData& b = m_world.Person(131, 131, 2, 3);
    CPersonData& c = m_world.Person(132, 132, 2, 3);
    CEventViewState view;
    view.SetPortraits3(&a, &b, &c);
    for (const int n : {1, 0, 2}) view.SetStandingPerson(n, n == 1 ? &a : n == 0 ? &b : &c, nullptr);
    view.SetStandingPerson(7, &a, nullptr); // outside the five positions
    EXPECT_EQ(view.GetPortrait(1), 130);
    EXPECT_EQ(view.GetPortrait(0), 131);
    EXPECT_EQ(view.GetStandingPerson(2), 132);

    view.HidePersons(0, {&b});
    EXPECT_EQ(view.GetStandingPerson(0), 0);
    EXPECT_EQ(view.GetPortrait(0), 0);
    EXPECT_EQ(view.GetStandingPerson(1), 130) << "only the listed person leaves";
    view.HidePersons(0, {});
    EXPECT_EQ(view.GetStandingPerson(1), 0);
    EXPECT_EQ(view.GetStandingPerson(2), 0) << "an empty list empties every position";

    // A message: persons 0 and 1, the name text, the line kept for the talk
    // log, and a wait for the player.
    CEventMessageRecorder lines;
    SetEventMessageRecorder(&lines);
    view.ShowPersonMessageById(&a, 31002, &b, 1500);
    ClearEventMessageRecorder();
    EXPECT_EQ(view.GetNameText(), "<D1500>");
    ASSERT_EQ(m_texts.Ids('G'), (std::vector<std::int32_t>{31002}));
    EXPECT_EQ(m_texts.Calls().back().m_persons[0], 130);
    EXPECT_EQ(m_texts.Calls().back().m_persons[1], 131);
    ASSERT_EQ(lines.GetLineCount(), 1u);
    EXPECT_EQ(lines.GetLine(0)->m_nPersonId, 130);
    EXPECT_EQ(lines.GetLine(0)->m_szText, "<G31002>");
    EXPECT_TRUE(view.IsMessageWindowVisible());
    EXPECT_EQ(m_states.Names(), (std::vector<std::string>{"EventView::CInputWaitState"}));

    // Leaving for the title: no narration, no message, no wait.
    m_states.m_bModeOne = true;
    m_view.m_calls.clear();
    view.ShowNarration(31000);
    view.ShowPersonMessageById(&a, 31002, nullptr, -1);
    view.PushTimeWait(100);
    view.PushInputWait();
    EXPECT_TRUE(m_view.m_calls.empty());
    EXPECT_EQ(m_states.m_requests.size(), 1u);
}

STutorialStatus TutorialRunning()
{
    return {true, true};
}

TEST_F(EventScreensTest, PlaybackRunsTheActionsAndPutsAMovedCameraBack)
{
    m_world.City(1, 3, worldbuild::HexIdAt(10, 12));
    CEventScriptWriter script;
    script.Event(30).Actions({Op(110, {-1}), Op(94, {0, 31000})});
    script.Event(31).Actions({Op(82, {1, 500})});
    ASSERT_NO_FATAL_FAILURE(Load(script));
    m_presentation.m_camera = {1.0F, 2.0F, 3.0F, 4.0F};
    m_presentation.m_settings = {5, 6, 7};

    {
        CEventPlaybackState playback(30, true);
        EXPECT_EQ(GetEventPlaybackState(), &playback);
        EXPECT_TRUE(playback.Update());
        EXPECT_FALSE(playback.Update()) << "an event plays once";
        EXPECT_EQ(m_view.Kinds(),
                  (std::vector<EEventViewCall>{EEventViewCall::BlackOut, EEventViewCall::TimeWait,
                                               EEventViewCall::SetMessageWindowVisible,
                                               EEventViewCall::ShowNarration, EEventViewCall::InputWait}));
        EXPECT_EQ(m_states.m_requests.back(), (SStateRequest{"CEventResultState", {30, 0, 0, 0}}));
        EXPECT_TRUE(m_presentation.m_moves.empty()) << "the camera did not move";

        // The message dialogs hide the playback's message window.
        playback.SetPortraits(&m_world.Person(130, 130, 2, 3), nullptr);
        playback.SetMessageWindowVisible(true);
        HideEventPlaybackMessageWindow(true);
        EXPECT_FALSE(playback.IsMessageWindowVisible());
        EXPECT_EQ(playback.GetPortrait(3), 130);
        HideEventPlaybackMessageWindow(false);
        EXPECT_EQ(playback.GetPortrait(3), 0);
    }
    EXPECT_EQ(GetEventPlaybackState(), nullptr);
    HideEventPlaybackMessageWindow(false); // no playback: nothing

    m_states.m_requests.clear();
    {
        CEventPlaybackState playback(31, false);
        EXPECT_TRUE(playback.Update());
    }
    ASSERT_EQ(m_presentation.m_hexMoves.size(), 1u);
    ASSERT_EQ(m_presentation.m_moves.size(), 1u) << "the moved camera goes back";
    EXPECT_EQ(m_presentation.m_moves[0].m_position[0], 1.0F);
    EXPECT_EQ(m_presentation.m_moves[0].m_settings[2], 7);
    for (const SStateRequest& request : m_states.m_requests) EXPECT_NE(request.m_name, "CEventResultState");

    // The tutorial leaves the camera where its event took it.
    const TutorialStatusQuery pPrevious = SetTutorialStatusQuery(&TutorialRunning);
    {
        CEventPlaybackState playback(31, false);
        EXPECT_TRUE(playback.Update());
    }
    SetTutorialStatusQuery(pPrevious);
    EXPECT_EQ(m_presentation.m_hexMoves.size(), 2u);
    EXPECT_EQ(m_presentation.m_moves.size(), 1u);

    // An event not in the script plays nothing and shows no result.
    m_states.m_requests.clear();
    CEventPlaybackState missing(99, true);
    EXPECT_FALSE(missing.Update());
    EXPECT_TRUE(m_states.m_requests.empty());
}

TEST_F(EventScreensTest, CommandScreenListsExplainsAndPlays)
{
    CEventScriptWriter script;
    script.Event(1).Conditions({If(), Then(), EndIf()}).Actions({Op(249)});
    script.Event(2).Conditions({Or(), False(), EndOr()});
    script.Event(3);
    ASSERT_NO_FATAL_FAILURE(Load(script));
    m_world.World().SetFlagBitA(2, true); // event 2 has occurred

    CEventCommandState screen;
    screen.SetSort(0, false);
    screen.Refresh();
    const CEventSelectList& list = screen.GetSelectList();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetEntry(0)->GetEventId(), 3);
    EXPECT_EQ(list.GetEntry(2)->GetEventId(), 1);
    EXPECT_EQ(list.GetEntry(3), nullptr);

    EventFilterFlags pending{};
    pending[4] = 1;
    screen.SetFilter(pending);
    screen.Refresh();
    ASSERT_EQ(list.GetCount(), 2) << "event 2 has occurred";

    // The trigger lines: the met mark on the first line of a met instruction.
    ASSERT_TRUE(screen.Select(1));
    const CEventTriggerList& trigger = screen.GetTriggerList();
    ASSERT_EQ(trigger.GetLineCount(), 2);
    EXPECT_STREQ(trigger.GetLineText(0), "<G31948>");
    EXPECT_STREQ(trigger.GetLineText(1), "  <G31949>");
    EXPECT_TRUE(trigger.IsLineMarked(0));
    EXPECT_TRUE(trigger.IsLineMarked(1));
    screen.ClearFilter();
    screen.Refresh();
    ASSERT_TRUE(screen.Select(1));
    ASSERT_EQ(list.GetEntry(1)->GetEventId(), 2);
    // The Or and the fixed text of the condition the scripts no longer use.
    ASSERT_EQ(trigger.GetLineCount(), 2);
    EXPECT_FALSE(trigger.IsLineMarked(0)) << "an Or of a false condition is not met";
    EXPECT_FALSE(trigger.IsLineMarked(1));
    EXPECT_FALSE(screen.PlaySelected()) << "an event that has occurred is not played";
    EXPECT_FALSE(screen.Select(5));
    EXPECT_FALSE(screen.PlaySelected()) << "nothing selected";

    // Event 1 plays with its result screen and is marked from the event screen.
    const bool bWasSeen = GetSystemConfig().IsEventFlagSet(1);
    ASSERT_TRUE(screen.Select(2));
    ASSERT_EQ(list.GetEntry(2)->GetEventId(), 1);
    EXPECT_TRUE(screen.PlaySelected());
    EXPECT_EQ(m_states.m_requests.back(), (SStateRequest{"CEventResultState", {1, 0, 0, 0}}));
    EXPECT_TRUE(m_world.World().TestFlag(1));
    EXPECT_TRUE(m_world.World().TestEventFlag(1));
    EXPECT_TRUE(GetSystemConfig().IsEventFlagSet(1));
    GetSystemConfig().SetEventFlag(1, bWasSeen);
    EXPECT_EQ(screen.GetSelectedRow(), -1) << "the list is collected again";
    EXPECT_EQ(list.GetEntry(2)->m_nState, kEventStateOccurred);
}

TEST_F(EventScreensTest, TutorialEventsAreMarkedThenRequested)
{
    EXPECT_TRUE(PlayTutorialEvent(120));
    EXPECT_TRUE(m_world.World().TestFlag(120));
    EXPECT_FALSE(m_world.World().TestEventFlag(120));
    EXPECT_EQ(m_states.m_requests, (std::vector<SStateRequest>{{"CEventPlaybackState", {120, 0, 0, 0}}}));

    m_states.m_bModeOne = true;
    EXPECT_FALSE(PlayTutorialEvent(121));
    EXPECT_FALSE(m_world.World().TestFlag(121));
    EXPECT_EQ(m_states.m_requests.size(), 1u);
}

} // namespace
