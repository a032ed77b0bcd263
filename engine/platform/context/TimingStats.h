#pragma once
// A small record of durations: the largest, the smallest, the count, and the
// average of the last ten, kept by the frame profiler and several framework
// services. The render thread, the schedulers and the main thread all add
// samples, so every change holds the record's spin lock (a word taken by
// compare-exchange 0 -> 1; the waiting thread yields between attempts).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct TimingStats {
    static constexpr std::size_t kRingSize = 10;

    // A copy of the figures taken under the lock.
    struct SSnapshot {
        std::uint64_t m_nClockValue;
        std::uint64_t m_nMaximum;
        std::uint64_t m_nMinimum;
        std::uint64_t m_nCount;
        double m_dAverage;
        std::array<std::uint64_t, kRingSize> m_anRing;
        const char* m_pszName;
    };

    // Clears the figures (the minimum to all ones) and sets the name and the
    // clock value (ticks per second of the samples; 1 for plain counts),
    // under the lock.
    void Reset(const char* pszName, std::uint64_t nClockValue);
    // Adds end - start (unsigned): into the ring at count mod 10, the maximum
    // and the minimum; the count rises by one, and when the ring wrapped to
    // its first entry the average is recomputed over the filled entries.
    void AddSample(std::uint64_t nStart, std::uint64_t nEnd);
    void SetClockValue(std::uint64_t nClockValue);
    SSnapshot Read() const;

    mutable std::atomic<std::uint64_t> m_nLock{0};
    std::uint64_t m_nClockValue = 0;
    std::uint64_t m_nMaximum = 0;
    std::uint64_t m_nMinimum = ~std::uint64_t{0};
    std::uint64_t m_nCount = 0;
    double m_dAverage = 0.0;
    std::array<std::uint64_t, kRingSize> m_anRing{};
    const char* m_pszName = nullptr;

private:
    void Lock() const;
    void Unlock() const;
};

// The profiler's timing records: one static array, built on first use and
// outliving every context. The first five are the renderer's and the task
// graph's; the task graph lends entries 55 to 105 to its nodes.
inline constexpr std::size_t kProfilerTimingRecordCount = 128;
TimingStats* GetProfilerTimingRecords();
// Names the first five records: "RenderGraphGPU" (the GPU timer's ticks per
// second), "RenderGraphCPU", "AllRender", "TaskGraphCPU" (the
// high-resolution counter's) and "RenderGraphGPUCommandNum" (plain counts).
void NameProfilerTimingRecords(std::uint64_t nGpuFrequency, std::uint64_t nCpuFrequency);
