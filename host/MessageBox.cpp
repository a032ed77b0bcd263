#include "host/MessageBox.h"

#include "host/DebugOutput.h"

#include <array>
#include <atomic>
#include <string>

#include <unistd.h>

namespace host {
namespace {

std::atomic<MessageBoxBackend> g_backend{&ConsoleMessageBox};

struct SButtons {
    std::array<int, 3> m_results;
    int m_nCount;
};

// The buttons of each button style, left to right.
constexpr std::array<SButtons, 6> kButtons = {{
    {{kIdOk, 0, 0}, 1},
    {{kIdOk, kIdCancel, 0}, 2},
    {{kIdAbort, kIdRetry, kIdIgnore}, 3},
    {{kIdYes, kIdNo, kIdCancel}, 3},
    {{kIdYes, kIdNo, 0}, 2},
    {{kIdRetry, kIdCancel, 0}, 2},
}};

void WriteToStderr(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

int DefaultButtonResult(std::uint32_t style)
{
    const std::uint32_t buttonStyle = style & 0xF;
    // A button style the game never uses is answered like a plain OK box.
    const SButtons& buttons = buttonStyle < kButtons.size() ? kButtons[buttonStyle] : kButtons[0];
    const std::uint32_t defaultIndex = (style >> 8) & 0xF;
    return buttons.m_results[defaultIndex < static_cast<std::uint32_t>(buttons.m_nCount) ? defaultIndex : 0];
}

int ConsoleMessageBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    std::string line;
    line.reserve(caption.size() + text.size() + 3);
    line.append(caption).append(": ").append(text);
    if (line.back() != '\n') line.push_back('\n');
    WriteToStderr(line);
    // The debugger sees it too, unless its output is stderr already.
    if (!IsDebugOutputOnStderr()) DebugOutput(line);
    return DefaultButtonResult(style);
}

int ShowMessageBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    return g_backend.load()(text, caption, style);
}

MessageBoxBackend SetMessageBoxBackend(MessageBoxBackend backend)
{
    return g_backend.exchange(backend != nullptr ? backend : &ConsoleMessageBox);
}

} // namespace host
