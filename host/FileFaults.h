#pragma once
// Fault injection for the host file layer. The file service above it must
// cope with short reads, short writes and system errors (a disc that stops
// answering, a full disk), which a test cannot get from a real disk at will.
// A test installs a hook; CFile::Open, ReadAt, WriteAt and Flush ask it
// before they touch the file and obey what it answers:
//
//   Open   a fault with an error number fails the open with it (nothing is
//          opened or created).
//   Read   at most m_nLimit bytes are read (fewer only when the file ends);
//   Write  at most m_nLimit bytes are written; then, when m_nError is not 0,
//          the call fails with that number and reports the bytes that did
//          move; otherwise it succeeds with the shorter count.
//   Flush  a fault with an error number fails the flush with it.
//
// The hook runs on whichever thread made the call, so it must be thread-safe
// when the code under test uses several threads. It may call the file layer
// itself (it is not called under a lock). While no hook is installed the
// file calls pay one relaxed atomic load and nothing else.

#include "host/Error.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

namespace host {

enum class EFileOperation { Open, Read, Write, Flush };

// What the file layer is about to do.
struct SFileFaultQuery {
    EFileOperation m_eOperation = EFileOperation::Open;
    std::string_view m_szPath;   // the path the file was opened with (UTF-8)
    std::uint64_t m_nOffset = 0; // Read, Write: the file offset
    std::size_t m_nSize = 0;     // Read, Write: the bytes asked for
};

// What the hook wants to happen instead.
struct SFileFault {
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    std::uint32_t m_nError = kErrorSuccess; // non-zero: the call fails with this number
    std::size_t m_nLimit = kNoLimit;        // Read, Write: most bytes that move

    // Fails the call at once, before any byte moves.
    static SFileFault Fail(std::uint32_t error) { return {error, 0}; }
    // Moves at most `limit` bytes and succeeds with that count.
    static SFileFault CutShort(std::size_t limit) { return {kErrorSuccess, limit}; }
    // Moves at most `limit` bytes, then fails with `error`.
    static SFileFault FailAfter(std::size_t limit, std::uint32_t error) { return {error, limit}; }
};

// Returns the fault to inject, or nothing to let the call run normally.
using FileFaultHook = std::function<std::optional<SFileFault>(const SFileFaultQuery& query)>;

// Installs a hook (an empty function removes it) and returns the previous one.
FileFaultHook SetFileFaultHook(FileFaultHook hook);

// Installs a hook for the lifetime of the object, then puts the previous
// one back.
class CFileFaultScope {
public:
    explicit CFileFaultScope(FileFaultHook hook);
    ~CFileFaultScope();
    CFileFaultScope(const CFileFaultScope&) = delete;
    CFileFaultScope& operator=(const CFileFaultScope&) = delete;

private:
    FileFaultHook m_previous;
};

namespace detail {
extern std::atomic<bool> g_bFileFaultHookSet;
std::optional<SFileFault> AskFileFaultHook(const SFileFaultQuery& query);
} // namespace detail

// Called by the file layer: the fault to inject, if a hook wants one.
inline std::optional<SFileFault> QueryFileFault(const SFileFaultQuery& query)
{
    if (!detail::g_bFileFaultHookSet.load(std::memory_order_relaxed)) return std::nullopt;
    return detail::AskFileFaultHook(query);
}

} // namespace host
