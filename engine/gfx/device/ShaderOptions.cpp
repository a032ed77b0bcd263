#include "engine/gfx/device/ShaderOptions.h"

#include "engine/gfx/shaders/StandardShader.h"

#include <climits>
#include <cstring>

namespace vexa {

namespace {

// Scores are signed 32-bit values built in wrapping arithmetic.
std::int32_t Wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::uint32_t Abs(std::uint32_t a, std::uint32_t b)
{
    const std::int32_t d = Wrap(a - b);
    return d < 0 ? 0u - static_cast<std::uint32_t>(d) : static_cast<std::uint32_t>(d);
}
// Missing bits of a request word against a record word.
std::uint32_t Missing(std::uint32_t q, std::uint32_t e) { return q & ~e; }

// The option table of dimension d (1-7): its record count and first byte.
std::uint32_t TableCount(const ShaderArchive* p, std::uint32_t d)
{
    return p ? p->ReadWord(kHeaderValueCounts + 4 * (d - 1)) : 0;
}
template <class TRecord> TRecord ReadRecord(const ShaderArchive* p, std::uint32_t d, std::uint32_t i)
{
    TRecord record;
    const std::uint32_t nTable = p->ReadWord(kHeaderOptionTables + 4 * (d - 1));
    std::memcpy(&record, p->Image() + nTable + std::size_t{i} * sizeof(TRecord), sizeof(TRecord));
    return record;
}

// Keeps the first record of lowest score; the first record is always taken.
struct LowestScore {
    std::int32_t m_nIndex = -1;
    std::int32_t m_nScore = INT_MAX;
    bool Offer(std::int32_t nIndex, std::int32_t nScore)
    {
        if (m_nIndex >= 0 && nScore >= m_nScore) return false;
        m_nIndex = nIndex;
        m_nScore = nScore;
        return true;
    }
};

std::int32_t Finish(std::int32_t nIndex, bool bFlag, bool* pExact)
{
    if (pExact) *pExact = bFlag;
    return nIndex;
}

} // namespace

std::uint32_t ShaderOptionHash(const char* pszName)
{
    std::uint32_t h = 0;
    for (const char* p = pszName; p && *p; ++p)
        h = h * 27u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
    return h;
}

const std::uint8_t* FindShaderOption(const std::uint8_t* pBlock, std::size_t nBlockSize, const char* pszName)
{
    if (!pBlock || nBlockSize < 12) return nullptr;
    std::uint32_t nCount;
    std::memcpy(&nCount, pBlock + 8, 4);
    const std::size_t nFit = (nBlockSize - 12) / 8;
    if (nCount > nFit) nCount = static_cast<std::uint32_t>(nFit);
    const std::uint32_t nHash = ShaderOptionHash(pszName);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const std::uint8_t* const pPair = pBlock + 12 + 8 * std::size_t{i};
        std::uint32_t nPairHash;
        std::memcpy(&nPairHash, pPair, 4);
        if (nPairHash == nHash) return pPair;
    }
    return nullptr;
}

std::int32_t MatchOptionDimension1(const ShaderArchive* pArchive, const ShaderOption1& request, bool* pExact)
{
    const std::uint32_t* const q = request.m_anWords;
    const std::uint32_t q0 = q[0] & 0xF77FFu;
    std::int32_t nBest = -1;
    std::int32_t nBestS = INT_MAX;
    std::int32_t nBestT = INT_MAX;
    bool bFlag = false;
    const std::uint32_t nCount = TableCount(pArchive, 1);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const ShaderOption1 record = ReadRecord<ShaderOption1>(pArchive, 1, i);
        const std::uint32_t* const e = record.m_anWords;
        const std::uint32_t m = Missing(q0, e[0]);
        std::uint32_t S = (m & 0x80u) + ((m & ~0x80u) << 16);
        std::uint32_t T = (e[0] & ~q0) ? 1u : 0u;
        for (std::uint32_t k = 1; k <= 4; ++k) {
            if (e[k] < q[k]) S += (q[k] - e[k]) << 8;
            else if (e[0] & (1u << (k - 1))) T += e[k] - q[k];
            else S += (e[k] - q[k]) << 4;
        }
        if (q[6] == 0) {
            T += Abs(e[6], 0);
        } else {
            if (!(e[6] == 5 && q[6] != 4 && q[6] != 7)) S += Abs(e[6], q[6]);
            S += Abs(e[7], q[7]);
        }
        S += Abs(q[5], e[5]) << 12;
        const std::int32_t e8 = Wrap(e[8]);
        const std::int32_t q8 = Wrap(q[8]);
        if (!(e[0] & 0x100u)) S += Abs(q[8], e[8]);
        else if (e8 >= 7 && q8 >= 7 && e8 != q8) S += Abs(q[8], e[8]);
        else if ((e8 < 7 || q8 < 7) && e8 < q8) S += q[8] - e[8];
        else if ((q[8] & 4u) && e8 > 7) S += q[8] - e[8];
        else T += Abs(q[8], e[8]);
        if (q[8] != 0) {
            S += Abs(q[9], e[9]) << 12;
            if (!(e[10] == 5 && q[10] != 2)) S += Abs(q[10], e[10]) << 8;
        }
        // A record with S = 0 sets the flag and competes on T; once one has
        // been seen, no record with a positive S can be chosen.
        const std::int32_t nS = Wrap(S);
        if (nS != 0) {
            if (nBest < 0 || nS < nBestS) {
                nBest = static_cast<std::int32_t>(i);
                nBestS = nS;
            }
            continue;
        }
        bFlag = true;
        const std::int32_t nT = Wrap(T);
        if (nT < nBestT) {
            nBest = static_cast<std::int32_t>(i);
            nBestT = nT;
        }
        if (nT == 0) break;
        nBestS = 0;
    }
    return Finish(nBest, bFlag, pExact);
}

std::int32_t MatchOptionDimension2(const ShaderArchive* pArchive, std::uint32_t nRequest, bool* pExact)
{
    const std::uint32_t q = nRequest & 0xF1FF1u;
    LowestScore best;
    const std::uint32_t nCount = TableCount(pArchive, 2);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const std::int32_t nScore = Wrap(ReadRecord<std::uint32_t>(pArchive, 2, i) ^ q);
        if (nScore == 0) return Finish(static_cast<std::int32_t>(i), true, pExact);
        best.Offer(static_cast<std::int32_t>(i), nScore);
    }
    return Finish(best.m_nIndex, false, pExact);
}

std::int32_t MatchOptionDimension3(const ShaderArchive* pArchive, const ShaderOption3& request, bool* pExact)
{
    const std::uint32_t* const q = request.m_anWords;
    LowestScore best;
    const std::uint32_t nCount = TableCount(pArchive, 3);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const ShaderOption3 record = ReadRecord<ShaderOption3>(pArchive, 3, i);
        const std::uint32_t* const e = record.m_anWords;
        std::uint32_t S = Missing(q[0] & 0x1Du, e[0]) << 16;
        if (!(e[0] & 4u) && ((e[2] != 0) != (q[2] != 0))) S += (e[2] + q[2] == 1) ? 1u : 0x10000u;
        if (!(q[0] & 0x20u) && (e[0] & 0x20u)) S += 0x10000u;
        if ((q[0] ^ e[0]) & 0xC0u) S += 0x1000000u;
        const std::uint32_t nWanted = q[1] + 1 > q[2] ? q[1] + 1 : q[2];
        const std::uint32_t nHeld = e[1] + 1 > e[2] ? e[1] + 1 : e[2];
        const std::uint32_t D = nWanted - nHeld;
        if (Wrap(D) > 0) S += D << 12;
        if (!(e[0] & 1u)) S += Abs(e[1], q[1]);
        if (e[3] < q[3]) S += e[3] == 0 ? 0x1000000u : (q[3] - e[3]) << 16;
        else if (q[3] == 0 && e[3] != 0) S += 0x1000000u;
        if (S == 0) return Finish(static_cast<std::int32_t>(i), true, pExact);
        best.Offer(static_cast<std::int32_t>(i), Wrap(S));
    }
    return Finish(best.m_nIndex, false, pExact);
}

std::int32_t MatchOptionDimension4(const ShaderArchive* pArchive, const ShaderOption4& request, bool* pExact)
{
    LowestScore best;
    bool bFlag = false;
    const std::uint32_t nCount = TableCount(pArchive, 4);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const ShaderOption4 e = ReadRecord<ShaderOption4>(pArchive, 4, i);
        std::uint32_t S = (Missing(request.m_nFlags & 0xFu, e.m_nFlags) << 16) + (e.m_nValue ^ request.m_nValue);
        if (S == 0) return Finish(static_cast<std::int32_t>(i), true, pExact);
        // A record's flag bit n lets it serve any value in value nibble n:
        // those differences are forgiven, and each nibble so cleared counts.
        std::uint32_t K = 0;
        for (std::uint32_t n = 0; n < 4; ++n) {
            const std::uint32_t N = 0xFu << (4 * n);
            if ((e.m_nFlags & (1u << n)) && (S & N)) {
                S &= ~(e.m_nValue & N);
                if (!(S & N)) ++K;
            }
        }
        if (S == 0) bFlag = true;
        best.Offer(static_cast<std::int32_t>(i), Wrap(4 * S + K));
    }
    return Finish(best.m_nIndex, bFlag, pExact);
}

std::int32_t MatchOptionDimension5(const ShaderArchive* pArchive, const ShaderOption5& request, bool* pExact)
{
    std::uint32_t c = request.m_nFlags & 0xFFFu;
    if (!(c & 0x20u)) c &= ~0x80u;
    if (!(c & 0x60u)) c &= ~0x10u;
    if (c & 0x200u) c |= 0x8u;
    const std::uint32_t n = request.m_nCount;
    // A request holds count - 1 pairs; the record has room for seven.
    const std::uint32_t nPairs = n > 1 ? (n - 1 < ShaderOption5::kPairCount ? n - 1 : ShaderOption5::kPairCount) : 0;
    LowestScore best;
    bool bFlag = false;
    const std::uint32_t nCount = TableCount(pArchive, 5);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const ShaderOption5 e = ReadRecord<ShaderOption5>(pArchive, 5, i);
        const std::uint32_t e0 = e.m_nFlags;
        const std::uint32_t e1 = e.m_nCount;
        std::uint32_t S = Missing(c, e0) << 16;
        if (S != 0 && (c & 0x40u)) {
            const std::uint32_t d = c & ~0x40u;
            if ((e0 & d) == d && (e0 & 0x100u)) S = 1;
            else if ((e0 & d) == d && (e0 & 0x20u)) S = 2;
        }
        if (!(e0 & 0x10u)) {
            const std::uint32_t M = 0x20u | ((e0 & 0x100u) ? 0u : 0x40u);
            S += ((e0 ^ c) & M) << 16;
        }
        if (e0 & 1u) S += e1 < n ? (n - e1) << 4 : e1 - n;
        else S += Abs(n, e1) << 4;
        if (n != 0 && e1 != 0) {
            if (e.m_nTag == 0) {
                if (request.m_nTag != 0) S += 16;
            } else if (!(e0 & 0x2u) && !(e0 & 0x100u)) {
                if (e.m_nTag != request.m_nTag) S += 4;
            }
            if (!(e0 & 0x2u) && n > 1) {
                for (std::uint32_t p = 0; p < nPairs; ++p) {
                    const std::uint32_t dx = Abs(static_cast<std::uint32_t>(request.m_anPairs[p][0]),
                                                 static_cast<std::uint32_t>(e.m_anPairs[p][0]));
                    const std::uint32_t dy = Abs(static_cast<std::uint32_t>(request.m_anPairs[p][1]),
                                                 static_cast<std::uint32_t>(e.m_anPairs[p][1]));
                    S += (dx + dy) << 4;
                }
            }
        }
        if ((c & 0x20u) && ((e0 ^ c) & 0x80u)) S += 1;
        if (!(c & 0x800u) && (e0 & 0x800u)) S += 1;
        if (S == 0) return Finish(static_cast<std::int32_t>(i), true, pExact);
        // The flag goes with the chosen record: a near match (below 16).
        if (best.Offer(static_cast<std::int32_t>(i), Wrap(S))) bFlag = Wrap(S) < 16;
    }
    return Finish(best.m_nIndex, bFlag, pExact);
}

std::int32_t MatchOptionDimension6(const ShaderArchive* pArchive, const ShaderOption6& request, bool* pExact)
{
    LowestScore best;
    const std::uint32_t nCount = TableCount(pArchive, 6);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const ShaderOption6 b = ReadRecord<ShaderOption6>(pArchive, 6, i);
        const auto d = [&](int k) {
            const int v = b.m_anBytes[k] - request.m_anBytes[k];
            return v < 0 ? -v : v;
        };
        const std::int32_t nScore = d(0) * 65536 + d(1) * 256 + d(2);
        if (nScore == 0) return Finish(static_cast<std::int32_t>(i), true, pExact);
        best.Offer(static_cast<std::int32_t>(i), nScore);
    }
    return Finish(best.m_nIndex, false, pExact);
}

std::uint32_t ComputeProgramEntryIndex(const ShaderArchive* pArchive, const std::uint32_t (&anOptions)[7],
                                       std::uint32_t nVariant)
{
    if (!pArchive) return nVariant;
    std::uint32_t nCombination = anOptions[0];
    for (std::uint32_t d = 2; d <= kOptionDimensionCount; ++d) {
        const std::uint32_t nValues = TableCount(pArchive, d);
        nCombination = anOptions[d - 1] + (nValues < 1 ? 1u : nValues) * nCombination;
    }
    return nVariant + pArchive->ReadWord(kHeaderEntriesPerCombination) * nCombination;
}

const std::uint8_t* GetShaderProgramEntry(const ShaderArchive* pArchive, const std::uint32_t (&anOptions)[7])
{
    if (!pArchive) return nullptr;
    return pArchive->EntryAddress(ComputeProgramEntryIndex(pArchive, anOptions, 0));
}

void UpdateShaderProgramSelection(CShader* pShader)
{
    if (!pShader || !(pShader->m_nStateFlags & kShaderStateReselect)) return;
    pShader->m_pProgramEntries = GetShaderProgramEntry(pShader->m_pArchive, pShader->m_anSelectorIndices);
    ApplyShaderVariant(pShader, pShader->m_nSelectedVariant < 0 ? 0 : pShader->m_nSelectedVariant);
    pShader->m_nStateFlags &= ~kShaderStateReselect;
}

void ApplyShaderVariant(CShader* pShader, std::int32_t nVariant)
{
    const ShaderArchive* const pArchive = pShader ? pShader->m_pArchive : nullptr;
    if (!pArchive || !pShader->m_pProgramEntries || nVariant < 0) return;
    // The entry must lie in the table: the variant and the option values
    // come from callers, and a combination past the table has no entry.
    const std::uint8_t* const pFirst = pArchive->EntryAddress(0);
    if (!pFirst || pShader->m_pProgramEntries < pFirst) return;
    const std::size_t nFirst = static_cast<std::size_t>(pShader->m_pProgramEntries - pFirst) / kProgramEntrySize;
    const std::size_t nIndex = nFirst + static_cast<std::size_t>(nVariant);
    if (nIndex >= pArchive->EntryCount()) return;
    const ShaderProgramEntry entry = pArchive->ReadEntry(static_cast<std::uint32_t>(nIndex));
    const std::uint8_t* const pBlock = pArchive->Image() + entry.m_nBindingBlock;
    if (pBlock == pShader->m_pBindingList) return;
    pShader->m_pBindingList = pBlock;
    BuildTextureSlotNames(pShader);
    InitBindingTables(&pShader->m_bindingTables);
    pShader->EnumerateParameters(&pShader->m_bindingTables);
    pShader->m_nStateFlags |= kShaderStateBindMaterialTextures;
}

namespace {

// Shadow slots per shadow layout index.
constexpr std::uint32_t kShadowCounts[20] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 2, 3, 4, 0};
constexpr const char* kStageNames[8] = {"sStage0", "sStage1", "sStage2", "sStage3",
                                        "sStage4", "sStage5", "sStage6", "sStage7"};
constexpr const char* kShadowNames[4] = {"sShadow", "sShadow2", "sShadow3", "sShadow4"};

void NameSlot(CShader* pShader, std::uint32_t nSlot, const char* pszName)
{
    if (nSlot < kShaderSlotNameCount) pShader->m_apSlotNames[nSlot] = pszName;
}

} // namespace

void BuildTextureSlotNames(CShader* pShader)
{
    if (!pShader) return;
    for (const char*& pszName : pShader->m_apSlotNames) pszName = nullptr;
    const std::uint32_t nFlags = pShader->m_textureOptions.m_nFlags;
    // At most eight stage names exist.
    const std::uint32_t n = pShader->m_textureOptions.m_nCount < 8 ? pShader->m_textureOptions.m_nCount : 8;
    for (std::uint32_t i = 0; i < n; ++i) NameSlot(pShader, i, kStageNames[i]);
    const std::uint32_t nSpecular = (nFlags & 0x20u) ? 1u : 0u;
    if (nSpecular) NameSlot(pShader, n, "sSpMap");

    const std::uint32_t nShadowMode = pShader->m_lightingOptions.m_anWords[8];
    if (nShadowMode != 0) {
        const std::uint32_t nLayout = pShader->m_lightingOptions.m_anWords[9];
        // A layout index past the table has no shadow slots.
        const std::uint32_t f = nLayout < 20 ? kShadowCounts[nLayout] : 0;
        const std::uint32_t nFirst = n + nSpecular;
        const std::uint32_t nTotal = nFirst + f + ((nShadowMode & 4u) ? 1u : 0u);
        const bool bChanged = (pShader->m_nStateFlags & kShaderStateBindShadowTextures) ||
                              nFirst != pShader->m_nFirstShadowSlot || nTotal != pShader->m_nSlotCount ||
                              f != pShader->m_nShadowCount;
        // A changed layout needs the shadow textures bound again.
        pShader->m_nStateFlags = bChanged ? pShader->m_nStateFlags | kShaderStateBindShadowTextures
                                          : pShader->m_nStateFlags & ~kShaderStateBindShadowTextures;
        pShader->m_nFirstShadowSlot = nFirst;
        pShader->m_nShadowCount = f;
        pShader->m_nSlotCount = nTotal;
        for (std::uint32_t k = 0; k < f; ++k) NameSlot(pShader, nFirst + k, kShadowNames[k]);
        if (nShadowMode & 4u) NameSlot(pShader, nFirst + f, "sJitter");
    } else {
        pShader->m_nFirstShadowSlot = 0xFFFFFFFFu;
        pShader->m_nShadowCount = 0;
        pShader->m_nSlotCount = n + nSpecular;
        pShader->m_nStateFlags &= ~kShaderStateBindShadowTextures;
    }
    pShader->m_nFirstExtraSlot = (nFlags & 0x20u) && (nFlags & 0x80u) ? n + 1 : n;

    const ShaderArchive* const pArchive = pShader->m_pArchive;
    const std::uint8_t* const pBlock = pShader->m_pBindingList;
    if (!pArchive || !pBlock) return;
    pShader->m_nSlotCount += pArchive->BlockExtraSlotCount(pBlock);
    const std::uint32_t nRecords = pArchive->BlockRecordCount(pBlock);
    for (std::uint32_t r = 0; r < nRecords; ++r) {
        const ShaderBindingRecord record = pArchive->BlockRecord(pBlock, r);
        const std::int32_t nCode = record.m_nSlotCode;
        const std::int32_t nSlot = (nCode & 0x40) ? 64 - nCode : nCode;
        // Slots outside the 16-entry table are not named.
        if (nSlot >= 0) NameSlot(pShader, static_cast<std::uint32_t>(nSlot), pArchive->RecordName(record));
    }
}

} // namespace vexa
