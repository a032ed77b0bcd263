#pragma once
// The main game state ("CGameState") on the process's game-state stack for
// the length of a test: pushed and brought onto the stack by one update
// pass at construction, every state shut down at destruction. The state
// class may be a test's own kind of main game state. No state worker runs,
// so the state is never updated.

#include "game/app/states/GameStateManager.h"

namespace testsupport {

template <class State = CGameState>
class CStackedMainGameState {
public:
    CStackedMainGameState()
    {
        GameStateManager& manager = GetGameStateManager();
        manager.Initialize(nullptr);
        PushGameState<State>("CGameState");
        manager.Update(nullptr, nullptr, nullptr);
        m_pState = dynamic_cast<State*>(FindMainGameState());
    }
    ~CStackedMainGameState() { Remove(); }
    CStackedMainGameState(const CStackedMainGameState&) = delete;
    CStackedMainGameState& operator=(const CStackedMainGameState&) = delete;

    // The state, null once removed.
    State* Get() const { return m_pState; }
    State* operator->() const { return m_pState; }
    // Leaves and destroys every stacked state.
    void Remove()
    {
        GetGameStateManager().Shutdown(nullptr, nullptr);
        m_pState = nullptr;
    }

private:
    State* m_pState = nullptr;
};

} // namespace testsupport
