#include "host/DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace host {
namespace {

// Both live until the process ends (never destroyed), so texts written by
// static objects torn down at exit still reach stderr.
std::mutex& SinkMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

DebugSink& CurrentSink()
{
    static auto* sink = new DebugSink;
    return *sink;
}

} // namespace

void DebugOutput(std::string_view text)
{
    std::lock_guard lock(SinkMutex());
    if (const DebugSink& sink = CurrentSink()) {
        sink(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

DebugSink SetDebugSink(DebugSink sink)
{
    std::lock_guard lock(SinkMutex());
    DebugSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

bool IsDebugOutputOnStderr()
{
    std::lock_guard lock(SinkMutex());
    return !CurrentSink();
}

struct CDebugCapture::Shared {
    std::mutex mutex;
    std::string text;
};

CDebugCapture::CDebugCapture() : m_shared(std::make_shared<Shared>())
{
    m_previous = SetDebugSink([shared = m_shared](std::string_view text) {
        std::lock_guard lock(shared->mutex);
        shared->text.append(text);
    });
}

CDebugCapture::~CDebugCapture()
{
    SetDebugSink(std::move(m_previous));
}

std::string CDebugCapture::Text() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->text;
}

} // namespace host
