#pragma once
// The debug-output sink: where the engine's debug prints go. By default each
// text is written to stderr as it comes; tests install a capture to read what
// was printed.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace host {

using DebugSink = std::function<void(std::string_view text)>;

// Writes one text to the current sink. Safe to call from any thread; texts
// from different threads are never interleaved inside one call.
void DebugOutput(std::string_view text);

// Replaces the sink; an empty function restores stderr. Returns the old one.
DebugSink SetDebugSink(DebugSink sink);
// True while no sink is installed, so debug output goes to stderr.
bool IsDebugOutputOnStderr();

// Collects everything printed while it lives (for tests).
class CDebugCapture {
public:
    CDebugCapture();
    ~CDebugCapture();
    CDebugCapture(const CDebugCapture&) = delete;
    CDebugCapture& operator=(const CDebugCapture&) = delete;

    std::string Text() const;

private:
    DebugSink m_previous;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace host
