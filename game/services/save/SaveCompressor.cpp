#include "game/services/save/SaveCompressor.h"

#include "host/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

// Window geometry. The text buffer holds two windows and the look-ahead
// behind them; the current position runs over the text positions 8,192 to
// 16,383 (from 8,704 in the first window), and the window slides back by
// 8,192 when it reaches the end.
constexpr std::int32_t kWindowSize = 8192;
constexpr std::int32_t kMaxMatch = 512;
constexpr std::int32_t kMinMatch = 3;
constexpr std::int32_t kTextSize = 2 * kWindowSize + kMaxMatch;  // 16,896
constexpr std::int32_t kFirstPosition = kWindowSize + kMaxMatch; // 8,704
constexpr std::int32_t kSlidePosition = 2 * kWindowSize;         // 16,384

// The match finder keys its trees by a hash of the first three bytes.
constexpr int kHashBits = 15;

constexpr std::uint32_t kMatchBase = 256; // codes from 256 on are matches: 256 + distance

// The compressor's tables, one block per call from the caller's heap.
//
// The match finder keeps, for every hash of three bytes, a binary search tree
// of the window positions with that hash, ordered by the 512 bytes that start
// at them and with the newest position at the root (every node is newer than
// the nodes below it). Positions are input offsets plus the window size, so 0
// (and anything a window or more behind the current position) means none.
struct SEncoderTables {
    std::uint8_t m_text[kTextSize];
    std::uint32_t m_head[std::size_t{1} << kHashBits];
    // The subtrees of the position p (indexed by p modulo the window):
    // [0] the positions ordered before it, [1] those after it.
    std::uint32_t m_children[kWindowSize][2];
};

// Ranks the byte values by how often they occur, most frequent first. The
// exchange order is part of the format: blocks made by the game carry the
// table it yields, and equal counts never exchange.
void BuildRankTable(const std::uint8_t* pInput, std::uint32_t nLength, std::uint8_t order[256])
{
    std::uint32_t counts[256] = {};
    for (std::uint32_t i = 0; i < nLength; ++i) ++counts[pInput[i]];
    for (int r = 0; r < 256; ++r) order[r] = static_cast<std::uint8_t>(r);
    for (int k = 0; k < 255; ++k) {
        for (int j = k + 1; j < 256; ++j) {
            if (counts[k] < counts[j]) {
                std::swap(counts[k], counts[j]);
                std::swap(order[k], order[j]);
            }
        }
    }
}

// Appends values most significant bit first into a buffer of fixed size;
// bytes beyond it are dropped (the caller then finds the data incompressible).
// Bits gather in a 64-bit word and leave it 32 at a time.
class CBitWriter {
public:
    CBitWriter(std::uint8_t* pOut, std::uint32_t nCapacity) : m_pOut(pOut), m_nCapacity(nCapacity) {}

    // The integer code: with c the largest number such that 2^c - 2 <= v,
    // the c-bit number 2^c - 2 (c - 1 one-bits and a zero) and then the c-bit
    // number v - (2^c - 2). Values stay below 2^14, so a code takes at most
    // 28 bits.
    void PutCode(std::uint32_t nValue)
    {
        const int nWidth = std::bit_width(nValue + 2) - 1;
        const std::uint32_t nPrefix = (std::uint32_t{1} << nWidth) - 2;
        Put((nPrefix << nWidth) | (nValue - nPrefix), 2 * nWidth);
    }

    // Seven zero bits push out a partly filled byte; the rest is dropped.
    void Finish()
    {
        Put(0, 7);
        while (m_nPendingBits >= 8) {
            m_nPendingBits -= 8;
            PutByte(static_cast<std::uint8_t>(m_nPending >> m_nPendingBits));
        }
    }

    std::uint32_t GetWritten() const { return m_nProduced; }

private:
    // Up to 32 bits; fewer than 32 are pending before, so the word never
    // holds more than 63.
    void Put(std::uint32_t nValue, int nBits)
    {
        m_nPending = (m_nPending << nBits) | nValue;
        m_nPendingBits += nBits;
        if (m_nPendingBits < 32) return;
        m_nPendingBits -= 32;
        const auto nWord = static_cast<std::uint32_t>(m_nPending >> m_nPendingBits);
        if (m_nCapacity - m_nProduced >= 4) {
            std::uint8_t* const pTo = m_pOut + m_nProduced;
            pTo[0] = static_cast<std::uint8_t>(nWord >> 24);
            pTo[1] = static_cast<std::uint8_t>(nWord >> 16);
            pTo[2] = static_cast<std::uint8_t>(nWord >> 8);
            pTo[3] = static_cast<std::uint8_t>(nWord);
            m_nProduced += 4;
        } else {
            for (int nShift = 24; nShift >= 0; nShift -= 8) PutByte(static_cast<std::uint8_t>(nWord >> nShift));
        }
    }

    void PutByte(std::uint8_t nByte)
    {
        if (m_nProduced < m_nCapacity) m_pOut[m_nProduced++] = nByte;
    }

    std::uint8_t* m_pOut;
    std::uint32_t m_nCapacity;
    std::uint32_t m_nProduced = 0;
    std::uint64_t m_nPending = 0;
    int m_nPendingBits = 0;
};

// How many of the bytes from nStart on agree in the two texts, up to the
// longest match; eight at a time, the first difference found from the lowest
// set bit of the two words' difference (the words are loaded little-endian,
// so lower bits hold earlier bytes).
std::int32_t MatchLength(const std::uint8_t* pA, const std::uint8_t* pB, std::int32_t nStart)
{
    std::int32_t n = nStart;
    for (; n + 8 <= kMaxMatch; n += 8) {
        const std::uint64_t nDiff = host::LoadU64Le(pA + n) ^ host::LoadU64Le(pB + n);
        if (nDiff != 0) return n + std::countr_zero(nDiff) / 8;
    }
    while (n < kMaxMatch && pA[n] == pB[n]) ++n;
    return n;
}

// The LZ coder. For every position it finds the longest match within the
// window (at most 512 bytes, compared in the text as it stands, so a match
// near the end of the input may run into the stale bytes behind it before it
// is clamped) and, of equally long ones, the nearest; then it decides
// between a literal and the match found one position back (lazy by one).
class CSaveEncoder {
public:
    CSaveEncoder(SEncoderTables& tables, const std::uint8_t* pInput, std::uint32_t nLength,
                 const std::uint8_t rank[256], CBitWriter& writer, ICompressProgress* pProgress,
                 std::uint32_t nProgressCode)
        : m_t(tables), m_pInput(pInput), m_nLength(nLength), m_rank(rank), m_writer(writer),
          m_pProgress(pProgress), m_nProgressCode(nProgressCode)
    {
    }

    void Run();

private:
    void InsertAndFind();
    void Advance();
    void ClampMatch();

    SEncoderTables& m_t;
    const std::uint8_t* m_pInput;
    std::uint32_t m_nLength;
    std::uint32_t m_nConsumed = 0; // input bytes copied into the text so far
    const std::uint8_t* m_rank;
    CBitWriter& m_writer;
    ICompressProgress* m_pProgress;
    std::uint32_t m_nProgressCode;

    std::int32_t m_nPos = 0;       // current text position
    std::uint32_t m_nOffset = 0;   // input offset of the current position
    std::int32_t m_nRemaining = 0; // input bytes from the current position on
    std::int32_t m_nMatchLen = 0;
    std::uint32_t m_nMatchDistance = 0;
};

// Puts the current position at the root of its tree, splitting the old tree
// into the positions ordered before and after it on the way down, and keeps
// the longest match met on that path. The path visits newer positions first,
// and the newest of the longest matches always lies on it, so taking only a
// strictly longer match keeps the nearest of equal ones. A match of the full
// 512 bytes takes the old position's place: it will never be the nearest
// again.
void CSaveEncoder::InsertAndFind()
{
    const std::uint8_t* const pCur = m_t.m_text + m_nPos;
    const std::uint32_t nKey = std::uint32_t{pCur[0]} << 16 | std::uint32_t{pCur[1]} << 8 | pCur[2];
    const std::uint32_t nHash = (nKey * 0x9E3779B1u) >> (32 - kHashBits);
    const std::uint32_t nSelf = m_nOffset + kWindowSize;
    std::uint32_t nNode = m_t.m_head[nHash];
    m_t.m_head[nHash] = nSelf;

    std::uint32_t* const pSelf = m_t.m_children[m_nOffset & (kWindowSize - 1)];
    std::uint32_t* pBefore = &pSelf[0]; // where the next node ordered before hangs
    std::uint32_t* pAfter = &pSelf[1];
    std::int32_t nLenBefore = 0; // bytes the current text shares with every node below pBefore
    std::int32_t nLenAfter = 0;
    std::int32_t nBest = 0;
    for (;;) {
        const std::uint32_t nDistance = nSelf - nNode;
        if (nDistance >= static_cast<std::uint32_t>(kWindowSize)) {
            *pBefore = 0;
            *pAfter = 0;
            break;
        }
        std::uint32_t* const pNode = m_t.m_children[nNode & (kWindowSize - 1)];
        const std::uint8_t* const pOld = pCur - nDistance;
        const std::int32_t nLen = MatchLength(pCur, pOld, std::min(nLenBefore, nLenAfter));
        if (nLen > nBest) {
            nBest = nLen;
            m_nMatchDistance = nDistance;
            if (nLen == kMaxMatch) {
                *pBefore = pNode[0];
                *pAfter = pNode[1];
                break;
            }
        }
        if (pOld[nLen] < pCur[nLen]) {
            *pBefore = nNode;
            pBefore = &pNode[1];
            nNode = *pBefore;
            nLenBefore = nLen;
        } else {
            *pAfter = nNode;
            pAfter = &pNode[0];
            nNode = *pAfter;
            nLenAfter = nLen;
        }
    }
    m_nMatchLen = nBest;
}

// Moves one position on, sliding the window when the position reaches its
// end, and finds the match of the new position.
void CSaveEncoder::Advance()
{
    ++m_nOffset;
    if (++m_nPos == kSlidePosition) {
        std::memmove(m_t.m_text, m_t.m_text + kWindowSize, kWindowSize + kMaxMatch);
        const std::uint32_t nCopy = std::min<std::uint32_t>(m_nLength - m_nConsumed, kWindowSize);
        std::memcpy(m_t.m_text + kFirstPosition, m_pInput + m_nConsumed, nCopy);
        m_nConsumed += nCopy;
        m_nRemaining += static_cast<std::int32_t>(nCopy);
        m_nPos = kWindowSize;
        if (m_pProgress != nullptr) m_pProgress->OnCompressProgress(m_nProgressCode);
    }
    InsertAndFind();
}

void CSaveEncoder::ClampMatch()
{
    if (m_nMatchLen > m_nRemaining) m_nMatchLen = m_nRemaining;
}

void CSaveEncoder::Run()
{
    m_nPos = kFirstPosition;
    m_nOffset = 0;
    const std::uint32_t nFirst = std::min<std::uint32_t>(m_nLength, kWindowSize);
    std::memcpy(m_t.m_text + kFirstPosition, m_pInput, nFirst);
    m_nConsumed = nFirst;
    m_nRemaining = static_cast<std::int32_t>(nFirst);
    InsertAndFind();

    while (m_nRemaining > 0) {
        const std::int32_t nLastLen = m_nMatchLen;
        const std::uint32_t nLastDistance = m_nMatchDistance;
        --m_nRemaining;
        Advance();
        ClampMatch();
        if (m_nMatchLen > nLastLen || nLastLen < kMinMatch) {
            m_writer.PutCode(m_rank[m_pInput[m_nOffset - 1]]);
        } else {
            // The match found one position back is at least as long as the
            // one here: code it, then step over the bytes it covers.
            m_writer.PutCode(kMatchBase + nLastDistance);
            m_writer.PutCode(static_cast<std::uint32_t>(nLastLen - kMinMatch));
            m_nRemaining -= nLastLen - 1;
            for (std::int32_t i = 1; i < nLastLen; ++i) Advance();
            ClampMatch();
        }
    }
    m_writer.Finish();
}

// Reads the integer codes of a bit stream, most significant bit first, from
// a 64-bit word; reports running past the end of the stream instead of
// reading beyond the block.
//
// The word holds the next bits from its top. While eight bytes are left it is
// refilled with one unaligned load, which also brings in the first bits of the
// next byte to come; they sit below the counted bits exactly where the next
// refill puts them again. Once fewer bytes are left it takes them one at a
// time, and the bits below the counted ones are zero when the stream has no
// more.
class CBitReader {
public:
    CBitReader(const std::uint8_t* pData, std::uint32_t nLength) : m_pData(pData), m_nLength(nLength) {}

    // At least 56 bits counted afterwards, or all the stream has left.
    void Refill()
    {
        if (m_nLength - m_nNext >= 8) {
            m_nWord |= LoadU64Be(m_pData + m_nNext) >> m_nBits;
            m_nNext += static_cast<std::uint32_t>(63 - m_nBits) >> 3;
            m_nBits |= 56;
            return;
        }
        while (m_nBits <= 56 && m_nNext < m_nLength) {
            m_nWord |= std::uint64_t{m_pData[m_nNext++]} << (56 - m_nBits);
            m_nBits += 8;
        }
    }

    // Reads one integer code of at most 28 bits, which the caller has made
    // sure are counted if the stream has them; false at the end of the stream
    // or on a prefix longer than any value of the format can have.
    bool GetCode(std::uint32_t& nValue)
    {
        constexpr int kLongestPrefix = 13; // the codes of 256 + 8,192 have 12 ones
        const int nOnes = std::countl_one(m_nWord);
        if (nOnes > kLongestPrefix) return false;
        const int nWidth = nOnes + 1;
        if (2 * nWidth > m_nBits) return false;
        const auto nLow = static_cast<std::uint32_t>((m_nWord << nWidth) >> (64 - nWidth));
        nValue = nLow + (std::uint32_t{1} << nWidth) - 2;
        m_nWord <<= 2 * nWidth;
        m_nBits -= 2 * nWidth;
        return true;
    }

private:
    static std::uint64_t LoadU64Be(const std::uint8_t* p)
    {
        return static_cast<std::uint64_t>(host::LoadU32Be(p)) << 32 | host::LoadU32Be(p + 4);
    }

    const std::uint8_t* m_pData;
    std::uint32_t m_nLength;
    std::uint32_t m_nNext = 0;
    std::uint64_t m_nWord = 0;
    int m_nBits = 0;
};

// Repeats the nCount bytes that start nDistance back at pTo. Eight bytes at a
// time while the output has room for a whole last word; a source nearer than
// eight bytes is first written out byte by byte until the pattern repeats
// from a multiple of its period at least eight back.
void CopyMatch(std::uint8_t* pTo, std::uint32_t nDistance, std::uint32_t nCount, const std::uint8_t* pEnd)
{
    const std::uint8_t* pFrom = pTo - nDistance;
    std::uint8_t* const pStop = pTo + nCount;
    if (static_cast<std::size_t>(pEnd - pStop) < 8) {
        for (std::uint32_t i = 0; i < nCount; ++i) pTo[i] = pFrom[i];
        return;
    }
    if (nDistance < 8) {
        for (int i = 0; i < 8; ++i) pTo[i] = pFrom[i];
        pTo += 8;
        pFrom = pTo - nDistance * ((8 + nDistance - 1) / nDistance);
    }
    while (pTo < pStop) {
        std::memcpy(pTo, pFrom, 8);
        pTo += 8;
        pFrom += 8;
    }
}

// Decodes the bit stream into exactly nRawSize bytes; false when the stream
// is damaged.
bool DecodeStream(const std::uint8_t* pStream, std::uint32_t nPacked, const std::uint8_t* pRankTable,
                  std::uint8_t* pOut, std::uint32_t nRawSize)
{
    CBitReader reader(pStream, nPacked);
    std::uint32_t nProduced = 0;
    while (nProduced < nRawSize) {
        // A literal takes one code, a match two of at most 28 bits together.
        reader.Refill();
        std::uint32_t nValue = 0;
        if (!reader.GetCode(nValue)) return false;
        if (nValue < kMatchBase) {
            pOut[nProduced++] = pRankTable[nValue];
            continue;
        }
        const std::uint32_t nDistance = nValue - kMatchBase;
        std::uint32_t nLengthCode = 0;
        if (!reader.GetCode(nLengthCode)) return false;
        const std::uint32_t nCount = nLengthCode + kMinMatch;
        if (nDistance == 0 || nDistance > nProduced || nCount > nRawSize - nProduced) return false;
        CopyMatch(pOut + nProduced, nDistance, nCount, pOut + nRawSize);
        nProduced += nCount;
    }
    return true;
}

// The most bytes a stream of nPacked bytes can describe: a literal takes at
// least 2 bits for 1 byte, a match at least 18 bits for up to 512 bytes. A
// header that claims more is damaged, and is refused before anything is
// allocated for it.
constexpr std::uint64_t MaxRawSizeFor(std::uint32_t nPacked)
{
    return std::uint64_t{nPacked} * 8 * kMaxMatch / 18;
}

} // namespace

int CompressSaveData(const std::uint8_t* pInput, std::int32_t nLength, std::uint8_t** ppBlock,
                     std::uint32_t* pBlockLength, ICompressProgress* pProgress, std::uint32_t nProgressCode,
                     IBlockHeap* pHeap)
{
    if (ppBlock != nullptr) *ppBlock = nullptr;
    if (pBlockLength != nullptr) *pBlockLength = 0;
    if (pInput == nullptr || nLength <= 0 || ppBlock == nullptr || pBlockLength == nullptr ||
        pHeap == nullptr) {
        return kSaveDataBadArgument;
    }
    const auto nInputLength = static_cast<std::uint32_t>(nLength);

    void* const pTableMemory = pHeap->Allocate(sizeof(SEncoderTables));
    if (pTableMemory == nullptr) return kSaveDataNoMemory;
    auto* const pTables = new (pTableMemory) SEncoderTables{};

    std::uint8_t rank[256];
    std::uint8_t order[256];
    BuildRankTable(pInput, nInputLength, order);
    for (int r = 0; r < 256; ++r) rank[order[r]] = static_cast<std::uint8_t>(r);

    auto* const pWork = static_cast<std::uint8_t*>(pHeap->Allocate(nInputLength));
    if (pWork == nullptr) {
        pHeap->Free(pTableMemory);
        return kSaveDataNoMemory;
    }

    CBitWriter writer(pWork, nInputLength);
    CSaveEncoder encoder(*pTables, pInput, nInputLength, rank, writer, pProgress, nProgressCode);
    encoder.Run();
    pHeap->Free(pTableMemory);

    const std::uint32_t nPacked = writer.GetWritten();
    if (nPacked >= nInputLength) {
        pHeap->Free(pWork);
        return kSaveDataIncompressible;
    }
    if (pProgress != nullptr) pProgress->OnCompressProgress(nProgressCode);

    const std::uint32_t nBlockLength = nPacked + kSaveBlockHeaderSize;
    auto* const pBlock = static_cast<std::uint8_t*>(pHeap->Allocate(nBlockLength));
    if (pBlock == nullptr) {
        pHeap->Free(pWork);
        return kSaveDataNoMemory;
    }
    host::StoreU32Le(pBlock, kSaveBlockMagic);
    host::StoreU32Le(pBlock + 4, nInputLength);
    host::StoreU32Le(pBlock + 8, nPacked);
    std::memcpy(pBlock + 12, order, sizeof order);
    std::memcpy(pBlock + kSaveBlockHeaderSize, pWork, nPacked);
    pHeap->Free(pWork);

    *ppBlock = pBlock;
    *pBlockLength = nBlockLength;
    return kSaveDataOk;
}

int DecompressSaveData(const std::uint8_t* pBlock, std::uint32_t nBlockLength, std::uint8_t** ppData,
                       std::uint32_t* pDataLength, const void* /*pReserved*/, std::int32_t /*nReserved*/,
                       IBlockHeap* pHeap)
{
    if (ppData != nullptr) *ppData = nullptr;
    if (pDataLength != nullptr) *pDataLength = 0;
    if (pBlock == nullptr || nBlockLength == 0 || ppData == nullptr || pDataLength == nullptr ||
        pHeap == nullptr) {
        return kSaveDataBadArgument;
    }
    // Data too short to hold the magic is plain data, like any other data
    // that does not start with it.
    if (nBlockLength < 4 || host::LoadU32Le(pBlock) != kSaveBlockMagic) return kSaveDataNotCompressed;
    if (nBlockLength < kSaveBlockHeaderSize) return kSaveDataBadArgument;
    const std::uint32_t nRawSize = host::LoadU32Le(pBlock + 4);
    const std::uint32_t nPacked = host::LoadU32Le(pBlock + 8);
    if (std::uint64_t{nPacked} + kSaveBlockHeaderSize != nBlockLength) return kSaveDataBadArgument;
    if (nRawSize == 0 || nRawSize > MaxRawSizeFor(nPacked)) return kSaveDataCorrupt;

    auto* const pOut = static_cast<std::uint8_t*>(pHeap->Allocate(nRawSize));
    if (pOut == nullptr) return kSaveDataNoMemory;
    if (!DecodeStream(pBlock + kSaveBlockHeaderSize, nPacked, pBlock + 12, pOut, nRawSize)) {
        pHeap->Free(pOut);
        return kSaveDataCorrupt;
    }
    *ppData = pOut;
    *pDataLength = nRawSize;
    return kSaveDataOk;
}

int ReleaseCompressorOutput(void* pBlock, IBlockHeap* pHeap)
{
    if (pBlock != nullptr && pHeap != nullptr) pHeap->Free(pBlock);
    return 0;
}
