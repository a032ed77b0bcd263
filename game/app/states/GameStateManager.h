#pragma once
// pending: the game-state manager of the application shell, in the form the
// world data needs until the game flow is built: states found by class name,
// and the main game state's operation that adds a game log entry to the main
// screen's log display.

#include "game/services/environment/GameStateRequests.h"
#include "game/app/states/FlowStates.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// (game/services/environment/GameStateRequests.h). The manager will make
// the named state class with the parameter record and run it; until the
// state classes are built it keeps the request among its pending states.
class CRequestedGameState final : public CGameState {
public:
    explicit CRequestedGameState(const SGameStateRequest& request)
        : m_szClassName(request.m_pszClassName ? request.m_pszClassName : ""), m_params(request.m_params)
    {
    }
    const std::string& GetGameStateName() const { return m_szClassName; }
    const std::array<std::int32_t, 4>& GetParams() const { return m_params; }

private:
    std::string m_szClassName;
    std::array<std::int32_t, 4> m_params;
};

class CGameStateManager {
public:
    // The state registered under the class name, or null.
    CGameState* find(std::string_view className) const;
    // Registers (or, with null, removes) the state under the class name; the
    // caller keeps ownership.
    void Register(std::string_view className, CGameState* pState);

    // The states asked for and not yet started, oldest first; the manager
    // owns them. The array grows by 64 entries at a time.
    void AppendPending(std::unique_ptr<CGameState> pState);
    std::size_t GetPendingCount() const { return m_pending.size(); }
    CGameState* GetPending(std::size_t nIndex) const
    {
        return nIndex < m_pending.size() ? m_pending[nIndex].get() : nullptr;
    }
    void ClearPending() { m_pending.clear(); }

private:
    struct SEntry {
        std::string m_name;
        CGameState* m_pState = nullptr;
    };
    std::vector<SEntry> m_states;
    std::vector<std::unique_ptr<CGameState>> m_pending;
};

// The process's manager, built on first use.
CGameStateManager& GetGameStateRegistry();
