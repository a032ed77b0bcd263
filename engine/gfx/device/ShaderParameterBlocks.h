#pragma once
// Shader parameter blocks: the CPU-side values of a set of named shader
// constants (floats, vectors, integers, matrices and arrays of them) with
// what their upload needs: which entries changed (a 64-bit dirty mask and a
// 16-bit dirty element range per entry) and where each entry lives in each
// of the six shader stages. Shaders, materials, views and features own such
// blocks; the names come from static name tables. Binding a block to
// compiled programs and uploading it as display-list commands is
// ShaderParameterBinding.h.
//
// Stage order and bit numbering of everything here and in the binding:
// 0 vertex, 1 pixel, 2 hull, 3 domain, 4 geometry, 5 compute.
//
// Locations are packed constant locations (ShaderObjects.h: slot in bits
// 28-31, element count in bits 16-27, byte offset in bits 0-15); 0 means
// not bound.
//
// Setters are called per draw for many parameters: single values compare
// before storing so that an unchanged value costs no upload (a NaN never
// compares equal, so it is dirty every time). Setters ignore an entry index
// outside the block (engine code passes name-lookup results, -1 for unknown
// names) and array writes outside the entry's capacity.
//
// Blocks belong to the recording thread; nothing here locks.

#include <cstddef>
#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class IMemoryAllocator;

inline constexpr std::uint32_t kParameterStageVertex = 0;
inline constexpr std::uint32_t kParameterStagePixel = 1;
inline constexpr std::uint32_t kParameterStageHull = 2;
inline constexpr std::uint32_t kParameterStageDomain = 3;
inline constexpr std::uint32_t kParameterStageGeometry = 4;
inline constexpr std::uint32_t kParameterStageCompute = 5;
inline constexpr std::uint32_t kParameterStageCount = 6;

// The masks of a block cover entries 0-63; longer chains are refused.
inline constexpr std::uint32_t kMaxShaderParameterEntries = 64;
inline constexpr std::uint32_t kMaxListedShaderParameters = 52;

// Value types. 5 and 6 are handled identically; a type outside 1-7 has no
// constant data and is never uploaded.
inline constexpr std::int32_t kParameterTypeNone = 0;
inline constexpr std::int32_t kParameterTypeFloat = 1;
inline constexpr std::int32_t kParameterTypeFloat2 = 2;
inline constexpr std::int32_t kParameterTypeFloat3 = 3;
inline constexpr std::int32_t kParameterTypeFloat4 = 4;
inline constexpr std::int32_t kParameterTypeInt = 5;
inline constexpr std::int32_t kParameterTypeInt2 = 6;
inline constexpr std::int32_t kParameterTypeMatrix = 7;

// Data kinds of an entry.
inline constexpr std::uint16_t kParameterDataNone = 0;
inline constexpr std::uint16_t kParameterDataInline = 1;
inline constexpr std::uint16_t kParameterDataExternal2 = 2;
inline constexpr std::uint16_t kParameterDataBlock = 3;
inline constexpr std::uint16_t kParameterDataExternal4 = 4;

// Bytes of one element of a value type; 0 for types without data.
std::uint32_t ParameterElementSize(std::int32_t nValueType);

struct ShaderParameterDescriptor {
    const char* m_pszName = nullptr;
    std::uint8_t m_nStageMask = 0; // one bit per stage
    std::int8_t m_nValueType = 0;
    std::uint16_t m_nElementCount = 0; // 0 for a single value
    std::uint32_t m_nUnused = 0;
};

// One node of a name table chain. The head holds the highest indexes: every
// node's base index is above the next node's, and a block made from the
// chain has head base + head count entries. Nodes are shared static data.
struct ShaderParameterNameTable {
    const ShaderParameterNameTable* m_pNext = nullptr;
    std::uint32_t m_nBaseIndex = 0;
    std::uint32_t m_nCount = 0;
    const ShaderParameterDescriptor* m_pDescriptors = nullptr;
};

struct ShaderParameterEntry {
    // Per stage, in stage order.
    std::uint32_t m_anArrayLocation[kParameterStageCount];
    std::uint32_t m_anRegisterLocation[kParameterStageCount];
    std::uint16_t m_anBoundCount[kParameterStageCount];  // elements the bound program uses
    std::int16_t m_anCompactIndex[kParameterStageCount]; // position among the stage's parameters, -1 unused
    std::int16_t m_nValueType;
    std::uint16_t m_nDataKind;
    std::uint16_t m_nCapacity; // elements the entry's data holds
    std::uint16_t m_nFirstDirty;
    std::uint16_t m_nDirtyCount;
    // Bit 0 hull, 1 domain, 2 geometry, 3 compute: set while that stage has
    // the entry bound.
    std::uint16_t m_nStageFlags;
    // The inline value (up to four 32-bit values; floats by their bits).
    std::uint32_t m_anInline[4];
    // External data (kinds 2, 3 and 4): the data, and the size in bytes
    // (kinds 2 and 4) or the back-offset to the data block's header (kind 3).
    void* m_pData;
    std::uint32_t m_nDataSize;
    std::uint64_t m_nAttachWord; // cleared whenever data is attached or detached
};

// Stage flag bit of hull, domain, geometry and compute; 0 for vertex, pixel.
constexpr std::uint16_t ParameterStageFlag(std::uint32_t nStage)
{
    return nStage >= kParameterStageHull ? static_cast<std::uint16_t>(1u << (nStage - kParameterStageHull))
                                         : 0;
}

// The block header; its entries follow it in the same memory.
struct alignas(16) ShaderParameterBlock {
    std::uint64_t m_nDirtyMask;                                 // bit i: entry i has values to upload
    std::uint64_t m_nActiveMask;                                // bit i: entry i is bound in some stage
    std::uint64_t m_anBoundProgramTables[kParameterStageCount]; // identity of the table last bound
    const ShaderParameterNameTable* m_pNameTable;
    IMemoryAllocator* m_pAllocator; // null for a block initialised in place
    std::uint32_t m_nRefCount;
    std::uint32_t m_nEntryCount;
    std::uint32_t m_anStageParameterCounts[kParameterStageCount];

    ShaderParameterEntry* Entries() { return reinterpret_cast<ShaderParameterEntry*>(this + 1); }
    const ShaderParameterEntry* Entries() const
    {
        return reinterpret_cast<const ShaderParameterEntry*>(this + 1);
    }
    ShaderParameterEntry& Entry(std::uint32_t i) { return Entries()[i]; }
    const ShaderParameterEntry& Entry(std::uint32_t i) const { return Entries()[i]; }
};

// A block preceded by the listed prefix (shader program owners): the
// listed mask, the listed count and up to 52 entry indexes in ascending
// order. Only the listed operations of the binding read the prefix.
struct alignas(16) ListedShaderParameterBlock {
    std::uint64_t m_nListedMask;
    std::uint32_t m_nListedCount;
    std::uint8_t m_anListed[kMaxListedShaderParameters];
    ShaderParameterBlock m_block; // its entries follow
};
static_assert(sizeof(ListedShaderParameterBlock) == 64 + sizeof(ShaderParameterBlock));

// Entries of a chain (head base + head count), or 0 for no chain.
std::uint32_t CountChainEntries(const ShaderParameterNameTable* pHead);
// Bytes a block of the chain takes in place (header and entries), and the
// same for a listed block.
std::size_t ShaderParameterBlockSize(const ShaderParameterNameTable* pHead);
std::size_t ListedShaderParameterBlockSize(const ShaderParameterNameTable* pHead);

// ---- Creation -------------------------------------------------------------
// Allocates header + entries + nExtraBytes from the allocator (the engine
// context's when none is given) and initialises it; null when there is no
// allocator, the chain is malformed or longer than 64 entries, or the
// allocation fails.
ShaderParameterBlock* CreateShaderParameterBlock(IMemoryAllocator* pAllocator,
                                                 const ShaderParameterNameTable* pHead,
                                                 std::size_t nExtraBytes);
// Drops one reference; the last one frees a created block through its
// allocator (a block initialised in place is left to its owner).
void ReleaseShaderParameterBlock(ShaderParameterBlock* pBlock);
// Initialises a block in memory of ShaderParameterBlockSize bytes; false
// (nothing written) for a malformed chain or one longer than 64 entries.
// A malformed chain: a node whose base is not above the next node's, or
// whose names overlap the next node's indexes.
bool InitShaderParameterBlock(ShaderParameterBlock* pBlock, const ShaderParameterNameTable* pHead);
// Clears the listed prefix, then initialises the block behind it.
bool InitListedShaderParameterBlock(ListedShaderParameterBlock* pListed,
                                    const ShaderParameterNameTable* pHead);

// ---- Lookups ----------------------------------------------------------------
// Block index of the first descriptor in chain order named pszName; -1 when
// absent.
std::int32_t FindNameInTableChain(const ShaderParameterNameTable* pHead, const char* pszName);
// The same, as block index | (index within its node) << 8.
std::int32_t FindNameInTableChainPacked(const ShaderParameterNameTable* pHead, const char* pszName);
// nHint: bits 0-7 a block index, bits 8-13 an index within a node. Tries the
// hinted block index, then the hinted node index in every node, then the
// full search; the packed form, or -1.
std::int32_t FindNameInTableChainWithHint(const ShaderParameterBlock* pBlock, std::uint32_t nHint,
                                          const char* pszName);
// The descriptor of a block index, or null.
const ShaderParameterDescriptor* FindParameterDescriptor(const ShaderParameterNameTable* pHead,
                                                         std::int32_t nIndex);

// ---- Setters ----------------------------------------------------------------
void SetFloatConstant(ShaderParameterBlock* pBlock, std::int32_t nIndex, float x);
void SetVector2Constant(ShaderParameterBlock* pBlock, std::int32_t nIndex, float x, float y);
void SetVector3Constant(ShaderParameterBlock* pBlock, std::int32_t nIndex, float x, float y, float z);
void SetVectorConstant(ShaderParameterBlock* pBlock, std::int32_t nIndex, float x, float y, float z, float w);
void SetIntConstant(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nValue);
// The entry's data must already hold 64 bytes; an entry without data is
// left alone.
void SetMatrixConstant(ShaderParameterBlock* pBlock, std::int32_t nIndex, const float* pMatrix);

// Array setters: mark dirty, widen the dirty range and copy without
// comparing. Elements past the entry's capacity are not written.
void SetFloatConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                           std::uint32_t nCount, const float* pSource);
void SetVector2ConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                             std::uint32_t nCount, const float* pSource);
void SetVector3ConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                             std::uint32_t nCount, const float* pSource);
void SetVectorConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                            std::uint32_t nCount, const float* pSource);
void SetMatrixConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                            std::uint32_t nCount, const float* pSource);
// Integer arrays: up to 4 elements live inline and mark dirty only on a
// change; longer ones are external data and always mark dirty.
void SetConstantArrayRange(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                           std::uint32_t nCount, const std::uint32_t* pSource);
// Elements 0 to nCount - 1 through the array setter of the type.
void WriteShaderConstantArray(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::int32_t nValueType,
                              std::uint32_t nCount, const void* pSource);
// One value through the single setter of the type.
void SetShaderParameterValue(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::int32_t nValueType,
                             const void* pValue);
// Sets a single row of a shader's option block: a float to float4, integer
// or matrix value through the setter of the row's type.
void BindShaderResourceParameter(ShaderParameterBlock* pBlock, std::int32_t nIndex, std::uint32_t nFirst,
                                 const void* pData, CGraphicsDevice* pDevice);

// ---- Data attachment ----------------------------------------------------------
// Attach external data (data and a non-zero size) or detach (null data or
// size 0). Refused with false, changing nothing, for entries whose values
// live inline (single values other than matrices, integer arrays of up to 4
// elements) and for an index outside the block.
bool AttachParameterDataKind4(ShaderParameterBlock* pBlock, std::int32_t nIndex, void* pData,
                              std::uint32_t nBytes);
bool AttachParameterDataKind2(ShaderParameterBlock* pBlock, std::int32_t nIndex, void* pData,
                              std::uint32_t nBytes);

// The header of a chunked data block (kind 3); the chunks follow it.
struct ParameterDataBlockHeader {
    std::uint32_t m_nChunkSize; // bytes
    std::uint32_t m_nUnused0;
    std::uint32_t m_nCurrentChunk;
    std::uint32_t m_nUnused1;
};
// Attach (header given) or detach a data block; the data is the current
// chunk. Refused as above.
bool AttachParameterDataBlock(ShaderParameterBlock* pBlock, std::int32_t nIndex,
                              ParameterDataBlockHeader* pHeader);

// True when the 16 floats compare equal pairwise (a NaN never does).
bool AreFloatParametersEqual(const float* pA, const float* pB);
// Marks every entry holding data dirty over its whole bound range.
void MarkAllParameterDataDirty(ShaderParameterBlock* pBlock);

} // namespace vexa
