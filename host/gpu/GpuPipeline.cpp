#include "host/gpu/GpuPipeline.h"

#include "host/gpu/GpuBindings.h"
#include "host/gpu/GpuFormats.h"

#include <algorithm>
#include <strings.h>

namespace host::gpu {

namespace {

bool SameSemantic(const std::string& a, std::uint32_t aIndex, const std::string& b, std::uint32_t bIndex)
{
    return aIndex == bIndex && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Inputs the system fills in, which no earlier stage or vertex buffer needs
// to provide.
bool IsGenerated(const ShaderSignatureElement& e, ShaderStage consumer)
{
    switch (e.systemValue) {
    case kNameVertexId:
    case kNameInstanceId:
    case kNamePrimitiveId:
    case kNameIsFrontFace:
    case kNameSampleIndex:
    case kNameCoverage:
        return true;
    case kNamePosition:
        return consumer == ShaderStage::Pixel;  // the rasterizer's position
    default:
        return false;
    }
}

bool InRange(std::uint32_t value, std::uint32_t first, std::uint32_t last) { return value >= first && value <= last; }

}  // namespace

Result BuildInputLayout(const InputElementDesc* elements, std::uint32_t count, const CGpuShader* vertexShader,
                        std::vector<CGpuInputLayout::Element>* out)
{
    out->clear();
    if (!vertexShader || vertexShader->Reflection().Description().stage != ShaderStage::Vertex) return Result::InvalidArg;
    if (count > kMaxInputElements || (count && !elements)) return Result::InvalidArg;
    std::array<std::uint32_t, kVertexBufferSlots> slotEnd{};
    for (std::uint32_t i = 0; i < count; ++i) {
        const InputElementDesc& d = elements[i];
        const FormatInfo* info = FindFormat(d.format);
        if (!info || IsTypeless(d.format) || IsDepthFormat(d.format) || IsCompressed(d.format) ||
            d.inputSlot >= kVertexBufferSlots || !d.semanticName)
            return Result::InvalidArg;
        CGpuInputLayout::Element e;
        e.semanticName = d.semanticName;
        e.semanticIndex = d.semanticIndex;
        e.format = d.format;
        e.inputSlot = d.inputSlot;
        e.byteOffset = d.alignedByteOffset == kAppendAlignedElement ? slotEnd[d.inputSlot] : d.alignedByteOffset;
        if (e.byteOffset > 2048u - info->bytesPerBlock) return Result::InvalidArg;
        slotEnd[d.inputSlot] = e.byteOffset + info->bytesPerBlock;
        e.perInstance = d.perInstance;
        e.instanceStepRate = d.perInstance ? d.instanceStepRate : 0;
        e.location = ~0u;
        out->push_back(std::move(e));
    }
    // Each input the program reads gets the element of its semantic.
    for (const ShaderSignatureElement& input : vertexShader->Reflection().Inputs()) {
        if (IsGenerated(input, ShaderStage::Vertex)) continue;
        const auto found = std::find_if(out->begin(), out->end(), [&](const CGpuInputLayout::Element& e) {
            return SameSemantic(e.semanticName, e.semanticIndex, input.semanticName, input.semanticIndex);
        });
        if (found == out->end()) {
            out->clear();
            return Result::InvalidArg;
        }
        found->location = input.registerIndex;
    }
    return Result::Ok;
}

Result CheckBlendDesc(const BlendDesc& desc)
{
    for (const RenderTargetBlendDesc& t : desc.targets) {
        for (BlendFactor f : {t.src, t.dest, t.srcAlpha, t.destAlpha}) {
            const auto v = static_cast<std::uint32_t>(f);
            if (!InRange(v, 1, 11) && !InRange(v, 14, 19)) return Result::InvalidArg;
        }
        // Colour factors are not allowed for alpha.
        for (BlendFactor f : {t.srcAlpha, t.destAlpha}) {
            if (f == BlendFactor::SrcColor || f == BlendFactor::InvSrcColor || f == BlendFactor::DestColor ||
                f == BlendFactor::InvDestColor || f == BlendFactor::Src1Color || f == BlendFactor::InvSrc1Color)
                return Result::InvalidArg;
        }
        for (BlendOp op : {t.op, t.opAlpha})
            if (!InRange(static_cast<std::uint32_t>(op), 1, 5)) return Result::InvalidArg;
        if (t.writeMask > 0xF) return Result::InvalidArg;
    }
    return Result::Ok;
}

Result CheckDepthStencilDesc(const DepthStencilDesc& desc)
{
    if (!InRange(static_cast<std::uint32_t>(desc.depthFunc), 1, 8)) return Result::InvalidArg;
    for (const StencilFaceDesc& face : {desc.front, desc.back}) {
        for (StencilOp op : {face.failOp, face.depthFailOp, face.passOp})
            if (!InRange(static_cast<std::uint32_t>(op), 1, 8)) return Result::InvalidArg;
        if (!InRange(static_cast<std::uint32_t>(face.func), 1, 8)) return Result::InvalidArg;
    }
    return Result::Ok;
}

Result CheckRasterizerDesc(const RasterizerDesc& desc)
{
    if (!InRange(static_cast<std::uint32_t>(desc.fillMode), 2, 3) ||
        !InRange(static_cast<std::uint32_t>(desc.cullMode), 1, 3))
        return Result::InvalidArg;
    return Result::Ok;
}

bool StagesLink(const CShaderReflection& producer, const CShaderReflection& consumer, std::string* mismatch)
{
    const ShaderStage consumerStage = consumer.Description().stage;
    for (const ShaderSignatureElement& input : consumer.Inputs()) {
        if (IsGenerated(input, consumerStage)) continue;
        const auto outputs = producer.Outputs();
        const bool written = std::any_of(outputs.begin(), outputs.end(), [&](const ShaderSignatureElement& o) {
            return o.registerIndex == input.registerIndex &&
                   SameSemantic(o.semanticName, o.semanticIndex, input.semanticName, input.semanticIndex);
        });
        if (!written) {
            if (mismatch)
                *mismatch = "input " + input.semanticName + std::to_string(input.semanticIndex) + " (v" +
                            std::to_string(input.registerIndex) + ") is not written by the stage before";
            return false;
        }
    }
    return true;
}

std::vector<std::uint64_t> BoundObjectIds(const PipelineBindings& b)
{
    std::vector<std::uint64_t> ids;
    const auto add = [&](const CGpuObject* object) {
        if (object) ids.push_back(object->UniqueId());
    };
    for (const StageBindings& stage : b.stages) {
        add(stage.shader.Get());
        for (const auto& buffer : stage.constantBuffers) add(buffer.Get());
        for (const auto& view : stage.resources) add(view.Get());
        for (const auto& sampler : stage.samplers) add(sampler.Get());
        for (const auto& view : stage.unorderedAccess) add(view.Get());
    }
    add(b.inputLayout.Get());
    for (const VertexBufferBinding& vb : b.vertexBuffers) add(vb.buffer.Get());
    add(b.indexBuffer.Get());
    for (const auto& target : b.renderTargets) add(target.Get());
    add(b.depthStencil.Get());
    add(b.blendState.Get());
    add(b.depthStencilState.Get());
    add(b.rasterizerState.Get());
    for (const auto& target : b.streamOutputTargets) add(target.Get());
    return ids;
}

// ---------------------------------------------------------------------------

Result CGpuContextBase::SetShader(ShaderStage stage, CGpuShader* shader)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    const auto s = static_cast<std::uint32_t>(stage);
    if (s >= kShaderStages || (shader && shader->Stage() != stage)) return Result::InvalidArg;
    if (m_bindings.stages[s].shader.Get() != shader) {
        m_bindings.stages[s].shader = GpuRef<CGpuShader>::Share(shader);
        ++m_bindings.pipelineVersion;
    }
    return Result::Ok;
}

template <class T, std::size_t N>
static Result SetSlots(std::array<GpuRef<T>, N>* slots, std::uint32_t first, std::uint32_t count, T* const* objects)
{
    if (first > N || count > N - first || (count && !objects)) return Result::InvalidArg;
    for (std::uint32_t i = 0; i < count; ++i) (*slots)[first + i] = GpuRef<T>::Share(objects[i]);
    return Result::Ok;
}

Result CGpuContextBase::SetConstantBuffers(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                                           CGpuBuffer* const* buffers)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    const auto s = static_cast<std::uint32_t>(stage);
    if (s >= kShaderStages) return Result::InvalidArg;
    for (std::uint32_t i = 0; buffers && i < count; ++i)
        if (buffers[i] && !(buffers[i]->Desc().bindFlags & kBindConstantBuffer)) return Result::InvalidArg;
    return SetSlots(&m_bindings.stages[s].constantBuffers, first, count, buffers);
}

Result CGpuContextBase::SetShaderResources(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                                           CGpuView* const* views)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    const auto s = static_cast<std::uint32_t>(stage);
    if (s >= kShaderStages) return Result::InvalidArg;
    for (std::uint32_t i = 0; views && i < count; ++i)
        if (views[i] && views[i]->Kind() != ViewKind::ShaderResource) return Result::InvalidArg;
    return SetSlots(&m_bindings.stages[s].resources, first, count, views);
}

Result CGpuContextBase::SetSamplers(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                                    CGpuSampler* const* samplers)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    const auto s = static_cast<std::uint32_t>(stage);
    if (s >= kShaderStages) return Result::InvalidArg;
    return SetSlots(&m_bindings.stages[s].samplers, first, count, samplers);
}

Result CGpuContextBase::SetUnorderedAccessViews(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                                                CGpuView* const* views)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    // The pixel stage's slots are bound with its render targets.
    if (stage != ShaderStage::Compute) return Result::InvalidArg;
    for (std::uint32_t i = 0; views && i < count; ++i)
        if (views[i] && views[i]->Kind() != ViewKind::UnorderedAccess) return Result::InvalidArg;
    return SetSlots(&m_bindings.stages[static_cast<std::uint32_t>(stage)].unorderedAccess, first, count, views);
}

Result CGpuContextBase::SetInputLayout(CGpuInputLayout* layout)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (m_bindings.inputLayout.Get() != layout) {
        m_bindings.inputLayout = GpuRef<CGpuInputLayout>::Share(layout);
        ++m_bindings.pipelineVersion;
    }
    return Result::Ok;
}

Result CGpuContextBase::SetVertexBuffers(std::uint32_t first, std::uint32_t count, CGpuBuffer* const* buffers,
                                         const std::uint32_t* strides, const std::uint32_t* offsets)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (first > kVertexBufferSlots || count > kVertexBufferSlots - first) return Result::InvalidArg;
    if (count && (!buffers || !strides || !offsets)) return Result::InvalidArg;
    for (std::uint32_t i = 0; i < count; ++i)
        if (buffers[i] && !(buffers[i]->Desc().bindFlags & kBindVertexBuffer)) return Result::InvalidArg;
    for (std::uint32_t i = 0; i < count; ++i) {
        VertexBufferBinding& b = m_bindings.vertexBuffers[first + i];
        b.buffer = GpuRef<CGpuBuffer>::Share(buffers[i]);
        b.stride = strides[i];
        b.offset = offsets[i];
    }
    return Result::Ok;
}

Result CGpuContextBase::SetIndexBuffer(CGpuBuffer* buffer, Format format, std::uint32_t offset)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (buffer && (!(buffer->Desc().bindFlags & kBindIndexBuffer) ||
                   (format != Format::R16_Uint && format != Format::R32_Uint)))
        return Result::InvalidArg;
    m_bindings.indexBuffer = GpuRef<CGpuBuffer>::Share(buffer);
    m_bindings.indexFormat = format;
    m_bindings.indexOffset = offset;
    return Result::Ok;
}

Result CGpuContextBase::SetPrimitiveTopology(PrimitiveTopology topology)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    const auto t = static_cast<std::uint32_t>(topology);
    if (t > 5 && !InRange(t, 33, 64)) return Result::InvalidArg;
    if (m_bindings.topology != topology) {
        m_bindings.topology = topology;
        ++m_bindings.pipelineVersion;
    }
    return Result::Ok;
}

void CGpuContextBase::GetRenderTargets(GpuRef<CGpuView>* target0, GpuRef<CGpuView>* depthStencil)
{
    const auto guard = Protect();
    if (target0) *target0 = GpuRef<CGpuView>::Share(m_bindings.renderTargetCount ? m_bindings.renderTargets[0].Get() : nullptr);
    if (depthStencil) *depthStencil = GpuRef<CGpuView>::Share(m_bindings.depthStencil.Get());
}

Result CGpuContextBase::SetRenderTargets(std::uint32_t count, CGpuView* const* targets, CGpuView* depthStencil)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (count > kRenderTargetSlots || (count && !targets)) return Result::InvalidArg;
    for (std::uint32_t i = 0; i < count; ++i)
        if (targets[i] && targets[i]->Kind() != ViewKind::RenderTarget) return Result::InvalidArg;
    if (depthStencil && depthStencil->Kind() != ViewKind::DepthStencil) return Result::InvalidArg;
    for (std::uint32_t i = 0; i < kRenderTargetSlots; ++i)
        m_bindings.renderTargets[i] = i < count ? GpuRef<CGpuView>::Share(targets[i]) : nullptr;
    m_bindings.renderTargetCount = count;
    m_bindings.depthStencil = GpuRef<CGpuView>::Share(depthStencil);
    ++m_bindings.pipelineVersion;
    return Result::Ok;
}

Result CGpuContextBase::SetRenderTargetsAndUnorderedAccessViews(std::uint32_t targetCount, CGpuView* const* targets,
                                                                CGpuView* depthStencil, std::uint32_t first,
                                                                std::uint32_t count, CGpuView* const* views)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    const bool keepTargets = targetCount == kKeepRenderTargets;
    const bool keepViews = count == kKeepUnorderedAccessViews;
    const std::uint32_t targetsAfter = keepTargets ? m_bindings.renderTargetCount : targetCount;
    if (!keepViews) {
        if (first > kUnorderedAccessSlots || count > kUnorderedAccessSlots - first || (count && !views))
            return Result::InvalidArg;
        if (count && first < targetsAfter) return Result::InvalidArg;
        for (std::uint32_t i = 0; i < count; ++i)
            if (views[i] && views[i]->Kind() != ViewKind::UnorderedAccess) return Result::InvalidArg;
    } else if (keepTargets) {
        return Result::Ok;
    }
    if (!keepTargets) {
        // Views kept must stay clear of the new targets' slots.
        if (keepViews)
            for (std::uint32_t i = 0; i < std::min(targetCount, kUnorderedAccessSlots); ++i)
                if (m_bindings.stages[4].unorderedAccess[i]) return Result::InvalidArg;
        if (const Result r = SetRenderTargets(targetCount, targets, depthStencil); Failed(r)) return r;
    }
    if (!keepViews) {
        auto& slots = m_bindings.stages[4].unorderedAccess;
        for (std::uint32_t i = 0; i < kUnorderedAccessSlots; ++i)
            slots[i] = i >= first && i < first + count ? GpuRef<CGpuView>::Share(views[i - first]) : nullptr;
    }
    return Result::Ok;
}

Result CGpuContextBase::SetBlendState(CGpuBlendState* state, const float blendFactor[4], std::uint32_t sampleMask)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (m_bindings.blendState.Get() != state) {
        m_bindings.blendState = GpuRef<CGpuBlendState>::Share(state);
        ++m_bindings.pipelineVersion;
    }
    for (int i = 0; i < 4; ++i) m_bindings.blendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
    m_bindings.sampleMask = sampleMask;
    return Result::Ok;
}

Result CGpuContextBase::SetStreamOutputTargets(std::uint32_t count, CGpuBuffer* const* buffers,
                                               const std::uint32_t* offsets)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (count > kStreamOutputSlots || (count && !buffers)) return Result::InvalidArg;
    for (std::uint32_t i = 0; i < count; ++i)
        if (buffers[i] && !(buffers[i]->Desc().bindFlags & kBindStreamOutput)) return Result::InvalidArg;
    for (std::uint32_t i = 0; i < kStreamOutputSlots; ++i) {
        m_bindings.streamOutputTargets[i] = i < count ? GpuRef<CGpuBuffer>::Share(buffers[i]) : nullptr;
        m_bindings.streamOutputOffsets[i] = i < count && offsets ? offsets[i] : 0;
    }
    return Result::Ok;
}

Result CGpuContextBase::SetDepthStencilState(CGpuDepthStencilState* state, std::uint32_t stencilRef)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (m_bindings.depthStencilState.Get() != state) {
        m_bindings.depthStencilState = GpuRef<CGpuDepthStencilState>::Share(state);
        ++m_bindings.pipelineVersion;
    }
    m_bindings.stencilRef = stencilRef;
    return Result::Ok;
}

Result CGpuContextBase::SetRasterizerState(CGpuRasterizerState* state)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (m_bindings.rasterizerState.Get() != state) {
        m_bindings.rasterizerState = GpuRef<CGpuRasterizerState>::Share(state);
        ++m_bindings.pipelineVersion;
    }
    return Result::Ok;
}

Result CGpuContextBase::SetViewports(std::uint32_t count, const Viewport* viewports)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (count > kViewportSlots || (count && !viewports)) return Result::InvalidArg;
    std::copy(viewports, viewports + count, m_bindings.viewports.begin());
    m_bindings.viewportCount = count;
    return Result::Ok;
}

Result CGpuContextBase::SetScissorRects(std::uint32_t count, const ScissorRect* rects)
{
    const auto guard = Protect();
    ++m_bindings.stateVersion;
    if (count > kViewportSlots || (count && !rects)) return Result::InvalidArg;
    std::copy(rects, rects + count, m_bindings.scissors.begin());
    m_bindings.scissorCount = count;
    return Result::Ok;
}

void CGpuContextBase::ClearState()
{
    const auto guard = Protect();
    const std::uint64_t pipeline = m_bindings.pipelineVersion, state = m_bindings.stateVersion;
    m_bindings = PipelineBindings();
    m_bindings.pipelineVersion = pipeline + 1;
    m_bindings.stateVersion = state + 1;
}

int CGpuContextBase::BeginEvent(const char* name)
{
    const auto guard = Protect();
    Annotate(AnnotationKind::Begin, name);
    return m_nOpenEvents++;
}

int CGpuContextBase::EndEvent()
{
    const auto guard = Protect();
    if (m_nOpenEvents == 0) return -1;
    Annotate(AnnotationKind::End, nullptr);
    return --m_nOpenEvents;
}

void CGpuContextBase::SetMarker(const char* name)
{
    const auto guard = Protect();
    Annotate(AnnotationKind::Marker, name);
}

Result CGpuContextBase::ExecuteCommandList(CGpuCommandList* list, bool restoreState)
{
    const auto guard = Protect();
    if (!list) return Result::InvalidArg;
    PipelineBindings saved;
    if (restoreState) saved = m_bindings;
    ClearState();
    const Result r = list->Replay(this);
    if (restoreState) {
        AdoptBindings(saved);
    } else {
        ClearState();
    }
    return r;
}

Result CGpuContextBase::CheckIndirectArguments(const CGpuBuffer* arguments, std::uint32_t offset, bool indexed)
{
    const std::uint64_t size = indexed ? 20 : 16;
    if (!arguments || !(arguments->Desc().miscFlags & kMiscDrawIndirectArgs) || offset % 4 != 0 ||
        offset + size > arguments->Desc().byteWidth)
        return Result::InvalidArg;
    return Result::Ok;
}

Result CGpuContextBase::CheckDraw(bool indexed, std::string* reason) const
{
    const auto fail = [&](std::string text) {
        if (reason) *reason = std::move(text);
        return Result::InvalidArg;
    };
    const CGpuShader* vertex = m_bindings.stages[0].shader.Get();
    if (!vertex) return fail("no vertex program is bound");
    if (m_bindings.topology == PrimitiveTopology::Undefined) return fail("no primitive topology is set");
    if (indexed && !m_bindings.indexBuffer) return fail("no index buffer is bound");
    const bool tessellated = m_bindings.stages[1].shader && m_bindings.stages[2].shader;
    const bool patches = static_cast<std::uint32_t>(m_bindings.topology) >= 33;
    if (tessellated != patches) return fail("patch lists go with a hull and a domain program, and only with them");
    if (!m_bindings.stages[1].shader != !m_bindings.stages[2].shader)
        return fail("a hull program needs a domain program and the other way round");

    // The input layout feeds every vertex input the system does not make.
    const auto inputs = vertex->Reflection().Inputs();
    const bool needsLayout = std::any_of(inputs.begin(), inputs.end(), [](const ShaderSignatureElement& e) {
        return !IsGenerated(e, ShaderStage::Vertex);
    });
    if (needsLayout) {
        if (!m_bindings.inputLayout) return fail("the vertex program reads inputs but no input layout is bound");
        for (const ShaderSignatureElement& input : inputs) {
            if (IsGenerated(input, ShaderStage::Vertex)) continue;
            const auto& elements = m_bindings.inputLayout->Elements();
            const bool fed = std::any_of(elements.begin(), elements.end(), [&](const CGpuInputLayout::Element& e) {
                return e.location == input.registerIndex &&
                       SameSemantic(e.semanticName, e.semanticIndex, input.semanticName, input.semanticIndex);
            });
            if (!fed)
                return fail("the input layout does not feed " + input.semanticName +
                            std::to_string(input.semanticIndex));
        }
    }

    // Each stage's inputs are the outputs of the stage before it.
    const CGpuShader* producer = vertex;
    for (std::uint32_t s = 1; s <= 4; ++s) {
        const CGpuShader* consumer = m_bindings.stages[s].shader.Get();
        if (!consumer) continue;
        // A vertex or domain program in the geometry slot only streams out
        // what the stage before it wrote.
        if (consumer->Reflection().Description().stage != consumer->Stage()) continue;
        std::string mismatch;
        // The hull program reads control points, linked by the patch; the
        // pixel program's inputs are checked against the last stage before
        // the rasterizer.
        if (s != 1 && !StagesLink(producer->Reflection(), consumer->Reflection(), &mismatch)) {
            static constexpr const char* kStages[] = {"vertex", "hull", "domain", "geometry", "pixel"};
            return fail(std::string(kStages[s]) + " " + mismatch);
        }
        producer = consumer;
    }
    return Result::Ok;
}

bool CGpuContextBase::StreamsOut() const
{
    const CGpuShader* geometry = m_bindings.stages[3].shader.Get();
    if (!geometry || geometry->StreamOutput().entries.empty()) return false;
    for (const auto& target : m_bindings.streamOutputTargets)
        if (target) return true;
    return false;
}

Result CGpuContextBase::CheckDrawAuto(std::string* reason) const
{
    const auto fail = [&](const char* text) {
        if (reason) *reason = text;
        return Result::InvalidArg;
    };
    const VertexBufferBinding& source = m_bindings.vertexBuffers[0];
    if (!source.buffer) return fail("DrawAuto needs a buffer at vertex slot 0");
    if (!(source.buffer->Desc().bindFlags & kBindStreamOutput))
        return fail("the buffer at vertex slot 0 was not made for stream output");
    if (source.stride == 0) return fail("vertex slot 0 has no stride");
    for (const auto& target : m_bindings.streamOutputTargets)
        if (target.Get() == source.buffer.Get()) return fail("the buffer at vertex slot 0 is a stream-output target");
    return CheckDraw(false, reason);
}

}  // namespace host::gpu
