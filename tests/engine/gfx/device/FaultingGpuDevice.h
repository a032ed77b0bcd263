#pragma once
// A GPU device over the headless back-end whose n-th creation call fails:
// every Create* of the device (buffers, textures, views, samplers, queries,
// shaders, swap chains, deferred contexts, layouts and states) counts as
// one call. The failing call answers the scripted result and creates
// nothing; the calls before and after it reach the headless device.

#include "host/gpu/GpuDevice.h"

#include <atomic>
#include <cstdint>

namespace gfxtest {

class CFaultingGpuDevice final : public host::gpu::IGpuDevice {
public:
    explicit CFaultingGpuDevice(host::gpu::GpuRef<host::gpu::IGpuDevice> inner) : m_inner(std::move(inner)) {}

    // The n-th creation from now fails (1: the next); 0: none.
    void FailCreation(std::uint32_t nNth, host::gpu::Result eResult = host::gpu::Result::OutOfMemory)
    {
        m_nFailIn = nNth;
        m_eFailure = eResult;
    }
    std::uint32_t CreationCount() const { return m_nCreations; }
    // The live objects of the inner device when the last creation call
    // came in: what a caller released before making something new.
    std::uint64_t LiveObjectsAtLastCreation() const { return m_nLiveAtCreation; }
    host::gpu::IGpuDevice* Inner() const { return m_inner.Get(); }

    host::gpu::GpuBackend Backend() const override { return m_inner->Backend(); }
    std::string AdapterName() const override { return m_inner->AdapterName(); }
    host::gpu::Result CreateBuffer(const host::gpu::BufferDesc& desc, const host::gpu::SubresourceData* data,
                                   host::gpu::GpuRef<host::gpu::CGpuBuffer>* out) override;
    host::gpu::Result CreateTexture(const host::gpu::TextureDesc& desc, const host::gpu::SubresourceData* data,
                                    host::gpu::GpuRef<host::gpu::CGpuTexture>* out) override;
    host::gpu::Result CreateView(host::gpu::ViewKind kind, host::gpu::CGpuResource* resource,
                                 const host::gpu::ViewDesc* desc, host::gpu::GpuRef<host::gpu::CGpuView>* out) override;
    host::gpu::Result CreateSampler(const host::gpu::SamplerDesc& desc,
                                    host::gpu::GpuRef<host::gpu::CGpuSampler>* out) override;
    host::gpu::Result CreateQuery(host::gpu::QueryKind kind, host::gpu::GpuRef<host::gpu::CGpuQuery>* out) override;
    host::gpu::Result CreateInputLayout(const host::gpu::InputElementDesc* elements, std::uint32_t count,
                                        host::gpu::CGpuShader* shader,
                                        host::gpu::GpuRef<host::gpu::CGpuInputLayout>* out) override;
    host::gpu::Result CreateBlendState(const host::gpu::BlendDesc& desc,
                                       host::gpu::GpuRef<host::gpu::CGpuBlendState>* out) override;
    host::gpu::Result CreateDepthStencilState(const host::gpu::DepthStencilDesc& desc,
                                              host::gpu::GpuRef<host::gpu::CGpuDepthStencilState>* out) override;
    host::gpu::Result CreateRasterizerState(const host::gpu::RasterizerDesc& desc,
                                            host::gpu::GpuRef<host::gpu::CGpuRasterizerState>* out) override;
    std::uint64_t PipelineCreationCount() const override { return m_inner->PipelineCreationCount(); }
    host::gpu::Result CreateShader(host::gpu::ShaderStage stage, std::span<const std::uint8_t> code,
                                   const host::gpu::StreamOutputDesc* streamOutput,
                                   host::gpu::GpuRef<host::gpu::CGpuShader>* out, std::string* error) override;
    host::gpu::Result CreateSwapChain(const host::gpu::SwapChainDesc& desc,
                                      host::gpu::GpuRef<host::gpu::CGpuSwapChain>* out) override;
    host::gpu::Result CheckFormatSupport(host::gpu::Format format, std::uint32_t* support) override
    {
        return m_inner->CheckFormatSupport(format, support);
    }
    host::gpu::Result CheckMultisampleQualityLevels(host::gpu::Format format, std::uint32_t count,
                                                    std::uint32_t* levels) override
    {
        return m_inner->CheckMultisampleQualityLevels(format, count, levels);
    }
    host::gpu::IGpuContext* ImmediateContext() override { return m_inner->ImmediateContext(); }
    host::gpu::Result CreateDeferredContext(host::gpu::GpuRef<host::gpu::CGpuDeferredContext>* out) override;
    host::gpu::Result DeviceRemovedReason() const override { return m_inner->DeviceRemovedReason(); }
    std::uint64_t LiveObjectCount() override { return m_inner->LiveObjectCount(); }
    std::vector<std::string> ValidationMessages() const override { return m_inner->ValidationMessages(); }
    bool HasDebugLabels() const override { return !m_bNoDebugLabels && m_inner->HasDebugLabels(); }
    // The device answers that it has no debug labels.
    bool m_bNoDebugLabels = false;

private:
    // True when this creation is the one to fail.
    bool Fails();

    host::gpu::GpuRef<host::gpu::IGpuDevice> m_inner;
    // Loader threads create shader objects at once.
    std::atomic<std::uint32_t> m_nFailIn{0};
    std::atomic<std::uint32_t> m_nCreations{0};
    std::atomic<std::uint64_t> m_nLiveAtCreation{0};
    host::gpu::Result m_eFailure = host::gpu::Result::OutOfMemory;
};

// The faulting device the next graphics device gets (see
// GraphicsDeviceSettings::m_pfnCreateGpu); each call makes a new one over a
// new headless device and keeps it in LastFaultingDevice.
host::gpu::Result CreateFaultingGpu(const host::gpu::GpuDeviceSettings& settings,
                                    host::gpu::GpuRef<host::gpu::IGpuDevice>* pDevice);
CFaultingGpuDevice* LastFaultingDevice();
// Scripts the failure of the device CreateFaultingGpu makes next.
void ScriptNextFaultingDevice(std::uint32_t nNth, host::gpu::Result eResult = host::gpu::Result::OutOfMemory);

} // namespace gfxtest
