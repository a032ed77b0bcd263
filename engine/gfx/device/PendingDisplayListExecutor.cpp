#include "engine/gfx/device/DisplayListExecutor.h"

#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/context/Resource.h"

#include <new>
#include <utility>

namespace vexa {

namespace {

// The device's segments and render executor: the executor replays on a
// deferred context of its own, or on the immediate context in immediate
// replay; it has no query tables of its own.
bool CreateDeviceSegments(CGraphicsDevice* pDevice, const DisplayListConfig& config, std::uint32_t nFrameSlots,
                          CDisplayListSegments** ppSegments, CDisplayListExecutor** ppRender)
{
    DisplayListConfig renderConfig = config;
    renderConfig.m_anSizes[kSizeTimestampsPerSlot] = 0;
    renderConfig.m_nReserved2 = 0;
    CDisplayListExecutor* const pRender =
        CreateDeferredExecutor(pDevice, &pDevice->GetExecutorSettings(), &renderConfig, true);
    if (!pRender) return false;
    if (config.m_nImmediateReplay) pRender->UseContext(pDevice->GetImmediateContext());

    DisplayListSegmentsSetup setup;
    setup.m_config = config;
    setup.m_pGpu = pDevice->GetGpu();
    setup.m_pImmediate = pDevice->GetImmediateContext();
    setup.m_pRenderExecutor = pRender;
    setup.m_pContextLock = pDevice->GetContextLock();
    setup.m_pRecordingShadow = pDevice;
    setup.m_pErrorSink = pDevice->GetSettings().m_pErrorSink;
    setup.m_nFrameSlots = nFrameSlots ? nFrameSlots : 1;
    auto* const pSegments = new (std::nothrow) CDisplayListSegments();
    if (!pSegments || !pSegments->Create(setup)) {
        delete pSegments;
        ReleaseLocked(pRender);
        return false;
    }
    *ppSegments = pSegments;
    *ppRender = pRender;
    return true;
}

} // namespace

// pending: the query tables, screen buffers, screen shaders and declaration
// and the annotation interface come with the command stream.
bool CDisplayListExecutor::CreateDisplayListObjects(const DisplayListConfig& config, CGraphicsDevice* pDevice,
                                                    std::uint32_t nTimingSets)
{
    m_bShadow = m_pContext && m_pContext->Type() == host::gpu::GpuContextType::Immediate;
    m_defaultSampler = host::gpu::GpuRef<host::gpu::CGpuSampler>::Share(pDevice ? pDevice->GetBuiltInSampler()
                                                                                : nullptr);
    if (!CreateScreenBuffers(config.m_anSizes[0])) return false;
    if (pDevice && static_cast<CDisplayListExecutor*>(pDevice) == this && !pDevice->m_pSegments)
        return CreateDeviceSegments(pDevice, config, nTimingSets, &pDevice->m_pSegments, &pDevice->m_pRenderExecutor);
    return true;
}

void CDisplayListExecutor::DestroyDisplayListObjects()
{
    if (auto* const pDevice = dynamic_cast<CGraphicsDevice*>(this)) {
        // The render thread stops (after replaying what is queued) before
        // the executor it replays on goes.
        delete std::exchange(pDevice->m_pSegments, nullptr);
        if (CDisplayListExecutor* const pRender = std::exchange(pDevice->m_pRenderExecutor, nullptr))
            ReleaseLocked(pRender);
    }
    ReleaseScreenBuffers();
    ReleaseCachedObjects();
}

} // namespace vexa
