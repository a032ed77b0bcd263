#include "engine/platform/context/DebugLog.h"

#include "host/DebugOutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace vexa {
namespace {

std::atomic<IDebugLogWriter*> g_pDebugLogWriter{nullptr};

} // namespace

IDebugLogWriter* GetDebugLogWriter()
{
    return g_pDebugLogWriter.load(std::memory_order_acquire);
}

void SetDebugLogWriter(IDebugLogWriter* pWriter)
{
    g_pDebugLogWriter.store(pWriter, std::memory_order_release);
}

namespace {
std::atomic<std::uint32_t> g_nDebugLogLevelMask{0xFFFFFFFFu};
} // namespace

std::uint32_t GetDebugLogLevelMask()
{
    return g_nDebugLogLevelMask.load(std::memory_order_relaxed);
}

void SetDebugLogLevelMask(std::uint32_t nMask)
{
    g_nDebugLogLevelMask.store(nMask, std::memory_order_relaxed);
}

void PrintDebugMessage(const char* pszFormat, ...)
{
    if (!pszFormat) return;
    char szText[kMaxDebugMessageBytes + 1];
    va_list arguments;
    va_start(arguments, pszFormat);
    const int nLength = std::vsnprintf(szText, sizeof szText, pszFormat, arguments);
    va_end(arguments);
    if (nLength < 0 || static_cast<std::size_t>(nLength) > kMaxDebugMessageBytes) return;
    host::DebugOutput(std::string_view(szText, static_cast<std::size_t>(nLength)));
}

} // namespace vexa
