#pragma once
// The game flow's states below the main game state: the strategy phase,
// the progress of a turn, the turn itself, the player's strategy turn and
// the strategy turn of a force the computer runs. Each is requested by its
// class name with PushGameState and takes a completion callback:
//
//   PushGameState<CTurnState>("CTurnState", {}, [](IGameState* p) { ... });
//   PushGameState<COtherStrategyState>("COtherStrategyState", pForce, callback);
//
// A state reads its parameter as it is constructed; the caller may release
// it right after the request.

#include "game/app/states/UserStrategyState.h"
#include "game/services/states/GameStates.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CArmyUnitData;
class CForceData;
class CStrategyFirstExplain;
class ProgressTickRunner;
class TurnStepRunner;
class JobThread;

// A state of the game flow: as it leaves it runs its completion callback
// with itself, once.
class CFlowState : public IGameState {
protected:
    void RunCompletion()
    {
        if (m_completion) m_completion(this);
    }
};

// pending: the flow states' own screens. Until a screen is built its state
// enters and activates, does nothing at its turns and, as it leaves, runs
// its completion callback with itself.
class CPendingFlowState : public CFlowState {
public:
    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override { RunCompletion(); }
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override {}
};

// pending: a state whose work belongs to screens not built yet: it closes
// itself at its first turn, its result left at -1 (nothing done).
class CPendingClosingState : public CPendingFlowState {
public:
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override;
};

// Appends a push request of the state made from the parameter, named and
// given the callback; the state, or null (nothing queued) when it cannot be
// made or the manager refuses the request.
template <class State, class Param>
State* PushGameStateRequest(const char* pszName, const Param& param, std::function<void(IGameState*)> callback)
{
    return TryPushGameState<State>(pszName, param, std::move(callback));
}

// The strategy phase of a turn: walks the forces in their turn order (the
// world's listed forces) and pushes, one per update in which it is the top
// state, "CUserStrategyState" for the player's force or
// "COtherStrategyState" for any other force (every force, the player's
// included, while the world's flag bit 0 runs all of them by the AI). A
// force that is not valid when its turn comes (destroyed meanwhile) is
// skipped. After the last force the phase closes itself. After a load into
// the turn (the world's resumed word) the order starts at the player's
// force. A new game's first turn runs the first explanation: the phase
// waits for its steps before each force, and the player's turn gets its
// talk on top.
class CStrategyState final : public CFlowState {
public:
    CStrategyState() = default;
    ~CStrategyState() override;
    CStrategyState(const CStrategyState&) = delete;
    CStrategyState& operator=(const CStrategyState&) = delete;

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnDeactivate(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnOpen(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnClose(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    // The force turn list of the main layout: the entry of the next force
    // highlighted, or the list complete after the last.
    void RefreshForceList();

    // The force whose strategy turn was pushed last (null between turns).
    CForceData* GetForceOnTurn() const { return m_pForceOnTurn; }
    bool IsTurnEndShown() const { return m_nTurnEndShown != 0; }
    // The main layout's "turn_end" banner: shown (the force strategy
    // layout slides in) or hidden again. The player's turn shows it while
    // its turn-end job runs.
    void ShowTurnEndBanner();
    void HideTurnEndBanner();
    // The position of the next force in the turn order.
    std::size_t GetPosition() const { return m_nCurrent; }
    // The first explanation of a new game's first turn, owned; null when
    // none runs.
    CStrategyFirstExplain* GetExplain() const { return m_pExplain; }

private:
    // The force at position n of the turn order (ids above 51 read force
    // 0); null past the end.
    CForceData* ForceAt(std::size_t n) const;

    std::vector<int> m_order;
    std::size_t m_nCurrent = 0;
    std::int32_t m_nIntroDone = 1;
    std::int32_t m_nTurnEndShown = 0;
    CForceData* m_pForceOnTurn = nullptr;
    CStrategyFirstExplain* m_pExplain = nullptr;
};

// The strategy turn of a force the computer runs; the force may be null.
// Its first update starts the force's AI on a job thread named "AI"; the
// updates after it poll the job and close the state once it is done. When
// no job thread can be made the AI runs at once on the state's thread.
class COtherStrategyState final : public CFlowState {
public:
    explicit COtherStrategyState(CForceData* pForce);
    ~COtherStrategyState() override;

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnDeactivate(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    // Back on top after a state above closed, the main layout fades in;
    // covered by a pushed state, it fades out.
    void OnOpen(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnClose(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    CForceData* GetForce() const { return m_pForce; }
    bool IsJobRunning() const { return m_nJobRunning != 0; }

private:
    void StopJob();

    std::int32_t m_nMode = 0;
    CForceData* m_pForce = nullptr;
    JobThread* m_pJob = nullptr;
    std::int32_t m_nJobRunning = 0;
};

// The body of the "AI" job: the force's whole AI turn.
void RunForceAI(COtherStrategyState& state);
// The body of the player's turn-end job: the AI of the player's delegated
// districts. The player's force (or null), which the state keeps.
CForceData* RunPlayerDelegatedAI();

// The control that stands for the progress phase among the registered
// controls: it has no panes, and its frame steps only tell whether it is
// shown. pending: the control manager; until it exists registration is
// the control's own flag.
class CProgressLayout {
public:
    void Create(int nX, int nY, void* pParent);
    // Added once; a second registration or an unregistration of a control
    // not registered does nothing.
    void Register() { m_bRegistered = true; }
    void Unregister() { m_bRegistered = false; }
    void Terminate() { Unregister(); }
    bool IsRegistered() const { return m_bRegistered; }
    void SetVisible(bool bShow) { m_bShown = bShow; }
    bool Update() const { return m_bShown; }
    bool IsShown() const { return m_bShown; }

private:
    void* m_pParent = nullptr;
    int m_nX = 0;
    int m_nY = 0;
    bool m_bShown = true;
    bool m_bRegistered = false;
};

// The phase in which game time runs: two-hour ticks, each running the 27
// progress rule steps, separated by the speed's interval (16, 8 or 4
// updates for the speed option 0, 1 or 2; the first tick at the first
// update). Time stands still while the player paused it, a hex information
// screen is open, the map is held (zoom level 6, a camera move) or a duel
// is shown. The tick that begins a new ten-day period closes the phase.
class CProgressState final : public CFlowState {
public:
    CProgressState();
    ~CProgressState() override;

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnDeactivate(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnOpen(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnClose(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    // The progress button: flips the pause when the main layout's pending
    // command is the progress button's, and clears the command.
    void TogglePause();
    bool HasAnyPendingFlag() const;
    void SetViewHold(int nHold) { m_nViewHold = nHold; }
    void SetLayoutVisible(bool bShow)
    {
        if (m_pLayout) m_pLayout->SetVisible(bShow);
    }
    // The phase's own control, null outside the phase.
    const CProgressLayout* GetLayout() const { return m_pLayout; }
    // The map's hex callback of the phase: an information screen of the
    // clicked city, gate or army unit.
    void OnProgressHexClicked(int nHexId);

    bool IsPaused() const { return m_nPaused != 0; }
    bool IsHexInfoOpen() const { return m_nHexInfoOpen != 0; }
    bool IsViewHeld() const { return m_nViewHold != 0; }
    // The next rule step of the tick (0..26).
    int GetStep() const;
    std::int32_t GetWaitCounter() const { return m_nWaitCounter; }
    std::int64_t GetTicksRun() const { return m_nTicksRun; }
    // The army units the last army unit information screen of the phase
    // shows: the clicked unit's linked group, or the unit alone.
    const std::vector<CArmyUnitData*>& GetHexInfoUnits() const { return m_hexInfoUnits; }

    // The updates between ticks for a speed option (clamped to 0..2).
    static int IntervalForSpeed(int nSpeedOption);

private:
    std::int32_t m_nWaitCounter = 0;
    std::int32_t m_nPaused = 0;
    std::int32_t m_nHexInfoOpen = 0;
    std::int32_t m_nViewHold = 0;
    std::int32_t m_nDuelActive = 0;
    CProgressLayout* m_pLayout = nullptr;
    std::int64_t m_nTicksRun = 0;
    ProgressTickRunner* m_pTick = nullptr;
    std::vector<CArmyUnitData*> m_hexInfoUnits;
};

// The turn phase: runs the turn steps once in its first update as the top
// state and closes itself.
class CTurnState final : public CFlowState {
public:
    CTurnState();
    ~CTurnState() override;

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    const TurnStepRunner* GetRunner() const { return m_pRunner; }

private:
    TurnStepRunner* m_pRunner = nullptr;
};
