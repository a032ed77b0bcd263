#pragma once
// Shader stage objects: one compiled program (DXBC or SPIR-V) of one stage
// as the engine draws with it. Each holds the GPU shader (whose reflection
// answers every question about the program), one dynamic constant buffer
// per cbuffer the program declares with the slot it binds at, and the
// locations of the engine-reserved constants of its stage:
//   vertex    "rtbClipPlane" and the clip-plane count, the bytecode copy,
//             the vertex input signature;
//   hull      the output control-point count;
//   domain    "rtbClipPlane" and the clip-plane count;
//   geometry  "vexaPointSize", "vexaPointScale", "vexaPointSpriteEnable",
//             "rtbClipPlane" and the clip-plane count;
//   pixel     "vATest" (the alpha-test threshold);
//   compute   nothing more.
// FindConstantLocation refuses the reserved names of the object's own stage
// (the engine sets those itself); the creators find them by the unfiltered
// lookup.
//
// A constant location is one word: bits 28-31 the constant buffer's bind
// slot, bits 16-27 the element count (at least 1), bits 0-15 the byte
// offset in its buffer; 0 means not found.
//
// The creators take the device first and return the object with one
// reference, or null: a program that is malformed or of another stage, a
// GPU call that fails (reported to the device's error sink), a constant
// buffer bound at no slot the device keeps, a constant-buffer shadow that
// cannot grow, or no memory. Each makes sure every executor keeps a shadow
// of each constant-buffer slot its program uses, large enough for it, in
// steps of 1024 bytes. They may run on loader threads.

#include "engine/gfx/device/GpuResources.h"
#include "host/gpu/GpuDevice.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vexa {

class VertexInputSignature;

inline constexpr std::uint32_t kMaxClipPlanes = 8;

constexpr std::uint32_t PackConstantLocation(std::uint32_t nSlot, std::uint32_t nOffset, std::uint32_t nCount)
{
    return (nSlot & 0xFu) << 28 | nCount << 16 | nOffset;
}
constexpr std::uint32_t LocationSlot(std::uint32_t nLocation)
{
    return nLocation >> 28;
}
constexpr std::uint32_t LocationCount(std::uint32_t nLocation)
{
    return nLocation >> 16 & 0xFFFu;
}
constexpr std::uint32_t LocationOffset(std::uint32_t nLocation)
{
    return nLocation & 0xFFFFu;
}

// One cbuffer of a program: its GPU buffer, its size rounded up to 16 bytes
// and the slot it binds at.
struct ShaderConstantBufferEntry {
    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_buffer;
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nSlot = 0;
};

class ShaderProgramObject : public CGpuObjectBase {
public:
    // The table lies in the object's own block, after it (the creators lay
    // it out); the object destroys the entries.
    ShaderProgramObject(CGraphicsDevice* pDevice, host::gpu::ShaderStage eStage,
                        host::gpu::GpuRef<host::gpu::CGpuShader> shader, std::uint32_t nBytecodeSize,
                        ShaderConstantBufferEntry* pConstantBuffers, std::uint32_t nConstantBufferCount);
    ~ShaderProgramObject() override;

    host::gpu::ShaderStage Stage() const { return m_eStage; }
    host::gpu::CGpuShader* GetShader() const { return m_shader.Get(); }
    const host::gpu::CShaderReflection& Reflection() const { return m_shader->Reflection(); }
    std::span<const ShaderConstantBufferEntry> ConstantBuffers() const
    {
        return {m_pConstantBuffers, m_nConstantBufferCount};
    }
    std::uint32_t BytecodeSize() const { return m_nBytecodeSize; }

    // Set once the program's address has gone into a display list: from
    // then on segments not yet replayed and the executors may name it, so
    // its last release waits for the frame's end.
    bool m_bRecorded = false;

    // The location of a named constant, or 0; the stage's reserved names
    // give 0.
    std::uint32_t FindConstantLocation(std::string_view name) const;
    // The same without the refusal of reserved names.
    std::uint32_t FindAnyConstantLocation(std::string_view name) const;
    // The bind point of a sampler of that name.
    bool FindSamplerSlot(std::string_view name, std::uint32_t* pnSlot) const;

protected:
    virtual std::span<const std::string_view> RefusedNames() const { return {}; }

private:
    void HandBack() override;

    const host::gpu::ShaderStage m_eStage;
    host::gpu::GpuRef<host::gpu::CGpuShader> m_shader;
    std::uint32_t m_nBytecodeSize = 0;
    std::uint32_t m_nConstantBufferCount = 0;
    ShaderConstantBufferEntry* m_pConstantBuffers = nullptr; // in the object's block, after it
};

class VertexShaderObject final : public ShaderProgramObject {
public:
    static constexpr host::gpu::ShaderStage kStage = host::gpu::ShaderStage::Vertex;
    using ShaderProgramObject::ShaderProgramObject;
    ~VertexShaderObject() override;

    std::span<const std::uint8_t> Bytecode() const { return {m_pBytecode, m_nBytecodeCopySize}; }

    const std::uint8_t* m_pBytecode = nullptr; // copy in the object's block
    std::uint32_t m_nBytecodeCopySize = 0;
    VertexInputSignature* m_pSignature = nullptr; // one reference
    std::uint32_t m_nClipPlaneLocation = 0;
    std::uint32_t m_nClipPlaneCount = 0;

private:
    std::span<const std::string_view> RefusedNames() const override;
};

class HullShaderObject final : public ShaderProgramObject {
public:
    static constexpr host::gpu::ShaderStage kStage = host::gpu::ShaderStage::Hull;
    using ShaderProgramObject::ShaderProgramObject;
    std::uint32_t m_nControlPoints = 0;
};

class DomainShaderObject final : public ShaderProgramObject {
public:
    static constexpr host::gpu::ShaderStage kStage = host::gpu::ShaderStage::Domain;
    using ShaderProgramObject::ShaderProgramObject;
    std::uint32_t m_nClipPlaneLocation = 0;
    std::uint32_t m_nClipPlaneCount = 0;

private:
    std::span<const std::string_view> RefusedNames() const override;
};

class GeometryShaderObject final : public ShaderProgramObject {
public:
    static constexpr host::gpu::ShaderStage kStage = host::gpu::ShaderStage::Geometry;
    using ShaderProgramObject::ShaderProgramObject;
    std::uint32_t m_nPointSizeLocation = 0;
    std::uint32_t m_nPointScaleLocation = 0;
    std::uint32_t m_nPointSpriteEnableLocation = 0;
    std::uint32_t m_nClipPlaneLocation = 0;
    std::uint32_t m_nClipPlaneCount = 0;

private:
    std::span<const std::string_view> RefusedNames() const override;
};

class PixelShaderObject final : public ShaderProgramObject {
public:
    static constexpr host::gpu::ShaderStage kStage = host::gpu::ShaderStage::Pixel;
    using ShaderProgramObject::ShaderProgramObject;
    std::uint32_t m_nAlphaTestLocation = 0;

private:
    std::span<const std::string_view> RefusedNames() const override;
};

class ComputeShaderObject final : public ShaderProgramObject {
public:
    static constexpr host::gpu::ShaderStage kStage = host::gpu::ShaderStage::Compute;
    using ShaderProgramObject::ShaderProgramObject;
};

// One stream-output entry as callers pass it (8 bytes): stream, semantic
// code (row of the semantic table, named by its second column), semantic
// index, start component, component count, output slot.
struct StreamOutputDeclaration {
    std::uint8_t m_nStream = 0;
    std::uint8_t m_nSemantic = 0;
    std::uint8_t m_nSemanticIndex = 0;
    std::uint8_t m_nStartComponent = 0;
    std::uint8_t m_nComponentCount = 0;
    std::uint8_t m_nOutputSlot = 0;
    std::uint8_t m_anPadding[2] = {};
};
static_assert(sizeof(StreamOutputDeclaration) == 8);

VertexShaderObject* CreateVertexShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code);
HullShaderObject* CreateHullShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code);
DomainShaderObject* CreateDomainShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code);
GeometryShaderObject* CreateGeometryShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code);
// The geometry stage writing its outputs to stream-output buffers. The
// stream rasterized is that of the last entry of semantic code 0
// (position), or none. An entry of a semantic code outside the table is
// refused.
GeometryShaderObject* CreateStreamOutputGeometryShader(CGraphicsDevice* pDevice,
                                                       std::span<const std::uint8_t> code,
                                                       const StreamOutputDeclaration* pEntries,
                                                       std::uint32_t nEntries, const std::uint32_t* pnStrides,
                                                       std::uint32_t nStrides);
PixelShaderObject* CreatePixelShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code);
ComputeShaderObject* CreateComputeShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code);

// The stream-output description a geometry program is made with (exposed
// for its tests: the rasterized-stream rule). False for a semantic code
// outside the table.
bool BuildStreamOutputDesc(const StreamOutputDeclaration* pEntries, std::uint32_t nEntries,
                           const std::uint32_t* pnStrides, std::uint32_t nStrides,
                           host::gpu::StreamOutputDesc* pDesc);

// Names a GPU object for graphics debuggers: the format and its arguments
// by printf rules, cut to 1023 characters. False for a null object or
// format, or a format that cannot be expanded.
bool SetDebugObjectNameFormatted(host::gpu::CGpuObject* pObject, const char* pszFormat, ...)
    __attribute__((format(printf, 2, 3)));

} // namespace vexa
