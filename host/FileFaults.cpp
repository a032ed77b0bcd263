#include "host/FileFaults.h"

#include <memory>
#include <mutex>

namespace host {
namespace detail {

std::atomic<bool> g_bFileFaultHookSet{false};

} // namespace detail

namespace {

std::mutex& HookMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Held through a shared pointer so that a call in flight keeps the hook it
// started with alive while another thread replaces it.
std::shared_ptr<const FileFaultHook>& CurrentHook()
{
    static std::shared_ptr<const FileFaultHook> hook;
    return hook;
}

} // namespace

FileFaultHook SetFileFaultHook(FileFaultHook hook)
{
    std::lock_guard lock(HookMutex());
    std::shared_ptr<const FileFaultHook>& current = CurrentHook();
    FileFaultHook previous = current ? *current : FileFaultHook{};
    if (hook) {
        current = std::make_shared<const FileFaultHook>(std::move(hook));
    } else {
        current.reset();
    }
    detail::g_bFileFaultHookSet.store(current != nullptr, std::memory_order_relaxed);
    return previous;
}

std::optional<SFileFault> detail::AskFileFaultHook(const SFileFaultQuery& query)
{
    std::shared_ptr<const FileFaultHook> hook;
    {
        std::lock_guard lock(HookMutex());
        hook = CurrentHook();
    }
    if (!hook) return std::nullopt;
    return (*hook)(query);
}

CFileFaultScope::CFileFaultScope(FileFaultHook hook) : m_previous(SetFileFaultHook(std::move(hook)))
{
}

CFileFaultScope::~CFileFaultScope()
{
    SetFileFaultHook(std::move(m_previous));
}

} // namespace host
