#pragma once
// CCountingAllocator: a malloc allocator that counts its live blocks and can
// be told to refuse requests after a number of them; thread-safe.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstdint>
#include <mutex>

namespace testsupport {

class CCountingAllocator final : public vexa::IMemoryAllocator {
public:
    // Requests after this many more are refused; -1: never.
    void FailAfter(int nRequests) { m_nFailAfter = nRequests; }
    std::int64_t GetLiveBlocks() const { return m_nLive; }
    std::int64_t GetRequests() const { return m_nRequests; }

    std::size_t GetLargestFreeSize() override { return 0; }
    std::int64_t GetUsedSizeByTag(std::uint16_t) override { return 0; }
    std::int64_t GetUsedSize() override { return 0; }
    std::size_t GetTotalSize() override { return 0; }
    void* Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag) override;
    void* Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* ReallocateAligned(void*, std::size_t, std::size_t, const vexa::SAllocationTag*) override { return nullptr; }
    void Free(void* pBlock) override;
    std::int64_t GetUsedBlockCount() override { return m_nLive; }
    std::int64_t GetPeakUsedSize() override { return 0; }
    std::int64_t ResetPeakUsedSize() override { return 0; }
    std::size_t GetBlockSize(const void*) override { return 0; }
    bool IsThreadSafe() override { return true; }
    const vexa::SAllocationTag* GetBlockTag(const void*) override { return nullptr; }

private:
    bool Admit();

    std::mutex m_lock;
    std::int64_t m_nLive = 0;
    std::int64_t m_nRequests = 0;
    int m_nFailAfter = -1;
};

} // namespace testsupport
