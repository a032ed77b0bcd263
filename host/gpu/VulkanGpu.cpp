// The Vulkan back-end of the GPU layer.
//
// Work is recorded into one open command buffer (a batch) and submitted at
// Flush, Present, or when the CPU must wait for it (a read-back map). Every
// batch has a serial; a resource remembers the serial of the last batch that
// used it, so a map waits exactly for the work it depends on, and memory the
// GPU may still read (a renamed dynamic buffer, an upload, a released
// object) is freed or reused only once its batch has completed.
//
// Barriers: before each transfer or clear the context inserts a full memory
// barrier and moves every subresource it touches into the layout the command
// needs; each subresource's layout is tracked, as a driver of the old API
// did. This is conservative (whole-pipeline dependencies) and correct; the
// draw half of the layer can narrow it.
#include "host/gpu/VulkanGpu.h"

#include "host/gpu/GpuBackends.h"
#include "host/gpu/GpuBindings.h"
#include "host/gpu/GpuDeferredContext.h"
#include "host/gpu/GpuFormats.h"
#include "host/gpu/GpuPipeline.h"
#include "host/gpu/GpuRules.h"
#include "host/gpu/ShaderTranslation.h"
#include "host/gpu/VulkanFormats.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <algorithm>
#include <cstring>
#include <deque>

// Vulkan structures are written as Vk...Info info{VK_STRUCTURE_TYPE_...}:
// the type named, every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <functional>
#include <mutex>
#include <unordered_map>

namespace host::gpu {
namespace {

class CVulkanDevice;

Result FromVk(VkResult r)
{
    switch (r) {
    case VK_SUCCESS: return Result::Ok;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return Result::OutOfMemory;
    case VK_ERROR_DEVICE_LOST: return Result::DeviceRemoved;
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return Result::InvalidArg;
    default: return Result::Fail;
    }
}

// A buffer with its own memory, mapped when host-visible.
struct VulkanBufferMemory {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    std::uint8_t* mapped = nullptr;
    VkDeviceSize size = 0;
    std::uint64_t retireSerial = 0;   // the batch that last used it
};

// The planes a staging copy of a combined depth-stencil format keeps per
// subresource: the depth aspect as Vulkan copies it (4 bytes a texel) and
// then the stencil aspect (1 byte a texel).
bool IsCombinedDepthStencil(Format imageFormat)
{
    return imageFormat == Format::D24_Unorm_S8_Uint || imageFormat == Format::D32_Float_S8X24_Uint;
}

void PackedToPlanes(Format format, const std::uint8_t* packed, std::size_t texels, std::uint8_t* planes);

class CVulkanBuffer final : public CGpuBuffer {
public:
    CVulkanBuffer(const BufferDesc& desc, CVulkanDevice* device);
    ~CVulkanBuffer() override;

    CVulkanDevice* m_pDevice;
    GpuRef<IGpuDevice> m_device;
    VulkanBufferMemory m_current;
    std::vector<VulkanBufferMemory> m_retired;   // renamed allocations of a dynamic buffer
    VkBufferUsageFlags m_usage = 0;
    // Stream-output buffers: four bytes where transform feedback keeps the
    // byte position it has written up to, from the buffer's start.
    VulkanBufferMemory m_counter;
    std::uint64_t m_nLastUse = 0;   // serial of the last batch that read or wrote it
    bool m_bMapped = false;
};

class CVulkanTexture final : public CGpuTexture {
public:
    CVulkanTexture(const TextureDesc& desc, CVulkanDevice* device);
    ~CVulkanTexture() override;

    bool IsStaging() const { return m_desc.usage == Usage::Staging; }
    std::uint32_t LayerCount() const { return m_desc.dimension == ResourceDimension::Texture3D ? 1 : m_desc.arraySize; }
    // Byte offset of a subresource in a staging copy.
    VkDeviceSize StagingOffset(std::uint32_t subresource) const { return m_stagingOffsets[subresource]; }
    VkDeviceSize StagingSize(std::uint32_t subresource) const
    {
        return m_stagingOffsets[subresource + 1] - m_stagingOffsets[subresource];
    }

    CVulkanDevice* m_pDevice;
    GpuRef<IGpuDevice> m_device;
    Format m_imageFormat = Format::Unknown;   // the format the image is made in
    VkFormat m_vkFormat = VK_FORMAT_UNDEFINED;
    VkImageAspectFlags m_aspects = VK_IMAGE_ASPECT_COLOR_BIT;
    VkImage m_image = VK_NULL_HANDLE;
    VkDeviceMemory m_memory = VK_NULL_HANDLE;
    std::vector<VkImageLayout> m_layouts;   // per subresource
    // Staging textures live in a host-visible buffer instead of an image.
    VulkanBufferMemory m_staging;
    std::vector<VkDeviceSize> m_stagingOffsets;   // one per subresource, plus the end
    // A mapped subresource of a combined depth-stencil staging copy shows
    // the layer's packed texels here, converted from and to the planes.
    std::vector<std::vector<std::uint8_t>> m_depthShadows;
    // Dynamic textures: the upload a discard map hands out, per subresource.
    std::vector<VulkanBufferMemory> m_uploads;
    std::vector<MapType> m_mapTypes;
    std::vector<bool> m_mapped;
    std::uint64_t m_nLastUse = 0;
};

class CVulkanView final : public CGpuView {
public:
    CVulkanView(ViewKind kind, const ViewDesc& desc, CGpuResource* resource, CVulkanDevice* device);
    ~CVulkanView() override;

    CVulkanDevice* m_pDevice;
    VkImageView m_imageView = VK_NULL_HANDLE;
    VkBufferView m_bufferView = VK_NULL_HANDLE;
    // What the buffer view was made from: its buffer is the allocation it
    // names, which a discard map of a dynamic buffer replaces.
    VkBufferViewCreateInfo m_bufferViewInfo{VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO};
    VkExtent2D m_extent = {};
    std::uint32_t m_nLayers = 1;
};

class CVulkanSampler final : public CGpuSampler {
public:
    CVulkanSampler(const SamplerDesc& desc, CVulkanDevice* device);
    ~CVulkanSampler() override;

    CVulkanDevice* m_pDevice;
    GpuRef<IGpuDevice> m_device;
    VkSampler m_sampler = VK_NULL_HANDLE;
};

class CVulkanShader final : public CGpuShader {
public:
    CVulkanShader(ShaderStage stage, PreparedShader prepared, CVulkanDevice* device);
    ~CVulkanShader() override;

    CVulkanDevice* m_pDevice;
    GpuRef<IGpuDevice> m_device;
    VkShaderModule m_module = VK_NULL_HANDLE;
    // A DXBC vertex or domain program's bytes: a pipeline whose geometry
    // stage streams out this stage's outputs translates it again with that
    // stream output.
    std::vector<std::uint8_t> m_code;
};

class CVulkanQuery final : public CGpuQuery {
public:
    CVulkanQuery(QueryKind kind, CVulkanDevice* device);
    ~CVulkanQuery() override;

    CVulkanDevice* m_pDevice;
    GpuRef<IGpuDevice> m_device;
    VkQueryPool m_pool = VK_NULL_HANDLE;   // one query; none for events and disjoint queries
    std::uint64_t m_nSerial = 0;           // the batch of its End
};

// One pushed descriptor of a pipeline: which binding, and where the object
// it takes is bound on the context.
struct PipelineDescriptor {
    std::uint32_t binding = 0;
    VkDescriptorType type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    std::uint32_t stage = 0;
    std::uint32_t reg = 0;
};

// A graphics pipeline with its layout, made for one combination of the
// bound state (see CVulkanDevice::FindPipeline).
struct VulkanPipeline {
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    std::vector<PipelineDescriptor> descriptors;
    std::vector<std::uint32_t> vertexSlots;   // the vertex buffer slots the input layout reads
    // The stage before a pass-through stream output, translated with it.
    VkShaderModule streamOutputModule = VK_NULL_HANDLE;
};

class CVulkanContext final : public CGpuContextBase {
public:
    explicit CVulkanContext(CVulkanDevice* device) : m_pDevice(device) {}
    Result Draw(std::uint32_t vertexCount, std::uint32_t firstVertex) override
    {
        return RunDraw(false, vertexCount, 1, firstVertex, 0, 0);
    }
    Result DrawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) override
    {
        return RunDraw(true, indexCount, 1, firstIndex, baseVertex, 0);
    }
    Result DrawInstanced(std::uint32_t vertexCount, std::uint32_t instanceCount, std::uint32_t firstVertex,
                         std::uint32_t firstInstance) override
    {
        return RunDraw(false, vertexCount, instanceCount, firstVertex, 0, firstInstance);
    }
    Result DrawIndexedInstanced(std::uint32_t indexCount, std::uint32_t instanceCount, std::uint32_t firstIndex,
                                std::int32_t baseVertex, std::uint32_t firstInstance) override
    {
        return RunDraw(true, indexCount, instanceCount, firstIndex, baseVertex, firstInstance);
    }
    GpuContextType Type() const override { return GpuContextType::Immediate; }
    Result FinishCommandList(bool, GpuRef<CGpuCommandList>* list) override
    {
        *list = nullptr;
        return Result::InvalidArg;   // only deferred contexts record
    }
    Result DrawInstancedIndirect(CGpuBuffer* arguments, std::uint32_t offset) override
    {
        if (Failed(CheckIndirectArguments(arguments, offset, false))) return Result::InvalidArg;
        return RunDraw(false, 0, 0, 0, 0, 0, static_cast<CVulkanBuffer*>(arguments), offset);
    }
    Result DrawIndexedInstancedIndirect(CGpuBuffer* arguments, std::uint32_t offset) override
    {
        if (Failed(CheckIndirectArguments(arguments, offset, true))) return Result::InvalidArg;
        return RunDraw(true, 0, 0, 0, 0, 0, static_cast<CVulkanBuffer*>(arguments), offset);
    }
    Result DrawAuto() override
    {
        const auto guard = Protect();
        if (Failed(CheckDrawAuto(nullptr))) return Result::InvalidArg;
        return RunDraw(false, 0, 0, 0, 0, 0, nullptr, 0, true);
    }
    Result Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) override;
    void Annotate(AnnotationKind kind, const char* name) override;
    Result Begin(CGpuQuery* query) override;
    Result End(CGpuQuery* query) override;
    Result GetData(CGpuQuery* query, void* data, std::uint32_t size, std::uint32_t flags) override;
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

    // Records a copy of a box of one texture subresource into another (or a
    // staging copy), with every barrier it needs.
    Result CopyTextureRegion(CVulkanTexture* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                             std::uint32_t y, std::uint32_t z, CVulkanTexture* source,
                             std::uint32_t sourceSubresource, const Box& box);

    // Writes CPU rows into a box of a subresource (UpdateSubresource after
    // its checks, and the initial data of every resource).
    Result UploadRegion(CGpuResource* destination, std::uint32_t subresource, const Box& region, const void* data,
                        std::uint32_t rowPitch, std::uint32_t depthPitch);

private:
    Result ClearUnordered(CGpuView* view, const std::uint32_t* rawValues, const float* floatValues);
    // A draw with its counts, or with them in an arguments buffer.
    Result RunDraw(bool indexed, std::uint32_t count, std::uint32_t instances, std::uint32_t first,
                   std::int32_t baseVertex, std::uint32_t firstInstance, CVulkanBuffer* arguments = nullptr,
                   std::uint32_t argumentsOffset = 0, bool drawAuto = false);
    // The descriptor writes of a pipeline from what the stages have bound;
    // moves the images it reads or writes to their layouts.
    struct DescriptorWrites {
        std::vector<VkWriteDescriptorSet> writes;
        std::vector<VkDescriptorBufferInfo> buffers;
        std::vector<VkDescriptorImageInfo> images;
        std::vector<VkBufferView> texelBuffers;
        // A view slot the program reads was empty (or of the other kind)
        // and the device has no null descriptors: the draw cannot run.
        bool unwritable = false;
    };
    void WriteDescriptors(VkCommandBuffer cmd, const VulkanPipeline& pipeline, DescriptorWrites* out);
    // The pipeline of the bound state, looked up again only when the state
    // that chooses it has changed since the last draw.
    VulkanPipeline* m_pPipeline = nullptr;
    std::uint64_t m_nPipelineVersion = ~0ull;
    std::uint64_t m_nPipelineGeneration = ~0ull;

    CVulkanDevice* m_pDevice;
};

// One submission: a command pool with its command buffer, its fence, and
// what is freed when it completes.
struct Batch {
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    std::uint64_t serial = 0;
    bool recording = false;
};

class CVulkanDevice final : public IGpuDevice {
public:
    CVulkanDevice() : m_context(this) {}

    Result Initialise(const GpuDeviceSettings& settings);

    GpuBackend Backend() const override { return GpuBackend::Vulkan; }
    std::string AdapterName() const override { return m_adapterName; }
    Result CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, GpuRef<CGpuBuffer>* buffer) override;
    Result CreateTexture(const TextureDesc& desc, const SubresourceData* initialData,
                         GpuRef<CGpuTexture>* texture) override;
    Result CreateView(ViewKind kind, CGpuResource* resource, const ViewDesc* desc, GpuRef<CGpuView>* view) override;
    Result CreateSampler(const SamplerDesc& desc, GpuRef<CGpuSampler>* sampler) override;
    Result CreateQuery(QueryKind kind, GpuRef<CGpuQuery>* query) override;
    Result CreateInputLayout(const InputElementDesc* elements, std::uint32_t count, CGpuShader* vertexShader,
                             GpuRef<CGpuInputLayout>* layout) override;
    Result CreateBlendState(const BlendDesc& desc, GpuRef<CGpuBlendState>* state) override;
    Result CreateDepthStencilState(const DepthStencilDesc& desc, GpuRef<CGpuDepthStencilState>* state) override;
    Result CreateRasterizerState(const RasterizerDesc& desc, GpuRef<CGpuRasterizerState>* state) override;
    std::uint64_t PipelineCreationCount() const override { return m_nPipelinesCreated; }
    std::uint64_t PipelineGeneration() const { return m_nPipelineGeneration; }
    // The pipeline for the bound state: from the cache, or made and cached.
    // The cache is emptied when it reaches the settings' maxCachedPipelines.
    Result FindPipeline(const PipelineBindings& bindings, VulkanPipeline** pipeline);
    Result FindComputePipeline(CGpuShader* shader, VulkanPipeline** pipeline);
    Result MakePipelineLayout(const std::vector<const CGpuShader*>& shaders, std::uint32_t firstStage,
                              VulkanPipeline* made);
    VulkanPipeline* CachedPipeline(const std::string& key);
    Result KeepPipeline(VkResult created, std::string key, std::unique_ptr<VulkanPipeline> made,
                        VulkanPipeline** out);
    void PushDescriptors(VkCommandBuffer cmd, VkPipelineBindPoint point, VkPipelineLayout layout,
                         std::uint32_t count, const VkWriteDescriptorSet* writes)
    {
        m_pushDescriptorSet(cmd, point, layout, 0, count, writes);
    }
    VkBuffer ZeroBuffer();
    // A typed buffer view of the buffer's current allocation, made again
    // (the old one destroyed once no pending work uses it) after a discard
    // map renamed the buffer; null when that fails.
    VkBufferView CurrentBufferView(CVulkanView* view)
    {
        const auto* buffer = static_cast<const CVulkanBuffer*>(view->Resource());
        if (view->m_bufferViewInfo.buffer == buffer->m_current.buffer) return view->m_bufferView;
        VkBufferViewCreateInfo info = view->m_bufferViewInfo;
        info.buffer = buffer->m_current.buffer;
        VkBufferView made = VK_NULL_HANDLE;
        if (vkCreateBufferView(m_device, &info, nullptr, &made) != VK_SUCCESS) return VK_NULL_HANDLE;
        Created();
        DestroyLater(view->m_bufferView, vkDestroyBufferView);
        view->m_bufferView = made;
        view->m_bufferViewInfo = info;
        return made;
    }
    // The sampler an unbound sampler slot reads with (the device's own).
    VkSampler DefaultSampler();
    VkResult MakeSampler(const SamplerDesc& desc, VkSampler* sampler);
    // Views left unbound are written as null descriptors (robustness2):
    // reads give zeros, writes go nowhere.
    bool NullDescriptors() const { return m_bNullDescriptor; }
    Result CreateShader(ShaderStage stage, std::span<const std::uint8_t> code, const StreamOutputDesc* streamOutput,
                        GpuRef<CGpuShader>* shader, std::string* error) override;
    Result CreateSwapChain(const SwapChainDesc& desc, GpuRef<CGpuSwapChain>* swapChain) override;
    Result CheckFormatSupport(Format format, std::uint32_t* support) override;
    Result CheckMultisampleQualityLevels(Format format, std::uint32_t sampleCount, std::uint32_t* levels) override;
    Result CreateDeferredContext(GpuRef<CGpuDeferredContext>* context) override
    {
        return CreateDeferredGpuContext(this, context);
    }
    IGpuContext* ImmediateContext() override { return &m_context; }
    Result DeviceRemovedReason() const override { return m_bLost ? Result::DeviceRemoved : Result::Ok; }
    std::uint64_t LiveObjectCount() override
    {
        const auto lock = Lock();
        if (!m_bLost) WaitIdle();
        RunCompleted();
        return m_nLive.load();
    }
    std::vector<std::string> ValidationMessages() const override
    {
        std::lock_guard<std::mutex> lock(m_messageLock);
        return m_messages;
    }
    bool HasDebugLabels() const override { return m_bLabels; }

    // One lock serialises everything that records commands or touches the
    // batches: creation may come from loader threads while the immediate
    // context records on the main thread. Recursive, as creation records
    // uploads through the context.
    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock<std::recursive_mutex>(m_lock); }

    // Native object bookkeeping: every VkBuffer, VkImage, VkDeviceMemory,
    // view, sampler, surface and swap chain counts as one live object.
    void Created() { m_nLive.fetch_add(1); }
    void Destroyed() { m_nLive.fetch_sub(1); }

    VkDevice Device() const { return m_device; }
    bool Lost() const { return m_bLost; }
    VkDevice Handle() const { return m_device; }
    void MarkLost() { m_bLost = true; }
    // Notes a Vulkan result; a lost device is remembered for every later call.
    Result Check(VkResult r)
    {
        if (r == VK_ERROR_DEVICE_LOST) m_bLost = true;
        return FromVk(r);
    }

    // The open batch's command buffer (a batch is begun when none is open).
    VkCommandBuffer Commands();
    // Serial of the batch being recorded (the one new work goes into).
    std::uint64_t OpenSerial() const { return m_nNextSerial; }
    std::uint64_t CompletedSerial() const { return m_nCompleted; }
    Result Submit(VkSemaphore wait = VK_NULL_HANDLE, VkPipelineStageFlags waitStage = 0,
                  VkSemaphore signal = VK_NULL_HANDLE);
    // Waits until the batch of a serial has completed (submitting it first
    // when it is still open).
    Result WaitForSerial(std::uint64_t serial);
    void WaitIdle();
    // Polls the fences of submitted batches and runs what waited for them.
    void RunCompleted();
    // Runs fn once the open batch (and everything before it) has completed:
    // how objects the GPU may still use are freed.
    void AfterOpenBatch(std::function<void()> fn)
    {
        // Without an open batch, only submitted work can still use it.
        const std::uint64_t serial = m_open.recording ? m_nNextSerial : m_nNextSerial - 1;
        if (serial <= m_nCompleted) {
            fn();
            return;
        }
        m_deferred.push_back({serial, std::move(fn)});
    }

    // Destroys a native object once no batch that may use it is pending.
    template <class Handle>
    void DestroyLater(Handle handle, void (*destroy)(VkDevice, Handle, const VkAllocationCallbacks*))
    {
        if (handle == VK_NULL_HANDLE) return;
        AfterOpenBatch([this, handle, destroy] {
            destroy(m_device, handle, nullptr);
            Destroyed();
        });
    }

    Result AllocateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, bool hostVisible, VulkanBufferMemory* out);
    void FreeBufferNow(VulkanBufferMemory* b);
    void FreeBufferLater(VulkanBufferMemory b);
    Result AllocateMemory(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags wanted,
                          VkDeviceMemory* memory);
    // A host-visible buffer holding the bytes (zeros without data), freed
    // once the open batch completes.
    Result Upload(const void* data, VkDeviceSize size, VkBuffer* buffer, std::uint8_t** mapped = nullptr);
    Result ZeroImage(CVulkanTexture* texture);

    // Barriers for transfers and clears (see the top of the file).
    void GlobalBarrier(VkCommandBuffer cmd);
    void Transition(VkCommandBuffer cmd, CVulkanTexture* texture, std::uint32_t firstMip, std::uint32_t mipCount,
                    std::uint32_t firstLayer, std::uint32_t layerCount, VkImageLayout layout);

    VkSampleCountFlags SupportedSamples(Format format);
    bool SampleCountFor(Format format, std::uint32_t samples);

    VkInstance Instance() const { return m_instance; }
    VkPhysicalDevice Physical() const { return m_physical; }
    VkQueue Queue() const { return m_queue; }
    std::uint32_t QueueFamily() const { return m_nQueueFamily; }
    bool HasSwapchainExtension() const { return m_bSwapchain; }
    const VkPhysicalDeviceLimits& Limits() const { return m_limits; }
    // Transform feedback, for stream output (loaded when the device has it).
    PFN_vkCmdBindTransformFeedbackBuffersEXT m_bindFeedbackBuffers = nullptr;
    PFN_vkCmdBeginTransformFeedbackEXT m_beginFeedback = nullptr;
    PFN_vkCmdEndTransformFeedbackEXT m_endFeedback = nullptr;
    PFN_vkCmdDrawIndirectByteCountEXT m_drawByteCount = nullptr;

private:
    ~CVulkanDevice() override;
    Batch AcquireBatch();

    static VKAPI_ATTR VkBool32 VKAPI_CALL OnMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                    VkDebugUtilsMessageTypeFlagsEXT,
                                                    const VkDebugUtilsMessengerCallbackDataEXT* data, void* user)
    {
        auto* self = static_cast<CVulkanDevice*>(user);
        if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
            std::lock_guard<std::mutex> lock(self->m_messageLock);
            self->m_messages.emplace_back(data && data->pMessage ? data->pMessage : "");
        }
        return VK_FALSE;
    }

    VkInstance m_instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT m_messenger = VK_NULL_HANDLE;
    VkPhysicalDevice m_physical = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    std::uint32_t m_nQueueFamily = 0;
    VkPhysicalDeviceMemoryProperties m_memory = {};
    VkPhysicalDeviceLimits m_limits = {};
    std::string m_adapterName;
    bool m_bSwapchain = false;
    bool m_bPushDescriptors = false;
    bool m_bDepthClipEnable = false;
    bool m_bTransformFeedback = false;
    bool m_bNullDescriptor = false;
    bool m_bCustomBorderColor = false;
    PFN_vkCmdPushDescriptorSetKHR m_pushDescriptorSet = nullptr;
    bool m_bLabels = false;
    PFN_vkCmdBeginDebugUtilsLabelEXT m_beginLabel = nullptr;
    PFN_vkCmdEndDebugUtilsLabelEXT m_endLabel = nullptr;
    PFN_vkCmdInsertDebugUtilsLabelEXT m_insertLabel = nullptr;

public:
    // Labels in the recorded work: 0 begin, 1 end, 2 a marker. Nothing
    // without the debug-utils extension.
    void Label(int kind, const char* name)
    {
        if (!m_bLabels) return;
        VkCommandBuffer cmd = Commands();
        VkDebugUtilsLabelEXT label{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT};
        label.pLabelName = name ? name : "";
        if (kind == 0) m_beginLabel(cmd, &label);
        else if (kind == 1) m_endLabel(cmd);
        else m_insertLabel(cmd, &label);
    }

private:
    VkPipelineCache m_pipelineCache = VK_NULL_HANDLE;
    std::size_t m_nMaxPipelines = 1024;
    // Bumped each time the cache is emptied: a context's remembered pipeline
    // is then gone.
    std::uint64_t m_nPipelineGeneration = 0;
    std::unordered_map<std::string, std::unique_ptr<VulkanPipeline>> m_pipelines;
    std::uint64_t m_nPipelinesCreated = 0;
    // Read for constant buffers a program declares and the context leaves
    // unbound (they read zeros, as they did on the old API).
    VulkanBufferMemory m_zeroBuffer;
    VkSampler m_defaultSampler = VK_NULL_HANDLE;
    void DestroyPipelines();
    bool m_bLost = false;

    Batch m_open;
    std::deque<Batch> m_inFlight;
    std::vector<Batch> m_freeBatches;
    std::uint64_t m_nNextSerial = 1;
    std::uint64_t m_nCompleted = 0;
    struct Deferred {
        std::uint64_t serial;
        std::function<void()> fn;
    };
    std::deque<Deferred> m_deferred;

    std::atomic<std::uint64_t> m_nLive{0};
    std::recursive_mutex m_lock;
    mutable std::mutex m_messageLock;
    std::vector<std::string> m_messages;
    CVulkanContext m_context;
};

// ---------------------------------------------------------------------------
// Device

Result CVulkanDevice::Initialise(const GpuDeviceSettings& settings)
{
    m_nMaxPipelines = std::max<std::size_t>(settings.maxCachedPipelines, 1);
    std::uint32_t apiVersion = VK_API_VERSION_1_0;
    if (vkEnumerateInstanceVersion(&apiVersion) != VK_SUCCESS || apiVersion < VK_API_VERSION_1_3) {
        return Result::Fail;
    }
    std::vector<const char*> extensions;
    if (settings.window) {
        unsigned int count = 0;
        auto* window = static_cast<SDL_Window*>(settings.window);
        if (SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr)) {
            extensions.resize(count);
            SDL_Vulkan_GetInstanceExtensions(window, &count, extensions.data());
        }
    }
    std::vector<const char*> layers;
    bool debugUtils = false;
    if (settings.validation) {
        std::uint32_t count = 0;
        vkEnumerateInstanceLayerProperties(&count, nullptr);
        std::vector<VkLayerProperties> available(count);
        vkEnumerateInstanceLayerProperties(&count, available.data());
        for (const auto& layer : available) {
            if (std::strcmp(layer.layerName, "VK_LAYER_KHRONOS_validation") == 0) {
                layers.push_back("VK_LAYER_KHRONOS_validation");
                extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
                debugUtils = true;
            }
        }
    }
    // Annotations become debug-utils labels whenever the loader offers the
    // extension, validation or not.
    if (!debugUtils) {
        std::uint32_t count = 0;
        vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
        std::vector<VkExtensionProperties> available(count);
        vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());
        for (const auto& e : available)
            if (std::strcmp(e.extensionName, VK_EXT_DEBUG_UTILS_EXTENSION_NAME) == 0) {
                extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
                m_bLabels = true;
            }
    } else {
        m_bLabels = true;
    }
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "gorv";
    app.apiVersion = VK_API_VERSION_1_3;
    VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    instanceInfo.pApplicationInfo = &app;
    instanceInfo.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    instanceInfo.ppEnabledExtensionNames = extensions.data();
    instanceInfo.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
    instanceInfo.ppEnabledLayerNames = layers.data();
    if (vkCreateInstance(&instanceInfo, nullptr, &m_instance) != VK_SUCCESS) return Result::Fail;
    if (debugUtils) {
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(m_instance, "vkCreateDebugUtilsMessengerEXT"));
        VkDebugUtilsMessengerCreateInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
        info.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
        info.pfnUserCallback = &OnMessage;
        info.pUserData = this;
        if (create) create(m_instance, &info, nullptr, &m_messenger);
    }

    if (m_bLabels) {
        m_beginLabel = reinterpret_cast<PFN_vkCmdBeginDebugUtilsLabelEXT>(
            vkGetInstanceProcAddr(m_instance, "vkCmdBeginDebugUtilsLabelEXT"));
        m_endLabel = reinterpret_cast<PFN_vkCmdEndDebugUtilsLabelEXT>(
            vkGetInstanceProcAddr(m_instance, "vkCmdEndDebugUtilsLabelEXT"));
        m_insertLabel = reinterpret_cast<PFN_vkCmdInsertDebugUtilsLabelEXT>(
            vkGetInstanceProcAddr(m_instance, "vkCmdInsertDebugUtilsLabelEXT"));
        m_bLabels = m_beginLabel && m_endLabel && m_insertLabel;
    }

    // The first device of version 1.3 with a graphics queue.
    std::uint32_t count = 0;
    vkEnumeratePhysicalDevices(m_instance, &count, nullptr);
    std::vector<VkPhysicalDevice> physicals(count);
    vkEnumeratePhysicalDevices(m_instance, &count, physicals.data());
    for (VkPhysicalDevice physical : physicals) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(physical, &properties);
        if (properties.apiVersion < VK_API_VERSION_1_3) continue;
        std::uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(physical, &families, nullptr);
        std::vector<VkQueueFamilyProperties> familyProperties(families);
        vkGetPhysicalDeviceQueueFamilyProperties(physical, &families, familyProperties.data());
        for (std::uint32_t i = 0; i < families; ++i) {
            if (familyProperties[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
                m_physical = physical;
                m_nQueueFamily = i;
                m_adapterName = properties.deviceName;
                m_limits = properties.limits;
                break;
            }
        }
        if (m_physical) break;
    }
    if (!m_physical) return Result::Fail;
    vkGetPhysicalDeviceMemoryProperties(m_physical, &m_memory);

    std::uint32_t extensionCount = 0;
    vkEnumerateDeviceExtensionProperties(m_physical, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> available(extensionCount);
    vkEnumerateDeviceExtensionProperties(m_physical, nullptr, &extensionCount, available.data());
    std::vector<const char*> deviceExtensions;
    // The extensions the layer uses where the device has them:
    //   - swap chains, for windows;
    //   - push descriptors: draws bind their descriptors with no pool to fill;
    //   - depth clip control, as the old API's rasterizer state has it;
    //   - robustness2, for null descriptors in empty slots;
    //   - custom border colours;
    //   - transform feedback, for stream output.
    const std::pair<const char*, bool*> wanted[] = {
        {VK_KHR_SWAPCHAIN_EXTENSION_NAME, &m_bSwapchain},
        {VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME, &m_bPushDescriptors},
        {VK_EXT_DEPTH_CLIP_ENABLE_EXTENSION_NAME, &m_bDepthClipEnable},
        {VK_EXT_ROBUSTNESS_2_EXTENSION_NAME, &m_bNullDescriptor},
        {VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME, &m_bCustomBorderColor},
        {VK_EXT_TRANSFORM_FEEDBACK_EXTENSION_NAME, &m_bTransformFeedback},
    };
    for (const auto& e : available) {
        for (const auto& [name, present] : wanted) {
            if (std::strcmp(e.extensionName, name) == 0) {
                deviceExtensions.push_back(name);
                *present = true;
            }
        }
    }

    // The features the old API's level 11_0 promises that Vulkan leaves optional.
    VkPhysicalDeviceFeatures supported;
    vkGetPhysicalDeviceFeatures(m_physical, &supported);
    VkPhysicalDeviceFeatures features{};
    features.textureCompressionBC = supported.textureCompressionBC;
    features.imageCubeArray = supported.imageCubeArray;
    features.samplerAnisotropy = supported.samplerAnisotropy;
    features.geometryShader = supported.geometryShader;
    features.tessellationShader = supported.tessellationShader;
    features.independentBlend = supported.independentBlend;
    features.fragmentStoresAndAtomics = supported.fragmentStoresAndAtomics;
    features.vertexPipelineStoresAndAtomics = supported.vertexPipelineStoresAndAtomics;
    features.depthClamp = supported.depthClamp;
    features.depthBiasClamp = supported.depthBiasClamp;
    features.fillModeNonSolid = supported.fillModeNonSolid;
    features.dualSrcBlend = supported.dualSrcBlend;
    features.shaderClipDistance = supported.shaderClipDistance;
    features.shaderCullDistance = supported.shaderCullDistance;
    features.multiDrawIndirect = supported.multiDrawIndirect;
    features.drawIndirectFirstInstance = supported.drawIndirectFirstInstance;
    features.occlusionQueryPrecise = supported.occlusionQueryPrecise;
    features.pipelineStatisticsQuery = supported.pipelineStatisticsQuery;
    features.shaderStorageImageWriteWithoutFormat = supported.shaderStorageImageWriteWithoutFormat;
    features.shaderStorageImageExtendedFormats = supported.shaderStorageImageExtendedFormats;
    VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    features13.dynamicRendering = VK_TRUE;
    VkPhysicalDeviceDepthClipEnableFeaturesEXT depthClip{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_ENABLE_FEATURES_EXT};
    depthClip.depthClipEnable = VK_TRUE;
    if (m_bDepthClipEnable) features13.pNext = &depthClip;
    // An extension's feature structure joins the device's features when the
    // features the layer needs are there (usable() says, and may turn off
    // what it does not want); the extension is dropped otherwise.
    const auto enableFeatures = [&](auto* features, bool* available, const char* extension, auto usable) {
        if (!*available) return;
        VkPhysicalDeviceFeatures2 query{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
        query.pNext = features;
        vkGetPhysicalDeviceFeatures2(m_physical, &query);
        *available = usable(*features);
        features->pNext = features13.pNext;
        if (*available) features13.pNext = features;
        else
            std::erase_if(deviceExtensions, [extension](const char* name) { return std::strcmp(name, extension) == 0; });
    };
    VkPhysicalDeviceTransformFeedbackFeaturesEXT feedback{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_TRANSFORM_FEEDBACK_FEATURES_EXT};
    enableFeatures(&feedback, &m_bTransformFeedback, VK_EXT_TRANSFORM_FEEDBACK_EXTENSION_NAME,
                   [](const VkPhysicalDeviceTransformFeedbackFeaturesEXT& f) { return f.transformFeedback == VK_TRUE; });
    // Only the null descriptors of robustness2, not its costlier checks.
    VkPhysicalDeviceRobustness2FeaturesEXT robustness{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
    enableFeatures(&robustness, &m_bNullDescriptor, VK_EXT_ROBUSTNESS_2_EXTENSION_NAME,
                   [](VkPhysicalDeviceRobustness2FeaturesEXT& f) {
                       f.robustBufferAccess2 = f.robustImageAccess2 = VK_FALSE;
                       return f.nullDescriptor == VK_TRUE;
                   });
    // Border colours of any value, for samplers that do not know the format
    // of what they sample.
    VkPhysicalDeviceCustomBorderColorFeaturesEXT borderColors{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT};
    enableFeatures(&borderColors, &m_bCustomBorderColor, VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME,
                   [](const VkPhysicalDeviceCustomBorderColorFeaturesEXT& f) {
                       return f.customBorderColors == VK_TRUE && f.customBorderColorWithoutFormat == VK_TRUE;
                   });
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = m_nQueueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    deviceInfo.pNext = &features13;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = static_cast<std::uint32_t>(deviceExtensions.size());
    deviceInfo.ppEnabledExtensionNames = deviceExtensions.data();
    deviceInfo.pEnabledFeatures = &features;
    if (vkCreateDevice(m_physical, &deviceInfo, nullptr, &m_device) != VK_SUCCESS) return Result::Fail;
    vkGetDeviceQueue(m_device, m_nQueueFamily, 0, &m_queue);
    if (m_bPushDescriptors)
        m_pushDescriptorSet = reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(
            vkGetDeviceProcAddr(m_device, "vkCmdPushDescriptorSetKHR"));
    if (!m_pushDescriptorSet) return Result::Fail;
    if (m_bTransformFeedback) {
        m_bindFeedbackBuffers = reinterpret_cast<PFN_vkCmdBindTransformFeedbackBuffersEXT>(
            vkGetDeviceProcAddr(m_device, "vkCmdBindTransformFeedbackBuffersEXT"));
        m_beginFeedback = reinterpret_cast<PFN_vkCmdBeginTransformFeedbackEXT>(
            vkGetDeviceProcAddr(m_device, "vkCmdBeginTransformFeedbackEXT"));
        m_endFeedback = reinterpret_cast<PFN_vkCmdEndTransformFeedbackEXT>(
            vkGetDeviceProcAddr(m_device, "vkCmdEndTransformFeedbackEXT"));
        m_drawByteCount = reinterpret_cast<PFN_vkCmdDrawIndirectByteCountEXT>(
            vkGetDeviceProcAddr(m_device, "vkCmdDrawIndirectByteCountEXT"));
        m_bTransformFeedback = m_bindFeedbackBuffers && m_beginFeedback && m_endFeedback && m_drawByteCount;
    }
    VkPipelineCacheCreateInfo cacheInfo{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
    if (vkCreatePipelineCache(m_device, &cacheInfo, nullptr, &m_pipelineCache) != VK_SUCCESS) return Result::Fail;
    return Result::Ok;
}

CVulkanDevice::~CVulkanDevice()
{
    if (m_device) {
        vkDeviceWaitIdle(m_device);
        if (m_open.recording) {
            vkEndCommandBuffer(m_open.commands);
            m_open.recording = false;
        }
        m_nCompleted = m_nNextSerial;
        for (auto& d : m_deferred) d.fn();
        m_deferred.clear();
        auto destroy = [this](Batch& b) {
            if (b.fence) vkDestroyFence(m_device, b.fence, nullptr);
            if (b.pool) vkDestroyCommandPool(m_device, b.pool, nullptr);
        };
        destroy(m_open);
        for (Batch& b : m_inFlight) destroy(b);
        for (Batch& b : m_freeBatches) destroy(b);
        DestroyPipelines();
        for (auto& d : m_deferred) d.fn();
        m_deferred.clear();
        if (m_pipelineCache) vkDestroyPipelineCache(m_device, m_pipelineCache, nullptr);
        FreeBufferNow(&m_zeroBuffer);
        if (m_defaultSampler) vkDestroySampler(m_device, m_defaultSampler, nullptr);
        vkDestroyDevice(m_device, nullptr);
    }
    if (m_messenger) {
        auto destroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(m_instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroyMessenger) destroyMessenger(m_instance, m_messenger, nullptr);
    }
    if (m_instance) vkDestroyInstance(m_instance, nullptr);
}

Batch CVulkanDevice::AcquireBatch()
{
    if (!m_freeBatches.empty()) {
        Batch b = m_freeBatches.back();
        m_freeBatches.pop_back();
        vkResetCommandPool(m_device, b.pool, 0);
        vkResetFences(m_device, 1, &b.fence);
        return b;
    }
    Batch b;
    VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    poolInfo.queueFamilyIndex = m_nQueueFamily;
    vkCreateCommandPool(m_device, &poolInfo, nullptr, &b.pool);
    VkCommandBufferAllocateInfo allocateInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocateInfo.commandPool = b.pool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    vkAllocateCommandBuffers(m_device, &allocateInfo, &b.commands);
    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    vkCreateFence(m_device, &fenceInfo, nullptr, &b.fence);
    return b;
}

VkCommandBuffer CVulkanDevice::Commands()
{
    if (!m_open.recording) {
        if (!m_open.pool) m_open = AcquireBatch();
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(m_open.commands, &begin);
        m_open.recording = true;
        m_open.serial = m_nNextSerial;
    }
    return m_open.commands;
}

Result CVulkanDevice::Submit(VkSemaphore wait, VkPipelineStageFlags waitStage, VkSemaphore signal)
{
    if (m_bLost) return Result::DeviceRemoved;
    if (!m_open.recording && wait == VK_NULL_HANDLE && signal == VK_NULL_HANDLE) return Result::Ok;
    Commands();
    vkEndCommandBuffer(m_open.commands);
    m_open.recording = false;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &m_open.commands;
    if (wait) {
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &wait;
        submit.pWaitDstStageMask = &waitStage;
    }
    if (signal) {
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &signal;
    }
    const Result r = Check(vkQueueSubmit(m_queue, 1, &submit, m_open.fence));
    if (Failed(r)) return r;
    m_inFlight.push_back(m_open);
    m_open = Batch{};
    ++m_nNextSerial;
    RunCompleted();
    return Result::Ok;
}

void CVulkanDevice::RunCompleted()
{
    while (!m_inFlight.empty()) {
        const VkResult status = vkGetFenceStatus(m_device, m_inFlight.front().fence);
        if (status == VK_ERROR_DEVICE_LOST) m_bLost = true;
        if (status != VK_SUCCESS) break;
        m_nCompleted = m_inFlight.front().serial;
        m_freeBatches.push_back(m_inFlight.front());
        m_inFlight.pop_front();
    }
    while (!m_deferred.empty() && m_deferred.front().serial <= m_nCompleted) {
        auto fn = std::move(m_deferred.front().fn);
        m_deferred.pop_front();
        fn();
    }
}

Result CVulkanDevice::WaitForSerial(std::uint64_t serial)
{
    if (m_bLost) return Result::DeviceRemoved;
    if (serial <= m_nCompleted) return Result::Ok;
    if (serial >= m_nNextSerial) {
        const Result r = Submit();
        if (Failed(r)) return r;
    }
    while (!m_inFlight.empty() && m_inFlight.front().serial <= serial) {
        const Result r = Check(vkWaitForFences(m_device, 1, &m_inFlight.front().fence, VK_TRUE, UINT64_MAX));
        if (Failed(r)) return r;
        RunCompleted();
    }
    return Result::Ok;
}

void CVulkanDevice::WaitIdle()
{
    if (m_bLost) return;
    Submit();
    WaitForSerial(m_nNextSerial - 1);
}

Result CVulkanDevice::AllocateMemory(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags wanted,
                                     VkDeviceMemory* memory)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t i = 0; i < m_memory.memoryTypeCount; ++i) {
            if (!(requirements.memoryTypeBits & (1u << i))) continue;
            const VkMemoryPropertyFlags flags = m_memory.memoryTypes[i].propertyFlags;
            // First pass: every wanted property; second: host visibility only
            // where it is needed (device-local is a preference).
            const VkMemoryPropertyFlags need =
                pass == 0 ? wanted : wanted & (VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
            if ((flags & need) != need) continue;
            VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
            info.allocationSize = requirements.size;
            info.memoryTypeIndex = i;
            const VkResult r = vkAllocateMemory(m_device, &info, nullptr, memory);
            if (r != VK_SUCCESS) return Check(r);
            Created();
            return Result::Ok;
        }
    }
    return Result::OutOfMemory;
}

Result CVulkanDevice::AllocateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, bool hostVisible,
                                     VulkanBufferMemory* out)
{
    *out = {};
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = std::max<VkDeviceSize>(size, 4);
    info.usage = usage | VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkResult r = vkCreateBuffer(m_device, &info, nullptr, &out->buffer);
    if (r != VK_SUCCESS) return Check(r);
    Created();
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(m_device, out->buffer, &requirements);
    const VkMemoryPropertyFlags wanted = hostVisible
                                             ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                             : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    Result made = AllocateMemory(requirements, wanted, &out->memory);
    if (Succeeded(made)) made = Check(vkBindBufferMemory(m_device, out->buffer, out->memory, 0));
    if (Succeeded(made) && hostVisible) {
        void* p = nullptr;
        made = Check(vkMapMemory(m_device, out->memory, 0, VK_WHOLE_SIZE, 0, &p));
        out->mapped = static_cast<std::uint8_t*>(p);
    }
    out->size = size;
    if (Failed(made)) FreeBufferNow(out);
    return made;
}

void CVulkanDevice::FreeBufferNow(VulkanBufferMemory* b)
{
    if (b->buffer) {
        vkDestroyBuffer(m_device, b->buffer, nullptr);
        Destroyed();
    }
    if (b->memory) {
        vkFreeMemory(m_device, b->memory, nullptr);   // unmaps too
        Destroyed();
    }
    *b = {};
}

void CVulkanDevice::FreeBufferLater(VulkanBufferMemory b)
{
    if (!b.buffer && !b.memory) return;
    AfterOpenBatch([this, b]() mutable { FreeBufferNow(&b); });
}

Result CVulkanDevice::Upload(const void* data, VkDeviceSize size, VkBuffer* buffer, std::uint8_t** mapped)
{
    Commands();   // the upload serves the open batch, and lives until it completes
    VulkanBufferMemory upload;
    const Result r = AllocateBuffer(size, 0, true, &upload);
    if (Failed(r)) return r;
    if (data) std::memcpy(upload.mapped, data, size);
    else std::memset(upload.mapped, 0, size);
    *buffer = upload.buffer;
    if (mapped) *mapped = upload.mapped;
    FreeBufferLater(upload);
    return Result::Ok;
}

void CVulkanDevice::GlobalBarrier(VkCommandBuffer cmd)
{
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &barrier,
                         0, nullptr, 0, nullptr);
}

void CVulkanDevice::Transition(VkCommandBuffer cmd, CVulkanTexture* texture, std::uint32_t firstMip,
                               std::uint32_t mipCount, std::uint32_t firstLayer, std::uint32_t layerCount,
                               VkImageLayout layout)
{
    std::vector<VkImageMemoryBarrier> barriers;
    const std::uint32_t mips = texture->Desc().mipLevels;
    for (std::uint32_t layer = firstLayer; layer < firstLayer + layerCount; ++layer) {
        for (std::uint32_t mip = firstMip; mip < firstMip + mipCount; ++mip) {
            VkImageLayout& current = texture->m_layouts[mip + layer * mips];
            if (current == layout) continue;
            VkImageMemoryBarrier b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
            b.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
            b.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
            b.oldLayout = current;
            b.newLayout = layout;
            b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            b.image = texture->m_image;
            b.subresourceRange = {texture->m_aspects, mip, 1, layer, 1};
            barriers.push_back(b);
            current = layout;
        }
    }
    if (!barriers.empty()) {
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                             nullptr, 0, nullptr, static_cast<std::uint32_t>(barriers.size()), barriers.data());
    }
}

VkSampleCountFlags CVulkanDevice::SupportedSamples(Format format)
{
    const VulkanViewFormat v = VulkanFormatOf(format);
    if (v.format == VK_FORMAT_UNDEFINED || IsCompressed(format)) return 0;
    const bool depth = AspectsOf(v.format) != VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageFormatProperties properties;
    const VkImageUsageFlags usage =
        depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (vkGetPhysicalDeviceImageFormatProperties(m_physical, v.format, VK_IMAGE_TYPE_2D, VK_IMAGE_TILING_OPTIMAL, usage,
                                                 0, &properties) != VK_SUCCESS) {
        return 0;
    }
    return properties.sampleCounts;
}

bool CVulkanDevice::SampleCountFor(Format format, std::uint32_t samples)
{
    if (samples == 1) return true;
    const FormatInfo* info = FindFormat(format);
    if (!info || (info->flags & kFormatNoRenderTarget)) return false;
    return (SupportedSamples(format) & samples) != 0;
}

Result CVulkanDevice::CheckFormatSupport(Format format, std::uint32_t* support)
{
    const auto lock = Lock();
    *support = 0;
    if (m_bLost) return Result::DeviceRemoved;
    const FormatInfo* info = FindFormat(format);
    const VulkanViewFormat v = VulkanFormatOf(format);
    if (!info || v.format == VK_FORMAT_UNDEFINED) return Result::InvalidArg;
    VkFormatProperties properties;
    vkGetPhysicalDeviceFormatProperties(m_physical, v.format, &properties);
    const VkFormatFeatureFlags optimal = properties.optimalTilingFeatures;
    const VkFormatFeatureFlags buffer = properties.bufferFeatures;
    std::uint32_t bits = 0;
    const bool depthRead = info->flags & (kFormatDepthRead | kFormatStencilRead);
    if (!(info->flags & kFormatBufferOnly) && (optimal & VK_FORMAT_FEATURE_TRANSFER_DST_BIT)) {
        bits |= kSupportTexture2D | kSupportTextureCube | kSupportMip;
        if (!(info->flags & (kFormatDepth | kFormatCompressed)) && !depthRead) bits |= kSupportTexture3D;
    }
    if (!(info->flags & kFormatDepth) && (optimal & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT)) {
        bits |= kSupportShaderLoad | kSupportShaderSample;
    }
    if (buffer & VK_FORMAT_FEATURE_UNIFORM_TEXEL_BUFFER_BIT) bits |= kSupportBuffer | kSupportShaderLoad;
    if (buffer & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT) bits |= kSupportVertexBuffer;
    if (format == Format::R16_Uint || format == Format::R32_Uint) bits |= kSupportIndexBuffer;
    if (!(info->flags & (kFormatNoRenderTarget | kFormatTypeless)) && !depthRead &&
        (optimal & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)) {
        bits |= kSupportRenderTarget;
        if (optimal & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) bits |= kSupportBlendable | kSupportMultisampleResolve;
        if (SupportedSamples(format) & ~VK_SAMPLE_COUNT_1_BIT) bits |= kSupportMultisampleRenderTarget;
    }
    if ((info->flags & kFormatDepth) && (optimal & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)) {
        bits |= kSupportDepthStencil;
        if (SupportedSamples(format) & ~VK_SAMPLE_COUNT_1_BIT) bits |= kSupportMultisampleRenderTarget;
    }
    if (!(info->flags & (kFormatSrgb | kFormatTypeless)) && !depthRead &&
        (optimal & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT)) {
        bits |= kSupportTypedUnorderedAccess;
    }
    *support = bits;
    return Result::Ok;
}

Result CVulkanDevice::CheckMultisampleQualityLevels(Format format, std::uint32_t sampleCount, std::uint32_t* levels)
{
    const auto lock = Lock();
    *levels = 0;
    if (m_bLost) return Result::DeviceRemoved;
    if (!IsKnownFormat(format)) return Result::InvalidArg;
    if (sampleCount == 1) {
        *levels = VulkanFormatOf(format).format != VK_FORMAT_UNDEFINED ? 1 : 0;
    } else if (sampleCount <= 64 && SampleCountFor(format, sampleCount)) {
        *levels = 1;
    }
    return Result::Ok;
}

// ---------------------------------------------------------------------------
// Resources

VkBufferUsageFlags BufferUsageOf(const BufferDesc& d)
{
    VkBufferUsageFlags usage = 0;
    if (d.bindFlags & kBindVertexBuffer) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (d.bindFlags & kBindIndexBuffer) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (d.bindFlags & kBindConstantBuffer) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (d.bindFlags & kBindShaderResource) {
        usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT;
    }
    if (d.bindFlags & kBindUnorderedAccess) {
        usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT;
    }
    if (d.bindFlags & kBindStreamOutput)
        usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFORM_FEEDBACK_BUFFER_BIT_EXT;
    if (d.miscFlags & kMiscDrawIndirectArgs) usage |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
    return usage;
}

CVulkanBuffer::CVulkanBuffer(const BufferDesc& desc, CVulkanDevice* device)
    : CGpuBuffer(desc), m_pDevice(device), m_device(GpuRef<IGpuDevice>::Share(device)), m_usage(BufferUsageOf(desc))
{
}

CVulkanBuffer::~CVulkanBuffer()
{
    const auto lock = m_pDevice->Lock();
    m_pDevice->FreeBufferLater(m_current);
    m_pDevice->FreeBufferLater(m_counter);
    for (auto& b : m_retired) m_pDevice->FreeBufferLater(b);
}

Result CVulkanDevice::CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData,
                                   GpuRef<CGpuBuffer>* buffer)
{
    const auto lock = Lock();
    *buffer = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    const Result checked = CheckBufferDesc(desc, initialData);
    if (Failed(checked)) return checked;
    if ((desc.bindFlags & kBindStreamOutput) && !m_bTransformFeedback) return Result::InvalidArg;
    auto made = GpuRef<CVulkanBuffer>::Adopt(new CVulkanBuffer(desc, this));
    const bool hostVisible = desc.usage == Usage::Dynamic || desc.usage == Usage::Staging;
    Result r = AllocateBuffer(desc.byteWidth, made->m_usage, hostVisible, &made->m_current);
    if (Failed(r)) return r;
    if (desc.bindFlags & kBindStreamOutput) {
        r = AllocateBuffer(4, VK_BUFFER_USAGE_TRANSFORM_FEEDBACK_COUNTER_BUFFER_BIT_EXT, false, &made->m_counter);
        if (Failed(r)) return r;
        vkCmdFillBuffer(Commands(), made->m_counter.buffer, 0, VK_WHOLE_SIZE, 0);
        made->m_nLastUse = OpenSerial();
    }
    if (hostVisible) std::memset(made->m_current.mapped, 0, desc.byteWidth);
    if (!initialData || !initialData->data) {
        // A new resource reads as zeros, as the old platform guaranteed.
        if (!hostVisible) {
            VkCommandBuffer cmd = Commands();
            vkCmdFillBuffer(cmd, made->m_current.buffer, 0, VK_WHOLE_SIZE, 0);
            made->m_nLastUse = OpenSerial();
        }
    } else {
        if (hostVisible) {
            std::memcpy(made->m_current.mapped, initialData->data, desc.byteWidth);
        } else {
            VkBuffer upload;
            r = Upload(initialData->data, desc.byteWidth, &upload);
            if (Failed(r)) return r;
            VkCommandBuffer cmd = Commands();
            VkBufferCopy region{0, 0, desc.byteWidth};
            vkCmdCopyBuffer(cmd, upload, made->m_current.buffer, 1, &region);
            made->m_nLastUse = OpenSerial();
        }
    }
    *buffer = std::move(made);
    return Result::Ok;
}

CVulkanTexture::CVulkanTexture(const TextureDesc& desc, CVulkanDevice* device)
    : CGpuTexture(desc), m_pDevice(device), m_device(GpuRef<IGpuDevice>::Share(device))
{
    m_imageFormat = ImageFormatOf(desc.format, desc.bindFlags);
    m_vkFormat = VulkanFormatOf(m_imageFormat).format;
    m_aspects = AspectsOf(m_vkFormat);
    m_layouts.assign(SubresourceCount(), VK_IMAGE_LAYOUT_UNDEFINED);
    m_depthShadows.resize(SubresourceCount());
    m_uploads.resize(SubresourceCount());
    m_mapTypes.resize(SubresourceCount(), MapType::Read);
    m_mapped.resize(SubresourceCount(), false);
}

CVulkanTexture::~CVulkanTexture()
{
    const auto lock = m_pDevice->Lock();
    CVulkanDevice* device = m_pDevice;
    device->FreeBufferLater(m_staging);
    for (auto& u : m_uploads) device->FreeBufferLater(u);
    device->DestroyLater(m_image, vkDestroyImage);
    device->DestroyLater(m_memory, vkFreeMemory);
}

// Bytes of one subresource in a staging copy: the packed layout, or the two
// planes of a combined depth-stencil format.
VkDeviceSize StagingBytes(const CVulkanTexture* t, std::uint32_t subresource)
{
    const SubresourceLayout l = LayoutOf(t, subresource);
    if (IsCombinedDepthStencil(t->m_imageFormat)) {
        return static_cast<VkDeviceSize>(l.width) * l.height * l.depth * 5;
    }
    return l.size;
}

Result CVulkanDevice::CreateTexture(const TextureDesc& desc, const SubresourceData* initialData,
                                    GpuRef<CGpuTexture>* texture)
{
    const auto lock = Lock();
    *texture = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    TextureDesc d = desc;
    const Result checked = CheckTextureDesc(
        &d, initialData, [](void* self, Format f, std::uint32_t n) { return static_cast<CVulkanDevice*>(self)->SampleCountFor(f, n); },
        this);
    if (Failed(checked)) return checked;
    auto made = GpuRef<CVulkanTexture>::Adopt(new CVulkanTexture(d, this));
    CVulkanTexture* t = made.Get();
    if (t->m_vkFormat == VK_FORMAT_UNDEFINED) return Result::InvalidArg;

    if (d.usage == Usage::Staging) {
        // A staging texture is CPU memory the GPU copies into and out of.
        t->m_stagingOffsets.push_back(0);
        for (std::uint32_t i = 0; i < t->SubresourceCount(); ++i) {
            const VkDeviceSize aligned = (t->m_stagingOffsets.back() + 15) & ~VkDeviceSize{15};
            t->m_stagingOffsets.back() = aligned;
            t->m_stagingOffsets.push_back(aligned + StagingBytes(t, i));
        }
        const Result r = AllocateBuffer(t->m_stagingOffsets.back(), 0, true, &t->m_staging);
        if (Failed(r)) return r;
        std::memset(t->m_staging.mapped, 0, t->m_stagingOffsets.back());
        if (initialData && initialData->data) {
            for (std::uint32_t i = 0; i < t->SubresourceCount(); ++i) {
                if (!initialData[i].data) return Result::InvalidArg;
                const SubresourceLayout l = LayoutOf(t, i);
                std::vector<std::uint8_t> packed(l.size);
                const auto* s = static_cast<const std::uint8_t*>(initialData[i].data);
                const std::uint32_t rowPitch = initialData[i].rowPitch ? initialData[i].rowPitch : l.rowPitch;
                const std::uint64_t depthPitch = initialData[i].slicePitch ? initialData[i].slicePitch : l.depthPitch;
                for (std::uint32_t z = 0; z < l.depth; ++z) {
                    for (std::uint32_t row = 0; row < l.rowCount; ++row) {
                        std::memcpy(packed.data() + z * l.depthPitch + row * l.rowPitch,
                                    s + z * depthPitch + row * rowPitch, l.rowPitch);
                    }
                }
                std::uint8_t* target = t->m_staging.mapped + t->StagingOffset(i);
                if (IsCombinedDepthStencil(t->m_imageFormat)) {
                    PackedToPlanes(t->m_imageFormat, packed.data(), std::size_t{l.width} * l.height * l.depth, target);
                } else {
                    std::memcpy(target, packed.data(), l.size);
                }
            }
        }
        *texture = std::move(made);
        return Result::Ok;
    }

    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    const bool is3D = d.dimension == ResourceDimension::Texture3D;
    info.imageType = is3D ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    info.format = t->m_vkFormat;
    info.extent = {d.width, d.height, is3D ? d.depth : 1};
    info.mipLevels = d.mipLevels;
    info.arrayLayers = t->LayerCount();
    info.samples = static_cast<VkSampleCountFlagBits>(d.sampleCount);
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (d.bindFlags & kBindShaderResource) info.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (d.bindFlags & kBindRenderTarget) info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (d.bindFlags & kBindDepthStencil) info.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (d.bindFlags & kBindUnorderedAccess) info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (d.miscFlags & kMiscTextureCube) info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    if (is3D && (d.bindFlags & kBindRenderTarget)) info.flags |= VK_IMAGE_CREATE_2D_ARRAY_COMPATIBLE_BIT;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    std::vector<VkFormat> viewFormats = FamilyViewFormats(d.format, d.bindFlags);
    // B8G8R8X8 views share the B8G8R8A8 image through a swizzle; a family
    // with one Vulkan format needs no mutable image.
    VkImageFormatListCreateInfo formatList{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
    if (viewFormats.size() > 1) {
        info.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
        if (IsCompressed(d.format)) info.flags |= VK_IMAGE_CREATE_EXTENDED_USAGE_BIT;
        formatList.viewFormatCount = static_cast<std::uint32_t>(viewFormats.size());
        formatList.pViewFormats = viewFormats.data();
        info.pNext = &formatList;
    }
    VkImageFormatProperties properties;
    if (vkGetPhysicalDeviceImageFormatProperties(m_physical, info.format, info.imageType, info.tiling, info.usage,
                                                 info.flags, &properties) != VK_SUCCESS) {
        return Result::InvalidArg;   // the format cannot be made with these uses here
    }
    VkResult vr = vkCreateImage(m_device, &info, nullptr, &t->m_image);
    if (vr != VK_SUCCESS) return Check(vr);
    Created();
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(m_device, t->m_image, &requirements);
    Result r = AllocateMemory(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &t->m_memory);
    if (Failed(r)) return r;
    r = Check(vkBindImageMemory(m_device, t->m_image, t->m_memory, 0));
    if (Failed(r)) return r;

    if (!initialData || !initialData->data) {
        r = ZeroImage(t);
        if (Failed(r)) return r;
    } else {
        for (std::uint32_t i = 0; i < t->SubresourceCount(); ++i) {
            if (!initialData[i].data) return Result::InvalidArg;
            const SubresourceLayout l = LayoutOf(t, i);
            r = m_context.UploadRegion(t, i, Box{0, 0, 0, l.width, l.height, l.depth}, initialData[i].data,
                                       initialData[i].rowPitch ? initialData[i].rowPitch : l.rowPitch,
                                       initialData[i].slicePitch ? initialData[i].slicePitch
                                                                 : static_cast<std::uint32_t>(l.depthPitch));
            if (Failed(r)) return r;
        }
    }
    *texture = std::move(made);
    return Result::Ok;
}

// A new image reads as zeros, as the old platform guaranteed: depth images
// and colour images are cleared, compressed ones get a copy of zero blocks.
Result CVulkanDevice::ZeroImage(CVulkanTexture* t)
{
    VkCommandBuffer cmd = Commands();
    GlobalBarrier(cmd);
    Transition(cmd, t, 0, t->Desc().mipLevels, 0, t->LayerCount(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    const VkImageSubresourceRange range{t->m_aspects, 0, t->Desc().mipLevels, 0, t->LayerCount()};
    if (t->m_aspects != VK_IMAGE_ASPECT_COLOR_BIT) {
        const VkClearDepthStencilValue zero{0.0f, 0};
        vkCmdClearDepthStencilImage(cmd, t->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
    } else if (!IsCompressed(t->m_imageFormat)) {
        const VkClearColorValue zero{};
        vkCmdClearColorImage(cmd, t->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
    } else {
        VkBuffer zeros;
        const Result r = Upload(nullptr, LayoutOf(t, 0).size, &zeros);
        if (Failed(r)) return r;
        std::vector<VkBufferImageCopy> regions;
        for (std::uint32_t i = 0; i < t->SubresourceCount(); ++i) {
            const std::uint32_t mip = i % t->Desc().mipLevels;
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, i / t->Desc().mipLevels, 1};
            region.imageExtent = {t->MipWidth(mip), t->MipHeight(mip), t->MipDepth(mip)};
            regions.push_back(region);
        }
        vkCmdCopyBufferToImage(cmd, zeros, t->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                               static_cast<std::uint32_t>(regions.size()), regions.data());
    }
    t->m_nLastUse = OpenSerial();
    return Result::Ok;
}

CVulkanView::CVulkanView(ViewKind kind, const ViewDesc& desc, CGpuResource* resource, CVulkanDevice* device)
    : CGpuView(kind, desc, resource), m_pDevice(device)
{
}

CVulkanView::~CVulkanView()
{
    const auto lock = m_pDevice->Lock();
    m_pDevice->DestroyLater(m_imageView, vkDestroyImageView);
    m_pDevice->DestroyLater(m_bufferView, vkDestroyBufferView);
}

Result CVulkanDevice::CreateView(ViewKind kind, CGpuResource* resource, const ViewDesc* desc, GpuRef<CGpuView>* view)
{
    const auto lock = Lock();
    *view = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    ViewDesc v;
    const Result checked = ResolveViewDesc(kind, resource, desc, &v);
    if (Failed(checked)) return checked;
    auto made = GpuRef<CVulkanView>::Adopt(new CVulkanView(kind, v, resource, this));
    if (resource->Dimension() == ResourceDimension::Buffer) {
        // Typed buffer views get a Vulkan buffer view; raw and structured
        // views are ranges of the buffer, bound as storage buffers.
        // A view of a dynamic buffer names the allocation current at its
        // creation; binding it makes it again when a discard map has given
        // the buffer another (see CurrentBufferView).
        if (v.format != Format::Unknown && !(v.flags & kViewRawBuffer)) {
            auto* buffer = static_cast<CVulkanBuffer*>(resource);
            const VulkanViewFormat f = VulkanFormatOf(v.format);
            VkFormatProperties properties;
            vkGetPhysicalDeviceFormatProperties(m_physical, f.format, &properties);
            const VkFormatFeatureFlags needed = kind == ViewKind::ShaderResource
                                                    ? VK_FORMAT_FEATURE_UNIFORM_TEXEL_BUFFER_BIT
                                                    : VK_FORMAT_FEATURE_STORAGE_TEXEL_BUFFER_BIT;
            if (!(properties.bufferFeatures & needed)) return Result::InvalidArg;
            const std::uint32_t elementSize = FindFormat(v.format)->bytesPerBlock;
            VkBufferViewCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO};
            info.buffer = buffer->m_current.buffer;
            info.format = f.format;
            info.offset = VkDeviceSize{v.firstElement} * elementSize;
            info.range = VkDeviceSize{v.elementCount} * elementSize;
            if (info.offset % m_limits.minTexelBufferOffsetAlignment != 0) return Result::InvalidArg;
            const VkResult r = vkCreateBufferView(m_device, &info, nullptr, &made->m_bufferView);
            if (r != VK_SUCCESS) return Check(r);
            made->m_bufferViewInfo = info;
            Created();
        }
        *view = std::move(made);
        return Result::Ok;
    }
    auto* t = static_cast<CVulkanTexture*>(resource);
    if (t->IsStaging()) return Result::InvalidArg;
    VulkanViewFormat f = VulkanFormatOf(v.format);
    const bool depthImage = t->m_aspects != VK_IMAGE_ASPECT_COLOR_BIT;
    if (depthImage) {
        // Views of a depth image read one aspect in the image's own format.
        f.format = t->m_vkFormat;
        if (kind == ViewKind::DepthStencil) f.aspect = t->m_aspects;
        else if (!(FindFormat(v.format)->flags & kFormatStencilRead)) f.aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
    }
    if (kind != ViewKind::ShaderResource) {
        // Attachments and storage images take no swizzle.
        f.swizzle = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                     VK_COMPONENT_SWIZZLE_IDENTITY};
    }
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = t->m_image;
    info.format = f.format;
    info.components = f.swizzle;
    const ViewRange range = TextureViewRange(t, v);
    std::uint32_t firstMip = kind == ViewKind::ShaderResource ? v.mostDetailedMip : v.mipSlice;
    std::uint32_t mipCount = kind == ViewKind::ShaderResource ? v.mipLevels : 1;
    std::uint32_t firstLayer = range.firstSlice;
    std::uint32_t layerCount = range.sliceCount;
    switch (v.dimension) {
    case ViewDimension::Texture2D:
    case ViewDimension::Texture2DMS:
        info.viewType = kind == ViewKind::ShaderResource ? VK_IMAGE_VIEW_TYPE_2D : VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        break;
    case ViewDimension::Texture2DArray:
    case ViewDimension::Texture2DMSArray:
        info.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        break;
    case ViewDimension::TextureCube:
        info.viewType = VK_IMAGE_VIEW_TYPE_CUBE;
        break;
    case ViewDimension::TextureCubeArray:
        info.viewType = VK_IMAGE_VIEW_TYPE_CUBE_ARRAY;
        break;
    case ViewDimension::Texture3D:
        if (kind == ViewKind::RenderTarget) {
            // A target of 3D slices is a 2D-array view of them.
            info.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
            firstLayer = v.firstWSlice;
            layerCount = v.wSize;
        } else {
            info.viewType = VK_IMAGE_VIEW_TYPE_3D;
        }
        break;
    default:
        return Result::InvalidArg;
    }
    info.subresourceRange = {f.aspect, firstMip, mipCount, firstLayer, layerCount};
    VkImageViewUsageCreateInfo usage{VK_STRUCTURE_TYPE_IMAGE_VIEW_USAGE_CREATE_INFO};
    usage.usage = kind == ViewKind::ShaderResource  ? VK_IMAGE_USAGE_SAMPLED_BIT
                  : kind == ViewKind::RenderTarget  ? VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT
                  : kind == ViewKind::DepthStencil  ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT
                                                    : VK_IMAGE_USAGE_STORAGE_BIT;
    info.pNext = &usage;
    // The view's format must serve its use on this device.
    VkFormatProperties properties;
    vkGetPhysicalDeviceFormatProperties(m_physical, f.format, &properties);
    const VkFormatFeatureFlags needed = kind == ViewKind::ShaderResource   ? VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT
                                        : kind == ViewKind::RenderTarget   ? VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT
                                        : kind == ViewKind::DepthStencil   ? VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT
                                                                           : VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT;
    if (!(properties.optimalTilingFeatures & needed)) return Result::InvalidArg;
    const VkResult r = vkCreateImageView(m_device, &info, nullptr, &made->m_imageView);
    if (r != VK_SUCCESS) return Check(r);
    Created();
    made->m_extent = {t->MipWidth(firstMip), t->MipHeight(firstMip)};
    made->m_nLayers = layerCount;
    *view = std::move(made);
    return Result::Ok;
}

CVulkanSampler::CVulkanSampler(const SamplerDesc& desc, CVulkanDevice* device)
    : CGpuSampler(desc), m_pDevice(device), m_device(GpuRef<IGpuDevice>::Share(device))
{
}

CVulkanSampler::~CVulkanSampler()
{
    const auto lock = m_pDevice->Lock();
    m_pDevice->DestroyLater(m_sampler, vkDestroySampler);
}

VkSamplerAddressMode AddressOf(AddressMode mode)
{
    switch (mode) {
    case AddressMode::Wrap: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case AddressMode::Mirror: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case AddressMode::Clamp: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case AddressMode::Border: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case AddressMode::MirrorOnce: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
    }
    return VK_SAMPLER_ADDRESS_MODE_REPEAT;
}

Result CVulkanDevice::CreateSampler(const SamplerDesc& desc, GpuRef<CGpuSampler>* sampler)
{
    const auto lock = Lock();
    *sampler = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    if (desc.maxAnisotropy < 1 || desc.maxAnisotropy > 16 || desc.minLod > desc.maxLod ||
        static_cast<std::uint32_t>(desc.addressU) - 1 > 4 || static_cast<std::uint32_t>(desc.addressV) - 1 > 4 ||
        static_cast<std::uint32_t>(desc.addressW) - 1 > 4 ||
        static_cast<std::uint32_t>(desc.comparisonFunc) - 1 > 7) {
        return Result::InvalidArg;
    }
    auto made = GpuRef<CVulkanSampler>::Adopt(new CVulkanSampler(desc, this));
    const VkResult r = MakeSampler(desc, &made->m_sampler);
    if (r != VK_SUCCESS) return Check(r);
    Created();
    *sampler = std::move(made);
    return Result::Ok;
}

VkResult CVulkanDevice::MakeSampler(const SamplerDesc& desc, VkSampler* sampler)
{
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = desc.magFilter == FilterMode::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = desc.minFilter == FilterMode::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = desc.mipFilter == FilterMode::Linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = AddressOf(desc.addressU);
    info.addressModeV = AddressOf(desc.addressV);
    info.addressModeW = AddressOf(desc.addressW);
    info.mipLodBias = std::clamp(desc.mipLodBias, -m_limits.maxSamplerLodBias, m_limits.maxSamplerLodBias);
    info.anisotropyEnable = desc.anisotropic ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = std::min(static_cast<float>(desc.maxAnisotropy), m_limits.maxSamplerAnisotropy);
    info.compareEnable = desc.comparison ? VK_TRUE : VK_FALSE;
    info.compareOp = static_cast<VkCompareOp>(static_cast<std::uint32_t>(desc.comparisonFunc) - 1);
    info.minLod = std::max(desc.minLod, 0.0f);
    info.maxLod = std::max(desc.maxLod, info.minLod);
    if (info.maxLod > 1000.0f) info.maxLod = VK_LOD_CLAMP_NONE;
    // The three standard border colours, or any other as a custom one where
    // the device has them (else the nearest standard one by alpha).
    const float* c = desc.borderColor;
    const bool white = c[0] == 1.0f && c[1] == 1.0f && c[2] == 1.0f && c[3] == 1.0f;
    const bool black = c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f && (c[3] == 0.0f || c[3] == 1.0f);
    info.borderColor = white          ? VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE
                       : c[3] == 1.0f ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK
                                      : VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    VkSamplerCustomBorderColorCreateInfoEXT custom{VK_STRUCTURE_TYPE_SAMPLER_CUSTOM_BORDER_COLOR_CREATE_INFO_EXT};
    if (!white && !black && m_bCustomBorderColor) {
        std::copy(c, c + 4, custom.customBorderColor.float32);
        custom.format = VK_FORMAT_UNDEFINED;
        info.borderColor = VK_BORDER_COLOR_FLOAT_CUSTOM_EXT;
        info.pNext = &custom;
    }
    return vkCreateSampler(m_device, &info, nullptr, sampler);
}

VkSampler CVulkanDevice::DefaultSampler()
{
    if (!m_defaultSampler) {
        // The old API's default sampler state: linear filtering, clamped
        // addresses, an opaque white border.
        SamplerDesc desc;
        std::fill(std::begin(desc.borderColor), std::end(desc.borderColor), 1.0f);
        if (MakeSampler(desc, &m_defaultSampler) != VK_SUCCESS) m_defaultSampler = VK_NULL_HANDLE;
    }
    return m_defaultSampler;
}

CVulkanShader::CVulkanShader(ShaderStage stage, PreparedShader prepared, CVulkanDevice* device)
    : CGpuShader(stage, std::move(prepared.reflection), std::move(prepared.spirv)), m_pDevice(device),
      m_device(GpuRef<IGpuDevice>::Share(device))
{
}

CVulkanShader::~CVulkanShader()
{
    const auto lock = m_pDevice->Lock();
    m_pDevice->DestroyLater(m_module, vkDestroyShaderModule);
}

Result CVulkanDevice::CreateShader(ShaderStage stage, std::span<const std::uint8_t> code,
                                   const StreamOutputDesc* streamOutput, GpuRef<CGpuShader>* shader, std::string* error)
{
    *shader = nullptr;
    // Reflection and translation need no lock: shaders are made on loader
    // threads while the context records.
    PreparedShader prepared;
    if (const Result r = PrepareShader(stage, code, streamOutput, &prepared, error); Failed(r)) return r;
    const auto lock = Lock();
    if (m_bLost) return Result::DeviceRemoved;
    auto made = GpuRef<CVulkanShader>::Adopt(new CVulkanShader(stage, std::move(prepared), this));
    if (streamOutput) made->SetStreamOutput(*streamOutput);
    if (made->Reflection().Form() == ShaderCodeForm::Dxbc && (stage == ShaderStage::Vertex || stage == ShaderStage::Domain))
        made->m_code.assign(code.begin(), code.end());
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = made->Spirv().size() * 4;
    info.pCode = made->Spirv().data();
    const VkResult r = vkCreateShaderModule(m_device, &info, nullptr, &made->m_module);
    if (r != VK_SUCCESS) return Check(r);
    Created();
    *shader = std::move(made);
    return Result::Ok;
}

CVulkanQuery::CVulkanQuery(QueryKind kind, CVulkanDevice* device)
    : CGpuQuery(kind), m_pDevice(device), m_device(GpuRef<IGpuDevice>::Share(device))
{
}

CVulkanQuery::~CVulkanQuery()
{
    const auto lock = m_pDevice->Lock();
    m_pDevice->DestroyLater(m_pool, vkDestroyQueryPool);
}

Result CVulkanDevice::CreateQuery(QueryKind kind, GpuRef<CGpuQuery>* query)
{
    const auto lock = Lock();
    *query = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    if (static_cast<std::uint32_t>(kind) > static_cast<std::uint32_t>(QueryKind::PipelineStatistics)) {
        return Result::InvalidArg;
    }
    auto made = GpuRef<CVulkanQuery>::Adopt(new CVulkanQuery(kind, this));
    if (kind == QueryKind::Occlusion || kind == QueryKind::Timestamp || kind == QueryKind::PipelineStatistics) {
        VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
        info.queryCount = 1;
        info.queryType = kind == QueryKind::Occlusion   ? VK_QUERY_TYPE_OCCLUSION
                         : kind == QueryKind::Timestamp ? VK_QUERY_TYPE_TIMESTAMP
                                                        : VK_QUERY_TYPE_PIPELINE_STATISTICS;
        // The eleven Vulkan statistics come back in bit order, which is the
        // order of the old API's eleven counters.
        if (kind == QueryKind::PipelineStatistics) info.pipelineStatistics = (1u << 11) - 1;
        if (VkResult r = vkCreateQueryPool(m_device, &info, nullptr, &made->m_pool); r != VK_SUCCESS) return Check(r);
        Created();
    }
    *query = std::move(made);
    return Result::Ok;
}

Result CVulkanContext::Begin(CGpuQuery* query)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    if (m_pDevice->Lost()) return Result::DeviceRemoved;
    if (!query) return Result::InvalidArg;
    if (const Result r = query->CheckBegin(); Failed(r)) return r;
    auto* q = static_cast<CVulkanQuery*>(query);
    VkCommandBuffer cmd = m_pDevice->Commands();
    if (q->m_pool) {
        vkCmdResetQueryPool(cmd, q->m_pool, 0, 1);
        vkCmdBeginQuery(cmd, q->m_pool, 0, q->Kind() == QueryKind::Occlusion ? VK_QUERY_CONTROL_PRECISE_BIT : 0);
    }
    return Result::Ok;
}

Result CVulkanContext::End(CGpuQuery* query)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    if (m_pDevice->Lost()) return Result::DeviceRemoved;
    if (!query) return Result::InvalidArg;
    if (const Result r = query->CheckEnd(); Failed(r)) return r;
    auto* q = static_cast<CVulkanQuery*>(query);
    VkCommandBuffer cmd = m_pDevice->Commands();   // opens the batch an event waits for
    if (q->Kind() == QueryKind::Timestamp) {
        vkCmdResetQueryPool(cmd, q->m_pool, 0, 1);
        vkCmdWriteTimestamp(cmd, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, q->m_pool, 0);
    } else if (q->m_pool) {
        vkCmdEndQuery(cmd, q->m_pool, 0);
    }
    q->m_nSerial = m_pDevice->OpenSerial();
    return Result::Ok;
}

Result CVulkanContext::GetData(CGpuQuery* query, void* data, std::uint32_t size, std::uint32_t flags)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    if (!query) return Result::InvalidArg;
    if (const Result r = query->CheckGetData(data, size); Failed(r)) return r;
    auto* q = static_cast<CVulkanQuery*>(query);
    device.RunCompleted();
    if (q->m_nSerial > device.CompletedSerial()) {
        if (!(flags & kGetDataDoNotFlush) && q->m_nSerial == device.OpenSerial()) {
            if (const Result r = device.Submit(); Failed(r)) return r;
        }
        device.RunCompleted();
        if (q->m_nSerial > device.CompletedSerial()) return Result::False;
    }
    if (size == 0) return Result::Ok;
    switch (q->Kind()) {
    case QueryKind::Event: {
        const std::uint32_t done = 1;
        std::memcpy(data, &done, 4);
        return Result::Ok;
    }
    case QueryKind::TimestampDisjoint: {
        const TimestampDisjointData disjoint{
            static_cast<std::uint64_t>(1e9 / static_cast<double>(device.Limits().timestampPeriod)), 0, 0};
        std::memcpy(data, &disjoint, sizeof disjoint);
        return Result::Ok;
    }
    default: {
        const VkResult r = vkGetQueryPoolResults(device.Handle(), q->m_pool, 0, 1, size, data, size,
                                                 VK_QUERY_RESULT_64_BIT);
        return r == VK_NOT_READY ? Result::False : r == VK_SUCCESS ? Result::Ok : Result::Fail;
    }
    }
}

// ---------------------------------------------------------------------------
// The immediate context

std::uint32_t MipOf(const CGpuTexture* t, std::uint32_t subresource) { return subresource % t->Desc().mipLevels; }
std::uint32_t LayerOf(const CGpuTexture* t, std::uint32_t subresource) { return subresource / t->Desc().mipLevels; }

// Converts between a combined depth-stencil staging copy's planes and the
// layer's packed texels (D24S8: depth in bits 0-23, stencil in 24-31;
// D32S8X24: the float, then the stencil byte).
void PlanesToPacked(Format format, const std::uint8_t* planes, std::size_t texels, std::uint8_t* packed)
{
    const std::uint8_t* stencil = planes + texels * 4;
    for (std::size_t i = 0; i < texels; ++i) {
        if (format == Format::D24_Unorm_S8_Uint) {
            std::uint32_t depth;
            std::memcpy(&depth, planes + i * 4, 4);
            const std::uint32_t word = (depth & 0xffffffu) | (std::uint32_t{stencil[i]} << 24);
            std::memcpy(packed + i * 4, &word, 4);
        } else {
            std::memcpy(packed + i * 8, planes + i * 4, 4);
            packed[i * 8 + 4] = stencil[i];
            std::memset(packed + i * 8 + 5, 0, 3);
        }
    }
}

void PackedToPlanes(Format format, const std::uint8_t* packed, std::size_t texels, std::uint8_t* planes)
{
    std::uint8_t* stencil = planes + texels * 4;
    for (std::size_t i = 0; i < texels; ++i) {
        if (format == Format::D24_Unorm_S8_Uint) {
            std::uint32_t word;
            std::memcpy(&word, packed + i * 4, 4);
            const std::uint32_t depth = word & 0xffffffu;
            std::memcpy(planes + i * 4, &depth, 4);
            stencil[i] = static_cast<std::uint8_t>(word >> 24);
        } else {
            std::memcpy(planes + i * 4, packed + i * 8, 4);
            stencil[i] = packed[i * 8 + 4];
        }
    }
}

Result CVulkanContext::Map(CGpuResource* resource, std::uint32_t subresource, MapType type, std::uint32_t,
                           MappedSubresource* mapped)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    *mapped = {};
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    const Result checked = CheckMap(resource, subresource, type);
    if (Failed(checked)) return checked;
    device.RunCompleted();
    if (resource->Dimension() == ResourceDimension::Buffer) {
        auto* b = static_cast<CVulkanBuffer*>(resource);
        if (b->m_bMapped) return Result::InvalidArg;
        if (type == MapType::WriteDiscard && b->m_nLastUse > device.CompletedSerial()) {
            // Rename: the GPU may still read the current memory, so the map
            // gets an allocation it no longer uses (an old one when one has
            // retired, else a new one).
            b->m_current.retireSerial = b->m_nLastUse;
            b->m_retired.push_back(b->m_current);
            auto free = std::find_if(b->m_retired.begin(), b->m_retired.end(), [&](const VulkanBufferMemory& m) {
                return m.retireSerial <= device.CompletedSerial();
            });
            if (free != b->m_retired.end()) {
                b->m_current = *free;
                b->m_retired.erase(free);
            } else {
                const Result r = device.AllocateBuffer(b->Desc().byteWidth, b->m_usage, true, &b->m_current);
                if (Failed(r)) {
                    b->m_current = b->m_retired.back();
                    b->m_retired.pop_back();
                    return r;
                }
            }
            b->m_nLastUse = 0;
        } else if (b->Desc().usage == Usage::Staging) {
            const Result r = device.WaitForSerial(b->m_nLastUse);
            if (Failed(r)) return r;
        }
        b->m_bMapped = true;
        mapped->data = b->m_current.mapped;
        mapped->rowPitch = mapped->depthPitch = b->Desc().byteWidth;
        return Result::Ok;
    }
    auto* t = static_cast<CVulkanTexture*>(resource);
    if (t->m_mapped[subresource]) return Result::InvalidArg;
    const SubresourceLayout l = LayoutOf(t, subresource);
    if (t->IsStaging()) {
        const Result r = device.WaitForSerial(t->m_nLastUse);
        if (Failed(r)) return r;
        std::uint8_t* base = t->m_staging.mapped + t->StagingOffset(subresource);
        if (IsCombinedDepthStencil(t->m_imageFormat)) {
            auto& shadow = t->m_depthShadows[subresource];
            shadow.resize(l.size);
            PlanesToPacked(t->m_imageFormat, base, static_cast<std::size_t>(l.width) * l.height * l.depth, shadow.data());
            base = shadow.data();
        }
        mapped->data = base;
    } else {
        // A discard map of a dynamic texture: fresh upload memory, copied
        // into the image at Unmap.
        device.FreeBufferLater(t->m_uploads[subresource]);
        t->m_uploads[subresource] = {};
        const Result r = device.AllocateBuffer(l.size, 0, true, &t->m_uploads[subresource]);
        if (Failed(r)) return r;
        mapped->data = t->m_uploads[subresource].mapped;
    }
    t->m_mapped[subresource] = true;
    t->m_mapTypes[subresource] = type;
    mapped->rowPitch = l.rowPitch;
    mapped->depthPitch = static_cast<std::uint32_t>(l.depthPitch);
    return Result::Ok;
}

// Records a copy from a buffer (packed rows of the box) into a box of an
// image subresource.
void CopyBufferToImage(CVulkanDevice& device, VkBuffer buffer, VkDeviceSize offset, std::uint32_t rowTexels,
                       std::uint32_t rowsTexels, CVulkanTexture* t, std::uint32_t subresource, const Box& box,
                       VkImageAspectFlags aspect)
{
    VkCommandBuffer cmd = device.Commands();
    const std::uint32_t mip = MipOf(t, subresource);
    const std::uint32_t layer = t->Dimension() == ResourceDimension::Texture3D ? 0 : LayerOf(t, subresource);
    device.GlobalBarrier(cmd);
    device.Transition(cmd, t, mip, 1, layer, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkBufferImageCopy region{};
    region.bufferOffset = offset;
    region.bufferRowLength = rowTexels;
    region.bufferImageHeight = rowsTexels;
    region.imageSubresource = {aspect, mip, layer, 1};
    region.imageOffset = {static_cast<std::int32_t>(box.left), static_cast<std::int32_t>(box.top),
                          static_cast<std::int32_t>(box.front)};
    region.imageExtent = {box.right - box.left, box.bottom - box.top, box.back - box.front};
    vkCmdCopyBufferToImage(cmd, buffer, t->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    t->m_nLastUse = device.OpenSerial();
}

Result CVulkanContext::Unmap(CGpuResource* resource, std::uint32_t subresource)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    if (!resource) return Result::InvalidArg;
    if (resource->Dimension() == ResourceDimension::Buffer) {
        auto* b = static_cast<CVulkanBuffer*>(resource);
        if (subresource != 0 || !b->m_bMapped) return Result::InvalidArg;
        b->m_bMapped = false;   // host-coherent memory: nothing to flush
        return Result::Ok;
    }
    auto* t = static_cast<CVulkanTexture*>(resource);
    if (subresource >= t->SubresourceCount() || !t->m_mapped[subresource]) return Result::InvalidArg;
    t->m_mapped[subresource] = false;
    const SubresourceLayout l = LayoutOf(t, subresource);
    if (t->IsStaging()) {
        if (IsCombinedDepthStencil(t->m_imageFormat) && t->m_mapTypes[subresource] != MapType::Read) {
            PackedToPlanes(t->m_imageFormat, t->m_depthShadows[subresource].data(),
                           static_cast<std::size_t>(l.width) * l.height * l.depth,
                           t->m_staging.mapped + t->StagingOffset(subresource));
        }
        return Result::Ok;
    }
    VulkanBufferMemory upload = t->m_uploads[subresource];
    t->m_uploads[subresource] = {};
    const std::uint32_t block = BlockWidth(t->Desc().format);
    CopyBufferToImage(device, upload.buffer, 0, l.rowCount ? l.rowPitch / FindFormat(t->Desc().format)->bytesPerBlock * block : 0,
                      l.rowCount * block, t, subresource, Box{0, 0, 0, l.width, l.height, l.depth}, t->m_aspects);
    device.FreeBufferLater(upload);
    return Result::Ok;
}

Result CVulkanContext::CopyTextureRegion(CVulkanTexture* d, std::uint32_t dsub, std::uint32_t x, std::uint32_t y,
                                         std::uint32_t z, CVulkanTexture* s, std::uint32_t ssub, const Box& box)
{
    const auto guard = Protect();
    CVulkanDevice& device = *m_pDevice;
    VkCommandBuffer cmd = device.Commands();
    device.GlobalBarrier(cmd);
    const Format format = s->Desc().format;
    const std::uint32_t block = BlockWidth(format);
    const std::uint32_t texelBytes = FindFormat(s->m_imageFormat)->bytesPerBlock;
    const VkExtent3D extent{box.right - box.left, box.bottom - box.top, box.back - box.front};
    const std::uint32_t smip = MipOf(s, ssub), dmip = MipOf(d, dsub);
    const bool s3D = s->Dimension() == ResourceDimension::Texture3D;
    const bool d3D = d->Dimension() == ResourceDimension::Texture3D;
    const std::uint32_t slayer = s3D ? 0 : LayerOf(s, ssub), dlayer = d3D ? 0 : LayerOf(d, dsub);
    const VkOffset3D soffset{static_cast<std::int32_t>(box.left), static_cast<std::int32_t>(box.top),
                             static_cast<std::int32_t>(box.front)};
    const VkOffset3D doffset{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z)};
    const bool combined = IsCombinedDepthStencil(s->m_imageFormat);

    // Where a box lies in a staging copy: per aspect plane, its offset and
    // the row length and image height in texels.
    struct Plane {
        VkImageAspectFlags aspect;
        VkDeviceSize offset;
        std::uint32_t rowTexels;
        std::uint32_t heightTexels;
        std::uint32_t bytes;   // per texel or block
    };
    auto planesOf = [&](CVulkanTexture* t, std::uint32_t sub, std::uint32_t px, std::uint32_t py, std::uint32_t pz) {
        std::vector<Plane> planes;
        const SubresourceLayout l = LayoutOf(t, sub);
        const VkDeviceSize base = t->StagingOffset(sub);
        if (combined) {
            const VkDeviceSize texels = VkDeviceSize{l.width} * l.height * l.depth;
            const VkDeviceSize at = (VkDeviceSize{pz} * l.height + py) * l.width + px;
            planes.push_back({VK_IMAGE_ASPECT_DEPTH_BIT, base + at * 4, l.width, l.height, 4});
            planes.push_back({VK_IMAGE_ASPECT_STENCIL_BIT, base + texels * 4 + at, l.width, l.height, 1});
        } else {
            const VkDeviceSize at = pz * l.depthPitch + VkDeviceSize{py / block} * l.rowPitch + (px / block) * texelBytes;
            planes.push_back({t->m_aspects, base + at, l.rowPitch / texelBytes * block, l.rowCount * block, texelBytes});
        }
        return planes;
    };

    if (!s->IsStaging() && !d->IsStaging()) {
        if (s->m_aspects == d->m_aspects) {
            device.Transition(cmd, s, smip, 1, slayer, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
            device.Transition(cmd, d, dmip, 1, dlayer, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
            VkImageCopy region{};
            region.srcSubresource = {s->m_aspects, smip, slayer, 1};
            region.dstSubresource = {d->m_aspects, dmip, dlayer, 1};
            region.srcOffset = soffset;
            region.dstOffset = doffset;
            region.extent = extent;
            vkCmdCopyImage(cmd, s->m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, d->m_image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        } else {
            // A depth image and a colour image of one family (D32 and R32,
            // D16 and R16): through a buffer, one aspect each.
            VkBuffer temp;
            const VkDeviceSize bytes = VkDeviceSize{extent.width} * extent.height * extent.depth * texelBytes;
            const Result r = device.Upload(nullptr, bytes, &temp);
            if (Failed(r)) return r;
            device.Transition(cmd, s, smip, 1, slayer, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_DEPTH_BIT & s->m_aspects ? VkImageAspectFlags{VK_IMAGE_ASPECT_DEPTH_BIT}
                                                                                : s->m_aspects,
                                       smip, slayer, 1};
            region.imageOffset = soffset;
            region.imageExtent = extent;
            vkCmdCopyImageToBuffer(cmd, s->m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, temp, 1, &region);
            device.GlobalBarrier(cmd);
            device.Transition(cmd, d, dmip, 1, dlayer, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
            region.imageSubresource = {VK_IMAGE_ASPECT_DEPTH_BIT & d->m_aspects ? VkImageAspectFlags{VK_IMAGE_ASPECT_DEPTH_BIT}
                                                                                : d->m_aspects,
                                       dmip, dlayer, 1};
            region.imageOffset = doffset;
            vkCmdCopyBufferToImage(cmd, temp, d->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        }
    } else if (!s->IsStaging()) {
        device.Transition(cmd, s, smip, 1, slayer, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        for (const Plane& p : planesOf(d, dsub, x, y, z)) {
            VkBufferImageCopy region{};
            region.bufferOffset = p.offset;
            region.bufferRowLength = p.rowTexels;
            region.bufferImageHeight = p.heightTexels;
            region.imageSubresource = {p.aspect, smip, slayer, 1};
            region.imageOffset = soffset;
            region.imageExtent = extent;
            vkCmdCopyImageToBuffer(cmd, s->m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, d->m_staging.buffer, 1,
                                   &region);
        }
    } else if (!d->IsStaging()) {
        device.Transition(cmd, d, dmip, 1, dlayer, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        for (const Plane& p : planesOf(s, ssub, box.left, box.top, box.front)) {
            VkBufferImageCopy region{};
            region.bufferOffset = p.offset;
            region.bufferRowLength = p.rowTexels;
            region.bufferImageHeight = p.heightTexels;
            region.imageSubresource = {p.aspect, dmip, dlayer, 1};
            region.imageOffset = doffset;
            region.imageExtent = extent;
            vkCmdCopyBufferToImage(cmd, s->m_staging.buffer, d->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                                   &region);
        }
    } else {
        // Staging to staging: row by row, plane by plane.
        const auto from = planesOf(s, ssub, box.left, box.top, box.front);
        const auto to = planesOf(d, dsub, x, y, z);
        std::vector<VkBufferCopy> regions;
        const std::uint32_t rows = (extent.height + block - 1) / block;
        for (std::size_t p = 0; p < from.size(); ++p) {
            const VkDeviceSize rowBytes = VkDeviceSize{(extent.width + block - 1) / block} * from[p].bytes;
            const VkDeviceSize sRow = VkDeviceSize{from[p].rowTexels / block} * from[p].bytes;
            const VkDeviceSize dRow = VkDeviceSize{to[p].rowTexels / block} * to[p].bytes;
            const VkDeviceSize sSlice = sRow * (from[p].heightTexels / block);
            const VkDeviceSize dSlice = dRow * (to[p].heightTexels / block);
            for (std::uint32_t slice = 0; slice < extent.depth; ++slice) {
                for (std::uint32_t row = 0; row < rows; ++row) {
                    regions.push_back({from[p].offset + slice * sSlice + row * sRow,
                                       to[p].offset + slice * dSlice + row * dRow, rowBytes});
                }
            }
        }
        vkCmdCopyBuffer(cmd, s->m_staging.buffer, d->m_staging.buffer, static_cast<std::uint32_t>(regions.size()),
                        regions.data());
    }
    s->m_nLastUse = d->m_nLastUse = device.OpenSerial();
    return Result::Ok;
}

Result CVulkanContext::CopyResource(CGpuResource* destination, CGpuResource* source)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    if (m_pDevice->Lost()) return Result::DeviceRemoved;
    const Result checked = CheckCopyResource(destination, source);
    if (Failed(checked)) return checked;
    if (destination->Dimension() == ResourceDimension::Buffer) {
        return CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, nullptr);
    }
    auto* d = static_cast<CVulkanTexture*>(destination);
    auto* s = static_cast<CVulkanTexture*>(source);
    for (std::uint32_t i = 0; i < s->SubresourceCount(); ++i) {
        const SubresourceLayout l = LayoutOf(s, i);
        const Result r = CopyTextureRegion(d, i, 0, 0, 0, s, i, Box{0, 0, 0, l.width, l.height, l.depth});
        if (Failed(r)) return r;
    }
    return Result::Ok;
}

Result CVulkanContext::CopySubresourceRegion(CGpuResource* destination, std::uint32_t destinationSubresource,
                                             std::uint32_t x, std::uint32_t y, std::uint32_t z, CGpuResource* source,
                                             std::uint32_t sourceSubresource, const Box* box)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    Box region;
    const Result checked =
        CheckCopyRegion(destination, destinationSubresource, x, y, z, source, sourceSubresource, box, &region);
    if (Failed(checked)) return checked;
    if (region.left >= region.right || region.top >= region.bottom || region.front >= region.back) return Result::Ok;
    if (destination->Dimension() == ResourceDimension::Buffer) {
        auto* d = static_cast<CVulkanBuffer*>(destination);
        auto* s = static_cast<CVulkanBuffer*>(source);
        VkCommandBuffer cmd = device.Commands();
        device.GlobalBarrier(cmd);
        const VkBufferCopy copy{region.left, x, region.right - region.left};
        vkCmdCopyBuffer(cmd, s->m_current.buffer, d->m_current.buffer, 1, &copy);
        s->m_nLastUse = d->m_nLastUse = device.OpenSerial();
        return Result::Ok;
    }
    return CopyTextureRegion(static_cast<CVulkanTexture*>(destination), destinationSubresource, x, y, z,
                             static_cast<CVulkanTexture*>(source), sourceSubresource, region);
}

Result CVulkanContext::UpdateSubresource(CGpuResource* destination, std::uint32_t subresource, const Box* box,
                                         const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    Box region;
    const Result checked = CheckUpdate(destination, subresource, box, data, &region);
    if (Failed(checked)) return checked;
    return UploadRegion(destination, subresource, region, data, rowPitch, depthPitch);
}

Result CVulkanContext::UploadRegion(CGpuResource* destination, std::uint32_t subresource, const Box& region,
                                    const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch)
{
    const auto guard = Protect();
    CVulkanDevice& device = *m_pDevice;
    if (region.left >= region.right || region.top >= region.bottom || region.front >= region.back) return Result::Ok;
    if (destination->Dimension() == ResourceDimension::Buffer) {
        auto* b = static_cast<CVulkanBuffer*>(destination);
        VkBuffer upload;
        const Result r = device.Upload(data, region.right - region.left, &upload);
        if (Failed(r)) return r;
        VkCommandBuffer cmd = device.Commands();
        device.GlobalBarrier(cmd);
        const VkBufferCopy copy{0, region.left, region.right - region.left};
        vkCmdCopyBuffer(cmd, upload, b->m_current.buffer, 1, &copy);
        b->m_nLastUse = device.OpenSerial();
        return Result::Ok;
    }
    auto* t = static_cast<CVulkanTexture*>(destination);
    const Format format = t->Desc().format;
    const std::uint32_t block = BlockWidth(format);
    const std::uint32_t rowBytes = RowPitch(format, region.right - region.left);
    const std::uint32_t rows = RowCount(format, region.bottom - region.top);
    const std::uint32_t depth = region.back - region.front;
    std::uint8_t* packed = nullptr;
    VkBuffer upload;
    const Result r = device.Upload(nullptr, VkDeviceSize{rowBytes} * rows * depth, &upload, &packed);
    if (Failed(r)) return r;
    const auto* s = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t slice = 0; slice < depth; ++slice) {
        for (std::uint32_t row = 0; row < rows; ++row) {
            std::memcpy(packed + (VkDeviceSize{slice} * rows + row) * rowBytes,
                        s + VkDeviceSize{slice} * depthPitch + VkDeviceSize{row} * rowPitch, rowBytes);
        }
    }
    // A box that ends on the mip edge of a compressed texture covers a
    // partial block: the copy extent stays in texels.
    CopyBufferToImage(device, upload, 0, (region.right - region.left + block - 1) / block * block, rows * block, t,
                      subresource, region,
                      (t->m_aspects & VK_IMAGE_ASPECT_STENCIL_BIT) ? VkImageAspectFlags{VK_IMAGE_ASPECT_DEPTH_BIT} : t->m_aspects);
    return Result::Ok;
}

Result CVulkanContext::ResolveSubresource(CGpuResource* destination, std::uint32_t destinationSubresource,
                                          CGpuResource* source, std::uint32_t sourceSubresource, Format format)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    const Result checked = CheckResolve(destination, destinationSubresource, source, sourceSubresource, format);
    if (Failed(checked)) return checked;
    auto* d = static_cast<CVulkanTexture*>(destination);
    auto* s = static_cast<CVulkanTexture*>(source);
    if (d->m_vkFormat != s->m_vkFormat) return Result::InvalidArg;
    VkCommandBuffer cmd = device.Commands();
    device.GlobalBarrier(cmd);
    const std::uint32_t smip = MipOf(s, sourceSubresource), slayer = LayerOf(s, sourceSubresource);
    const std::uint32_t dmip = MipOf(d, destinationSubresource), dlayer = LayerOf(d, destinationSubresource);
    device.Transition(cmd, s, smip, 1, slayer, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    device.Transition(cmd, d, dmip, 1, dlayer, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkImageResolve region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, smip, slayer, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, dmip, dlayer, 1};
    region.extent = {s->Desc().width, s->Desc().height, 1};
    vkCmdResolveImage(cmd, s->m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, d->m_image,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    s->m_nLastUse = d->m_nLastUse = device.OpenSerial();
    return Result::Ok;
}

// The mips and layers of the image a target view covers (3D: the whole mip).
void ViewSubresources(const CVulkanView* view, std::uint32_t* mip, std::uint32_t* firstLayer, std::uint32_t* layers)
{
    auto* t = static_cast<const CVulkanTexture*>(view->Resource());
    const ViewRange range = TextureViewRange(t, view->Desc());
    *mip = view->Desc().mipSlice;
    *firstLayer = t->Dimension() == ResourceDimension::Texture3D ? 0 : range.firstSlice;
    *layers = t->Dimension() == ResourceDimension::Texture3D ? 1 : range.sliceCount;
}

Result CVulkanContext::ClearRenderTargetView(CGpuView* view, const float color[4])
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    if (Failed(CheckClearView(view, ViewKind::RenderTarget))) return Result::InvalidArg;
    auto* v = static_cast<CVulkanView*>(view);
    auto* t = static_cast<CVulkanTexture*>(view->Resource());
    std::uint32_t mip, firstLayer, layers;
    ViewSubresources(v, &mip, &firstLayer, &layers);
    VkCommandBuffer cmd = device.Commands();
    device.GlobalBarrier(cmd);
    device.Transition(cmd, t, mip, 1, firstLayer, layers, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    const FormatInfo* info = FindFormat(v->Desc().format);
    VkClearValue clear{};
    for (int i = 0; i < 4; ++i) {
        if (info->type == ChannelType::Uint) clear.color.uint32[i] = static_cast<std::uint32_t>(std::max(color[i], 0.0f));
        else if (info->type == ChannelType::Sint) clear.color.int32[i] = static_cast<std::int32_t>(color[i]);
        else clear.color.float32[i] = color[i];
    }
    // X8 formats keep alpha at 1, so copies of them read it so.
    if (v->Desc().format == Format::B8G8R8X8_Unorm || v->Desc().format == Format::B8G8R8X8_Unorm_Srgb) {
        clear.color.float32[3] = 1.0f;
    }
    VkRenderingAttachmentInfo attachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    attachment.imageView = v->m_imageView;
    attachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.clearValue = clear;
    VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
    rendering.renderArea = {{0, 0}, v->m_extent};
    rendering.layerCount = v->m_nLayers;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachments = &attachment;
    vkCmdBeginRendering(cmd, &rendering);
    vkCmdEndRendering(cmd);
    t->m_nLastUse = device.OpenSerial();
    return Result::Ok;
}

Result CVulkanContext::ClearDepthStencilView(CGpuView* view, std::uint32_t clearFlags, float depth, std::uint8_t stencil)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    if (Failed(CheckClearView(view, ViewKind::DepthStencil)) || (clearFlags & ~(kClearDepth | kClearStencil))) {
        return Result::InvalidArg;
    }
    auto* v = static_cast<CVulkanView*>(view);
    auto* t = static_cast<CVulkanTexture*>(view->Resource());
    std::uint32_t mip, firstLayer, layers;
    ViewSubresources(v, &mip, &firstLayer, &layers);
    VkCommandBuffer cmd = device.Commands();
    device.GlobalBarrier(cmd);
    device.Transition(cmd, t, mip, 1, firstLayer, layers, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
    VkRenderingAttachmentInfo depthAttachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    depthAttachment.imageView = v->m_imageView;
    depthAttachment.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    depthAttachment.loadOp = clearFlags & kClearDepth ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    depthAttachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    depthAttachment.clearValue.depthStencil = {std::clamp(depth, 0.0f, 1.0f), stencil};
    VkRenderingAttachmentInfo stencilAttachment = depthAttachment;
    stencilAttachment.loadOp = clearFlags & kClearStencil ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
    rendering.renderArea = {{0, 0}, v->m_extent};
    rendering.layerCount = v->m_nLayers;
    rendering.pDepthAttachment = &depthAttachment;
    if (t->m_aspects & VK_IMAGE_ASPECT_STENCIL_BIT) rendering.pStencilAttachment = &stencilAttachment;
    vkCmdBeginRendering(cmd, &rendering);
    vkCmdEndRendering(cmd);
    t->m_nLastUse = device.OpenSerial();
    return Result::Ok;
}

Result CVulkanContext::ClearUnordered(CGpuView* view, const std::uint32_t* rawValues, const float* floatValues)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    if (Failed(CheckClearView(view, ViewKind::UnorderedAccess))) return Result::InvalidArg;
    const ViewDesc& v = view->Desc();
    VkCommandBuffer cmd = device.Commands();
    device.GlobalBarrier(cmd);
    if (view->Resource()->Dimension() == ResourceDimension::Buffer) {
        auto* b = static_cast<CVulkanBuffer*>(view->Resource());
        if (v.format == Format::Unknown || (v.flags & kViewRawBuffer)) {
            // Raw and structured views: every 32-bit word takes the first value.
            const std::uint32_t stride = (v.flags & kViewRawBuffer) ? 4 : b->Desc().structureStride;
            std::uint32_t word = rawValues ? rawValues[0] : 0;
            if (!rawValues) std::memcpy(&word, &floatValues[0], 4);
            const VkDeviceSize offset = VkDeviceSize{v.firstElement} * stride;
            const VkDeviceSize size = VkDeviceSize{v.elementCount} * stride / 4 * 4;
            if (offset % 4 == 0 && size) vkCmdFillBuffer(cmd, b->m_current.buffer, offset, size, word);
        } else {
            const std::uint32_t texelBytes = FindFormat(v.format)->bytesPerBlock;
            std::uint8_t texel[16];
            if (rawValues) EncodeRawChannels(v.format, rawValues, texel);
            else EncodeColor(v.format, floatValues, texel);
            std::vector<std::uint8_t> pattern(std::size_t{v.elementCount} * texelBytes);
            for (std::uint32_t i = 0; i < v.elementCount; ++i) std::memcpy(&pattern[i * texelBytes], texel, texelBytes);
            VkBuffer upload;
            const Result r = device.Upload(pattern.data(), pattern.size(), &upload);
            if (Failed(r)) return r;
            const VkBufferCopy copy{0, VkDeviceSize{v.firstElement} * texelBytes, pattern.size()};
            vkCmdCopyBuffer(cmd, upload, b->m_current.buffer, 1, &copy);
        }
        b->m_nLastUse = device.OpenSerial();
        return Result::Ok;
    }
    auto* t = static_cast<CVulkanTexture*>(view->Resource());
    // The value is written as the view's format would hold it, then read back
    // in the image's own format (a typeless image is made in one member).
    std::uint8_t texel[16];
    if (rawValues) EncodeRawChannels(v.format, rawValues, texel);
    else EncodeColor(v.format, floatValues, texel);
    float asImage[4];
    DecodeColor(t->m_imageFormat, texel, asImage);
    VkClearColorValue clear{};
    const ChannelType imageType = FindFormat(t->m_imageFormat)->type;
    for (int i = 0; i < 4; ++i) {
        if (imageType == ChannelType::Uint) clear.uint32[i] = static_cast<std::uint32_t>(asImage[i]);
        else if (imageType == ChannelType::Sint) clear.int32[i] = static_cast<std::int32_t>(asImage[i]);
        else clear.float32[i] = asImage[i];
    }
    std::uint32_t mip, firstLayer, layers;
    ViewSubresources(static_cast<CVulkanView*>(view), &mip, &firstLayer, &layers);
    device.Transition(cmd, t, mip, 1, firstLayer, layers, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, mip, 1, firstLayer, layers};
    vkCmdClearColorImage(cmd, t->m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &clear, 1, &range);
    t->m_nLastUse = device.OpenSerial();
    return Result::Ok;
}

Result CVulkanContext::ClearUnorderedAccessViewUint(CGpuView* view, const std::uint32_t values[4])
{
    const auto guard = Protect();
    return ClearUnordered(view, values, nullptr);
}

Result CVulkanContext::ClearUnorderedAccessViewFloat(CGpuView* view, const float values[4])
{
    const auto guard = Protect();
    return ClearUnordered(view, nullptr, values);
}

Result CVulkanContext::Flush()
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    return m_pDevice->Submit();
}

// ---------------------------------------------------------------------------
// Pipeline state and draws

template <class Base>
class CVulkanPlainObject final : public Base {
public:
    template <class... Args>
    CVulkanPlainObject(CVulkanDevice* device, Args&&... args)
        : Base(std::forward<Args>(args)...), m_device(GpuRef<IGpuDevice>::Share(device))
    {
    }

private:
    GpuRef<IGpuDevice> m_device;
};

Result CVulkanDevice::CreateInputLayout(const InputElementDesc* elements, std::uint32_t count,
                                        CGpuShader* vertexShader, GpuRef<CGpuInputLayout>* layout)
{
    *layout = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    std::vector<CGpuInputLayout::Element> built;
    if (const Result r = BuildInputLayout(elements, count, vertexShader, &built); Failed(r)) return r;
    *layout = GpuRef<CGpuInputLayout>::Adopt(new CVulkanPlainObject<CGpuInputLayout>(this, std::move(built)));
    return Result::Ok;
}

Result CVulkanDevice::CreateBlendState(const BlendDesc& desc, GpuRef<CGpuBlendState>* state)
{
    *state = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    if (const Result r = CheckBlendDesc(desc); Failed(r)) return r;
    *state = GpuRef<CGpuBlendState>::Adopt(new CVulkanPlainObject<CGpuBlendState>(this, desc));
    return Result::Ok;
}

Result CVulkanDevice::CreateDepthStencilState(const DepthStencilDesc& desc, GpuRef<CGpuDepthStencilState>* state)
{
    *state = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    if (const Result r = CheckDepthStencilDesc(desc); Failed(r)) return r;
    *state = GpuRef<CGpuDepthStencilState>::Adopt(new CVulkanPlainObject<CGpuDepthStencilState>(this, desc));
    return Result::Ok;
}

Result CVulkanDevice::CreateRasterizerState(const RasterizerDesc& desc, GpuRef<CGpuRasterizerState>* state)
{
    *state = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    if (const Result r = CheckRasterizerDesc(desc); Failed(r)) return r;
    *state = GpuRef<CGpuRasterizerState>::Adopt(new CVulkanPlainObject<CGpuRasterizerState>(this, desc));
    return Result::Ok;
}

void CVulkanDevice::DestroyPipelines()
{
    for (auto& [key, p] : m_pipelines) {
        const VulkanPipeline entry = *p;
        AfterOpenBatch([this, entry] {
            vkDestroyPipeline(m_device, entry.pipeline, nullptr);
            if (entry.streamOutputModule) vkDestroyShaderModule(m_device, entry.streamOutputModule, nullptr);
            vkDestroyPipelineLayout(m_device, entry.layout, nullptr);
            vkDestroyDescriptorSetLayout(m_device, entry.setLayout, nullptr);
        });
    }
    m_pipelines.clear();
    ++m_nPipelineGeneration;
}

VkBuffer CVulkanDevice::ZeroBuffer()
{
    if (!m_zeroBuffer.buffer) {
        constexpr VkDeviceSize kSize = 65536;
        if (Failed(AllocateBuffer(kSize, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, &m_zeroBuffer))) return VK_NULL_HANDLE;
        std::memset(m_zeroBuffer.mapped, 0, kSize);
        // The device's own buffer is not among the objects callers made.
        Destroyed();
        Destroyed();
    }
    return m_zeroBuffer.buffer;
}

namespace {

VkBlendFactor BlendFactorOf(BlendFactor f)
{
    switch (f) {
    case BlendFactor::Zero: return VK_BLEND_FACTOR_ZERO;
    case BlendFactor::One: return VK_BLEND_FACTOR_ONE;
    case BlendFactor::SrcColor: return VK_BLEND_FACTOR_SRC_COLOR;
    case BlendFactor::InvSrcColor: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
    case BlendFactor::InvDestAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor: return VK_BLEND_FACTOR_DST_COLOR;
    case BlendFactor::InvDestColor: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlphaSat: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case BlendFactor::Factor: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case BlendFactor::InvFactor: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case BlendFactor::Src1Color: return VK_BLEND_FACTOR_SRC1_COLOR;
    case BlendFactor::InvSrc1Color: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case BlendFactor::Src1Alpha: return VK_BLEND_FACTOR_SRC1_ALPHA;
    case BlendFactor::InvSrc1Alpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
    }
    return VK_BLEND_FACTOR_ONE;
}

VkBlendOp BlendOpOf(BlendOp op)
{
    static constexpr VkBlendOp kOps[] = {VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT,
                                         VK_BLEND_OP_MIN, VK_BLEND_OP_MAX};
    return kOps[static_cast<std::uint32_t>(op) - 1];
}

VkStencilOpState StencilOf(const StencilFaceDesc& face, const DepthStencilDesc& desc)
{
    static constexpr VkStencilOp kOps[] = {VK_STENCIL_OP_KEEP, VK_STENCIL_OP_ZERO, VK_STENCIL_OP_REPLACE,
                                           VK_STENCIL_OP_INCREMENT_AND_CLAMP, VK_STENCIL_OP_DECREMENT_AND_CLAMP,
                                           VK_STENCIL_OP_INVERT, VK_STENCIL_OP_INCREMENT_AND_WRAP,
                                           VK_STENCIL_OP_DECREMENT_AND_WRAP};
    VkStencilOpState s{};
    s.failOp = kOps[static_cast<std::uint32_t>(face.failOp) - 1];
    s.passOp = kOps[static_cast<std::uint32_t>(face.passOp) - 1];
    s.depthFailOp = kOps[static_cast<std::uint32_t>(face.depthFailOp) - 1];
    s.compareOp = static_cast<VkCompareOp>(static_cast<std::uint32_t>(face.func) - 1);
    s.compareMask = desc.stencilReadMask;
    s.writeMask = desc.stencilWriteMask;
    return s;
}

VkPrimitiveTopology TopologyOf(PrimitiveTopology t)
{
    switch (t) {
    case PrimitiveTopology::PointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case PrimitiveTopology::LineList: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case PrimitiveTopology::LineStrip: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case PrimitiveTopology::TriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    case PrimitiveTopology::TriangleList: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    default: return VK_PRIMITIVE_TOPOLOGY_PATCH_LIST;
    }
}

// The descriptor a bound resource of a program takes.
bool DescriptorOf(const CGpuShader& shader, const ShaderBoundResource& r, VkDescriptorType* type, std::uint32_t* base)
{
    const bool buffer = r.dimension == ShaderResourceDimension::Buffer || r.dimension == ShaderResourceDimension::BufferEx;
    const bool spirv = shader.Reflection().Form() == ShaderCodeForm::SpirV;
    switch (r.type) {
    case ShaderInputType::CBuffer:
        *type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        *base = kConstantBufferBindingBase;
        return true;
    case ShaderInputType::Texture:
        *type = buffer ? VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        *base = kShaderResourceBindingBase;
        return true;
    case ShaderInputType::Sampler:
        *type = VK_DESCRIPTOR_TYPE_SAMPLER;
        *base = kSamplerBindingBase;
        return true;
    case ShaderInputType::Structured:
    case ShaderInputType::ByteAddress:
        *type = spirv ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER : VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
        *base = kShaderResourceBindingBase;
        return true;
    case ShaderInputType::UavRwTyped:
        *type = buffer ? VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
        *base = kUnorderedAccessBindingBase;
        return true;
    case ShaderInputType::UavRwStructured:
    case ShaderInputType::UavRwByteAddress:
    case ShaderInputType::UavAppendStructured:
    case ShaderInputType::UavConsumeStructured:
    case ShaderInputType::UavRwStructuredWithCounter:
        *type = spirv ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
        *base = kUnorderedAccessBindingBase;
        return true;
    default: return false;
    }
}

VkShaderStageFlagBits StageBitOf(std::uint32_t stage)
{
    static constexpr VkShaderStageFlagBits kBits[] = {
        VK_SHADER_STAGE_VERTEX_BIT, VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT,
        VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT, VK_SHADER_STAGE_GEOMETRY_BIT, VK_SHADER_STAGE_FRAGMENT_BIT,
        VK_SHADER_STAGE_COMPUTE_BIT};
    return kBits[stage];
}

void AppendKey(std::string* key, std::uint64_t value) { key->append(reinterpret_cast<const char*>(&value), 8); }

std::uint32_t SampleCountOf(const CGpuView* view)
{
    return view ? static_cast<const CGpuTexture*>(view->Resource())->Desc().sampleCount : 0;
}

}  // namespace

// The cached pipeline of a key, or null; a full cache is emptied here,
// before a new pipeline goes in.
VulkanPipeline* CVulkanDevice::CachedPipeline(const std::string& key)
{
    if (const auto found = m_pipelines.find(key); found != m_pipelines.end()) return found->second.get();
    if (m_pipelines.size() >= m_nMaxPipelines) DestroyPipelines();
    return nullptr;
}

// Caches a pipeline just made, or lets its layouts go when making it failed.
Result CVulkanDevice::KeepPipeline(VkResult created, std::string key, std::unique_ptr<VulkanPipeline> made,
                                   VulkanPipeline** out)
{
    if (created != VK_SUCCESS) {
        if (made->streamOutputModule) vkDestroyShaderModule(m_device, made->streamOutputModule, nullptr);
        vkDestroyPipelineLayout(m_device, made->layout, nullptr);
        vkDestroyDescriptorSetLayout(m_device, made->setLayout, nullptr);
        return Check(created);
    }
    ++m_nPipelinesCreated;
    *out = made.get();
    m_pipelines.emplace(std::move(key), std::move(made));
    return Result::Ok;
}

// The pushed descriptor set of a pipeline's programs (shaders[i] is the
// program of stage firstStage + i, or null) and the pipeline layout of it:
// every bound resource of every stage, in its stage's block of bindings.
Result CVulkanDevice::MakePipelineLayout(const std::vector<const CGpuShader*>& shaders, std::uint32_t firstStage,
                                         VulkanPipeline* made)
{
    std::vector<VkDescriptorSetLayoutBinding> setBindings;
    for (std::uint32_t i = 0; i < shaders.size(); ++i) {
        const CGpuShader* shader = shaders[i];
        if (!shader) continue;
        const std::uint32_t s = firstStage + i;
        for (const ShaderBoundResource& r : shader->Reflection().BoundResources()) {
            VkDescriptorType type;
            std::uint32_t base;
            if (!DescriptorOf(*shader, r, &type, &base)) continue;
            for (std::uint32_t k = 0; k < std::max(r.bindCount, 1u); ++k) {
                const std::uint32_t binding = StageBindingOffset(s) + base + r.bindPoint + k;
                setBindings.push_back({binding, type, 1, static_cast<VkShaderStageFlags>(StageBitOf(s)), nullptr});
                made->descriptors.push_back({binding, type, s, r.bindPoint + k});
            }
        }
    }
    VkDescriptorSetLayoutCreateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    setInfo.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
    setInfo.bindingCount = static_cast<std::uint32_t>(setBindings.size());
    setInfo.pBindings = setBindings.data();
    if (VkResult r = vkCreateDescriptorSetLayout(m_device, &setInfo, nullptr, &made->setLayout); r != VK_SUCCESS)
        return Check(r);
    VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &made->setLayout;
    if (VkResult r = vkCreatePipelineLayout(m_device, &layoutInfo, nullptr, &made->layout); r != VK_SUCCESS) {
        vkDestroyDescriptorSetLayout(m_device, made->setLayout, nullptr);
        return Check(r);
    }
    return Result::Ok;
}

Result CVulkanDevice::FindPipeline(const PipelineBindings& b, VulkanPipeline** out)
{
    *out = nullptr;
    // The key: every object and value the pipeline is built from.
    std::string key;
    for (std::uint32_t s = 0; s < 5; ++s) AppendKey(&key, b.stages[s].shader ? b.stages[s].shader->UniqueId() : 0);
    AppendKey(&key, b.inputLayout ? b.inputLayout->UniqueId() : 0);
    AppendKey(&key, b.blendState ? b.blendState->UniqueId() : 0);
    AppendKey(&key, b.depthStencilState ? b.depthStencilState->UniqueId() : 0);
    AppendKey(&key, b.rasterizerState ? b.rasterizerState->UniqueId() : 0);
    AppendKey(&key, static_cast<std::uint64_t>(b.topology) << 32 | b.sampleMask);
    std::uint32_t samples = 0;
    for (std::uint32_t i = 0; i < b.renderTargetCount; ++i) {
        const CGpuView* v = b.renderTargets[i].Get();
        AppendKey(&key, v ? static_cast<std::uint64_t>(v->Desc().format) : 0);
        samples = std::max(samples, SampleCountOf(v));
    }
    AppendKey(&key, b.depthStencil ? static_cast<std::uint64_t>(b.depthStencil->Desc().format) : 0);
    samples = std::max({samples, SampleCountOf(b.depthStencil.Get()), 1u});
    AppendKey(&key, samples);
    if ((*out = CachedPipeline(key))) return Result::Ok;

    // A vertex or domain program in the geometry slot streams out what the
    // stage before the geometry stage writes: that stage is translated again
    // with the stream output, and no geometry stage runs.
    const CGpuShader* geometry = b.stages[3].shader.Get();
    const StreamOutputDesc* streamOutput =
        geometry && !geometry->StreamOutput().entries.empty() ? &geometry->StreamOutput() : nullptr;
    if (streamOutput && !m_bTransformFeedback) return Result::InvalidArg;
    const bool passThrough = geometry && geometry->Reflection().Description().stage != ShaderStage::Geometry;
    const std::uint32_t lastBeforeGeometry = b.stages[2].shader ? 2 : 0;
    VkShaderModule passThroughModule = VK_NULL_HANDLE;
    if (passThrough) {
        const auto* source = static_cast<const CVulkanShader*>(b.stages[lastBeforeGeometry].shader.Get());
        if (!source || source->m_code.empty()) return Result::InvalidArg;
        std::vector<std::uint32_t> spirv;
        if (const Result r = TranslateWithStreamOutput(source->Stage(), source->m_code, *streamOutput, &spirv, nullptr);
            Failed(r))
            return r;
        VkShaderModuleCreateInfo moduleInfo{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
        moduleInfo.codeSize = spirv.size() * 4;
        moduleInfo.pCode = spirv.data();
        if (const VkResult r = vkCreateShaderModule(m_device, &moduleInfo, nullptr, &passThroughModule); r != VK_SUCCESS)
            return Check(r);
    }
    auto made = std::make_unique<VulkanPipeline>();
    made->streamOutputModule = passThroughModule;
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    std::vector<const CGpuShader*> shaders(5, nullptr);
    for (std::uint32_t s = 0; s < 5; ++s) {
        auto* shader = static_cast<CVulkanShader*>(b.stages[s].shader.Get());
        if (!shader || (passThrough && s == 3)) continue;
        shaders[s] = shader;
        VkPipelineShaderStageCreateInfo stage{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        stage.stage = StageBitOf(s);
        stage.module = passThrough && s == lastBeforeGeometry ? passThroughModule : shader->m_module;
        stage.pName = "main";
        stages.push_back(stage);
    }
    if (const Result r = MakePipelineLayout(shaders, 0, made.get()); Failed(r)) {
        if (passThroughModule) vkDestroyShaderModule(m_device, passThroughModule, nullptr);
        return r;
    }

    // Vertex input: one binding a slot the layout reads, its stride set at
    // draw time.
    std::vector<VkVertexInputBindingDescription> vertexBindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    if (b.inputLayout) {
        for (const CGpuInputLayout::Element& e : b.inputLayout->Elements()) {
            if (e.location == ~0u) continue;
            if (std::find(made->vertexSlots.begin(), made->vertexSlots.end(), e.inputSlot) == made->vertexSlots.end()) {
                made->vertexSlots.push_back(e.inputSlot);
                vertexBindings.push_back({e.inputSlot, 0,
                                          e.perInstance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
            }
            attributes.push_back({e.location, e.inputSlot, VulkanFormatOf(e.format).format, e.byteOffset});
        }
    }
    VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = static_cast<std::uint32_t>(vertexBindings.size());
    vertexInput.pVertexBindingDescriptions = vertexBindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = TopologyOf(b.topology);
    VkPipelineTessellationStateCreateInfo tessellation{VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO};
    const auto topology = static_cast<std::uint32_t>(b.topology);
    tessellation.patchControlPoints = topology >= 33 ? topology - 32 : 1;

    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    const RasterizerDesc rd = b.rasterizerState ? b.rasterizerState->Description() : RasterizerDesc();
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    VkPipelineRasterizationDepthClipStateCreateInfoEXT depthClip{
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_DEPTH_CLIP_STATE_CREATE_INFO_EXT};
    // Depth clip off clamps depth instead, as the old API did.
    raster.depthClampEnable = rd.depthClipEnable ? VK_FALSE : VK_TRUE;
    if (m_bDepthClipEnable) {
        depthClip.depthClipEnable = rd.depthClipEnable ? VK_TRUE : VK_FALSE;
        raster.pNext = &depthClip;
    }
    raster.polygonMode = rd.fillMode == FillMode::Wireframe ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    raster.cullMode = rd.cullMode == CullMode::Front  ? VK_CULL_MODE_FRONT_BIT
                      : rd.cullMode == CullMode::Back ? VK_CULL_MODE_BACK_BIT
                                                      : VK_CULL_MODE_NONE;
    // The viewport is flipped (negative height), so winding in framebuffer
    // space is the old API's screen-space winding.
    raster.frontFace = rd.frontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    raster.depthBiasEnable = rd.depthBias != 0 || rd.slopeScaledDepthBias != 0.0f ? VK_TRUE : VK_FALSE;
    raster.lineWidth = 1.0f;
    // Stream output: the stream the rasterizer takes, or none.
    VkPipelineRasterizationStateStreamCreateInfoEXT rasterStream{
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_STREAM_CREATE_INFO_EXT};
    if (streamOutput) {
        if (streamOutput->rasterizedStream == kNoRasterizedStream) {
            raster.rasterizerDiscardEnable = VK_TRUE;
        } else if (streamOutput->rasterizedStream != 0) {
            rasterStream.rasterizationStream = streamOutput->rasterizedStream;
            rasterStream.pNext = raster.pNext;
            raster.pNext = &rasterStream;
        }
    }

    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(samples);
    const VkSampleMask sampleMask = b.sampleMask;
    multisample.pSampleMask = &sampleMask;
    const BlendDesc bd = b.blendState ? b.blendState->Description() : BlendDesc();
    multisample.alphaToCoverageEnable = bd.alphaToCoverage ? VK_TRUE : VK_FALSE;

    const DepthStencilDesc dd = b.depthStencilState ? b.depthStencilState->Description() : DepthStencilDesc();
    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    const bool hasDepth = b.depthStencil.Get() != nullptr;
    depth.depthTestEnable = hasDepth && dd.depthEnable ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = hasDepth && dd.depthEnable && dd.depthWrite ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = static_cast<VkCompareOp>(static_cast<std::uint32_t>(dd.depthFunc) - 1);
    depth.stencilTestEnable = hasDepth && dd.stencilEnable ? VK_TRUE : VK_FALSE;
    depth.front = StencilOf(dd.front, dd);
    depth.back = StencilOf(dd.back, dd);

    std::vector<VkPipelineColorBlendAttachmentState> blends;
    std::vector<VkFormat> colorFormats;
    for (std::uint32_t i = 0; i < b.renderTargetCount; ++i) {
        const RenderTargetBlendDesc& t = bd.independentBlend ? bd.targets[i] : bd.targets[0];
        VkPipelineColorBlendAttachmentState a{};
        a.blendEnable = t.blendEnable ? VK_TRUE : VK_FALSE;
        a.srcColorBlendFactor = BlendFactorOf(t.src);
        a.dstColorBlendFactor = BlendFactorOf(t.dest);
        a.colorBlendOp = BlendOpOf(t.op);
        a.srcAlphaBlendFactor = BlendFactorOf(t.srcAlpha);
        a.dstAlphaBlendFactor = BlendFactorOf(t.destAlpha);
        a.alphaBlendOp = BlendOpOf(t.opAlpha);
        a.colorWriteMask = t.writeMask;
        blends.push_back(a);
        const CGpuView* v = b.renderTargets[i].Get();
        colorFormats.push_back(v ? VulkanFormatOf(v->Desc().format).format : VK_FORMAT_UNDEFINED);
    }
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.attachmentCount = static_cast<std::uint32_t>(blends.size());
    blend.pAttachments = blends.data();

    static constexpr VkDynamicState kDynamic[] = {
        VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR, VK_DYNAMIC_STATE_STENCIL_REFERENCE,
        VK_DYNAMIC_STATE_BLEND_CONSTANTS, VK_DYNAMIC_STATE_DEPTH_BIAS, VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = static_cast<std::uint32_t>(std::size(kDynamic));
    dynamic.pDynamicStates = kDynamic;

    VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = static_cast<std::uint32_t>(colorFormats.size());
    rendering.pColorAttachmentFormats = colorFormats.data();
    if (hasDepth) {
        const VkFormat depthFormat = VulkanFormatOf(b.depthStencil->Desc().format).format;
        rendering.depthAttachmentFormat = depthFormat;
        if (AspectsOf(depthFormat) & VK_IMAGE_ASPECT_STENCIL_BIT) rendering.stencilAttachmentFormat = depthFormat;
    }

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.pNext = &rendering;
    info.stageCount = static_cast<std::uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pTessellationState = topology >= 33 ? &tessellation : nullptr;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = made->layout;
    const VkResult r = vkCreateGraphicsPipelines(m_device, m_pipelineCache, 1, &info, nullptr, &made->pipeline);
    return KeepPipeline(r, std::move(key), std::move(made), out);
}

void CVulkanContext::WriteDescriptors(VkCommandBuffer cmd, const VulkanPipeline& p, DescriptorWrites* out)
{
    const auto guard = Protect();
    CVulkanDevice& device = *m_pDevice;
    const PipelineBindings& b = m_bindings;
    const std::uint64_t serial = device.OpenSerial();
    // Reserved up front: the writes point into these vectors.
    out->buffers.reserve(p.descriptors.size());
    out->images.reserve(p.descriptors.size());
    out->texelBuffers.reserve(p.descriptors.size());
    const auto transition = [&](CVulkanView* v, VkImageLayout layout) {
        auto* t = static_cast<CVulkanTexture*>(v->Resource());
        const ViewRange range = TextureViewRange(t, v->Desc());
        const bool volume = t->Dimension() == ResourceDimension::Texture3D;
        device.Transition(cmd, t, range.firstMip, range.mipCount, volume ? 0 : range.firstSlice,
                          volume ? 1 : range.sliceCount, layout);
        t->m_nLastUse = serial;
    };
    for (const PipelineDescriptor& d : p.descriptors) {
        const StageBindings& stage = b.stages[d.stage];
        VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstBinding = d.binding;
        w.descriptorCount = 1;
        w.descriptorType = d.type;
        switch (d.type) {
        case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER: {
            auto* buffer = d.reg < stage.constantBuffers.size()
                               ? static_cast<CVulkanBuffer*>(stage.constantBuffers[d.reg].Get())
                               : nullptr;
            if (buffer) buffer->m_nLastUse = serial;
            const VkDeviceSize size = buffer ? std::min<VkDeviceSize>(buffer->m_current.size, 65536) : 65536;
            out->buffers.push_back({buffer ? buffer->m_current.buffer : device.ZeroBuffer(), 0, size});
            w.pBufferInfo = &out->buffers.back();
            break;
        }
        case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
        case VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER:
        case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE:
        case VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER: {
            const bool unordered =
                d.type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE || d.type == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
            CGpuView* bound = unordered ? (d.reg < stage.unorderedAccess.size() ? stage.unorderedAccess[d.reg].Get()
                                                                                : nullptr)
                                        : (d.reg < stage.resources.size() ? stage.resources[d.reg].Get() : nullptr);
            auto* v = static_cast<CVulkanView*>(bound);
            const bool texelBuffer =
                d.type == VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER || d.type == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
            // An empty slot, or a view of the other kind than the program
            // declares, reads zeros and takes no writes, as the old API's did.
            if (v && texelBuffer != (v->Resource()->Dimension() == ResourceDimension::Buffer)) v = nullptr;
            if (!v && !device.NullDescriptors()) {
                out->unwritable = true;
                continue;
            }
            if (texelBuffer) {
                const VkBufferView bufferView = v ? device.CurrentBufferView(v) : VK_NULL_HANDLE;
                if (v && !bufferView) {
                    out->unwritable = true;
                    continue;
                }
                out->texelBuffers.push_back(bufferView);
                w.pTexelBufferView = &out->texelBuffers.back();
                if (v) static_cast<CVulkanBuffer*>(v->Resource())->m_nLastUse = serial;
            } else {
                const VkImageLayout layout = unordered ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
                if (v) transition(v, layout);
                out->images.push_back({VK_NULL_HANDLE, v ? v->m_imageView : VK_NULL_HANDLE, layout});
                w.pImageInfo = &out->images.back();
            }
            break;
        }
        case VK_DESCRIPTOR_TYPE_SAMPLER: {
            auto* sampler = d.reg < stage.samplers.size() ? static_cast<CVulkanSampler*>(stage.samplers[d.reg].Get())
                                                          : nullptr;
            // An empty slot samples with the default sampler state.
            const VkSampler native = sampler ? sampler->m_sampler : device.DefaultSampler();
            if (!native) {
                out->unwritable = true;
                continue;
            }
            out->images.push_back({native, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
            w.pImageInfo = &out->images.back();
            break;
        }
        default: continue;
        }
        out->writes.push_back(w);
    }
}

Result CVulkanDevice::FindComputePipeline(CGpuShader* shader, VulkanPipeline** out)
{
    *out = nullptr;
    std::string key = "compute";
    AppendKey(&key, shader->UniqueId());
    if ((*out = CachedPipeline(key))) return Result::Ok;
    auto made = std::make_unique<VulkanPipeline>();
    if (const Result r = MakePipelineLayout({shader}, 5, made.get()); Failed(r)) return r;
    VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = static_cast<CVulkanShader*>(shader)->m_module;
    info.stage.pName = "main";
    info.layout = made->layout;
    const VkResult r = vkCreateComputePipelines(m_device, m_pipelineCache, 1, &info, nullptr, &made->pipeline);
    return KeepPipeline(r, std::move(key), std::move(made), out);
}

void CVulkanContext::Annotate(AnnotationKind kind, const char* name)
{
    const auto lock = m_pDevice->Lock();
    if (!m_pDevice->Lost()) m_pDevice->Label(static_cast<int>(kind), name);
}

Result CVulkanContext::Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    CGpuShader* shader = m_bindings.stages[5].shader.Get();
    if (!shader) return Result::InvalidArg;
    VulkanPipeline* pipeline = nullptr;
    if (const Result r = device.FindComputePipeline(shader, &pipeline); Failed(r)) return r;
    if (x == 0 || y == 0 || z == 0) return Result::Ok;
    VkCommandBuffer cmd = device.Commands();
    device.GlobalBarrier(cmd);
    DescriptorWrites descriptors;
    WriteDescriptors(cmd, *pipeline, &descriptors);
    if (descriptors.unwritable) return Result::InvalidArg;
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline->pipeline);
    if (!descriptors.writes.empty())
        device.PushDescriptors(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline->layout,
                               static_cast<std::uint32_t>(descriptors.writes.size()), descriptors.writes.data());
    vkCmdDispatch(cmd, x, y, z);
    return Result::Ok;
}

Result CVulkanContext::RunDraw(bool indexed, std::uint32_t count, std::uint32_t instances, std::uint32_t first,
                               std::int32_t baseVertex, std::uint32_t firstInstance, CVulkanBuffer* arguments,
                               std::uint32_t argumentsOffset, bool drawAuto)
{
    const auto guard = Protect();
    const auto lock = m_pDevice->Lock();
    CVulkanDevice& device = *m_pDevice;
    if (device.Lost()) return Result::DeviceRemoved;
    const PipelineBindings& b = m_bindings;
    if (m_nPipelineVersion != b.pipelineVersion || m_nPipelineGeneration != device.PipelineGeneration()) {
        if (const Result r = CheckDraw(indexed, nullptr); Failed(r)) return r;
        if (const Result r = device.FindPipeline(b, &m_pPipeline); Failed(r)) return r;
        m_nPipelineVersion = b.pipelineVersion;
        m_nPipelineGeneration = device.PipelineGeneration();
    } else if (indexed && !b.indexBuffer) {
        return Result::InvalidArg;
    }
    if (!arguments && !drawAuto && (count == 0 || instances == 0)) return Result::Ok;
    const VulkanPipeline& p = *m_pPipeline;
    const std::uint64_t serial = device.OpenSerial();

    // Stream output: every slot the geometry stage writes needs its buffer;
    // a target set with an offset starts there, the others go on after what
    // they hold (their counters keep the byte position from the start).
    const bool streaming = StreamsOut();
    std::array<VkBuffer, kStreamOutputSlots> feedbackCounters{};
    if (streaming) {
        for (const StreamOutputEntry& e : b.stages[3].shader->StreamOutput().entries)
            if (!b.streamOutputTargets[e.outputSlot]) return Result::InvalidArg;
    }
    VkCommandBuffer cmd = device.Commands();
    device.GlobalBarrier(cmd);
    if (streaming) {
        for (std::uint32_t i = 0; i < kStreamOutputSlots; ++i) {
            auto* target = static_cast<CVulkanBuffer*>(b.streamOutputTargets[i].Get());
            if (!target) continue;
            feedbackCounters[i] = target->m_counter.buffer;
            target->m_nLastUse = serial;
            const std::uint32_t offset = b.streamOutputOffsets[i];
            if (offset != kStreamOutputAppend)
                vkCmdUpdateBuffer(cmd, target->m_counter.buffer, 0, 4, &offset);
        }
        device.GlobalBarrier(cmd);
    }
    // Layouts: targets to attachment layouts, read textures to shader reads.
    // The render area is what every target covers.
    VkExtent2D extent{~0u, ~0u};
    std::uint32_t layers = ~0u;
    const auto attach = [&](CVulkanView* v, VkImageLayout layout) {
        auto* t = static_cast<CVulkanTexture*>(v->Resource());
        std::uint32_t mip, firstLayer, layerCount;
        ViewSubresources(v, &mip, &firstLayer, &layerCount);
        device.Transition(cmd, t, mip, 1, firstLayer, layerCount, layout);
        t->m_nLastUse = serial;
        VkRenderingAttachmentInfo a{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
        a.imageView = v->m_imageView;
        a.imageLayout = layout;
        a.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        a.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        extent.width = std::min(extent.width, v->m_extent.width);
        extent.height = std::min(extent.height, v->m_extent.height);
        layers = std::min(layers, v->m_nLayers);
        return a;
    };
    std::vector<VkRenderingAttachmentInfo> colors;
    for (std::uint32_t i = 0; i < b.renderTargetCount; ++i) {
        auto* v = static_cast<CVulkanView*>(b.renderTargets[i].Get());
        colors.push_back(v ? attach(v, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL)
                           : VkRenderingAttachmentInfo{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO});
    }
    VkRenderingAttachmentInfo depthAttachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    bool stencil = false;
    if (auto* v = static_cast<CVulkanView*>(b.depthStencil.Get())) {
        depthAttachment = attach(v, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
        stencil = (static_cast<CVulkanTexture*>(v->Resource())->m_aspects & VK_IMAGE_ASPECT_STENCIL_BIT) != 0;
    }
    if (extent.width == ~0u) extent = {1, 1};
    if (layers == ~0u) layers = 1;

    DescriptorWrites descriptors;
    WriteDescriptors(cmd, p, &descriptors);
    if (descriptors.unwritable) return Result::InvalidArg;

    VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
    rendering.renderArea = {{0, 0}, extent};
    rendering.layerCount = layers;
    rendering.colorAttachmentCount = static_cast<std::uint32_t>(colors.size());
    rendering.pColorAttachments = colors.data();
    if (b.depthStencil) {
        rendering.pDepthAttachment = &depthAttachment;
        if (stencil) rendering.pStencilAttachment = &depthAttachment;
    }
    vkCmdBeginRendering(cmd, &rendering);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p.pipeline);
    if (!descriptors.writes.empty())
        device.PushDescriptors(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p.layout,
                               static_cast<std::uint32_t>(descriptors.writes.size()), descriptors.writes.data());

    // The old API's viewport has y down; a negative height flips Vulkan's.
    const Viewport vp = b.viewportCount ? b.viewports[0]
                                        : Viewport{0, 0, static_cast<float>(extent.width),
                                                   static_cast<float>(extent.height), 0, 1};
    const VkViewport viewport{vp.x, vp.y + vp.height, vp.width, -vp.height, vp.minDepth, vp.maxDepth};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    const RasterizerDesc rd = b.rasterizerState ? b.rasterizerState->Description() : RasterizerDesc();
    VkRect2D scissor{{0, 0}, extent};
    if (rd.scissorEnable) {
        const ScissorRect r = b.scissorCount ? b.scissors[0] : ScissorRect{};
        const std::int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
        scissor = {{left, top},
                   {static_cast<std::uint32_t>(std::max(r.right - left, 0)),
                    static_cast<std::uint32_t>(std::max(r.bottom - top, 0))}};
    }
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    vkCmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, b.stencilRef);
    vkCmdSetBlendConstants(cmd, b.blendFactor);
    vkCmdSetDepthBias(cmd, static_cast<float>(rd.depthBias), rd.depthBiasClamp, rd.slopeScaledDepthBias);

    if (!p.vertexSlots.empty()) {
        std::vector<VkBuffer> vertexBuffers;
        std::vector<VkDeviceSize> offsets, strides;
        for (std::uint32_t slot : p.vertexSlots) {
            const VertexBufferBinding& vb = b.vertexBuffers[slot];
            auto* buffer = static_cast<CVulkanBuffer*>(vb.buffer.Get());
            if (buffer) buffer->m_nLastUse = serial;
            vertexBuffers.push_back(buffer ? buffer->m_current.buffer : VK_NULL_HANDLE);
            offsets.push_back(buffer ? vb.offset : 0);
            strides.push_back(vb.stride);
        }
        for (std::size_t i = 0; i < p.vertexSlots.size(); ++i)
            vkCmdBindVertexBuffers2(cmd, p.vertexSlots[i], 1, &vertexBuffers[i], &offsets[i], nullptr, &strides[i]);
    }
    if (streaming) {
        for (std::uint32_t i = 0; i < kStreamOutputSlots; ++i) {
            if (!feedbackCounters[i]) continue;
            auto* target = static_cast<CVulkanBuffer*>(b.streamOutputTargets[i].Get());
            const VkDeviceSize zero = 0, size = target->m_current.size;
            device.m_bindFeedbackBuffers(cmd, i, 1, &target->m_current.buffer, &zero, &size);
        }
        const std::array<VkDeviceSize, kStreamOutputSlots> counterOffsets{};
        device.m_beginFeedback(cmd, 0, kStreamOutputSlots, feedbackCounters.data(), counterOffsets.data());
    }
    if (drawAuto) {
        const VertexBufferBinding& source = b.vertexBuffers[0];
        auto* buffer = static_cast<CVulkanBuffer*>(source.buffer.Get());
        device.m_drawByteCount(cmd, 1, 0, buffer->m_counter.buffer, 0, source.offset, source.stride);
    } else if (indexed) {
        auto* buffer = static_cast<CVulkanBuffer*>(b.indexBuffer.Get());
        buffer->m_nLastUse = serial;
        vkCmdBindIndexBuffer(cmd, buffer->m_current.buffer, b.indexOffset,
                             b.indexFormat == Format::R32_Uint ? VK_INDEX_TYPE_UINT32 : VK_INDEX_TYPE_UINT16);
        if (arguments) vkCmdDrawIndexedIndirect(cmd, arguments->m_current.buffer, argumentsOffset, 1, 0);
        else vkCmdDrawIndexed(cmd, count, instances, first, baseVertex, firstInstance);
    } else {
        if (arguments) vkCmdDrawIndirect(cmd, arguments->m_current.buffer, argumentsOffset, 1, 0);
        else vkCmdDraw(cmd, count, instances, first, firstInstance);
    }
    if (arguments) arguments->m_nLastUse = serial;
    if (streaming) {
        const std::array<VkDeviceSize, kStreamOutputSlots> counterOffsets{};
        device.m_endFeedback(cmd, 0, kStreamOutputSlots, feedbackCounters.data(), counterOffsets.data());
        StreamOutputWritten();
    }
    vkCmdEndRendering(cmd);
    return Result::Ok;
}

// ---------------------------------------------------------------------------
// Swap chains

// Buffer 0 is a device image the frame is drawn into. Offscreen, Present
// copies it into a read-back buffer; over a window, into the acquired image
// of a Vulkan swap chain, which is then presented.
class CVulkanSwapChain final : public CGpuSwapChain {
public:
    CVulkanSwapChain(const SwapChainDesc& desc, CVulkanDevice* device)
        : CGpuSwapChain(desc), m_pDevice(device), m_device(GpuRef<IGpuDevice>::Share(device))
    {
    }
    ~CVulkanSwapChain() override
    {
        const auto lock = m_pDevice->Lock();
        m_pDevice->WaitIdle();
        m_buffer.Reset();
        m_resolved.Reset();
        m_pDevice->FreeBufferLater(m_readback);
        m_pDevice->RunCompleted();
        DestroySwapchain();
        if (m_surface) {
            vkDestroySurfaceKHR(m_pDevice->Instance(), m_surface, nullptr);
            m_pDevice->Destroyed();
        }
    }

    Result Initialise()
    {
        if (m_desc.window) {
            if (!m_pDevice->HasSwapchainExtension()) return Result::Fail;
            if (!SDL_Vulkan_CreateSurface(static_cast<SDL_Window*>(m_desc.window), m_pDevice->Instance(), &m_surface)) {
                return Result::Fail;
            }
            m_pDevice->Created();
            VkBool32 presentable = VK_FALSE;
            vkGetPhysicalDeviceSurfaceSupportKHR(m_pDevice->Physical(), m_pDevice->QueueFamily(), m_surface, &presentable);
            if (!presentable) return Result::Fail;
        }
        return MakeBuffers();
    }

    Result GetBuffer(std::uint32_t index, GpuRef<CGpuTexture>* buffer) override
    {
        const auto lock = m_pDevice->Lock();
        *buffer = nullptr;
        if (m_pDevice->Lost()) return Result::DeviceRemoved;
        if (index != 0) return Result::InvalidArg;
        *buffer = m_buffer;
        return Result::Ok;
    }

    Result ResizeBuffers(std::uint32_t count, std::uint32_t width, std::uint32_t height, Format format,
                         std::uint32_t flags) override
    {
        const auto lock = m_pDevice->Lock();
        if (m_pDevice->Lost()) return Result::DeviceRemoved;
        if (m_buffer && m_buffer->RefCount() > 1) return Result::InvalidArg;   // the buffer is still referenced
        if (format != Format::Unknown && !IsSwapChainFormat(format)) return Result::InvalidArg;
        const SwapChainDesc previous = m_desc;
        if (count) m_desc.bufferCount = count;
        if (width == 0 || height == 0) {
            int w = 0, h = 0;
            if (m_desc.window) SDL_Vulkan_GetDrawableSize(static_cast<SDL_Window*>(m_desc.window), &w, &h);
            if (width == 0) width = w > 0 ? static_cast<std::uint32_t>(w) : m_desc.width;
            if (height == 0) height = h > 0 ? static_cast<std::uint32_t>(h) : m_desc.height;
        }
        m_desc.width = width;
        m_desc.height = height;
        if (format != Format::Unknown) m_desc.format = format;
        m_desc.flags = flags;
        m_pDevice->WaitIdle();
        DestroySwapchain();
        const Result r = MakeBuffers();
        if (Failed(r)) {
            m_desc = previous;
            MakeBuffers();
        }
        return r;
    }

    Result ResizeTarget(const DisplayModeDesc& mode) override
    {
        const auto lock = m_pDevice->Lock();
        if (m_pDevice->Lost()) return Result::DeviceRemoved;
        m_desc.mode = mode;
        if (m_desc.window && mode.width && mode.height) {
            SDL_SetWindowSize(static_cast<SDL_Window*>(m_desc.window), static_cast<int>(mode.width),
                              static_cast<int>(mode.height));
        }
        return Result::Ok;
    }

    Result SetFullscreenState(bool fullscreen) override
    {
        const auto lock = m_pDevice->Lock();
        if (m_pDevice->Lost()) return Result::DeviceRemoved;
        if (m_desc.window &&
            SDL_SetWindowFullscreen(static_cast<SDL_Window*>(m_desc.window), fullscreen ? SDL_WINDOW_FULLSCREEN : 0) != 0) {
            return Result::NotCurrentlyAvailable;
        }
        m_bFullscreen = fullscreen;
        return Result::Ok;
    }
    bool IsFullscreen() const override { return m_bFullscreen; }
    bool IsOffscreen() const override { return m_surface == VK_NULL_HANDLE; }
    std::uint64_t PresentCount() const override { return m_nPresents; }

    Result Present(std::uint32_t syncInterval, std::uint32_t flags) override
    {
        const auto lock = m_pDevice->Lock();
        CVulkanDevice& device = *m_pDevice;
        if (device.Lost()) return Result::DeviceRemoved;
        if (syncInterval > 4) return Result::InvalidArg;
        if (flags & kPresentTest) return Result::Ok;
        auto* buffer = static_cast<CVulkanTexture*>(m_buffer.Get());
        if (m_resolved) {
            // A multisampled back buffer is resolved, then shown.
            const Result resolved =
                device.ImmediateContext()->ResolveSubresource(m_resolved.Get(), 0, buffer, 0, m_desc.format);
            if (Failed(resolved)) return resolved;
            buffer = static_cast<CVulkanTexture*>(m_resolved.Get());
        }
        const Result r = m_surface ? PresentToWindow(buffer, syncInterval) : PresentOffscreen(buffer);
        if (Failed(r)) return r;
        ++m_nPresents;
        // At most three frames in flight: the ring of renamed dynamic
        // buffers and uploads stays within three frames of work.
        m_frames.push_back(device.OpenSerial() - 1);
        while (m_frames.size() > 2) {
            const Result waited = device.WaitForSerial(m_frames.front());
            m_frames.pop_front();
            if (Failed(waited)) return waited;
        }
        return Result::Ok;
    }

    Result ReadPresentedImage(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) override
    {
        const auto lock = m_pDevice->Lock();
        if (m_pDevice->Lost()) return Result::DeviceRemoved;
        if (m_surface || m_nPresents == 0) return Result::Fail;
        const Result r = m_pDevice->WaitForSerial(m_nPresentSerial);
        if (Failed(r)) return r;
        pixels->assign(m_readback.mapped, m_readback.mapped + m_nReadbackBytes);
        *width = m_nReadbackWidth;
        *height = m_nReadbackHeight;
        return Result::Ok;
    }

private:
    Result MakeBuffers()
    {
        m_buffer.Reset();
        m_resolved.Reset();
        TextureDesc t;
        t.width = m_desc.width;
        t.height = m_desc.height;
        t.format = m_desc.format;
        t.sampleCount = m_desc.sampleCount;
        t.bindFlags = kBindRenderTarget | kBindShaderResource;
        Result r = m_pDevice->CreateTexture(t, nullptr, &m_buffer);
        if (Failed(r)) return r;
        if (m_desc.sampleCount > 1) {
            t.sampleCount = 1;
            r = m_pDevice->CreateTexture(t, nullptr, &m_resolved);
            if (Failed(r)) return r;
        }
        if (!m_surface) {
            m_pDevice->FreeBufferLater(m_readback);
            m_readback = {};
            m_nReadbackBytes = std::size_t{m_desc.width} * m_desc.height * 4;
            r = m_pDevice->AllocateBuffer(m_nReadbackBytes, 0, true, &m_readback);
        }
        return r;
    }

    Result PresentOffscreen(CVulkanTexture* buffer)
    {
        CVulkanDevice& device = *m_pDevice;
        VkCommandBuffer cmd = device.Commands();
        device.GlobalBarrier(cmd);
        device.Transition(cmd, buffer, 0, 1, 0, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {buffer->Desc().width, buffer->Desc().height, 1};
        vkCmdCopyImageToBuffer(cmd, buffer->m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_readback.buffer, 1, &region);
        buffer->m_nLastUse = device.OpenSerial();
        m_nPresentSerial = device.OpenSerial();
        m_nReadbackWidth = buffer->Desc().width;
        m_nReadbackHeight = buffer->Desc().height;
        return device.Submit();
    }

    void DestroySwapchain()
    {
        VkDevice d = m_pDevice->Device();
        if (m_swapchain || !m_acquired.empty()) vkDeviceWaitIdle(d);
        for (VkSemaphore s : m_acquired) vkDestroySemaphore(d, s, nullptr);
        for (VkSemaphore s : m_rendered) vkDestroySemaphore(d, s, nullptr);
        m_acquired.clear();
        m_rendered.clear();
        m_slotSerials.clear();
        if (m_swapchain) {
            vkDestroySwapchainKHR(d, m_swapchain, nullptr);
            m_pDevice->Destroyed();
            m_swapchain = VK_NULL_HANDLE;
        }
        m_images.clear();
    }

    Result MakeSwapchain(std::uint32_t syncInterval)
    {
        VkPhysicalDevice physical = m_pDevice->Physical();
        VkSurfaceCapabilitiesKHR caps;
        if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, m_surface, &caps) != VK_SUCCESS) return Result::Fail;
        std::uint32_t count = 0;
        vkGetPhysicalDeviceSurfacePresentModesKHR(physical, m_surface, &count, nullptr);
        std::vector<VkPresentModeKHR> modes(count);
        vkGetPhysicalDeviceSurfacePresentModesKHR(physical, m_surface, &count, modes.data());
        VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;   // every device has it
        if (syncInterval == 0) {
            for (VkPresentModeKHR wanted : {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR}) {
                if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) {
                    mode = wanted;
                    break;
                }
            }
        }
        vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_surface, &count, nullptr);
        std::vector<VkSurfaceFormatKHR> formats(count);
        vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_surface, &count, formats.data());
        const bool srgb = m_desc.format == Format::B8G8R8A8_Unorm_Srgb || m_desc.format == Format::R8G8B8A8_Unorm_Srgb;
        const VkFormat wanted = srgb ? VK_FORMAT_B8G8R8A8_SRGB : VK_FORMAT_B8G8R8A8_UNORM;
        if (formats.empty()) return Result::Fail;
        VkSurfaceFormatKHR chosen = formats[0];
        for (const auto& f : formats) {
            if (f.format == wanted) chosen = f;
        }
        VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
        info.surface = m_surface;
        info.minImageCount = std::max(caps.minImageCount, std::min(m_desc.bufferCount + 1, caps.maxImageCount ? caps.maxImageCount : 16u));
        info.imageFormat = chosen.format;
        info.imageColorSpace = chosen.colorSpace;
        info.imageExtent = caps.currentExtent.width != 0xffffffffu ? caps.currentExtent : VkExtent2D{m_desc.width, m_desc.height};
        info.imageArrayLayers = 1;
        info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
        info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.preTransform = caps.currentTransform;
        info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
        info.presentMode = mode;
        info.clipped = VK_TRUE;
        if (info.imageExtent.width == 0 || info.imageExtent.height == 0) return Result::NotCurrentlyAvailable;   // minimised
        const Result r = m_pDevice->Check(vkCreateSwapchainKHR(m_pDevice->Device(), &info, nullptr, &m_swapchain));
        if (Failed(r)) return r;
        m_pDevice->Created();
        m_extent = info.imageExtent;
        m_mode = mode;
        m_nSwapSync = syncInterval == 0 ? 0 : 1;
        vkGetSwapchainImagesKHR(m_pDevice->Device(), m_swapchain, &count, nullptr);
        m_images.resize(count);
        vkGetSwapchainImagesKHR(m_pDevice->Device(), m_swapchain, &count, m_images.data());
        VkSemaphoreCreateInfo semaphoreInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        m_acquired.resize(count + 1);
        m_rendered.resize(count + 1);
        m_slotSerials.assign(count + 1, 0);
        for (std::size_t i = 0; i < count + 1; ++i) {
            vkCreateSemaphore(m_pDevice->Device(), &semaphoreInfo, nullptr, &m_acquired[i]);
            vkCreateSemaphore(m_pDevice->Device(), &semaphoreInfo, nullptr, &m_rendered[i]);
        }
        return Result::Ok;
    }

    Result PresentToWindow(CVulkanTexture* buffer, std::uint32_t syncInterval)
    {
        CVulkanDevice& device = *m_pDevice;
        const std::uint32_t wantedSync = syncInterval == 0 ? 0 : 1;
        if (m_swapchain && wantedSync != m_nSwapSync) {
            device.WaitIdle();
            DestroySwapchain();
        }
        if (!m_swapchain) {
            const Result made = MakeSwapchain(syncInterval);
            if (Failed(made)) return made;
        }
        const std::size_t slot = m_nPresents % m_acquired.size();
        Result r = device.WaitForSerial(m_slotSerials[slot]);
        if (Failed(r)) return r;
        std::uint32_t index = 0;
        VkResult vr = vkAcquireNextImageKHR(device.Device(), m_swapchain, UINT64_MAX, m_acquired[slot], VK_NULL_HANDLE,
                                            &index);
        if (vr == VK_ERROR_OUT_OF_DATE_KHR) {
            device.WaitIdle();
            DestroySwapchain();
            return Result::Ok;   // the next Present makes a new chain of the window's size
        }
        if (vr != VK_SUCCESS && vr != VK_SUBOPTIMAL_KHR) return device.Check(vr);
        VkCommandBuffer cmd = device.Commands();
        device.GlobalBarrier(cmd);
        device.Transition(cmd, buffer, 0, 1, 0, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        VkImageMemoryBarrier toCopy{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        toCopy.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        toCopy.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        toCopy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        toCopy.srcQueueFamilyIndex = toCopy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toCopy.image = m_images[index];
        toCopy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                             nullptr, 1, &toCopy);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        blit.srcOffsets[1] = {static_cast<std::int32_t>(buffer->Desc().width),
                              static_cast<std::int32_t>(buffer->Desc().height), 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        blit.dstOffsets[1] = {static_cast<std::int32_t>(m_extent.width), static_cast<std::int32_t>(m_extent.height), 1};
        vkCmdBlitImage(cmd, buffer->m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_images[index],
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_NEAREST);
        VkImageMemoryBarrier toPresent = toCopy;
        toPresent.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        toPresent.dstAccessMask = 0;
        toPresent.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        toPresent.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr,
                             0, nullptr, 1, &toPresent);
        buffer->m_nLastUse = device.OpenSerial();
        m_slotSerials[slot] = device.OpenSerial();
        r = device.Submit(m_acquired[slot], VK_PIPELINE_STAGE_TRANSFER_BIT, m_rendered[slot]);
        if (Failed(r)) return r;
        VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &m_rendered[slot];
        present.swapchainCount = 1;
        present.pSwapchains = &m_swapchain;
        present.pImageIndices = &index;
        vr = vkQueuePresentKHR(device.Queue(), &present);
        if (vr == VK_ERROR_OUT_OF_DATE_KHR || vr == VK_SUBOPTIMAL_KHR) {
            device.WaitIdle();
            DestroySwapchain();
            return Result::Ok;
        }
        return device.Check(vr);
    }

    CVulkanDevice* m_pDevice;
    GpuRef<IGpuDevice> m_device;
    GpuRef<CGpuTexture> m_buffer;
    GpuRef<CGpuTexture> m_resolved;   // single-sampled copy of a multisampled buffer 0
    // Offscreen.
    VulkanBufferMemory m_readback;
    std::size_t m_nReadbackBytes = 0;
    std::uint32_t m_nReadbackWidth = 0, m_nReadbackHeight = 0;
    std::uint64_t m_nPresentSerial = 0;
    // Over a window.
    VkSurfaceKHR m_surface = VK_NULL_HANDLE;
    VkSwapchainKHR m_swapchain = VK_NULL_HANDLE;
    VkExtent2D m_extent = {};
    VkPresentModeKHR m_mode = VK_PRESENT_MODE_FIFO_KHR;
    std::uint32_t m_nSwapSync = 1;
    std::vector<VkImage> m_images;
    std::vector<VkSemaphore> m_acquired, m_rendered;
    std::vector<std::uint64_t> m_slotSerials;

    std::deque<std::uint64_t> m_frames;
    std::uint64_t m_nPresents = 0;
    bool m_bFullscreen = false;
};

Result CVulkanDevice::CreateSwapChain(const SwapChainDesc& desc, GpuRef<CGpuSwapChain>* swapChain)
{
    const auto lock = Lock();
    *swapChain = nullptr;
    if (m_bLost) return Result::DeviceRemoved;
    if (desc.width == 0 || desc.height == 0 || desc.bufferCount == 0 || desc.bufferCount > 16 ||
        !IsSwapChainFormat(desc.format)) {
        return Result::InvalidArg;
    }
    auto chain = GpuRef<CVulkanSwapChain>::Adopt(new CVulkanSwapChain(desc, this));
    const Result r = chain->Initialise();
    if (Failed(r)) return r;
    *swapChain = std::move(chain);
    return Result::Ok;
}

}  // namespace

Result CreateVulkanGpuDevice(const GpuDeviceSettings& settings, GpuRef<IGpuDevice>* device)
{
    *device = nullptr;
    auto made = GpuRef<CVulkanDevice>::Adopt(new CVulkanDevice());
    const Result r = made->Initialise(settings);
    if (Failed(r)) return r;
    *device = std::move(made);
    return Result::Ok;
}

bool MarkVulkanDeviceLost(IGpuDevice* device)
{
    if (!device || device->Backend() != GpuBackend::Vulkan) return false;
    static_cast<CVulkanDevice*>(device)->MarkLost();
    return true;
}

VulkanFormatRow DescribeVulkanFormat(Format format)
{
    const VulkanViewFormat v = VulkanFormatOf(format);
    VulkanFormatRow row;
    row.vkFormat = static_cast<std::uint32_t>(v.format);
    row.swizzle[0] = static_cast<std::uint32_t>(v.swizzle.r);
    row.swizzle[1] = static_cast<std::uint32_t>(v.swizzle.g);
    row.swizzle[2] = static_cast<std::uint32_t>(v.swizzle.b);
    row.swizzle[3] = static_cast<std::uint32_t>(v.swizzle.a);
    return row;
}

}  // namespace host::gpu
