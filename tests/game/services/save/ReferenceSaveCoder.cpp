#include "tests/game/services/save/ReferenceSaveCoder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>

namespace savecoderref {

namespace {

// Window geometry. Text positions (the trie's leaves) run from 8,192 to
// 16,383; the text buffer holds two windows and the look-ahead behind them.
constexpr std::int32_t kWindowSize = 8192;
constexpr std::int32_t kMaxMatch = 512;
constexpr std::int32_t kMinMatch = 3;
constexpr std::int32_t kTextSize = 2 * kWindowSize + kMaxMatch;  // 16,896
constexpr std::int32_t kFirstPosition = kWindowSize + kMaxMatch; // 8,704
constexpr std::int32_t kSlidePosition = 2 * kWindowSize;         // 16,384

// Trie node numbers: 1..8,191 inner nodes from the free list, 8,192..8,447 the
// roots of the 256 byte values (as parents), 8,192..16,383 text positions (as
// leaves). 0 means none. The heads of the child chains follow from 16,384.
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kRootBase = kWindowSize;
constexpr std::int32_t kNodeTableSize = kWindowSize + 256; // 8,448
constexpr std::int32_t kLinkTableSize = 2 * kWindowSize;   // 16,384
constexpr std::int32_t kHashBase = 2 * kWindowSize;        // 16,384
// Next links of inner nodes and text positions, then from 16,384 the head of
// the child chain of each (parent q, byte c) pair at q + 16 c.
constexpr std::int32_t kNextTableSize = 3 * kWindowSize + (kWindowSize / 512 + 1) * 255 + 1;

static_assert(kNextTableSize == 28912 && kRootBase + 255 + 16 * 255 + kHashBase < kNextTableSize);

constexpr std::uint32_t kMatchBase = 256; // codes from 256 on are matches: 256 + distance

// The compressor's tables, one block per call from the caller's heap.
struct SEncoderTables {
    std::uint8_t m_text[kTextSize];
    std::int32_t m_level[kNodeTableSize];
    std::int32_t m_childCount[kNodeTableSize];
    std::int32_t m_position[kNodeTableSize];
    std::int32_t m_parent[kLinkTableSize];
    std::int32_t m_prev[kLinkTableSize];
    std::int32_t m_next[kNextTableSize];
};

void PutU32(std::uint8_t* pOut, std::uint32_t nValue)
{
    pOut[0] = static_cast<std::uint8_t>(nValue);
    pOut[1] = static_cast<std::uint8_t>(nValue >> 8);
    pOut[2] = static_cast<std::uint8_t>(nValue >> 16);
    pOut[3] = static_cast<std::uint8_t>(nValue >> 24);
}

std::uint32_t GetU32(const std::uint8_t* pIn)
{
    return static_cast<std::uint32_t>(pIn[0]) | static_cast<std::uint32_t>(pIn[1]) << 8 |
           static_cast<std::uint32_t>(pIn[2]) << 16 | static_cast<std::uint32_t>(pIn[3]) << 24;
}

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
class CBitWriter {
public:
    CBitWriter(std::uint8_t* pOut, std::uint32_t nCapacity) : m_pOut(pOut), m_nCapacity(nCapacity) {}

    void Put(std::uint32_t nValue, int nBits)
    {
        m_nPending = (m_nPending << nBits) | nValue;
        m_nPendingBits += nBits;
        while (m_nPendingBits >= 8) {
            m_nPendingBits -= 8;
            const auto nByte = static_cast<std::uint8_t>(m_nPending >> m_nPendingBits);
            if (m_nWritten < m_nCapacity) m_pOut[m_nWritten++] = nByte;
        }
        m_nPending &= (std::uint64_t{1} << m_nPendingBits) - 1;
    }

    // The integer code: with c the largest number such that 2^c - 2 <= v,
    // the c-bit number 2^c - 2 (c - 1 one-bits and a zero) and then the c-bit
    // number v - (2^c - 2).
    void PutCode(std::uint32_t nValue)
    {
        const int nWidth = std::bit_width(nValue + 2) - 1;
        const std::uint32_t nPrefix = (std::uint32_t{1} << nWidth) - 2;
        Put(nPrefix, nWidth);
        Put(nValue - nPrefix, nWidth);
    }

    // Seven zero bits push out a partly filled byte; the rest is dropped.
    void Finish() { Put(0, 7); }

    std::uint32_t GetWritten() const { return m_nWritten; }

private:
    std::uint8_t* m_pOut;
    std::uint32_t m_nCapacity;
    std::uint32_t m_nWritten = 0;
    std::uint64_t m_nPending = 0;
    int m_nPendingBits = 0;
};

// The LZ coder. The match finder keeps every position of the window in a
// trie (Okumura's sliding-dictionary tree), so each position costs a bounded
// walk however repetitive the data is.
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
    std::int32_t Child(std::int32_t q, std::uint8_t c);
    void MakeChild(std::int32_t q, std::uint8_t c, std::int32_t r);
    void Split(std::int32_t old);
    void InsertNode();
    void DeleteNode();
    bool Advance();
    void ClampMatch();

    static std::int32_t Hash(std::int32_t q, std::uint8_t c) { return q + 16 * c + kHashBase; }

    SEncoderTables& m_t;
    const std::uint8_t* m_pInput;
    std::uint32_t m_nLength;
    std::uint32_t m_nConsumed = 0; // input bytes copied into the text so far
    const std::uint8_t* m_rank;
    CBitWriter& m_writer;
    ICompressProgress* m_pProgress;
    std::uint32_t m_nProgressCode;

    std::int32_t m_nPos = 0;       // current text position
    std::int32_t m_nRemaining = 0; // input bytes from the current position on
    std::int32_t m_nMatchLen = 0;
    std::int32_t m_nMatchPos = 0;
    std::int32_t m_nAvail = 0; // head of the free list of inner nodes
};

std::int32_t CSaveEncoder::Child(std::int32_t q, std::uint8_t c)
{
    std::int32_t r = m_t.m_next[Hash(q, c)];
    m_t.m_parent[kNone] = q; // sentinel: the walk stops at the end of the chain
    while (m_t.m_parent[r] != q) r = m_t.m_next[r];
    return r;
}

void CSaveEncoder::MakeChild(std::int32_t q, std::uint8_t c, std::int32_t r)
{
    const std::int32_t h = Hash(q, c);
    const std::int32_t t = m_t.m_next[h];
    m_t.m_next[h] = r;
    m_t.m_next[r] = t;
    m_t.m_prev[t] = r;
    m_t.m_prev[r] = h;
    m_t.m_parent[r] = q;
    ++m_t.m_childCount[q];
}

void CSaveEncoder::Split(std::int32_t old)
{
    const std::int32_t n = m_nAvail;
    assert(n != kNone && "a window of 8,192 positions never needs more than 8,191 inner nodes");
    m_nAvail = m_t.m_next[n];
    m_t.m_childCount[n] = 0;
    std::int32_t t = m_t.m_prev[old];
    m_t.m_prev[n] = t;
    m_t.m_next[t] = n;
    t = m_t.m_next[old];
    m_t.m_next[n] = t;
    m_t.m_prev[t] = n;
    m_t.m_parent[n] = m_t.m_parent[old];
    m_t.m_level[n] = m_nMatchLen;
    m_t.m_position[n] = m_nPos;
    MakeChild(n, m_t.m_text[m_nMatchPos + m_nMatchLen], old);
    MakeChild(n, m_t.m_text[m_nPos + m_nMatchLen], m_nPos);
}

// Inserts the current position and finds the longest earlier match for it.
void CSaveEncoder::InsertNode()
{
    std::int32_t q = kNone;
    std::int32_t r = kNone;
    if (m_nMatchLen >= 4) {
        // The previous position matched at least 4 bytes, so this one matches
        // at least one byte less at the next position: start from that leaf
        // and climb to the deepest node that is still shorter.
        --m_nMatchLen;
        r = (m_nMatchPos + 1) | kWindowSize;
        while ((q = m_t.m_parent[r]) == kNone) r = m_t.m_next[r];
        while (m_t.m_level[q] >= m_nMatchLen) {
            r = q;
            q = m_t.m_parent[q];
        }
        for (std::int32_t t = q; t < kWindowSize; t = m_t.m_parent[t]) m_t.m_position[t] = m_nPos;
    } else {
        q = kRootBase + m_t.m_text[m_nPos];
        const std::uint8_t c = m_t.m_text[m_nPos + 1];
        r = Child(q, c);
        if (r == kNone) {
            MakeChild(q, c, m_nPos);
            m_nMatchLen = 1;
            return;
        }
        m_nMatchLen = 2;
    }

    for (;;) {
        std::int32_t nLimit = 0;
        if (r >= kWindowSize) {
            nLimit = kMaxMatch;
            m_nMatchPos = r;
        } else {
            nLimit = m_t.m_level[r];
            m_nMatchPos = m_t.m_position[r];
        }
        if (m_nMatchPos >= m_nPos) m_nMatchPos -= kWindowSize;
        const std::uint8_t* pText = m_t.m_text;
        while (m_nMatchLen < nLimit) {
            if (pText[m_nPos + m_nMatchLen] != pText[m_nMatchPos + m_nMatchLen]) {
                Split(r);
                return;
            }
            ++m_nMatchLen;
        }
        if (m_nMatchLen >= kMaxMatch) break;
        m_t.m_position[r] = m_nPos;
        q = r;
        const std::uint8_t c = pText[m_nPos + m_nMatchLen];
        r = Child(q, c);
        if (r == kNone) {
            MakeChild(q, c, m_nPos);
            return;
        }
        ++m_nMatchLen;
    }

    // A full-length match: the current position takes the old leaf's place,
    // and the old leaf keeps a forward link to it in its next entry.
    std::int32_t t = m_t.m_prev[r];
    m_t.m_prev[m_nPos] = t;
    m_t.m_next[t] = m_nPos;
    t = m_t.m_next[r];
    m_t.m_next[m_nPos] = t;
    m_t.m_prev[t] = m_nPos;
    m_t.m_parent[m_nPos] = q;
    m_t.m_parent[r] = kNone;
    m_t.m_next[r] = m_nPos;
}

// Removes the leaf of the current position (it is about to leave the window)
// and merges its parent away when only one child is left.
void CSaveEncoder::DeleteNode()
{
    if (m_t.m_parent[m_nPos] == kNone) return;
    std::int32_t r = m_t.m_prev[m_nPos];
    std::int32_t s = m_t.m_next[m_nPos];
    m_t.m_next[r] = s;
    m_t.m_prev[s] = r;
    r = m_t.m_parent[m_nPos];
    m_t.m_parent[m_nPos] = kNone;
    if (r >= kWindowSize || --m_t.m_childCount[r] > 1) return;

    std::int32_t t = m_t.m_position[r];
    if (t >= m_nPos) t -= kWindowSize;
    s = Child(r, m_t.m_text[t + m_t.m_level[r]]);
    t = m_t.m_prev[s];
    const std::int32_t u = m_t.m_next[s];
    m_t.m_next[t] = u;
    m_t.m_prev[u] = t;
    t = m_t.m_prev[r];
    m_t.m_next[t] = s;
    m_t.m_prev[s] = t;
    t = m_t.m_next[r];
    m_t.m_prev[t] = s;
    m_t.m_next[s] = t;
    m_t.m_parent[s] = m_t.m_parent[r];
    m_t.m_parent[r] = kNone;
    m_t.m_next[r] = m_nAvail;
    m_nAvail = r;
}

// Moves one position on, sliding the window when the position reaches its
// end, and finds the match of the new position. True when the window slid.
bool CSaveEncoder::Advance()
{
    bool bSlid = false;
    if (++m_nPos == kSlidePosition) {
        std::memmove(m_t.m_text, m_t.m_text + kWindowSize, kWindowSize + kMaxMatch);
        const std::uint32_t nCopy = std::min<std::uint32_t>(m_nLength - m_nConsumed, kWindowSize);
        std::memcpy(m_t.m_text + kFirstPosition, m_pInput + m_nConsumed, nCopy);
        m_nConsumed += nCopy;
        m_nRemaining += static_cast<std::int32_t>(nCopy);
        m_nPos = kWindowSize;
        if (m_pProgress != nullptr) m_pProgress->OnCompressProgress(m_nProgressCode);
        bSlid = true;
    }
    DeleteNode();
    InsertNode();
    return bSlid;
}

void CSaveEncoder::ClampMatch()
{
    if (m_nMatchLen > m_nRemaining) m_nMatchLen = m_nRemaining;
}

void CSaveEncoder::Run()
{
    m_nPos = kFirstPosition;
    const std::uint32_t nFirst = std::min<std::uint32_t>(m_nLength, kWindowSize);
    std::memcpy(m_t.m_text + kFirstPosition, m_pInput, nFirst);
    m_nConsumed = nFirst;
    m_nRemaining = static_cast<std::int32_t>(nFirst);

    for (std::int32_t c = 0; c < 256; ++c) m_t.m_level[kRootBase + c] = 1;
    m_nAvail = 1;
    for (std::int32_t i = 1; i < kWindowSize - 1; ++i) m_t.m_next[i] = i + 1;
    m_t.m_next[kWindowSize - 1] = kNone;
    m_nMatchLen = 0;
    m_nMatchPos = 0;
    InsertNode();

    while (m_nRemaining > 0) {
        const std::int32_t nLastLen = m_nMatchLen;
        std::int32_t nLastPos = m_nMatchPos;
        --m_nRemaining;
        if (Advance()) nLastPos -= kWindowSize;
        ClampMatch();
        if (m_nMatchLen > nLastLen || nLastLen < kMinMatch) {
            m_writer.PutCode(m_rank[m_t.m_text[m_nPos - 1]]);
        } else {
            // The match found one position back is at least as long as the
            // one here: code it, then step over the bytes it covers.
            m_writer.PutCode(kMatchBase + static_cast<std::uint32_t>(m_nPos - nLastPos - 1));
            m_writer.PutCode(static_cast<std::uint32_t>(nLastLen - kMinMatch));
            m_nRemaining -= nLastLen - 1;
            for (std::int32_t i = 1; i < nLastLen; ++i) Advance();
            ClampMatch();
        }
    }
    m_writer.Finish();
}

// Reads values most significant bit first; reports running past the end of
// the stream instead of reading beyond the block.
class CBitReader {
public:
    CBitReader(const std::uint8_t* pData, std::uint32_t nLength) : m_pData(pData), m_nLength(nLength) {}

    bool Get(int nBits, std::uint32_t& nValue)
    {
        while (m_nPendingBits < nBits) {
            if (m_nNext >= m_nLength) return false;
            m_nPending = (m_nPending << 8) | m_pData[m_nNext++];
            m_nPendingBits += 8;
        }
        m_nPendingBits -= nBits;
        nValue = static_cast<std::uint32_t>(m_nPending >> m_nPendingBits) & ((std::uint32_t{1} << nBits) - 1);
        return true;
    }

    // Reads one integer code; false at the end of the stream or on a prefix
    // longer than any value of the format can have.
    bool GetCode(std::uint32_t& nValue)
    {
        constexpr int kLongestPrefix = 13; // the codes of 256 + 8,192 have 12 ones
        int nOnes = 0;
        std::uint32_t nBit = 0;
        for (;;) {
            if (!Get(1, nBit)) return false;
            if (nBit == 0) break;
            if (++nOnes > kLongestPrefix) return false;
        }
        std::uint32_t nLow = 0;
        if (!Get(nOnes + 1, nLow)) return false;
        nValue = nLow + (std::uint32_t{1} << (nOnes + 1)) - 2;
        return true;
    }

private:
    const std::uint8_t* m_pData;
    std::uint32_t m_nLength;
    std::uint32_t m_nNext = 0;
    std::uint64_t m_nPending = 0;
    int m_nPendingBits = 0;
};

// Decodes the bit stream into exactly nRawSize bytes; false when the stream
// is damaged.
bool DecodeStream(const std::uint8_t* pStream, std::uint32_t nPacked, const std::uint8_t* pRankTable,
                  std::uint8_t* pOut, std::uint32_t nRawSize)
{
    CBitReader reader(pStream, nPacked);
    std::uint32_t nProduced = 0;
    while (nProduced < nRawSize) {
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
        // One byte at a time: a copy that overlaps the bytes it produces
        // repeats the pattern.
        const std::uint8_t* pFrom = pOut + nProduced - nDistance;
        std::uint8_t* pTo = pOut + nProduced;
        for (std::uint32_t i = 0; i < nCount; ++i) pTo[i] = pFrom[i];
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

int ReferenceCompress(const std::uint8_t* pInput, std::int32_t nLength, std::uint8_t** ppBlock,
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
    PutU32(pBlock, kSaveBlockMagic);
    PutU32(pBlock + 4, nInputLength);
    PutU32(pBlock + 8, nPacked);
    std::memcpy(pBlock + 12, order, sizeof order);
    std::memcpy(pBlock + kSaveBlockHeaderSize, pWork, nPacked);
    pHeap->Free(pWork);

    *ppBlock = pBlock;
    *pBlockLength = nBlockLength;
    return kSaveDataOk;
}

int ReferenceDecompress(const std::uint8_t* pBlock, std::uint32_t nBlockLength, std::uint8_t** ppData,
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
    if (nBlockLength < 4 || GetU32(pBlock) != kSaveBlockMagic) return kSaveDataNotCompressed;
    if (nBlockLength < kSaveBlockHeaderSize) return kSaveDataBadArgument;
    const std::uint32_t nRawSize = GetU32(pBlock + 4);
    const std::uint32_t nPacked = GetU32(pBlock + 8);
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

} // namespace savecoderref
