#include "game/app/startup/EngineLogWriter.h"

#include "host/Sync.h"
#include "host/Thread.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::array<const char*, 14> kLevelNames = {
    "pelklog", "log", "info_r", "war1_r", "war2_r", "war3_r", "err1_r",
    "err2_r", "info_f", "war1_f", "war2_f", "war3_f", "err1_f", "err2_f",
};
constexpr std::array<int, 14> kLevelSeverities = {1, 0, 1, 3, 3, 3, 4, 4, 0, 3, 3, 3, 4, 4};

// The writer's line buffer: 1024 bytes with the terminator.
constexpr std::size_t kMaxLineBytes = 1023;

void Append(std::string& line, const char* pszFormat, auto... args)
{
    if (line.size() >= kMaxLineBytes) return;
    char buffer[kMaxLineBytes + 1];
    const int nWritten = std::snprintf(buffer, sizeof(buffer), pszFormat, args...);
    if (nWritten <= 0) return;
    line.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(nWritten), sizeof(buffer) - 1));
    if (line.size() > kMaxLineBytes) line.resize(kMaxLineBytes);
}

} // namespace

const char* GetLogLevelName(int nLevel)
{
    if (nLevel < kFirstLogLevel || nLevel > kLastLogLevel) return nullptr;
    return kLevelNames[static_cast<std::size_t>(nLevel - kFirstLogLevel)];
}

int GetLogLevelSeverity(int nLevel)
{
    if (nLevel < kFirstLogLevel || nLevel > kLastLogLevel) return -1;
    return kLevelSeverities[static_cast<std::size_t>(nLevel - kFirstLogLevel)];
}

std::string CPELKDebugLogWriter::FormatLine(std::uint32_t nFlags, int nLevel, const char* pszFile, int nLine,
                                            const char* pszExtra, const char* pszMessage)
{
    std::string line;
    if (nFlags & kLogPrefixFileLine) Append(line, "%s(%d):", pszFile ? pszFile : "", nLine);
    if (nFlags & kLogPrefixThread) Append(line, "(TID:%d):", static_cast<int>(host::CurrentThreadId()));
    if (nFlags & kLogPrefixExtra) Append(line, "(%s)", pszExtra ? pszExtra : "");
    const char* const pszName = GetLogLevelName(nLevel);
    Append(line, " - %s - %s", pszName ? pszName : "", pszMessage ? pszMessage : "");
    return line;
}

void CPELKDebugLogWriter::Write(int nLevel, bool bSuppressed, const char* pszFile, int nLine, const char* pszExtra,
                                const char* pszMessage)
{
    // Levels outside the table have no bit of their own in the flag word.
    if (nLevel < kFirstLogLevel || nLevel > kLastLogLevel) return;
    if (!(m_nFlags & (1u << nLevel)) || bSuppressed) return;
    const int nSeverity = GetLogLevelSeverity(nLevel);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::string line = FormatLine(m_nFlags, nLevel, pszFile, nLine, pszExtra, pszMessage);
        if (m_pSink) m_pSink(pszFile, nLine, nSeverity, line.c_str());
    }
    if (nSeverity == kLogSeverityError) (m_pSleepMs ? m_pSleepMs : &host::SleepMs)(1);
}

CPELKDebugLogWriter& GetGameLogWriter()
{
    // Built on first need and never destroyed: engine threads may still log
    // while static objects go at exit.
    static CPELKDebugLogWriter* const s_pWriter = new CPELKDebugLogWriter(nullptr, 0);
    return *s_pWriter;
}

void InstallGameLogWriter()
{
    if (vexa::GetDebugLogWriter()) return;
    CPELKDebugLogWriter& writer = GetGameLogWriter();
    vexa::SetDebugLogWriter(&writer);
    vexa::SetDebugLogLevelMask(kGameLogLevelMask);
    writer.SetFlags(kGameLogWriterFlags);
}

void UninstallGameLogWriter()
{
    if (vexa::GetDebugLogWriter() == &GetGameLogWriter()) vexa::SetDebugLogWriter(nullptr);
}
