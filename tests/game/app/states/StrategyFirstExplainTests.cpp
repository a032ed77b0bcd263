// The first explanation: its step queries and their gating by the camera
// flight, the flight dropped when it cannot run, the finish, and the talk
// of each explanation day with the first day's tutorial question.

#include "engine/objects/camera/PendingSceneCamera.h"
#include "game/app/flow/GameLayout.h"
#include "game/app/flow/WorldFlow.h"
#include "game/app/shell/PendingAppMainCamera.h"
#include "game/app/states/StrategyFirstExplain.h"
#include "game/app/states/StrategyFirstExplainPages.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/WorldQueries.h"
#include "game/map/PendingMapPresentation.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/ui/PendingScreenFader.h"
#include "tests/game/app/states/StillMainGameState.h"
#include "tests/support/GameStatesTest.h"
#include "tests/support/WorldBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class CAnsweringTalkState final : public CStrategyFirstExplainTalkState {
public:
    CAnsweringTalkState(CStrategyFirstCameraMotion* pMotion, bool bYes)
        : CStrategyFirstExplainTalkState(pMotion), m_bYes(bYes)
    {
    }
    int m_nAsked = 0;

protected:
    bool AskTutorialQuestion(const char* pszQuestion) override
    {
        ++m_nAsked;
        EXPECT_STREQ(pszQuestion, GetExplainTutorialQuestion());
        return m_bYes;
    }

private:
    bool m_bYes;
};

// Counts the waits the talk asks of the event view.
class CWaitCounter final : public IEventViewObserver {
public:
    void OnEventViewCall(const SEventViewCall& call) override
    {
        if (call.m_eKind == EEventViewCall::InputWait) ++m_nInputWaits;
        if (call.m_eKind == EEventViewCall::TimeWait) m_timeWaits.push_back(call.m_args[0]);
    }
    int m_nInputWaits = 0;
    std::vector<std::int32_t> m_timeWaits;
};

class StrategyFirstExplainTest : public testsupport::CGameStatesTest {
protected:
    static constexpr int kPlayer = 1;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CGameStatesTest::SetUp());
        ASSERT_TRUE(m_world.Start());
        for (const int nForce : {1, 5, 7}) m_world.Force(nForce);
        m_world.SetPlayerForce(kPlayer);
        m_world.Person(kExplainAdvisorA, 1124, 4, 1);
        m_world.Person(kExplainAdvisorB, 1689, 4, 1);
        m_pCity = &m_world.City(4, 1, worldbuild::HexIdAt(10, 10));
        GetScreenFader() = ScreenFader{};
        StrategyMapScene::SetPendingMode(1);
        MapPickState::SetSummaryControlsFlag(1);
        GetMapInfoBaseManager()->SetDisplayFlag(2);
        m_pOldView = SetStrategyMapView(&m_view);
        m_pOldObserver = SetEventViewObserver(&m_waits);
    }
    void TearDown() override
    {
        SetEventViewObserver(m_pOldObserver);
        SetStrategyMapView(m_pOldView);
        SetAppMainCamera(nullptr);
        CGameStatesTest::TearDown();
        m_world.Stop();
    }
    void SetDay(std::int32_t nDay)
    {
        GameDate date{};
        DaysToGameDate(date, nDay);
        m_world.World().SetCurrentDate(date);
    }
    std::int32_t Day() const { return GameDateToDays(m_world.World().GetCurrentDate()); }
    static std::size_t QueuedRequests() { return GetGameStateManager().GetQueueCount(); }
    // A flight that runs (its animation found) around the city.
    CStrategyFirstCameraMotion* RunningMotion()
    {
        auto* const pMotion = new CStrategyFirstCameraMotion;
        EXPECT_FALSE(pMotion->Start(m_pCity, nullptr, nullptr));
        SOpeningCameraTable table;
        ClearOpeningCameraTable(table);
        pMotion->Setup(m_pCity, nullptr, 0.5f, table); // D0 = 30
        return pMotion;
    }

    worldbuild::CWorldBuilder m_world;
    CCityData* m_pCity = nullptr;
    CStrategyMapView m_view;
    vexa::CSceneCamera m_camera;
    CWaitCounter m_waits;
    CStrategyMapView* m_pOldView = nullptr;
    IEventViewObserver* m_pOldObserver = nullptr;
};

TEST_F(StrategyFirstExplainTest, ExplanationDays)
{
    // year x 360 + month x 30 + day - 31.
    EXPECT_EQ(kFirstExplainDays.front(), 194 * 360 + 6 * 30 + 1 - 31);
    for (const std::int32_t nDay : kFirstExplainDays) EXPECT_TRUE(IsFirstExplainDay(nDay)) << nDay;
    for (const std::int32_t nDay : {69980, 69989, 69991, 70005, 70070}) EXPECT_FALSE(IsFirstExplainDay(nDay)) << nDay;
}

TEST_F(StrategyFirstExplainTest, StepsGoUpAndTheTalkIsPushedOnce)
{
    CStrategyFirstExplain explain;
    EXPECT_EQ(explain.GetStep(), CStrategyFirstExplain::kIdleStep);
    explain.Start(nullptr, nullptr, nullptr);
    EXPECT_EQ(explain.GetStep(), 0);
    EXPECT_EQ(explain.GetMotion(), nullptr);
    EXPECT_EQ(StrategyMapScene::GetPendingMode(), 0);
    EXPECT_EQ(MapPickState::GetSummaryControlsFlag(), 0);
    EXPECT_EQ(GetMapInfoBaseManager()->GetDisplayFlags() & 2u, 0u);

    // Step 2 before step 1 skips it; asking for an earlier step is answered
    // at once and changes nothing.
    EXPECT_TRUE(explain.QueryStep(2));
    EXPECT_EQ(explain.GetStep(), 2);
    EXPECT_TRUE(explain.QueryStep(1));
    EXPECT_EQ(explain.GetStep(), 2);
    EXPECT_EQ(GetScreenFader().GetFadeOutCount(), 0);

    const std::size_t nBefore = QueuedRequests();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(explain.QueryStep(4));
    ASSERT_EQ(QueuedRequests(), nBefore + 1) << "the talk is pushed once";
    Update();
    auto* const pTalk = static_cast<CStrategyFirstExplainTalkState*>(FindGameStateByName("CStrategyFirstExplainTalkState"));
    ASSERT_NE(pTalk, nullptr);
    EXPECT_EQ(pTalk->GetMotion(), nullptr);
    EXPECT_FALSE(explain.IsFinished());

    // Leaving the talk finishes the sequence through its callback.
    pTalk->OnLeave(nullptr, nullptr);
    EXPECT_TRUE(explain.IsFinished());
    EXPECT_EQ(explain.GetStep(), CStrategyFirstExplain::kIdleStep);
    EXPECT_EQ(MapPickState::GetSummaryControlsFlag(), 1);
    EXPECT_EQ(m_view.GetFlags() & CStrategyMapView::kFlagExplained, CStrategyMapView::kFlagExplained);
    EXPECT_EQ(GetScreenFader().GetFadeOutCount(), 1);
    EXPECT_EQ(GetScreenFader().GetLastFadeFrames(), 200);
    pTalk->m_completion = nullptr; // the manager's own leave must not finish twice

    // Finished: every query passes and nothing is pushed any more.
    EXPECT_TRUE(explain.QueryStep(1));
    EXPECT_TRUE(explain.QueryStep(4));
    EXPECT_EQ(explain.GetStep(), CStrategyFirstExplain::kIdleStep);
}

TEST_F(StrategyFirstExplainTest, StartShowsTheLayoutWithoutPartsAndFinishBringsThemBack)
{
    PushGameState<testsupport::CStillMainGameState>("CGameState");
    Update();
    CGameLayout* const pLayout = GetGameLayout();
    ASSERT_NE(pLayout, nullptr);
    ASSERT_FALSE(pLayout->IsShown()) << "the main game state starts with its layout hidden";
    CStrategyFirstExplain explain;
    explain.Start(nullptr, nullptr, nullptr);
    EXPECT_TRUE(pLayout->IsShown());
    EXPECT_FALSE(pLayout->GetTopLayout().m_bShown);
    EXPECT_TRUE(pLayout->IsHexSummaryHidden());
    EXPECT_FALSE(pLayout->IsAnimePlaying("log_slide_in"));
    explain.Finish();
    EXPECT_TRUE(pLayout->GetTopLayout().m_bShown);
    EXPECT_FALSE(pLayout->IsHexSummaryHidden());
    EXPECT_TRUE(pLayout->IsAnimePlaying("log_slide_in"));
}

TEST_F(StrategyFirstExplainTest, FlightThatCannotRunIsDroppedSoTheStepsGoOn)
{
    // Headless (no camera) and without the animation object: both drop the
    // flight, and the view keeps no override controller.
    for (const bool bCamera : {false, true}) {
        SCOPED_TRACE(bCamera ? "camera, no animation" : "no camera");
        SetAppMainCamera(bCamera ? &m_camera : nullptr);
        CStrategyFirstExplain explain;
        explain.Start(m_pCity, nullptr, nullptr);
        EXPECT_EQ(explain.GetMotion(), nullptr);
        EXPECT_EQ(m_view.GetOverrideCameraCtrl(), nullptr);
        EXPECT_TRUE(explain.QueryStep(1));
        EXPECT_TRUE(explain.QueryStep(3));
    }
}

TEST_F(StrategyFirstExplainTest, QueryStepWaitsForTheFlightPhases)
{
    SetAppMainCamera(&m_camera);
    CStrategyFirstExplain explain;
    explain.Start(nullptr, nullptr, nullptr);
    explain.AttachMotion(RunningMotion());
    CStrategyFirstCameraMotion* const pMotion = explain.GetMotion();
    ASSERT_TRUE(pMotion->IsHeld());

    EXPECT_FALSE(explain.QueryStep(1)) << "phase 0 has not run";
    EXPECT_FALSE(pMotion->IsHeld()) << "step 1 releases phase 0";
    EXPECT_EQ(GetScreenFader().GetFadeOutCount(), 1);
    GetScreenFader().SetState(2); // fading: no second fade
    int nUpdates = 0;
    while (!explain.QueryStep(1) && nUpdates < 100) {
        explain.UpdateMotion(nullptr);
        ++nUpdates;
    }
    EXPECT_EQ(nUpdates, 15) << "30 frames at 2 per update";
    EXPECT_EQ(GetScreenFader().GetFadeOutCount(), 1);
    EXPECT_EQ(pMotion->GetPhase(), 2);
    EXPECT_TRUE(explain.QueryStep(2));
    EXPECT_TRUE(explain.QueryStep(3)) << "no pan without a second target";
    EXPECT_TRUE(pMotion->IsHeld()) << "phase 2 waits for the talk";

    // The first day's talk releases the return, then waits a second.
    SetDay(kFirstExplainOpeningDay);
    CAnsweringTalkState talk(pMotion, true);
    talk.Update(nullptr, nullptr, nullptr);
    EXPECT_TRUE(talk.DidOpeningTalk());
    EXPECT_FALSE(pMotion->IsHeld());
    EXPECT_EQ(m_waits.m_timeWaits, (std::vector<std::int32_t>{1000}));

    explain.Finish();
    EXPECT_EQ(m_view.GetOverrideCameraCtrl(), nullptr) << "the map camera is given back";
    explain.ReleaseMotion(nullptr);
    EXPECT_EQ(explain.GetMotion(), nullptr);
}

TEST_F(StrategyFirstExplainTest, OpeningDayYesStartsTheTutorialPeriod)
{
    SetDay(kFirstExplainOpeningDay);
    CAnsweringTalkState talk(nullptr, true);
    talk.Update(nullptr, nullptr, nullptr);
    EXPECT_EQ(talk.m_nAsked, 1);
    const int kPairs[][2] = {{1, 7}, {1, 5}, {5, 7}};
    for (const auto& pair : kPairs) {
        EXPECT_EQ(m_world.Force(pair[0]).Record().GetAlliance(pair[1]), 24) << pair[0] << "-" << pair[1];
        EXPECT_EQ(m_world.Force(pair[1]).Record().GetAlliance(pair[0]), 24) << pair[1] << "-" << pair[0];
    }
    EXPECT_EQ(Day(), kFirstExplainOpeningDay) << "the date stays";

    const auto& pages = talk.GetShownPages();
    ASSERT_EQ(pages.size(), 1u + 5u + 2u + 11u);
    EXPECT_EQ(pages.front().m_nPersonId, 1124);
    const std::string ruler = m_world.Force(kPlayer).Record().GetRuler()->GetFullName();
    EXPECT_NE(pages.front().m_szText.find("^02" + ruler + "^00"), std::string::npos) << "the greeting names the ruler";
    EXPECT_EQ(pages[6].m_nPersonId, 1689);
    EXPECT_EQ(pages.back().m_szText, GetExplainTutorialPages().back().m_pszText) << "ends on the sealed sortie";
    EXPECT_EQ(m_waits.m_nInputWaits, 19);
    EXPECT_TRUE(talk.DidOpeningTalk());
    EXPECT_FALSE(IsGameReturningToTitle());
    EXPECT_EQ(StrategyMapScene::GetPendingMode(), 1);
}

TEST_F(StrategyFirstExplainTest, OpeningDayNoJumpsToTheRestartDayButTalksOnlyOnce)
{
    SetDay(kFirstExplainOpeningDay);
    const std::int32_t nElapsedBefore = m_world.World().GetElapsedDays();
    CAnsweringTalkState talk(nullptr, false);
    talk.Update(nullptr, nullptr, nullptr);
    EXPECT_EQ(Day(), kFirstExplainRestartDay);
    EXPECT_EQ(m_world.World().GetElapsedDays(), nElapsedBefore + 70) << "the skipped days are counted";
    EXPECT_EQ(m_world.Force(1).Record().GetAlliance(7), 0);
    // The restart talk does not follow in the same update.
    EXPECT_EQ(talk.GetShownPages().size(), 1u + 5u + 2u + 1u);

    // The next talk, on the new date, is the restart talk.
    CAnsweringTalkState next(nullptr, false);
    next.Update(nullptr, nullptr, nullptr);
    EXPECT_EQ(next.m_nAsked, 0);
    EXPECT_EQ(next.GetShownPages().size(), 5u);
    EXPECT_FALSE(next.DidOpeningTalk());
}

TEST_F(StrategyFirstExplainTest, EachLaterDayShowsItsPagesWithoutTimeWait)
{
    struct SCase {
        std::int32_t m_nDay;
        std::size_t m_nPages;
        int m_nFirstSpeaker;
    };
    const SCase kCases[] = {{70000, 14, 1689}, {70010, 7, 1124}, {70020, 7, 1689}, {70030, 9, 1124},
                            {70040, 10, 1689}, {70050, 8, 1124}, {70060, 5, 1689}, {70070, 0, 0}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_nDay);
        SetDay(c.m_nDay);
        m_waits = CWaitCounter{};
        CAnsweringTalkState talk(nullptr, true);
        talk.Update(nullptr, nullptr, nullptr);
        ASSERT_EQ(talk.GetShownPages().size(), c.m_nPages);
        if (c.m_nPages) {
            EXPECT_EQ(talk.GetShownPages().front().m_nPersonId, c.m_nFirstSpeaker);
        }
        EXPECT_EQ(talk.m_nAsked, 0);
        EXPECT_TRUE(m_waits.m_timeWaits.empty());
        EXPECT_EQ(m_waits.m_nInputWaits, static_cast<int>(c.m_nPages)) << "one wait per page";
        EXPECT_EQ(Day(), c.m_nDay);
    }
}

TEST_F(StrategyFirstExplainTest, OpeningDayWithoutPlayerOrWhileReturningToTitle)
{
    SetDay(kFirstExplainOpeningDay);
    m_world.World().SetPlayerForceId(0);
    CAnsweringTalkState noPlayer(nullptr, true);
    noPlayer.Update(nullptr, nullptr, nullptr);
    EXPECT_EQ(noPlayer.m_nAsked, 0);
    EXPECT_TRUE(noPlayer.GetShownPages().empty());
    EXPECT_EQ(Day(), kFirstExplainOpeningDay);

    // Returning to the title: no pages, and the question counts as "no";
    // the top bar shows the new date.
    m_world.SetPlayerForce(kPlayer);
    PushGameState<testsupport::CStillMainGameState>("CGameState");
    Update();
    ASSERT_NE(FindMainGameState(), nullptr);
    FindMainGameState()->SetReturnToTitle(1);
    CStrategyFirstExplainTalkState returning(nullptr);
    returning.Update(nullptr, nullptr, nullptr);
    EXPECT_TRUE(returning.GetShownPages().empty());
    EXPECT_EQ(Day(), kFirstExplainRestartDay);
    EXPECT_EQ(GetGameLayout()->GetTopBarRefreshCount(), 1);
}

TEST_F(StrategyFirstExplainTest, TalkSpeaksForTheDesignatedPersonOrTheAdviserAndClosesItsLayouts)
{
    // Person 2300 of the main district is the adviser the talk falls back
    // on when the force's designated person is not valid.
    CForceData& force = m_world.Force(kPlayer).Record();
    m_world.City(1, force.GetMainDistrict()->GetId(), worldbuild::HexIdAt(20, 20));
    force.GetRuler()->SetBirthYear(150);
    CPersonData& adviser =
        m_world.Person(300, 2300, person_status::kOfficer, force.GetMainDistrict()->GetId());
    adviser.SetLocation(worldbuild::kHomeCity, 1);
    for (int n = 0; n < 5; ++n) adviser.SetAbility(n, 50);
    adviser.SetBirthYear(170); // younger than the ruler
    struct SCase {
        const char* m_pszWhat;
        int m_nDesignated;
        std::int32_t m_nSpeaker;
    };
    const SCase kCases[] = {{"designated", 1124, 1124},
                            {"no designated: the adviser", 0, 2300},
                            {"designated not a person: the adviser", 5999, 2300}};
    SetDay(70010);
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszWhat);
        force.SetStrategist(c.m_nDesignated);
        CAnsweringTalkState talk(nullptr, true);
        talk.GetView().SetIndicatorA(1);
        talk.GetView().SetIndicatorB(1);
        talk.Update(nullptr, nullptr, nullptr);
        const CMessageParams& params = GetMessageManager().GetParams();
        EXPECT_EQ(params.GetValue(EParamKind::Person, 0), c.m_nSpeaker);
        EXPECT_EQ(params.GetValue(EParamKind::Person, 1), force.GetRulerId());
        EXPECT_FALSE(talk.GetView().IsBackgroundShown());
        EXPECT_FALSE(talk.GetView().IsIndicatorAShown());
        EXPECT_FALSE(talk.GetView().IsIndicatorBShown());
        talk.GetView().SetMessageWindowVisible(true);
        talk.OnLeave(nullptr, nullptr);
        EXPECT_FALSE(talk.GetView().IsMessageWindowVisible()) << "leaving closes the view's layouts";
    }
}

TEST_F(StrategyFirstExplainTest, PagesAreShiftJisWithinTheGreetingBuffer)
{
    // The question is the fixed text of the dialog, in CP932.
    EXPECT_STREQ(GetExplainTutorialQuestion(),
                 "\x83\x60\x83\x85\x81\x5B\x83\x67\x83\x8A\x83\x41\x83\x8B\x82\xA9\x82\xE7\x83\x76\x83\x8C\x83\x43"
                 "\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x82\xA9\x81\x48");
    const char* const pszFormat = GetExplainGreetingFormat();
    EXPECT_NE(std::strstr(pszFormat, "^02%s^00"), nullptr);
    EXPECT_LT(std::strlen(pszFormat), 128u - 20u) << "room for a full name";
}

} // namespace
