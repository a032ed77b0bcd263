#pragma once
// The pipeline state of a context, kept the same way for every back-end:
// the setters of IGpuContext store what is bound (holding a reference on
// each object), and the checks before a draw (a vertex program, an input
// layout that feeds it, pixel inputs that the stage before writes) run here.
// A back-end's context derives from CGpuContextBase and adds the draws.
// Also here: the checks of input layouts and state descriptions that both
// back-ends make before creating them.
#include "host/gpu/GpuDevice.h"

#include <array>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <string>
#include <vector>

namespace host::gpu {

constexpr std::uint32_t kShaderStages = 6;
constexpr std::uint32_t kMaxInputElements = 32;

Result BuildInputLayout(const InputElementDesc* elements, std::uint32_t count, const CGpuShader* vertexShader,
                        std::vector<CGpuInputLayout::Element>* out);
Result CheckBlendDesc(const BlendDesc& desc);
Result CheckDepthStencilDesc(const DepthStencilDesc& desc);
Result CheckRasterizerDesc(const RasterizerDesc& desc);
// Every input of the consumer that the system does not generate is an
// output of the producer at the same register with the same semantic.
// False, with the first input that is not, otherwise.
bool StagesLink(const CShaderReflection& producer, const CShaderReflection& consumer, std::string* mismatch);

struct VertexBufferBinding {
    GpuRef<CGpuBuffer> buffer;
    std::uint32_t stride = 0;
    std::uint32_t offset = 0;
};

struct StageBindings {
    GpuRef<CGpuShader> shader;
    std::array<GpuRef<CGpuBuffer>, 14> constantBuffers;
    std::array<GpuRef<CGpuView>, 128> resources;
    std::array<GpuRef<CGpuSampler>, 16> samplers;
    std::array<GpuRef<CGpuView>, 8> unorderedAccess;
};

struct PipelineBindings {
    std::array<StageBindings, kShaderStages> stages;
    GpuRef<CGpuInputLayout> inputLayout;
    std::array<VertexBufferBinding, kVertexBufferSlots> vertexBuffers;
    GpuRef<CGpuBuffer> indexBuffer;
    Format indexFormat = Format::R16_Uint;
    std::uint32_t indexOffset = 0;
    PrimitiveTopology topology = PrimitiveTopology::Undefined;
    std::array<GpuRef<CGpuView>, kRenderTargetSlots> renderTargets;
    std::uint32_t renderTargetCount = 0;
    GpuRef<CGpuView> depthStencil;
    GpuRef<CGpuBlendState> blendState;
    float blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t sampleMask = 0xFFFFFFFFu;
    GpuRef<CGpuDepthStencilState> depthStencilState;
    std::uint32_t stencilRef = 0;
    GpuRef<CGpuRasterizerState> rasterizerState;
    std::array<Viewport, kViewportSlots> viewports{};
    std::uint32_t viewportCount = 0;
    std::array<ScissorRect, kViewportSlots> scissors{};
    std::uint32_t scissorCount = 0;
    std::array<GpuRef<CGpuBuffer>, kStreamOutputSlots> streamOutputTargets;
    // Where the next draw writes each target; kStreamOutputAppend once a
    // draw has written it (the back-end keeps the bytes each buffer holds).
    std::array<std::uint32_t, kStreamOutputSlots> streamOutputOffsets{};

    // Bumped by every change that may need another pipeline.
    std::uint64_t pipelineVersion = 0;
    // Bumped by every change at all (a deferred context records the state
    // again before its next draw only when this moved).
    std::uint64_t stateVersion = 0;
};

// The UniqueId of every object bound, stage by stage (program, constant
// buffers, shader resources, samplers, unordered-access views), then the
// input layout, vertex and index buffers, targets, state objects and the
// stream-output targets; empty slots are left out.
std::vector<std::uint64_t> BoundObjectIds(const PipelineBindings& bindings);

class CGpuContextBase : public IGpuContext {
public:
    Result SetShader(ShaderStage stage, CGpuShader* shader) final;
    Result SetConstantBuffers(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                              CGpuBuffer* const* buffers) final;
    Result SetShaderResources(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                              CGpuView* const* views) final;
    Result SetSamplers(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                       CGpuSampler* const* samplers) final;
    Result SetUnorderedAccessViews(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                                   CGpuView* const* views) final;
    Result SetInputLayout(CGpuInputLayout* layout) final;
    Result SetVertexBuffers(std::uint32_t first, std::uint32_t count, CGpuBuffer* const* buffers,
                            const std::uint32_t* strides, const std::uint32_t* offsets) final;
    Result SetIndexBuffer(CGpuBuffer* buffer, Format format, std::uint32_t offset) final;
    Result SetPrimitiveTopology(PrimitiveTopology topology) final;
    Result SetRenderTargets(std::uint32_t count, CGpuView* const* targets, CGpuView* depthStencil) final;
    void GetRenderTargets(GpuRef<CGpuView>* target0, GpuRef<CGpuView>* depthStencil) final;
    Result SetRenderTargetsAndUnorderedAccessViews(std::uint32_t targetCount, CGpuView* const* targets,
                                                   CGpuView* depthStencil, std::uint32_t first, std::uint32_t count,
                                                   CGpuView* const* views) final;
    Result SetBlendState(CGpuBlendState* state, const float blendFactor[4], std::uint32_t sampleMask) final;
    Result SetDepthStencilState(CGpuDepthStencilState* state, std::uint32_t stencilRef) final;
    Result SetRasterizerState(CGpuRasterizerState* state) final;
    Result SetViewports(std::uint32_t count, const Viewport* viewports) final;
    Result SetScissorRects(std::uint32_t count, const ScissorRect* rects) final;
    Result SetStreamOutputTargets(std::uint32_t count, CGpuBuffer* const* buffers,
                                  const std::uint32_t* offsets) final;
    void ClearState() final;
    // Both contexts run a command list the same way, on themselves.
    Result ExecuteCommandList(CGpuCommandList* list, bool restoreState) override;

    int BeginEvent(const char* name) final;
    int EndEvent() final;
    void SetMarker(const char* name) final;
    void SetMultithreadProtected(bool on) final { m_bProtected.store(on); }
    bool GetMultithreadProtected() const final { return m_bProtected.load(); }
    // Holds the context's lock while multithread protection is on (and
    // nothing otherwise); every call that reads or changes the state takes
    // it first, before any lock of the back-end.
    std::unique_lock<std::recursive_mutex> Protect()
    {
        return m_bProtected.load(std::memory_order_relaxed) ? std::unique_lock<std::recursive_mutex>(m_protection)
                                                            : std::unique_lock<std::recursive_mutex>();
    }

    const PipelineBindings& Bindings() const { return m_bindings; }
    // Takes over the whole state (a command list's recorded state).
    void AdoptBindings(const PipelineBindings& bindings)
    {
        const std::uint64_t pipeline = m_bindings.pipelineVersion, state = m_bindings.stateVersion;
        m_bindings = bindings;
        m_bindings.pipelineVersion = pipeline + 1;
        m_bindings.stateVersion = state + 1;
    }

protected:
    enum class AnnotationKind { Begin = 0, End = 1, Marker = 2 };
    // What a back-end does with an annotation.
    virtual void Annotate(AnnotationKind kind, const char* name) = 0;

    // The checks every draw makes before the back-end runs it; *reason says
    // what is missing or mismatched.
    Result CheckDraw(bool indexed, std::string* reason) const;
    // An indirect draw's arguments: a buffer made for them, holding the
    // words at the offset.
    // DrawAuto's source: a buffer made for stream output at vertex slot 0
    // with a stride, on top of what every draw checks.
    Result CheckDrawAuto(std::string* reason) const;
    // True when the bound geometry stage streams out and a target is bound.
    bool StreamsOut() const;
    // After a draw that streamed out: the next one goes on after what it
    // wrote.
    void StreamOutputWritten()
    {
        if (StreamsOut()) m_bindings.streamOutputOffsets.fill(kStreamOutputAppend);
    }
    static Result CheckIndirectArguments(const CGpuBuffer* arguments, std::uint32_t offset, bool indexed);
    PipelineBindings m_bindings;

private:
    int m_nOpenEvents = 0;
    std::recursive_mutex m_protection;
    std::atomic<bool> m_bProtected{false};
};

}  // namespace host::gpu
