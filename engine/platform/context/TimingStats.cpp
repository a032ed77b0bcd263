#include "engine/platform/context/TimingStats.h"

#include "host/Sync.h"

#include <algorithm>

void TimingStats::Lock() const
{
    for (;;) {
        std::uint64_t nFree = 0;
        if (m_nLock.compare_exchange_weak(nFree, 1, std::memory_order_acquire)) return;
        host::YieldThread();
    }
}

void TimingStats::Unlock() const
{
    std::uint64_t nHeld = 1;
    m_nLock.compare_exchange_strong(nHeld, 0, std::memory_order_release);
}

void TimingStats::Reset(const char* pszName, std::uint64_t nClockValue)
{
    Lock();
    m_nClockValue = nClockValue;
    m_nMaximum = 0;
    m_nMinimum = ~std::uint64_t{0};
    m_nCount = 0;
    m_dAverage = 0.0;
    m_anRing.fill(0);
    m_pszName = pszName;
    Unlock();
}

void TimingStats::AddSample(std::uint64_t nStart, std::uint64_t nEnd)
{
    Lock();
    const std::size_t i = static_cast<std::size_t>(m_nCount % kRingSize);
    const std::uint64_t nDuration = nEnd - nStart;
    m_anRing[i] = nDuration;
    m_nMaximum = std::max(m_nMaximum, nDuration);
    m_nMinimum = std::min(m_nMinimum, nDuration);
    ++m_nCount;
    if (i == 0) {
        const std::size_t nFilled = static_cast<std::size_t>(std::min<std::uint64_t>(m_nCount, kRingSize));
        std::uint64_t nSum = 0;
        for (std::size_t k = 0; k < nFilled; ++k) nSum += m_anRing[k];
        m_dAverage = static_cast<double>(nSum) / static_cast<double>(nFilled);
    }
    Unlock();
}

void TimingStats::SetClockValue(std::uint64_t nClockValue)
{
    Lock();
    m_nClockValue = nClockValue;
    Unlock();
}

TimingStats::SSnapshot TimingStats::Read() const
{
    Lock();
    const SSnapshot snapshot{m_nClockValue, m_nMaximum, m_nMinimum, m_nCount,
                             m_dAverage,    m_anRing,   m_pszName};
    Unlock();
    return snapshot;
}

TimingStats* GetProfilerTimingRecords()
{
    static TimingStats s_records[kProfilerTimingRecordCount];
    return s_records;
}

void NameProfilerTimingRecords(std::uint64_t nGpuFrequency, std::uint64_t nCpuFrequency)
{
    TimingStats* const pRecords = GetProfilerTimingRecords();
    pRecords[0].Reset("RenderGraphGPU", nGpuFrequency);
    pRecords[1].Reset("RenderGraphCPU", nCpuFrequency);
    pRecords[2].Reset("AllRender", nCpuFrequency);
    pRecords[3].Reset("TaskGraphCPU", nCpuFrequency);
    pRecords[4].Reset("RenderGraphGPUCommandNum", 1);
}
