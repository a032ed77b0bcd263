#include "tests/engine/gfx/device/FaultingGpuDevice.h"

namespace gfxtest {

using namespace host::gpu;

bool CFaultingGpuDevice::Fails()
{
    ++m_nCreations;
    m_nLiveAtCreation = m_inner->LiveObjectCount();
    // Counts down to the scripted failure; never below 0, so one caller fails.
    std::uint32_t nLeft = m_nFailIn.load();
    while (nLeft != 0 && !m_nFailIn.compare_exchange_weak(nLeft, nLeft - 1)) {
    }
    return nLeft == 1;
}

Result CFaultingGpuDevice::CreateBuffer(const BufferDesc& desc, const SubresourceData* data, GpuRef<CGpuBuffer>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateBuffer(desc, data, out);
}

Result CFaultingGpuDevice::CreateTexture(const TextureDesc& desc, const SubresourceData* data, GpuRef<CGpuTexture>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateTexture(desc, data, out);
}

Result CFaultingGpuDevice::CreateView(ViewKind kind, CGpuResource* resource, const ViewDesc* desc, GpuRef<CGpuView>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateView(kind, resource, desc, out);
}

Result CFaultingGpuDevice::CreateSampler(const SamplerDesc& desc, GpuRef<CGpuSampler>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateSampler(desc, out);
}

Result CFaultingGpuDevice::CreateQuery(QueryKind kind, GpuRef<CGpuQuery>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateQuery(kind, out);
}

Result CFaultingGpuDevice::CreateInputLayout(const InputElementDesc* elements, std::uint32_t count, CGpuShader* shader,
                                             GpuRef<CGpuInputLayout>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateInputLayout(elements, count, shader, out);
}

Result CFaultingGpuDevice::CreateBlendState(const BlendDesc& desc, GpuRef<CGpuBlendState>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateBlendState(desc, out);
}

Result CFaultingGpuDevice::CreateDepthStencilState(const DepthStencilDesc& desc, GpuRef<CGpuDepthStencilState>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateDepthStencilState(desc, out);
}

Result CFaultingGpuDevice::CreateRasterizerState(const RasterizerDesc& desc, GpuRef<CGpuRasterizerState>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateRasterizerState(desc, out);
}

Result CFaultingGpuDevice::CreateShader(ShaderStage stage, std::span<const std::uint8_t> code,
                                        const StreamOutputDesc* streamOutput, GpuRef<CGpuShader>* out,
                                        std::string* error)
{
    return Fails() ? m_eFailure : m_inner->CreateShader(stage, code, streamOutput, out, error);
}

Result CFaultingGpuDevice::CreateSwapChain(const SwapChainDesc& desc, GpuRef<CGpuSwapChain>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateSwapChain(desc, out);
}

Result CFaultingGpuDevice::CreateDeferredContext(GpuRef<CGpuDeferredContext>* out)
{
    return Fails() ? m_eFailure : m_inner->CreateDeferredContext(out);
}

namespace {

CFaultingGpuDevice* g_pLast = nullptr;
std::uint32_t g_nNextFailIn = 0;
Result g_eNextFailure = Result::OutOfMemory;

} // namespace

Result CreateFaultingGpu(const GpuDeviceSettings& settings, GpuRef<IGpuDevice>* pDevice)
{
    GpuRef<IGpuDevice> inner;
    GpuDeviceSettings headless = settings;
    headless.backend = GpuBackend::Headless;
    const Result r = CreateGpuDevice(headless, &inner);
    if (Failed(r)) return r;
    CFaultingGpuDevice* const pFaulting = new CFaultingGpuDevice(std::move(inner));
    pFaulting->FailCreation(std::exchange(g_nNextFailIn, 0), g_eNextFailure);
    g_pLast = pFaulting;
    *pDevice = GpuRef<IGpuDevice>::Adopt(pFaulting);
    return Result::Ok;
}

CFaultingGpuDevice* LastFaultingDevice()
{
    return g_pLast;
}

void ScriptNextFaultingDevice(std::uint32_t nNth, Result eResult)
{
    g_nNextFailIn = nNth;
    g_eNextFailure = eResult;
}

} // namespace gfxtest
