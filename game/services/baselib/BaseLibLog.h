#pragma once
// The base library log: diagnostic lines of the game's start-up, file and
// environment code, from any thread. Lines are kept in memory and written to
// the attached output at each flush: when 500 lines have gathered, on an
// explicit Flush (start-up flushes after its environment dump and display
// enumeration), and on Close. Without an output a flush just drops the lines.
// The lines carry their own "\n"; the log adds no separator.

#include "host/Sync.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace baselib {

// Where the log's lines go: a game file, or the debug output in the game
// program. The log owns it from AttachOutput until Close.
class ILogOutput {
public:
    virtual ~ILogOutput() = default;
    virtual void Write(const char* pData, std::size_t nBytes) = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;
};

class CBaseLibLog {
public:
    static constexpr std::uint32_t kDefaultThreshold = 500;
    // The longest line Printf keeps; the rest of a longer text is cut.
    static constexpr std::size_t kMaxPrintfBytes = 1023;

    CBaseLibLog() = default;
    // Closes the log (see Close) and drops the lines.
    virtual ~CBaseLibLog();
    CBaseLibLog(const CBaseLibLog&) = delete;
    CBaseLibLog& operator=(const CBaseLibLog&) = delete;

    // Keeps a copy of the text as the newest line, unless the log is off
    // (threshold 0); flushes when the lines reach the threshold.
    void AddLine(std::string_view text);
    // Formats with the printf rules and continues as AddLine. A text that
    // cannot be formatted is dropped.
    void Printf(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // Writes every line, oldest first, to the output and flushes it; then
    // the lines are dropped, with or without an output.
    void Flush();
    // Flush; then, with an output, writes "\r\nlog end." to it, closes it
    // and lets it go.
    void Close();

    // Attaches an output, closing the one attached before as Close does
    // (null only closes).
    void AttachOutput(std::unique_ptr<ILogOutput> pOutput);
    bool HasOutput() const;

    // The line count at which the log flushes itself; 0 switches it off.
    void SetThreshold(std::uint32_t nThreshold);
    std::uint32_t GetThreshold() const;
    std::size_t GetLineCount() const;

private:
    void FlushLocked();
    void CloseLocked();

    mutable host::CCriticalSection m_lock; // re-entrant: a flush inside AddLine runs under it
    std::unique_ptr<ILogOutput> m_pOutput;
    std::vector<std::string> m_lines; // oldest first
    std::uint32_t m_nThreshold = kDefaultThreshold;
};

// The process's log, built on the first call (thread-safe) and closed and
// destroyed at process exit.
CBaseLibLog& GetBaseLibLog();

} // namespace baselib
