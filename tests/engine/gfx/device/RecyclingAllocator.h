#pragma once

#include "engine/platform/memory/MemoryAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace gfxtest {

// A malloc allocator that, once told to, keeps the blocks it is handed
// back and gives the last one of a size to the next request of that size:
// a new object lands where a freed one was.
class CRecyclingAllocator final : public vexa::IMemoryAllocator {
public:
    ~CRecyclingAllocator() override
    {
        for (auto& [nSize, blocks] : m_kept)
            for (void* pBlock : blocks) std::free(pBlock);
    }
    void Recycle(bool bOn) { m_bRecycle = bOn; }
    std::int64_t GetLiveBlocks() const { return static_cast<std::int64_t>(m_sizes.size()); }
    // How many requests were given a block handed back earlier.
    std::uint32_t GetReusedBlocks() const { return m_nReused; }

    std::size_t GetLargestFreeSize() override { return 0; }
    std::int64_t GetUsedSizeByTag(std::uint16_t) override { return 0; }
    std::int64_t GetUsedSize() override { return 0; }
    std::size_t GetTotalSize() override { return 0; }
    void* Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag) override { return AllocateAligned(nSize, 16, pTag); }
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag*) override
    {
        const std::lock_guard lock(m_lock);
        void* pBlock = nullptr;
        if (auto it = m_kept.find(nSize); it != m_kept.end() && !it->second.empty()) {
            pBlock = it->second.back();
            it->second.pop_back();
            ++m_nReused;
        } else if (posix_memalign(&pBlock, nAlignment < 16 ? 16 : nAlignment, nSize ? nSize : 1) != 0) {
            return nullptr;
        }
        m_sizes[pBlock] = nSize;
        return pBlock;
    }
    void* Reallocate(void*, std::size_t, const vexa::SAllocationTag*) override { return nullptr; }
    void* ReallocateAligned(void*, std::size_t, std::size_t, const vexa::SAllocationTag*) override { return nullptr; }
    void Free(void* pBlock) override
    {
        if (!pBlock) return;
        const std::lock_guard lock(m_lock);
        const auto it = m_sizes.find(pBlock);
        if (it == m_sizes.end()) return;
        if (m_bRecycle)
            m_kept[it->second].push_back(pBlock);
        else
            std::free(pBlock);
        m_sizes.erase(it);
    }
    std::int64_t GetUsedBlockCount() override { return GetLiveBlocks(); }
    std::int64_t GetPeakUsedSize() override { return 0; }
    std::int64_t ResetPeakUsedSize() override { return 0; }
    std::size_t GetBlockSize(const void*) override { return 0; }
    bool IsThreadSafe() override { return true; }
    const vexa::SAllocationTag* GetBlockTag(const void*) override { return nullptr; }

private:
    std::mutex m_lock;
    std::map<void*, std::size_t> m_sizes;
    std::map<std::size_t, std::vector<void*>> m_kept;
    std::atomic<std::uint32_t> m_nReused{0};
    bool m_bRecycle = false;
};

} // namespace gfxtest
