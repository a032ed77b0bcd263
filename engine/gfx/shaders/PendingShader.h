#pragma once
// pending: the shader object core (`vexa::CShader` and
// `vexa::CStandardShader`: construction and set-up against an archive's
// profile codes, option records and default blocks, program and variant
// switching, feature chains, the parameter sink of the shader classes).
// Until it is built this holds the fields that program selection reads and
// writes, and the standard shader's parameter enumeration over the current
// binding block; the real build keeps the field meanings.

#include <cstdint>
#include <vector>

namespace vexa {

class ShaderArchive;

// Bits of the shader's flags word.
inline constexpr std::uint32_t kShaderFlagRebuildPrograms = 1u << 3;
inline constexpr std::uint32_t kShaderFlagReselect = 1u << 4;
inline constexpr std::uint32_t kShaderFlagParametersEnumerated = 1u << 8;
inline constexpr std::uint32_t kShaderFlagShadowLayoutChanged = 1u << 10;

inline constexpr std::uint32_t kShaderSlotNameCount = 16;

// One parameter the shader reports from its binding block: a record's
// register (the first, or the second when it differs), slot code, value and
// name.
struct ShaderParameterReport {
    std::int16_t m_nRegister = 0;
    std::int16_t m_nSlotCode = 0;
    std::int16_t m_nValue = 0;
    const char* m_pszName = nullptr;
};

class ShaderParameterSink {
public:
    void Reset() { m_reports.clear(); }
    void Add(const ShaderParameterReport& report) { m_reports.push_back(report); }
    const std::vector<ShaderParameterReport>& Reports() const { return m_reports; }

private:
    std::vector<ShaderParameterReport> m_reports;
};

class CShader {
public:
    virtual ~CShader() = default;

    // Reports each record of the current binding block: once for its first
    // register when that is not 0, once more for its second register when
    // that is not 0 and differs from the first.
    virtual void EnumerateParameters(ShaderParameterSink& sink);

    ShaderArchive* m_pArchive = nullptr;           // reference held by the shader
    const std::uint8_t* m_pBindingBlock = nullptr; // in the archive's body; null before set-up
    const char* m_apSlotNames[kShaderSlotNameCount] = {};
    std::uint32_t m_anOption1Record[12] = {};      // word 8 shadow mode, word 9 shadow layout index
    std::uint32_t m_anOption5Record[10] = {};      // word 0 texture flags, word 1 texture stage count
    std::uint32_t m_nFirstExtraSlot = 0;
    std::uint32_t m_nFirstShadowSlot = 0xFFFFFFFFu; // -1: no shadow slots
    std::uint32_t m_nShadowCount = 0;
    std::uint32_t m_nSlotCount = 0;
    std::uint32_t m_anOptionValues[7] = {};
    const std::uint8_t* m_pSelectedEntries = nullptr; // the selected combination's first entry
    std::int32_t m_nVariant = -1;                    // -1: none
    std::uint32_t m_nFlags = 0;
    ShaderParameterSink m_parameters;
};

} // namespace vexa
