#pragma once
// Shader options and program selection. An archive holds one program entry
// for every combination of seven option values; an option value is the
// index of a record in its dimension's option table. The shader classes turn
// a requested rendering configuration into option values through one
// best-match search per dimension, and a shader applies the selected entry
// by switching to its binding block and rebuilding its texture-slot names.
//
// Every search walks its table in order and keeps the first record with the
// lowest signed 32-bit score; a score of 0 stops it where the dimension says
// so. An empty table gives -1 with the flag clear. Nothing here fails.

#include "engine/gfx/device/ShaderArchive.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

class CShader;

// Requests and records of the option dimensions (the request of a dimension
// has its record's layout).
struct ShaderOption1 {
    std::uint32_t m_anWords[12] = {}; // e0 flags, e1-e10, one word not used
};
struct ShaderOption3 {
    std::uint32_t m_anWords[4] = {};  // e0 flags, e1, e2, e3
};
struct ShaderOption4 {
    std::uint32_t m_nFlags = 0;
    std::uint32_t m_nValue = 0;
};
struct ShaderOption5 {
    static constexpr std::uint32_t kPairCount = 7;
    std::uint32_t m_nFlags = 0;
    std::uint32_t m_nCount = 0;
    std::uint16_t m_nUnused = 0;
    std::uint16_t m_nTag = 0;
    std::int16_t m_anPairs[kPairCount][2] = {}; // (x, y); a request holds count - 1 of them
};
struct ShaderOption6 {
    std::int8_t m_anBytes[4] = {};    // b0, b1, b2; the fourth not used
};
static_assert(sizeof(ShaderOption1) == 48 && sizeof(ShaderOption3) == 16 && sizeof(ShaderOption4) == 8 &&
              sizeof(ShaderOption5) == 40 && sizeof(ShaderOption6) == 4);

// The option hash: h = h x 27 + c over the name's bytes taken as signed
// 8-bit values, in wrapping 32-bit arithmetic ("a" 97, "Type" 1744706).
std::uint32_t ShaderOptionHash(const char* pszName);

// An option block is 8 bytes not read here, a count, then count pairs
// {name hash, value}. The first pair whose hash is the name's, or null;
// pairs beyond nBlockSize are not read.
const std::uint8_t* FindShaderOption(const std::uint8_t* pBlock, std::size_t nBlockSize, const char* pszName);

// The best-match searches of dimensions 1 to 6: the record index (-1 for an
// empty table) and, through pExact when given, the dimension's flag.
std::int32_t MatchOptionDimension1(const ShaderArchive* pArchive, const ShaderOption1& request, bool* pExact);
std::int32_t MatchOptionDimension2(const ShaderArchive* pArchive, std::uint32_t nRequest, bool* pExact);
std::int32_t MatchOptionDimension3(const ShaderArchive* pArchive, const ShaderOption3& request, bool* pExact);
std::int32_t MatchOptionDimension4(const ShaderArchive* pArchive, const ShaderOption4& request, bool* pExact);
std::int32_t MatchOptionDimension5(const ShaderArchive* pArchive, const ShaderOption5& request, bool* pExact);
std::int32_t MatchOptionDimension6(const ShaderArchive* pArchive, const ShaderOption6& request, bool* pExact);

// The entry index of option values o1-o7 and variant h:
//   h + P x (o7 + C7 x (o6 + C6 x (o5 + C5 x (o4 + C4 x (o3 + C3 x (o2 + C2 x o1))))))
// with P the entries per combination (not raised to 1) and Cd the value
// count of dimension d raised to at least 1. Wrapping 32-bit arithmetic.
std::uint32_t ComputeProgramEntryIndex(const ShaderArchive* pArchive, const std::uint32_t (&anOptions)[7],
                                       std::uint32_t nVariant);
// The address of variant 0 of that combination, or null when the index lies
// past the entry table.
const std::uint8_t* GetShaderProgramEntry(const ShaderArchive* pArchive, const std::uint32_t (&anOptions)[7]);

// Re-selects the shader's entry when its re-select state bit (0x10) is
// set, and clears the bit.
void UpdateShaderProgramSelection(CShader* pShader);
// Switches the shader to the binding block of entry nVariant of the selected
// combination: rebuilds the slot names, starts the binding tables again,
// lets the shader enumerate the block into them and sets state bit 0x100
// (material textures to bind again). An unchanged block, a shader without
// an archive or an entry past the table changes nothing.
void ApplyShaderVariant(CShader* pShader, std::int32_t nVariant);
// Rebuilds the 16 texture-slot names and the slot layout numbers. A change
// of the shadow slot layout sets state bit 0x400 (shadow textures to bind),
// which stays set until the textures are bound; no shadow slots clear it.
void BuildTextureSlotNames(CShader* pShader);

} // namespace vexa
