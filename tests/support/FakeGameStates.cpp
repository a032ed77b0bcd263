#include "tests/support/FakeGameStates.h"

namespace worldbuild {

IGameState* CFakeGameStateManager::GetCurrentGameState()
{
    // The caller is an opaque token to the launchers.
    return m_bHasCurrentState ? reinterpret_cast<IGameState*>(&m_caller) : nullptr;
}

bool CFakeGameStateManager::HasWorkerJob(const IGameState& /*state*/) const
{
    return m_bWorkerJob;
}

void CFakeGameStateManager::PushGameState(std::unique_ptr<CMessageDialogState> pState)
{
    std::lock_guard lock(m_mutex);
    m_shown.push_back({pState->GetKind(), pState->GetClassName(), pState->GetText(), pState->GetPersonId(),
                       pState->ShowsFace(), false, 0});
    m_pending.push_back(std::move(pState));
    m_changed.notify_all();
}

void CFakeGameStateManager::BlockGameStateThread(IGameState& /*state*/)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_nParked;
        m_changed.notify_all();
    }
    if (m_bAnswering) {
        for (;;) {
            std::pair<void*, std::function<void()>> wait;
            {
                std::lock_guard lock(m_mutex);
                if (m_pendingWaits.empty()) break;
                wait = std::move(m_pendingWaits.front());
                m_pendingWaits.pop_front();
            }
            if (wait.first && m_bSkipWaits) *static_cast<bool*>(wait.first) = true;
            if (wait.second) wait.second();
        }
        for (;;) {
            std::int32_t nResult = CMessageDialogState::kNoResult;
            {
                std::lock_guard lock(m_mutex);
                if (m_pending.empty()) break;
                if (!m_closeCodes.empty()) {
                    nResult = m_closeCodes.front();
                    m_closeCodes.pop_front();
                }
            }
            CloseTop(nResult);
        }
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_nReleases > 0; });
    --m_nReleases;
}

void CFakeGameStateManager::UnblockGameStateThread(IGameState& /*state*/)
{
    std::lock_guard lock(m_mutex);
    ++m_nReleases;
    m_changed.notify_all();
}

void CFakeGameStateManager::QueueClose(std::int32_t nResult)
{
    std::lock_guard lock(m_mutex);
    m_closeCodes.push_back(nResult);
}

bool CFakeGameStateManager::CloseTop(std::int32_t nResult)
{
    std::unique_ptr<CMessageDialogState> pState;
    std::size_t nIndex = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty()) return false;
        pState = std::move(m_pending.front());
        m_pending.pop_front();
        nIndex = m_shown.size() - m_pending.size() - 1;
    }
    // The manager's pass enters the state; the player closes the dialog,
    // whose signal asks for the top state to close; the manager leaves it,
    // which runs the completion (and may release the caller).
    pState->Enter();
    pState->OnDialogClosed();
    pState->Leave(nResult);
    std::lock_guard lock(m_mutex);
    m_shown[nIndex].m_bClosed = true;
    m_shown[nIndex].m_nResult = pState->GetResult();
    return true;
}

bool CFakeGameStateManager::WaitForPush(std::size_t nCount, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_shown.size() >= nCount; });
}

bool CFakeGameStateManager::WaitForParked(int nCount, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_nParked >= nCount; });
}

std::vector<SShownDialog> CFakeGameStateManager::Shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::size_t CFakeGameStateManager::PendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

int CFakeGameStateManager::ParkedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nParked;
}

} // namespace worldbuild

namespace worldbuild {

bool CFakeGameStateManager::PushWaitTimeDialogState(std::int32_t nWaitKind, void* pData, std::int32_t nValue,
                                                    std::function<void()> completion)
{
    std::lock_guard lock(m_mutex);
    m_waitPushes.push_back({nWaitKind, pData, nValue});
    m_pendingWaits.emplace_back(pData, std::move(completion));
    m_changed.notify_all();
    return true;
}

std::vector<CFakeGameStateManager::SWaitPush> CFakeGameStateManager::WaitPushes() const
{
    std::lock_guard lock(m_mutex);
    return m_waitPushes;
}

} // namespace worldbuild
