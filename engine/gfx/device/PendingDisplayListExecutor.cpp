#include "engine/gfx/device/DisplayListExecutor.h"

#include "engine/gfx/device/GraphicsDevice.h"

namespace vexa {

// pending: the query tables, screen buffers, screen shaders and declaration
// and the annotation interface come with the command stream.
bool CDisplayListExecutor::CreateDisplayListObjects(const DisplayListConfig& config, CGraphicsDevice* pDevice,
                                                    std::uint32_t)
{
    m_bShadow = m_pContext && m_pContext->Type() == host::gpu::GpuContextType::Immediate;
    m_defaultSampler = host::gpu::GpuRef<host::gpu::CGpuSampler>::Share(pDevice ? pDevice->GetBuiltInSampler()
                                                                                : nullptr);
    return CreateScreenBuffers(config.m_anSizes[0]);
}

void CDisplayListExecutor::DestroyDisplayListObjects()
{
    ReleaseScreenBuffers();
    ReleaseCachedObjects();
}

} // namespace vexa
