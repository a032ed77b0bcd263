#pragma once
// The GPU layer: one device interface the engine's graphics device creates
// its buffers, textures, views, samplers and swap chain through, and one
// immediate context that maps, copies, resolves and clears them. Two
// back-ends sit behind it, chosen when the device is created:
//   - Vulkan: a real GPU (lavapipe in tests and CI). It tracks the use of
//     every subresource and inserts the barriers and layout transitions a
//     driver of the old API did, renames dynamic buffers on each discard
//     map, and waits for the GPU where a read-back map needs it.
//   - Headless: no GPU. It checks every call against the rules below, keeps
//     every resource's bytes in memory, runs copies, clears and resolves on
//     them, and records each call with its result.
// Both refuse the same misuse with Result::InvalidArg: a view format outside
// the resource's typeless family, a render-target view of a mip above 0 of a
// multisampled texture, a map of a resource that is neither dynamic nor
// staging, a discard map of a non-dynamic resource, an unknown format.
//
// Objects are reference counted (AddRef / Release; GpuRef holds one
// reference) and each holds a reference on its device, so the device goes
// last. A lost device answers Result::DeviceRemoved to every later call.
//
// Threads: creation calls may come from any thread; the immediate context
// and the swap chain belong to one thread at a time (the caller serialises,
// as the engine's device context lock does, or switches the context's
// multithread protection on).
//
// Shaders: a program (DXBC or SPIR-V, see ShaderReflection.h) becomes a
// shader object of one stage, reflected and, on Vulkan, translated to a
// SPIR-V module (ShaderTranslation.h). Draws build their pipelines from the
// bound state on first use and cache them (GpuPipeline.h keeps the state).
// A context holds a reference on each object bound to it until it is
// unbound or ClearState runs; as every object holds its device, a device
// whose context still has objects bound is not destroyed.
//
// A view slot a program reads but nothing is bound to reads zeros and takes
// no writes; an empty sampler slot samples with the default sampler state.
// Patch-list topologies draw through a bound hull and domain program.
//
// Stream output: a geometry stage made with a stream-output description
// writes its vertices into the buffers bound by SetStreamOutputTargets
// (transform feedback on Vulkan); each such buffer remembers how many bytes
// it holds, and DrawAuto draws that many vertices from vertex buffer 0.
#include "host/gpu/GpuTypes.h"
#include "host/gpu/ShaderReflection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::gpu {

class CGpuObject {
public:
    CGpuObject() = default;
    CGpuObject(const CGpuObject&) = delete;
    CGpuObject& operator=(const CGpuObject&) = delete;

    void AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the object is destroyed with the last. Returns the
    // references left.
    std::uint32_t Release()
    {
        const std::uint32_t left = m_nRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    std::uint32_t RefCount() const { return m_nRefs.load(std::memory_order_relaxed); }
    // A number no other object of the process has had: pipeline caches key
    // on it, where an address could come back for a new object.
    std::uint64_t UniqueId() const { return m_nId; }
    // The name graphics debuggers know the object by (empty until set). Set
    // where the object is made, before other threads see it.
    const std::string& DebugName() const
    {
        static const std::string kNone;
        return m_debugName ? *m_debugName : kNone;
    }
    void SetDebugName(std::string_view name) { m_debugName = std::make_unique<std::string>(name); }

protected:
    virtual ~CGpuObject() = default;

private:
    static std::uint64_t NextId()
    {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<std::uint32_t> m_nRefs{1};
    const std::uint64_t m_nId = NextId();
    std::unique_ptr<std::string> m_debugName; // rarely set: kept out of the object's own bytes
};

// One reference on a GPU object.
template <class T>
class GpuRef {
public:
    GpuRef() = default;
    GpuRef(std::nullptr_t) {}
    // Takes over a reference the caller owns.
    static GpuRef Adopt(T* object)
    {
        GpuRef ref;
        ref.m_p = object;
        return ref;
    }
    // Adds a reference of its own.
    static GpuRef Share(T* object)
    {
        if (object) object->AddRef();
        return Adopt(object);
    }
    GpuRef(const GpuRef& other) : m_p(other.m_p) { if (m_p) m_p->AddRef(); }
    GpuRef(GpuRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    GpuRef(GpuRef<U>&& other) noexcept : m_p(other.Detach()) {}
    GpuRef& operator=(GpuRef other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~GpuRef() { Reset(); }

    void Reset()
    {
        if (m_p) std::exchange(m_p, nullptr)->Release();
    }
    T* Detach() { return std::exchange(m_p, nullptr); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

class CGpuResource : public CGpuObject {
public:
    virtual ResourceDimension Dimension() const = 0;
};

class CGpuBuffer : public CGpuResource {
public:
    explicit CGpuBuffer(const BufferDesc& desc) : m_desc(desc) {}
    ResourceDimension Dimension() const override { return ResourceDimension::Buffer; }
    const BufferDesc& Desc() const { return m_desc; }

protected:
    BufferDesc m_desc;
};

class CGpuTexture : public CGpuResource {
public:
    explicit CGpuTexture(const TextureDesc& desc) : m_desc(desc) {}
    ResourceDimension Dimension() const override { return m_desc.dimension; }
    const TextureDesc& Desc() const { return m_desc; }
    std::uint32_t SubresourceCount() const { return m_desc.mipLevels * m_desc.arraySize; }
    // Subresource index of a mip of an array slice (a cube face is a slice).
    std::uint32_t SubresourceIndex(std::uint32_t mip, std::uint32_t slice) const
    {
        return mip + slice * m_desc.mipLevels;
    }
    std::uint32_t MipWidth(std::uint32_t mip) const { return Mip(m_desc.width, mip); }
    std::uint32_t MipHeight(std::uint32_t mip) const { return Mip(m_desc.height, mip); }
    std::uint32_t MipDepth(std::uint32_t mip) const
    {
        return m_desc.dimension == ResourceDimension::Texture3D ? Mip(m_desc.depth, mip) : 1;
    }
    static std::uint32_t Mip(std::uint32_t size, std::uint32_t mip) { return size >> mip ? size >> mip : 1; }

protected:
    TextureDesc m_desc;
};

class CGpuView : public CGpuObject {
public:
    CGpuView(ViewKind kind, const ViewDesc& desc, CGpuResource* resource)
        : m_kind(kind), m_desc(desc), m_resource(GpuRef<CGpuResource>::Share(resource))
    {
    }
    ViewKind Kind() const { return m_kind; }
    const ViewDesc& Desc() const { return m_desc; }
    CGpuResource* Resource() const { return m_resource.Get(); }

protected:
    ViewKind m_kind;
    ViewDesc m_desc;
    GpuRef<CGpuResource> m_resource;
};

class CGpuSampler : public CGpuObject {
public:
    explicit CGpuSampler(const SamplerDesc& desc) : m_desc(desc) {}
    const SamplerDesc& Desc() const { return m_desc; }

protected:
    SamplerDesc m_desc;
};

// A query. Occlusion, pipeline-statistics and timestamp-disjoint queries
// count what lies between Begin and End; event and timestamp queries have
// End only. The context checks the order of the calls here, for every
// back-end.
class CGpuQuery : public CGpuObject {
public:
    explicit CGpuQuery(QueryKind kind) : m_kind(kind) {}
    QueryKind Kind() const { return m_kind; }
    bool HasBegin() const { return m_kind != QueryKind::Event && m_kind != QueryKind::Timestamp; }

    Result CheckBegin()
    {
        if (!HasBegin()) return Result::InvalidArg;
        m_state = State::Building;
        return Result::Ok;
    }
    Result CheckEnd()
    {
        if (HasBegin() && m_state != State::Building) return Result::InvalidArg;
        m_state = State::Issued;
        return Result::Ok;
    }
    // A query answers once issued, into a buffer of its data's size (or
    // none, to ask whether it is ready).
    Result CheckGetData(const void* data, std::uint32_t size) const
    {
        if (m_state != State::Issued) return Result::InvalidArg;
        if (size != 0 && (size != QueryDataSize(m_kind) || !data)) return Result::InvalidArg;
        return Result::Ok;
    }

protected:
    enum class State { Idle, Building, Issued };
    QueryKind m_kind;
    State m_state = State::Idle;
};

// One stream-output entry of a geometry stage: components of one output
// element written to one buffer slot.
struct StreamOutputEntry {
    std::uint32_t stream = 0;
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint8_t startComponent = 0;
    std::uint8_t componentCount = 4;
    std::uint8_t outputSlot = 0;
};

constexpr std::uint32_t kNoRasterizedStream = 0xFFFFFFFFu;
// A stream-output target offset that goes on after the bytes the buffer
// holds already.
constexpr std::uint32_t kStreamOutputAppend = 0xFFFFFFFFu;
constexpr std::uint32_t kStreamOutputSlots = 4;
constexpr std::uint32_t kKeepRenderTargets = 0xFFFFFFFFu;
constexpr std::uint32_t kKeepUnorderedAccessViews = 0xFFFFFFFFu;

struct StreamOutputDesc {
    std::vector<StreamOutputEntry> entries;
    std::vector<std::uint32_t> bufferStrides;      // bytes per vertex of each buffer slot
    std::uint32_t rasterizedStream = 0;             // or kNoRasterizedStream
};

// A program of one stage: its reflection and, once translated, the SPIR-V
// the pipelines are built from.
class CGpuShader : public CGpuObject {
public:
    CGpuShader(ShaderStage stage, CShaderReflection reflection, std::vector<std::uint32_t> spirv)
        : m_stage(stage), m_reflection(std::move(reflection)), m_spirv(std::move(spirv))
    {
    }
    ShaderStage Stage() const { return m_stage; }
    const CShaderReflection& Reflection() const { return m_reflection; }
    const std::vector<std::uint32_t>& Spirv() const { return m_spirv; }
    const StreamOutputDesc& StreamOutput() const { return m_streamOutput; }
    void SetStreamOutput(const StreamOutputDesc& desc) { m_streamOutput = desc; }

protected:
    ShaderStage m_stage;
    CShaderReflection m_reflection;
    std::vector<std::uint32_t> m_spirv;
    StreamOutputDesc m_streamOutput;
};

// An input layout: the vertex elements of a vertex program's inputs, checked
// against that program's input signature when made.
class CGpuInputLayout : public CGpuObject {
public:
    struct Element {
        std::string semanticName;
        std::uint32_t semanticIndex = 0;
        Format format = Format::Unknown;
        std::uint32_t inputSlot = 0;
        std::uint32_t byteOffset = 0;   // resolved from kAppendAlignedElement
        bool perInstance = false;
        std::uint32_t instanceStepRate = 0;
        std::uint32_t location = 0;     // the input register of the program it feeds
    };
    explicit CGpuInputLayout(std::vector<Element> elements) : m_elements(std::move(elements)) {}
    const std::vector<Element>& Elements() const { return m_elements; }

protected:
    std::vector<Element> m_elements;
};

// Blend, depth-stencil and rasterizer state objects: an immutable
// description each.
template <class Desc>
class CGpuStateObject : public CGpuObject {
public:
    explicit CGpuStateObject(const Desc& desc) : m_desc(desc) {}
    const Desc& Description() const { return m_desc; }

protected:
    Desc m_desc;
};
using CGpuBlendState = CGpuStateObject<BlendDesc>;
using CGpuDepthStencilState = CGpuStateObject<DepthStencilDesc>;
using CGpuRasterizerState = CGpuStateObject<RasterizerDesc>;

// A display mode of an output (width, height, refresh rate as a fraction,
// format, scan-line order and scaling words).
struct DisplayModeDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshNumerator = 0;
    std::uint32_t refreshDenominator = 0;
    Format format = Format::Unknown;
    std::uint32_t scanlineOrdering = 0;
    std::uint32_t scaling = 0;
};

struct SwapChainDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    DisplayModeDesc mode;              // refresh rate and format words
    Format format = Format::B8G8R8A8_Unorm;
    std::uint32_t sampleCount = 1;
    std::uint32_t sampleQuality = 0;
    std::uint32_t bufferUsage = 0;     // render-target output and shader input (0x30)
    std::uint32_t bufferCount = 1;
    void* window = nullptr;            // an SDL window made for Vulkan, or null for an offscreen chain
    bool windowed = true;
    std::uint32_t flags = 0;
};

// The swap chain. Buffer 0 is the image the frame is drawn into; Present
// copies it to the screen (a window's Vulkan swap chain) or, offscreen, to a
// read-back copy that ReadPresentedImage returns.
// Present flag: test the presentation without showing anything.
inline constexpr std::uint32_t kPresentTest = 1;

class CGpuSwapChain : public CGpuObject {
public:
    explicit CGpuSwapChain(const SwapChainDesc& desc) : m_desc(desc) {}
    const SwapChainDesc& Desc() const { return m_desc; }

    virtual Result GetBuffer(std::uint32_t index, GpuRef<CGpuTexture>* buffer) = 0;
    // New buffers of the given size and format; 0 keeps the count, a width or
    // height of 0 takes the window's, Format::Unknown keeps the format. Every
    // reference on the old buffers must be gone first.
    virtual Result ResizeBuffers(std::uint32_t count, std::uint32_t width, std::uint32_t height,
                                 Format format, std::uint32_t flags) = 0;
    // Resizes the window (or, offscreen, records the size asked for).
    virtual Result ResizeTarget(const DisplayModeDesc& mode) = 0;
    virtual Result SetFullscreenState(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;
    // Sync interval 0: present at once; 1 or more: wait for vertical blanks.
    // With kPresentTest in flags nothing is shown: the call only answers
    // whether a present could be made.
    virtual Result Present(std::uint32_t syncInterval, std::uint32_t flags) = 0;
    virtual bool IsOffscreen() const = 0;
    // The image of the last Present (offscreen chains only), as rows of
    // width x 4 bytes in the buffer format; waits for the GPU.
    virtual Result ReadPresentedImage(std::vector<std::uint8_t>* pixels, std::uint32_t* width,
                                      std::uint32_t* height) = 0;
    // Presents done so far.
    virtual std::uint64_t PresentCount() const = 0;

protected:
    SwapChainDesc m_desc;
};

class IGpuContext;

// Work recorded on a deferred context, run by ExecuteCommandList.
class CGpuCommandList : public CGpuObject {
public:
    // Runs the recorded calls on a context, in order, each whatever the
    // ones before it gave (as a draw the old API skipped did not stop the
    // list); returns the first failure, or Result::Ok.
    virtual Result Replay(IGpuContext* context) const = 0;
    virtual std::size_t CallCount() const = 0;
};

enum class GpuContextType : std::uint32_t { Immediate = 0, Deferred = 1 };

// A context: the immediate one runs what it is given; a deferred one
// (IGpuDevice::CreateDeferredContext) records it into command lists. The
// immediate context: CPU access, copies, resolves, clears, state, draws.
class IGpuContext {
public:
    virtual ~IGpuContext() = default;

    // Maps one subresource. READ, WRITE and READ_WRITE need a staging
    // resource (with the matching CPU access) and wait for the GPU work that
    // uses it; WRITE_DISCARD needs a dynamic one and hands out fresh memory;
    // WRITE_NO_OVERWRITE needs a dynamic buffer and hands out the current one.
    virtual Result Map(CGpuResource* resource, std::uint32_t subresource, MapType type, std::uint32_t flags,
                       MappedSubresource* mapped) = 0;
    virtual Result Unmap(CGpuResource* resource, std::uint32_t subresource) = 0;
    // Copies every subresource; both resources must match in kind, size and
    // format family.
    virtual Result CopyResource(CGpuResource* destination, CGpuResource* source) = 0;
    // Copies a box of one subresource (the whole subresource when box is
    // null) to (x, y, z) of another. Buffers use left / right as bytes.
    virtual Result CopySubresourceRegion(CGpuResource* destination, std::uint32_t destinationSubresource,
                                         std::uint32_t x, std::uint32_t y, std::uint32_t z, CGpuResource* source,
                                         std::uint32_t sourceSubresource, const Box* box) = 0;
    // Writes CPU data into a box of a subresource (the whole one when box is
    // null) of a resource that is not dynamic, staging or immutable.
    virtual Result UpdateSubresource(CGpuResource* destination, std::uint32_t subresource, const Box* box,
                                     const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch) = 0;
    // Resolves a multisampled subresource into a single-sampled one.
    virtual Result ResolveSubresource(CGpuResource* destination, std::uint32_t destinationSubresource,
                                      CGpuResource* source, std::uint32_t sourceSubresource, Format format) = 0;
    virtual Result ClearRenderTargetView(CGpuView* view, const float color[4]) = 0;
    virtual Result ClearDepthStencilView(CGpuView* view, std::uint32_t clearFlags, float depth,
                                         std::uint8_t stencil) = 0;
    virtual Result ClearUnorderedAccessViewUint(CGpuView* view, const std::uint32_t values[4]) = 0;
    virtual Result ClearUnorderedAccessViewFloat(CGpuView* view, const float values[4]) = 0;
    // Hands the recorded work to the GPU.
    virtual Result Flush() = 0;

    // Pipeline state (GpuPipeline.h keeps it for both back-ends). Setters
    // refuse slots outside their stage's ranges with Result::InvalidArg and
    // change nothing then; a null object unbinds.
    virtual Result SetShader(ShaderStage stage, CGpuShader* shader) = 0;
    virtual Result SetConstantBuffers(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                                      CGpuBuffer* const* buffers) = 0;
    virtual Result SetShaderResources(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                                      CGpuView* const* views) = 0;
    virtual Result SetSamplers(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                               CGpuSampler* const* samplers) = 0;
    // Unordered-access views of the compute stage (u0-u7); the pixel
    // stage's come with its render targets (SetRenderTargetsAndUnorderedAccessViews).
    virtual Result SetUnorderedAccessViews(ShaderStage stage, std::uint32_t first, std::uint32_t count,
                                           CGpuView* const* views) = 0;
    virtual Result SetInputLayout(CGpuInputLayout* layout) = 0;
    virtual Result SetVertexBuffers(std::uint32_t first, std::uint32_t count, CGpuBuffer* const* buffers,
                                    const std::uint32_t* strides, const std::uint32_t* offsets) = 0;
    // format: R16_Uint or R32_Uint.
    virtual Result SetIndexBuffer(CGpuBuffer* buffer, Format format, std::uint32_t offset) = 0;
    virtual Result SetPrimitiveTopology(PrimitiveTopology topology) = 0;
    virtual Result SetRenderTargets(std::uint32_t count, CGpuView* const* targets, CGpuView* depthStencil) = 0;
    // The render-target view bound at slot 0 and the depth-stencil view
    // (empty references where none is bound).
    virtual void GetRenderTargets(GpuRef<CGpuView>* target0, GpuRef<CGpuView>* depthStencil) = 0;
    // Render targets and the pixel stage's unordered-access views in one
    // call: the views go to slots first..first+count-1 (first at least the
    // target count, all below 8, the slots a target uses not shared) and
    // every other pixel slot is emptied. kKeepRenderTargets as targetCount
    // keeps the targets and depth-stencil view; kKeepUnorderedAccessViews as
    // count keeps the views.
    virtual Result SetRenderTargetsAndUnorderedAccessViews(std::uint32_t targetCount, CGpuView* const* targets,
                                                           CGpuView* depthStencil, std::uint32_t first,
                                                           std::uint32_t count, CGpuView* const* views) = 0;
    // A null state is the default description's.
    virtual Result SetBlendState(CGpuBlendState* state, const float blendFactor[4], std::uint32_t sampleMask) = 0;
    virtual Result SetDepthStencilState(CGpuDepthStencilState* state, std::uint32_t stencilRef) = 0;
    virtual Result SetRasterizerState(CGpuRasterizerState* state) = 0;
    virtual Result SetViewports(std::uint32_t count, const Viewport* viewports) = 0;
    virtual Result SetScissorRects(std::uint32_t count, const ScissorRect* rects) = 0;
    // Buffers made with kBindStreamOutput that the geometry stage's stream
    // output writes, slot i from offsets[i] bytes (kStreamOutputAppend: after
    // what the buffer holds), or from 0 when offsets is null. Slots from
    // count up are unbound.
    virtual Result SetStreamOutputTargets(std::uint32_t count, CGpuBuffer* const* buffers,
                                          const std::uint32_t* offsets) = 0;
    // Unbinds everything and restores every default.
    virtual void ClearState() = 0;

    // Draws with the bound state. A draw that cannot run (no vertex
    // program, no target, a program input no stage before it writes, an
    // input layout that does not fit the vertex program) is skipped with
    // Result::InvalidArg.
    virtual Result Draw(std::uint32_t vertexCount, std::uint32_t firstVertex) = 0;
    virtual Result DrawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) = 0;
    virtual Result DrawInstanced(std::uint32_t vertexCountPerInstance, std::uint32_t instanceCount,
                                 std::uint32_t firstVertex, std::uint32_t firstInstance) = 0;
    virtual Result DrawIndexedInstanced(std::uint32_t indexCountPerInstance, std::uint32_t instanceCount,
                                        std::uint32_t firstIndex, std::int32_t baseVertex,
                                        std::uint32_t firstInstance) = 0;
    // Draws whose arguments the GPU reads from a buffer made with
    // kMiscDrawIndirectArgs, at a 4-byte aligned offset: four words (vertex
    // count, instance count, first vertex, first instance) or five (index
    // count, instance count, first index, base vertex, first instance).
    virtual Result DrawInstancedIndirect(CGpuBuffer* arguments, std::uint32_t offset) = 0;
    virtual Result DrawIndexedInstancedIndirect(CGpuBuffer* arguments, std::uint32_t offset) = 0;
    // Draws the vertices a stream output wrote into the buffer bound at
    // vertex buffer slot 0 (made with kBindStreamOutput): as many as its
    // bytes past the slot's offset fill whole strides of the slot.
    virtual Result DrawAuto() = 0;

    // Queries (see CGpuQuery). GetData answers Result::False, writing
    // nothing, until the result is ready; without kGetDataDoNotFlush it
    // first submits the recorded work the query waits for.
    virtual Result Begin(CGpuQuery* query) = 0;
    virtual Result End(CGpuQuery* query) = 0;
    virtual Result GetData(CGpuQuery* query, void* data, std::uint32_t size, std::uint32_t flags) = 0;

    virtual GpuContextType Type() const = 0;
    // Annotations for graphics debuggers: named ranges and markers in the
    // recorded work (debug-utils labels on Vulkan when the loader has them,
    // recorded calls on the headless back-end). BeginEvent returns how many
    // events were open before it; EndEvent how many stay open, or -1 when
    // none was.
    virtual int BeginEvent(const char* name) = 0;
    virtual int EndEvent() = 0;
    virtual void SetMarker(const char* name) = 0;
    // Multithread protection: when on, every call of the context holds one
    // recursive lock, so that threads may share it (the old API's
    // multithread interface); off by default, as the caller serialises.
    virtual void SetMultithreadProtected(bool on) = 0;
    virtual bool GetMultithreadProtected() const = 0;
    // Deferred contexts: the calls recorded since the last command list, as
    // a new one; the context's state then goes back to its defaults (the
    // only behaviour: restoreState true is refused).
    virtual Result FinishCommandList(bool restoreState, GpuRef<CGpuCommandList>* list) = 0;
    // Runs a command list from the default state. Afterwards the context's
    // own state is back as it was (restoreState) or at its defaults.
    virtual Result ExecuteCommandList(CGpuCommandList* list, bool restoreState) = 0;

    // Runs the bound compute program over x by y by z thread groups;
    // Result::InvalidArg without a compute program.
    virtual Result Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) = 0;
};

// A deferred context: an object of its own (reference counted), and a
// context.
class CGpuDeferredContext : public CGpuObject {
public:
    virtual IGpuContext* Context() = 0;
};

enum class GpuBackend : std::uint32_t { Vulkan, Headless };

struct GpuDeviceSettings {
    GpuBackend backend = GpuBackend::Headless;
    // Vulkan: an SDL window made for Vulkan whose surface extensions the
    // instance needs; null for a device without a window (offscreen chains).
    void* window = nullptr;
    // Vulkan: use the validation layer when it is installed; every message it
    // reports then counts as a validation error (see ValidationMessages).
    bool validation = false;
    // Vulkan: the pipelines kept before the cache is emptied.
    std::uint32_t maxCachedPipelines = 1024;
};

class IGpuDevice : public CGpuObject {
public:
    virtual GpuBackend Backend() const = 0;
    // A short name of the adapter ("headless", or the Vulkan device name).
    virtual std::string AdapterName() const = 0;

    virtual Result CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData,
                                GpuRef<CGpuBuffer>* buffer) = 0;
    // initialData, when given, holds one entry per subresource.
    virtual Result CreateTexture(const TextureDesc& desc, const SubresourceData* initialData,
                                 GpuRef<CGpuTexture>* texture) = 0;
    // A null desc makes the whole-resource view of the resource's own format.
    virtual Result CreateView(ViewKind kind, CGpuResource* resource, const ViewDesc* desc,
                              GpuRef<CGpuView>* view) = 0;
    virtual Result CreateSampler(const SamplerDesc& desc, GpuRef<CGpuSampler>* sampler) = 0;
    virtual Result CreateQuery(QueryKind kind, GpuRef<CGpuQuery>* query) = 0;
    // A shader object of a stage from a program's bytes (DXBC or SPIR-V).
    // streamOutput, for the geometry stage only, makes the stage write its
    // outputs to stream-output buffers (a vertex or domain program may then
    // serve as the geometry stage). A program that is malformed, of another
    // stage, or refused by the translator gives Result::InvalidArg and, when
    // error is given, the reason.
    // An input layout for a vertex program: every input of the program that
    // the system does not generate must have an element of the same
    // semantic; elements the program does not read are kept but unused.
    virtual Result CreateInputLayout(const InputElementDesc* elements, std::uint32_t count, CGpuShader* vertexShader,
                                     GpuRef<CGpuInputLayout>* layout) = 0;
    virtual Result CreateBlendState(const BlendDesc& desc, GpuRef<CGpuBlendState>* state) = 0;
    virtual Result CreateDepthStencilState(const DepthStencilDesc& desc, GpuRef<CGpuDepthStencilState>* state) = 0;
    virtual Result CreateRasterizerState(const RasterizerDesc& desc, GpuRef<CGpuRasterizerState>* state) = 0;
    // Pipelines made so far (Vulkan; 0 headless): a draw with state seen
    // before makes none.
    virtual std::uint64_t PipelineCreationCount() const = 0;
    virtual Result CreateShader(ShaderStage stage, std::span<const std::uint8_t> code,
                                const StreamOutputDesc* streamOutput, GpuRef<CGpuShader>* shader,
                                std::string* error = nullptr) = 0;
    virtual Result CreateSwapChain(const SwapChainDesc& desc, GpuRef<CGpuSwapChain>* swapChain) = 0;

    // FormatSupport bits of a format.
    virtual Result CheckFormatSupport(Format format, std::uint32_t* support) = 0;
    // Quality levels of a sample count for a format; 0 levels when the count
    // is not supported (the call still succeeds).
    virtual Result CheckMultisampleQualityLevels(Format format, std::uint32_t sampleCount,
                                                 std::uint32_t* levels) = 0;

    virtual IGpuContext* ImmediateContext() = 0;
    // A context that records command lists (see GpuDeferredContext.h); it
    // may record on its own thread while the immediate context runs.
    virtual Result CreateDeferredContext(GpuRef<CGpuDeferredContext>* context) = 0;
    // Result::DeviceRemoved once the device is lost, else Result::Ok.
    virtual Result DeviceRemovedReason() const = 0;
    // Objects of the back-end still alive (resources, views, samplers,
    // queries, swap chains and their native objects); 0 once every object
    // made through this device is released. Waits for the GPU, so that
    // objects waiting for its work to finish are counted out.
    virtual std::uint64_t LiveObjectCount() = 0;
    // Messages of the validation layer (Vulkan with validation on).
    virtual std::vector<std::string> ValidationMessages() const = 0;
    // Whether the contexts' annotations reach a graphics debugger (Vulkan:
    // the loader has the debug-utils extension; headless: they are
    // recorded). Without them BeginEvent and EndEvent still count.
    virtual bool HasDebugLabels() const { return true; }
};

// Creates a device of the asked back-end. Vulkan fails with Result::Fail when
// no Vulkan driver (or no device of version 1.3) is found.
Result CreateGpuDevice(const GpuDeviceSettings& settings, GpuRef<IGpuDevice>* device);

}  // namespace host::gpu
