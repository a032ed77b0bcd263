#pragma once
// The main game state as the application's layers reach it on the
// game-state stack (the log display, the return flag, the mode), and the
// states the layers below the application request by class name.

#include "game/app/states/FlowStates.h"
#include "game/services/environment/GameStateRequests.h"

#include <array>
#include <cstdint>

class CLogData;

class CGameLayout;
class CMainTopLayoutOffset;

// The main game state, requested by its class name "CGameState": the state
// of a running game. It owns the main layout and drives the cycle of the
// three phases, which it pushes one after the other whenever it is the top
// state again: "CStrategyState", "CProgressState", "CTurnState", and round
// again (its phase word goes 1, 2, 3, 1, ...; 0 only before the game's
// start, which its first update runs once). Every update it also watches
// the campaign milestones, returns to the title once when asked to (or when
// a load was chosen), and carries out the top buttons' commands.
//
// Its instance without a parameter also serves as the carrier of a return
// to the main game state (GameStateManager::RequestReturnTo); like every
// construction, that one clears the milestones playerLost, victory and
// tutorialEnded (a game rule that replays and saves rely on).
class CGameState : public CFlowState {
public:
    CGameState();
    ~CGameState() override;

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    // Adds the game log's new record to the main layout's log layout;
    // nothing before the layout exists.
    virtual void AddLogEntry(const CLogData& entry);

    // Non-zero asks for the return to the title screen, which the next
    // update carries out once.
    void SetReturnToTitle(int nValue) { m_nReturnToTitle = nValue; }
    int IsReturnToTitleRequested() const { return m_nReturnToTitle; }
    // The next phase: 0 before the game's start, then 1 strategy, 2
    // progress, 3 turn.
    int GetPhase() const { return m_nPhase; }
    CGameLayout* GetGameLayout() const { return m_pLayout; }
    // The layout follows a change of the map's zoom level; nothing before
    // the layout exists.
    void ApplyZoomLevel(int nZoom);

    // Mode 1 means the state is leaving for the title screen (a load is
    // pending), when events and dialogs are not played.
    void SetMode(int nMode) { m_nMode = nMode; }
    int GetMode() const { return m_nMode; }

    // The event scripts' part of the set-up: creates the event catalogue and
    // loads into it the tutorial's event script ("0004/EventTutorial.grv")
    // for the tutorial, else the game's ("0004/Event001.grv"); false when
    // the script cannot be loaded (the catalogue then exists without one).
    // Leave destroys the catalogue. OnEnter and OnLeave run them.
    bool SetUp(bool bTutorial);
    void Leave();

private:
    // The game's start: the start-of-game rules of a new game, the army
    // units' start hexes, the map sound.
    void StartGame();
    void RunTopButtonCommand();

    std::int32_t m_nPhase = 0;
    std::int32_t m_nReturnToTitle = 0;
    std::int32_t m_nLeaving = 0;
    CGameLayout* m_pLayout = nullptr;
    int m_nMode = 0;
};

// The main game state on the game-state stack ("CGameState"), or null.
CGameState* FindMainGameState();

// The accessors of every screen: each finds the main game state and does
// nothing (or answers null) when it or its layout is missing.
CGameLayout* GetGameLayout();
void MarkGameLayoutDirty();
// The offset sub-layout of the main layout's top layout, or null.
CMainTopLayoutOffset* GetMainGameSubPanel();
// Asks that sub-layout to show its figures for a record.
void RefreshMainTopLayoutFor(const void* pRecord);
void ShowProgressButton(bool bShow);
// Shows or hides the main layout: mode 1 slides, mode 2 fades, any other
// mode switches at once. Nothing when it is already so, or when hiding
// while the tutorial forbids it.
void ShowGameLayout(bool bShow, int nMode);
// A state of that class name is on the stack.
bool IsProgressStateActive();
bool IsUserStrategyStateActive();
// Moves the main map camera to the hex's centre (height 0) with the move
// word and the two limits; with bHoldProgress a running progress phase
// stands still until the zoom level changes.
void FocusMapCameraOnHex(int nHexId, int nHoldProgress, int nMoveParam, float fLimitA, float fLimitB);

// pending: a state asked for by class name from below the application
// (game/services/environment/GameStateRequests.h), pushed under that name.
// The real build makes the named state class from the parameter record;
// until those classes exist the state keeps the record and closes itself at
// its first turn.
class CRequestedGameState final : public CPendingClosingState {
public:
    explicit CRequestedGameState(const SGameStateRequest& request) : m_params(request.m_params) {}
    const std::array<std::int32_t, 4>& GetParams() const { return m_params; }

private:
    std::array<std::int32_t, 4> m_params;
};

// Pushes the requested state under its class name with the completion
// callback; false, with nothing queued, without a class name or when the
// state cannot be made.
bool PushRequestedGameState(const SGameStateRequest& request, std::function<void(IGameState*)> callback = {});
