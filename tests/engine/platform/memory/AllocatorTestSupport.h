#pragma once
// Helpers of the allocator tests: a 4 KiB-aligned region and a failure
// handler that records which notification came.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <new>
#include <vector>

namespace memtest {

// A region of raw memory aligned to 4096, so tests can predict addresses.
class CRegion {
public:
    explicit CRegion(std::size_t nSize)
        : m_nSize(nSize), m_pBase(static_cast<std::byte*>(::operator new (nSize, std::align_val_t{4096})))
    {
    }
    ~CRegion() { ::operator delete (m_pBase, std::align_val_t{4096}); }
    CRegion(const CRegion&) = delete;
    CRegion& operator=(const CRegion&) = delete;

    std::byte* Base() const { return m_pBase; }
    std::size_t Size() const { return m_nSize; }

private:
    std::size_t m_nSize;
    std::byte* m_pBase;
};

// Installed while it lives; records the slot number (1-4) of each notification.
class CRecordingFailureHandler : public vexa::IAllocationFailureHandler {
public:
    CRecordingFailureHandler() : m_pPrevious(vexa::SetAllocationFailureHandler(nullptr, true))
    {
        vexa::SetAllocationFailureHandler(this, false);
    }
    ~CRecordingFailureHandler() override { vexa::SetAllocationFailureHandler(m_pPrevious, false); }

    void OnAllocateFailed(std::size_t nSize, const vexa::SAllocationTag*, vexa::IMemoryAllocator*) override
    {
        m_slots.push_back(1);
        m_nLastSize = nSize;
    }
    void OnAllocateAlignedFailed(std::size_t nSize, std::size_t, const vexa::SAllocationTag*) override
    {
        m_slots.push_back(2);
        m_nLastSize = nSize;
    }
    void OnReallocateFailed(void*, std::size_t nSize, const vexa::SAllocationTag*) override
    {
        m_slots.push_back(3);
        m_nLastSize = nSize;
    }
    void OnReallocateAlignedFailed(void*, std::size_t nSize, std::size_t,
                                   const vexa::SAllocationTag*) override
    {
        m_slots.push_back(4);
        m_nLastSize = nSize;
    }

    std::vector<int> m_slots;
    std::size_t m_nLastSize = 0;

private:
    vexa::IAllocationFailureHandler* m_pPrevious;
};

inline constexpr vexa::SAllocationTag MakeTag(std::uint32_t nTag)
{
    return vexa::SAllocationTag{nTag, 0, 0};
}

} // namespace memtest
