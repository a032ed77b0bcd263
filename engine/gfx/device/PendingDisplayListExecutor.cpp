#include "engine/gfx/device/PendingDisplayListExecutor.h"

#include "engine/gfx/device/GraphicsDevice.h"

namespace vexa {

CDisplayListExecutor::~CDisplayListExecutor()
{
    ReleaseShadows();
}

void CDisplayListExecutor::Destroy()
{
    // Deferred executors live in a block of the device allocator.
    CGraphicsDevice* const pOwner = m_pOwner;
    this->~CDisplayListExecutor();
    pOwner->FreeBlock(this);
}

void CDisplayListExecutor::ReleaseShadows()
{
    for (auto& stage : m_shadows)
        for (auto& shadow : stage) shadow.Reset();
    for (auto& stage : m_anShadowSizes)
        for (std::uint32_t& n : stage) n = 0;
}

bool CDisplayListExecutor::InitExecutor(const ExecutorSettings& settings, IMemoryAllocator* pAllocator,
                                        EngineLock* pLock, RenderTargetSet* pSets)
{
    m_settings = settings;
    m_pExecutorAllocator = pAllocator;
    m_pLock = pLock;
    m_pRenderTargetSets = pSets;
    return true;
}

bool CDisplayListExecutor::CreateDisplayListObjects(const DisplayListConfig&, CGraphicsDevice*, std::uint32_t)
{
    return true;
}

void CDisplayListExecutor::DestroyDisplayListObjects() {}

bool CDisplayListExecutor::ResizeConstantShadow(std::uint32_t nStage, std::uint32_t nSlot, std::uint32_t,
                                                std::uint32_t nNewSize)
{
    if (nStage >= kShaderStageCount || nSlot >= kConstantBufferSlotCount || !m_pGpu) return false;
    host::gpu::BufferDesc desc;
    desc.byteWidth = (nNewSize + 15) & ~15u;
    desc.usage = host::gpu::Usage::Dynamic;
    desc.bindFlags = host::gpu::kBindConstantBuffer;
    desc.cpuAccessFlags = host::gpu::kCpuAccessWrite;
    host::gpu::GpuRef<host::gpu::CGpuBuffer> shadow;
    const host::gpu::Result r = m_pGpu->CreateBuffer(desc, nullptr, &shadow);
    if (m_pOwner ? m_pOwner->Report(r) : host::gpu::Failed(r)) return false;
    m_shadows[nStage][nSlot] = std::move(shadow);
    m_anShadowSizes[nStage][nSlot] = nNewSize;
    return true;
}

std::uint32_t CDisplayListExecutor::GetShadowSize(std::uint32_t nStage, std::uint32_t nSlot) const
{
    return nStage < kShaderStageCount && nSlot < kConstantBufferSlotCount ? m_anShadowSizes[nStage][nSlot] : 0;
}

} // namespace vexa
