#pragma once
// The engine's debug log writer as the game installs it: each enabled
// message becomes one line, "<file>(<line>): - <level name> - <message>",
// handed to a sink with a severity. The game gives no sink, so the lines
// are formatted and dropped; error-level lines still pause the caller for
// a millisecond, as the engine expects of its writer.
//
// Any thread: the writer's lock serialises the lines.

#include "engine/platform/context/DebugLog.h"

#include <cstdint>
#include <mutex>
#include <string>

// The writer's flag word: bit 0 the file-and-line prefix, bits 1 and 2 the
// thread and extra-text prefixes, bits 6 to 19 the enabled levels.
inline constexpr std::uint32_t kLogPrefixFileLine = 0x1;
inline constexpr std::uint32_t kLogPrefixThread = 0x2;
inline constexpr std::uint32_t kLogPrefixExtra = 0x4;
// The game's choice: file and line, levels 6 and 9 to 13.
inline constexpr std::uint32_t kGameLogWriterFlags = 0x2003E41;
inline constexpr std::uint32_t kGameLogLevelMask = 0x3E40;
inline constexpr int kFirstLogLevel = 6;
inline constexpr int kLastLogLevel = 19;
// Severities handed to the sink.
inline constexpr int kLogSeverityError = 4;

// (file, line, severity, line text).
using LogSink = void (*)(const char* pszFile, int nLine, int nSeverity, const char* pszText);

class CPELKDebugLogWriter final : public vexa::IDebugLogWriter {
public:
    CPELKDebugLogWriter(LogSink pSink, std::uint32_t nFlags) : m_pSink(pSink), m_nFlags(nFlags) {}

    void SetFlags(std::uint32_t nFlags) { m_nFlags = nFlags; }
    // The sink the lines go to; null drops them.
    void SetSink(LogSink pSink) { m_pSink = pSink; }
    std::uint32_t GetFlags() const { return m_nFlags; }
    // The pause after an error line; the host's sleep by default.
    void SetSleep(void (*pSleepMs)(std::uint32_t)) { m_pSleepMs = pSleepMs; }

    // Nothing for a level outside 6..19, a level whose bit is clear or a
    // suppressed message.
    void Write(int nLevel, bool bSuppressed, const char* pszFile, int nLine, const char* pszExtra,
               const char* pszMessage);
    void WriteMessage(int nLevel, bool bSuppressed, const char* pszFile, int nLine, const char* pszExtra,
                      const char* pszMessage) override
    {
        Write(nLevel, bSuppressed, pszFile, nLine, pszExtra, pszMessage);
    }

    // The line for a message under the flags, cut to 1023 bytes.
    static std::string FormatLine(std::uint32_t nFlags, int nLevel, const char* pszFile, int nLine,
                                  const char* pszExtra, const char* pszMessage);

private:
    LogSink m_pSink;
    std::uint32_t m_nFlags;
    void (*m_pSleepMs)(std::uint32_t) = nullptr;
    std::mutex m_lock;
};

// The name of a level ("pelklog" for 6 ... "err2_f" for 19); null outside.
const char* GetLogLevelName(int nLevel);
// The sink's severity of a level: 0, 1, 3 or 4; -1 outside 6..19.
int GetLogLevelSeverity(int nLevel);

// When no engine log writer is installed: the game's one writer (no sink)
// with its flags, and the engine's level mask 0x3E40. The writer outlives
// every engine context.
void InstallGameLogWriter();
// Uninstalls the game's writer when it is the installed one.
void UninstallGameLogWriter();
CPELKDebugLogWriter& GetGameLogWriter();
