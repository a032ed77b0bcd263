#pragma once
// The allocator interface every engine and game allocation goes through, the
// tag record each block carries, and the process-wide failure handler.

#include <cstddef>
#include <cstdint>

namespace vexa {

// Sixteen bytes copied into the header of every block, so that memory in use
// can be counted per tag. Queries compare the low 16 bits of m_nTag.
// A plain record (no initialisers) so that it can share storage with the
// free-list links in a block header.
struct SAllocationTag {
    std::uint32_t m_nTag;
    std::uint32_t m_nReserved;
    std::uint64_t m_nSecond;
};
static_assert(sizeof(SAllocationTag) == 16);

// Tag numbers in use.
inline constexpr std::uint32_t kTagEngineSystem = 2;     // engine context, threads, lock objects
inline constexpr std::uint32_t kTagDeviceBuffers = 3;    // input devices, decompression buffers
inline constexpr std::uint32_t kTagPrimitiveMeshes = 13; // primitive meshes
inline constexpr std::uint32_t kTagGameHeap = 48;        // node pools and the global game heap
inline constexpr std::uint32_t kTagFramework = 12393;    // framework objects

inline constexpr SAllocationTag kAllocationTagEngineSystem{kTagEngineSystem, 0, 0};
inline constexpr SAllocationTag kAllocationTagGameHeap{kTagGameHeap, 0, 0};

// The polymorphic allocator. Functions are declared in the order of the
// engine's slot table; a failed request yields null (or 0) and never throws.
class IMemoryAllocator {
public:
    IMemoryAllocator() = default;
    IMemoryAllocator(const IMemoryAllocator&) = delete;
    IMemoryAllocator& operator=(const IMemoryAllocator&) = delete;
    virtual ~IMemoryAllocator() = default;

    virtual std::size_t GetLargestFreeSize() = 0;
    virtual std::int64_t GetUsedSizeByTag(std::uint16_t nTag) = 0;
    virtual std::int64_t GetUsedSize() = 0;
    virtual std::size_t GetTotalSize() = 0;
    virtual void* Allocate(std::size_t nSize, const SAllocationTag* pTag) = 0;
    // Allocate, then the first nSize bytes set to zero.
    virtual void* AllocateZeroed(std::size_t nSize, const SAllocationTag* pTag);
    virtual void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag) = 0;
    virtual void* AllocateAlignedZeroed(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag);
    virtual void* Reallocate(void* pBlock, std::size_t nSize, const SAllocationTag* pTag) = 0;
    virtual void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                    const SAllocationTag* pTag) = 0;
    virtual void Free(void* pBlock) = 0;
    // Blocks in use; -1 when the allocator has no heap.
    virtual std::int64_t GetUsedBlockCount() = 0;
    virtual std::int64_t GetPeakUsedSize() = 0;
    // Sets the peak to the bytes in use now and yields it.
    virtual std::int64_t ResetPeakUsedSize() = 0;
    virtual std::size_t GetBlockSize(const void* pBlock) = 0;
    virtual bool IsThreadSafe() = 0;
    virtual const SAllocationTag* GetBlockTag(const void* pBlock) = 0;
    // The unguarded allocator that does the work (none by default).
    virtual IMemoryAllocator* GetBaseAllocator();
    // Whether it may be installed as a heap of a shared allocator.
    virtual bool CanServeAsHeap();
    // Whether the address lies in the allocator's heap.
    virtual bool Contains(const void* pAddress);
};

// Told about every failed request, after the allocator has left its state as
// it was. What it does (log, abort) is the installer's choice.
class IAllocationFailureHandler {
public:
    virtual ~IAllocationFailureHandler() = default;
    virtual void OnAllocateFailed(std::size_t nSize, const SAllocationTag* pTag, IMemoryAllocator* pAllocator) = 0;
    virtual void OnAllocateAlignedFailed(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag) = 0;
    virtual void OnReallocateFailed(void* pBlock, std::size_t nSize, const SAllocationTag* pTag) = 0;
    virtual void OnReallocateAlignedFailed(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                           const SAllocationTag* pTag) = 0;
};

// Installs pHandler (null removes it) and yields it; with bQueryOnly the
// current handler is left in place and yielded.
IAllocationFailureHandler* SetAllocationFailureHandler(IAllocationFailureHandler* pHandler, bool bQueryOnly);

// Helpers for allocator implementations: notify the current handler, if any.
void NotifyAllocateFailed(std::size_t nSize, const SAllocationTag* pTag, IMemoryAllocator* pAllocator);
void NotifyAllocateAlignedFailed(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag);
void NotifyReallocateFailed(void* pBlock, std::size_t nSize, const SAllocationTag* pTag);
void NotifyReallocateAlignedFailed(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                   const SAllocationTag* pTag);

} // namespace vexa
