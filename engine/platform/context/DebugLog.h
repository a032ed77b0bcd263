#pragma once
// The engine's debug output: formatted prints to the debugger output, and
// the process-wide debug log writer that the framework installs at start-up
// to receive the engine's log messages.

#include <cstddef>
#include <cstdint>

namespace vexa {

// Receives the engine's log messages; the framework provides the writer and
// its formatting.
class IDebugLogWriter {
public:
    virtual ~IDebugLogWriter() = default;
    // One message: its level, whether it is suppressed, where it was raised,
    // an additional text and the message (the texts may be null).
    virtual void WriteMessage(int nLevel, bool bSuppressed, const char* pszFile, int nLine,
                              const char* pszExtra, const char* pszMessage) = 0;
};

// The current writer (null until one is set). Set once at start-up, read
// from any thread afterwards.
IDebugLogWriter* GetDebugLogWriter();
void SetDebugLogWriter(IDebugLogWriter* pWriter);

// The engine's log levels in use: bit n enables level n. All levels until
// start-up narrows it.
std::uint32_t GetDebugLogLevelMask();
void SetDebugLogLevelMask(std::uint32_t nMask);

// The longest message PrintDebugMessage sends, in bytes.
inline constexpr std::size_t kMaxDebugMessageBytes = 1023;

// Formats with the printf rules and sends the text to the debug output. A
// text longer than kMaxDebugMessageBytes, or one that cannot be formatted,
// is not sent at all.
void PrintDebugMessage(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

} // namespace vexa
