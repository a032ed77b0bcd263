#pragma once
// pending: what the display-list executor reads of a shader stage object.
// The real stage objects carry their constant-buffer table ({buffer, size,
// slot} per constant buffer), the packed locations of the engine-reserved
// constants ("rtbClipPlane" with its plane count, "vATest", the geometry
// parameters), the hull stage's control-point count, and an input
// signature shared by every vertex shader of the same inputs, which keeps
// one input layout per vertex declaration and 32 layout-class flags. Until
// they land, a side table keyed by the stage's GPU shader holds what a
// creator (or a test) gives, and the input layout is made afresh from the
// declaration's elements on each ask.

#include "host/gpu/GpuDevice.h"

#include <cstdint>
#include <vector>

namespace vexa {

class CGraphicsDevice;
class CShaderStageObject;
class CVertexDeclarationObject;
class ConstantBufferObject;

struct StageConstantBufferEntry {
    ConstantBufferObject* m_pBuffer = nullptr;
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nSlot = 0;
};

struct ShaderStageBindings {
    std::vector<StageConstantBufferEntry> m_entries;
    std::uint32_t m_nClipPlaneLocation = 0;   // packed location, 0 none
    std::uint32_t m_nClipPlaneCount = 0;
    std::uint32_t m_nAlphaTestLocation = 0;
    std::uint32_t m_nGeometryFloatLocation = 0;
    std::uint32_t m_nGeometryIntegerLocation = 0;
    std::uint32_t m_nViewportSizeLocation = 0;  // geometry stage: {1/width, 1/height} of viewport 0
    std::uint32_t m_nControlPoints = 0;       // hull stage
};

// The bindings of a stage object, or null when it has none.
const ShaderStageBindings* FindShaderStageBindings(const CShaderStageObject* pShader);
void SetShaderStageBindings(const CShaderStageObject* pShader, const ShaderStageBindings& bindings);
// What vertex shaders of the same inputs share (the shader itself here).
const void* GetStageInputSignature(const CShaderStageObject* pShader);
// The input layout feeding the vertex shader from the declaration, with
// per-instance streams where the layout-class flag is 0; null on failure
// (reported to the device's error sink).
host::gpu::GpuRef<host::gpu::CGpuInputLayout> GetStageInputLayout(CGraphicsDevice* pDevice,
                                                                  CShaderStageObject* pVertexShader,
                                                                  const CVertexDeclarationObject* pDeclaration,
                                                                  const std::uint8_t* pnLayoutClassFlags);

} // namespace vexa
