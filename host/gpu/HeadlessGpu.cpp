// The headless back-end of the GPU layer: every resource's bytes live in
// memory, and copies, clears, maps and resolves act on them at once.
#include "host/gpu/HeadlessGpu.h"

#include "host/gpu/GpuBackends.h"
#include "host/gpu/GpuDeferredContext.h"
#include "host/gpu/GpuFormats.h"
#include "host/gpu/GpuPipeline.h"
#include "host/gpu/GpuRules.h"
#include "host/gpu/ShaderTranslation.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

namespace host::gpu {
namespace {

class CHeadlessDevice;

// Counts the objects of one device that are alive, for LiveObjectCount.
class CLiveCount {
public:
    explicit CLiveCount(std::atomic<std::uint64_t>* count) : m_pCount(count) { m_pCount->fetch_add(1); }
    ~CLiveCount() { m_pCount->fetch_sub(1); }
    CLiveCount(const CLiveCount&) = delete;
    CLiveCount& operator=(const CLiveCount&) = delete;

private:
    std::atomic<std::uint64_t>* m_pCount;
};

// A dynamic buffer's discard hands out the next of three allocations, so
// memory the previous draws read stays untouched as it would on a GPU.
constexpr std::uint32_t kDiscardRing = 3;

class CHeadlessBuffer final : public CGpuBuffer {
public:
    CHeadlessBuffer(const BufferDesc& desc, GpuRef<IGpuDevice> device, std::atomic<std::uint64_t>* live)
        : CGpuBuffer(desc), m_device(std::move(device)), m_live(live)
    {
        const std::uint32_t copies = desc.usage == Usage::Dynamic ? kDiscardRing : 1;
        for (std::uint32_t i = 0; i < copies; ++i) m_storage.emplace_back(desc.byteWidth, 0);
    }
    std::uint8_t* Bytes() { return m_storage[m_nCurrent].data(); }
    void Discard() { m_nCurrent = (m_nCurrent + 1) % static_cast<std::uint32_t>(m_storage.size()); }
    bool m_bMapped = false;

private:
    GpuRef<IGpuDevice> m_device;
    CLiveCount m_live;
    std::vector<std::vector<std::uint8_t>> m_storage;
    std::uint32_t m_nCurrent = 0;
};

class CHeadlessTexture final : public CGpuTexture {
public:
    CHeadlessTexture(const TextureDesc& desc, GpuRef<IGpuDevice> device, std::atomic<std::uint64_t>* live)
        : CGpuTexture(desc), m_device(std::move(device)), m_live(live)
    {
        m_subresources.resize(SubresourceCount());
        for (std::uint32_t i = 0; i < SubresourceCount(); ++i) {
            m_subresources[i].assign(LayoutOf(this, i).size * desc.sampleCount, 0);
        }
    }
    std::uint8_t* Bytes(std::uint32_t subresource) { return m_subresources[subresource].data(); }
    std::set<std::uint32_t> m_mapped;

private:
    GpuRef<IGpuDevice> m_device;
    CLiveCount m_live;
    std::vector<std::vector<std::uint8_t>> m_subresources;
};

class CHeadlessView final : public CGpuView {
public:
    CHeadlessView(ViewKind kind, const ViewDesc& desc, CGpuResource* resource, std::atomic<std::uint64_t>* live)
        : CGpuView(kind, desc, resource), m_live(live)
    {
    }

private:
    CLiveCount m_live;
};

class CHeadlessSampler final : public CGpuSampler {
public:
    CHeadlessSampler(const SamplerDesc& desc, std::atomic<std::uint64_t>* live) : CGpuSampler(desc), m_live(live) {}

private:
    CLiveCount m_live;
};

class CHeadlessShader final : public CGpuShader {
public:
    CHeadlessShader(ShaderStage stage, PreparedShader prepared, std::atomic<std::uint64_t>* live)
        : CGpuShader(stage, std::move(prepared.reflection), std::move(prepared.spirv)), m_live(live)
    {
    }

private:
    CLiveCount m_live;
};

class CHeadlessQuery final : public CGpuQuery {
public:
    CHeadlessQuery(QueryKind kind, std::atomic<std::uint64_t>* live) : CGpuQuery(kind), m_live(live) {}

private:
    CLiveCount m_live;
};

std::uint8_t* BytesOf(CGpuResource* resource, std::uint32_t subresource)
{
    if (resource->Dimension() == ResourceDimension::Buffer) return static_cast<CHeadlessBuffer*>(resource)->Bytes();
    return static_cast<CHeadlessTexture*>(resource)->Bytes(subresource);
}

// Calls fn(subresource) for every subresource a texture view covers.
template <class Fn>
void ForEachViewSubresource(CGpuTexture* texture, const ViewDesc& view, Fn fn)
{
    const ViewRange range = TextureViewRange(texture, view);
    const std::uint32_t mip = view.mipSlice;
    for (std::uint32_t slice = range.firstSlice; slice < range.firstSlice + range.sliceCount; ++slice) {
        fn(texture->SubresourceIndex(mip, slice));
    }
}

class CHeadlessSwapChain;

// A plain object of the headless device, counted among its live objects.
template <class Base>
class CHeadlessObject final : public Base {
public:
    template <class... Args>
    CHeadlessObject(std::atomic<std::uint64_t>* live, Args&&... args) : Base(std::forward<Args>(args)...), m_live(live)
    {
    }

private:
    CLiveCount m_live;
};

class CHeadlessContext final : public CGpuContextBase {
public:
    explicit CHeadlessContext(CHeadlessDevice* device) : m_pDevice(device) {}
    Result Map(CGpuResource* resource, std::uint32_t subresource, MapType type, std::uint32_t flags,
               MappedSubresource* mapped) override;
    Result Unmap(CGpuResource* resource, std::uint32_t subresource) override;
    Result CopyResource(CGpuResource* destination, CGpuResource* source) override;
    Result CopySubresourceRegion(CGpuResource* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                                 std::uint32_t y, std::uint32_t z, CGpuResource* source,
                                 std::uint32_t sourceSubresource, const Box* box) override;
    Result UpdateSubresource(CGpuResource* destination, std::uint32_t subresource, const Box* box, const void* data,
                             std::uint32_t rowPitch, std::uint32_t depthPitch) override;
    Result ResolveSubresource(CGpuResource* destination, std::uint32_t destinationSubresource, CGpuResource* source,
                              std::uint32_t sourceSubresource, Format format) override;
    Result ClearRenderTargetView(CGpuView* view, const float color[4]) override;
    Result ClearDepthStencilView(CGpuView* view, std::uint32_t clearFlags, float depth, std::uint8_t stencil) override;
    Result ClearUnorderedAccessViewUint(CGpuView* view, const std::uint32_t values[4]) override;
    Result ClearUnorderedAccessViewFloat(CGpuView* view, const float values[4]) override;
    Result Flush() override;

    // Draws are checked and recorded; nothing is rasterized.
    Result Draw(std::uint32_t vertexCount, std::uint32_t) override
    {
        return RecordDraw(GpuCall::Draw, false, vertexCount);
    }
    Result DrawIndexed(std::uint32_t indexCount, std::uint32_t, std::int32_t) override
    {
        return RecordDraw(GpuCall::DrawIndexed, true, indexCount);
    }
    Result DrawInstanced(std::uint32_t vertexCount, std::uint32_t instanceCount, std::uint32_t, std::uint32_t) override
    {
        return RecordDraw(GpuCall::DrawInstanced, false, vertexCount * instanceCount);
    }
    Result DrawIndexedInstanced(std::uint32_t indexCount, std::uint32_t instanceCount, std::uint32_t, std::int32_t,
                                std::uint32_t) override
    {
        return RecordDraw(GpuCall::DrawIndexedInstanced, true, indexCount * instanceCount);
    }

    Result DrawInstancedIndirect(CGpuBuffer* arguments, std::uint32_t offset) override
    {
        if (Failed(CheckIndirectArguments(arguments, offset, false)))
            return Record(GpuCall::DrawInstancedIndirect, Result::InvalidArg);
        return RecordDraw(GpuCall::DrawInstancedIndirect, false, 0);
    }
    Result DrawIndexedInstancedIndirect(CGpuBuffer* arguments, std::uint32_t offset) override
    {
        if (Failed(CheckIndirectArguments(arguments, offset, true)))
            return Record(GpuCall::DrawIndexedInstancedIndirect, Result::InvalidArg);
        return RecordDraw(GpuCall::DrawIndexedInstancedIndirect, true, 0);
    }
    Result DrawAuto() override
    {
        const auto guard = Protect();
        const Result checked = CheckDrawAuto(nullptr);
        if (Succeeded(checked)) StreamOutputWritten();
        return Record(GpuCall::DrawAuto, checked, BoundObjectIds(m_bindings));
    }

    void Annotate(AnnotationKind kind, const char*) override
    {
        static constexpr GpuCall kCalls[] = {GpuCall::BeginEvent, GpuCall::EndEvent, GpuCall::SetMarker};
        Record(kCalls[static_cast<int>(kind)], Result::Ok);
    }

    Result Begin(CGpuQuery* query) override
    {
        const auto guard = Protect();
        return Record(GpuCall::Begin, query ? query->CheckBegin() : Result::InvalidArg);
    }
    Result End(CGpuQuery* query) override
    {
        const auto guard = Protect();
        return Record(GpuCall::End, query ? query->CheckEnd() : Result::InvalidArg);
    }
    // Every query is ready at its End: no GPU runs behind this back-end.
    // Timestamps are nanoseconds of the steady clock; occlusion and pipeline
    // statistics count nothing, as nothing is rasterized.
    Result GetData(CGpuQuery* query, void* data, std::uint32_t size, std::uint32_t) override
    {
        const auto guard = Protect();
        if (!query) return Record(GpuCall::GetData, Result::InvalidArg);
        if (const Result r = query->CheckGetData(data, size); Failed(r)) return Record(GpuCall::GetData, r);
        if (size == 0) return Record(GpuCall::GetData, Result::Ok);
        std::memset(data, 0, size);
        if (query->Kind() == QueryKind::Event) {
            const std::uint32_t done = 1;
            std::memcpy(data, &done, 4);
        } else if (query->Kind() == QueryKind::Timestamp) {
            const std::uint64_t now = static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                    .count());
            std::memcpy(data, &now, 8);
        } else if (query->Kind() == QueryKind::TimestampDisjoint) {
            const TimestampDisjointData disjoint{1000000000ull, 0, 0};
            std::memcpy(data, &disjoint, sizeof disjoint);
        }
        return Record(GpuCall::GetData, Result::Ok);
    }

    GpuContextType Type() const override { return GpuContextType::Immediate; }
    Result FinishCommandList(bool, GpuRef<CGpuCommandList>* list) override
    {
        *list = nullptr;
        return Result::InvalidArg;   // only deferred contexts record
    }
    Result Dispatch(std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        const auto guard = Protect();
        return Record(GpuCall::Dispatch, m_bindings.stages[5].shader ? Result::Ok : Result::InvalidArg,
                      BoundObjectIds(m_bindings));
    }

    // Copies one box of texels between two texture subresources (all samples).
    static void CopyTextureBox(CGpuTexture* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                               std::uint32_t y, std::uint32_t z, CGpuTexture* source, std::uint32_t sourceSubresource,
                               const Box& box);

private:
    Result Record(GpuCall call, Result result, std::vector<std::uint64_t> objects = {});
    // Draws and dispatches name every object bound.
    Result RecordDraw(GpuCall call, bool indexed, std::uint32_t)
    {
        const auto guard = Protect();
        const Result checked = CheckDraw(indexed, nullptr);
        if (Succeeded(checked)) StreamOutputWritten();
        return Record(call, checked, BoundObjectIds(m_bindings));
    }
    Result ClearUnordered(CGpuView* view, const std::uint32_t* rawValues, const float* floatValues);

    CHeadlessDevice* m_pDevice;
};

class CHeadlessDevice final : public IGpuDevice {
public:
    CHeadlessDevice() : m_context(this) {}

    GpuBackend Backend() const override { return GpuBackend::Headless; }
    std::string AdapterName() const override { return "headless"; }

    Result CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, GpuRef<CGpuBuffer>* buffer) override
    {
        *buffer = nullptr;
        const Result checked = CheckBufferDesc(desc, initialData);
        if (Failed(checked)) return Record(GpuCall::CreateBuffer, checked);
        auto* made = new CHeadlessBuffer(desc, GpuRef<IGpuDevice>::Share(this), &m_nLive);
        if (initialData && initialData->data) std::memcpy(made->Bytes(), initialData->data, desc.byteWidth);
        *buffer = GpuRef<CGpuBuffer>::Adopt(made);
        return Record(GpuCall::CreateBuffer, Result::Ok);
    }

    Result CreateTexture(const TextureDesc& desc, const SubresourceData* initialData,
                         GpuRef<CGpuTexture>* texture) override
    {
        *texture = nullptr;
        TextureDesc d = desc;
        const Result checked = CheckTextureDesc(&d, initialData, &SampleCountSupported, this);
        if (Failed(checked)) return Record(GpuCall::CreateTexture, checked);
        auto* made = new CHeadlessTexture(d, GpuRef<IGpuDevice>::Share(this), &m_nLive);
        auto ref = GpuRef<CGpuTexture>::Adopt(made);
        if (initialData && initialData->data) {
            for (std::uint32_t i = 0; i < made->SubresourceCount(); ++i) {
                const SubresourceData& data = initialData[i];
                if (!data.data) return Record(GpuCall::CreateTexture, Result::InvalidArg);
                const SubresourceLayout l = LayoutOf(made, i);
                CopyRows(made->Bytes(i), l, data.data, data.rowPitch ? data.rowPitch : l.rowPitch,
                         data.slicePitch ? data.slicePitch : l.depthPitch);
            }
        }
        *texture = std::move(ref);
        return Record(GpuCall::CreateTexture, Result::Ok);
    }

    Result CreateView(ViewKind kind, CGpuResource* resource, const ViewDesc* desc, GpuRef<CGpuView>* view) override
    {
        *view = nullptr;
        ViewDesc resolved;
        const Result checked = ResolveViewDesc(kind, resource, desc, &resolved);
        if (Failed(checked)) return Record(GpuCall::CreateView, checked);
        *view = GpuRef<CGpuView>::Adopt(new CHeadlessView(kind, resolved, resource, &m_nLive));
        return Record(GpuCall::CreateView, Result::Ok);
    }

    Result CreateSampler(const SamplerDesc& desc, GpuRef<CGpuSampler>* sampler) override
    {
        *sampler = nullptr;
        if (desc.maxAnisotropy < 1 || desc.maxAnisotropy > 16 || desc.minLod > desc.maxLod) {
            return Record(GpuCall::CreateSampler, Result::InvalidArg);
        }
        *sampler = GpuRef<CGpuSampler>::Adopt(new CHeadlessSampler(desc, &m_nLive));
        return Record(GpuCall::CreateSampler, Result::Ok);
    }

    Result CreateQuery(QueryKind kind, GpuRef<CGpuQuery>* query) override
    {
        *query = nullptr;
        if (static_cast<std::uint32_t>(kind) > static_cast<std::uint32_t>(QueryKind::PipelineStatistics)) {
            return Record(GpuCall::CreateQuery, Result::InvalidArg);
        }
        *query = GpuRef<CGpuQuery>::Adopt(new CHeadlessQuery(kind, &m_nLive));
        return Record(GpuCall::CreateQuery, Result::Ok);
    }

    Result CreateInputLayout(const InputElementDesc* elements, std::uint32_t count, CGpuShader* vertexShader,
                             GpuRef<CGpuInputLayout>* layout) override
    {
        *layout = nullptr;
        std::vector<CGpuInputLayout::Element> built;
        if (const Result r = BuildInputLayout(elements, count, vertexShader, &built); Failed(r))
            return Record(GpuCall::CreateInputLayout, r);
        *layout = GpuRef<CGpuInputLayout>::Adopt(new CHeadlessObject<CGpuInputLayout>(&m_nLive, std::move(built)));
        return Record(GpuCall::CreateInputLayout, Result::Ok);
    }

    template <class State, class Desc>
    Result CreateState(GpuCall call, const Desc& desc, Result (*check)(const Desc&), GpuRef<State>* state)
    {
        *state = nullptr;
        if (const Result r = check(desc); Failed(r)) return Record(call, r);
        *state = GpuRef<State>::Adopt(new CHeadlessObject<State>(&m_nLive, desc));
        return Record(call, Result::Ok);
    }
    Result CreateBlendState(const BlendDesc& desc, GpuRef<CGpuBlendState>* state) override
    {
        return CreateState(GpuCall::CreateBlendState, desc, &CheckBlendDesc, state);
    }
    Result CreateDepthStencilState(const DepthStencilDesc& desc, GpuRef<CGpuDepthStencilState>* state) override
    {
        return CreateState(GpuCall::CreateDepthStencilState, desc, &CheckDepthStencilDesc, state);
    }
    Result CreateRasterizerState(const RasterizerDesc& desc, GpuRef<CGpuRasterizerState>* state) override
    {
        return CreateState(GpuCall::CreateRasterizerState, desc, &CheckRasterizerDesc, state);
    }
    std::uint64_t PipelineCreationCount() const override { return 0; }

    // The program is reflected and translated as on Vulkan, so that both
    // back-ends refuse the same programs.
    Result CreateShader(ShaderStage stage, std::span<const std::uint8_t> code, const StreamOutputDesc* streamOutput,
                        GpuRef<CGpuShader>* shader, std::string* error) override
    {
        *shader = nullptr;
        PreparedShader prepared;
        if (const Result r = PrepareShader(stage, code, streamOutput, &prepared, error); Failed(r))
            return Record(GpuCall::CreateShader, r);
        auto made = GpuRef<CHeadlessShader>::Adopt(new CHeadlessShader(stage, std::move(prepared), &m_nLive));
        if (streamOutput) made->SetStreamOutput(*streamOutput);
        *shader = std::move(made);
        return Record(GpuCall::CreateShader, Result::Ok);
    }

    Result CreateSwapChain(const SwapChainDesc& desc, GpuRef<CGpuSwapChain>* swapChain) override;

    Result CheckFormatSupport(Format format, std::uint32_t* support) override
    {
        *support = 0;
        const FormatInfo* info = FindFormat(format);
        if (!info) return Record(GpuCall::CheckFormatSupport, Result::InvalidArg);
        *support = SupportOf(*info);
        return Record(GpuCall::CheckFormatSupport, Result::Ok);
    }

    Result CheckMultisampleQualityLevels(Format format, std::uint32_t sampleCount, std::uint32_t* levels) override
    {
        *levels = 0;
        const FormatInfo* info = FindFormat(format);
        if (!info) return Record(GpuCall::CheckMultisampleQualityLevels, Result::InvalidArg);
        if (SampleCountSupported(this, format, sampleCount)) *levels = 1;
        return Record(GpuCall::CheckMultisampleQualityLevels, Result::Ok);
    }

    Result CreateDeferredContext(GpuRef<CGpuDeferredContext>* context) override
    {
        return CreateDeferredGpuContext(this, context);
    }
    IGpuContext* ImmediateContext() override { return &m_context; }
    Result DeviceRemovedReason() const override { return Result::Ok; }
    std::uint64_t LiveObjectCount() override { return m_nLive.load(); }
    std::vector<std::string> ValidationMessages() const override { return {}; }

    Result Record(GpuCall call, Result result, std::vector<std::uint64_t> objects = {})
    {
        std::lock_guard<std::mutex> lock(m_recordLock);   // creation may come from several threads
        m_calls.push_back({call, result, std::move(objects)});
        return result;
    }
    const std::vector<GpuCallRecord>& Calls() const { return m_calls; }
    std::atomic<std::uint64_t>* LiveCounter() { return &m_nLive; }

    // Copies rows of a packed subresource layout from caller memory with its
    // own pitches.
    static void CopyRows(std::uint8_t* destination, const SubresourceLayout& l, const void* source,
                         std::uint64_t rowPitch, std::uint64_t depthPitch)
    {
        const auto* s = static_cast<const std::uint8_t*>(source);
        for (std::uint32_t z = 0; z < l.depth; ++z) {
            for (std::uint32_t row = 0; row < l.rowCount; ++row) {
                std::memcpy(destination + z * l.depthPitch + row * l.rowPitch, s + z * depthPitch + row * rowPitch,
                            l.rowPitch);
            }
        }
    }

    // The headless device makes 1, 2 and 4 samples of every format that can
    // be a target.
    static std::uint32_t SupportOf(const FormatInfo& info)
    {
        std::uint32_t bits = 0;
        if (info.flags & kFormatBufferOnly) return kSupportBuffer | kSupportVertexBuffer | kSupportShaderLoad;
        bits |= kSupportTexture2D | kSupportTextureCube | kSupportMip;
        if (!(info.flags & kFormatDepth)) bits |= kSupportShaderLoad | kSupportShaderSample;
        if (!(info.flags & (kFormatDepth | kFormatCompressed | kFormatDepthRead | kFormatStencilRead))) {
            bits |= kSupportTexture3D;
            if (!(info.flags & kFormatTypeless)) bits |= kSupportBuffer | kSupportVertexBuffer;
        }
        if (info.format == Format::R16_Uint || info.format == Format::R32_Uint) bits |= kSupportIndexBuffer;
        if (info.flags & kFormatDepth) bits |= kSupportDepthStencil | kSupportMultisampleRenderTarget;
        if (!(info.flags & (kFormatDepth | kFormatCompressed | kFormatDepthRead | kFormatStencilRead |
                            kFormatNoRenderTarget | kFormatTypeless))) {
            bits |= kSupportRenderTarget | kSupportMultisampleRenderTarget;
            if (info.type != ChannelType::Uint && info.type != ChannelType::Sint) {
                bits |= kSupportBlendable | kSupportMultisampleResolve;
            }
            if (!(info.flags & kFormatSrgb)) bits |= kSupportTypedUnorderedAccess;
        }
        return bits;
    }

    static bool SampleCountSupported(void*, Format format, std::uint32_t samples)
    {
        if (samples == 1) return IsKnownFormat(format);
        if (samples != 2 && samples != 4) return false;
        const FormatInfo* info = FindFormat(format);
        if (!info) return false;
        if (info->flags & kFormatTypeless) return true;   // the family decides at view time
        return (SupportOf(*info) & kSupportMultisampleRenderTarget) != 0;
    }

private:
    ~CHeadlessDevice() override = default;

    std::atomic<std::uint64_t> m_nLive{0};
    std::mutex m_recordLock;
    std::vector<GpuCallRecord> m_calls;
    CHeadlessContext m_context;
};

// An offscreen swap chain of the headless device: buffer 0 is a texture in
// memory, Present copies its bytes.
class CHeadlessSwapChain final : public CGpuSwapChain {
public:
    CHeadlessSwapChain(const SwapChainDesc& desc, CHeadlessDevice* device)
        : CGpuSwapChain(desc), m_device(GpuRef<IGpuDevice>::Share(device)), m_pDevice(device),
          m_live(device->LiveCounter())
    {
    }

    Result MakeBuffer()
    {
        TextureDesc t;
        t.width = m_desc.width;
        t.height = m_desc.height;
        t.format = m_desc.format;
        t.sampleCount = m_desc.sampleCount;
        t.bindFlags = kBindRenderTarget | kBindShaderResource;
        m_buffer.Reset();
        return m_pDevice->CreateTexture(t, nullptr, &m_buffer);
    }

    Result GetBuffer(std::uint32_t index, GpuRef<CGpuTexture>* buffer) override
    {
        *buffer = nullptr;
        if (index != 0) return m_pDevice->Record(GpuCall::GetBuffer, Result::InvalidArg);
        *buffer = m_buffer;
        return m_pDevice->Record(GpuCall::GetBuffer, Result::Ok);
    }

    Result ResizeBuffers(std::uint32_t count, std::uint32_t width, std::uint32_t height, Format format,
                         std::uint32_t flags) override
    {
        // Every outside reference on the buffers must be gone.
        if (m_buffer && m_buffer->RefCount() > 1) return m_pDevice->Record(GpuCall::ResizeBuffers, Result::InvalidArg);
        if (format != Format::Unknown && !IsSwapChainFormat(format)) {
            return m_pDevice->Record(GpuCall::ResizeBuffers, Result::InvalidArg);
        }
        SwapChainDesc previous = m_desc;
        if (count) m_desc.bufferCount = count;
        if (width) m_desc.width = width;
        if (height) m_desc.height = height;
        if (format != Format::Unknown) m_desc.format = format;
        m_desc.flags = flags;
        const Result made = MakeBuffer();
        if (Failed(made)) {
            m_desc = previous;
            MakeBuffer();
        }
        return m_pDevice->Record(GpuCall::ResizeBuffers, made);
    }

    Result ResizeTarget(const DisplayModeDesc& mode) override
    {
        m_desc.mode = mode;
        return m_pDevice->Record(GpuCall::ResizeTarget, Result::Ok);
    }

    Result SetFullscreenState(bool fullscreen) override
    {
        m_bFullscreen = fullscreen;
        return m_pDevice->Record(GpuCall::SetFullscreenState, Result::Ok);
    }
    bool IsFullscreen() const override { return m_bFullscreen; }

    Result Present(std::uint32_t syncInterval, std::uint32_t flags) override
    {
        if (syncInterval > 4) return m_pDevice->Record(GpuCall::Present, Result::InvalidArg);
        if (flags & kPresentTest) return m_pDevice->Record(GpuCall::Present, Result::Ok);
        auto* buffer = static_cast<CHeadlessTexture*>(m_buffer.Get());
        GpuRef<CGpuTexture> resolved;
        if (buffer->Desc().sampleCount > 1) {
            // A multisampled back buffer is resolved, then shown.
            TextureDesc single = buffer->Desc();
            single.sampleCount = 1;
            m_pDevice->CreateTexture(single, nullptr, &resolved);
            m_pDevice->ImmediateContext()->ResolveSubresource(resolved.Get(), 0, buffer, 0, m_desc.format);
            buffer = static_cast<CHeadlessTexture*>(resolved.Get());
        }
        const SubresourceLayout l = LayoutOf(buffer, 0);
        m_presented.assign(buffer->Bytes(0), buffer->Bytes(0) + l.size);
        m_nPresentedWidth = l.width;
        m_nPresentedHeight = l.height;
        ++m_nPresents;
        return m_pDevice->Record(GpuCall::Present, Result::Ok);
    }

    bool IsOffscreen() const override { return true; }

    Result ReadPresentedImage(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) override
    {
        if (m_nPresents == 0) return Result::Fail;
        *pixels = m_presented;
        *width = m_nPresentedWidth;
        *height = m_nPresentedHeight;
        return Result::Ok;
    }
    std::uint64_t PresentCount() const override { return m_nPresents; }

private:
    GpuRef<IGpuDevice> m_device;
    CHeadlessDevice* m_pDevice;
    CLiveCount m_live;
    GpuRef<CGpuTexture> m_buffer;
    std::vector<std::uint8_t> m_presented;
    std::uint32_t m_nPresentedWidth = 0, m_nPresentedHeight = 0;
    std::uint64_t m_nPresents = 0;
    bool m_bFullscreen = false;
};

Result CHeadlessDevice::CreateSwapChain(const SwapChainDesc& desc, GpuRef<CGpuSwapChain>* swapChain)
{
    *swapChain = nullptr;
    if (desc.width == 0 || desc.height == 0 || desc.bufferCount == 0 || desc.bufferCount > 16 ||
        !IsSwapChainFormat(desc.format)) {
        return Record(GpuCall::CreateSwapChain, Result::InvalidArg);
    }
    auto chain = GpuRef<CHeadlessSwapChain>::Adopt(new CHeadlessSwapChain(desc, this));
    const Result made = chain->MakeBuffer();
    if (Failed(made)) return Record(GpuCall::CreateSwapChain, made);
    *swapChain = std::move(chain);
    return Record(GpuCall::CreateSwapChain, Result::Ok);
}

Result CHeadlessContext::Record(GpuCall call, Result result, std::vector<std::uint64_t> objects)
{
    const auto guard = Protect();
    return m_pDevice->Record(call, result, std::move(objects));
}

Result CHeadlessContext::Map(CGpuResource* resource, std::uint32_t subresource, MapType type, std::uint32_t,
                             MappedSubresource* mapped)
{
    const auto guard = Protect();
    *mapped = {};
    const Result checked = CheckMap(resource, subresource, type);
    if (Failed(checked)) return Record(GpuCall::Map, checked);
    if (resource->Dimension() == ResourceDimension::Buffer) {
        auto* buffer = static_cast<CHeadlessBuffer*>(resource);
        if (buffer->m_bMapped) return Record(GpuCall::Map, Result::InvalidArg);
        if (type == MapType::WriteDiscard) buffer->Discard();
        buffer->m_bMapped = true;
        mapped->data = buffer->Bytes();
        mapped->rowPitch = mapped->depthPitch = buffer->Desc().byteWidth;
        return Record(GpuCall::Map, Result::Ok);
    }
    auto* texture = static_cast<CHeadlessTexture*>(resource);
    if (!texture->m_mapped.insert(subresource).second) return Record(GpuCall::Map, Result::InvalidArg);
    const SubresourceLayout l = LayoutOf(texture, subresource);
    mapped->data = texture->Bytes(subresource);
    mapped->rowPitch = l.rowPitch;
    mapped->depthPitch = static_cast<std::uint32_t>(l.depthPitch);
    return Record(GpuCall::Map, Result::Ok);
}

Result CHeadlessContext::Unmap(CGpuResource* resource, std::uint32_t subresource)
{
    const auto guard = Protect();
    if (!resource) return Record(GpuCall::Unmap, Result::InvalidArg);
    if (resource->Dimension() == ResourceDimension::Buffer) {
        auto* buffer = static_cast<CHeadlessBuffer*>(resource);
        if (subresource != 0 || !buffer->m_bMapped) return Record(GpuCall::Unmap, Result::InvalidArg);
        buffer->m_bMapped = false;
        return Record(GpuCall::Unmap, Result::Ok);
    }
    auto* texture = static_cast<CHeadlessTexture*>(resource);
    return Record(GpuCall::Unmap, texture->m_mapped.erase(subresource) ? Result::Ok : Result::InvalidArg);
}

void CHeadlessContext::CopyTextureBox(CGpuTexture* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                                      std::uint32_t y, std::uint32_t z, CGpuTexture* source,
                                      std::uint32_t sourceSubresource, const Box& box)
{
    const SubresourceLayout dl = LayoutOf(destination, destinationSubresource);
    const SubresourceLayout sl = LayoutOf(source, sourceSubresource);
    const Format format = source->Desc().format;
    const std::uint32_t block = BlockWidth(format);
    const std::uint32_t texelBytes = RowPitch(format, block);   // bytes of one texel or block
    const std::uint32_t rowBytes = RowPitch(format, box.right - box.left);
    const std::uint32_t rows = RowCount(format, box.bottom - box.top);
    std::uint8_t* d = BytesOf(destination, destinationSubresource);
    const std::uint8_t* s = BytesOf(source, sourceSubresource);
    for (std::uint32_t sample = 0; sample < source->Desc().sampleCount; ++sample) {
        for (std::uint32_t slice = 0; slice < box.back - box.front; ++slice) {
            for (std::uint32_t row = 0; row < rows; ++row) {
                const std::uint64_t from = sample * sl.size + (box.front + slice) * sl.depthPitch +
                                           (box.top / block + row) * static_cast<std::uint64_t>(sl.rowPitch) +
                                           (box.left / block) * texelBytes;
                const std::uint64_t to = sample * dl.size + (z + slice) * dl.depthPitch +
                                         (y / block + row) * static_cast<std::uint64_t>(dl.rowPitch) +
                                         (x / block) * texelBytes;
                std::memmove(d + to, s + from, rowBytes);
            }
        }
    }
}

Result CHeadlessContext::CopyResource(CGpuResource* destination, CGpuResource* source)
{
    const auto guard = Protect();
    const Result checked = CheckCopyResource(destination, source);
    if (Failed(checked)) return Record(GpuCall::CopyResource, checked);
    if (destination->Dimension() == ResourceDimension::Buffer) {
        std::memcpy(BytesOf(destination, 0), BytesOf(source, 0), static_cast<CGpuBuffer*>(source)->Desc().byteWidth);
        return Record(GpuCall::CopyResource, Result::Ok);
    }
    auto* d = static_cast<CGpuTexture*>(destination);
    auto* s = static_cast<CGpuTexture*>(source);
    for (std::uint32_t i = 0; i < s->SubresourceCount(); ++i) {
        const SubresourceLayout l = LayoutOf(s, i);
        CopyTextureBox(d, i, 0, 0, 0, s, i, Box{0, 0, 0, l.width, l.height, l.depth});
    }
    return Record(GpuCall::CopyResource, Result::Ok);
}

Result CHeadlessContext::CopySubresourceRegion(CGpuResource* destination, std::uint32_t destinationSubresource,
                                               std::uint32_t x, std::uint32_t y, std::uint32_t z, CGpuResource* source,
                                               std::uint32_t sourceSubresource, const Box* box)
{
    const auto guard = Protect();
    Box region;
    const Result checked =
        CheckCopyRegion(destination, destinationSubresource, x, y, z, source, sourceSubresource, box, &region);
    if (Failed(checked)) return Record(GpuCall::CopySubresourceRegion, checked);
    if (region.left >= region.right || region.top >= region.bottom || region.front >= region.back) {
        return Record(GpuCall::CopySubresourceRegion, Result::Ok);
    }
    if (destination->Dimension() == ResourceDimension::Buffer) {
        std::memmove(BytesOf(destination, 0) + x, BytesOf(source, 0) + region.left, region.right - region.left);
    } else {
        CopyTextureBox(static_cast<CGpuTexture*>(destination), destinationSubresource, x, y, z,
                       static_cast<CGpuTexture*>(source), sourceSubresource, region);
    }
    return Record(GpuCall::CopySubresourceRegion, Result::Ok);
}

Result CHeadlessContext::UpdateSubresource(CGpuResource* destination, std::uint32_t subresource, const Box* box,
                                           const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch)
{
    const auto guard = Protect();
    Box region;
    const Result checked = CheckUpdate(destination, subresource, box, data, &region);
    if (Failed(checked)) return Record(GpuCall::UpdateSubresource, checked);
    if (destination->Dimension() == ResourceDimension::Buffer) {
        std::memcpy(BytesOf(destination, 0) + region.left, data, region.right - region.left);
        return Record(GpuCall::UpdateSubresource, Result::Ok);
    }
    auto* texture = static_cast<CGpuTexture*>(destination);
    const Format format = texture->Desc().format;
    const SubresourceLayout l = LayoutOf(texture, subresource);
    const std::uint32_t block = BlockWidth(format);
    const std::uint32_t rowBytes = RowPitch(format, region.right - region.left);
    const std::uint32_t rows = RowCount(format, region.bottom - region.top);
    const std::uint32_t texelBytes = RowPitch(format, block);
    const auto* s = static_cast<const std::uint8_t*>(data);
    std::uint8_t* d = BytesOf(destination, subresource);
    for (std::uint32_t slice = 0; slice < region.back - region.front; ++slice) {
        for (std::uint32_t row = 0; row < rows; ++row) {
            std::memcpy(d + (region.front + slice) * l.depthPitch + (region.top / block + row) * l.rowPitch +
                            (region.left / block) * texelBytes,
                        s + slice * static_cast<std::uint64_t>(depthPitch) + row * static_cast<std::uint64_t>(rowPitch),
                        rowBytes);
        }
    }
    return Record(GpuCall::UpdateSubresource, Result::Ok);
}

Result CHeadlessContext::ResolveSubresource(CGpuResource* destination, std::uint32_t destinationSubresource,
                                            CGpuResource* source, std::uint32_t sourceSubresource, Format format)
{
    const auto guard = Protect();
    const Result checked = CheckResolve(destination, destinationSubresource, source, sourceSubresource, format);
    if (Failed(checked)) return Record(GpuCall::ResolveSubresource, checked);
    auto* s = static_cast<CGpuTexture*>(source);
    const SubresourceLayout l = LayoutOf(s, sourceSubresource);
    const std::uint32_t samples = s->Desc().sampleCount;
    const std::uint32_t texelBytes = FindFormat(format)->bytesPerBlock;
    const std::uint8_t* from = BytesOf(source, sourceSubresource);
    std::uint8_t* to = BytesOf(destination, destinationSubresource);
    for (std::uint64_t texel = 0; texel < l.size / texelBytes; ++texel) {
        float sum[4] = {0, 0, 0, 0};
        for (std::uint32_t sample = 0; sample < samples; ++sample) {
            float c[4];
            DecodeColor(format, from + sample * l.size + texel * texelBytes, c);
            for (int i = 0; i < 4; ++i) sum[i] += c[i];
        }
        for (float& v : sum) v /= static_cast<float>(samples);
        EncodeColor(format, sum, to + texel * texelBytes);
    }
    return Record(GpuCall::ResolveSubresource, Result::Ok);
}

Result CHeadlessContext::ClearRenderTargetView(CGpuView* view, const float color[4])
{
    const auto guard = Protect();
    if (Failed(CheckClearView(view, ViewKind::RenderTarget))) return Record(GpuCall::ClearRenderTargetView, Result::InvalidArg);
    auto* texture = static_cast<CGpuTexture*>(view->Resource());
    const ViewDesc& v = view->Desc();
    std::uint8_t texel[16];
    EncodeColor(v.format, color, texel);
    const std::uint32_t texelBytes = FindFormat(v.format)->bytesPerBlock;
    ForEachViewSubresource(texture, v, [&](std::uint32_t subresource) {
        const SubresourceLayout l = LayoutOf(texture, subresource);
        std::uint8_t* bytes = BytesOf(texture, subresource);
        const std::uint64_t sliceBytes = l.depthPitch;
        const std::uint64_t first = texture->Dimension() == ResourceDimension::Texture3D ? v.firstWSlice : 0;
        const std::uint64_t count = texture->Dimension() == ResourceDimension::Texture3D ? v.wSize : 1;
        for (std::uint32_t sample = 0; sample < texture->Desc().sampleCount; ++sample) {
            std::uint8_t* base = bytes + sample * l.size + first * sliceBytes;
            for (std::uint64_t i = 0; i < count * sliceBytes; i += texelBytes) std::memcpy(base + i, texel, texelBytes);
        }
    });
    return Record(GpuCall::ClearRenderTargetView, Result::Ok);
}

Result CHeadlessContext::ClearDepthStencilView(CGpuView* view, std::uint32_t clearFlags, float depth,
                                               std::uint8_t stencil)
{
    const auto guard = Protect();
    if (Failed(CheckClearView(view, ViewKind::DepthStencil)) || (clearFlags & ~(kClearDepth | kClearStencil))) {
        return Record(GpuCall::ClearDepthStencilView, Result::InvalidArg);
    }
    auto* texture = static_cast<CGpuTexture*>(view->Resource());
    const ViewDesc& v = view->Desc();
    const std::uint32_t texelBytes = FindFormat(v.format)->bytesPerBlock;
    ForEachViewSubresource(texture, v, [&](std::uint32_t subresource) {
        const SubresourceLayout l = LayoutOf(texture, subresource);
        std::uint8_t* bytes = BytesOf(texture, subresource);
        for (std::uint64_t i = 0; i < l.size * texture->Desc().sampleCount; i += texelBytes) {
            EncodeDepthStencil(v.format, depth, stencil, clearFlags, bytes + i);
        }
    });
    return Record(GpuCall::ClearDepthStencilView, Result::Ok);
}

Result CHeadlessContext::ClearUnordered(CGpuView* view, const std::uint32_t* rawValues, const float* floatValues)
{
    const auto guard = Protect();
    if (Failed(CheckClearView(view, ViewKind::UnorderedAccess))) {
        return Record(GpuCall::ClearUnorderedAccessView, Result::InvalidArg);
    }
    const ViewDesc& v = view->Desc();
    if (view->Resource()->Dimension() == ResourceDimension::Buffer) {
        auto* buffer = static_cast<CGpuBuffer*>(view->Resource());
        std::uint8_t* bytes = BytesOf(buffer, 0);
        if (v.format == Format::Unknown || (v.flags & kViewRawBuffer)) {
            // Raw and structured views: every 32-bit word takes the first value.
            const std::uint32_t stride = (v.flags & kViewRawBuffer) ? 4 : buffer->Desc().structureStride;
            std::uint32_t word = rawValues ? rawValues[0] : 0;
            if (!rawValues) std::memcpy(&word, &floatValues[0], 4);
            for (std::uint64_t i = v.firstElement * std::uint64_t{stride};
                 i + 4 <= (v.firstElement + std::uint64_t{v.elementCount}) * stride; i += 4) {
                std::memcpy(bytes + i, &word, 4);
            }
        } else {
            const std::uint32_t size = FindFormat(v.format)->bytesPerBlock;
            std::uint8_t texel[16];
            if (rawValues) EncodeRawChannels(v.format, rawValues, texel);
            else EncodeColor(v.format, floatValues, texel);
            for (std::uint32_t i = 0; i < v.elementCount; ++i) {
                std::memcpy(bytes + (v.firstElement + std::uint64_t{i}) * size, texel, size);
            }
        }
        return Record(GpuCall::ClearUnorderedAccessView, Result::Ok);
    }
    auto* texture = static_cast<CGpuTexture*>(view->Resource());
    std::uint8_t texel[16];
    if (rawValues) EncodeRawChannels(v.format, rawValues, texel);
    else EncodeColor(v.format, floatValues, texel);
    const std::uint32_t texelBytes = FindFormat(v.format)->bytesPerBlock;
    ForEachViewSubresource(texture, v, [&](std::uint32_t subresource) {
        const SubresourceLayout l = LayoutOf(texture, subresource);
        const bool is3D = texture->Dimension() == ResourceDimension::Texture3D;
        std::uint8_t* base = BytesOf(texture, subresource) + (is3D ? v.firstWSlice * l.depthPitch : 0);
        const std::uint64_t bytes = (is3D ? v.wSize : 1) * l.depthPitch;
        for (std::uint64_t i = 0; i < bytes; i += texelBytes) std::memcpy(base + i, texel, texelBytes);
    });
    return Record(GpuCall::ClearUnorderedAccessView, Result::Ok);
}

Result CHeadlessContext::ClearUnorderedAccessViewUint(CGpuView* view, const std::uint32_t values[4])
{
    const auto guard = Protect();
    return ClearUnordered(view, values, nullptr);
}

Result CHeadlessContext::ClearUnorderedAccessViewFloat(CGpuView* view, const float values[4])
{
    const auto guard = Protect();
    return ClearUnordered(view, nullptr, values);
}

Result CHeadlessContext::Flush()
{
    const auto guard = Protect();
    return Record(GpuCall::Flush, Result::Ok);
}

}  // namespace

Result CreateHeadlessGpuDevice(GpuRef<IGpuDevice>* device)
{
    *device = GpuRef<IGpuDevice>::Adopt(new CHeadlessDevice());
    return Result::Ok;
}

const std::vector<GpuCallRecord>* HeadlessCallRecord(IGpuDevice* device)
{
    if (!device || device->Backend() != GpuBackend::Headless) return nullptr;
    return &static_cast<CHeadlessDevice*>(device)->Calls();
}

std::uint8_t* HeadlessSubresourceBytes(CGpuResource* resource, std::uint32_t subresource)
{
    if (!resource) return nullptr;
    if (resource->Dimension() == ResourceDimension::Buffer) {
        auto* buffer = dynamic_cast<CHeadlessBuffer*>(resource);
        return buffer && subresource == 0 ? buffer->Bytes() : nullptr;
    }
    auto* texture = dynamic_cast<CHeadlessTexture*>(resource);
    return texture && subresource < texture->SubresourceCount() ? texture->Bytes(subresource) : nullptr;
}

}  // namespace host::gpu
