#include "game/services/jobs/JobThread.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"
#include "host/Sync.h"

#include <chrono>
#include <thread>

namespace {

vexa::EngineLock* g_pSharedLock = nullptr;

} // namespace

bool CreateJobThreadSharedLock(vexa::EngineContext* pContext)
{
    if (!g_pSharedLock) g_pSharedLock = vexa::CreateLockObject(pContext);
    return g_pSharedLock != nullptr;
}

void ReleaseJobThreadSharedLock()
{
    // The count is dropped under the engine context's reference lock.
    if (g_pSharedLock) g_pSharedLock->Release();
    g_pSharedLock = nullptr;
}

vexa::EngineLock* GetJobThreadSharedLock()
{
    return g_pSharedLock;
}

JobThread::JobThread() = default;

JobThread::~JobThread()
{
    Stop();
}

bool JobThread::Start(void (*pFunction)(), const char* pszName, int nPriorityIndex, std::uint32_t nStackBytes)
{
    Stop();
    m_body = pFunction ? std::function<void()>(pFunction) : std::function<void()>();
    return StartThread(pszName, nPriorityIndex, nStackBytes);
}

bool JobThread::StartFunction(const std::function<void()>& body, const char* pszName, int nPriorityIndex,
                              std::uint32_t nStackBytes)
{
    Stop();
    m_body = body;
    return StartThread(pszName, nPriorityIndex, nStackBytes);
}

bool JobThread::StartThread(const char* pszName, int nPriorityIndex, std::uint32_t nStackBytes)
{
    m_nState = 1;
    m_nStop = 0;
    vexa::EngineContext* const pContext = vexa::GetEngineContext();
    m_pThread = vexa::CreateNamedThread(pContext, &JobThread::Run, this, nStackBytes, nPriorityIndex, pszName);
    m_pLock = vexa::CreateLockObject(pContext);
    m_pDoneEvent = std::make_unique<host::CEvent>(host::EEventReset::kAuto, true);
    if (m_pThread && m_pLock) return true;
    Stop();
    return false;
}

std::uint32_t JobThread::Run(vexa::EngineThread* pThread, void* pJob)
{
    auto* const pSelf = static_cast<JobThread*>(pJob);
    for (;;) {
        {
            vexa::EngineLockGuard guard(pSelf->m_pLock);
            if (pSelf->m_nStop != 0) break;
        }
        // A job resumed without a body has nothing to run; it still reports
        // the run as done.
        if (pSelf->m_body) pSelf->m_body();
        pSelf->FinishRun();
        pThread->WaitForSignal();
    }
    pSelf->FinishRun();
    return 0;
}

void JobThread::FinishRun()
{
    vexa::EngineLockGuard guard(m_pLock);
    m_nState = 1;
    m_pDoneEvent->Set();
}

void JobThread::Resume()
{
    if (!m_pThread) return;
    {
        vexa::EngineLockGuard guard(m_pLock);
        m_nState = 0;
        m_pDoneEvent->Reset();
    }
    m_pThread->Signal();
}

int JobThread::IsDone()
{
    vexa::EngineLockGuard guard(m_pLock);
    return m_nState;
}

void JobThread::Wait()
{
    if (m_pDoneEvent) m_pDoneEvent->Wait(host::kInfinite);
}

void JobThread::WaitUntilDone()
{
    while (IsDone() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
}

void JobThread::Stop()
{
    if (m_pThread) {
        WaitUntilDone();
        {
            vexa::EngineLockGuard guard(m_pLock);
            m_nStop = 1;
        }
        m_pThread->Signal();
        vexa::WaitThreadExit(m_pThread);
    }
    ReleaseThreadObjects();
}

void JobThread::ReleaseThreadObjects()
{
    if (m_pThread) {
        vexa::ReleaseLocked(m_pThread);
        m_pThread = nullptr;
    }
    if (m_pLock) {
        vexa::ReleaseLocked(m_pLock);
        m_pLock = nullptr;
    }
    m_pDoneEvent.reset();
}

void JobThread::WithLock(const std::function<void()>& fn)
{
    if (!m_pLock) {
        fn();
        return;
    }
    vexa::EngineLockGuard guard(m_pLock);
    fn();
}

void JobThread::ParkRun(const std::function<void()>& onPark)
{
    // Taken before the owner is told: once the done event is set the owner
    // may abandon the job and forget the thread.
    vexa::EngineThread* const pThread = m_pThread;
    if (!pThread) return;
    {
        vexa::EngineLockGuard guard(m_pLock);
        onPark();
        m_pDoneEvent->Set();
    }
    pThread->WaitForSignal();
}

void JobThread::ResetDoneEvent(const std::function<void()>& fn)
{
    WithLock([&] {
        fn();
        if (m_pDoneEvent) m_pDoneEvent->Reset();
    });
}

void JobThread::Abandon()
{
    // The owner's reference goes; the thread's own reference keeps the
    // thread object, and the wake event it sleeps on, alive until the
    // process ends. Nothing wakes it again, so it never touches the lock or
    // the done event, which go now.
    ReleaseThreadObjects();
}
