#include "game/app/shell/FramePacer.h"

#include "engine/platform/context/EngineContext.h"
#include "host/RunSwitches.h"
#include "host/Sync.h"

namespace {

std::uint64_t ReadEngineCounter()
{
    return static_cast<std::uint64_t>(vexa::GetTimeCounter());
}

// Without a process context the counter runs in milliseconds; a frequency
// of 0 there would end every wait at once and the pacer would hold nothing.
std::uint64_t EngineFrequency()
{
    return static_cast<std::uint64_t>(vexa::GetTimeCounterFrequency());
}

} // namespace

void FramePacer::Wait()
{
    static constexpr SClock kEngineClock{&ReadEngineCounter, &EngineFrequency, &host::SleepMs};
    // An unattended run may switch the pacing off: every pass is released
    // at once (the release is still recorded).
    if (host::IsFramePacingOff()) {
        m_nLastRelease = ReadEngineCounter();
        return;
    }
    Wait(kEngineClock);
}

void FramePacer::Wait(const SClock& clock)
{
    std::uint64_t nNow = clock.m_pReadCounter();
    const std::uint64_t nFrequency = clock.m_pFrequency();
    const auto nPeriod =
        static_cast<std::uint64_t>(static_cast<double>(nFrequency) * static_cast<double>(m_nInterval) / 60.0);
    const std::uint64_t nTarget = m_nLastRelease + nPeriod;
    while (nNow < nTarget) {
        clock.m_pSleepMs(static_cast<std::uint32_t>(static_cast<double>(nTarget - nNow) * 1000.0 /
                                                    static_cast<double>(nFrequency)));
        nNow = clock.m_pReadCounter();
    }
    m_nLastRelease = nNow;
}
