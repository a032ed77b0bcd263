#pragma once
// GPU frame timing, the executors' query results and the event-marker
// functions of the graphics device.
//
// Frame timing: the device keeps a ring of timing sets (begin and end
// timestamps and a timestamp-disjoint query), one per frame in flight.
// BeginGpuFrameTiming opens the current set when a frame's replay starts;
// CollectGpuFrameTiming closes it once the frame is handed over, moves to
// the oldest set and waits for its results, so that the times of a frame
// arrive set count - 1 frames later. The same call moves every executor of
// the device's chain to its next frame slot and reads that slot's
// timestamp and pipeline-statistics queries (issued a ring ago) without
// flushing, and polls the fences of the device's segments for that slot
// (emptying it for its next frame). A disjoint interval gives zeros
// everywhere for that frame.
//
// Both run on the thread that owns the immediate context, under the device
// context lock; the waits yield between polls.

#include "engine/gfx/device/GraphicsDevice.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <vector>

namespace vexa {

// Query state bits of a pipeline-statistics query in its frame slot.
inline constexpr std::uint8_t kStatisticsBegun = 1u << 0;
inline constexpr std::uint8_t kStatisticsEnded = 1u << 1;

// The query tables of one executor: per frame slot nTimestamps timestamp
// queries with an issued mark and a 64-bit result each, and nStatistics
// pipeline-statistics queries with a state byte and the eleven counters
// each. Entry [slot][i] is at slot x count + i.
struct ExecutorQueryTables {
    std::uint32_t m_nSlots = 0;
    std::uint32_t m_nTimestamps = 0;
    std::uint32_t m_nStatistics = 0;
    std::vector<host::gpu::GpuRef<host::gpu::CGpuQuery>> m_timestampQueries;
    std::vector<std::uint8_t> m_timestampIssued;
    std::vector<std::uint64_t> m_timestamps;
    std::vector<host::gpu::GpuRef<host::gpu::CGpuQuery>> m_statisticsQueries;
    std::vector<std::uint8_t> m_statisticsState;
    std::vector<host::gpu::PipelineStatisticsData> m_statistics;
    // Ticks a second of the timestamps last collected (1 when unknown).
    std::uint64_t m_nFrequency = 1;

    std::uint32_t TimestampEntry(std::uint32_t nSlot, std::uint32_t nIndex) const
    {
        return nSlot * m_nTimestamps + nIndex;
    }
    std::uint32_t StatisticsEntry(std::uint32_t nSlot, std::uint32_t nIndex) const
    {
        return nSlot * m_nStatistics + nIndex;
    }
};

// Gives an executor its query tables for nSlots frame slots, the queries
// named "TimeStamp[%d][%d]" and "PipelineStatistics[%d][%d]" (slot, index).
// With both counts 0 the executor keeps no tables. A failing creation is
// reported to the device's error sink and leaves the executor without
// tables; false then.
bool CreateExecutorQueryTables(CDisplayListExecutor* pExecutor, CGraphicsDevice* pDevice, std::uint32_t nSlots,
                               std::uint32_t nTimestamps, std::uint32_t nStatistics);

// Opens the current timing set on the immediate context: Begin of its
// disjoint query, End of its begin timestamp.
void BeginGpuFrameTiming(CGraphicsDevice* pDevice);
// Closes the current set, advances the ring and reads the oldest set and
// the executors' queries of their new frame slot (see the top). A query
// that cannot be read (never issued, a failing call) ends its wait and
// counts as unread: the frame's times stay 0 and the frequency 1.
void CollectGpuFrameTiming(CGraphicsDevice* pDevice);

// The frame-slot step alone: every executor of the device's chain moves to
// its next frame slot, nothing is read (a frame end with no side entries).
void AdvanceExecutorFrameSlots(CGraphicsDevice* pDevice);

// The event-marker functions: they bracket work on the immediate context of
// the current device with debug labels. Loaded once per device; false (and
// nothing written) when the GPU layer has no debug labels, markers then
// stay off.
bool LoadPerfMarkerFunctions(CGraphicsDevice* pDevice, PerfBeginEventFn* ppfnBegin, PerfEndEventFn* ppfnEnd);

} // namespace vexa
