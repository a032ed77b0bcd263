#include "engine/script/PendingHostFunctions.h"

#include <atomic>

namespace pelk::script {
namespace {

// Any thread running a script may reach a pending callback.
std::atomic<std::uint32_t> g_nPendingCalls{0};
std::atomic<std::uint32_t> g_nLastPendingTypeHash{0};

} // namespace

PendingHostCalls GetPendingHostCalls()
{
    PendingHostCalls calls;
    calls.m_nCount = g_nPendingCalls.load();
    calls.m_nLastTypeHash = g_nLastPendingTypeHash.load();
    return calls;
}

void ResetPendingHostCalls()
{
    g_nPendingCalls.store(0);
    g_nLastPendingTypeHash.store(0);
}

void RecordPendingHostCall(std::uint32_t nTypeHash)
{
    g_nLastPendingTypeHash.store(nTypeHash);
    g_nPendingCalls.fetch_add(1);
}

} // namespace pelk::script
