#include "game/services/states/StateThreads.h"

#include "game/services/states/GameStates.h"

#include <cstdio>

namespace {

std::atomic<int> g_nPendingCloseBlockAdjustments{0};

} // namespace

bool CStateWorkerThread::Start(const char* pszName)
{
    m_nWaiting = 0;
    return m_job.Start(nullptr, pszName, CStateThreadManager::kWorkerPriorityIndex,
                       CStateThreadManager::kWorkerStackBytes);
}

void CStateWorkerThread::Stop()
{
    // A job still in a run at exit belongs to a state blocked inside its
    // update: joining it would never end.
    if (!m_job.HasThread() || m_job.IsDone() != 0) {
        m_job.Stop();
    } else {
        m_job.Abandon();
    }
    m_nWaiting = 0;
}

bool CStateWorkerThread::IsWaiting()
{
    bool bWaiting = false;
    m_job.WithLock([&] { bWaiting = m_nWaiting != 0; });
    return bWaiting;
}

void CStateWorkerThread::Block()
{
    m_job.ParkRun([&] { m_nWaiting = 1; });
}

void CStateWorkerThread::Unblock()
{
    m_job.ResetDoneEvent([&] { m_nWaiting = 0; });
}

int CStateThreadManager::StartThreads()
{
    for (int i = 0; i < kWorkerCount; ++i) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "StateThread%d", i);
        m_workers[i].Start(szName);
    }
    return 1;
}

void CStateThreadManager::StopThreads()
{
    for (int i = 0; i < kWorkerCount; ++i) {
        m_workers[i].Stop();
        m_lent[i] = false;
    }
}

CStateWorkerThread* CStateThreadManager::Lend()
{
    for (int i = 0; i < kWorkerCount; ++i) {
        if (m_lent[i]) continue;
        m_lent[i] = true;
        return &m_workers[i];
    }
    return nullptr;
}

void CStateThreadManager::Return(CStateWorkerThread* pWorker)
{
    for (int i = 0; i < kWorkerCount; ++i) {
        if (&m_workers[i] == pWorker) m_lent[i] = false;
    }
}

int CStateThreadManager::GetLentCount() const
{
    int nCount = 0;
    for (const bool bLent : m_lent) nCount += bLent ? 1 : 0;
    return nCount;
}

CStateThreadManager& GetStateThreadManager()
{
    static CStateThreadManager s_manager;
    return s_manager;
}

void BlockGameStateThread(IGameState* pState)
{
    if (!pState || !pState->m_pWorker) return;
    g_nPendingCloseBlockAdjustments.fetch_sub(1);
    pState->m_pWorker->Block();
}

void UnblockGameStateThread(IGameState* pState)
{
    if (!pState || !pState->m_pWorker) return;
    g_nPendingCloseBlockAdjustments.fetch_add(1);
    pState->m_pWorker->Unblock();
}

int GetPendingCloseBlockAdjustments()
{
    return g_nPendingCloseBlockAdjustments.load();
}

void ReleasePendingCloseBlock()
{
    g_nPendingCloseBlockAdjustments.fetch_add(1);
}

int TakePendingCloseBlockAdjustments()
{
    return g_nPendingCloseBlockAdjustments.exchange(0);
}
