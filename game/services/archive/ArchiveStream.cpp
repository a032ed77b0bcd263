#include "game/services/archive/ArchiveStream.h"

#include "engine/platform/memory/MemoryAllocator.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/services/save/SaveCompressor.h"
#include "game/services/baselib/GlobalHeap.h"
#include "host/ByteOrder.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <limits>

namespace {

// The heap-backed stream that holds the archive heap, if any. Closing a
// heap-backed stream drops the whole heap, which would pull the blocks from
// under a second one; so a second cannot open while the first is open.
std::atomic<const ArchiveStream*> g_pHeapStream{nullptr};

// The save compressor takes its tables and its output from the archive heap
// through this view of it.
class CArchiveHeapBlocks final : public IBlockHeap {
public:
    explicit CArchiveHeapBlocks(vexa::IMemoryAllocator& heap) : m_heap(heap) {}
    void* Allocate(std::size_t nSize) override
    {
        return m_heap.Allocate(nSize, &vexa::kAllocationTagGameHeap);
    }
    void Free(void* pBlock) override
    {
        if (pBlock) m_heap.Free(pBlock);
    }

private:
    vexa::IMemoryAllocator& m_heap;
};

// The scratch buffer of one stored text: a block of pool 7 of the game
// memory manager when the pool can give one, else a fixed buffer of the
// longest stored length.
class CTextScratch {
public:
    explicit CTextScratch(std::uint32_t nLength)
    {
        if (nLength < static_cast<std::uint32_t>(kArchiveMaxTextLength))
            m_pPoolBlock = static_cast<std::uint8_t*>(
                AllocateFromGamePool(GameMemoryManager::kStringScratchPool, nLength));
    }
    ~CTextScratch() { ReleaseToAllocatorPool(GameMemoryManager::kStringScratchPool, m_pPoolBlock); }
    CTextScratch(const CTextScratch&) = delete;
    CTextScratch& operator=(const CTextScratch&) = delete;

    std::uint8_t* Get() { return m_pPoolBlock ? m_pPoolBlock : m_fixed.data(); }

private:
    std::uint8_t* m_pPoolBlock = nullptr;
    std::array<std::uint8_t, kArchiveMaxTextLength> m_fixed{};
};

bool StartsWithSaveBlockMagic(const std::uint8_t* pData, std::size_t nLength)
{
    if (nLength < sizeof(kSaveBlockMagic)) return false;
    return host::LoadU32Le(pData) == kSaveBlockMagic;
}

} // namespace

ArchiveStream::ArchiveStream(std::int32_t nVersion) : m_nVersion(nVersion)
{
}

ArchiveStream::~ArchiveStream()
{
    Close();
}

void ArchiveStream::AddErrors(std::int32_t nCount)
{
    // The count only ever answers "any error?"; it must not wrap back to 0.
    m_nErrorCount = m_nErrorCount > std::numeric_limits<std::int32_t>::max() - nCount
                        ? std::numeric_limits<std::int32_t>::max()
                        : m_nErrorCount + nCount;
}

// ---------------------------------------------------------------------------
// Opening and closing

bool ArchiveStream::BeginHeapStream(std::int32_t nMode, bool bScenario, std::uint32_t nCapacity)
{
    Close();
    if (nCapacity == 0) return false;
    const ArchiveStream* pExpected = nullptr;
    if (!g_pHeapStream.compare_exchange_strong(pExpected, this)) {
        assert(false && "one heap-backed archive stream at a time: closing one drops the other's blocks");
        return false;
    }
    m_nMode = nMode;
    m_bScenario = bScenario;
    m_bMemory = false;
    m_bHeap = true;
    m_bOpen = true;
    m_nErrorCount = 0;
    m_nByteCount = 0;
    m_nClosedBytes = 0;
    m_nBlockCapacity = nCapacity;
    m_pHeap = GetGameMemoryManager().GetArchiveHeap();
    if (!m_pHeap || !AddBlock(nCapacity)) {
        ReleaseBuffers();
        return false;
    }
    return true;
}

bool ArchiveStream::OpenFile(baselib::CFile* pFile, std::int32_t nMode, bool bScenario,
                             std::uint32_t nBlockCapacity, std::int32_t nLength)
{
    if (!pFile) {
        Close();
        return false;
    }
    if (nMode != kArchiveModeRead) {
        if (!BeginHeapStream(nMode, bScenario, nBlockCapacity)) return false;
        m_pFile = pFile;
        return true;
    }

    std::uint32_t nDataLength = 0;
    if (nLength == kArchiveWholeFile) {
        const std::int32_t nFileSize = pFile->GetSize();
        if (nFileSize < 0) {
            Close();
            return false;
        }
        nDataLength = static_cast<std::uint32_t>(nFileSize);
    } else if (nLength > 0) {
        nDataLength = static_cast<std::uint32_t>(nLength);
    }
    if (!BeginHeapStream(nMode, bScenario, nDataLength)) return false;
    // One read of the whole image, then the file goes back to its start.
    const bool bRead = pFile->Read(m_pBegin, nDataLength) == nDataLength;
    pFile->Seek(0, 0);
    if (!bRead) {
        ReleaseBuffers();
        return false;
    }
    m_pFile = pFile;
    m_nByteCount = nDataLength;
    return true;
}

bool ArchiveStream::OpenCopy(const void* pBytes, std::int32_t nMode, bool bScenario, std::uint32_t nCapacity,
                             std::uint32_t nLength)
{
    if (nMode != kArchiveModeRead) return BeginHeapStream(nMode, bScenario, nCapacity);
    if (!pBytes) {
        Close();
        return false;
    }
    if (!BeginHeapStream(nMode, bScenario, nLength)) return false;
    std::memcpy(m_pBegin, pBytes, nLength);
    m_nByteCount = nLength;
    return true;
}

bool ArchiveStream::OpenMemory(void* pData, std::uint32_t nLength, std::int32_t nMode, bool bScenario)
{
    Close();
    if (!pData) return false;
    m_nMode = nMode;
    m_bScenario = bScenario;
    m_bMemory = true;
    m_bHeap = false;
    m_bOpen = true;
    m_nErrorCount = 0;
    m_nClosedBytes = 0;
    m_nBlockCapacity = nLength;
    m_nByteCount = IsReading() ? nLength : 0;
    m_pBegin = m_pCursor = static_cast<std::uint8_t*>(pData);
    m_pEnd = m_pBegin + nLength;
    return true;
}

bool ArchiveStream::OpenMemory(const void* pData, std::uint32_t nLength, std::int32_t nMode, bool bScenario)
{
    if (nMode != kArchiveModeRead) {
        Close();
        return false;
    }
    // Read mode never writes through the pointer.
    return OpenMemory(const_cast<void*>(pData), nLength, nMode, bScenario);
}

void ArchiveStream::Close()
{
    if (m_pFile && !Flush()) AddErrors(1);
    ReleaseBuffers();
}

void ArchiveStream::ReleaseBuffers()
{
    m_pFile = nullptr;
    m_pBegin = m_pCursor = m_pEnd = nullptr;
    if (m_bHeap) {
        // Every block lies in the heap: it goes as a whole.
        GetGameMemoryManager().ReleaseArchiveHeap();
        const ArchiveStream* pSelf = this;
        g_pHeapStream.compare_exchange_strong(pSelf, nullptr);
    } else {
        FreeBlocks();
    }
    m_bHeap = false;
    m_bMemory = false;
    m_bOpen = false;
    m_pHeap = nullptr;
    m_blocks.clear();
    m_blockSizes.clear();
    m_nClosedBytes = 0;
    m_nByteCount = 0;
}

void ArchiveStream::FreeBlocks()
{
    if (m_pHeap)
        for (std::uint8_t* pBlock : m_blocks) m_pHeap->Free(pBlock);
    m_blocks.clear();
    m_blockSizes.clear();
}

// ---------------------------------------------------------------------------
// Blocks

bool ArchiveStream::AddBlock(std::uint32_t nCapacity)
{
    auto* const pBlock =
        static_cast<std::uint8_t*>(m_pHeap->Allocate(nCapacity, &vexa::kAllocationTagGameHeap));
    if (!pBlock) return false;
    m_blocks.push_back(pBlock);
    m_blockSizes.push_back(0);
    m_pBegin = m_pCursor = pBlock;
    m_pEnd = pBlock + nCapacity;
    return true;
}

bool ArchiveStream::OpenNextBlock()
{
    // The new block is had before the current one is closed, so a failure
    // leaves the image as it was (the current block full and still open).
    auto* const pBlock =
        static_cast<std::uint8_t*>(m_pHeap->Allocate(m_nBlockCapacity, &vexa::kAllocationTagGameHeap));
    if (!pBlock) return false;
    m_blockSizes.back() = m_nByteCount;
    m_nClosedBytes += m_nByteCount;
    m_nByteCount = 0;
    m_blocks.push_back(pBlock);
    m_blockSizes.push_back(0);
    m_pBegin = m_pCursor = pBlock;
    m_pEnd = pBlock + m_nBlockCapacity;
    return true;
}

void ArchiveStream::ReplaceBlocksWith(std::uint8_t* pBlock, std::uint32_t nLength)
{
    FreeBlocks();
    m_blocks.push_back(pBlock);
    m_blockSizes.push_back(nLength);
    m_pBegin = pBlock;
    m_nClosedBytes = 0;
    m_nByteCount = nLength;
}

std::span<const std::uint8_t> ArchiveStream::GetBlock(std::size_t nIndex) const
{
    if (nIndex >= m_blocks.size()) return {};
    const bool bCurrent = nIndex + 1 == m_blocks.size();
    return {m_blocks[nIndex], bCurrent ? m_nByteCount : m_blockSizes[nIndex]};
}

// ---------------------------------------------------------------------------
// Element operations

std::size_t ArchiveStream::ReadBytes(void* pDestination, std::size_t n)
{
    if (n == 0) return 0;
    // A stream opened for writing has nothing to read. The test compares the
    // count with the bytes left, never cursor + n with the end, so a huge n
    // cannot wrap the pointer.
    if (!IsReading() || n > static_cast<std::size_t>(m_pEnd - m_pCursor)) {
        AddErrors(1);
        return 0;
    }
    if (m_nErrorCount != 0) {
        std::memset(pDestination, 0, n);
        return n;
    }
    std::memcpy(pDestination, m_pCursor, n);
    m_pCursor += n;
    return n;
}

bool ArchiveStream::WriteIntoMemory(const void* pSource, std::size_t n)
{
    // The caller's memory cannot grow: a write that does not fit is refused
    // whole.
    if (n > static_cast<std::size_t>(m_pEnd - m_pCursor)) {
        AddErrors(1);
        return false;
    }
    std::memcpy(m_pCursor, pSource, n);
    m_pCursor += n;
    m_nByteCount += static_cast<std::uint32_t>(n);
    return true;
}

bool ArchiveStream::WriteBytes(const void* pSource, std::size_t n)
{
    if (n == 0) return true;
    if (m_nErrorCount != 0) return false;
    if (!m_bOpen || IsReading()) {
        AddErrors(1);
        return false;
    }
    if (m_bMemory) return WriteIntoMemory(pSource, n);

    const auto* pFrom = static_cast<const std::uint8_t*>(pSource);
    for (;;) {
        const std::size_t nCopy = std::min(n, static_cast<std::size_t>(m_pEnd - m_pCursor));
        std::memcpy(m_pCursor, pFrom, nCopy);
        m_pCursor += nCopy;
        pFrom += nCopy;
        m_nByteCount += static_cast<std::uint32_t>(nCopy);
        n -= nCopy;
        if (n == 0 && m_pCursor != m_pEnd) return true;
        // Bytes are left, or the block has just become exactly full: the
        // next block is opened now, so the image always ends in an open
        // block.
        if (!OpenNextBlock()) {
            if (n == 0) return true; // nothing lost; the next write tries again
            AddErrors(1);
            return false;
        }
        if (n == 0) return true;
    }
}

bool ArchiveStream::Serialize(void* pValue, std::size_t nWidth)
{
    if (IsReading()) return ReadBytes(pValue, nWidth) == nWidth;
    return WriteBytes(pValue, nWidth);
}

bool ArchiveStream::SerializeBytes(void* pBuffer, std::size_t n)
{
    return Serialize(pBuffer, n);
}

bool ArchiveStream::SerializeString(std::string& text)
{
    std::int32_t nLength = 0;
    if (IsReading()) {
        if (static_cast<std::size_t>(m_pEnd - m_pCursor) < sizeof(nLength)) {
            AddErrors(2);
            return false;
        }
        if (m_nErrorCount == 0) ReadBytes(&nLength, sizeof(nLength));
    } else {
        const std::size_t nTextLength = std::strlen(text.c_str());
        if (nTextLength >= static_cast<std::size_t>(kArchiveMaxTextLength)) {
            AddErrors(1);
            return false;
        }
        nLength = nTextLength == 0 ? 0 : static_cast<std::int32_t>(nTextLength + 1);
        if (!WriteBytes(&nLength, sizeof(nLength))) {
            AddErrors(1);
            return false;
        }
    }
    if (nLength == 0) {
        text.clear();
        return true;
    }

    if (IsReading()) {
        // A length from the file is checked before anything is taken for it.
        text.clear();
        if (nLength < 0 || nLength > kArchiveMaxTextLength ||
            static_cast<std::size_t>(nLength) > static_cast<std::size_t>(m_pEnd - m_pCursor)) {
            AddErrors(1);
            return false;
        }
    }
    const auto nBytes = static_cast<std::uint32_t>(nLength);
    CTextScratch scratch(nBytes);
    std::uint8_t* const pBuffer = scratch.Get();
    if (IsReading()) {
        if (ReadBytes(pBuffer, nBytes) != nBytes) {
            AddErrors(1);
            return false;
        }
        const auto* const pZero = static_cast<const std::uint8_t*>(std::memchr(pBuffer, 0, nBytes));
        text.assign(reinterpret_cast<const char*>(pBuffer),
                    pZero ? static_cast<std::size_t>(pZero - pBuffer) : nBytes);
        return true;
    }
    std::memset(pBuffer, 0, nBytes);
    std::memcpy(pBuffer, text.data(), nBytes - 1);
    if (!WriteBytes(pBuffer, nBytes)) {
        AddErrors(1);
        return false;
    }
    return true;
}

std::uint32_t ArchiveStream::GetRemaining() const
{
    return IsReading() ? static_cast<std::uint32_t>(m_pEnd - m_pCursor) : 0;
}

std::uint32_t ArchiveStream::GetPosition() const
{
    if (IsReading()) return static_cast<std::uint32_t>(m_pCursor - m_pBegin);
    if (m_bMemory) return m_nByteCount;
    return m_nClosedBytes + m_nByteCount;
}

// ---------------------------------------------------------------------------
// Joining, flushing, rewinding

bool ArchiveStream::Consolidate()
{
    if (m_bMemory || IsReading()) return true;
    if (m_blocks.empty()) return false;
    m_blockSizes.back() = m_nByteCount;
    const std::uint32_t nTotal = m_nClosedBytes + m_nByteCount;
    if (m_blocks.size() == 1) {
        // Already one block: it only stops at the image's end.
        m_nClosedBytes = 0;
        m_nByteCount = nTotal;
        m_pCursor = m_pEnd = m_pBegin + nTotal;
        return true;
    }
    auto* const pJoined = static_cast<std::uint8_t*>(
        m_pHeap->Allocate(std::max<std::uint32_t>(nTotal, 1), &vexa::kAllocationTagGameHeap));
    if (!pJoined) return false;
    std::uint8_t* pTo = pJoined;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        std::memcpy(pTo, m_blocks[i], m_blockSizes[i]);
        pTo += m_blockSizes[i];
    }
    ReplaceBlocksWith(pJoined, nTotal);
    m_pCursor = m_pEnd = pJoined + nTotal;
    return true;
}

bool ArchiveStream::Flush()
{
    if (!m_pFile) return false;
    if (IsReading()) {
        m_pCursor = m_pEnd;
        return true;
    }
    if (GetPosition() == 0) return true;
    if (!Consolidate()) return false;
    // One write where the file's position stands: at the start of the new
    // file of a save, after the image written before on a second flush.
    const std::uint32_t nImage = m_blockSizes.front();
    if (m_pFile->Write(m_pBegin, nImage) != nImage) return false;
    Rewind();
    return true;
}

bool ArchiveStream::Finish()
{
    const bool bFlushed = Flush();
    if (!bFlushed) AddErrors(1);
    m_pFile = nullptr;
    return bFlushed;
}

void ArchiveStream::Rewind()
{
    m_nErrorCount = 0;
    if (!m_bOpen) return;
    if (IsReading()) {
        m_pCursor = m_pBegin;
        return;
    }
    if (m_bMemory) {
        m_pCursor = m_pBegin;
        m_nByteCount = 0;
        return;
    }
    if (!Consolidate()) {
        // The image could not be joined: it is dropped, and its first block
        // starts the new one.
        for (std::size_t i = 1; i < m_blocks.size(); ++i) m_pHeap->Free(m_blocks[i]);
        m_blocks.resize(1);
        m_blockSizes.resize(1);
        m_pBegin = m_blocks.front();
        m_pEnd = m_pBegin + m_blockSizes.front(); // the part of it known to be there
    }
    m_nByteCount = 0;
    m_nClosedBytes = 0;
    m_pCursor = m_pBegin;
    m_blockSizes.front() = 0;
}

// ---------------------------------------------------------------------------
// The compressed body

bool ArchiveStream::DecompressBody()
{
    if (!m_bOpen || !IsReading()) return false;
    const auto nRemaining = static_cast<std::uint32_t>(m_pEnd - m_pCursor);
    if (m_bMemory) {
        // Unpacking needs a heap block, and a memory stream keeps to the
        // caller's memory: a compressed body cannot be read from one.
        if (!StartsWithSaveBlockMagic(m_pCursor, nRemaining)) return true;
        AddErrors(1);
        return false;
    }

    const auto nConsumed = static_cast<std::uint32_t>(m_pCursor - m_pBegin);
    CArchiveHeapBlocks heap(*m_pHeap);
    std::uint8_t* pUnpacked = nullptr;
    std::uint32_t nUnpacked = 0;
    const int nResult = DecompressSaveData(m_pCursor, nRemaining, &pUnpacked, &nUnpacked, nullptr, 0, &heap);
    if (nResult == kSaveDataNotCompressed) return true;
    if (nResult != kSaveDataOk) {
        // A body that carries the block magic but cannot be unpacked would
        // otherwise be read as records: the loader must see the failure.
        if (nRemaining > 0) AddErrors(1);
        return false;
    }

    const std::uint64_t nTotal = std::uint64_t{nConsumed} + nUnpacked;
    auto* const pBlock = nTotal <= std::numeric_limits<std::uint32_t>::max()
                             ? static_cast<std::uint8_t*>(m_pHeap->Allocate(static_cast<std::size_t>(nTotal),
                                                                            &vexa::kAllocationTagGameHeap))
                             : nullptr;
    if (!pBlock) {
        ReleaseCompressorOutput(pUnpacked, &heap);
        AddErrors(1);
        return false;
    }
    std::memcpy(pBlock, m_pBegin, nConsumed);
    std::memcpy(pBlock + nConsumed, pUnpacked, nUnpacked);
    ReleaseCompressorOutput(pUnpacked, &heap);
    ReplaceBlocksWith(pBlock, static_cast<std::uint32_t>(nTotal));
    m_nBlockCapacity = static_cast<std::uint32_t>(nTotal);
    m_pCursor = pBlock + nConsumed;
    m_pEnd = pBlock + nTotal;
    return true;
}

bool ArchiveStream::CompressBody(std::uint32_t nHeaderLength)
{
    if (!m_bOpen || IsReading() || m_bMemory || !m_pHeap) return false;
    if (!Consolidate() || m_blocks.size() != 1 || nHeaderLength > m_nByteCount) return false;

    const std::uint32_t nPlainLength = m_nByteCount;
    CArchiveHeapBlocks heap(*m_pHeap);
    std::uint8_t* pPacked = nullptr;
    std::uint32_t nPacked = 0;
    const int nResult =
        CompressSaveData(m_pBegin + nHeaderLength, static_cast<std::int32_t>(nPlainLength - nHeaderLength),
                         &pPacked, &nPacked, nullptr, 0, &heap);
    if (nResult != kSaveDataOk) return false;

    const std::uint64_t nTotal = std::uint64_t{nHeaderLength} + nPacked;
    if (nTotal <= nPlainLength) {
        std::memcpy(m_pBegin + nHeaderLength, pPacked, nPacked);
    } else {
        auto* const pBlock = nTotal <= std::numeric_limits<std::uint32_t>::max()
                                 ? static_cast<std::uint8_t*>(m_pHeap->Allocate(
                                       static_cast<std::size_t>(nTotal), &vexa::kAllocationTagGameHeap))
                                 : nullptr;
        if (!pBlock) {
            ReleaseCompressorOutput(pPacked, &heap);
            return false;
        }
        std::memcpy(pBlock, m_pBegin, nHeaderLength);
        std::memcpy(pBlock + nHeaderLength, pPacked, nPacked);
        ReplaceBlocksWith(pBlock, static_cast<std::uint32_t>(nTotal));
    }
    ReleaseCompressorOutput(pPacked, &heap);
    m_nByteCount = static_cast<std::uint32_t>(nTotal);
    m_blockSizes.front() = m_nByteCount;
    m_nClosedBytes = 0;
    m_pCursor = m_pEnd = m_pBegin + m_nByteCount;
    return true;
}
