#include "game/ai/bt/FixedSizeAllocator.h"

#include "engine/platform/context/DebugLog.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"

#include <cstring>

namespace vexa {

namespace {

// Header word 1 of a block that came from the parent.
constexpr std::uint64_t kOverflowMark = ~std::uint64_t{0};

// Header words are read and written by copy: with 4-byte class alignment a
// header need not be 8-byte aligned.
std::uint64_t LoadWord(const unsigned char* pHeader, int nWord)
{
    std::uint64_t nValue = 0;
    std::memcpy(&nValue, pHeader + 8 * nWord, sizeof nValue);
    return nValue;
}

void StoreWord(unsigned char* pHeader, int nWord, std::uint64_t nValue)
{
    std::memcpy(pHeader + 8 * nWord, &nValue, sizeof nValue);
}

// The header address at or after pAt whose caller address is aligned.
unsigned char* PlaceHeader(unsigned char* pAt, std::uint64_t nAlignment)
{
    const std::uintptr_t nCaller = reinterpret_cast<std::uintptr_t>(pAt) + kFixedBlockHeaderSize;
    const std::uintptr_t nAligned = (nCaller + nAlignment - 1) & ~static_cast<std::uintptr_t>(nAlignment - 1);
    return pAt + (nAligned - nCaller);
}

bool IsPowerOfTwo(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

} // namespace

struct FixedSizeAllocator::SMemoryClass {
    unsigned char* m_pSlab;
    std::uint64_t m_nBlockSize;
    std::uint64_t m_nBlockCount;
    std::uint64_t m_nAlignment;
    unsigned char* m_pFreeHead;
    std::uint64_t m_nUsedCount;
    std::uint64_t m_nSlabSize; // kept to tell the class's blocks from others on Free
};

// Holds the lock for one operation while the thread-safe flag is set.
class FixedSizeAllocator::CGuard : public EngineLockGuard {
public:
    explicit CGuard(const FixedSizeAllocator& allocator)
        : EngineLockGuard(allocator.m_bThreadSafe ? allocator.m_pLock : nullptr)
    {
    }
};

std::uint64_t RoundUpToPowerOfTwo(std::uint64_t n)
{
    std::uint64_t nPower = 1;
    while (nPower < n && nPower != 0) nPower <<= 1;
    return nPower;
}

std::uint64_t GetFixedClassSlabSize(const SMemoryClassDesc& desc)
{
    const std::uint64_t nAlignment = std::uint64_t{1} << desc.m_nAlignmentExponent;
    const std::uint64_t nSlack = (nAlignment + 15) & ~(nAlignment - 1);
    return desc.m_nBlockCount * (desc.m_nBlockSize + kFixedBlockHeaderSize + nSlack);
}

FixedSizeAllocator::~FixedSizeAllocator()
{
    Release();
}

bool FixedSizeAllocator::Initialize(const SMemoryClassDesc* pTable, int nCount, IMemoryAllocator* pParent,
                                    bool bOverflow)
{
    Release();
    if (!pParent) {
        const EngineContext* const pContext = GetEngineContext();
        pParent = pContext ? pContext->GetAllocator() : nullptr;
    }
    if (!pParent || !pTable || nCount < 1) return false;
    for (int i = 0; i < nCount; ++i) {
        const SMemoryClassDesc& desc = pTable[i];
        if (desc.m_nAlignmentExponent < 0 || desc.m_nAlignmentExponent > 12) return false;
        const std::uint64_t nAlignment = std::uint64_t{1} << desc.m_nAlignmentExponent;
        if (desc.m_nBlockSize < 1 || desc.m_nBlockCount < 1 || desc.m_nBlockSize <= nAlignment) return false;
    }

    m_pParent = pParent;
    m_ppClasses = static_cast<SMemoryClass**>(
        pParent->AllocateZeroed(sizeof(SMemoryClass*) * static_cast<std::size_t>(nCount), &kAllocationTagBehaviorTree));
    if (!m_ppClasses) {
        m_pParent = nullptr;
        return false;
    }
    m_nClassCount = nCount;
    for (int i = 0; i < nCount; ++i) {
        const SMemoryClassDesc& desc = pTable[i];
        SMemoryClass* const pClass =
            static_cast<SMemoryClass*>(pParent->AllocateZeroed(sizeof(SMemoryClass), &kAllocationTagBehaviorTree));
        if (!pClass) {
            Release();
            return false;
        }
        m_ppClasses[i] = pClass;
        pClass->m_nBlockSize = desc.m_nBlockSize;
        pClass->m_nBlockCount = desc.m_nBlockCount;
        pClass->m_nAlignment = std::uint64_t{1} << desc.m_nAlignmentExponent;
        pClass->m_nSlabSize = GetFixedClassSlabSize(desc);
        pClass->m_pSlab = static_cast<unsigned char*>(
            pParent->Allocate(static_cast<std::size_t>(pClass->m_nSlabSize), &kAllocationTagBehaviorTree));
        if (!pClass->m_pSlab) {
            Release();
            return false;
        }
        // Thread the slab into the free list, each caller address aligned.
        unsigned char* pHeader = PlaceHeader(pClass->m_pSlab, pClass->m_nAlignment);
        pClass->m_pFreeHead = pHeader;
        for (std::uint64_t n = 0; n < pClass->m_nBlockCount; ++n) {
            StoreWord(pHeader, 0, pClass->m_nBlockSize);
            unsigned char* const pNext =
                n + 1 < pClass->m_nBlockCount
                    ? PlaceHeader(pHeader + kFixedBlockHeaderSize + pClass->m_nBlockSize, pClass->m_nAlignment)
                    : nullptr;
            StoreWord(pHeader, 1, reinterpret_cast<std::uintptr_t>(pNext));
            pHeader = pNext;
        }
    }
    m_pLock = CreateLockObject(GetEngineContext());
    if (!m_pLock) {
        Release();
        return false;
    }
    m_bOverflow = bOverflow;
    m_bThreadSafe = true;
    return true;
}

void FixedSizeAllocator::Release()
{
    if (m_ppClasses) {
        for (int i = 0; i < m_nClassCount; ++i) {
            SMemoryClass* const pClass = m_ppClasses[i];
            if (!pClass) continue;
            if (pClass->m_pSlab) m_pParent->Free(pClass->m_pSlab);
            m_pParent->Free(pClass);
        }
        m_pParent->Free(m_ppClasses);
    }
    m_ppClasses = nullptr;
    m_nClassCount = 0;
    m_pParent = nullptr;
    m_bOverflow = false;
    m_bThreadSafe = false;
    if (m_pLock) ReleaseLocked(m_pLock);
    m_pLock = nullptr;
}

void* FixedSizeAllocator::AllocateUnlocked(std::size_t nSize, std::size_t nAlignment)
{
    for (int i = 0; i < m_nClassCount; ++i) {
        SMemoryClass& memoryClass = *m_ppClasses[i];
        if (memoryClass.m_nBlockSize < nSize || !memoryClass.m_pFreeHead) continue;
        if (nAlignment != 0 && (memoryClass.m_nAlignment <= 1 || memoryClass.m_nAlignment < nAlignment)) continue;
        unsigned char* const pHeader = memoryClass.m_pFreeHead;
        memoryClass.m_pFreeHead = reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(LoadWord(pHeader, 1)));
        ++memoryClass.m_nUsedCount;
        return pHeader + kFixedBlockHeaderSize;
    }
    return m_bOverflow ? AllocateFromParent(nSize, nAlignment) : nullptr;
}

void* FixedSizeAllocator::AllocateFromParent(std::size_t nSize, std::size_t nAlignment)
{
    if (!m_pParent || nSize > SIZE_MAX - kFixedBlockHeaderSize) return nullptr;
    // The caller's address is the parent's block + 16, so it keeps the
    // parent's alignment only up to 16; larger alignments are refused here.
    if (nAlignment > kFixedBlockHeaderSize) return nullptr;
    unsigned char* const pHeader = static_cast<unsigned char*>(
        nAlignment > 1 ? m_pParent->AllocateAligned(nSize + kFixedBlockHeaderSize, kFixedBlockHeaderSize,
                                                    &kAllocationTagBehaviorTree)
                       : m_pParent->Allocate(nSize + kFixedBlockHeaderSize, &kAllocationTagBehaviorTree));
    if (!pHeader) return nullptr;
    StoreWord(pHeader, 0, nSize);
    StoreWord(pHeader, 1, kOverflowMark);
    return pHeader + kFixedBlockHeaderSize;
}

FixedSizeAllocator::SMemoryClass* FixedSizeAllocator::FindOwningClass(const unsigned char* pHeader,
                                                                      std::uint64_t nRecordedSize) const
{
    // The class of that block size whose slab holds the header; the slab
    // check keeps a stray pointer out of the free lists.
    for (int i = 0; i < m_nClassCount; ++i) {
        SMemoryClass* const pClass = m_ppClasses[i];
        if (pClass->m_nBlockSize != nRecordedSize) continue;
        if (pHeader >= pClass->m_pSlab && pHeader < pClass->m_pSlab + pClass->m_nSlabSize) return pClass;
    }
    return nullptr;
}

void FixedSizeAllocator::FreeUnlocked(void* pBlock)
{
    if (!pBlock) return;
    unsigned char* const pHeader = static_cast<unsigned char*>(pBlock) - kFixedBlockHeaderSize;
    if (LoadWord(pHeader, 1) == kOverflowMark) {
        if (m_bOverflow && m_pParent) m_pParent->Free(pHeader);
        return;
    }
    // A block that no class owns and that is not marked as the parent's is
    // not given back anywhere: handing it to the parent would free memory
    // the parent never gave out.
    SMemoryClass* const pClass = FindOwningClass(pHeader, LoadWord(pHeader, 0));
    if (!pClass) return;
    StoreWord(pHeader, 1, reinterpret_cast<std::uintptr_t>(pClass->m_pFreeHead));
    pClass->m_pFreeHead = pHeader;
    --pClass->m_nUsedCount;
}

void* FixedSizeAllocator::Allocate(std::size_t nSize, const SAllocationTag*)
{
    const CGuard guard(*this);
    return AllocateUnlocked(nSize, 0);
}

void* FixedSizeAllocator::AllocateAligned(std::size_t nSize, std::size_t nAlignment, const SAllocationTag*)
{
    // An alignment that is not a power of two matches no class, and the
    // parent is not asked for it either.
    if (!IsPowerOfTwo(nAlignment)) return nullptr;
    const CGuard guard(*this);
    return AllocateUnlocked(nSize, nAlignment);
}

void* FixedSizeAllocator::Reallocate(void* pBlock, std::size_t nSize, const SAllocationTag*)
{
    const CGuard guard(*this);
    if (!pBlock) return AllocateUnlocked(nSize, 0);
    const unsigned char* const pHeader = static_cast<unsigned char*>(pBlock) - kFixedBlockHeaderSize;
    const std::uint64_t nRecordedSize = LoadWord(pHeader, 0);
    if (nRecordedSize >= nSize) return pBlock;
    void* const pNew = AllocateUnlocked(nSize, 0);
    if (!pNew) return nullptr;
    std::memcpy(pNew, pBlock, static_cast<std::size_t>(nRecordedSize));
    FreeUnlocked(pBlock);
    return pNew;
}

void* FixedSizeAllocator::ReallocateAligned(void*, std::size_t, std::size_t, const SAllocationTag*)
{
    return nullptr;
}

void FixedSizeAllocator::Free(void* pBlock)
{
    const CGuard guard(*this);
    FreeUnlocked(pBlock);
}

void FixedSizeAllocator::Dump()
{
    const CGuard guard(*this);
    PrintDebugMessage("----- Dump FixedSizeAllocator -----\n");
    for (int i = 0; i < m_nClassCount; ++i) {
        const SMemoryClass& memoryClass = *m_ppClasses[i];
        PrintDebugMessage(" + BlockSize[%d] Alignment[%d], Use[%d/%d]\n", static_cast<int>(memoryClass.m_nBlockSize),
                          static_cast<int>(memoryClass.m_nAlignment), static_cast<int>(memoryClass.m_nUsedCount),
                          static_cast<int>(memoryClass.m_nBlockCount));
    }
}

std::uint64_t FixedSizeAllocator::GetClassBlockSize(int nClass) const
{
    return nClass >= 0 && nClass < m_nClassCount ? m_ppClasses[nClass]->m_nBlockSize : 0;
}

std::uint64_t FixedSizeAllocator::GetClassBlockCount(int nClass) const
{
    return nClass >= 0 && nClass < m_nClassCount ? m_ppClasses[nClass]->m_nBlockCount : 0;
}

std::uint64_t FixedSizeAllocator::GetClassUsedCount(int nClass) const
{
    const CGuard guard(*this);
    return nClass >= 0 && nClass < m_nClassCount ? m_ppClasses[nClass]->m_nUsedCount : 0;
}

std::uint64_t FixedSizeAllocator::GetClassAlignment(int nClass) const
{
    return nClass >= 0 && nClass < m_nClassCount ? m_ppClasses[nClass]->m_nAlignment : 0;
}

std::uint64_t FixedSizeAllocator::GetSlabBytes() const
{
    std::uint64_t nBytes = 0;
    for (int i = 0; i < m_nClassCount; ++i) nBytes += m_ppClasses[i]->m_nSlabSize;
    return nBytes;
}

} // namespace vexa
