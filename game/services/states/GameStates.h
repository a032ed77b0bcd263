#pragma once
// Game states and their manager. Every screen, dialog and phase of the game
// is a game state requested by its class name, kept on one stack, entered,
// activated, updated every frame on a state worker thread, covered,
// uncovered and finally left and destroyed. Screens never change the stack
// directly: they queue requests, which the manager applies once per
// application update after the states they affect have ended their
// closing animations.
//
//   PushGameState<CMyScreen>("CMyScreen", param, [](IGameState* p) { ... });
//   RequestCloseTopState();              // from the screen's own code
//   GetGameStateManager().Update(pTask, pContext, pApp);  // main thread, once per frame
//
// Thread safety: requests and the update run on the main thread or on a
// state worker whose main-thread caller waits for it, so the stack and the
// queue carry no lock.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class CApp;
class CCmnDlgAnim;
class CStateWorkerThread;

namespace pelk {
class CFrameworkContext;
class CTask;
} // namespace pelk

enum StatePhase : std::int32_t {
    kStatePhaseNew = 0,
    kStatePhaseOpening = 1,
    kStatePhaseOpen = 2,
    kStatePhaseUpdating = 3,
    kStatePhaseClosing = 4,
    kStatePhaseClosed = 5,
};

enum class StateRequestKind : std::int32_t {
    Push = 0,
    CloseTop = 1,
    ReplaceTop = 2,
    ReturnTo = 3,
    ClearAndPush = 4,
};

class IGameState {
public:
    static constexpr std::size_t kNameBytes = 1024;

    IGameState() = default;
    virtual ~IGameState() = default;
    IGameState(const IGameState&) = delete;
    IGameState& operator=(const IGameState&) = delete;

    virtual bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) = 0;
    virtual void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) = 0;
    virtual bool OnActivate(pelk::CFrameworkContext* pContext, CApp* pApp) = 0;
    virtual void OnDeactivate(pelk::CFrameworkContext* pContext, CApp* pApp) = 0;
    virtual void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) = 0;
    // True while the state's animator or the control manager still plays
    // an open or close animation; moves the phase from opening to open and
    // from closing to closed once they have ended.
    virtual bool IsBusy();
    virtual void PlayOpenAnimation();
    virtual void PlayCloseAnimation();
    virtual void OnOpen(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp);
    virtual void OnClose(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp);

    // The state's result, read by its completion callback.
    std::int32_t m_nResult = -1;
    // Called by the state itself with its own pointer when it ends.
    std::function<void(IGameState*)> m_completion;
    // The state worker lent to the state while its update runs or waits.
    CStateWorkerThread* m_pWorker = nullptr;
    // What a wait of the state's update ended with (1 decided, 0 cancelled
    // for the common dialogs); read after BlockGameStateThread returns.
    std::int32_t m_nModalResult = 0;
    CCmnDlgAnim* m_pDialogAnim = nullptr;
    // Set once a queued request will remove the state; never updated again.
    std::int32_t m_nEnding = 0;
    StatePhase m_ePhase = kStatePhaseNew;
    char m_szName[kNameBytes] = {};
};

struct StateRequest {
    StateRequestKind m_eKind = StateRequestKind::Push;
    IGameState* m_pState = nullptr;
};

class GameStateManager {
public:
    // Reserves room for 16 stacked states and 8 requests; clears the
    // current state.
    void Initialize(pelk::CFrameworkContext* pContext);
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp);
    // Leaves and destroys every queued state (newest first: a queued
    // screen's callback may still release the stacked state that pushed
    // it), then every stacked state from the top down.
    void Shutdown(pelk::CFrameworkContext* pContext, CApp* pApp);

    // Appends a request. The manager owns its state from then on. When the
    // queue cannot grow the request is refused and its state destroyed.
    void AppendRequest(StateRequestKind eKind, IGameState* pState);

    template <class State, class Param>
    void RequestReplaceTop(const char* pszName, const Param& param, std::function<void(IGameState*)> callback);
    template <class State>
    void RequestReturnTo(const char* pszName);

    IGameState* Find(const char* pszName) const;
    bool HasState(const char* pszName) const { return Find(pszName) != nullptr; }
    IGameState* GetTopState() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    bool IsTopStateNamed(const char* pszName) const;
    bool IsTopGameState(const IGameState* pState) const { return pState && pState == GetTopState(); }
    bool HasPendingRequests() const { return !m_queue.empty(); }
    IGameState* GetCurrentState() const { return m_pCurrentState; }

    std::size_t GetStackCount() const { return m_stack.size(); }
    IGameState* GetStackedState(std::size_t nIndex) const
    {
        return nIndex < m_stack.size() ? m_stack[nIndex] : nullptr;
    }
    std::size_t GetQueueCount() const { return m_queue.size(); }

    // Allocation and destruction of states: 16-byte aligned, zero-filled
    // blocks of the game heap.
    static void* AllocateState(std::size_t nBytes);
    static void DestroyState(IGameState* pState);

private:
    void NotifyRequests(pelk::CFrameworkContext* pContext, CApp* pApp);
    bool IsAnyStateBusy();
    void ApplyRequests(pelk::CFrameworkContext* pContext, CApp* pApp);
    // The requested state becomes the top when it enters and activates;
    // else it is left (when it entered) and destroyed.
    void EnterAndPush(IGameState* pState, StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp);
    void RemoveTop(pelk::CFrameworkContext* pContext, CApp* pApp);
    void OpenTop(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp);
    void UpdateStates(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp);
    // Runs one turn of the state on a worker; false when no worker is free.
    void RunStateTurn(IGameState* pState, pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp);

    std::vector<IGameState*> m_stack; // bottom first
    std::vector<StateRequest> m_queue; // oldest first
    IGameState* m_pCurrentState = nullptr;
};

GameStateManager& GetGameStateManager();

void SetGameStateName(IGameState* pState, const char* pszName);
void SetGameStateCallback(IGameState* pState, std::function<void(IGameState*)> callback);
IGameState* FindGameStateByName(const char* pszName);
bool IsTopGameState(IGameState* pState);
IGameState* GetCurrentGameState();
void RequestCloseTopState();
// Runs animation kind nKind of the state's dialog animator on the control
// (or the controls); nothing without an animator.
void AnimateGameStateControl(IGameState* pState, int nKind, void* pControl);
void AnimateGameStateControls(IGameState* pState, int nKind, const std::vector<void*>& controls);

namespace gamestate_detail {

// A state of the class, made in a zeroed 16-byte-aligned block from the
// parameter (a state made without one ignores it), named; null when the
// block cannot be had.
template <class State, class Param>
IGameState* MakeState(const char* pszName, const Param& param)
{
    void* const pBlock = GameStateManager::AllocateState(sizeof(State));
    if (!pBlock) return nullptr;
    IGameState* pState = nullptr;
    if constexpr (std::is_constructible_v<State, const Param&>) {
        pState = new (pBlock) State(param);
    } else {
        pState = new (pBlock) State();
    }
    SetGameStateName(pState, pszName);
    return pState;
}

struct NoParam {};

} // namespace gamestate_detail

template <class State, class Param = gamestate_detail::NoParam>
void PushGameState(const char* pszName, const Param& param = {}, std::function<void(IGameState*)> callback = {})
{
    IGameState* const pState = gamestate_detail::MakeState<State>(pszName, param);
    SetGameStateCallback(pState, std::move(callback));
    GetGameStateManager().AppendRequest(StateRequestKind::Push, pState);
}

// As PushGameState; the state, or null (nothing queued) when the state
// cannot be made or the request cannot be queued (a caller that would park
// until the state ends must not park then).
template <class State, class Param = gamestate_detail::NoParam>
State* TryPushGameState(const char* pszName, const Param& param = {}, std::function<void(IGameState*)> callback = {})
{
    IGameState* const pState = gamestate_detail::MakeState<State>(pszName, param);
    if (!pState) return nullptr;
    SetGameStateCallback(pState, std::move(callback));
    GameStateManager& manager = GetGameStateManager();
    const std::size_t nQueued = manager.GetQueueCount();
    manager.AppendRequest(StateRequestKind::Push, pState);
    return manager.GetQueueCount() > nQueued ? static_cast<State*>(pState) : nullptr;
}

template <class State, class Param>
void GameStateManager::RequestReplaceTop(const char* pszName, const Param& param,
                                         std::function<void(IGameState*)> callback)
{
    IGameState* const pState = gamestate_detail::MakeState<State>(pszName, param);
    SetGameStateCallback(pState, std::move(callback));
    AppendRequest(StateRequestKind::ReplaceTop, pState);
}

template <class State>
void GameStateManager::RequestReturnTo(const char* pszName)
{
    AppendRequest(StateRequestKind::ReturnTo, gamestate_detail::MakeState<State>(pszName, gamestate_detail::NoParam{}));
}
