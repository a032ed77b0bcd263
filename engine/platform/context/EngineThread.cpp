#include "engine/platform/context/EngineThread.h"

#include "engine/platform/context/EngineContext.h"

#include <cstring>
#include <new>

namespace vexa {
namespace {

constexpr int kPriorityTable[kThreadPriorityIndexCount] = {
    host::kThreadPriorityIdle,         host::kThreadPriorityLowest,      host::kThreadPriorityBelowNormal,
    host::kThreadPriorityNormal,       host::kThreadPriorityAboveNormal, host::kThreadPriorityHighest,
    host::kThreadPriorityTimeCritical,
};

static_assert(alignof(EngineThread) <= 8, "engine allocators align blocks to at least 8 bytes");

} // namespace

int ThreadPriorityForIndex(int nPriorityIndex)
{
    if (nPriorityIndex < 0 || nPriorityIndex >= kThreadPriorityIndexCount) return host::kThreadPriorityNormal;
    return kPriorityTable[nPriorityIndex];
}

EngineThread::EngineThread(IMemoryAllocator* pAllocator, EngineThreadProc pEntry, void* pUserData)
    : m_pAllocator(pAllocator), m_pEntry(pEntry), m_pUserData(pUserData)
{
}

const char* EngineThread::GetName() const
{
    return m_bHasName ? reinterpret_cast<const char*>(this + 1) : nullptr;
}

std::uint32_t EngineThread::Run()
{
    // The system name was given by the host thread before the gate of the
    // host thread opened; here the thread waits for its creator.
    m_startEvent.Wait(host::kInfinite);
    const std::uint32_t nExitCode = m_pEntry(this, m_pUserData);
    ReleaseLocked(this);
    return nExitCode;
}

void EngineThread::Destroy()
{
    IMemoryAllocator* const pAllocator = m_pAllocator;
    // Joins the thread, or lets it go when this runs on the thread itself.
    this->~EngineThread();
    pAllocator->Free(this);
}

EngineThread* CreateNamedThread(EngineContext* pContext, EngineThreadProc pEntry, void* pUserData,
                                std::uint32_t nStackBytes, int nPriorityIndex, const char* pszName)
{
    if (!pContext || !pEntry || !pContext->GetAllocator()) return nullptr;
    if (nPriorityIndex < 0 || nPriorityIndex >= kThreadPriorityIndexCount) return nullptr;

    IMemoryAllocator* const pAllocator = pContext->GetAllocator();
    const std::size_t nNameBytes = pszName ? std::strlen(pszName) : 0;
    const std::size_t nBlockBytes = sizeof(EngineThread) + nNameBytes + 1;
    void* const pMemory = pAllocator->AllocateZeroed(nBlockBytes, &kAllocationTagEngineSystem);
    if (!pMemory) return nullptr;
    EngineThread* const pThread = ::new (pMemory) EngineThread(pAllocator, pEntry, pUserData);
    char* const pszCopy = reinterpret_cast<char*>(pThread + 1);
    if (pszName) std::memcpy(pszCopy, pszName, nNameBytes);
    pszCopy[nNameBytes] = '\0';
    pThread->m_bHasName = pszName != nullptr;

    // Created parked; the host gives it its system name and priority.
    const bool bCreated =
        pThread->m_thread.Create([pThread] { return pThread->Run(); }, std::string_view(pszCopy, nNameBytes),
                                 nStackBytes, kPriorityTable[nPriorityIndex]);
    if (!bCreated) {
        pThread->~EngineThread();
        pAllocator->Free(pMemory);
        return nullptr;
    }
    pThread->m_nThreadId = pThread->m_thread.GetId();
    // Both references are counted before the thread can run: the creator's
    // and the running thread's, which the thread lets go when its entry has
    // returned. Counting the thread's own reference only once it runs would
    // let a creator that releases at once free the object under it.
    pThread->SetInitialRefCount(2);
    pThread->m_thread.Resume();
    return pThread;
}

std::uint32_t WaitThreadExit(EngineThread* pThread)
{
    if (!pThread) return host::kStillActive;
    if (pThread->m_thread.Wait(host::kInfinite) != host::EWaitResult::kSignalled) return host::kStillActive;
    return pThread->m_thread.GetExitCode();
}

} // namespace vexa
