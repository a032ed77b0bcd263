#pragma once
// A thread-safe region allocator for the engine context tests: it can be told
// to refuse requests from the n-th on, to call itself not thread-safe, and it
// signals an event on every free so a test can wait for an object that is
// freed on another thread.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "host/Sync.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace contexttest {

class CTestAllocator final : public vexa::CLockedAllocator<vexa::CRegionMemoryAllocator> {
public:
    static constexpr std::size_t kRegionBytes = 1 << 20;

    CTestAllocator() : CLockedAllocator(m_lock), m_region(new std::byte[kRegionBytes])
    {
        m_allocator.Init(m_region.get(), kRegionBytes, 4, 4, 16);
    }

    // Requests after the next nGranted ones fail (negative: none fails).
    void FailAfter(int nGranted) { m_nGrantsLeft = nGranted; }
    void SetThreadSafe(bool bThreadSafe) { m_bThreadSafe = bThreadSafe; }

    void* Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag) override
    {
        if (!Grant()) return nullptr;
        return CLockedAllocator::Allocate(nSize, pTag);
    }
    void* AllocateZeroed(std::size_t nSize, const vexa::SAllocationTag* pTag) override
    {
        if (!Grant()) return nullptr;
        return CLockedAllocator::AllocateZeroed(nSize, pTag);
    }
    void Free(void* pBlock) override
    {
        CLockedAllocator::Free(pBlock);
        m_freed.Set();
    }
    bool IsThreadSafe() override { return m_bThreadSafe; }

    // Waits for the next free (auto-reset: one free, one wait).
    bool WaitForFree() { return m_freed.Wait(5000) == host::EWaitResult::kSignalled; }
    void ForgetFrees() { m_freed.Reset(); }

private:
    bool Grant()
    {
        int nLeft = m_nGrantsLeft.load();
        while (nLeft >= 0) {
            if (nLeft == 0) return false;
            if (m_nGrantsLeft.compare_exchange_weak(nLeft, nLeft - 1)) return true;
        }
        return true;
    }

    std::recursive_mutex m_lock;
    std::unique_ptr<std::byte[]> m_region;
    std::atomic<int> m_nGrantsLeft{-1};
    std::atomic<bool> m_bThreadSafe{true};
    host::CEvent m_freed{host::EEventReset::kAuto, false};
};

// Parameters without a file service.
inline constexpr vexa::SEngineContextParams kNoFileService{};

} // namespace contexttest
