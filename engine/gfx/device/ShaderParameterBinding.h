#pragma once
// Shader parameter binding and upload. A parameter block knows its
// parameters by name; compiled programs know their constants by location.
// Binding writes, per stage, where each parameter lives in the bound
// program and how many elements the program uses, and marks what must be
// (re)sent; the upload turns every dirty entry into display-list constant
// commands 56-67.
//
// Each entry has per stage an array location and a register location. A
// stage uses the array form when the array location is set, else the
// register form when the register location is set.
//
// Command words (one 32-bit word each; k: 0 vertex, 1 pixel, 2 geometry,
// 3 hull, 4 domain, 5 compute):
//   single value  [56 + k | word count << 16][location][words...]
//   array         [62 + k | element bytes << 16][location][first | count << 16][elements...]
// The array form sends a value as it is stored (a float3 is 3 words); the
// register form sends whole 16-byte registers (a float3 is x, y, z, 0).
//
// The emitters write at a word cursor and never past its end: a command
// that does not fit is dropped, the cursor is marked overflowed and the
// entry keeps its dirty range, so that a later upload sends it again.
// Element reads are clipped to the data the entry holds.
//
// Recording thread only.

#include "engine/gfx/device/ShaderParameterBlocks.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace vexa {

class CGraphicsDevice;
class ShaderProgramObject;

inline constexpr std::uint32_t kCommandSetVertexConstant = 56;
inline constexpr std::uint32_t kCommandSetVertexConstantArray = 62;

// The display-list stage number (vertex, pixel, geometry, hull, domain,
// compute) of a parameter stage (vertex, pixel, hull, domain, geometry,
// compute).
constexpr std::uint32_t CommandStageOfParameterStage(std::uint32_t nStage)
{
    constexpr std::uint32_t kMap[kParameterStageCount] = {0, 1, 3, 4, 2, 5};
    return kMap[nStage];
}

// Where the emitters write.
struct ParameterCommandCursor {
    std::uint32_t* m_pNext = nullptr;
    std::uint32_t* m_pEnd = nullptr;
    bool m_bOverflowed = false;
    // Called when fewer than nWords are left: may make room (the display
    // list's cursor flushes its segment, wrapping the buffer) and move
    // m_pNext and m_pEnd. Null: a plain buffer that only overflows.
    bool (*m_pfnMakeRoom)(ParameterCommandCursor* pCursor, std::uint32_t nWords) = nullptr;
    void* m_pOwner = nullptr;

    static ParameterCommandCursor Over(std::span<std::uint32_t> words)
    {
        return {words.data(), words.data() + words.size(), false};
    }
    // Room for nWords at m_pNext; marks the cursor overflowed when there is
    // none and none can be made.
    bool Room(std::size_t nWords)
    {
        if (m_bOverflowed) return false;
        if (static_cast<std::size_t>(m_pEnd - m_pNext) >= nWords) return true;
        if (m_pfnMakeRoom && nWords <= 0xFFFFFFFFu && m_pfnMakeRoom(this, static_cast<std::uint32_t>(nWords)) &&
            static_cast<std::size_t>(m_pEnd - m_pNext) >= nWords)
            return true;
        m_bOverflowed = true;
        return false;
    }
};

// ---- Program register tables ----------------------------------------------
struct ProgramRegisterRecord {
    std::uint32_t m_nArrayLocation = 0;    // the location as the program reports it
    std::uint32_t m_nRegisterLocation = 0; // same slot and offset, element count 1
    std::uint32_t m_nElementCount = 0;
};

// The registers of one program for the parameters of blocks, one record per
// parameter the stage uses, in block order. The record of a parameter is at
// base + its compact index (the base a caller passes is the record count
// before its block's records were appended).
struct ProgramRegisterTable {
    std::uint64_t m_nIdentity = 0; // the program it describes; 0 none
    std::uint32_t m_nCapacity = 0; // records the table may hold
    std::vector<ProgramRegisterRecord> m_records;

    std::uint32_t RecordCount() const { return static_cast<std::uint32_t>(m_records.size()); }
};

using ConstantLocationLookup = std::function<std::uint32_t(std::string_view)>;

// Appends the records of the block's parameters that the stage uses, in
// block order, from the lookup; false (table unchanged) when they do not fit.
// Only the entries of nEntryMask are taken (bit i: entry i).
bool AppendProgramRegisterRecords(ProgramRegisterTable* pTable, const ShaderParameterBlock& block,
                                  std::uint32_t nStage, const ConstantLocationLookup& lookup,
                                  std::uint64_t nEntryMask = ~std::uint64_t{0});
// The same from a program's named constants.
bool AppendProgramRegisterRecords(ProgramRegisterTable* pTable, const ShaderParameterBlock& block,
                                  std::uint32_t nStage, const ShaderProgramObject& program,
                                  std::uint64_t nEntryMask = ~std::uint64_t{0});

// ---- Register bitset --------------------------------------------------------
// One bit per 16-byte register (a location's byte offset / 16); register r
// is bit r mod 64 of word r / 64. Registers past the set do not fit: a test
// that reaches them answers true and marking them does nothing.
struct RegisterBitSet {
    std::uint64_t m_anWords[64] = {};
};
bool TestBitRange(const RegisterBitSet& bits, std::uint32_t nLocation, std::uint32_t nCount);
void SetBitRange(RegisterBitSet* pBits, std::uint32_t nLocation, std::uint32_t nCount);

// ---- Stage register maps ----------------------------------------------------
inline constexpr std::uint16_t kStageRegisterMapSkip = 0x8000;

struct StageRegisterMapRecord {
    std::uint32_t m_nLocation = 0;
    std::uint16_t m_nElementCount = 0;
    std::uint16_t m_nUnused = 0;
};

// Six record counts in stage order (bit 15: the stage is skipped), then the
// records grouped by stage in stage order.
struct StageRegisterMap {
    std::uint16_t m_anCounts[kParameterStageCount] = {};
    std::span<const StageRegisterMapRecord> m_records;
};

// ---- Listed blocks ------------------------------------------------------------
// Rebuilds the list and the per-stage compact indexes for the entries in
// nMask (entries past the block or past 52 listed are left out).
void SetListedParameterMask(ListedShaderParameterBlock* pListed, std::uint64_t nMask);

// ---- Array binding ------------------------------------------------------------
// One stage: locations from the table's records base + compact index + 1;
// a null table (or one without records past base) unbinds the stage.
void BindParameterLocations(ShaderParameterBlock* pBlock, std::uint32_t nStage,
                            const ProgramRegisterTable* pTable, std::uint32_t nBase, bool bForce);
void BindParameterLocationsListed(ListedShaderParameterBlock* pListed, std::uint32_t nStage,
                                  const ProgramRegisterTable* pTable, std::uint32_t nBase, bool bForce);

void BindVertexParameterLocations(ShaderParameterBlock* pBlock, const ProgramRegisterTable* pTable,
                                  std::uint32_t nBase, bool bForce);
void BindPixelParameterLocations(ShaderParameterBlock* pBlock, const ProgramRegisterTable* pTable,
                                 std::uint32_t nBase, bool bForce);
void BindHullParameterLocations(ShaderParameterBlock* pBlock, const ProgramRegisterTable* pTable,
                                std::uint32_t nBase, bool bForce);
void BindDomainParameterLocations(ShaderParameterBlock* pBlock, const ProgramRegisterTable* pTable,
                                  std::uint32_t nBase, bool bForce);
void BindGeometryParameterLocations(ShaderParameterBlock* pBlock, const ProgramRegisterTable* pTable,
                                    std::uint32_t nBase, bool bForce);
void BindComputeParameterLocations(ShaderParameterBlock* pBlock, const ProgramRegisterTable* pTable,
                                   std::uint32_t nBase, bool bForce);
void BindVertexParameterLocationsListed(ListedShaderParameterBlock* pListed,
                                        const ProgramRegisterTable* pTable, std::uint32_t nBase, bool bForce);
void BindPixelParameterLocationsListed(ListedShaderParameterBlock* pListed,
                                       const ProgramRegisterTable* pTable, std::uint32_t nBase, bool bForce);
void BindHullParameterLocationsListed(ListedShaderParameterBlock* pListed, const ProgramRegisterTable* pTable,
                                      std::uint32_t nBase, bool bForce);
void BindDomainParameterLocationsListed(ListedShaderParameterBlock* pListed,
                                        const ProgramRegisterTable* pTable, std::uint32_t nBase, bool bForce);
void BindGeometryParameterLocationsListed(ListedShaderParameterBlock* pListed,
                                          const ProgramRegisterTable* pTable, std::uint32_t nBase,
                                          bool bForce);
void BindComputeParameterLocationsListed(ListedShaderParameterBlock* pListed,
                                         const ProgramRegisterTable* pTable, std::uint32_t nBase,
                                         bool bForce);

// ---- Register-map binding ---------------------------------------------------------
// All stages at once from a stage register map, each stage starting at its
// start index with its own force flag. Records past the map's end read as
// location 0.
void BindRegisterMap(ShaderParameterBlock* pBlock, const StageRegisterMap& map,
                     const std::uint32_t (&anStartIndexes)[kParameterStageCount],
                     const bool (&abForce)[kParameterStageCount]);
void BindRegisterMapListed(ListedShaderParameterBlock* pListed, const StageRegisterMap& map,
                           const std::uint32_t (&anStartIndexes)[kParameterStageCount],
                           const bool (&abForce)[kParameterStageCount]);

// ---- Register overlap checks --------------------------------------------------------
// -1 when every parameter the stage uses fits in the register form, else the
// index of the first entry that conflicts (the registers of the entries
// before it stay marked).
std::int32_t CheckVertexRegisterOverlap(ShaderParameterBlock* pBlock, const ProgramRegisterTable& table,
                                        std::uint32_t nBase, RegisterBitSet* pBits);
std::int32_t CheckPixelRegisterOverlap(ShaderParameterBlock* pBlock, const ProgramRegisterTable& table,
                                       std::uint32_t nBase, RegisterBitSet* pBits);
std::int32_t CheckVertexRegisterOverlapListed(ListedShaderParameterBlock* pListed,
                                              const ProgramRegisterTable& table, std::uint32_t nBase,
                                              RegisterBitSet* pBits);
std::int32_t CheckPixelRegisterOverlapListed(ListedShaderParameterBlock* pListed,
                                             const ProgramRegisterTable& table, std::uint32_t nBase,
                                             RegisterBitSet* pBits);

// ---- Upload -------------------------------------------------------------------------
// Every entry in nMask (plain: lowest bit first; listed: list order): the
// vertex and pixel stages, then, when the entry has stage flags, hull,
// domain, geometry and compute; then its dirty range is cleared. False when
// the cursor ran out of room (the entries not sent keep their ranges).
bool FlushParameterBlock(ShaderParameterBlock* pBlock, ParameterCommandCursor* pCursor, std::uint64_t nMask);
bool FlushParameterBlockListed(ListedShaderParameterBlock* pListed, ParameterCommandCursor* pCursor,
                               std::uint64_t nMask);
// The same at the device's command cursor.
bool FlushParameterBlock(ShaderParameterBlock* pBlock, CGraphicsDevice* pDevice, std::uint64_t nMask);
bool FlushParameterBlockListed(ListedShaderParameterBlock* pListed, CGraphicsDevice* pDevice,
                               std::uint64_t nMask);
// One stage, array form only.
bool FlushVertexParameters(ShaderParameterBlock* pBlock, ParameterCommandCursor* pCursor,
                           std::uint64_t nMask);
bool FlushPixelParameters(ShaderParameterBlock* pBlock, ParameterCommandCursor* pCursor, std::uint64_t nMask);
bool FlushVertexParametersListed(ListedShaderParameterBlock* pListed, ParameterCommandCursor* pCursor,
                                 std::uint64_t nMask);
bool FlushPixelParametersListed(ListedShaderParameterBlock* pListed, ParameterCommandCursor* pCursor,
                                std::uint64_t nMask);
// Drops the dirty ranges of the entries in nMask without sending.
void ClearParameterDirtyRanges(ShaderParameterBlock* pBlock, std::uint64_t nMask);
void ClearParameterDirtyRangesListed(ListedShaderParameterBlock* pListed, std::uint64_t nMask);

} // namespace vexa
