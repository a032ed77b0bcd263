#pragma once
// Named threads created suspended. The engine creates a thread, publishes
// the thread object where the new thread will look for it, and only then
// lets it run; so a CThread starts parked at a start gate and its entry runs
// only after Resume(). Priorities use the original platform's values.

#include "host/Sync.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// The exit code of a thread whose entry has not returned yet.
inline constexpr std::uint32_t kStillActive = 259;

// Thread priorities as the game gives them.
inline constexpr int kThreadPriorityIdle = -15;
inline constexpr int kThreadPriorityLowest = -2;
inline constexpr int kThreadPriorityBelowNormal = -1;
inline constexpr int kThreadPriorityNormal = 0;
inline constexpr int kThreadPriorityAboveNormal = 1;
inline constexpr int kThreadPriorityHighest = 2;
inline constexpr int kThreadPriorityTimeCritical = 15;

// The longest thread name the OS keeps (Linux: 15 bytes and the NUL).
inline constexpr std::size_t kMaxOsThreadNameBytes = 15;

// The smallest stack a thread gets. The game asks for stacks as small as
// 32 KiB, which on its original platform is only what is committed up front
// while the reserve stays at the program's default of 1 MiB; so a requested
// size is a minimum and no thread gets less than 1 MiB. Instrumented
// (sanitizer) builds need about four times the stack.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::uint32_t kMinThreadStackBytes = 4u << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr std::uint32_t kMinThreadStackBytes = 4u << 20;
#else
inline constexpr std::uint32_t kMinThreadStackBytes = 1u << 20;
#endif
#else
inline constexpr std::uint32_t kMinThreadStackBytes = 1u << 20;
#endif

namespace detail {
struct SThreadState;
} // namespace detail

using ThreadEntry = std::function<std::uint32_t()>;
using ThreadProc = std::uint32_t (*)(void* pArgument);

// A thread that exists from Create() on but runs its entry only after
// Resume().
//
// Lifetime: destroying the object (or Destroy()) waits for the entry to
// return and joins the thread. A thread that was never resumed is let go
// through its gate with the entry skipped, so it ends at once: its entry
// never runs. Destroying the object from its own thread (an entry that
// deletes its own CThread) detaches the thread instead of joining itself;
// the thread's bookkeeping is shared with the running thread, so that is
// safe. An infinite Wait on a thread that is never resumed never returns.
class CThread {
public:
    CThread() noexcept;
    // Creates at once; IsCreated() tells whether that succeeded.
    CThread(ThreadEntry entry, std::string_view name, std::uint32_t nStackBytes = 0,
            int nPriority = kThreadPriorityNormal);
    ~CThread();
    CThread(CThread&& other) noexcept;
    CThread& operator=(CThread&& other) noexcept;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the thread parked at its start gate. The name is kept whole;
    // the OS gets its first kMaxOsThreadNameBytes bytes (cut before a
    // partial UTF-8 character); an empty name leaves the OS name alone.
    // nStackBytes 0 takes the system default, anything else is raised to
    // kMinThreadStackBytes. The priority is applied as far as the system
    // permits and never makes creation fail. Fails (false) for an empty
    // entry, when the object already has a thread, or when the system
    // refuses the thread.
    bool Create(ThreadEntry entry, std::string_view name, std::uint32_t nStackBytes = 0,
                int nPriority = kThreadPriorityNormal);
    bool Create(ThreadProc pProc, void* pArgument, std::string_view name, std::uint32_t nStackBytes = 0,
                int nPriority = kThreadPriorityNormal);

    // Opens the start gate. True the first time; false when already resumed
    // or when there is no thread.
    bool Resume();

    // Waits for the entry to return: kSignalled, kTimeout, or kFailed when
    // there is no thread.
    EWaitResult Wait(std::uint32_t nTimeoutMs = kInfinite) const;

    // kStillActive until the entry has returned (also before Resume and
    // when there is no thread), then the entry's result.
    std::uint32_t GetExitCode() const;
    bool IsCreated() const { return m_pState != nullptr; }
    // From Create until the entry has returned (a parked thread is running).
    bool IsRunning() const;
    // The thread's id as CurrentThreadId() gives it on that thread; 0 when
    // there is no thread.
    std::uint32_t GetId() const;
    // The name given to Create, whole.
    const std::string& GetName() const;

    // The last priority set (what was asked, whatever the OS made of it).
    int GetPriority() const;
    void SetPriority(int nPriority);

    // Waits for the entry and joins; see the lifetime note above.
    void Destroy();

private:
    // Shared with the running thread, which keeps it alive until it ends.
    std::shared_ptr<detail::SThreadState> m_pState;
};

// A stable 32-bit id of the calling thread, unique among the live threads of
// the process (the kernel's thread id).
std::uint32_t CurrentThreadId();

// Names the calling thread for debuggers and tools, cut to
// kMaxOsThreadNameBytes bytes. False when the OS refused.
bool SetCurrentThreadName(std::string_view name);

// The number of logical processors this process may run on (its affinity
// set); at least 1.
std::uint32_t GetAvailableProcessorCount();

} // namespace host
