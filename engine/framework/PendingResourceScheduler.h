#pragma once
// pending: the resource scheduler thread. The real record holds the
// thread's auto-reset wake event, its thread handle and the framework
// context, and its thread loads and unloads the slots whose requested and
// loaded bits differ. Until it is built the record only counts the wake
// signals it receives, which is all the resource table asks of it.

#include <atomic>
#include <cstdint>

namespace pelk {

struct ResourceSchedulerThread {
    std::atomic<std::uint32_t> m_nWakeSignals{0};
};

// Signals the scheduler's wake event.
void SignalResourceScheduler(ResourceSchedulerThread* pScheduler);

} // namespace pelk
