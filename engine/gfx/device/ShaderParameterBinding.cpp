#include "engine/gfx/device/ShaderParameterBinding.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderObjects.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vexa {

namespace {

constexpr std::uint64_t Bit(std::uint32_t i)
{
    return std::uint64_t{1} << i;
}

// The entry indexes an operation walks: every entry of a plain block, the
// listed entries of a listed one.
struct EntryWalk {
    const std::uint8_t* m_pListed = nullptr; // null: all entries
    std::uint32_t m_nCount = 0;

    std::uint32_t At(std::uint32_t i) const { return m_pListed ? m_pListed[i] : i; }
};

EntryWalk AllEntries(const ShaderParameterBlock& block)
{
    return {nullptr, block.m_nEntryCount};
}

EntryWalk ListedEntries(const ListedShaderParameterBlock& listed)
{
    return {listed.m_anListed, std::min(listed.m_nListedCount, kMaxListedShaderParameters)};
}

// Calls visit(i, entry) for each entry of the walk that the stage uses,
// until visit returns false.
template <typename Visit>
void ForEachStageEntry(ShaderParameterBlock* pBlock, EntryWalk walk, std::uint32_t nStage, Visit visit)
{
    for (std::uint32_t w = 0; w < walk.m_nCount; ++w) {
        const std::uint32_t i = walk.At(w);
        if (i >= pBlock->m_nEntryCount) continue;
        ShaderParameterEntry& entry = pBlock->Entry(i);
        if (entry.m_anCompactIndex[nStage] >= 0 && !visit(i, entry)) return;
    }
}

// The record of an entry in a stage's table (records base + compact index
// + 1, the header taking record 0); a record past the table reads as "not
// in this program".
ProgramRegisterRecord StageRecord(const ProgramRegisterTable& table, const ShaderParameterEntry& entry,
                                  std::uint32_t nStage, std::uint32_t nBase)
{
    const std::size_t nRecord =
        std::size_t{nBase} + static_cast<std::uint32_t>(entry.m_anCompactIndex[nStage]);
    return nRecord < table.m_records.size() ? table.m_records[nRecord] : ProgramRegisterRecord{};
}

bool HasVertexOrPixelLocation(const ShaderParameterEntry& entry)
{
    return entry.m_anArrayLocation[kParameterStageVertex] || entry.m_anArrayLocation[kParameterStagePixel] ||
           entry.m_anRegisterLocation[kParameterStageVertex] ||
           entry.m_anRegisterLocation[kParameterStagePixel];
}

void UpdateActiveBit(ShaderParameterBlock* pBlock, std::uint32_t i)
{
    const ShaderParameterEntry& entry = pBlock->Entry(i);
    if (HasVertexOrPixelLocation(entry) || entry.m_nStageFlags)
        pBlock->m_nActiveMask |= Bit(i);
    else
        pBlock->m_nActiveMask &= ~Bit(i);
}

void SetStageFlag(ShaderParameterEntry& entry, std::uint32_t nStage, bool bSet)
{
    const std::uint16_t nFlag = ParameterStageFlag(nStage);
    entry.m_nStageFlags =
        static_cast<std::uint16_t>(bSet ? entry.m_nStageFlags | nFlag : entry.m_nStageFlags & ~nFlag);
}

// A newly bound location: the whole used range becomes dirty.
void DirtyFromStart(ShaderParameterBlock* pBlock, std::uint32_t i, std::uint32_t nUsed)
{
    ShaderParameterEntry& entry = pBlock->Entry(i);
    entry.m_nFirstDirty = 0;
    entry.m_nDirtyCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(entry.m_nCapacity, nUsed));
    if (entry.m_nDataKind != kParameterDataNone) pBlock->m_nDirtyMask |= Bit(i);
}

// The same location with more elements used than before: only the new
// elements become dirty (joined to a pending range).
void DirtyGrownRange(ShaderParameterBlock* pBlock, std::uint32_t i, std::uint32_t nPrevious,
                     std::uint32_t nUsed)
{
    ShaderParameterEntry& entry = pBlock->Entry(i);
    const std::uint32_t nEnd = std::min<std::uint32_t>(entry.m_nCapacity, nUsed);
    if (entry.m_nDirtyCount == 0)
        entry.m_nFirstDirty =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(entry.m_nCapacity, nPrevious));
    // A pending range that starts past the new end stays as it is.
    if (nEnd > entry.m_nFirstDirty)
        entry.m_nDirtyCount = static_cast<std::uint16_t>(nEnd - entry.m_nFirstDirty);
    if (entry.m_nDirtyCount) pBlock->m_nDirtyMask |= Bit(i);
}

void ClearStage(ShaderParameterEntry& entry, std::uint32_t nStage)
{
    entry.m_anArrayLocation[nStage] = 0;
    entry.m_anRegisterLocation[nStage] = 0;
    entry.m_anBoundCount[nStage] = 0;
    SetStageFlag(entry, nStage, false);
}

void BindStage(ShaderParameterBlock* pBlock, EntryWalk walk, std::uint32_t nStage,
               const ProgramRegisterTable* pTable, std::uint32_t nBase, bool bForce)
{
    if (nStage >= kParameterStageCount) return;
    if (pTable && pTable->m_nIdentity && pTable->RecordCount() > nBase) {
        ForEachStageEntry(pBlock, walk, nStage, [&](std::uint32_t i, ShaderParameterEntry& entry) {
            const ProgramRegisterRecord record = StageRecord(*pTable, entry, nStage, nBase);
            entry.m_anArrayLocation[nStage] = record.m_nArrayLocation;
            if (record.m_nArrayLocation == 0) {
                ClearStage(entry, nStage);
                UpdateActiveBit(pBlock, i);
                return true;
            }
            const std::uint32_t n = entry.m_nCapacity ? record.m_nElementCount : 0;
            if (bForce || record.m_nRegisterLocation == 0 ||
                record.m_nRegisterLocation != entry.m_anRegisterLocation[nStage]) {
                DirtyFromStart(pBlock, i, n);
                entry.m_anRegisterLocation[nStage] = record.m_nRegisterLocation;
            } else if (entry.m_anBoundCount[nStage] < n) {
                DirtyGrownRange(pBlock, i, entry.m_anBoundCount[nStage], n);
            }
            entry.m_anBoundCount[nStage] = static_cast<std::uint16_t>(n);
            SetStageFlag(entry, nStage, true);
            pBlock->m_nActiveMask |= Bit(i);
            return true;
        });
    } else {
        for (std::uint32_t i = 0; i < pBlock->m_nEntryCount; ++i) {
            ShaderParameterEntry& entry = pBlock->Entry(i);
            if (entry.m_anCompactIndex[nStage] < 0) continue;
            ClearStage(entry, nStage);
            UpdateActiveBit(pBlock, i);
        }
    }
    pBlock->m_anBoundProgramTables[nStage] = pTable ? pTable->m_nIdentity : 0;
}

void BindMap(ShaderParameterBlock* pBlock, EntryWalk walk, const StageRegisterMap& map,
             const std::uint32_t (&anStartIndexes)[kParameterStageCount],
             const bool (&abForce)[kParameterStageCount])
{
    std::uint32_t anGroupStart[kParameterStageCount] = {};
    for (std::uint32_t s = 1; s < kParameterStageCount; ++s)
        anGroupStart[s] = anGroupStart[s - 1] + (map.m_anCounts[s - 1] & ~kStageRegisterMapSkip);
    std::uint32_t anCurrent[kParameterStageCount];
    std::copy(std::begin(anStartIndexes), std::end(anStartIndexes), anCurrent);

    for (std::uint32_t w = 0; w < walk.m_nCount; ++w) {
        const std::uint32_t i = walk.At(w);
        if (i >= pBlock->m_nEntryCount) continue;
        ShaderParameterEntry& entry = pBlock->Entry(i);
        for (std::uint32_t s = 0; s < kParameterStageCount; ++s) {
            if (entry.m_anCompactIndex[s] < 0 || (map.m_anCounts[s] & kStageRegisterMapSkip)) continue;
            entry.m_anArrayLocation[s] = 0;
            const std::size_t nRecord = std::size_t{anGroupStart[s]} + anCurrent[s]++;
            const StageRegisterMapRecord record =
                nRecord < map.m_records.size() ? map.m_records[nRecord] : StageRegisterMapRecord{};
            // A single value (capacity 0) uses no element count, as in the
            // array binding: a count of 1 from the map would send it as an
            // array of the data it does not have, and it would never upload.
            const std::uint32_t c = entry.m_nCapacity ? record.m_nElementCount : 0;
            if (abForce[s] || record.m_nLocation != entry.m_anRegisterLocation[s]) {
                DirtyFromStart(pBlock, i, c);
                entry.m_anRegisterLocation[s] = record.m_nLocation;
            } else if (entry.m_anBoundCount[s] < c) {
                DirtyGrownRange(pBlock, i, entry.m_anBoundCount[s], c);
            }
            entry.m_anBoundCount[s] = static_cast<std::uint16_t>(c);
            SetStageFlag(entry, s, record.m_nLocation != 0);
        }
        UpdateActiveBit(pBlock, i);
    }
}

std::uint32_t RegistersPerElement(const ShaderParameterEntry& entry)
{
    return entry.m_nValueType == kParameterTypeMatrix ? 4 : 1;
}

// Where the registers of a bound entry end (as a location).
std::uint32_t RegisterEnd(const ShaderParameterEntry& entry, std::uint32_t nStage)
{
    return entry.m_anRegisterLocation[nStage] +
           std::max<std::uint32_t>(entry.m_anBoundCount[nStage], 1) * RegistersPerElement(entry) * 16;
}

std::int32_t CheckOverlap(ShaderParameterBlock* pBlock, EntryWalk walk, std::uint32_t nStage,
                          const ProgramRegisterTable& table, std::uint32_t nBase, RegisterBitSet* pBits)
{
    if (!pBits) return -1;
    std::int32_t nConflict = -1;
    const auto Conflict = [&nConflict](std::uint32_t i) {
        nConflict = static_cast<std::int32_t>(i);
        return false;
    };
    ForEachStageEntry(pBlock, walk, nStage, [&](std::uint32_t i, ShaderParameterEntry& entry) {
        const ProgramRegisterRecord record = StageRecord(table, entry, nStage, nBase);
        if (record.m_nArrayLocation == 0) return true;
        const std::uint32_t R = record.m_nRegisterLocation;
        if (R == 0) return Conflict(i);
        const std::uint32_t n = entry.m_nCapacity ? record.m_nElementCount : 0;
        const std::uint32_t nPerElement = RegistersPerElement(entry);
        const std::uint32_t m = std::max<std::uint32_t>(n, 1) * nPerElement;
        // Another bound entry of the stage whose registers reach past nFrom
        // while it starts before nBelow (or at most at nFrom).
        const auto overlapsOther = [&](std::uint32_t nFrom, std::uint32_t nBelow, bool bStartAtMost) {
            for (std::uint32_t v = 0; v < walk.m_nCount; ++v) {
                const std::uint32_t o = walk.At(v);
                if (o == i || o >= pBlock->m_nEntryCount) continue;
                const ShaderParameterEntry& other = pBlock->Entry(o);
                const std::uint32_t S = other.m_anRegisterLocation[nStage];
                if (S == 0) continue;
                const bool bStarts = bStartAtMost ? S <= nFrom : S < nBelow;
                if (bStarts && RegisterEnd(other, nStage) > nFrom) return true;
            }
            return false;
        };
        if (entry.m_anRegisterLocation[nStage] != 0) {
            if (entry.m_anRegisterLocation[nStage] != R) return Conflict(i);
            const std::uint32_t f = entry.m_anBoundCount[nStage];
            if (f < n) {
                // Only the registers of the new elements must be free; a
                // matrix element starts four registers after the one before.
                if (TestBitRange(*pBits, R + 16 * f * nPerElement, (n - f) * nPerElement)) return Conflict(i);
                if (overlapsOther(R, R + 16 * n * nPerElement, false)) return Conflict(i);
                entry.m_anBoundCount[nStage] = static_cast<std::uint16_t>(n);
            }
        } else {
            if (TestBitRange(*pBits, R, m)) return Conflict(i);
            if (overlapsOther(R, 0, true)) return Conflict(i);
            entry.m_anBoundCount[nStage] = static_cast<std::uint16_t>(n);
        }
        entry.m_anRegisterLocation[nStage] = R;
        SetBitRange(pBits, R, m);
        return true;
    });
    return nConflict;
}

// ---- Emitters ---------------------------------------------------------------------

class CommandWriter {
public:
    explicit CommandWriter(ParameterCommandCursor* pCursor) : m_pCursor(pCursor) {}

    // Room for nWords more words; marks the cursor overflowed when not.
    bool Reserve(std::size_t nWords) { return m_pCursor->Room(nWords); }
    void Single(std::uint32_t nCommand, std::uint32_t nLocation, const std::uint32_t* pWords,
                std::uint32_t nWords)
    {
        if (!Reserve(2 + std::size_t{nWords})) return;
        Put(nCommand | nWords << 16);
        Put(nLocation);
        Copy(pWords, nWords);
    }
    void Array(std::uint32_t nCommand, std::uint32_t nElementSize, std::uint32_t nLocation,
               std::uint32_t nCount, const void* pElements)
    {
        const std::uint32_t nWords = nCount * nElementSize / 4;
        if (!Reserve(3 + std::size_t{nWords})) return;
        Put(nCommand | nElementSize << 16);
        Put(nLocation);
        Put(nCount << 16); // first element 0
        Copy(pElements, nWords);
    }
    bool Overflowed() const { return m_pCursor->m_bOverflowed; }

private:
    void Put(std::uint32_t nWord) { *m_pCursor->m_pNext++ = nWord; }
    void Copy(const void* pWords, std::uint32_t nWords)
    {
        std::memcpy(m_pCursor->m_pNext, pWords, std::size_t{nWords} * 4);
        m_pCursor->m_pNext += nWords;
    }

    ParameterCommandCursor* m_pCursor;
};

// The element data of an entry: the inline area for inline integers, else
// the attached data; null when there is none.
const std::uint8_t* ElementData(const ShaderParameterEntry& entry)
{
    const bool bInlineInts =
        (entry.m_nValueType == kParameterTypeInt || entry.m_nValueType == kParameterTypeInt2) &&
        entry.m_nDataKind == kParameterDataInline;
    if (bInlineInts) return reinterpret_cast<const std::uint8_t*>(entry.m_anInline);
    return static_cast<const std::uint8_t*>(entry.m_pData);
}

// Elements the data holds: 4 inline integers, else the capacity.
std::uint32_t ElementsHeld(const ShaderParameterEntry& entry)
{
    if (ElementData(entry) == reinterpret_cast<const std::uint8_t*>(entry.m_anInline)) return 4;
    return entry.m_nCapacity;
}

void EmitSingle(CommandWriter& writer, std::uint32_t nCommand, std::uint32_t nLocation,
                const ShaderParameterEntry& entry, bool bRegisterForm)
{
    switch (entry.m_nValueType) {
    case kParameterTypeFloat:
    case kParameterTypeFloat2:
    case kParameterTypeFloat3:
    case kParameterTypeFloat4: {
        // The register form sends the whole 16-byte inline area.
        const std::uint32_t nWords = bRegisterForm ? 4 : static_cast<std::uint32_t>(entry.m_nValueType);
        writer.Single(nCommand, nLocation, entry.m_anInline, nWords);
        break;
    }
    case kParameterTypeInt:
    case kParameterTypeInt2:
        writer.Single(nCommand, nLocation, entry.m_anInline, 1);
        break;
    case kParameterTypeMatrix:
        if (entry.m_pData)
            writer.Single(nCommand, nLocation, static_cast<const std::uint32_t*>(entry.m_pData), 16);
        break;
    default:
        break;
    }
}

void EmitArrayForm(CommandWriter& writer, std::uint32_t nStage, const ShaderParameterEntry& entry)
{
    const std::uint32_t nCommandStage = CommandStageOfParameterStage(nStage);
    const std::uint32_t nLocation = entry.m_anArrayLocation[nStage];
    const std::uint32_t n = entry.m_anBoundCount[nStage];
    if (n == 0) {
        EmitSingle(writer, kCommandSetVertexConstant + nCommandStage, nLocation, entry, false);
        return;
    }
    const std::uint32_t nElementSize = ParameterElementSize(entry.m_nValueType);
    const std::uint8_t* pData = ElementData(entry);
    if (!nElementSize || !pData) return;
    const std::uint32_t c =
        std::min({n, std::uint32_t{entry.m_nFirstDirty} + entry.m_nDirtyCount, ElementsHeld(entry)});
    writer.Array(kCommandSetVertexConstantArray + nCommandStage, nElementSize, nLocation, c, pData);
}

void EmitRegisterForm(CommandWriter& writer, std::uint32_t nStage, const ShaderParameterEntry& entry)
{
    const std::uint32_t nSingle = kCommandSetVertexConstant + CommandStageOfParameterStage(nStage);
    const std::uint32_t nArray = kCommandSetVertexConstantArray + CommandStageOfParameterStage(nStage);
    const std::uint32_t R = entry.m_anRegisterLocation[nStage];
    const std::uint32_t n = entry.m_anBoundCount[nStage];
    if (n == 0) {
        EmitSingle(writer, nSingle, R, entry, true);
        return;
    }
    const std::uint32_t f = entry.m_nFirstDirty;
    const std::uint32_t nHeld = ElementsHeld(entry);
    const std::uint8_t* pData = ElementData(entry);
    if (n < f || f >= nHeld || !pData) return;
    const std::uint32_t c = std::min({n - f, std::uint32_t{entry.m_nDirtyCount}, nHeld - f});
    if (c == 0) return;
    const std::uint32_t nElementSize = ParameterElementSize(entry.m_nValueType);
    const std::uint8_t* pFirst = pData + std::size_t{f} * nElementSize;
    switch (entry.m_nValueType) {
    case kParameterTypeFloat:
    case kParameterTypeFloat2:
    case kParameterTypeFloat3:
        // One whole register per element: a float repeated in all four
        // words, a float2 or float3 padded with zeros.
        for (std::uint32_t j = f; j < f + c; ++j) {
            std::uint32_t anRegister[4] = {};
            const std::uint8_t* pElement = pData + std::size_t{j} * nElementSize;
            if (entry.m_nValueType == kParameterTypeFloat) {
                std::memcpy(&anRegister[0], pElement, 4);
                std::fill(std::begin(anRegister) + 1, std::end(anRegister), anRegister[0]);
            } else {
                std::memcpy(anRegister, pElement, nElementSize);
            }
            writer.Single(nSingle, R + 16 * j, anRegister, 4);
        }
        break;
    case kParameterTypeFloat4:
        writer.Array(nArray, 16, R + 16 * f, c, pFirst);
        break;
    case kParameterTypeInt:
    case kParameterTypeInt2:
        writer.Array(nArray, 4, R + 16 * f, c, pFirst);
        break;
    case kParameterTypeMatrix:
        writer.Array(nArray, 64, R + 64 * f, c, pFirst);
        break;
    default:
        break;
    }
}

void EmitStage(CommandWriter& writer, std::uint32_t nStage, const ShaderParameterEntry& entry)
{
    if (entry.m_anArrayLocation[nStage])
        EmitArrayForm(writer, nStage, entry);
    else if (entry.m_anRegisterLocation[nStage])
        EmitRegisterForm(writer, nStage, entry);
}

void ClearDirtyRange(ShaderParameterEntry& entry)
{
    entry.m_nFirstDirty = 0;
    entry.m_nDirtyCount = 0;
}

// The entries of the walk in the mask, in walk order.
template <typename Visit>
void ForEachInMask(const ShaderParameterBlock& block, EntryWalk walk, std::uint64_t nMask, Visit visit)
{
    if (walk.m_pListed) {
        for (std::uint32_t w = 0; w < walk.m_nCount; ++w) {
            const std::uint32_t i = walk.At(w);
            if (i < block.m_nEntryCount && (nMask & Bit(i))) visit(i);
        }
        return;
    }
    if (block.m_nEntryCount < 64) nMask &= Bit(block.m_nEntryCount) - 1;
    while (nMask) {
        const auto i = static_cast<std::uint32_t>(std::countr_zero(nMask));
        nMask &= nMask - 1;
        visit(i);
    }
}

bool FlushAll(ShaderParameterBlock* pBlock, EntryWalk walk, ParameterCommandCursor* pCursor,
              std::uint64_t nMask)
{
    if (!pBlock || !pCursor) return false;
    CommandWriter writer(pCursor);
    ForEachInMask(*pBlock, walk, nMask, [&](std::uint32_t i) {
        if (writer.Overflowed()) return;
        ShaderParameterEntry& entry = pBlock->Entry(i);
        EmitStage(writer, kParameterStageVertex, entry);
        EmitStage(writer, kParameterStagePixel, entry);
        if (entry.m_nStageFlags) {
            for (std::uint32_t s = kParameterStageHull; s <= kParameterStageCompute; ++s)
                EmitStage(writer, s, entry);
        }
        if (!writer.Overflowed()) ClearDirtyRange(entry);
    });
    return !writer.Overflowed();
}

bool FlushStage(ShaderParameterBlock* pBlock, EntryWalk walk, std::uint32_t nStage,
                ParameterCommandCursor* pCursor, std::uint64_t nMask)
{
    if (!pBlock || !pCursor) return false;
    CommandWriter writer(pCursor);
    ForEachInMask(*pBlock, walk, nMask, [&](std::uint32_t i) {
        if (writer.Overflowed()) return;
        ShaderParameterEntry& entry = pBlock->Entry(i);
        if (entry.m_anArrayLocation[nStage]) EmitArrayForm(writer, nStage, entry);
        if (!writer.Overflowed()) ClearDirtyRange(entry);
    });
    return !writer.Overflowed();
}

void ClearRanges(ShaderParameterBlock* pBlock, EntryWalk walk, std::uint64_t nMask)
{
    if (!pBlock) return;
    ForEachInMask(*pBlock, walk, nMask, [&](std::uint32_t i) { ClearDirtyRange(pBlock->Entry(i)); });
}

} // namespace

bool AppendProgramRegisterRecords(ProgramRegisterTable* pTable, const ShaderParameterBlock& block,
                                  std::uint32_t nStage, const ConstantLocationLookup& lookup,
                                  std::uint64_t nEntryMask)
{
    if (!pTable || nStage >= kParameterStageCount) return false;
    std::vector<ProgramRegisterRecord> records;
    for (std::uint32_t i = 0; i < block.m_nEntryCount; ++i) {
        if (block.Entry(i).m_anCompactIndex[nStage] < 0 || !(nEntryMask & Bit(i))) continue;
        const ShaderParameterDescriptor* pDesc =
            FindParameterDescriptor(block.m_pNameTable, static_cast<std::int32_t>(i));
        const std::uint32_t nLocation = pDesc && pDesc->m_pszName ? lookup(pDesc->m_pszName) : 0;
        ProgramRegisterRecord record;
        record.m_nArrayLocation = nLocation;
        record.m_nRegisterLocation =
            nLocation ? PackConstantLocation(LocationSlot(nLocation), LocationOffset(nLocation), 1) : 0;
        record.m_nElementCount = LocationCount(nLocation);
        records.push_back(record);
    }
    if (pTable->m_records.size() + records.size() > pTable->m_nCapacity) return false;
    pTable->m_records.insert(pTable->m_records.end(), records.begin(), records.end());
    return true;
}

bool AppendProgramRegisterRecords(ProgramRegisterTable* pTable, const ShaderParameterBlock& block,
                                  std::uint32_t nStage, const ShaderProgramObject& program,
                                  std::uint64_t nEntryMask)
{
    return AppendProgramRegisterRecords(
        pTable, block, nStage,
        [&program](std::string_view name) { return program.FindConstantLocation(name); }, nEntryMask);
}

bool TestBitRange(const RegisterBitSet& bits, std::uint32_t nLocation, std::uint32_t nCount)
{
    const std::uint32_t nFirst = (nLocation & 0xFFFFu) / 16;
    for (std::uint32_t r = nFirst; r < nFirst + nCount; ++r) {
        if (r / 64 >= std::size(bits.m_anWords)) return true;
        if (bits.m_anWords[r / 64] & Bit(r % 64)) return true;
    }
    return false;
}

void SetBitRange(RegisterBitSet* pBits, std::uint32_t nLocation, std::uint32_t nCount)
{
    const std::uint32_t nFirst = (nLocation & 0xFFFFu) / 16;
    for (std::uint32_t r = nFirst; r < nFirst + nCount && r / 64 < std::size(pBits->m_anWords); ++r)
        pBits->m_anWords[r / 64] |= Bit(r % 64);
}

void SetListedParameterMask(ListedShaderParameterBlock* pListed, std::uint64_t nMask)
{
    if (!pListed) return;
    ShaderParameterBlock& block = pListed->m_block;
    const std::uint64_t nPrevious = pListed->m_nListedMask;
    if (block.m_nEntryCount < 64) nMask &= Bit(block.m_nEntryCount) - 1;
    std::uint32_t nCount = 0;
    std::uint32_t anRunning[kParameterStageCount] = {};
    std::uint64_t nKept = 0;
    while (nMask && nCount < kMaxListedShaderParameters) {
        const auto i = static_cast<std::uint32_t>(std::countr_zero(nMask));
        nMask &= nMask - 1;
        nKept |= Bit(i);
        pListed->m_anListed[nCount++] = static_cast<std::uint8_t>(i);
        ShaderParameterEntry& entry = block.Entry(i);
        if (!(nPrevious & Bit(i)))
            std::fill(std::begin(entry.m_anRegisterLocation), std::end(entry.m_anRegisterLocation), 0u);
        for (std::uint32_t s = 0; s < kParameterStageCount; ++s) {
            if (entry.m_anCompactIndex[s] >= 0)
                entry.m_anCompactIndex[s] = static_cast<std::int16_t>(anRunning[s]++);
        }
    }
    pListed->m_nListedMask = nKept;
    pListed->m_nListedCount = nCount;
    std::copy(std::begin(anRunning), std::end(anRunning), block.m_anStageParameterCounts);
}

void BindParameterLocations(ShaderParameterBlock* pBlock, std::uint32_t nStage,
                            const ProgramRegisterTable* pTable, std::uint32_t nBase, bool bForce)
{
    if (pBlock) BindStage(pBlock, AllEntries(*pBlock), nStage, pTable, nBase, bForce);
}

void BindParameterLocationsListed(ListedShaderParameterBlock* pListed, std::uint32_t nStage,
                                  const ProgramRegisterTable* pTable, std::uint32_t nBase, bool bForce)
{
    if (!pListed) return;
    BindStage(&pListed->m_block, ListedEntries(*pListed), nStage, pTable, nBase, bForce);
    pListed->m_block.m_nActiveMask &= pListed->m_nListedMask;
}

#define VEXA_BIND_STAGE(Name, Stage)                                                                         \
    void Bind##Name##ParameterLocations(ShaderParameterBlock* pBlock, const ProgramRegisterTable* pTable,    \
                                        std::uint32_t nBase, bool bForce)                                    \
    {                                                                                                        \
        BindParameterLocations(pBlock, Stage, pTable, nBase, bForce);                                        \
    }                                                                                                        \
    void Bind##Name##ParameterLocationsListed(ListedShaderParameterBlock* pListed,                           \
                                              const ProgramRegisterTable* pTable, std::uint32_t nBase,       \
                                              bool bForce)                                                   \
    {                                                                                                        \
        BindParameterLocationsListed(pListed, Stage, pTable, nBase, bForce);                                 \
    }
VEXA_BIND_STAGE(Vertex, kParameterStageVertex)
VEXA_BIND_STAGE(Pixel, kParameterStagePixel)
VEXA_BIND_STAGE(Hull, kParameterStageHull)
VEXA_BIND_STAGE(Domain, kParameterStageDomain)
VEXA_BIND_STAGE(Geometry, kParameterStageGeometry)
VEXA_BIND_STAGE(Compute, kParameterStageCompute)
#undef VEXA_BIND_STAGE

void BindRegisterMap(ShaderParameterBlock* pBlock, const StageRegisterMap& map,
                     const std::uint32_t (&anStartIndexes)[kParameterStageCount],
                     const bool (&abForce)[kParameterStageCount])
{
    if (pBlock) BindMap(pBlock, AllEntries(*pBlock), map, anStartIndexes, abForce);
}

void BindRegisterMapListed(ListedShaderParameterBlock* pListed, const StageRegisterMap& map,
                           const std::uint32_t (&anStartIndexes)[kParameterStageCount],
                           const bool (&abForce)[kParameterStageCount])
{
    if (pListed) BindMap(&pListed->m_block, ListedEntries(*pListed), map, anStartIndexes, abForce);
}

std::int32_t CheckVertexRegisterOverlap(ShaderParameterBlock* pBlock, const ProgramRegisterTable& table,
                                        std::uint32_t nBase, RegisterBitSet* pBits)
{
    return pBlock ? CheckOverlap(pBlock, AllEntries(*pBlock), kParameterStageVertex, table, nBase, pBits)
                  : -1;
}

std::int32_t CheckPixelRegisterOverlap(ShaderParameterBlock* pBlock, const ProgramRegisterTable& table,
                                       std::uint32_t nBase, RegisterBitSet* pBits)
{
    return pBlock ? CheckOverlap(pBlock, AllEntries(*pBlock), kParameterStagePixel, table, nBase, pBits) : -1;
}

std::int32_t CheckVertexRegisterOverlapListed(ListedShaderParameterBlock* pListed,
                                              const ProgramRegisterTable& table, std::uint32_t nBase,
                                              RegisterBitSet* pBits)
{
    return pListed ? CheckOverlap(&pListed->m_block, ListedEntries(*pListed), kParameterStageVertex, table,
                                  nBase, pBits)
                   : -1;
}

std::int32_t CheckPixelRegisterOverlapListed(ListedShaderParameterBlock* pListed,
                                             const ProgramRegisterTable& table, std::uint32_t nBase,
                                             RegisterBitSet* pBits)
{
    return pListed ? CheckOverlap(&pListed->m_block, ListedEntries(*pListed), kParameterStagePixel, table,
                                  nBase, pBits)
                   : -1;
}

bool FlushParameterBlock(ShaderParameterBlock* pBlock, ParameterCommandCursor* pCursor, std::uint64_t nMask)
{
    return pBlock && FlushAll(pBlock, AllEntries(*pBlock), pCursor, nMask);
}

bool FlushParameterBlockListed(ListedShaderParameterBlock* pListed, ParameterCommandCursor* pCursor,
                               std::uint64_t nMask)
{
    return pListed && FlushAll(&pListed->m_block, ListedEntries(*pListed), pCursor, nMask);
}

bool FlushParameterBlock(ShaderParameterBlock* pBlock, CGraphicsDevice* pDevice, std::uint64_t nMask)
{
    return FlushParameterBlock(pBlock, GetDeviceCommandCursor(pDevice), nMask);
}

bool FlushParameterBlockListed(ListedShaderParameterBlock* pListed, CGraphicsDevice* pDevice,
                               std::uint64_t nMask)
{
    return FlushParameterBlockListed(pListed, GetDeviceCommandCursor(pDevice), nMask);
}

bool FlushVertexParameters(ShaderParameterBlock* pBlock, ParameterCommandCursor* pCursor, std::uint64_t nMask)
{
    return pBlock && FlushStage(pBlock, AllEntries(*pBlock), kParameterStageVertex, pCursor, nMask);
}

bool FlushPixelParameters(ShaderParameterBlock* pBlock, ParameterCommandCursor* pCursor, std::uint64_t nMask)
{
    return pBlock && FlushStage(pBlock, AllEntries(*pBlock), kParameterStagePixel, pCursor, nMask);
}

bool FlushVertexParametersListed(ListedShaderParameterBlock* pListed, ParameterCommandCursor* pCursor,
                                 std::uint64_t nMask)
{
    return pListed &&
           FlushStage(&pListed->m_block, ListedEntries(*pListed), kParameterStageVertex, pCursor, nMask);
}

bool FlushPixelParametersListed(ListedShaderParameterBlock* pListed, ParameterCommandCursor* pCursor,
                                std::uint64_t nMask)
{
    return pListed &&
           FlushStage(&pListed->m_block, ListedEntries(*pListed), kParameterStagePixel, pCursor, nMask);
}

void ClearParameterDirtyRanges(ShaderParameterBlock* pBlock, std::uint64_t nMask)
{
    if (pBlock) ClearRanges(pBlock, AllEntries(*pBlock), nMask);
}

void ClearParameterDirtyRangesListed(ListedShaderParameterBlock* pListed, std::uint64_t nMask)
{
    if (pListed) ClearRanges(&pListed->m_block, ListedEntries(*pListed), nMask);
}

} // namespace vexa
