#include "engine/gfx/device/ShaderParameterBlocks.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace vexa {

namespace {

constexpr SAllocationTag kParameterBlockTag{6, 0, 0};

ShaderParameterEntry* CheckedEntry(ShaderParameterBlock* pBlock, std::int32_t nIndex)
{
    if (!pBlock || nIndex < 0 || static_cast<std::uint32_t>(nIndex) >= pBlock->m_nEntryCount) return nullptr;
    return &pBlock->Entry(static_cast<std::uint32_t>(nIndex));
}

void MarkDirty(ShaderParameterBlock* pBlock, std::int32_t nIndex)
{
    pBlock->m_nDirtyMask |= std::uint64_t{1} << nIndex;
}

// The union of the dirty range and [nFirst, nFirst + nCount).
void WidenDirtyRange(ShaderParameterEntry& entry, std::uint32_t nFirst, std::uint32_t nCount)
{
    const std::uint32_t nNewFirst = std::min<std::uint32_t>(entry.m_nFirstDirty, nFirst);
    const std::uint32_t nEnd =
        std::max<std::uint32_t>(entry.m_nFirstDirty + entry.m_nDirtyCount, nFirst + nCount);
    entry.m_nFirstDirty = static_cast<std::uint16_t>(nNewFirst);
    entry.m_nDirtyCount = static_cast<std::uint16_t>(nEnd - nNewFirst);
}

// Chain check: bases fall strictly along the chain and no node's names reach
// into the node before it; the head's end is the entry count.
bool ChainIsSound(const ShaderParameterNameTable* pHead)
{
    if (!pHead) return false;
    std::uint64_t nLimit = std::uint64_t{pHead->m_nBaseIndex} + pHead->m_nCount;
    if (nLimit > kMaxShaderParameterEntries) return false;
    for (const ShaderParameterNameTable* pNode = pHead; pNode; pNode = pNode->m_pNext) {
        if (std::uint64_t{pNode->m_nBaseIndex} + pNode->m_nCount > nLimit) return false;
        if (pNode->m_nCount && !pNode->m_pDescriptors) return false;
        if (pNode->m_pNext && pNode->m_pNext->m_nBaseIndex >= pNode->m_nBaseIndex) return false;
        nLimit = pNode->m_nBaseIndex;
    }
    return true;
}

bool ValueLivesInline(std::int32_t nType, std::uint32_t nElementCount)
{
    if (nType == kParameterTypeInt || nType == kParameterTypeInt2) return nElementCount <= 4;
    return nType != kParameterTypeMatrix && nElementCount == 0;
}

void InitEntries(ShaderParameterBlock* pBlock)
{
    // Later nodes (lower indexes) first, so that the compact indexes of a
    // stage rise with the block index.
    const ShaderParameterNameTable* apNodes[kMaxShaderParameterEntries + 1];
    std::uint32_t nNodes = 0;
    for (const ShaderParameterNameTable* pNode = pBlock->m_pNameTable; pNode && nNodes < std::size(apNodes);
         pNode = pNode->m_pNext)
        apNodes[nNodes++] = pNode;
    for (std::uint32_t i = 0; i < pBlock->m_nEntryCount; ++i) {
        ShaderParameterEntry& entry = pBlock->Entry(i);
        std::memset(&entry, 0, sizeof(entry));
        std::fill(std::begin(entry.m_anCompactIndex), std::end(entry.m_anCompactIndex), std::int16_t{-1});
    }
    while (nNodes) {
        const ShaderParameterNameTable* pNode = apNodes[--nNodes];
        for (std::uint32_t i = 0; i < pNode->m_nCount; ++i) {
            const ShaderParameterDescriptor& desc = pNode->m_pDescriptors[i];
            ShaderParameterEntry& entry = pBlock->Entry(pNode->m_nBaseIndex + i);
            entry.m_nValueType = desc.m_nValueType;
            entry.m_nDataKind = ValueLivesInline(desc.m_nValueType, desc.m_nElementCount)
                                    ? kParameterDataInline
                                    : kParameterDataNone;
            entry.m_nCapacity = desc.m_nElementCount;
            for (std::uint32_t s = 0; s < kParameterStageCount; ++s) {
                if (desc.m_nStageMask & (1u << s))
                    entry.m_anCompactIndex[s] =
                        static_cast<std::int16_t>(pBlock->m_anStageParameterCounts[s]++);
            }
        }
    }
}

template <std::size_t N>
void SetFloats(ShaderParameterBlock* pBlock, std::int32_t nIndex, const float (&values)[N])
{
    ShaderParameterEntry* pEntry = CheckedEntry(pBlock, nIndex);
    if (!pEntry) return;
    if (pEntry->m_nDataKind == kParameterDataInline) {
        bool bSame = true;
        for (std::size_t i = 0; i < N; ++i)
            bSame = bSame && std::bit_cast<float>(pEntry->m_anInline[i]) == values[i];
        if (bSame) return;
    }
    MarkDirty(pBlock, nIndex);
    pEntry->m_nDataKind = kParameterDataInline;
    for (std::size_t i = 0; i < N; ++i) pEntry->m_anInline[i] = std::bit_cast<std::uint32_t>(values[i]);
}

// The copy of an array setter: dirty bit, widened range, elements clipped
// to the capacity.
void WriteArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst, std::uint32_t nCount,
                const void* pSource, std::uint32_t nElementSize)
{
    ShaderParameterEntry* pEntry = CheckedEntry(pBlock, nIndex);
    if (!pEntry || !pSource || !pEntry->m_pData || nFirst >= pEntry->m_nCapacity) return;
    nCount = std::min(nCount, pEntry->m_nCapacity - nFirst);
    if (!nCount) return;
    MarkDirty(pBlock, nIndex);
    WidenDirtyRange(*pEntry, nFirst, nCount);
    std::memcpy(static_cast<std::uint8_t*>(pEntry->m_pData) + std::size_t{nFirst} * nElementSize, pSource,
                std::size_t{nCount} * nElementSize);
}

// The new capacity clips the dirty range.
void ClipDirtyRange(ShaderParameterEntry& entry)
{
    const std::uint32_t nFirst = std::min<std::uint32_t>(entry.m_nFirstDirty, entry.m_nCapacity);
    const std::uint32_t nEnd =
        std::min<std::uint32_t>(entry.m_nFirstDirty + entry.m_nDirtyCount, entry.m_nCapacity);
    entry.m_nFirstDirty = static_cast<std::uint16_t>(nFirst);
    entry.m_nDirtyCount = static_cast<std::uint16_t>(nEnd > nFirst ? nEnd - nFirst : 0);
}

// The entry of an attachment, or null when its values live inline.
ShaderParameterEntry* AttachableEntry(ShaderParameterBlock* pBlock, std::int32_t nIndex)
{
    ShaderParameterEntry* pEntry = CheckedEntry(pBlock, nIndex);
    if (!pEntry) return nullptr;
    const ShaderParameterDescriptor* pDesc = FindParameterDescriptor(pBlock->m_pNameTable, nIndex);
    if (!pDesc) return nullptr;
    const std::int32_t nType = pDesc->m_nValueType;
    const std::uint32_t nCount = pDesc->m_nElementCount;
    if ((nType == kParameterTypeInt || nType == kParameterTypeInt2) && nCount >= 1 && nCount <= 4)
        return nullptr;
    if (nCount == 0 && nType != kParameterTypeMatrix) return nullptr;
    return pEntry;
}

void Detach(ShaderParameterBlock* pBlock, std::int32_t nIndex, ShaderParameterEntry& entry)
{
    entry.m_nDataKind = kParameterDataNone;
    entry.m_pData = nullptr;
    entry.m_nDataSize = 0;
    entry.m_nAttachWord = 0;
    entry.m_nCapacity = FindParameterDescriptor(pBlock->m_pNameTable, nIndex)->m_nElementCount;
    pBlock->m_nDirtyMask &= ~(std::uint64_t{1} << nIndex);
}

bool AttachExternal(ShaderParameterBlock* pBlock, std::int32_t nIndex, void* pData, std::uint32_t nBytes,
                    std::uint16_t nKind)
{
    ShaderParameterEntry* pEntry = AttachableEntry(pBlock, nIndex);
    if (!pEntry) return false;
    if (!pData || !nBytes) {
        Detach(pBlock, nIndex, *pEntry);
        return true;
    }
    pEntry->m_pData = pData;
    pEntry->m_nDataKind = nKind;
    pEntry->m_nDataSize = nBytes;
    pEntry->m_nAttachWord = 0;
    if (pEntry->m_nCapacity == 0) return true; // a single matrix
    const std::uint32_t nElementSize = ParameterElementSize(pEntry->m_nValueType);
    pEntry->m_nCapacity =
        static_cast<std::uint16_t>(nElementSize ? std::min<std::uint32_t>(nBytes / nElementSize, 0xFFFF) : 0);
    ClipDirtyRange(*pEntry);
    return true;
}

} // namespace

std::uint32_t ParameterElementSize(std::int32_t nValueType)
{
    switch (nValueType) {
    case kParameterTypeFloat:
        return 4;
    case kParameterTypeFloat2:
        return 8;
    case kParameterTypeFloat3:
        return 12;
    case kParameterTypeFloat4:
        return 16;
    case kParameterTypeInt:
    case kParameterTypeInt2:
        return 4;
    case kParameterTypeMatrix:
        return 64;
    default:
        return 0;
    }
}

std::uint32_t CountChainEntries(const ShaderParameterNameTable* pHead)
{
    return pHead ? pHead->m_nBaseIndex + pHead->m_nCount : 0;
}

std::size_t ShaderParameterBlockSize(const ShaderParameterNameTable* pHead)
{
    return sizeof(ShaderParameterBlock) +
           std::size_t{CountChainEntries(pHead)} * sizeof(ShaderParameterEntry);
}

std::size_t ListedShaderParameterBlockSize(const ShaderParameterNameTable* pHead)
{
    return ShaderParameterBlockSize(pHead) + offsetof(ListedShaderParameterBlock, m_block);
}

ShaderParameterBlock* CreateShaderParameterBlock(IMemoryAllocator* pAllocator,
                                                 const ShaderParameterNameTable* pHead,
                                                 std::size_t nExtraBytes)
{
    if (!ChainIsSound(pHead)) return nullptr;
    if (!pAllocator) {
        EngineContext* pContext = GetEngineContext();
        pAllocator = pContext ? pContext->GetAllocator() : nullptr;
        if (!pAllocator) return nullptr;
    }
    void* pMemory = pAllocator->AllocateAligned(ShaderParameterBlockSize(pHead) + nExtraBytes,
                                                alignof(ShaderParameterBlock), &kParameterBlockTag);
    if (!pMemory) return nullptr;
    auto* pBlock = static_cast<ShaderParameterBlock*>(pMemory);
    InitShaderParameterBlock(pBlock, pHead);
    pBlock->m_pAllocator = pAllocator;
    return pBlock;
}

void ReleaseShaderParameterBlock(ShaderParameterBlock* pBlock)
{
    if (!pBlock || !pBlock->m_nRefCount || --pBlock->m_nRefCount) return;
    if (pBlock->m_pAllocator) pBlock->m_pAllocator->Free(pBlock);
}

bool InitShaderParameterBlock(ShaderParameterBlock* pBlock, const ShaderParameterNameTable* pHead)
{
    if (!pBlock || !ChainIsSound(pHead)) return false;
    new (pBlock) ShaderParameterBlock{};
    pBlock->m_pNameTable = pHead;
    pBlock->m_nRefCount = 1;
    pBlock->m_nEntryCount = CountChainEntries(pHead);
    InitEntries(pBlock);
    return true;
}

bool InitListedShaderParameterBlock(ListedShaderParameterBlock* pListed,
                                    const ShaderParameterNameTable* pHead)
{
    if (!pListed || !ChainIsSound(pHead)) return false;
    pListed->m_nListedMask = 0;
    pListed->m_nListedCount = 0;
    std::memset(pListed->m_anListed, 0, sizeof(pListed->m_anListed));
    return InitShaderParameterBlock(&pListed->m_block, pHead);
}

std::int32_t FindNameInTableChainPacked(const ShaderParameterNameTable* pHead, const char* pszName)
{
    if (!pszName) return -1;
    for (const ShaderParameterNameTable* pNode = pHead; pNode; pNode = pNode->m_pNext) {
        for (std::uint32_t i = 0; i < pNode->m_nCount; ++i) {
            const char* pszCandidate = pNode->m_pDescriptors[i].m_pszName;
            if (pszCandidate && std::strcmp(pszCandidate, pszName) == 0)
                return static_cast<std::int32_t>((pNode->m_nBaseIndex + i) | i << 8);
        }
    }
    return -1;
}

std::int32_t FindNameInTableChain(const ShaderParameterNameTable* pHead, const char* pszName)
{
    const std::int32_t nPacked = FindNameInTableChainPacked(pHead, pszName);
    return nPacked < 0 ? -1 : nPacked & 0xFF;
}

const ShaderParameterDescriptor* FindParameterDescriptor(const ShaderParameterNameTable* pHead,
                                                         std::int32_t nIndex)
{
    if (nIndex < 0) return nullptr;
    const auto nAt = static_cast<std::uint32_t>(nIndex);
    for (const ShaderParameterNameTable* pNode = pHead; pNode; pNode = pNode->m_pNext) {
        if (pNode->m_nBaseIndex > nAt) continue;
        return nAt - pNode->m_nBaseIndex < pNode->m_nCount ? &pNode->m_pDescriptors[nAt - pNode->m_nBaseIndex]
                                                           : nullptr;
    }
    return nullptr;
}

std::int32_t FindNameInTableChainWithHint(const ShaderParameterBlock* pBlock, std::uint32_t nHint,
                                          const char* pszName)
{
    if (!pBlock || !pszName) return -1;
    const ShaderParameterNameTable* pHead = pBlock->m_pNameTable;
    const std::uint32_t nHintIndex = nHint & 0xFF;
    const std::uint32_t nHintNodeIndex = nHint >> 8 & 0x3F;
    for (const ShaderParameterNameTable* pNode = pHead; pNode; pNode = pNode->m_pNext) {
        if (pNode->m_nBaseIndex > nHintIndex) continue;
        const std::uint32_t i = nHintIndex - pNode->m_nBaseIndex;
        if (i < pNode->m_nCount && pNode->m_pDescriptors[i].m_pszName &&
            std::strcmp(pNode->m_pDescriptors[i].m_pszName, pszName) == 0)
            return static_cast<std::int32_t>(nHintIndex | i << 8);
        break;
    }
    for (const ShaderParameterNameTable* pNode = pHead; pNode; pNode = pNode->m_pNext) {
        if (nHintNodeIndex < pNode->m_nCount && pNode->m_pDescriptors[nHintNodeIndex].m_pszName &&
            std::strcmp(pNode->m_pDescriptors[nHintNodeIndex].m_pszName, pszName) == 0)
            return static_cast<std::int32_t>((pNode->m_nBaseIndex + nHintNodeIndex) | nHintNodeIndex << 8);
    }
    return FindNameInTableChainPacked(pHead, pszName);
}

void SetFloatConstant(ShaderParameterBlock* pBlock, std::int32_t nIndex, float x)
{
    SetFloats(pBlock, nIndex, {x});
}

void SetVector2Constant(ShaderParameterBlock* pBlock, std::int32_t nIndex, float x, float y)
{
    SetFloats(pBlock, nIndex, {x, y});
}

void SetVector3Constant(ShaderParameterBlock* pBlock, std::int32_t nIndex, float x, float y, float z)
{
    SetFloats(pBlock, nIndex, {x, y, z});
}

void SetVectorConstant(ShaderParameterBlock* pBlock, std::int32_t nIndex, float x, float y, float z, float w)
{
    SetFloats(pBlock, nIndex, {x, y, z, w});
}

void SetIntConstant(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nValue)
{
    ShaderParameterEntry* pEntry = CheckedEntry(pBlock, nIndex);
    if (!pEntry) return;
    if (pEntry->m_nDataKind == kParameterDataInline && pEntry->m_anInline[0] == nValue) return;
    MarkDirty(pBlock, nIndex);
    pEntry->m_nDataKind = kParameterDataInline;
    pEntry->m_anInline[0] = nValue;
}

void SetMatrixConstant(ShaderParameterBlock* pBlock, std::int32_t nIndex, const float* pMatrix)
{
    ShaderParameterEntry* pEntry = CheckedEntry(pBlock, nIndex);
    if (!pEntry || !pEntry->m_pData || !pMatrix) return;
    auto* pStored = static_cast<float*>(pEntry->m_pData);
    if (AreFloatParametersEqual(pStored, pMatrix)) return;
    MarkDirty(pBlock, nIndex);
    std::memcpy(pStored, pMatrix, 64);
}

void SetFloatConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                           std::uint32_t nCount, const float* pSource)
{
    WriteArray(pBlock, nIndex, nFirst, nCount, pSource, 4);
}

void SetVector2ConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                             std::uint32_t nCount, const float* pSource)
{
    WriteArray(pBlock, nIndex, nFirst, nCount, pSource, 8);
}

void SetVector3ConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                             std::uint32_t nCount, const float* pSource)
{
    WriteArray(pBlock, nIndex, nFirst, nCount, pSource, 12);
}

void SetVectorConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                            std::uint32_t nCount, const float* pSource)
{
    WriteArray(pBlock, nIndex, nFirst, nCount, pSource, 16);
}

void SetMatrixConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                            std::uint32_t nCount, const float* pSource)
{
    WriteArray(pBlock, nIndex, nFirst, nCount, pSource, 64);
}

void SetConstantArrayRange(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                           std::uint32_t nCount, const std::uint32_t* pSource)
{
    ShaderParameterEntry* pEntry = CheckedEntry(pBlock, nIndex);
    if (!pEntry || !pSource) return;
    if (pEntry->m_nCapacity > 4) {
        WriteArray(pBlock, nIndex, nFirst, nCount, pSource, 4);
        return;
    }
    // Up to four values live inline; only a change marks the entry.
    if (nFirst >= 4) return;
    nCount = std::min(nCount, 4 - nFirst);
    pEntry->m_nDataKind = kParameterDataInline;
    bool bChanged = false;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        bChanged = bChanged || pEntry->m_anInline[nFirst + i] != pSource[i];
        pEntry->m_anInline[nFirst + i] = pSource[i];
    }
    if (!bChanged) return;
    MarkDirty(pBlock, nIndex);
    WidenDirtyRange(*pEntry, nFirst, nCount);
}

void WriteShaderConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::int32_t nValueType,
                              std::uint32_t nCount, const void* pSource)
{
    const auto* pFloats = static_cast<const float*>(pSource);
    switch (nValueType) {
    case kParameterTypeFloat:
        SetFloatConstantArray(pBlock, nIndex, 0, nCount, pFloats);
        break;
    case kParameterTypeFloat2:
        SetVector2ConstantArray(pBlock, nIndex, 0, nCount, pFloats);
        break;
    case kParameterTypeFloat3:
        SetVector3ConstantArray(pBlock, nIndex, 0, nCount, pFloats);
        break;
    case kParameterTypeFloat4:
        SetVectorConstantArray(pBlock, nIndex, 0, nCount, pFloats);
        break;
    case kParameterTypeInt:
    case kParameterTypeInt2:
        SetConstantArrayRange(pBlock, nIndex, 0, nCount, static_cast<const std::uint32_t*>(pSource));
        break;
    case kParameterTypeMatrix:
        SetMatrixConstantArray(pBlock, nIndex, 0, nCount, pFloats);
        break;
    default:
        break;
    }
}

void SetShaderParameterValue(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::int32_t nValueType,
                             const void* pValue)
{
    if (!pValue) return;
    const auto* f = static_cast<const float*>(pValue);
    switch (nValueType) {
    case kParameterTypeFloat:
        SetFloatConstant(pBlock, nIndex, f[0]);
        break;
    case kParameterTypeFloat2:
        SetVector2Constant(pBlock, nIndex, f[0], f[1]);
        break;
    case kParameterTypeFloat3:
        SetVector3Constant(pBlock, nIndex, f[0], f[1], f[2]);
        break;
    case kParameterTypeFloat4:
        SetVectorConstant(pBlock, nIndex, f[0], f[1], f[2], f[3]);
        break;
    case kParameterTypeInt:
    case kParameterTypeInt2:
        SetIntConstant(pBlock, nIndex, *static_cast<const std::uint32_t*>(pValue));
        break;
    case kParameterTypeMatrix:
        SetMatrixConstant(pBlock, nIndex, f);
        break;
    default:
        break;
    }
}

// pending: rows of resource types (textures, buffers) bind the resource
// given through the device; until the device's resource binding of option
// rows is built such rows are left alone.
void BindShaderResourceParameter(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t,
                                 const void* pData, CGraphicsDevice*)
{
    if (!pBlock || !pData) return;
    const ShaderParameterDescriptor* const pDescriptor = FindParameterDescriptor(pBlock->m_pNameTable, nIndex);
    if (!pDescriptor) return;
    SetShaderParameterValue(pBlock, nIndex, pDescriptor->m_nValueType, pData);
}

bool AttachParameterDataKind4(ShaderParameterBlock* pBlock, std::int32_t nIndex, void* pData,
                              std::uint32_t nBytes)
{
    return AttachExternal(pBlock, nIndex, pData, nBytes, kParameterDataExternal4);
}

bool AttachParameterDataKind2(ShaderParameterBlock* pBlock, std::int32_t nIndex, void* pData,
                              std::uint32_t nBytes)
{
    return AttachExternal(pBlock, nIndex, pData, nBytes, kParameterDataExternal2);
}

bool AttachParameterDataBlock(ShaderParameterBlock* pBlock, std::int32_t nIndex,
                              ParameterDataBlockHeader* pHeader)
{
    ShaderParameterEntry* pEntry = AttachableEntry(pBlock, nIndex);
    if (!pEntry) return false;
    if (!pHeader) {
        Detach(pBlock, nIndex, *pEntry);
        return true;
    }
    auto* pBytes = reinterpret_cast<std::uint8_t*>(pHeader);
    pEntry->m_pData = pBytes + sizeof(ParameterDataBlockHeader) +
                      std::size_t{pHeader->m_nCurrentChunk} * pHeader->m_nChunkSize;
    pEntry->m_nDataKind = kParameterDataBlock;
    // The back-offset from the data to its header, modulo 2^32.
    pEntry->m_nDataSize = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pHeader) -
                                                     reinterpret_cast<std::uintptr_t>(pEntry->m_pData));
    pEntry->m_nAttachWord = 0;
    if (pEntry->m_nCapacity != 0) {
        const std::uint32_t nElementSize = ParameterElementSize(pEntry->m_nValueType);
        pEntry->m_nCapacity = static_cast<std::uint16_t>(
            nElementSize ? std::min<std::uint32_t>(pHeader->m_nChunkSize / nElementSize, 0xFFFF) : 0);
        ClipDirtyRange(*pEntry);
    }
    return true;
}

bool AreFloatParametersEqual(const float* pA, const float* pB)
{
    for (int i = 0; i < 16; ++i) {
        if (!(pA[i] == pB[i])) return false;
    }
    return true;
}

void MarkAllParameterDataDirty(ShaderParameterBlock* pBlock)
{
    if (!pBlock) return;
    for (std::uint32_t i = 0; i < pBlock->m_nEntryCount; ++i) {
        ShaderParameterEntry& entry = pBlock->Entry(i);
        if (entry.m_nDataKind == kParameterDataNone) continue;
        pBlock->m_nDirtyMask |= std::uint64_t{1} << i;
        entry.m_nFirstDirty = 0;
        entry.m_nDirtyCount =
            std::min<std::uint16_t>(entry.m_nCapacity, std::max(entry.m_anBoundCount[kParameterStageVertex],
                                                                entry.m_anBoundCount[kParameterStagePixel]));
    }
}

} // namespace vexa
