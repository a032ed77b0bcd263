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
#include <functional>
#include <utility>

class CForceData;

// pending: the flow states' own screens, phases and turn steps. Until the
// game flow is built a flow state enters and activates, does nothing at its
// turns and, as it leaves, runs its completion callback with itself.
class CPendingFlowState : public IGameState {
public:
    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override;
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
    IGameState* const pState = gamestate_detail::MakeState<State>(pszName, param);
    if (!pState) return nullptr;
    SetGameStateCallback(pState, std::move(callback));
    GameStateManager& manager = GetGameStateManager();
    const std::size_t nQueued = manager.GetQueueCount();
    manager.AppendRequest(StateRequestKind::Push, pState);
    return manager.GetQueueCount() > nQueued ? static_cast<State*>(pState) : nullptr;
}

class CStrategyState final : public CPendingFlowState {};
class CProgressState final : public CPendingFlowState {};
class CTurnState final : public CPendingFlowState {};

// The strategy turn of a force the computer runs; the force may be null.
class COtherStrategyState final : public CPendingFlowState {
public:
    explicit COtherStrategyState(CForceData* pForce) : m_pForce(pForce) {}
    CForceData* GetForce() const { return m_pForce; }

private:
    CForceData* m_pForce = nullptr;
};
