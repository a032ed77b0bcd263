#include "host/Thread.h"

#include "host/CrashHandler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace host {

namespace detail {

// What the CThread object and its running thread share. Everything that
// changes after Create is guarded by m_lock, except m_entry, which only the
// thread touches once it runs.
struct SThreadState {
    std::mutex m_lock;
    std::condition_variable m_changed;
    pthread_t m_thread{};
    ThreadEntry m_entry;
    std::string m_szName;
    int m_nPriority = kThreadPriorityNormal;
    std::uint32_t m_nId = 0;
    std::uint32_t m_nExitCode = kStillActive;
    bool m_bStarted = false;   // the thread is at its gate and has its id
    bool m_bResumed = false;   // the gate is open
    bool m_bCancelled = false; // the gate was opened only to let the thread end
    bool m_bFinished = false;  // the entry has returned (the thread still exists)
};

} // namespace detail

namespace {

using detail::SThreadState;

// The nice value of the process when the first priority is applied: thread
// priorities are offsets from it, so a game started under `nice` keeps its
// threads relative to one another.
int BaseNice()
{
    static const int s_nBaseNice = [] {
        errno = 0;
        const int nNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
        return errno == 0 ? nNice : 0;
    }();
    return s_nBaseNice;
}

// The nice offset for a priority of the game's scale. Values between the
// named ones go to the nearest step towards normal; the two saturating
// values (idle, time critical) take the ends of the nice range.
int NiceOffsetForPriority(int nPriority)
{
    if (nPriority <= kThreadPriorityIdle) {
        return 39;
    }
    if (nPriority >= kThreadPriorityTimeCritical) {
        return -39;
    }
    const int nStep = std::clamp(nPriority, kThreadPriorityLowest, kThreadPriorityHighest);
    return -5 * nStep;
}

// Best effort: raising a thread above the process needs a privilege that the
// game usually lacks; the request is then simply not applied.
void ApplyPriority(std::uint32_t nThreadId, int nPriority)
{
    const int nNice = std::clamp(BaseNice() + NiceOffsetForPriority(nPriority), -20, 19);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(nThreadId), nNice);
}

// The OS keeps kMaxOsThreadNameBytes bytes of a name; cut there, but not in
// the middle of a UTF-8 character.
std::string OsThreadName(std::string_view name)
{
    std::size_t nLength = name.size();
    if (nLength > kMaxOsThreadNameBytes) {
        nLength = kMaxOsThreadNameBytes;
        while (nLength > 0 && (static_cast<unsigned char>(name[nLength]) & 0xC0u) == 0x80u) {
            --nLength;
        }
    }
    return std::string(name.substr(0, nLength));
}

std::size_t StackBytesFor(std::uint32_t nRequested)
{
    const long nPage = ::sysconf(_SC_PAGESIZE);
    const std::size_t nPageBytes = nPage > 0 ? static_cast<std::size_t>(nPage) : 4096;
    const std::size_t nBytes = std::max<std::size_t>(nRequested, kMinThreadStackBytes);
    return (nBytes + nPageBytes - 1) / nPageBytes * nPageBytes;
}

// The body of every CThread: name itself, report in, wait at the gate, run
// the entry, record the exit code. An exception escaping the entry ends the
// process, as an unhandled exception in a thread did on the original
// platform.
void* ThreadMain(void* pArgument) noexcept
{
    std::shared_ptr<SThreadState> pState;
    {
        const std::unique_ptr<std::shared_ptr<SThreadState>> pHolder(
            static_cast<std::shared_ptr<SThreadState>*>(pArgument));
        pState = std::move(*pHolder);
    }
    SThreadState& state = *pState;
    if (!state.m_szName.empty()) {
        SetCurrentThreadName(state.m_szName);
    }
    bool bRun = false;
    {
        std::unique_lock<std::mutex> lock(state.m_lock);
        state.m_nId = CurrentThreadId();
        state.m_bStarted = true;
        ApplyPriority(state.m_nId, state.m_nPriority);
        state.m_changed.notify_all();
        state.m_changed.wait(lock, [&state] { return state.m_bResumed; });
        bRun = !state.m_bCancelled;
    }
    std::uint32_t nExitCode = 0;
    if (bRun) {
        // A crash on this thread, a stack overflow included, is reported
        // from a stack of its own.
        EnableCrashStackOnThisThread();
        nExitCode = state.m_entry();
    }
    // Whatever the entry captured goes now, before any Wait returns.
    state.m_entry = nullptr;
    {
        const std::lock_guard<std::mutex> guard(state.m_lock);
        state.m_nExitCode = nExitCode;
        state.m_bFinished = true;
        state.m_changed.notify_all();
    }
    return nullptr;
}

} // namespace

CThread::CThread() noexcept = default;

CThread::CThread(ThreadEntry entry, std::string_view name, std::uint32_t nStackBytes, int nPriority)
{
    Create(std::move(entry), name, nStackBytes, nPriority);
}

CThread::~CThread()
{
    Destroy();
}

CThread::CThread(CThread&& other) noexcept = default;

CThread& CThread::operator=(CThread&& other) noexcept
{
    if (this != &other) {
        Destroy();
        m_pState = std::move(other.m_pState);
    }
    return *this;
}

bool CThread::Create(ThreadEntry entry, std::string_view name, std::uint32_t nStackBytes, int nPriority)
{
    if (m_pState != nullptr || !entry) {
        return false;
    }
    auto pState = std::make_shared<SThreadState>();
    pState->m_entry = std::move(entry);
    pState->m_szName = std::string(name);
    pState->m_nPriority = nPriority;

    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        return false;
    }
    if (nStackBytes != 0) {
        // A size the system refuses leaves the default, which is larger.
        ::pthread_attr_setstacksize(&attributes, StackBytesFor(nStackBytes));
    }
    auto* pHolder = new (std::nothrow) std::shared_ptr<SThreadState>(pState);
    const int nResult =
        pHolder != nullptr ? ::pthread_create(&pState->m_thread, &attributes, ThreadMain, pHolder) : -1;
    ::pthread_attr_destroy(&attributes);
    if (nResult != 0) {
        delete pHolder;
        return false;
    }

    // Return only once the thread has its id and name, as a thread created
    // suspended has them at once.
    std::unique_lock<std::mutex> lock(pState->m_lock);
    pState->m_changed.wait(lock, [&state = *pState] { return state.m_bStarted; });
    lock.unlock();
    m_pState = std::move(pState);
    return true;
}

bool CThread::Create(ThreadProc pProc, void* pArgument, std::string_view name, std::uint32_t nStackBytes,
                     int nPriority)
{
    if (pProc == nullptr) {
        return false;
    }
    return Create([pProc, pArgument] { return pProc(pArgument); }, name, nStackBytes, nPriority);
}

bool CThread::Resume()
{
    if (m_pState == nullptr) {
        return false;
    }
    const std::lock_guard<std::mutex> guard(m_pState->m_lock);
    if (m_pState->m_bResumed) {
        return false;
    }
    m_pState->m_bResumed = true;
    m_pState->m_changed.notify_all();
    return true;
}

EWaitResult CThread::Wait(std::uint32_t nTimeoutMs) const
{
    if (m_pState == nullptr) {
        return EWaitResult::kFailed;
    }
    SThreadState& state = *m_pState;
    std::unique_lock<std::mutex> lock(state.m_lock);
    const auto finished = [&state] { return state.m_bFinished; };
    if (nTimeoutMs == kInfinite) {
        state.m_changed.wait(lock, finished);
        return EWaitResult::kSignalled;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    return state.m_changed.wait_until(lock, deadline, finished) ? EWaitResult::kSignalled
                                                                 : EWaitResult::kTimeout;
}

std::uint32_t CThread::GetExitCode() const
{
    if (m_pState == nullptr) {
        return kStillActive;
    }
    const std::lock_guard<std::mutex> guard(m_pState->m_lock);
    return m_pState->m_nExitCode;
}

bool CThread::IsRunning() const
{
    if (m_pState == nullptr) {
        return false;
    }
    const std::lock_guard<std::mutex> guard(m_pState->m_lock);
    return !m_pState->m_bFinished;
}

std::uint32_t CThread::GetId() const
{
    if (m_pState == nullptr) {
        return 0;
    }
    const std::lock_guard<std::mutex> guard(m_pState->m_lock);
    return m_pState->m_nId;
}

const std::string& CThread::GetName() const
{
    static const std::string s_szNone;
    // The name never changes after Create, so it is read without the lock.
    return m_pState != nullptr ? m_pState->m_szName : s_szNone;
}

int CThread::GetPriority() const
{
    if (m_pState == nullptr) {
        return kThreadPriorityNormal;
    }
    const std::lock_guard<std::mutex> guard(m_pState->m_lock);
    return m_pState->m_nPriority;
}

void CThread::SetPriority(int nPriority)
{
    if (m_pState == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> guard(m_pState->m_lock);
    m_pState->m_nPriority = nPriority;
    // Only while the thread surely exists: once it has finished, its kernel
    // id may soon name another thread.
    if (m_pState->m_bStarted && !m_pState->m_bFinished) {
        ApplyPriority(m_pState->m_nId, nPriority);
    }
}

void CThread::Destroy()
{
    if (m_pState == nullptr) {
        return;
    }
    const std::shared_ptr<SThreadState> pState = std::move(m_pState);
    {
        const std::lock_guard<std::mutex> guard(pState->m_lock);
        if (!pState->m_bResumed) {
            pState->m_bCancelled = true;
            pState->m_bResumed = true;
            pState->m_changed.notify_all();
        }
    }
    if (::pthread_equal(::pthread_self(), pState->m_thread)) {
        ::pthread_detach(pState->m_thread);
    } else {
        ::pthread_join(pState->m_thread, nullptr);
    }
}

std::uint32_t CurrentThreadId()
{
    thread_local const std::uint32_t t_nId = static_cast<std::uint32_t>(::gettid());
    return t_nId;
}

bool SetCurrentThreadName(std::string_view name)
{
    const std::string szOsName = OsThreadName(name);
    return ::pthread_setname_np(::pthread_self(), szOsName.c_str()) == 0;
}

std::uint32_t GetAvailableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int nCount = CPU_COUNT(&set);
        if (nCount > 0)
            return static_cast<std::uint32_t>(nCount);
    }
    const long nOnline = sysconf(_SC_NPROCESSORS_ONLN);
    return nOnline > 0 ? static_cast<std::uint32_t>(nOnline) : 1u;
}

} // namespace host
