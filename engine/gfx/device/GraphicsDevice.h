#pragma once
// The engine's one graphics device, over the GPU layer (host/gpu, either
// back-end). It owns the GPU device, the immediate context and the swap
// chain (an offscreen one without a window system), keeps the back-buffer
// and depth surfaces, the timing queries, the built-in shaders, vertex
// declaration and sampler, counts the memory its objects use in five
// counters, and holds the texture creation hooks and the largest constant
// buffer size of every stage and slot.
//
// Lifetime: CreateGraphicsDevice makes the device (or hands out the one that
// exists, with one more reference), InitializeGraphicsDevice creates the GPU
// side for a display mode and again for every mode change (releasing what
// the last one made first), and the last release tears everything down.
// The device's count changes under the engine's reference lock; the global
// pointer and creation are guarded by one process lock.
//
// Failures: every failing GPU call is handed to the error sink of the
// settings (when set) and the operation returns false or null; an
// initialisation that failed leaves the device re-initialisable.

#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "host/WindowMessages.h"
#include "host/gpu/GpuDevice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace vexa {

class EngineContext;
class EngineLock;
class IMemoryAllocator;
class TypedBufferObject;
class ShaderProgramObject;
class VertexShaderObject;
class PixelShaderObject;
class VertexDeclaration;
class VertexInputSignature;
class CDisplayListSegments;
struct ParameterCommandCursor;
struct VertexDeclarationElement;

// Receives the result code of every failing GPU call.
class DeviceErrorSink {
public:
    virtual ~DeviceErrorSink() = default;
    virtual void ReportError(const std::int32_t* pResult) = 0;
};

struct PresentationParameters {
    void* m_pWindow = nullptr;           // an SDL window made for Vulkan; null: offscreen
    std::uint32_t m_nTimingSets = 4;
    DisplayListConfig m_displayLists;
    std::uint8_t m_nWindowed = 1;
    std::uint8_t m_nContextLocking = 0;  // take the device context lock around immediate-context use
    std::uint8_t m_nSeparateBackBuffer = 0;
    int m_nFullscreenOutput = -1;        // the output for fullscreen (-1: none held)
    std::uint8_t m_nModeFlags = 0;       // bit 0: m_modeDescription is given
    host::gpu::DisplayModeDesc m_modeDescription;
    std::uint32_t m_nSwapChainFlags = 0;
    std::int32_t m_nWidthOverride = 0;   // back-buffer size when above 0
    std::int32_t m_nHeightOverride = 0;
};

struct DisplayMode {
    std::uint32_t m_nWidth = 640;
    std::uint32_t m_nHeight = 480;
    std::uint32_t m_nBufferCount = 2;
    std::uint32_t m_nColourFormat = 0;  // initialisation always uses 1 (B8G8R8A8)
    std::uint32_t m_nDepthFormat = 5;   // 125: no depth buffer
    std::uint32_t m_nSyncInterval = 1;
    std::uint32_t m_nSpare = 9;
    std::uint32_t m_nMultisampleIndex = 0; // 0, 1, 2: 1, 2, 4 samples
    std::uint32_t m_nRequestedWidth = 640;
    std::uint32_t m_nRequestedHeight = 480;
    std::uint32_t m_nDepthIsTexture = 0;
    std::uint32_t m_nSrgb = 1;
};

struct GraphicsDeviceSettings {
    std::uint32_t m_nCreationFlags = 0;
    ExecutorSettings m_executor;               // render-target sets and state caches
    CGraphicsDevice* m_pAdoptedDevice = nullptr;
    IMemoryAllocator* m_pLoadingAllocator = nullptr;
    IMemoryAllocator* m_pSecondAllocator = nullptr;
    std::uint8_t m_nViewSetFlags = 1;          // bit 0: textures get both view sets at creation
    void* m_pHookedWindow = nullptr;
    std::uint8_t m_nHookFlags = 0;             // bit 0: watch the window's activation
    std::uint8_t m_nMultithreadProtection = 0;
    const std::uint32_t* m_pFeatureLevels = nullptr;
    std::uint32_t m_nFeatureLevelCount = 0;    // 0: the single level 11_0
    host::gpu::IGpuDevice* m_pExternalDevice = nullptr;
    host::gpu::IGpuContext* m_pExternalContext = nullptr;
    host::gpu::CGpuSwapChain* m_pExternalSwapChain = nullptr;
    DeviceErrorSink* m_pErrorSink = nullptr;
    PresentationParameters m_presentation;
    std::uint64_t m_nAlternatePresent = 0;
    host::gpu::CGpuSwapChain* m_pAlternateSwapChain = nullptr;
    // Which GPU back-end a device created here runs on (no external device).
    host::gpu::GpuBackend m_eBackend = host::gpu::GpuBackend::Headless;
    // Makes the GPU device (null: host::gpu::CreateGpuDevice); tests put a
    // device with scripted failures here.
    host::gpu::Result (*m_pfnCreateGpu)(const host::gpu::GpuDeviceSettings& settings,
                                        host::gpu::GpuRef<host::gpu::IGpuDevice>* pDevice) = nullptr;
};

inline constexpr std::uint32_t kFeatureLevel11_0 = 0xB000;

// The memory counters, in order.
enum EMemoryCounter : std::uint32_t {
    kMemoryStaticTextures,
    kMemoryDynamicTextures,
    kMemoryStaticBuffers,
    kMemoryDynamicBuffers,
    kMemoryShaderBytecode,
    kMemoryCounterCount,
};

struct TimingQuerySet {
    host::gpu::GpuRef<host::gpu::CGpuQuery> m_frameBegin;
    host::gpu::GpuRef<host::gpu::CGpuQuery> m_frameEnd;
    host::gpu::GpuRef<host::gpu::CGpuQuery> m_disjoint;
};

// The GPU times of the oldest frame CollectGpuFrameTiming read: its begin
// and end timestamps (0 when the interval was disjoint or could not be
// read) and the ticks a second (1 when the disjoint query could not be
// read).
struct GpuFrameTimes {
    std::uint64_t m_nFrequency = 1;
    std::uint64_t m_nBegin = 0;
    std::uint64_t m_nEnd = 0;
    bool m_bDisjoint = false;
};

// The event-marker functions (LoadPerfMarkerFunctions): colour (ARGB) and
// UTF-16 text; each returns the nesting depth, or -1 without a device.
using PerfBeginEventFn = int (*)(std::uint32_t nColour, const char16_t* pszName);
using PerfEndEventFn = int (*)();

// Texture hooks (each gets back its user value).
using DescribeFormatHook = std::uint32_t (*)(std::uint32_t anFormats[6], const std::uint32_t* pnCode,
                                             std::uint64_t nUser);
struct RenderTargetRequest {
    std::uint32_t m_nKind = 0, m_nWidth = 0, m_nHeight = 0, m_nArraySize = 1, m_nMips = 1, m_nFormat = 0,
                  m_nZero = 0, m_nMultisampleIndex = 0, m_nViewSet = 0;
    std::uint8_t m_nReserved = 0, m_nAlwaysOne = 1, m_nUnorderedAccess = 0;
};
using RenderTargetOptionHook = std::uint32_t (*)(std::uint8_t* pnOut, const RenderTargetRequest* pRequest,
                                                 std::uint64_t nUser);
struct Texture2DCreation {
    host::gpu::IGpuDevice* m_pDevice;
    host::gpu::TextureDesc m_desc;
    const host::gpu::SubresourceData* m_pInitialData;
};
using CreateTexture2DHook = host::gpu::Result (*)(host::gpu::GpuRef<host::gpu::CGpuTexture>* pOut,
                                                  const Texture2DCreation* pCreation, std::uint64_t nUser);

// What the device last did to the hooked window on an activation change.
enum class EHookedWindowShow : std::uint8_t { kUntouched, kRestored, kMinimised };

inline constexpr std::uint32_t kBuiltInPixelShaderCount = 10; // slot 5 stays empty
inline constexpr std::uint32_t kDeferredReleaseCapacity = 1024;

class CGraphicsDevice final : public CDisplayListExecutor {
public:
    // ---- What the device holds ------------------------------------------------
    IMemoryAllocator* GetAllocator() const { return m_pAllocator; }
    const GraphicsDeviceSettings& GetSettings() const { return m_settings; }
    const PresentationParameters& GetPresentation() const { return m_presentation; }
    const DisplayMode& GetDisplayMode() const { return m_mode; }
    host::gpu::IGpuDevice* GetGpu() const { return m_gpu.Get(); }
    host::gpu::IGpuContext* GetImmediateContext() const { return m_pContext; }
    host::gpu::CGpuSwapChain* GetSwapChain() const { return m_swapChain.Get(); }
    CDisplayListExecutor* GetExecutorChain() { return this; }
    // The display-list segments the device records into and the executor
    // that replays them on the render thread (null before initialisation
    // and after teardown).
    CDisplayListSegments* GetSegments() const { return m_pSegments; }
    CDisplayListExecutor* GetRenderExecutor() const { return m_pRenderExecutor; }
    RenderTargetSurface* GetColourSurface() const { return m_pColourSurface; }
    TextureObject* GetBackBufferTarget() const { return m_pBackBufferTarget; }
    RenderTargetSurface* GetDepthSurface() const { return m_pDepthSurface; }
    TextureObject* GetDepthTarget() const { return m_pDepthTarget; }
    RenderTargetSurface* GetSwapChainSurface() const { return m_pSwapChainSurface; }
    TimingQuerySet* GetTimingSets() const { return m_pTimingSets; }
    std::uint32_t GetTimingSetCount() const { return m_nTimingSetCount; }
    std::uint32_t GetCurrentTimingSet() const { return m_nCurrentTimingSet; }
    const GpuFrameTimes& GetLastFrameTimes() const { return m_lastFrameTimes; }
    VertexShaderObject* GetBuiltInVertexShader() const { return m_pBuiltInVertexShader; }
    PixelShaderObject* GetBuiltInPixelShader(std::uint32_t nSlot) const
    {
        return nSlot < kBuiltInPixelShaderCount ? m_apBuiltInPixelShaders[nSlot] : nullptr;
    }
    // Constant locations of "vexaViewport" and "vexaColorScale" in the
    // built-in vertex shader (byte offsets; -1 when not found).
    std::int32_t GetViewportLocation() const { return m_nViewportLocation; }
    std::int32_t GetColorScaleLocation() const { return m_nColorScaleLocation; }
    VertexDeclaration* GetBuiltInDeclaration() const { return m_pBuiltInDeclaration; }
    host::gpu::CGpuSampler* GetBuiltInSampler() const { return m_builtInSampler.Get(); }
    float GetGamma() const { return m_fGamma; }
    // The gamma the letterbox copy applies in a window (1.0 by default).
    void SetGamma(float fGamma) { m_fGamma = fGamma; }
    std::uint32_t GetMultisampleQuality(std::uint32_t nIndex) const
    {
        return nIndex < 3 ? m_anQualityLimits[nIndex] : 0xFFFFFFFFu;
    }
    std::uint32_t GetConstantBufferSize(std::uint32_t nStage, std::uint32_t nSlot) const;
    std::uint32_t GetDeferredReleaseCapacity() const { return m_nDeferredReleaseCapacity; }
    std::uint32_t GetDeferredReleaseCount() const { return m_nDeferredReleaseCount; }
    EngineLock* GetContextLock() const { return m_pLock; }
    TextureDescriptionArray* GetDescriptionArrays() const { return m_pDescriptionArrays; }
    bool CreatesBothViewSets() const { return (m_settings.m_nViewSetFlags & 1) != 0; }
    // The window whose activation the device watches (null: none hooked, or
    // an offscreen presentation), and what the device last did to it.
    void* GetHookedWindow() const { return m_pHookedWindow; }
    EHookedWindowShow GetHookedWindowShow() const { return m_eHookedWindowShow; }

    // ---- Memory counters ------------------------------------------------------
    std::int64_t GetMemory(EMemoryCounter eCounter) const;
    void AddMemory(EMemoryCounter eCounter, std::int64_t nBytes);
    void SubtractMemory(EMemoryCounter eCounter, std::int64_t nBytes);

    // ---- Hooks ------------------------------------------------------------------
    DescribeFormatHook m_pfnDescribeFormat = nullptr;
    std::uint64_t m_nDescribeFormatUser = 0;
    RenderTargetOptionHook m_pfnRenderTargetOption = nullptr;
    std::uint64_t m_nRenderTargetOptionUser = 0;
    CreateTexture2DHook m_pfnCreateTexture2D = nullptr;
    std::uint64_t m_nCreateTexture2DUser = 0;

    // ---- Errors and the context lock ---------------------------------------------
    // Hands a failing result to the error sink; returns whether r failed.
    bool Report(host::gpu::Result r) const;
    // Holds the device context lock for a scope when context locking is on.
    class ContextGuard {
    public:
        explicit ContextGuard(const CGraphicsDevice* pDevice);
        ~ContextGuard();
        ContextGuard(const ContextGuard&) = delete;
        ContextGuard& operator=(const ContextGuard&) = delete;

    private:
        EngineLock* m_pLock = nullptr;
    };

    // ---- Destroy routines (the objects' last release) ---------------------------
    void DestroyVertexBuffer(VertexBufferObject* pBuffer);
    void DestroyIndexBuffer(IndexBufferObject* pBuffer);
    void DestroyConstantBuffer(ConstantBufferObject* pBuffer);
    void DestroyTypedBuffer(TypedBufferObject* pBuffer);
    void DestroyTexture(TextureObject* pTexture);
    void DestroyCubeTexture(CubeTextureObject* pTexture);
    void DestroyVolumeTexture(VolumeTextureObject* pTexture);
    void DestroyTextureSlotTable(TextureSlotTable* pTable);
    void DestroyTextureDescriptionArray(TextureDescriptionArray* pArray);
    void DestroyRenderTargetSurface(RenderTargetSurface* pSurface);
    // Every executor (the recording side, the deferred ones and the render
    // executor) forgets the program before it is freed.
    void DestroyShaderStage(ShaderProgramObject* pShader);
    // The last release of a stage program. While the device has display
    // lists and the program was recorded into one (or an executor names
    // it), segments not yet replayed and the executors may still name it:
    // it is queued on the deferred-release list, destroyed when PresentFrame
    // empties it after the render thread has finished the frame. Otherwise
    // it is destroyed at once; with the list full, once everything recorded
    // so far has been replayed.
    void ReleaseShaderStage(ShaderProgramObject* pShader);
    // The last release of a vertex buffer, index buffer or declaration, by
    // the same rule: one recorded into a display list (or named by an
    // executor) waits on the deferred-release list for the frame's end;
    // one nothing can name is freed at once. Their destroy routines make
    // every executor forget them first.
    void ReleaseVertexBuffer(VertexBufferObject* pBuffer);
    void ReleaseIndexBuffer(IndexBufferObject* pBuffer);
    void ReleaseVertexDeclaration(VertexDeclaration* pDeclaration);
    // A declaration is unlinked and every signature drops the input layouts
    // it made for it; a signature is unlinked.
    void DestroyVertexDeclaration(VertexDeclaration* pDeclaration);
    void DestroyVertexSignature(VertexInputSignature* pSignature);
    // Links a new description array at the head of the device's list.
    void LinkDescriptionArray(TextureDescriptionArray* pArray);
    // The shared declarations and input signatures, newest first (walked
    // and extended under the object-list lock: shaders load on loader
    // threads).
    VertexDeclaration* GetVertexDeclarations() const { return m_pDeclarations; }
    VertexInputSignature* GetVertexSignatures() const { return m_pSignatures; }

    // Memory of the device allocator (tag 5), and its return.
    void* AllocateBlock(std::size_t nBytes) const;
    void FreeBlock(void* pBlock) const;

    // Queues an object for its destroy routine (nKind: EDeferredReleaseKind,
    // FramePresentation.h); the list is emptied at every PresentFrame and
    // at the release of the device objects. False when the list is full
    // (or gone with the device). Any thread may queue.
    bool DeferRelease(std::uint32_t nKind, void* pObject);
    // Defers an object's destroy routine while a display list may name it,
    // else calls it at once (see ReleaseShaderStage).
    template <class T>
    void ReleaseNamedObject(std::uint32_t nKind, T* pObject, void (CGraphicsDevice::*pfnDestroy)(T*));

    // ---- Render-target flags (DeviceCommandRecorders.cpp) ---------------------
    // The recording side's record of target nTarget's render-target flag
    // (its blend switch, command 11; false beyond the eight targets) and of
    // the alpha-test switch (command 23).
    bool GetRenderTargetFlag(std::uint32_t nTarget) const;
    bool IsAlphaTestRecorded() const { return m_bAlphaTest; }
    // Records command 11 for the target with the value at the command
    // cursor unless the record already holds it, then keeps it; true when
    // it recorded. Nothing for a target beyond the eight or without room.
    bool RecordRenderTargetFlag(std::uint32_t nTarget, std::uint8_t nValue);

    // ---- Recorders of shaders and passes (DeviceCommandRecorders.cpp) -----------
    // Records command 71 with the value unless it equals the last recorded
    // one, and remembers it; true when it recorded. The executor binds the
    // value as its screen vertex program (0: its built-in one).
    bool SetCachedStateValue(std::uint64_t nValue);
    // The last recorded override value, and vertex-buffer slot nSlot's last
    // recorded buffer, stride and offset (none and zeros beyond the slots).
    std::uint64_t GetCachedStateValue() const;
    VertexBufferObject* GetRecordedVertexBuffer(std::uint32_t nSlot) const;
    std::uint32_t GetRecordedVertexStride(std::uint32_t nSlot) const;
    std::uint32_t GetRecordedVertexOffset(std::uint32_t nSlot) const;
    // Stage programs (archive stage order: vertex, pixel, hull, domain,
    // geometry, compute). Records the stage's command (13-18) with the
    // program, none included, at the command cursor, unless the device's record of the stage
    // already holds it, then keeps it there; true when it recorded. The
    // record is the shadow's bound shader of that stage, so the frame end
    // forgets it together with the executor's bindings.
    bool RecordStageProgram(std::uint32_t nStage, ShaderProgramObject* pProgram);
    // The program last recorded for a stage (none beyond the six).
    ShaderProgramObject* GetRecordedStageProgram(std::uint32_t nStage) const;

    // ---- Recording side (DeviceRecording.cpp) -------------------------------------
    // What the renderer, shader and layout code call on the main thread to
    // draw. Each operation records display-list commands at the open
    // segment's cursor and keeps the device's own executor fields (the
    // shadow of the replayed state) up to date, so that a call that would
    // not change the replayed state records nothing. Every recorder reserves
    // its words first: a full segment is flushed to the render thread and a
    // command larger than the reserve is refused (nothing recorded, false).
    // Without segments (before initialisation) nothing is recorded.

    // Viewport record: width, height, x, y, then the depth range.
    struct ViewportRecord {
        std::int32_t m_nWidth = 0, m_nHeight = 0, m_nX = 0, m_nY = 0;
        float m_fMinDepth = 0.0f, m_fMaxDepth = 1.0f;
        friend bool operator==(const ViewportRecord&, const ViewportRecord&) = default;
    };
    // Scissor record: x, y, width, height.
    struct ScissorRecord {
        std::int32_t m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
        friend bool operator==(const ScissorRecord&, const ScissorRecord&) = default;
    };

    // Texture binding. A null record unbinds (all-ones sampler key, null
    // view). Records BindTexture unless the shadow holds the same view and
    // key at that stage and slot; the record's resource goes into the
    // bound-texture table. False only when the words could not be had.
    bool RecordBindTextureCommand(std::uint32_t nStage, std::uint32_t nSlot, const TextureDescription* pTexture);
    // Binds the texture with its mip view nView standing in for view set 0;
    // nothing when the texture has no such view.
    bool BindTextureSubresourceView(std::uint32_t nStage, std::uint32_t nSlot, TextureObject* pTexture,
                                    std::uint32_t nView);
    // Binds the texture through a view of another engine format (the
    // record's extra view, re-made when its format differs). Records
    // nothing when that view cannot be made. The shadow takes the extra
    // view, so that binding the texture's own view afterwards records again.
    bool BindTextureAsFormat(std::uint32_t nStage, std::uint32_t nSlot, TextureDescription* pTexture,
                             std::uint32_t nFormat);
    // Unbinds, at every stage and slot 0-15, a texture whose resource this is.
    void UnbindTextureEverywhere(const host::gpu::CGpuResource* pResource);
    const host::gpu::CGpuResource* GetBoundTexture(std::uint32_t nStage, std::uint32_t nSlot) const
    {
        return nStage < kShaderStageCount && nSlot < kBoundTextureSlots ? m_apBoundTextures[nStage][nSlot]
                                                                          : nullptr;
    }

    // Records SetConstantBuffer; the buffer's CPU data follows inline when
    // it was written since its last upload (and counts as uploaded then).
    bool RecordSetConstantBuffer(std::uint32_t nStage, std::uint32_t nSlot, ConstantBufferObject* pBuffer);

    // Render targets. Null colour entries keep the current set's surface at
    // that index, a null depth surface keeps the current one. Pushes the
    // shadow set and records PushRenderTargets (with the surface's stored
    // viewport and scissor unless bFullViewport); every target is unbound
    // as a texture first-hand. False with nothing recorded when the set is
    // refused (stack full, surfaces of different shapes, nothing to bind).
    bool SetRenderTargets(RenderTargetSurface* const* ppColour, RenderTargetSurface* pDepth, std::uint32_t nCount,
                          bool bFullViewport, std::uint32_t nClearFlags, std::uint32_t nClearColour,
                          float fClearDepth, std::uint32_t nClearStencil);
    bool SetColorRenderTargets(RenderTargetSurface* const* ppColour, std::uint32_t nCount, bool bFullViewport,
                               std::uint32_t nClearFlags, std::uint32_t nClearColour);
    bool SetDepthTarget(RenderTargetSurface* pDepth, bool bFullViewport, std::uint32_t nClearFlags,
                        float fClearDepth, std::uint32_t nClearStencil);
    // Pops the shadow set and records PopRenderTargets (bit 30: copy the
    // depth surface into its readable texture). False without a set.
    bool RecordResolveRenderTargets(std::uint32_t nFlags);
    std::uint32_t GetCurrentColorTargetCount() const;
    RenderTargetSurface* GetCurrentColorTarget(std::uint32_t nIndex) const;
    RenderTargetSurface* GetCurrentDepthTarget() const;

    // Viewport and scissor of the current shadow set. SetViewport records
    // the viewport and, when the rectangle changes the set's scissor 0, the
    // scissor too, so that replay and shadow agree. Without a set the
    // setters record nothing and the getters give zeros and false.
    bool SetViewport(const ViewportRecord& viewport);
    bool SetScissorRect(const ScissorRecord& scissor);
    bool GetViewport(ViewportRecord* pViewport) const;
    bool GetScissorRect(ScissorRecord* pScissor) const;

    // Screen-space drawing.
    bool PushRenderState();
    bool PopRenderState();
    bool RecordSetDrawMode(std::uint32_t nMode, ShaderProgramObject* pCustomPixelShader);
    // Rectangle {x0, y0, x1, y1}, texture rectangle {left, top, right,
    // bottom}. The draw recorders and RecordCopyTextureRect spend one
    // of the segment's command budget (a flush when it runs out).
    bool RecordDrawRect(const float afRect[4], const float afTexture[4], std::uint32_t nColour, float fDepth);
    bool RecordDrawRectInt(const std::int32_t anRect[4], const float afTexture[4], std::uint32_t nColour,
                           float fDepth);
    bool RecordDrawColoredQuad(const float afPositions[8], const float afTexture[8], const std::uint32_t anColours[4],
                               float fDepth);
    bool RecordDrawColoredQuadInt(const std::int32_t anPositions[8], const float afTexture[8],
                                  const std::uint32_t anColours[4], float fDepth);
    // Screen-space line from (x0, y0) to (x1, y1), untextured, in one colour
    // (ARGB); the executor adds half a pixel to each coordinate.
    bool RecordDrawLine(float fX0, float fY0, float fX1, float fY1, std::uint32_t nColour, float fDepth);
    // Null rectangles ({left, top, right, bottom}) stand for the whole
    // source target or destination. False without a source target at nIndex.
    bool RecordCopyTextureRect(std::uint32_t nIndex, const std::int32_t* pSourceRect,
                               RenderTargetSurface* pDestination, const std::int32_t* pDestinationRect);

    // The frame bracket. RecordBeginFrame pushes the back-buffer set and
    // records BeginFrame (false with nothing recorded when the set is
    // refused); RecordEndFrame pops it, records EndFrame, forgets the
    // shadow's cached state and flushes with reopen.
    bool RecordBeginFrame(std::uint32_t nClearFlags, std::uint32_t nClearColour, float fClearDepth,
                          std::uint32_t nClearStencil);
    bool RecordEndFrame(std::uint32_t nPopFlags);
    // Outside any set only: records the commands that clear every binding
    // the shadow holds. False (nothing recorded) while a set is active.
    bool ResetDeviceBindings();

    // Mesh drawing (DeviceCommandRecorders.cpp). The index buffer (41) and
    // the vertex declaration (42) are recorded only when they differ from
    // the shadow's, which then holds them; true when a command was
    // recorded. The draws record Draw (45) and DrawIndexed (46) with the
    // topology code, the first vertex or index and the count; false when
    // the words could not be had.
    bool RecordIndexBufferCommand(IndexBufferObject* pBuffer);
    bool RecordVertexDeclarationCommand(VertexDeclaration* pDeclaration);
    bool RecordDrawCommand(std::uint32_t nTopology, std::uint32_t nFirstVertex, std::uint32_t nVertexCount);
    bool RecordDrawIndexedCommand(std::uint32_t nTopology, std::uint32_t nFirstIndex, std::uint32_t nIndexCount);
    IndexBufferObject* GetRecordedIndexBuffer() const { return m_pIndexBuffer; }
    VertexDeclaration* GetRecordedVertexDeclaration() const { return m_pDeclaration; }
    // Recording holds: a drawer holds the recording while it records a
    // draw; giving back the last hold flushes the open segment (without
    // reopening), so that a draw recorded outside a frame still reaches the
    // render thread.
    void HoldRecording() { ++m_nRecordingHolds; }
    void ReleaseRecording();
    std::uint32_t GetRecordingHolds() const { return m_nRecordingHolds; }

    // The cursor that code recording at the device writes through (the
    // parameter upload, the lighting arrays): the open segment's, or a
    // cursor attached in its place (AttachDeviceCommandCursor).
    ParameterCommandCursor* GetCommandCursor() const;

    // The compute section of variant passes: a shader's SelectVariant opens
    // it (command 53) at the first variant with a compute program and closes
    // it (command 54) at the first variant without one or at EndVariants,
    // so 53 and 54 alternate in the display list. Recorded at the command
    // cursor; asking for the state the section is in already records
    // nothing. True when the section is in the state asked for afterwards;
    // false when the command could not be recorded (no cursor or no room),
    // the state then unchanged. A new display mode's executor has no
    // section open: the device forgets its own with its bindings.
    bool IsComputeSectionOpen() const { return m_bComputeSectionOpen; }
    bool RecordComputeSection(bool bOpen);

    // ---- Marker capture (PendingMarkerCapture.cpp) ---------------------------
    // The frame profiler captures a 16-byte value per pair of display-list
    // markers: the first form at the pair's first marker, the second at its
    // second, into slot nSlot; the read-back gives the slot's value (zeros
    // for a slot out of range or never captured).
    static constexpr std::uint32_t kMarkerCaptureSlotCount = 11;
    void CaptureMarkerFirst(std::uint32_t nSlot);
    void CaptureMarkerSecond(std::uint32_t nSlot);
    std::array<std::uint8_t, 16> ReadCapturedMarkerValue(std::uint32_t nSlot) const;

private:
    friend bool BindVertexBufferCommand(CGraphicsDevice*, std::uint32_t, VertexBufferObject*, std::uint32_t,
                                        std::uint32_t);
    bool RecordVertexBuffer(std::uint32_t nSlot, VertexBufferObject* pBuffer, std::uint32_t nStride,
                            std::uint32_t nOffset);
    // A new display mode replays on a new render executor, which holds no
    // bindings: the records above are forgotten with the device's objects.
    void ForgetRecordedBindings();

    friend CGraphicsDevice* CreateGraphicsDevice(const GraphicsDeviceSettings*, IMemoryAllocator*);
    friend bool InitializeGraphicsDevice(CGraphicsDevice*, const DisplayMode*, const PresentationParameters*);
    friend void ReleaseDeviceObjects(CGraphicsDevice*);
    friend void DestroyGraphicsDevice(CGraphicsDevice*);
    friend bool CreateDeviceSwapChain(CGraphicsDevice*, const DisplayMode*);
    friend bool GrowConstantBufferSlot(CGraphicsDevice*, std::uint32_t, std::uint32_t, std::uint32_t);
    friend bool EnsureConstantBufferSlot(CGraphicsDevice*, std::uint32_t, std::uint32_t, std::uint32_t);
    friend void QueryMultisampleQuality(CGraphicsDevice*);
    friend CDisplayListExecutor* CreateDeferredExecutor(CGraphicsDevice*, const ExecutorSettings*,
                                                        const DisplayListConfig*, bool);
    friend bool HandleDeviceWindowEvent(CGraphicsDevice*, bool);
    friend VertexDeclaration* AcquireVertexDeclaration(CGraphicsDevice*, const VertexDeclarationElement*,
                                                       std::uint32_t);
    friend VertexInputSignature* AcquireVertexInputSignature(CGraphicsDevice*, const host::gpu::CShaderReflection&);
    friend VertexInputSignature* CreateVertexInputSignature(CGraphicsDevice*, const host::gpu::CShaderReflection&);
    friend void BeginGpuFrameTiming(CGraphicsDevice*);
    friend void CollectGpuFrameTiming(CGraphicsDevice*);
    friend void AdvanceExecutorFrameSlots(CGraphicsDevice*);
    friend bool LoadPerfMarkerFunctions(CGraphicsDevice*, PerfBeginEventFn*, PerfEndEventFn*);
    // Frame presentation and the back buffers (FramePresentation.cpp).
    friend bool ResizeBackBuffers(CGraphicsDevice*, std::int32_t);
    friend bool AdoptCurrentRenderTargets(CGraphicsDevice*);
    friend void EmptyDeferredReleases(CGraphicsDevice*);
    friend bool DrawBackBufferLetterboxed(CGraphicsDevice*);

    CGraphicsDevice();
    ~CGraphicsDevice() override;
    void Destroy() override;
    // Slots 5 and 6 of the display-list device (DisplayListSegments.cpp):
    // the executor's objects, then the segments and the render executor
    // that replays them; their release stops the render thread first.
    bool CreateExecutorObjects(const DisplayListConfig& config, CGraphicsDevice* pDevice,
                               std::uint32_t nFrameSlots) override;
    void ReleaseExecutorObjects() override;
    // Slot 7: grows the device's own shadow and forwards the growth to the
    // render executor, which replays outside the chain.
    bool ResizeConstantShadow(std::uint32_t nStage, std::uint32_t nSlot, std::uint32_t nKeepBytes,
                              std::uint32_t nNewSize) override;
    bool CreateBuiltInObjects();
    bool CreateBackBufferSurfaces(std::uint32_t nWidth, std::uint32_t nHeight);
    // The swap-chain buffer surface and the colour surface in use (the
    // separate back-buffer target when the mode's size differs from the
    // back buffer's, or one was asked for), in the mode's view set.
    bool CreateColourSurfaces(std::uint32_t nWidth, std::uint32_t nHeight);
    // Wraps an external view as the colour or depth surface, unless the
    // surface already holds it.
    bool AdoptView(host::gpu::CGpuView* pView, bool bDepth);

    IMemoryAllocator* m_pAllocator = nullptr;
    EngineContext* m_pEngineContext = nullptr; // held alive until teardown
    GraphicsDeviceSettings m_settings;
    PresentationParameters m_presentation;
    DisplayMode m_mode;
    host::gpu::GpuRef<host::gpu::IGpuDevice> m_gpu;
    host::gpu::GpuRef<host::gpu::CGpuSwapChain> m_swapChain;
    int m_nHeldOutput = -1;
    float m_fGamma = 1.0f;
    std::uint32_t m_anQualityLimits[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    bool m_bWindowHooked = false;
    void* m_pHookedWindow = nullptr;
    host::WindowMessageWatch* m_pHookWatch = nullptr; // null under no window system
    EHookedWindowShow m_eHookedWindowShow = EHookedWindowShow::kUntouched;
    RenderTargetSurface* m_pColourSurface = nullptr;
    TextureObject* m_pBackBufferTarget = nullptr;
    RenderTargetSurface* m_pDepthSurface = nullptr;
    TextureObject* m_pDepthTarget = nullptr;
    RenderTargetSurface* m_pSwapChainSurface = nullptr;
    std::recursive_mutex m_objectListLock; // guards the two lists below and the deferred-release list
    VertexDeclaration* m_pDeclarations = nullptr;
    VertexInputSignature* m_pSignatures = nullptr;
    TextureDescriptionArray* m_pDescriptionArrays = nullptr;
    VertexShaderObject* m_pBuiltInVertexShader = nullptr;
    std::int32_t m_nViewportLocation = -1;
    std::int32_t m_nColorScaleLocation = -1;
    PixelShaderObject* m_apBuiltInPixelShaders[kBuiltInPixelShaderCount] = {};
    VertexDeclaration* m_pBuiltInDeclaration = nullptr;
    host::gpu::GpuRef<host::gpu::CGpuSampler> m_builtInSampler;
    std::uint32_t m_anConstantBufferSizes[kShaderStageCount][kConstantBufferSlotCount] = {};
    std::mutex m_constantGrowthLock; // shader creators' test-and-grow of the sizes above
    TimingQuerySet* m_pTimingSets = nullptr;
    std::uint32_t m_nTimingSetCount = 0;
    std::uint32_t m_nCurrentTimingSet = 0;
    GpuFrameTimes m_lastFrameTimes;
    // The event-marker functions, once loaded (both null until then).
    PerfBeginEventFn m_pfnPerfBeginEvent = nullptr;
    PerfEndEventFn m_pfnPerfEndEvent = nullptr;
    std::atomic<std::int64_t> m_anMemory[kMemoryCounterCount] = {};
    struct SDeferredRelease {
        std::uint32_t m_nKind;
        void* m_pObject;
    };
    SDeferredRelease* m_pDeferredReleases = nullptr;
    std::uint32_t m_nDeferredReleaseCount = 0;
    std::uint32_t m_nDeferredReleaseCapacity = 0;
    // Made and destroyed by the device's own slots 5 and 6.
    friend class CDisplayListExecutor;
    CDisplayListSegments* m_pSegments = nullptr;
    CDisplayListExecutor* m_pRenderExecutor = nullptr;
    // The marker captures' two 64-bit halves per slot.
    std::array<std::array<std::uint64_t, 2>, kMarkerCaptureSlotCount> m_capturedMarkers{};

    // Recording side: the resource last bound by RecordBindTextureCommand at
    // each stage and slot (cleared at every frame end).
    static constexpr std::uint32_t kBoundTextureSlots = 16;
    const host::gpu::CGpuResource* m_apBoundTextures[kShaderStageCount][kBoundTextureSlots] = {};
    friend void AttachDeviceCommandCursor(CGraphicsDevice*, ParameterCommandCursor*);
    ParameterCommandCursor* m_pAttachedCursor = nullptr;
    bool m_bComputeSectionOpen = false; // command 53 recorded, 54 not yet
    std::uint32_t m_nRecordingHolds = 0;
    // Room for nWords at the open segment's cursor (null: none), and the
    // cursor moved past them.
    std::uint32_t* ReserveCommand(std::uint32_t nWords);
    void CommitCommand(std::uint32_t* pEnd);
    bool RecordWords(const std::uint32_t* pWords, std::uint32_t nWords);
    bool RecordBindTexture(std::uint32_t nStage, std::uint32_t nSlot, std::uint64_t nKey, host::gpu::CGpuView* pView);
    // Records the binding unless the shadow holds it, then keeps it there.
    bool BindShadowed(std::uint32_t nStage, std::uint32_t nSlot, std::uint64_t nKey, host::gpu::CGpuView* pView,
                      const host::gpu::CGpuResource* pResource);
    bool PushTargets(RenderTargetSurface* const* ppColour, RenderTargetSurface* pDepth, std::uint32_t nCount,
                     bool bKeepDepth, bool bFullViewport, std::uint32_t nClearFlags, std::uint32_t nClearColour, float fClearDepth,
                     std::uint32_t nClearStencil);
    bool RecordScreenDraw(const std::uint32_t* pWords, std::uint32_t nWords);
};

// The stage binding table: for each of the six stages (vertex, hull,
// domain, geometry, pixel, compute) a function binding shader resources,
// samplers and constant buffers (context, first slot, count, array); the
// executor binds per stage through it.
using BindShaderResourcesFn = host::gpu::Result (*)(host::gpu::IGpuContext* pContext, std::uint32_t nFirst,
                                                    std::uint32_t nCount, host::gpu::CGpuView* const* ppViews);
using BindSamplersFn = host::gpu::Result (*)(host::gpu::IGpuContext* pContext, std::uint32_t nFirst,
                                             std::uint32_t nCount, host::gpu::CGpuSampler* const* ppSamplers);
using BindConstantBuffersFn = host::gpu::Result (*)(host::gpu::IGpuContext* pContext, std::uint32_t nFirst,
                                                    std::uint32_t nCount, host::gpu::CGpuBuffer* const* ppBuffers);
struct StageBindingTable {
    BindShaderResourcesFn m_apfnShaderResources[kShaderStageCount];
    BindSamplersFn m_apfnSamplers[kShaderStageCount];
    BindConstantBuffersFn m_apfnConstantBuffers[kShaderStageCount];
};
const StageBindingTable& GetStageBindingTable();

// The device's command cursor (CGraphicsDevice::GetCommandCursor); null
// without a device or before its segments exist.
ParameterCommandCursor* GetDeviceCommandCursor(CGraphicsDevice* pDevice);
// Attaches a cursor in place of the open segment's (null detaches), so that
// the commands written through GetDeviceCommandCursor go into the caller's
// buffer: a block of commands prepared apart from the frame, or checked
// word by word. The caller keeps it alive while attached. Main thread only.
void AttachDeviceCommandCursor(CGraphicsDevice* pDevice, ParameterCommandCursor* pCursor);

// The one device, or the existing one with one more reference; null when
// the allocator is unusable, or the lock object, the memory or the
// executor's initialisation cannot be had (nothing is left behind then).
// A null allocator takes the engine context's.
CGraphicsDevice* CreateGraphicsDevice(const GraphicsDeviceSettings* pSettings, IMemoryAllocator* pAllocator);
CGraphicsDevice* GetGraphicsDevice();
// Creates (or re-creates) the GPU side for a display mode; null parameters
// take the settings' own.
bool InitializeGraphicsDevice(CGraphicsDevice* pDevice, const DisplayMode* pMode,
                              const PresentationParameters* pParameters);
void ReleaseDeviceObjects(CGraphicsDevice* pDevice);
void DestroyGraphicsDevice(CGraphicsDevice* pDevice);
bool CreateDeviceSwapChain(CGraphicsDevice* pDevice, const DisplayMode* pMode);
// Every executor's shadow of a stage and slot grows to nSize bytes; false at
// the first executor that cannot (the recorded size then stays).
bool GrowConstantBufferSlot(CGraphicsDevice* pDevice, std::uint32_t nStage, std::uint32_t nSlot,
                            std::uint32_t nSize);
// The shadows of a stage and slot hold at least nSize bytes: when the
// recorded size is smaller they grow to nSize rounded up to 1024. Shaders
// load on several threads: the test and the growth are one step under the
// device's growth lock, so that a smaller request never undoes a larger one.
// False for a slot outside the table or a shadow that cannot grow.
bool EnsureConstantBufferSlot(CGraphicsDevice* pDevice, std::uint32_t nStage, std::uint32_t nSlot,
                              std::uint32_t nSize);
void QueryMultisampleQuality(CGraphicsDevice* pDevice);
// A new executor on a deferred context of its own; appended to the chain
// unless unlinked. Null on failure.
CDisplayListExecutor* CreateDeferredExecutor(CGraphicsDevice* pDevice, const ExecutorSettings* pSettings,
                                             const DisplayListConfig* pConfig, bool bUnlinked);
// The activation rule of the hooked window: in fullscreen with the hook on,
// activation restores the window and goes fullscreen again on the held
// output, deactivation minimises it. Returns whether it acted.
bool HandleDeviceWindowEvent(CGraphicsDevice* pDevice, bool bActivated);
// The watcher the device installs on the hooked window (pUser: the device):
// the application's activation (kMsgActivateApp) goes to
// HandleDeviceWindowEvent; every message stays queued for the window's own
// handling whatever the device did.
void DeviceWindowProc(const host::WindowMessage& message, void* pUser);

} // namespace vexa
