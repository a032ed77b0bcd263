#include "engine/gfx/device/GpuFrameTiming.h"

#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "host/Sync.h"
#include "host/TextConversion.h"

#include <string_view>

namespace vexa {

using host::gpu::CGpuQuery;
using host::gpu::IGpuContext;
using host::gpu::Result;

void ExecutorQueryTablesDeleter::operator()(ExecutorQueryTables* pTables) const
{
    delete pTables;
}

namespace {

// Creates nCount queries of a kind for every slot, named by slot and index.
bool CreateQueryTable(CGraphicsDevice* pDevice, host::gpu::QueryKind eKind, std::uint32_t nSlots,
                      std::uint32_t nCount, const char* pszFormat,
                      std::vector<host::gpu::GpuRef<CGpuQuery>>* pQueries)
{
    pQueries->resize(std::size_t{nSlots} * nCount);
    for (std::uint32_t nSlot = 0; nSlot < nSlots; ++nSlot) {
        for (std::uint32_t i = 0; i < nCount; ++i) {
            host::gpu::GpuRef<CGpuQuery>& query = (*pQueries)[std::size_t{nSlot} * nCount + i];
            if (pDevice->Report(pDevice->GetGpu()->CreateQuery(eKind, &query))) return false;
            SetDebugObjectNameFormatted(query.Get(), pszFormat, static_cast<int>(nSlot), static_cast<int>(i));
        }
    }
    return true;
}

// Polls a query until it answers, yielding between polls; false when it
// cannot answer (never issued, or a failing call), which ends the wait.
bool WaitForQuery(IGpuContext* pContext, CGpuQuery* pQuery)
{
    if (!pQuery) return false;
    for (;;) {
        const Result r = pContext->GetData(pQuery, nullptr, 0, 0);
        if (r != Result::False) return r == Result::Ok;
        host::YieldThread();
    }
}

template <class Data>
bool ReadQuery(IGpuContext* pContext, CGpuQuery* pQuery, Data* pData, std::uint32_t nFlags)
{
    return pQuery && pContext->GetData(pQuery, pData, sizeof(Data), nFlags) == Result::Ok;
}

// Reads the queries of an executor's (new) frame slot, issued a ring ago.
void CollectExecutorQueries(IGpuContext* pContext, ExecutorQueryTables& tables, std::uint32_t nSlot,
                            bool bDisjoint, std::uint64_t nFrequency)
{
    if (nSlot >= tables.m_nSlots) return;
    for (std::uint32_t i = 0; i < tables.m_nTimestamps; ++i) {
        const std::uint32_t nEntry = tables.TimestampEntry(nSlot, i);
        if (!tables.m_timestampIssued[nEntry]) continue;
        std::uint64_t nTicks = 0;
        if (!ReadQuery(pContext, tables.m_timestampQueries[nEntry].Get(), &nTicks, host::gpu::kGetDataDoNotFlush) ||
            bDisjoint)
            nTicks = 0;
        tables.m_timestamps[nEntry] = nTicks;
        tables.m_timestampIssued[nEntry] = 0;
    }
    tables.m_nFrequency = nFrequency;
    for (std::uint32_t i = 0; i < tables.m_nStatistics; ++i) {
        const std::uint32_t nEntry = tables.StatisticsEntry(nSlot, i);
        if (tables.m_statisticsState[nEntry] != (kStatisticsBegun | kStatisticsEnded)) continue;
        host::gpu::PipelineStatisticsData statistics;
        if (!ReadQuery(pContext, tables.m_statisticsQueries[nEntry].Get(), &statistics,
                       host::gpu::kGetDataDoNotFlush) ||
            bDisjoint)
            statistics = host::gpu::PipelineStatisticsData();
        tables.m_statistics[nEntry] = statistics;
        tables.m_statisticsState[nEntry] = 0;
    }
}

// The event-marker functions: debug labels on the current device's
// immediate context, the text converted from UTF-16 (at most 1024
// characters).
int PerfBeginEvent(std::uint32_t, const char16_t* pszName)
{
    CGraphicsDevice* const pDevice = GetGraphicsDevice();
    IGpuContext* const pContext = pDevice ? pDevice->GetImmediateContext() : nullptr;
    if (!pContext) return -1;
    std::u16string_view name = pszName ? std::u16string_view(pszName) : std::u16string_view();
    if (name.size() > 1024) name = name.substr(0, 1024);
    char szText[1024 * 3 + 1];
    host::Utf16ToCodePage(host::kCodePageUtf8, name, szText, sizeof szText, host::EUnconvertible::kReplace);
    const CGraphicsDevice::ContextGuard guard(pDevice);
    return pContext->BeginEvent(szText);
}

int PerfEndEvent()
{
    CGraphicsDevice* const pDevice = GetGraphicsDevice();
    IGpuContext* const pContext = pDevice ? pDevice->GetImmediateContext() : nullptr;
    if (!pContext) return -1;
    const CGraphicsDevice::ContextGuard guard(pDevice);
    return pContext->EndEvent();
}

} // namespace

bool CreateExecutorQueryTables(CDisplayListExecutor* pExecutor, CGraphicsDevice* pDevice, std::uint32_t nSlots,
                               std::uint32_t nTimestamps, std::uint32_t nStatistics)
{
    if (!pExecutor) return false;
    pExecutor->SetQueryTables(nullptr);
    if (nTimestamps == 0 && nStatistics == 0) return true;
    if (!pDevice || !pDevice->GetGpu() || nSlots == 0) return false;
    auto* const pTables = new ExecutorQueryTables();
    pTables->m_nSlots = nSlots;
    pTables->m_nTimestamps = nTimestamps;
    pTables->m_nStatistics = nStatistics;
    const std::size_t nTimestampEntries = std::size_t{nSlots} * nTimestamps;
    const std::size_t nStatisticsEntries = std::size_t{nSlots} * nStatistics;
    pTables->m_timestampIssued.assign(nTimestampEntries, 0);
    pTables->m_timestamps.assign(nTimestampEntries, 0);
    pTables->m_statisticsState.assign(nStatisticsEntries, 0);
    pTables->m_statistics.assign(nStatisticsEntries, host::gpu::PipelineStatisticsData());
    if (!CreateQueryTable(pDevice, host::gpu::QueryKind::Timestamp, nSlots, nTimestamps, "TimeStamp[%d][%d]",
                          &pTables->m_timestampQueries) ||
        !CreateQueryTable(pDevice, host::gpu::QueryKind::PipelineStatistics, nSlots, nStatistics,
                          "PipelineStatistics[%d][%d]", &pTables->m_statisticsQueries)) {
        delete pTables;
        return false;
    }
    pExecutor->SetQueryTables(pTables);
    return true;
}

void BeginGpuFrameTiming(CGraphicsDevice* pDevice)
{
    if (!pDevice || !pDevice->m_pTimingSets || !pDevice->m_pContext) return;
    const TimingQuerySet& set = pDevice->m_pTimingSets[pDevice->m_nCurrentTimingSet];
    if (set.m_disjoint) pDevice->m_pContext->Begin(set.m_disjoint.Get());
    if (set.m_frameBegin) pDevice->m_pContext->End(set.m_frameBegin.Get());
}

void CollectGpuFrameTiming(CGraphicsDevice* pDevice)
{
    if (!pDevice) return;
    IGpuContext* const pContext = pDevice->m_pContext;
    const std::uint32_t nSets = pDevice->m_nTimingSetCount;
    GpuFrameTimes times;
    if (pContext && nSets && pDevice->m_pTimingSets) {
        const TimingQuerySet& current = pDevice->m_pTimingSets[pDevice->m_nCurrentTimingSet];
        if (current.m_frameEnd) pContext->End(current.m_frameEnd.Get());
        if (current.m_disjoint) pContext->End(current.m_disjoint.Get());
        pDevice->m_nCurrentTimingSet = (pDevice->m_nCurrentTimingSet + 1) % nSets;
        // The set now addressed is the oldest: its frame ran a ring ago.
        const TimingQuerySet& oldest = pDevice->m_pTimingSets[pDevice->m_nCurrentTimingSet];
        host::gpu::TimestampDisjointData disjoint;
        if (WaitForQuery(pContext, oldest.m_disjoint.Get()) &&
            ReadQuery(pContext, oldest.m_disjoint.Get(), &disjoint, 0)) {
            times.m_nFrequency = disjoint.frequency;
            times.m_bDisjoint = disjoint.disjoint != 0;
        }
        const bool bBegin = WaitForQuery(pContext, oldest.m_frameBegin.Get());
        const bool bEnd = WaitForQuery(pContext, oldest.m_frameEnd.Get());
        if (!times.m_bDisjoint) {
            if (!bBegin || !ReadQuery(pContext, oldest.m_frameBegin.Get(), &times.m_nBegin, 0)) times.m_nBegin = 0;
            if (!bEnd || !ReadQuery(pContext, oldest.m_frameEnd.Get(), &times.m_nEnd, 0)) times.m_nEnd = 0;
        }
    }
    pDevice->m_lastFrameTimes = times;
    AdvanceExecutorFrameSlots(pDevice);
    for (CDisplayListExecutor* pExecutor = pDevice->GetExecutorChain(); pExecutor;
         pExecutor = pExecutor->GetNextExecutor()) {
        if (ExecutorQueryTables* const pTables = pExecutor->GetQueryTables(); pTables && pContext)
            CollectExecutorQueries(pContext, *pTables, pExecutor->m_nFrameSlot, times.m_bDisjoint,
                                   times.m_nFrequency);
    }
    if (CDisplayListSegments* const pSegments = pDevice->GetSegments())
        pSegments->PollFrameFences(pSegments->GetFrameSlot());
}

void AdvanceExecutorFrameSlots(CGraphicsDevice* pDevice)
{
    if (!pDevice) return;
    const std::uint32_t nSets = pDevice->m_nTimingSetCount;
    for (CDisplayListExecutor* pExecutor = pDevice->GetExecutorChain(); pExecutor;
         pExecutor = pExecutor->GetNextExecutor())
        pExecutor->m_nFrameSlot = nSets ? (pExecutor->m_nFrameSlot + 1) % nSets : 0;
}

bool LoadPerfMarkerFunctions(CGraphicsDevice* pDevice, PerfBeginEventFn* ppfnBegin, PerfEndEventFn* ppfnEnd)
{
    if (!pDevice || !ppfnBegin || !ppfnEnd) return false;
    if (!pDevice->m_pfnPerfBeginEvent) {
        if (!pDevice->GetGpu() || !pDevice->GetGpu()->HasDebugLabels()) return false;
        pDevice->m_pfnPerfBeginEvent = &PerfBeginEvent;
        pDevice->m_pfnPerfEndEvent = &PerfEndEvent;
    }
    *ppfnBegin = pDevice->m_pfnPerfBeginEvent;
    *ppfnEnd = pDevice->m_pfnPerfEndEvent;
    return true;
}

} // namespace vexa
