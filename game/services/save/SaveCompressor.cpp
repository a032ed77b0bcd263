#include "game/services/save/SaveCompressor.h"

#include "host/ByteOrder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

// The coder's window: a match starts at most 8,191 bytes back and is at most
// 512 bytes long.
constexpr std::uint32_t kWindowSize = 8192;
constexpr std::uint32_t kMaxDistance = kWindowSize - 1;
constexpr std::int32_t kMaxMatch = 512;
constexpr std::int32_t kMinMatch = 3;
constexpr std::uint32_t kMatchBase = 256; // codes from 256 on are matches: 256 + distance

// The coder works through its input in a text buffer of two windows and a
// look-ahead of 512 bytes, which slides back by a window, and takes the next
// 8,192 input bytes, each time the position reaches its end: first after
// 7,680 bytes, then every 8,192. Past the end of the input the buffer still
// holds what it held a window earlier, and the coder compares those bytes
// like any other before it clamps a match to the input: byte i >= the length
// reads as byte i - 8,192 of the input (0 when there is none). This coder
// reads the input in place and keeps only that seam: the last kSeamBefore
// input bytes and kSeamAfter bytes of what follows.
constexpr std::uint32_t kFirstSlide = kWindowSize - kMaxMatch; // 7,680
constexpr std::uint32_t kSeamBefore = 1024;
constexpr std::uint32_t kSeamAfter = 2 * kMaxMatch + 8;
// Any read of up to kReadSpan bytes from position p stays in the input when
// p + kReadSpan <= length, and in the seam otherwise.
constexpr std::uint32_t kReadSpan = kMaxMatch + 8;

// Runs of one byte at least this long are matched run by run
// (CSaveEncoder::FindInLongRun and FindInLongRunTail); all other positions go
// to the search trees.
constexpr std::int32_t kLongRun = 16;
// Long runs remembered; more than the window and the look-ahead can hold.
constexpr std::uint32_t kRunRing = 1024;
// Short runs (3 to 15 bytes) remembered, likewise.
constexpr std::uint32_t kShortRunRing = 4096;

// The search trees are keyed by a hash of the first four bytes. Runs, long
// and short, are chained by a hash of their byte and the byte after them.
constexpr int kHashBits = 14;
constexpr int kRunHashBits = 12;

constexpr std::uint32_t FollowedHash(std::uint8_t nByte, std::uint8_t nFollower)
{
    return ((nByte | std::uint32_t{nFollower} << 8) * 0x9E3779B1u) >> (32 - kRunHashBits);
}

// A run of one byte value in the text: from its first byte to the first
// byte after it (0 while that is still unknown).
struct SRun {
    std::uint32_t m_nStart;
    std::uint32_t m_nEnd;
    std::uint32_t m_nPrevious; // long runs: serial + 1 of the previous long run of the same byte, 0 = none
    // Once the end is known: the byte after the run, and the previous run of
    // the same kind whose byte and following byte hash alike.
    std::uint32_t m_nPreviousFollowed;
    std::uint8_t m_nByte;
    std::uint8_t m_nFollower;
};

// An earlier run that positions of the current long run can match: k bytes
// before its end for k up to its length, and then as many bytes after both
// ends as agree (m_nTail).
struct SRunCandidate {
    std::uint32_t m_nEnd;
    std::int32_t m_nLength;
    std::int32_t m_nTail;
};

// The compressor's tables, one block per call from the caller's heap.
//
// The search trees: for every hash of four bytes, a binary search tree of
// the window positions with that hash, ordered by the 512 bytes that start
// at them, with the newest position at the root (every node is newer than
// the nodes below it). Positions are input offsets plus the window size, so
// 0 (and anything a window or more behind the current position) means none.
struct SEncoderTables {
    std::uint32_t m_head[std::size_t{1} << kHashBits];
    // The subtrees of the position p (indexed by p modulo the window):
    // [0] the positions ordered before it, [1] those after it.
    std::uint32_t m_children[kWindowSize][2];
    // The trees are keyed by four bytes; the positions that share just
    // three with the current one are found through chains by a hash of three
    // bytes: the newest position of each hash and, for every position, the
    // one before it with the same hash.
    std::uint32_t m_head3[std::size_t{1} << kHashBits];
    std::uint32_t m_previous3[kWindowSize];
    // The end of the newest short run of each byte value and length (0 =
    // none): the nearest position with a given number of the byte ahead.
    std::uint32_t m_newestShortEnd[256][kLongRun];
    std::uint8_t m_seam[kSeamBefore + kSeamAfter];

    // Long runs by serial number modulo the ring, and the newest of each
    // byte value (serial + 1, 0 = none).
    SRun m_runs[kRunRing];
    std::uint32_t m_newestRun[256];
    // The newest long run of each hash of byte and following byte.
    std::uint32_t m_newestFollowed[std::size_t{1} << kRunHashBits];
    // Short runs by serial number modulo the ring, and the newest of each
    // hash of byte and following byte.
    SRun m_shortRuns[kShortRunRing];
    std::uint32_t m_newestShortFollowed[std::size_t{1} << kRunHashBits];

    // The earlier runs that can give the best match for some position of
    // the current long run, newest first: each is longer or has a longer
    // tail than every newer one.
    SRunCandidate m_candidates[kRunRing];
    // For the positions of a short run and the last few of a long run: the
    // earlier short runs that can give them a better match than the run
    // itself, likewise.
    SRunCandidate m_shortCandidates[kShortRunRing];

    // How many bytes after the end of the last run whose candidates were found
    // agree with the bytes after each earlier run it met, newest first; and
    // the same for the run before it (the two swap at each build).
    std::int32_t m_tails[2][kRunRing];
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
// longest match; sixteen at a time where the processor compares vectors,
// else eight, the first difference found from the lowest set bit (the words
// are loaded little-endian, so lower bits hold earlier bytes).
std::int32_t LongMatchLength(const std::uint8_t* pA, const std::uint8_t* pB, std::int32_t nStart)
{
    std::int32_t n = nStart;
#if defined(__SSE2__)
    for (; n + 16 <= kMaxMatch; n += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pA + n));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pB + n));
        const auto nDiffer = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) ^ 0xFFFFu;
        if (nDiffer != 0) return n + std::countr_zero(nDiffer);
    }
#endif
    for (; n + 8 <= kMaxMatch; n += 8) {
        const std::uint64_t nDiff = host::LoadU64Le(pA + n) ^ host::LoadU64Le(pB + n);
        if (nDiff != 0) return n + std::countr_zero(nDiff) / 8;
    }
    while (n < kMaxMatch && pA[n] == pB[n]) ++n;
    return n;
}

// Most texts part within the first eight bytes compared: those are settled
// here, in line, and only longer agreements take the loop.
inline std::int32_t MatchLength(const std::uint8_t* pA, const std::uint8_t* pB, std::int32_t nStart)
{
    if (nStart + 8 <= kMaxMatch) {
        const std::uint64_t nDiff = host::LoadU64Le(pA + nStart) ^ host::LoadU64Le(pB + nStart);
        if (nDiff != 0) return nStart + std::countr_zero(nDiff) / 8;
        nStart += 8;
    }
    return LongMatchLength(pA, pB, nStart);
}

// A candidate match: its length and the position it starts at.
struct SMatch {
    std::int32_t m_nLength = 0;
    std::uint32_t m_nFrom = 0;

    // Keeps the longer match, and of equally long ones the nearer.
    void Offer(std::int32_t nLength, std::uint32_t nFrom)
    {
        if (nLength > m_nLength || (nLength == m_nLength && nLength > 0 && nFrom > m_nFrom)) {
            m_nLength = nLength;
            m_nFrom = nFrom;
        }
    }
};

// The LZ coder. For every position it finds the longest match within the
// window (at most 512 bytes, compared in the text as the coder's buffer holds
// it, so a match near the end of the input may run into the bytes behind it
// before it is clamped to the input) and, of equally long ones, the nearest;
// then it decides between a literal and the match found one position back
// (lazy by one).
//
// A position followed by a run of 16 or more equal bytes can only match
// another such position (any other shares fewer than 16 bytes with it, and
// the trees hold those), and such matches follow from where the runs end, so
// long runs are matched run by run instead of position by position: in a
// search tree every position of a long run would pass by the positions of
// the runs before it, one by one. The last positions of a long run stay out
// of the trees too; they, and the positions of short runs, take their
// matches with the long runs from where those end. A position k bytes before
// the end of a short run (3 to 15 bytes) shares more than k bytes only with
// positions k bytes before the end of a run of the same byte followed by the
// same byte, and those matches follow from where the runs end too, so the
// short runs stay out of the trees as well: each is chained with the earlier
// runs of its byte and following byte, and the rest of the short runs give
// it min(k, their k) bytes, found from the newest run of each length.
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
    // The text from position p on, valid for kReadSpan bytes.
    const std::uint8_t* Text(std::uint32_t p) const
    {
        return p + kReadSpan <= m_nLength ? m_pInput + p : m_t.m_seam + (p - m_nSeamBase);
    }
    void BuildSeam();

    void Find(bool bWanted);
    void RecordLongRun();
    void SetLongRunEnd(std::uint32_t nSerial);
    void FollowRun();
    SMatch SearchTree(std::uint32_t& nRoot);
    SMatch SearchPositions(bool bWanted);
    SMatch FindInLongRun();
    SMatch FindAtLongRunStart();
    void FindRunCandidates(bool bKeepTails);
    void FindShortRunCandidates();
    SMatch BestRunCandidate(std::int32_t k) const;
    SMatch FindInLongRunTail(std::int32_t k);
    SMatch FindInShortRun(std::int32_t k, bool bWanted);
    SMatch BestShortRun(std::int32_t k) const;
    SMatch BestShortRunCandidate(std::int32_t k) const;
    const SRun* ShortRunBySerial(std::uint32_t nSerial) const;
    const SRun* NewestRun(std::uint8_t nByte) const;
    const SRun* RunBySerial(std::uint32_t nSerial) const;
    void Advance(bool bWanted);

    SEncoderTables& m_t;
    const std::uint8_t* m_pInput;
    std::uint32_t m_nLength;
    std::uint32_t m_nSeamBase = 0;
    const std::uint8_t* m_rank;
    CBitWriter& m_writer;
    ICompressProgress* m_pProgress;
    std::uint32_t m_nProgressCode;
    std::uint32_t m_nNextSlide = kFirstSlide;

    std::uint32_t m_nPos = 0; // the current position
    std::int32_t m_nMatchLen = 0;
    std::uint32_t m_nMatchDistance = 0;

    // The run of equal bytes the current position lies in: its byte, its
    // start and its end, once seen (the text is read at most 512 bytes ahead;
    // until then m_nRunSeen is how far it is known to reach).
    std::uint8_t m_nRunByte = 0;
    std::uint32_t m_nRunStart = 0;
    std::uint32_t m_nRunEnd = 0;
    std::uint32_t m_nRunSeen = 0;
    bool m_bRunEndKnown = true;
    std::uint32_t m_nRunSerial = 0; // serial + 1 of its record when it is long
    bool m_bRunCandidatesFound = false;
    bool m_bShortCandidatesFound = false;
    std::uint32_t m_nRunCount = 0;     // long runs recorded so far
    std::int32_t m_nCandidates = 0;
    std::int32_t m_nShortCandidates = 0;
    std::uint32_t m_nShortRunCount = 0;
    // The newest long run of the byte that ends too early for every position
    // of the current run to reach k bytes before its end (0 = none).
    std::uint32_t m_nPartialEnd = 0;
    std::uint32_t m_nPartialLength = 0;
    // Whose tails m_tails[m_nTailSet] holds (serial + 1, 0 = none), and how many.
    std::uint32_t m_nTailOwner = 0;
    std::int32_t m_nTailCount = 0;
    int m_nTailSet = 0;
};

void CSaveEncoder::BuildSeam()
{
    m_nSeamBase = m_nLength > kSeamBefore ? m_nLength - kSeamBefore : 0;
    std::uint8_t* const pSeam = m_t.m_seam;
    for (std::uint32_t i = m_nSeamBase; i < m_nLength + kSeamAfter; ++i) {
        std::uint8_t nByte = 0;
        if (i < m_nLength) {
            nByte = m_pInput[i];
        } else if (i >= kWindowSize) {
            nByte = m_pInput[i - kWindowSize]; // i - 8,192 < length, as kSeamAfter < 8,192
        }
        pSeam[i - m_nSeamBase] = nByte;
    }
}

// Keeps the run of the current position up to date and knows its end once
// it lies within 512 bytes.
void CSaveEncoder::FollowRun()
{
    const std::uint32_t p = m_nPos;
    if (m_bRunEndKnown && p >= m_nRunEnd) {
        m_nRunByte = Text(p)[0];
        m_nRunStart = p;
        m_nRunSeen = p + 1;
        m_bRunEndKnown = false;
        m_nRunSerial = 0;
        m_bRunCandidatesFound = false;
        m_bShortCandidatesFound = false;
    }
    const std::uint64_t nRunWord = m_nRunByte * 0x0101010101010101ull;
    while (!m_bRunEndKnown && m_nRunSeen <= p + kMaxMatch) {
        const std::uint64_t nDiff = host::LoadU64Le(Text(m_nRunSeen)) ^ nRunWord;
        if (nDiff == 0) {
            m_nRunSeen += 8;
            continue;
        }
        m_nRunEnd = m_nRunSeen + static_cast<std::uint32_t>(std::countr_zero(nDiff) / 8);
        m_bRunEndKnown = true;
        if (m_nRunSerial != 0) SetLongRunEnd(m_nRunSerial);
    }
}

// Records the current position and, when bWanted, finds its match. The
// coder does not want the matches of the positions inside a match it has
// coded (but the last); those only take their place in the trees and the run
// records.
void CSaveEncoder::Find(bool bWanted)
{
    FollowRun();
    const std::uint32_t p = m_nPos;
    // Bytes of the run from here on, 513 when it reaches further than a match.
    const std::int32_t nRun = m_bRunEndKnown ? static_cast<std::int32_t>(m_nRunEnd - p) : kMaxMatch + 1;
    SMatch best;
    if (nRun >= kLongRun) {
        if (!bWanted) {
            if (p == m_nRunStart) RecordLongRun();
            return;
        }
        best = FindInLongRun();
    } else if (nRun >= kMinMatch && m_nRunSerial != 0) {
        if (!bWanted) return;
        best = FindInLongRunTail(nRun);
    } else if (nRun >= kMinMatch) {
        best = FindInShortRun(nRun, bWanted);
    } else {
        best = SearchPositions(bWanted);
    }
    m_nMatchLen = best.m_nLength;
    m_nMatchDistance = p - best.m_nFrom;
}

// The best match for a position that does not start a run of three equal
// bytes, which joins the positions of its kind. Only such positions share
// three bytes with it; any that shares four is in its tree; when none does
// and the match is wanted, the nearest that shares three is found in the
// chain of its hash.
SMatch CSaveEncoder::SearchPositions(bool bWanted)
{
    const std::uint32_t p = m_nPos;
    const std::uint8_t* const pCur = Text(p);
    SMatch best = SearchTree(m_t.m_head[(host::LoadU32Le(pCur) * 0x9E3779B1u) >> (32 - kHashBits)]);
    const std::uint32_t nKey = host::LoadU32Le(pCur) & 0xFFFFFFu;
    const std::uint32_t nHash = (nKey * 0x9E3779B1u) >> (32 - kHashBits);
    const std::uint32_t nSelf = p + kWindowSize;
    if (bWanted && best.m_nLength < 4) {
        best = SMatch{};
        for (std::uint32_t nNode = m_t.m_head3[nHash]; nSelf - nNode <= kMaxDistance;
             nNode = m_t.m_previous3[nNode & (kWindowSize - 1)]) {
            const std::uint32_t nFrom = nNode - kWindowSize;
            if ((host::LoadU32Le(Text(nFrom)) & 0xFFFFFFu) == nKey) {
                best.m_nLength = kMinMatch;
                best.m_nFrom = nFrom;
                break;
            }
        }
    }
    m_t.m_previous3[p & (kWindowSize - 1)] = m_t.m_head3[nHash];
    m_t.m_head3[nHash] = nSelf;
    return best;
}

// Puts the current position at the root of the tree that nRoot holds,
// splitting the old tree into the positions ordered before and after it on
// the way down, and keeps the longest match met on that path. The path
// visits newer positions first, and the newest of the longest matches always
// lies on it, so taking only a strictly longer match keeps the nearest of
// equal ones. A match of the full 512 bytes takes the old position's place:
// it will never be the nearest again.
SMatch CSaveEncoder::SearchTree(std::uint32_t& nRoot)
{
    const std::uint32_t p = m_nPos;
    const std::uint8_t* const pCur = Text(p);
    const std::uint32_t nSelf = p + kWindowSize;
    std::uint32_t nNode = nRoot;
    nRoot = nSelf;
    // Where the next node ordered before the current position hangs, and after it.
    std::uint32_t* pBefore = &m_t.m_children[p & (kWindowSize - 1)][0];
    std::uint32_t* pAfter = &m_t.m_children[p & (kWindowSize - 1)][1];
    std::int32_t nLenBefore = 0; // bytes the current text shares with every node ordered before it
    std::int32_t nLenAfter = 0;
    SMatch best;
    for (;;) {
        const std::uint32_t nDistance = nSelf - nNode;
        if (nDistance > kMaxDistance) {
            *pBefore = 0;
            *pAfter = 0;
            break;
        }
        const std::uint32_t nFrom = p - nDistance;
        std::uint32_t* const pNode = m_t.m_children[nFrom & (kWindowSize - 1)];
        const std::uint8_t* const pOld = Text(nFrom);
        const std::int32_t nLen = MatchLength(pCur, pOld, std::min(nLenBefore, nLenAfter));
        if (nLen > best.m_nLength) {
            best.m_nLength = nLen;
            best.m_nFrom = nFrom;
            if (nLen == kMaxMatch) {
                *pBefore = pNode[0];
                *pAfter = pNode[1];
                break;
            }
        }
        if (pOld[nLen] < pCur[nLen]) {
            *pBefore = nNode;
            pBefore = &pNode[1];
            nNode = pNode[1];
            nLenBefore = nLen;
        } else {
            *pAfter = nNode;
            pAfter = &pNode[0];
            nNode = pNode[0];
            nLenAfter = nLen;
        }
    }
    return best;
}

// The newest long run of the byte value, if it is still remembered.
const SRun* CSaveEncoder::NewestRun(std::uint8_t nByte) const
{
    return RunBySerial(m_t.m_newestRun[nByte]);
}

const SRun* CSaveEncoder::RunBySerial(std::uint32_t nSerial) const
{
    if (nSerial == 0 || m_nRunCount - (nSerial - 1) > kRunRing) return nullptr;
    return &m_t.m_runs[(nSerial - 1) % kRunRing];
}

// A position of the current long run, k bytes before its end: at the start
// of the run, from the earlier runs (FindAtLongRunStart); inside it, the
// position just before matches min(k, 512) bytes at distance 1, and only an
// earlier run whose k last bytes are followed by the same bytes as this run
// can match more.
SMatch CSaveEncoder::FindInLongRun()
{
    const std::uint32_t p = m_nPos;
    if (p == m_nRunStart) {
        const SMatch best = FindAtLongRunStart();
        RecordLongRun();
        return best;
    }
    SMatch best;
    best.m_nFrom = p - 1;
    if (!m_bRunEndKnown || m_nRunEnd - p >= static_cast<std::uint32_t>(kMaxMatch)) {
        best.m_nLength = kMaxMatch;
        return best;
    }
    const auto k = static_cast<std::int32_t>(m_nRunEnd - p);
    best.m_nLength = k;
    if (!m_bRunCandidatesFound) FindRunCandidates(true);
    const SMatch earlier = BestRunCandidate(k);
    if (earlier.m_nLength > k) best = earlier;
    return best;
}

// Records the run starting at the current position as the newest long run of
// its byte.
void CSaveEncoder::RecordLongRun()
{
    const std::uint32_t nSerial = ++m_nRunCount;
    SRun& run = m_t.m_runs[(nSerial - 1) % kRunRing];
    run.m_nStart = m_nPos;
    run.m_nEnd = 0;
    run.m_nPrevious = m_t.m_newestRun[m_nRunByte];
    m_t.m_newestRun[m_nRunByte] = nSerial;
    m_nRunSerial = nSerial;
    if (m_bRunEndKnown) SetLongRunEnd(nSerial);
}

// Notes the end of the current run, a long one recorded under nSerial, and
// chains it by its byte and the byte after it.
void CSaveEncoder::SetLongRunEnd(std::uint32_t nSerial)
{
    SRun& run = m_t.m_runs[(nSerial - 1) % kRunRing];
    run.m_nEnd = m_nRunEnd;
    run.m_nByte = m_nRunByte;
    run.m_nFollower = Text(m_nRunEnd)[0];
    std::uint32_t& nNewest = m_t.m_newestFollowed[FollowedHash(run.m_nByte, run.m_nFollower)];
    run.m_nPreviousFollowed = nNewest;
    nNewest = nSerial;
}

// The first position of a long run of k bytes (k > 512 when its end lies
// further than a match): the nearest earlier position with as long a run
// ahead matches k bytes, or more when the bytes after both runs agree; with
// none in the window, the longest stretch of an earlier run that is, which
// may be a short run in the trees.
SMatch CSaveEncoder::FindAtLongRunStart()
{
    const std::uint32_t p = m_nPos;
    const std::uint32_t nOldest = p > kMaxDistance ? p - kMaxDistance : 0;
    SMatch best;
    if (m_bRunEndKnown && m_nRunEnd - p < static_cast<std::uint32_t>(kMaxMatch)) {
        FindRunCandidates(true);
        best = BestRunCandidate(static_cast<std::int32_t>(m_nRunEnd - p));
        if (best.m_nLength > 0) return best;
    } else {
        for (const SRun* pRun = NewestRun(m_nRunByte); pRun != nullptr && pRun->m_nEnd > nOldest;
             pRun = RunBySerial(pRun->m_nPrevious)) {
            if (pRun->m_nEnd - pRun->m_nStart >= static_cast<std::uint32_t>(kMaxMatch) &&
                pRun->m_nEnd - kMaxMatch >= nOldest) {
                best.m_nLength = kMaxMatch;
                best.m_nFrom = pRun->m_nEnd - kMaxMatch;
                return best;
            }
        }
    }
    for (const SRun* pRun = NewestRun(m_nRunByte); pRun != nullptr && pRun->m_nEnd > nOldest;
         pRun = RunBySerial(pRun->m_nPrevious)) {
        const std::uint32_t nInWindow =
            std::min({pRun->m_nEnd - pRun->m_nStart, pRun->m_nEnd - nOldest, static_cast<std::uint32_t>(kMaxMatch)});
        best.Offer(static_cast<std::int32_t>(nInWindow), pRun->m_nEnd - nInWindow);
    }
    const SMatch shortRun = BestShortRun(kMaxMatch);
    best.Offer(shortRun.m_nLength, shortRun.m_nFrom);
    return best;
}

// For the position k bytes before the end of the current run, the best of
// the candidate runs at least k long: k bytes and the tail, at most 512; of
// equal matches the nearest (the candidates come newest first). Length 0
// when no candidate is that long.
SMatch CSaveEncoder::BestRunCandidate(std::int32_t k) const
{
    SMatch best;
    for (std::int32_t i = 0; i < m_nCandidates; ++i) {
        const SRunCandidate& candidate = m_t.m_candidates[i];
        if (candidate.m_nLength < k) continue;
        const std::int32_t nLength = std::min(k + candidate.m_nTail, kMaxMatch);
        if (nLength > best.m_nLength) {
            best.m_nLength = nLength;
            best.m_nFrom = candidate.m_nEnd - static_cast<std::uint32_t>(k);
        }
    }
    return best;
}

// The earlier long runs of the same byte whose positions k bytes before
// their end lie in the window for every position of the current run, with
// their tails: how many bytes after their end agree with those after the
// current run's. A run no longer and with no longer tail than a newer one
// can never give a better match, nor an equal one that is nearer, and is left
// out. No position of the current run lies more than its length (or 512)
// before its end, so once a newer run is that long, an older one can only
// be better through a longer tail, which needs the same byte after it: the
// runs before that one are taken from the chain of that byte alone.
void CSaveEncoder::FindRunCandidates(bool bKeepTails)
{
    const std::uint32_t nEnd = m_nRunEnd;
    const std::uint8_t* const pAfter = Text(nEnd);
    const std::uint32_t nOldestEnd = nEnd > kMaxDistance ? nEnd - kMaxDistance : 0;
    const auto nEnough = static_cast<std::int32_t>(std::min<std::uint32_t>(nEnd - m_nRunStart, kMaxMatch));
    const auto addCandidate = [this](const SRun& run, std::int32_t nLength, std::int32_t nTail) {
        for (std::int32_t i = 0; i < m_nCandidates; ++i) {
            if (m_t.m_candidates[i].m_nLength >= nLength && m_t.m_candidates[i].m_nTail >= nTail) return;
        }
        m_t.m_candidates[m_nCandidates++] = {run.m_nEnd, nLength, nTail};
    };
    m_nCandidates = 0;
    std::uint32_t nSerial = m_t.m_newestRun[m_nRunByte];
    if (nSerial != 0 && nSerial == m_nRunSerial) nSerial = RunBySerial(nSerial)->m_nPrevious;
    // The newest earlier run found its tails against the runs before it;
    // where its tail and ours agree for fewer bytes than its tail and an
    // older run's, ours and the older run's agree for just as many.
    const std::int32_t* const pPrevious = m_t.m_tails[m_nTailSet];
    const std::int32_t nPreviousCount = nSerial != 0 && nSerial == m_nTailOwner ? m_nTailCount : 0;
    std::int32_t* const pTails = m_t.m_tails[1 - m_nTailSet];
    std::int32_t nTails = 0;
    std::int32_t nNewestTail = 0;
    m_nPartialEnd = 0;
    std::uint32_t nEnoughSerial = 0; // the newest run long enough, once met
    for (const SRun* pRun = RunBySerial(nSerial); pRun != nullptr;
         nSerial = pRun->m_nPrevious, pRun = RunBySerial(nSerial)) {
        if (pRun->m_nEnd < nOldestEnd) {
            m_nPartialEnd = pRun->m_nEnd;
            m_nPartialLength = std::min<std::uint32_t>(pRun->m_nEnd - pRun->m_nStart, kMaxMatch);
            break;
        }
        const auto nLength = static_cast<std::int32_t>(std::min<std::uint32_t>(pRun->m_nEnd - pRun->m_nStart, kMaxMatch));
        std::int32_t nTail = 0;
        if (nTails == 0 || nTails > nPreviousCount) {
            nTail = MatchLength(Text(pRun->m_nEnd), pAfter, 0);
        } else {
            const std::int32_t nBetween = pPrevious[nTails - 1];
            nTail = nBetween != nNewestTail ? std::min(nBetween, nNewestTail)
                                            : MatchLength(Text(pRun->m_nEnd), pAfter, nNewestTail);
        }
        if (nTails == 0) nNewestTail = nTail;
        pTails[nTails++] = nTail;
        addCandidate(*pRun, nLength, nTail);
        if (nLength >= nEnough) {
            nEnoughSerial = nSerial;
            break;
        }
    }
    if (nEnoughSerial != 0) {
        const std::uint8_t nFollower = pAfter[0];
        for (std::uint32_t nAt = m_t.m_newestFollowed[FollowedHash(m_nRunByte, nFollower)];
             const SRun* pRun = RunBySerial(nAt); nAt = pRun->m_nPreviousFollowed) {
            if (nAt >= nEnoughSerial) continue; // this run or one already met
            if (pRun->m_nEnd < nOldestEnd) break;
            if (pRun->m_nByte != m_nRunByte || pRun->m_nFollower != nFollower) continue;
            const auto nLength =
                static_cast<std::int32_t>(std::min<std::uint32_t>(pRun->m_nEnd - pRun->m_nStart, kMaxMatch));
            addCandidate(*pRun, nLength, MatchLength(Text(pRun->m_nEnd), pAfter, 0));
        }
    }
    if (bKeepTails) {
        m_nTailSet = 1 - m_nTailSet;
        m_nTailOwner = m_nRunSerial != 0 ? m_nRunSerial : m_nRunCount + 1;
        m_nTailCount = nTails;
    }
    m_bRunCandidatesFound = true;
}

// A position k bytes (3 to 15) before the end of a long run. The position
// just before matches k bytes at distance 1; only a position k bytes before
// the end of another run, long or short, followed by the same bytes as this
// run, matches more. These positions stay out of the trees: there each would
// pass by the positions of the run before it one by one.
SMatch CSaveEncoder::FindInLongRunTail(std::int32_t k)
{
    const std::uint32_t p = m_nPos;
    if (!m_bRunCandidatesFound) FindRunCandidates(true);
    if (!m_bShortCandidatesFound) FindShortRunCandidates();
    SMatch best;
    best.m_nLength = k;
    best.m_nFrom = p - 1;
    SMatch earlier = BestRunCandidate(k);
    const SMatch shortRun = BestShortRunCandidate(k);
    earlier.Offer(shortRun.m_nLength, shortRun.m_nFrom);
    if (earlier.m_nLength > k) best = earlier;
    return best;
}

// For the position k bytes before the end of the current run, the best of
// the short-run candidates at least k long: k bytes and the tail, at most
// 512; of equal matches the nearest. Length 0 when none is that long.
SMatch CSaveEncoder::BestShortRunCandidate(std::int32_t k) const
{
    SMatch best;
    for (std::int32_t i = 0; i < m_nShortCandidates; ++i) {
        const SRunCandidate& candidate = m_t.m_shortCandidates[i];
        if (candidate.m_nLength >= k) {
            best.Offer(std::min(k + candidate.m_nTail, kMaxMatch), candidate.m_nEnd - static_cast<std::uint32_t>(k));
        }
    }
    return best;
}

// A position k bytes (3 to 15) before the end of a short run. It shares
// more than min(k, k') bytes with a position of another short run, k' bytes
// before its end, only when k' = k and the bytes after both runs are the same:
// k bytes and as many after both ends as agree, from the earlier short runs
// of the same byte and following byte at least k long
// (FindShortRunCandidates); the distance is the same for every position of
// the run. Every other position of a short run of the byte matches
// min(k, k') bytes, found from the newest run of each length (the position
// just before, inside this run, matches k); of a long run the best position
// is the one k bytes before its end, or, for the run the window cuts, its
// oldest one inside. A position whose match is not wanted only keeps the run
// record.
SMatch CSaveEncoder::FindInShortRun(std::int32_t k, bool bWanted)
{
    const std::uint32_t p = m_nPos;
    SMatch best;
    if (bWanted) {
        if (!m_bShortCandidatesFound) FindShortRunCandidates();
        best = BestShortRunCandidate(k);
        if (best.m_nLength <= k) {
            if (p == m_nRunStart) {
                best = BestShortRun(k);
            } else {
                best.m_nLength = k;
                best.m_nFrom = p - 1;
            }
        }
    }
    if (p == m_nRunStart) {
        const std::uint32_t nSerial = ++m_nShortRunCount;
        SRun& run = m_t.m_shortRuns[(nSerial - 1) % kShortRunRing];
        run.m_nStart = p;
        run.m_nEnd = m_nRunEnd;
        run.m_nPrevious = 0;
        run.m_nByte = m_nRunByte;
        run.m_nFollower = Text(m_nRunEnd)[0];
        std::uint32_t& nNewestFollowed = m_t.m_newestShortFollowed[FollowedHash(run.m_nByte, run.m_nFollower)];
        run.m_nPreviousFollowed = nNewestFollowed;
        nNewestFollowed = nSerial;
        m_t.m_newestShortEnd[m_nRunByte][k] = m_nRunEnd;
    }
    if (!bWanted) return best;
    if (!m_bRunCandidatesFound) FindRunCandidates(false);
    const SMatch earlier = BestRunCandidate(k);
    best.Offer(earlier.m_nLength, earlier.m_nFrom);
    const std::uint32_t nOldest = p > kMaxDistance ? p - kMaxDistance : 0;
    if (m_nPartialEnd > nOldest) {
        const std::uint32_t nInWindow = std::min(m_nPartialLength, m_nPartialEnd - nOldest);
        best.Offer(static_cast<std::int32_t>(std::min<std::uint32_t>(nInWindow, k)), m_nPartialEnd - nInWindow);
    }
    return best;
}

// The best match of at most k bytes (k >= 3) that the earlier short runs of
// the current run's byte give a position with at least k of that byte ahead:
// a run of L bytes ending at e gives min(k, L) bytes from e - min(k, L), or
// less where the window cuts it. The newest run of each length is the
// nearest of its length, so it alone can give the best match.
SMatch CSaveEncoder::BestShortRun(std::int32_t k) const
{
    const std::uint32_t p = m_nPos;
    const std::uint32_t nOldest = p > kMaxDistance ? p - kMaxDistance : 0;
    const std::uint32_t* const pNewestEnd = m_t.m_newestShortEnd[m_nRunByte];
    SMatch best;
    for (std::int32_t nRun = kMinMatch; nRun < kLongRun; ++nRun) {
        const std::uint32_t nEnd = pNewestEnd[nRun];
        if (nEnd < nOldest + kMinMatch) continue; // none, or fewer than three of its positions in the window
        const auto nLength = static_cast<std::int32_t>(
            std::min<std::uint32_t>(static_cast<std::uint32_t>(std::min(k, nRun)), nEnd - nOldest));
        best.Offer(nLength, nEnd - static_cast<std::uint32_t>(nLength));
    }
    return best;
}

const SRun* CSaveEncoder::ShortRunBySerial(std::uint32_t nSerial) const
{
    if (nSerial == 0 || m_nShortRunCount - (nSerial - 1) > kShortRunRing) return nullptr;
    return &m_t.m_shortRuns[(nSerial - 1) % kShortRunRing];
}

// The earlier short runs of the same byte and following byte whose position k
// bytes before their end lies in the window for every position of the
// current run, with their tails, left out where a newer one is as long with
// as long a tail. A run followed by another byte shares just min(k, its
// length) bytes with the current run's position k bytes before its end,
// which the position just before gives already.
void CSaveEncoder::FindShortRunCandidates()
{
    const std::uint32_t nEnd = m_nRunEnd;
    const std::uint8_t* const pAfter = Text(nEnd);
    const std::uint8_t nFollower = pAfter[0];
    const std::uint32_t nOldestEnd = nEnd > kMaxDistance ? nEnd - kMaxDistance : 0;
    m_nShortCandidates = 0;
    for (const SRun* pRun = ShortRunBySerial(m_t.m_newestShortFollowed[FollowedHash(m_nRunByte, nFollower)]);
         pRun != nullptr && pRun->m_nEnd >= nOldestEnd; pRun = ShortRunBySerial(pRun->m_nPreviousFollowed)) {
        // Runs of another byte or follower that hash alike, and the current run itself.
        if (pRun->m_nByte != m_nRunByte || pRun->m_nFollower != nFollower || pRun->m_nStart == m_nRunStart)
            continue;
        const auto nLength = static_cast<std::int32_t>(pRun->m_nEnd - pRun->m_nStart);
        const std::int32_t nTail = MatchLength(Text(pRun->m_nEnd), pAfter, 0);
        bool bDominated = false;
        for (std::int32_t i = 0; i < m_nShortCandidates && !bDominated; ++i) {
            bDominated = m_t.m_shortCandidates[i].m_nLength >= nLength && m_t.m_shortCandidates[i].m_nTail >= nTail;
        }
        if (!bDominated) m_t.m_shortCandidates[m_nShortCandidates++] = {pRun->m_nEnd, nLength, nTail};
    }
    m_bShortCandidatesFound = true;
}

// Moves one position on and finds its match. The slides of the text buffer
// are told to the progress sink as they come.
void CSaveEncoder::Advance(bool bWanted)
{
    if (++m_nPos == m_nNextSlide) {
        m_nNextSlide += kWindowSize;
        if (m_pProgress != nullptr) m_pProgress->OnCompressProgress(m_nProgressCode);
    }
    Find(bWanted);
}

void CSaveEncoder::Run()
{
    BuildSeam();
    m_nPos = 0;
    Find(true);
    auto nRemaining = static_cast<std::int32_t>(m_nLength); // input bytes from the current position on
    const auto clampMatch = [&] { m_nMatchLen = std::min(m_nMatchLen, nRemaining); };
    while (nRemaining > 0) {
        const std::int32_t nLastLen = m_nMatchLen;
        const std::uint32_t nLastDistance = m_nMatchDistance;
        --nRemaining;
        Advance(true);
        clampMatch();
        if (m_nMatchLen > nLastLen || nLastLen < kMinMatch) {
            m_writer.PutCode(m_rank[m_pInput[m_nPos - 1]]);
        } else {
            // The match found one position back is at least as long as the
            // one here: code it, then step over the bytes it covers.
            m_writer.PutCode(kMatchBase + nLastDistance);
            m_writer.PutCode(static_cast<std::uint32_t>(nLastLen - kMinMatch));
            nRemaining -= nLastLen - 1;
            for (std::int32_t i = 1; i < nLastLen; ++i) Advance(i == nLastLen - 1);
            clampMatch();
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

// Repeats the nCount bytes that start nDistance back at pTo. Whole chunks
// while the output has room for a whole last chunk: sixteen bytes from a
// source at least that far back, a fill for a run of one byte, eight bytes
// otherwise, where a source nearer than eight bytes is first written out
// byte by byte until the pattern repeats from a multiple of its period at
// least eight back.
void CopyMatch(std::uint8_t* pTo, std::uint32_t nDistance, std::uint32_t nCount, const std::uint8_t* pEnd)
{
    const std::uint8_t* pFrom = pTo - nDistance;
    std::uint8_t* const pStop = pTo + nCount;
    if (static_cast<std::size_t>(pEnd - pStop) < 16) {
        for (std::uint32_t i = 0; i < nCount; ++i) pTo[i] = pFrom[i];
        return;
    }
    if (nDistance == 1) {
        std::memset(pTo, *pFrom, nCount);
        return;
    }
    if (nDistance >= 16) {
        do {
            std::memcpy(pTo, pFrom, 16);
            pTo += 16;
            pFrom += 16;
        } while (pTo < pStop);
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
