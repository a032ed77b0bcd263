#include "game/services/states/GameStates.h"

#include "game/services/states/StateThreads.h"
#include "game/services/states/StateAnimation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

IStateAnimation* g_pStateAnimation = nullptr;

constexpr std::size_t kInitialStackCapacity = 16;
constexpr std::size_t kInitialQueueCapacity = 8;
constexpr std::size_t kStateAlignment = 16;

bool IsClosingOrClosed(const IGameState* pState)
{
    return pState->m_ePhase == kStatePhaseClosing || pState->m_ePhase == kStatePhaseClosed;
}

// Tells the state that a request will cover or remove it, once: a state
// already closing or closed has been told.
void NotifyClose(IGameState* pState, StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp)
{
    if (IsClosingOrClosed(pState)) return;
    pState->OnClose(eKind, pContext, pApp);
    pState->m_ePhase = kStatePhaseClosing;
}

bool HasName(const IGameState* pState, const char* pszName)
{
    return std::strcmp(pState->m_szName, pszName) == 0;
}

void TearDownAnimator(IGameState* pState, pelk::CFrameworkContext* pContext)
{
    if (!pState->m_pDialogAnim) return;
    GetStateAnimation().DestroyAnimator(pState->m_pDialogAnim, pContext);
    pState->m_pDialogAnim = nullptr;
}

// Leaves the state (tearing its animator down first) and destroys it.
void LeaveAndDestroy(IGameState* pState, pelk::CFrameworkContext* pContext, CApp* pApp)
{
    TearDownAnimator(pState, pContext);
    pState->OnLeave(pContext, pApp);
    GameStateManager::DestroyState(pState);
}

} // namespace

IStateAnimation& GetStateAnimation()
{
    static IStateAnimation s_none;
    return g_pStateAnimation ? *g_pStateAnimation : s_none;
}

IStateAnimation* SetStateAnimation(IStateAnimation* pAnimation)
{
    IStateAnimation* const pPrevious = g_pStateAnimation;
    g_pStateAnimation = pAnimation;
    return pPrevious;
}

bool IGameState::IsBusy()
{
    const IStateAnimation& animation = GetStateAnimation();
    if (m_pDialogAnim && animation.IsAnimatorPlaying(*m_pDialogAnim)) return true;
    if (m_ePhase == kStatePhaseOpening) {
        if (animation.IsAnyInAnimationPlaying()) return true;
        m_ePhase = kStatePhaseOpen;
    }
    if (m_ePhase == kStatePhaseClosing) {
        if (animation.IsAnyOutAnimationPlaying()) return true;
        m_ePhase = kStatePhaseClosed;
    }
    return false;
}

void IGameState::PlayOpenAnimation()
{
    if (m_pDialogAnim) GetStateAnimation().PlayOpen(*m_pDialogAnim);
}

void IGameState::PlayCloseAnimation()
{
    if (m_pDialogAnim) GetStateAnimation().PlayClose(*m_pDialogAnim);
}

void IGameState::OnOpen(StateRequestKind, pelk::CFrameworkContext*, CApp*) {}

void IGameState::OnClose(StateRequestKind, pelk::CFrameworkContext*, CApp*) {}

void* GameStateManager::AllocateState(std::size_t nBytes)
{
    void* const pBlock = ::operator new(nBytes, std::align_val_t(kStateAlignment), std::nothrow);
    if (pBlock) std::memset(pBlock, 0, nBytes);
    return pBlock;
}

void GameStateManager::DestroyState(IGameState* pState)
{
    if (!pState) return;
    pState->~IGameState();
    ::operator delete(static_cast<void*>(pState), std::align_val_t(kStateAlignment));
}

void GameStateManager::Initialize(pelk::CFrameworkContext*)
{
    try {
        if (m_stack.capacity() < kInitialStackCapacity) m_stack.reserve(kInitialStackCapacity);
        if (m_queue.capacity() < kInitialQueueCapacity) m_queue.reserve(kInitialQueueCapacity);
    } catch (const std::bad_alloc&) {
        // The arrays keep what they had; they grow when used.
    }
    m_pCurrentState = nullptr;
}

void GameStateManager::AppendRequest(StateRequestKind eKind, IGameState* pState)
{
    try {
        m_queue.push_back({eKind, pState});
    } catch (const std::bad_alloc&) {
        // A request that cannot be queued is refused; its state never
        // entered, so it is only destroyed.
        DestroyState(pState);
    }
}

IGameState* GameStateManager::Find(const char* pszName) const
{
    if (!pszName) return nullptr;
    const auto it = std::find_if(m_stack.begin(), m_stack.end(),
                                 [&](const IGameState* pState) { return HasName(pState, pszName); });
    return it != m_stack.end() ? *it : nullptr;
}

bool GameStateManager::IsTopStateNamed(const char* pszName) const
{
    const IGameState* const pTop = GetTopState();
    return pTop && pszName && HasName(pTop, pszName);
}

void GameStateManager::Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp)
{
    if (!m_queue.empty()) NotifyRequests(pContext, pApp);
    if (!IsAnyStateBusy()) ApplyRequests(pContext, pApp);
    UpdateStates(pTask, pContext, pApp);
}

void GameStateManager::NotifyRequests(pelk::CFrameworkContext* pContext, CApp* pApp)
{
    // What the stack will look like once the requests are applied; only
    // this list changes here.
    std::vector<IGameState*> states = m_stack;
    const auto closeLast = [&](StateRequestKind eKind) {
        IGameState* const pLast = states.back();
        NotifyClose(pLast, eKind, pContext, pApp);
        pLast->m_nEnding = 1;
        states.pop_back();
    };
    for (const StateRequest& request : m_queue) {
        switch (request.m_eKind) {
        case StateRequestKind::Push:
            if (!states.empty()) NotifyClose(states.back(), StateRequestKind::Push, pContext, pApp);
            if (request.m_pState) states.push_back(request.m_pState);
            break;
        case StateRequestKind::CloseTop:
            if (!states.empty()) closeLast(StateRequestKind::CloseTop);
            break;
        case StateRequestKind::ReplaceTop:
            if (!states.empty()) closeLast(StateRequestKind::ReplaceTop);
            if (request.m_pState) states.push_back(request.m_pState);
            break;
        case StateRequestKind::ReturnTo:
            if (!request.m_pState || !Find(request.m_pState->m_szName)) break;
            while (!states.empty() && !HasName(states.back(), request.m_pState->m_szName)) {
                closeLast(StateRequestKind::ReturnTo);
            }
            break;
        case StateRequestKind::ClearAndPush:
            if (!states.empty()) NotifyClose(states.back(), StateRequestKind::ClearAndPush, pContext, pApp);
            for (IGameState* pState : states) pState->m_nEnding = 1;
            states.clear();
            if (request.m_pState) states.push_back(request.m_pState);
            break;
        }
    }
}

bool GameStateManager::IsAnyStateBusy()
{
    return std::any_of(m_stack.begin(), m_stack.end(), [](IGameState* pState) { return pState->IsBusy(); });
}

void GameStateManager::ApplyRequests(pelk::CFrameworkContext* pContext, CApp* pApp)
{
    // Requests made while these are applied wait for the next update.
    std::vector<StateRequest> requests;
    requests.swap(m_queue);
    for (const StateRequest& request : requests) {
        switch (request.m_eKind) {
        case StateRequestKind::Push:
            if (!m_stack.empty()) m_stack.back()->OnDeactivate(pContext, pApp);
            EnterAndPush(request.m_pState, StateRequestKind::Push, pContext, pApp);
            break;
        case StateRequestKind::CloseTop:
            if (m_stack.empty()) break;
            m_stack.back()->OnDeactivate(pContext, pApp);
            RemoveTop(pContext, pApp);
            if (!m_stack.empty()) {
                m_stack.back()->OnActivate(pContext, pApp);
                OpenTop(StateRequestKind::CloseTop, pContext, pApp);
            }
            break;
        case StateRequestKind::ReplaceTop:
            // The state that becomes visible below is not activated.
            if (!m_stack.empty()) {
                m_stack.back()->OnDeactivate(pContext, pApp);
                RemoveTop(pContext, pApp);
            }
            EnterAndPush(request.m_pState, StateRequestKind::ReplaceTop, pContext, pApp);
            break;
        case StateRequestKind::ReturnTo:
            // The request's state only carries the name.
            if (request.m_pState && Find(request.m_pState->m_szName)) {
                while (!HasName(m_stack.back(), request.m_pState->m_szName)) {
                    m_stack.back()->OnDeactivate(pContext, pApp);
                    RemoveTop(pContext, pApp);
                }
                m_stack.back()->OnActivate(pContext, pApp);
                OpenTop(StateRequestKind::ReturnTo, pContext, pApp);
            }
            DestroyState(request.m_pState);
            break;
        case StateRequestKind::ClearAndPush:
            if (!m_stack.empty()) m_stack.back()->OnDeactivate(pContext, pApp);
            while (!m_stack.empty()) RemoveTop(pContext, pApp);
            EnterAndPush(request.m_pState, StateRequestKind::ClearAndPush, pContext, pApp);
            break;
        default:
            // Unknown kinds change nothing; their state is not kept.
            DestroyState(request.m_pState);
            break;
        }
    }
}

void GameStateManager::EnterAndPush(IGameState* pState, StateRequestKind eKind, pelk::CFrameworkContext* pContext,
                                    CApp* pApp)
{
    if (!pState) return;
    if (!pState->m_pDialogAnim) pState->m_pDialogAnim = GetStateAnimation().CreateAnimator();
    if (!pState->OnEnter(pContext, pApp)) {
        // Refused: the state never entered, so it is not left.
        TearDownAnimator(pState, pContext);
        DestroyState(pState);
        return;
    }
    bool bPushed = false;
    if (pState->OnActivate(pContext, pApp)) {
        try {
            m_stack.push_back(pState);
            bPushed = true;
        } catch (const std::bad_alloc&) {
            // The stack cannot grow: the state is refused as if it had
            // not activated.
        }
    }
    if (!bPushed) {
        LeaveAndDestroy(pState, pContext, pApp);
        return;
    }
    OpenTop(eKind, pContext, pApp);
}

void GameStateManager::RemoveTop(pelk::CFrameworkContext* pContext, CApp* pApp)
{
    IGameState* const pState = m_stack.back();
    m_stack.pop_back();
    LeaveAndDestroy(pState, pContext, pApp);
}

void GameStateManager::OpenTop(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp)
{
    IGameState* const pTop = m_stack.back();
    if (pTop->m_ePhase == kStatePhaseOpening || pTop->m_ePhase == kStatePhaseOpen) return;
    pTop->OnOpen(eKind, pContext, pApp);
    pTop->m_ePhase = kStatePhaseOpening;
}

void GameStateManager::UpdateStates(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp)
{
    // Indexes, not iterators: a state's update may queue requests, never
    // change the stack.
    for (std::size_t i = 0; i < m_stack.size(); ++i) {
        const std::size_t nQueued = m_queue.size();
        IGameState* const pState = m_stack[i];
        m_pCurrentState = pState;
        RunStateTurn(pState, pTask, pContext, pApp);
        m_pCurrentState = nullptr;
        // The states above one that asked for a change wait for the next
        // update.
        if (m_queue.size() != nQueued) break;
    }
}

void GameStateManager::RunStateTurn(IGameState* pState, pelk::CTask* pTask, pelk::CFrameworkContext* pContext,
                                    CApp* pApp)
{
    CStateWorkerThread* pWorker = pState->m_pWorker;
    if (pWorker && pWorker->IsWaiting()) return; // blocked inside its update
    CStateThreadManager& threads = GetStateThreadManager();
    if (!pWorker) {
        pWorker = threads.Lend();
        if (!pWorker) return; // all four lent: not updated this time
        if (pWorker->GetJob().IsDone() != 0) {
            pWorker->GetJob().SetBody([pState, pTask, pContext, pApp] {
                if (pState->IsBusy() || pState->m_nEnding != 0) return;
                pState->m_ePhase = kStatePhaseUpdating;
                pState->Update(pTask, pContext, pApp);
            });
        }
    }
    pState->m_pWorker = pWorker;
    JobThread& job = pWorker->GetJob();
    if (!job.HasThread()) {
        // A worker that was never started cannot run the state.
        pState->m_pWorker = nullptr;
        threads.Return(pWorker);
        return;
    }
    job.Resume();
    for (;;) {
        job.Wait();
        if (job.IsDone() != 0) {
            pState->m_pWorker = nullptr;
            threads.Return(pWorker);
            return;
        }
        if (pWorker->IsWaiting()) return;
    }
}

void GameStateManager::Shutdown(pelk::CFrameworkContext* pContext, CApp* pApp)
{
    if (!m_stack.empty()) m_stack.back()->OnDeactivate(pContext, pApp);
    // Queued states go first, newest first, as if they stood above the
    // stack: a queued state's completion callback commonly releases the
    // stacked state that pushed it and parked (UnblockGameStateThread on
    // it), which must still exist then. They get OnLeave although they
    // never entered: a state must cope with a leave after its construction
    // only.
    for (auto it = m_queue.rbegin(); it != m_queue.rend(); ++it) {
        IGameState* const pState = it->m_pState;
        if (!pState) continue;
        pState->m_nEnding = 1;
        LeaveAndDestroy(pState, pContext, pApp);
    }
    while (!m_stack.empty()) {
        m_stack.back()->m_nEnding = 1;
        RemoveTop(pContext, pApp);
    }
    m_stack = {};
    m_queue = {};
    m_pCurrentState = nullptr;
}

GameStateManager& GetGameStateManager()
{
    static GameStateManager s_manager;
    return s_manager;
}

void SetGameStateName(IGameState* pState, const char* pszName)
{
    if (!pState) return;
    // Bounded: a longer name is cut rather than overrunning the field.
    std::snprintf(pState->m_szName, IGameState::kNameBytes, "%s", pszName ? pszName : "");
}

void SetGameStateCallback(IGameState* pState, std::function<void(IGameState*)> callback)
{
    if (pState) pState->m_completion = std::move(callback);
}

IGameState* FindGameStateByName(const char* pszName)
{
    return GetGameStateManager().Find(pszName);
}

bool IsTopGameState(IGameState* pState)
{
    return GetGameStateManager().IsTopGameState(pState);
}

IGameState* GetCurrentGameState()
{
    return GetGameStateManager().GetCurrentState();
}

void RequestCloseTopState()
{
    GetGameStateManager().AppendRequest(StateRequestKind::CloseTop, nullptr);
}

void AnimateGameStateControl(IGameState* pState, int nKind, void* pControl)
{
    AnimateGameStateControls(pState, nKind, std::vector<void*>{pControl});
}

void AnimateGameStateControls(IGameState* pState, int nKind, const std::vector<void*>& controls)
{
    if (pState && pState->m_pDialogAnim) GetStateAnimation().Animate(*pState->m_pDialogAnim, nKind, controls);
}
