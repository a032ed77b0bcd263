#pragma once
// pending: shader and vertex-declaration creation. The real creators fill in
// every creation option (stream output, reflection-driven constant-buffer
// growth, input signatures); until they exist these make the objects the
// device and its tests need with the plain options, counting them on the
// device's memory counters as the real creators do. Buffers, textures and
// render targets are made by GpuBuffers.h, Textures.h and RenderTargets.h.

#include "engine/gfx/device/GpuResources.h"

#include <cstdint>
#include <span>

namespace vexa {

class CGraphicsDevice;

// A shader of one stage with its bytecode size (the shader memory counter).
class CShaderStageObject final : public CGpuObjectBase {
public:
    explicit CShaderStageObject(CGraphicsDevice* pDevice) : CGpuObjectBase(pDevice) {}
    host::gpu::GpuRef<host::gpu::CGpuShader> m_shader;
    std::uint32_t m_nBytecodeSize = 0;

private:
    void HandBack() override;
};

// One element of a vertex declaration: stream, offset, element type (2 two
// floats, 3 three floats, 13 a 32-bit colour), usage (0 position, 1 colour,
// 2 texture coordinate) and usage index.
struct VertexDeclarationElement {
    std::uint16_t m_nStream = 0;
    std::uint16_t m_nOffset = 0;
    std::uint8_t m_nType = 0;
    std::uint8_t m_nUsage = 0;
    std::uint8_t m_nUsageIndex = 0;
};

class CVertexDeclarationObject final : public CGpuObjectBase {
public:
    explicit CVertexDeclarationObject(CGraphicsDevice* pDevice) : CGpuObjectBase(pDevice) {}
    CVertexDeclarationObject* m_pNext = nullptr;
    VertexDeclarationElement m_aElements[8] = {};
    std::uint32_t m_nElementCount = 0;

private:
    void HandBack() override;
};

// Each returns the object with one reference, or null (the GPU failure
// reported to the error sink).
CShaderStageObject* CreateShaderStage(CGraphicsDevice* pDevice, host::gpu::ShaderStage eStage,
                                      std::span<const std::uint8_t> code);
CVertexDeclarationObject* CreateVertexDeclarationObject(CGraphicsDevice* pDevice,
                                                        const VertexDeclarationElement* pElements,
                                                        std::uint32_t nCount);

} // namespace vexa
