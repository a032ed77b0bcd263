#pragma once
// The main game state as the application's layers reach it on the
// game-state stack (the log display, the return flag, the mode), and the
// states the layers below the application request by class name.

#include "game/app/states/FlowStates.h"
#include "game/services/environment/GameStateRequests.h"

#include <array>
#include <cstdint>

class CLogData;

// The main game state, requested by its class name "CGameState". Its
// instance without a parameter also serves as the carrier of a return to
// the main game state (GameStateManager::RequestReturnTo).
// pending: its entering, leaving and update (layout, map and screens) are
// those of a pending flow state until the game flow is built.
class CGameState : public CPendingFlowState {
public:
    // Adds the entry to the main screen's log display; the base does nothing
    // (the display's layout parts are not there).
    virtual void AddLogEntry(const CLogData& entry);

    // pending: the main game state's flow. Its return flag asks the flow to
    // leave the screen it shows for the strategy map (or, at the game's end,
    // the title); mode 1 means the state is leaving for the title screen
    // (a load is pending), when events and dialogs are not played.
    void SetReturnFlag(int nValue) { m_nReturnFlag = nValue; }
    int GetReturnFlag() const { return m_nReturnFlag; }
    void SetMode(int nMode) { m_nMode = nMode; }
    int GetMode() const { return m_nMode; }

    // pending: the main game state's set-up (main layout, map, screens) and
    // its leaving. Of them only the event scripts' part is here: the set-up
    // creates the event catalogue and loads into it the tutorial's event
    // script ("0004/EventTutorial.grv") for the tutorial, else the game's
    // ("0004/Event001.grv"); false when the script cannot be loaded (the
    // catalogue then exists without one). Leaving destroys the catalogue.
    bool SetUp(bool bTutorial);
    void Leave();

private:
    int m_nReturnFlag = 0;
    int m_nMode = 0;
};

// The main game state on the game-state stack ("CGameState"), or null.
CGameState* FindMainGameState();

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

// Pushes the requested state under its class name; false, with nothing
// queued, without a class name or when the state cannot be made.
bool PushRequestedGameState(const SGameStateRequest& request);
