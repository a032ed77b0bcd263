#pragma once
// The first explanation: the guided introduction of the scenario on eight
// days of its opening months. A strategy state creates the sequence object,
// starts it (which hides the map panels and the main layout, and on the
// scenario's first turn starts the opening camera flight), drives it by its
// step queries and finally, at step 4, pushes the talk state in which two
// advisors explain the game page by page. When the talk state closes, its
// completion callback finishes the sequence: map, layout and camera return.
//
// Steps only go up (1 releases the flight, 2 does nothing, 3 releases the
// pan, 4 pushes the talk once), except that Finish sets the idle step 5.
// After Finish every query answers true and nothing moves any more.
//
// The flight needs the main scene camera and its animation object. When
// either is missing (always when the game runs headless) the flight is
// dropped at Start, so that the step queries do not wait for a phase that
// never runs.
//
// Threads: Start, UpdateMotion and QueryStep run on the owning state's
// worker; Finish on the talk state's worker, while the owner waits.

#include "game/app/states/OpeningCamera.h"
#include "game/screens/eventview/EventViewState.h"
#include "game/services/states/GameStates.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CCityData;
class CEventMessageRecorder;

// The day numbers (GameDateToDays) of the eight explanation days, from the
// first day of the scenario on.
inline constexpr std::array<std::int32_t, 8> kFirstExplainDays = {69990, 70000, 70010, 70020,
                                                                  70030, 70040, 70050, 70060};
inline constexpr std::int32_t kFirstExplainOpeningDay = 69990;
inline constexpr std::int32_t kFirstExplainRestartDay = 70060;
bool IsFirstExplainDay(std::int32_t nDayNumber);

class CStrategyFirstExplain {
public:
    static constexpr std::int32_t kIdleStep = 5;

    CStrategyFirstExplain() = default;
    ~CStrategyFirstExplain();
    CStrategyFirstExplain(const CStrategyFirstExplain&) = delete;
    CStrategyFirstExplain& operator=(const CStrategyFirstExplain&) = delete;

    // With a first target the camera flight starts (and is dropped again
    // when it cannot run); the map holds still, the information panels and
    // the summary controls go away, the main layout is shown without its
    // parts; step 0.
    void Start(const CCityData* pTarget1, const CCityData* pTarget2, pelk::CFrameworkContext* pContext);
    void UpdateMotion(pelk::CFrameworkContext* pContext);
    void Advance(std::int32_t nStep);
    // True once step n may be passed; asks for step n first when it lies
    // ahead. Step 1 also blacks the screen out (when the fader is not
    // fading) and waits for the flight's phase 0; step 3 waits for its pan.
    bool QueryStep(std::int32_t nStep);
    // The map camera given back, the summary controls and the layout's
    // parts shown again, the layout slid in; finished.
    void Finish();
    // Releases and deletes the flight; owners call it from OnLeave.
    void ReleaseMotion(pelk::CFrameworkContext* pContext);

    // Takes a started flight in place of the one Start makes (an owner that
    // started the flight itself); the sequence owns it from then on.
    void AttachMotion(CStrategyFirstCameraMotion* pMotion);
    CStrategyFirstCameraMotion* GetMotion() const { return m_pMotion; }
    std::int32_t GetStep() const { return m_nStep; }
    bool IsFinished() const { return m_nFinished != 0; }

private:
    CStrategyFirstCameraMotion* m_pMotion = nullptr;
    std::int32_t m_nStep = kIdleStep;
    std::int32_t m_nFinished = 0;
};

// The first explanation of a new game's first turn, as the strategy phase
// starts it from its OnEnter (no tutorial, ten-day counter 0, not resumed):
// the flight from the middle of the map to the city of the player ruler's
// home foothold (city 1 when that is not a valid city), first over the city
// of the scenario's pending opening event when the play-through setting 9
// is off; the map held still, the information panels' flag 2 set and the
// map view's explained bit cleared. The new sequence, owned by the caller
// (null when it cannot be made).
CStrategyFirstExplain* StartFirstExplain(pelk::CFrameworkContext* pContext);

// The talk of the first explanation, pushed by step 4 with the flight (or
// null) as its parameter; the flight is not its own. Its one update shows
// the pages of the world's day and then closes the state; leaving runs the
// completion callback (the sequence's Finish) and blacks the screen out.
class CStrategyFirstExplainTalkState : public IGameState {
public:
    explicit CStrategyFirstExplainTalkState(CStrategyFirstCameraMotion* pMotion) : m_pMotion(pMotion) {}

    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    CStrategyFirstCameraMotion* GetMotion() const { return m_pMotion; }
    CEventViewState& GetView() { return m_view; }
    // The first-day talk ran (and released the flight's return).
    bool DidOpeningTalk() const { return m_bOpeningTalk; }
    // The pages shown, in order: the speaker's person id and the text.
    struct SShownPage {
        std::int32_t m_nPersonId = 0;
        std::string m_szText;
    };
    const std::vector<SShownPage>& GetShownPages() const { return m_shown; }

protected:
    // The tutorial question; true only for a decided "yes".
    virtual bool AskTutorialQuestion(const char* pszQuestion);

private:
    void ShowPage(const CPersonData* pSpeaker, const char* pszText);
    void RunOpeningDay();

    CEventViewState m_view;
    CStrategyFirstCameraMotion* m_pMotion = nullptr;
    bool m_bOpeningTalk = false;
    std::vector<SShownPage> m_shown;
};
