#pragma once
// The display-list executor: replays render state, draws and dispatches on
// one GPU context and caches every state it has set there, so that a value
// equal to the cached one costs no GPU call.
//
// Two kinds of instance exist. A render executor (CreateDeferredExecutor)
// runs on a deferred context and is the one that replays. The device itself
// is an executor too: there the same fields are the recording side's shadow
// of the replayed state, its context is the immediate context and the
// shadow flag is set.
//
// State objects: blend, depth-stencil, rasterizer and sampler states are
// described by compact keys (GpuStateObjects.h) and made on demand through
// four keyed caches. A cache holding its capacity of objects is emptied,
// every object released, before the next new key goes in.
//
// Constants: each stage and constant-buffer slot has a CPU shadow block
// (16-byte aligned, grown by ResizeConstantShadow). SetConstants and
// SetConstantArray write into it and mark the slot dirty; a draw uploads
// only the dirty slots of the stages with a shader bound.
//
// Stage order here: 0 vertex, 1 hull, 2 domain, 3 geometry, 4 pixel,
// 5 compute. Comparison codes 0-7 and stencil operation codes 0-7 are the
// GPU values minus 1.
//
// Threads: a replaying executor belongs to the render thread, the device's
// shadow to the main thread; nothing here locks.

#include "engine/gfx/device/GpuStateObjects.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/platform/context/Resource.h"
#include "host/gpu/GpuDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vexa {

class CGraphicsDevice;
class ConstantBufferObject;
class EngineLock;
class IMemoryAllocator;
class IndexBufferObject;
class PixelShaderObject;
class RenderTargetSurface;
class ShaderProgramObject;
class TypedBufferObject;
class VertexBufferObject;
class VertexDeclaration;
class VertexShaderObject;
struct TextureDescription;

inline constexpr std::uint32_t kShaderStageCount = 6;      // vertex, hull, domain, geometry, pixel, compute
inline constexpr std::uint32_t kConstantBufferSlotCount = 14;

// The display-list system's sizes, as the presentation parameters carry them.
struct DisplayListConfig {
    std::uint32_t m_anSizes[10] = {1024, 16, 4194304, 262144, 32, 128, 3, 65536, 8, 1024};
    std::uint8_t m_nGpuEvents = 0;       // byte 40: mark segments with GPU events
    std::uint8_t m_nImmediateReplay = 0; // byte 41: replay on the recording thread
    std::uint8_t m_nNoAnnotation = 0;    // byte 42: leave the context's annotation interface alone
    std::uint32_t m_nStatisticsPerSlot = 0; // pipeline-statistics queries per frame slot
};

// The per-frame-slot timestamp and pipeline-statistics queries of an
// executor and their collected results (GpuFrameTiming.h).
struct ExecutorQueryTables;
struct ExecutorQueryTablesDeleter {
    void operator()(ExecutorQueryTables* pTables) const;
};

// The executor settings: render-target set count and the four state-cache
// capacities.
struct ExecutorSettings {
    std::uint32_t m_nRenderTargetSets = 32;
    std::uint32_t m_anStateCacheCapacities[4] = {100, 100, 100, 100};
};

inline constexpr std::uint32_t kVertexStage = 0, kHullStage = 1, kDomainStage = 2, kGeometryStage = 3,
                               kPixelStage = 4, kComputeStage = 5;
inline constexpr std::uint32_t kVertexStreamCount = 32;
// The pixel shaders of the draw modes (entry 5: the custom one, not built in).
inline constexpr std::uint32_t kScreenPixelShaderCount = 10;
inline constexpr std::uint32_t kShaderResourceSlotCount = 128;
inline constexpr std::uint32_t kSamplerSlotCount = 16;
inline constexpr std::uint32_t kUavSlotCount = 8;
inline constexpr std::uint32_t kBlendTargetCount = 8;
inline constexpr std::uint32_t kClipPlaneCount = 8;
inline constexpr std::uint32_t kStreamOutSlotCount = 4;
inline constexpr std::uint64_t kDefaultSamplerKey = ~std::uint64_t{0};
inline constexpr std::uint32_t kTopologyNone = 9;
inline constexpr std::uint32_t kTopologyPatchList = 8;

// Dirty bits of the keyed state.
enum EExecutorDirty : std::uint32_t {
    kDirtyRasterizer = 1u << 0,
    kDirtyBlend = 1u << 1,
    kDirtyDepthStencil = 1u << 2,
    kDirtyInputLayout = 1u << 3,
};

// The four state caches, in the order of the settings' capacities.
enum EStateCache : std::uint32_t { kSamplerCache, kRasterizerCache, kBlendCache, kDepthStencilCache };

// The alpha-test threshold the pixel shaders add to the tested alpha
// (a pixel is discarded below 0): disabled -FLT_MAX; function 0 (never)
// +FLT_MAX; 2 (equal) with reference 255 gives 1.0; 4 (greater)
// (reference + 0.1) / 255; 5 (not equal) with reference 0 gives 0.1 / 255;
// 6 (greater-equal) reference / 255; every other combination -FLT_MAX.
float AlphaTestThreshold(bool bEnabled, std::uint32_t nFunction, std::uint32_t nReference);

// A packed constant location: bind slot in bits 28-31, element count in
// bits 16-27, byte offset in bits 0-15; 0 means not bound.
constexpr std::uint32_t ConstantLocationSlot(std::uint32_t nLocation) { return nLocation >> 28; }
constexpr std::uint32_t ConstantLocationOffset(std::uint32_t nLocation) { return nLocation & 0xFFFF; }

// A keyed cache of state objects: an ordered table of at most a capacity of
// entries, kept as a sorted array of keys beside their objects. Lookup is a
// binary search; a miss past the capacity empties the
// table (releasing every object) before the new entry goes in.
template <class Key, class Object>
class StateObjectCache {
public:
    void SetCapacity(std::uint32_t nCapacity) { m_nCapacity = nCapacity ? nCapacity : 1; }
    std::uint32_t Capacity() const { return m_nCapacity; }
    std::size_t Size() const { return m_keys.size(); }
    void Clear()
    {
        m_keys.clear();
        m_objects.clear();
    }
    // The cached object of the key, or null when the key is not cached (a
    // cached null, a state that could not be made, counts as cached).
    bool Find(const Key& key, Object** ppObject) const;
    // Empties the cache, releasing every object, when it is full: called
    // before a new object is made, so that the old ones go first.
    void MakeRoom()
    {
        if (m_keys.size() >= m_nCapacity) Clear();
    }
    // Inserts a key not cached yet (making room first).
    void Insert(const Key& key, host::gpu::GpuRef<Object> object);

private:
    std::size_t LowerBound(const Key& key) const;
    // Keys apart from their objects, so that a lookup reads keys only.
    std::vector<Key> m_keys;
    std::vector<host::gpu::GpuRef<Object>> m_objects;
    std::uint32_t m_nCapacity = 100;
};

// The cache keys: the 64-bit key and, for blend keys with independent
// blending, the seven target words (zeros otherwise), in that order.
struct BlendCacheKey {
    std::uint64_t m_nKey = 0;
    std::int32_t m_anTargetWords[kBlendTargetCount - 1] = {};
    auto operator<=>(const BlendCacheKey&) const = default;
};

// The CPU shadow of one stage and slot's constant data.
struct ConstantShadow {
    std::uint8_t* m_pData = nullptr;
    std::uint32_t m_nSize = 0;
};

class CDisplayListExecutor : public CLockedResource {
public:
    CDisplayListExecutor();
    ~CDisplayListExecutor() override;

    // Slot 4: keeps the settings, allocator, lock object and sets, and sizes
    // the state caches.
    virtual bool InitExecutor(const ExecutorSettings& settings, IMemoryAllocator* pAllocator, EngineLock* pLock,
                              RenderTargetSet* pSets);
    // Slot 5: the objects of the executor: the query tables of nFrameSlots
    // slots (when the config counts queries), the default sampler, the
    // screen buffers, shaders and declaration, and the annotation
    // interface; keeps a copy of the config. False (what failed reported to
    // the device's error sink) when one cannot be had; what was made stays
    // until slot 6.
    virtual bool CreateExecutorObjects(const DisplayListConfig& config, CGraphicsDevice* pDevice,
                                       std::uint32_t nFrameSlots);
    // Slot 6: releases all of slot 5's objects, every cached state object
    // and the constant shadows; safe to run again.
    virtual void ReleaseExecutorObjects();
    // Slot 7: the shadow block of a stage and slot grows to nNewSize bytes
    // (16-byte aligned, from the device's second allocator or its main
    // one), keeping its first nKeepBytes bytes; false when the memory
    // cannot be had (the old block stays then).
    virtual bool ResizeConstantShadow(std::uint32_t nStage, std::uint32_t nSlot, std::uint32_t nKeepBytes,
                                      std::uint32_t nNewSize);

    host::gpu::IGpuContext* GetContext() const { return m_pContext; }
    // Replays on another context from now on (the immediate context for
    // immediate replay, or a context that wraps this one); the cached state
    // is forgotten, as the new context's is unknown.
    void UseContext(host::gpu::IGpuContext* pContext);
    CDisplayListExecutor* GetNextExecutor() const { return m_pNext; }
    std::uint32_t GetShadowSize(std::uint32_t nStage, std::uint32_t nSlot) const;
    const std::uint8_t* GetShadowData(std::uint32_t nStage, std::uint32_t nSlot) const;
    const ExecutorSettings& GetExecutorSettings() const { return m_settings; }
    bool IsShadow() const { return m_bShadow; }
    const DisplayListConfig& GetConfig() const { return m_config; }
    // The context's annotation interface (null: none queried).
    host::gpu::IGpuContext* GetAnnotation() const { return m_pAnnotation; }

    // ---- State setters: each compares with the cache and does nothing for
    // an unchanged value.
    void SetDepthTest(bool bOn);
    void SetDepthWrite(bool bOn);
    void SetDepthFunction(std::uint32_t nFunction);
    void SetStencilEnable(bool bOn);
    void SetStencilFunction(std::uint32_t nFunction, std::uint32_t nReference, std::uint32_t nReadMask);
    void SetStencilOperations(std::uint32_t nFail, std::uint32_t nDepthFail, std::uint32_t nPass);
    void SetStencilWriteMask(std::uint32_t nMask);
    void SetCullMode(std::uint32_t nMode);   // 1 none, 2 back, 3 front; others ignored
    void SetFillMode(std::uint32_t nMode);   // 2 wireframe, 3 solid; others ignored
    void SetScissorEnable(bool bOn);
    void SetMultisample(bool bOn);
    void SetAntialiasedLines(bool bOn);
    void SetDepthBiasEnable(bool bOn);
    void SetDepthBias(float fSlopeScaled, float fConstant);
    void SetBlendEnable(std::uint32_t nTarget, bool bOn);
    // nTarget 255: every target, independent blending off; else one target,
    // independent blending on exactly while the eight words differ.
    void SetBlendFunction(std::uint32_t nTarget, std::uint32_t nWord);
    void SetColorWriteMask(std::uint32_t nTarget, std::uint32_t nRgbMask, bool bAlpha);
    void SetAlphaToCoverage(bool bOn);
    void SetAlphaTest(bool bOn);
    void SetAlphaFunction(std::uint32_t nFunction, std::uint32_t nReference);
    void SetClipPlaneMask(std::uint32_t nMask);
    void SetClipPlane(std::uint32_t nPlane, const float afPlane[4]);
    void SetGeometryInteger(std::int32_t nValue);
    void SetGeometryFloat(float fValue);
    void SetDrawMode(std::uint32_t nMode, ShaderProgramObject* pCustomPixelShader);
    // The current set's depth format (engine code, 125 none) and whether its
    // size surface is multisampled: the depth bias scale and the multisample
    // bit depend on them.
    void SetTargetFormats(std::uint32_t nDepthFormat, bool bMultisampled);

    void SetVertexShader(ShaderProgramObject* pShader);
    void SetHullShader(ShaderProgramObject* pShader);
    void SetDomainShader(ShaderProgramObject* pShader);
    void SetGeometryShader(ShaderProgramObject* pShader);
    void SetPixelShader(ShaderProgramObject* pShader);
    void SetComputeShader(ShaderProgramObject* pShader);
    // A program about to be destroyed: every stage, the draw mode's custom
    // pixel program and the screen vertex override that name it let it go
    // (none bound), so that nothing reads it afterwards and a new program
    // made at the same address is bound again rather than taken as there.
    // The GPU context keeps its own reference to the GPU shader.
    void ForgetShaderProgram(const ShaderProgramObject* pShader);
    // Whether a stage, the draw mode or the screen vertex override names it.
    bool NamesShaderProgram(const ShaderProgramObject* pShader) const;
    // The same for the buffers and declarations the executor names by
    // address: its stream slots, its index buffer, its declaration and the
    // state saved on entering screen mode. A forgotten declaration makes
    // the input layout dirty. The context keeps its own references to the
    // GPU buffers, so nothing is unbound there.
    void ForgetObject(const VertexBufferObject* pBuffer);
    void ForgetObject(const IndexBufferObject* pBuffer);
    void ForgetObject(const VertexDeclaration* pDeclaration);
    void ForgetObject(const ShaderProgramObject* pShader) { ForgetShaderProgram(pShader); }
    bool NamesObject(const VertexBufferObject* pBuffer) const;
    bool NamesObject(const IndexBufferObject* pBuffer) const;
    bool NamesObject(const VertexDeclaration* pDeclaration) const;
    bool NamesObject(const ShaderProgramObject* pShader) const { return NamesShaderProgram(pShader); }
    // The program bound at an executor stage (kVertexStage...), or none.
    ShaderProgramObject* GetStageShader(std::uint32_t nStage) const
    {
        return nStage < kShaderStageCount ? m_apShaders[nStage] : nullptr;
    }

    // bPerInstance: the stream's layout class (per-instance data).
    void SetVertexBuffer(std::uint32_t nSlot, VertexBufferObject* pBuffer, std::uint32_t nStride,
                         std::uint32_t nOffset, bool bPerInstance);
    void SetIndexBuffer(IndexBufferObject* pBuffer);
    void SetVertexDeclaration(VertexDeclaration* pDeclaration);
    void SetStreamOutTarget(std::uint32_t nSlot, host::gpu::CGpuBuffer* pBuffer, std::uint32_t nOffset);

    // A view with its sampler key (kDefaultSamplerKey: the default sampler);
    // a null view unbinds the slot and restores the default sampler.
    void BindTexture(std::uint32_t nStage, std::uint32_t nSlot, std::uint64_t nSamplerKey,
                     host::gpu::CGpuView* pView);
    // Only the view: a texture's active view set, or null.
    void BindShaderResource(std::uint32_t nStage, std::uint32_t nSlot, const TextureDescription* pTexture);
    void BindBufferView(std::uint32_t nStage, std::uint32_t nSlot, const TypedBufferObject* pBuffer);
    void SetShaderResourceView(std::uint32_t nStage, std::uint32_t nSlot, host::gpu::CGpuView* pView);
    void SetComputeUav(std::uint32_t nSlot, host::gpu::CGpuView* pView);

    // Binds a constant buffer to a slot (with new contents first when pData
    // is given), records its size as the slot's bound size and clears the
    // slot's dirty bit.
    void SetConstantBuffer(std::uint32_t nStage, std::uint32_t nSlot, ConstantBufferObject* pBuffer,
                           const void* pData, std::uint32_t nBytes);
    // Copies words into the stage's shadow at a packed location; false when
    // they do not fit the slot's shadow.
    bool SetConstants(std::uint32_t nStage, std::uint32_t nLocation, const void* pData, std::uint32_t nBytes);
    // Elements of nElementSize bytes from element nFirst: elements of 16
    // bytes or more are copied as one block, smaller ones one per 16-byte
    // register.
    bool SetConstantArray(std::uint32_t nStage, std::uint32_t nLocation, std::uint32_t nElementSize,
                          std::uint32_t nFirst, std::uint32_t nCount, const void* pData);

    // ---- Sampler overrides (per stage).
    void LockSamplers(std::uint32_t nStage);
    void UnlockSamplers(std::uint32_t nStage);
    void SetSamplerAddressModes(std::uint32_t nStage, std::uint32_t nU, std::uint32_t nV, std::uint32_t nW);
    void SetSamplerFilters(std::uint32_t nStage, std::uint32_t nMag, std::uint32_t nMin, std::uint32_t nMip);
    void SetSamplerLodBias(std::uint32_t nStage, float fBias);
    void SetSamplerMaxLod(std::uint32_t nStage, std::uint32_t nLimit);
    void SetSamplerAnisotropy(std::uint32_t nStage, std::uint32_t nCode);

    // ---- Draws and dispatches.
    // Commits the state a draw with the topology code needs; false skips
    // the draw (a code without topology, no input layout).
    bool CommitDrawState(std::uint32_t nTopologyCode);
    void UploadDirtyConstants(std::uint32_t nStage, ShaderProgramObject* pShader);
    void Draw(std::uint32_t nTopologyCode, std::uint32_t nStart, std::uint32_t nCount);
    void DrawIndexed(std::uint32_t nTopologyCode, std::uint32_t nStart, std::uint32_t nCount);
    void DrawIndexedAllInstanced(std::uint32_t nTopologyCode, std::uint32_t nInstances);
    void DrawIndexedInstanced(std::uint32_t nTopologyCode, std::uint32_t nStart, std::uint32_t nPerInstance,
                              std::uint32_t nInstances);
    void DrawInstanced(std::uint32_t nTopologyCode, std::uint32_t nPerInstance, std::uint32_t nInstances,
                       std::uint32_t nStart, std::uint32_t nStartInstance);
    void DrawInstancedIndirect(std::uint32_t nTopologyCode, host::gpu::CGpuBuffer* pArguments,
                               std::uint32_t nOffset);
    void DrawIndexedInstancedIndirect(std::uint32_t nTopologyCode, host::gpu::CGpuBuffer* pArguments,
                                      std::uint32_t nOffset);
    void DrawAuto(std::uint32_t nTopologyCode);
    void Dispatch(std::uint32_t nX, std::uint32_t nY, std::uint32_t nZ);

    // ---- Whole-state operations.
    // Re-sends every cached binding and state to the context (after a
    // deferred context lost its state).
    void ResendAllState();
    // Forgets every cached binding, so that the next frame re-sends what it
    // uses.
    void ResetStateCache();
    void SetDefaultRenderState();
    // Releases every cached state object and the default sampler.
    void ReleaseCachedObjects();

    // ---- Render-target sets (RenderTargetSets.cpp).
    // Pushes a set of nCount colour surfaces (0-8) and a depth surface (may
    // be null) and makes it current; null when refused.
    RenderTargetSet* PushRenderTargetSet(RenderTargetSurface* const* ppColour, std::uint32_t nCount,
                                         RenderTargetSurface* pDepth);
    // Push as replayed: push, bind, viewport and scissor (the whole size
    // surface when pViewport / pScissor are null, else the rectangles
    // {x, y, width, height}), then clear. False when refused.
    bool PushRenderTargets(RenderTargetSurface* const* ppColour, std::uint32_t nCount, RenderTargetSurface* pDepth,
                           const std::int32_t* pViewport, const std::int32_t* pScissor, std::uint32_t nClearFlags,
                           std::uint32_t nColour, float fDepth, std::uint32_t nStencil);
    void PopRenderTargetSet(std::uint32_t nFlags);
    void ApplyRenderTargets();
    RenderTargetSet* GetCurrentSet() const;
    std::int32_t GetSetIndex() const { return m_nSetIndex; }
    // nCount rectangles of {x, y, width, height, min depth, max depth}.
    struct ViewportRect {
        std::int32_t x, y, width, height;
        float minDepth, maxDepth;
    };
    void SetViewports(std::uint32_t nCount, const ViewportRect* pViewports);
    void SetScissorRects(std::uint32_t nCount, const std::int32_t (*pRects)[4]);
    void ApplyViewports(std::uint32_t nCount, const std::int32_t (*pRects)[4]);
    void ApplyScissorRects(std::uint32_t nCount, const std::int32_t (*pRects)[4]);
    // Unbinds every view of the resource from slots 0-15 of every stage.
    void UnbindResourceEverywhere(const host::gpu::CGpuResource* pResource);
    void SetRenderTargetUav(std::uint32_t nSlot, host::gpu::CGpuView* pView);

    // ---- Screen-space drawing.
    void EnterScreenMode();
    void LeaveScreenMode();
    bool IsScreenMode() const { return m_bScreenMode; }
    void SetScreenPixelScale(float fX, float fY);
    void SetScreenColorScale(const float afScale[4]);
    // rect {x0, y0, x1, y1}, texture rectangle {left, top, right, bottom}.
    void AddRect(const float afRect[4], const float afTexture[4], std::uint32_t nColour, float fDepth);
    // Corners (x, y) and texture coordinates in the order (x0, y0), (x1, y0),
    // (x0, y1), (x1, y1).
    void AddQuad(const float afPositions[8], const float afTexture[8], std::uint32_t nColour, float fDepth);
    void AddColoredQuad(const float afPositions[8], const float afTexture[8], const std::uint32_t anColours[4],
                        float fDepth);
    void AddTriangle(const float afPositions[6], const float afTexture[6], std::uint32_t nColour, float fDepth);
    void AddColoredTriangle(const float afPositions[6], const float afTexture[6], const std::uint32_t anColours[3],
                            float fDepth);
    void AddLine(float fX0, float fY0, float fX1, float fY1, std::uint32_t nColour, float fDepth);
    void FlushPrimitives();
    // Copies nCount vertices of nStride bytes into the screen vertex buffer
    // and draws them with the topology code; nothing when they exceed the
    // whole buffer.
    void DrawUserVertices(std::uint32_t nTopologyCode, std::uint32_t nStride, std::uint32_t nCount,
                          const void* pData);
    // Draws count screen vertices (24 bytes each) of a prepared buffer from
    // start by its primitive kind: 6 quads (through the quad index buffer),
    // 5 a fan (through the fan index buffer), 7 a triangle strip of count
    // rounded down to a multiple of 4, 8 nothing, any other kind that
    // topology code.
    void DrawPrimitiveBuffer(VertexBufferObject* pBuffer, std::uint32_t nKind, std::uint32_t nStart,
                             std::uint32_t nCount);
    // Replaces the screen vertex shader (null: the built-in one).
    void SetScreenVertexShader(ShaderProgramObject* pShader);
    // Clears the current set: the GPU clears when viewport 0 (limited by the
    // scissor when on) covers the whole size surface, else a quad.
    void Clear(std::uint32_t nFlags, std::uint32_t nColour, float fDepth, std::uint32_t nStencil);
    // Copies a rectangle {left, top, right, bottom} of colour target nIndex
    // of the current set into a surface (null rectangles: whole surfaces).
    // Rectangles of one size and surfaces of one format copy as a region,
    // others are drawn scaled. False when the index is beyond the set's
    // targets, a rectangle lies outside its surface, or nothing could be
    // drawn from.
    bool CopyTargetRect(std::uint32_t nIndex, const std::int32_t* pSourceRect, RenderTargetSurface* pDestination,
                        const std::int32_t* pDestinationRect);
    // Copies a rectangle {left, top, right, bottom} of the current set's
    // depth surface into a depth surface (null rectangles: whole surfaces).
    // Whole surfaces of one size and format copy as resources (and into the
    // destination's readable copy), others are drawn through the source's
    // readable copy with the depth-writing screen shaders. False when the
    // set has no depth surface, the destination is not a depth target, a
    // rectangle lies outside its surface, or nothing could be drawn from.
    bool CopyDepthRect(const std::int32_t* pSourceRect, RenderTargetSurface* pDestination,
                       const std::int32_t* pDestinationRect);
    // The screen buffers: nCapacity vertices and nCapacity / 4 x 6 indices.
    bool CreateScreenBuffers(std::uint32_t nCapacity);
    void ReleaseScreenBuffers();
    std::uint32_t GetScreenBatchCount() const { return m_nScreenBatches; }
    std::uint32_t GetBatchVertexCount() const { return m_nBatchVertices; }
    std::uint32_t GetBatchKind() const { return m_nBatchKind; }

    // ---- What tests and the recording side read.
    std::uint32_t GetDrawCount() const { return m_nDraws; }
    std::uint32_t GetDispatchCount() const { return m_nDispatches; }
    // The counts of the last frame EndFrame closed, and the thread that
    // replays the current frame (BeginFrame).
    std::uint32_t GetLastFrameDrawCount() const { return m_nLastFrameDraws; }
    std::uint32_t GetLastFrameScreenBatchCount() const { return m_nLastFrameScreenBatches; }
    std::uint32_t GetLastFrameDispatchCount() const { return m_nLastFrameDispatches; }
    std::uint32_t GetReplayThreadId() const { return m_nReplayThreadId; }
    std::uint32_t GetDirtyMask() const { return m_nDirty; }
    std::uint32_t GetConstantDirtyMask(std::uint32_t nStage) const
    {
        return nStage < kShaderStageCount ? m_anConstantDirty[nStage] : 0;
    }
    const BlendStateKey& GetBlendKey() const { return m_blendKey; }
    const RasterizerStateKey& GetRasterizerKey() const { return m_rasterizerKey; }
    const DepthStencilStateKey& GetDepthStencilKey() const { return m_depthStencilKey; }
    std::uint64_t GetSamplerKey(std::uint32_t nStage, std::uint32_t nSlot) const
    {
        return nStage < kShaderStageCount && nSlot < kSamplerSlotCount ? m_anSamplerKeys[nStage][nSlot] : 0;
    }
    std::uint32_t GetPendingSamplerMask(std::uint32_t nStage) const
    {
        return nStage < kShaderStageCount ? m_anSamplerPending[nStage] : 0;
    }
    float GetAlphaThreshold() const { return m_fAlphaThreshold; }
    std::uint32_t GetCachedTopology() const { return m_nTopologyCode; }
    std::uint32_t GetDrawMode() const { return m_nDrawMode; }
    std::size_t GetCachedStateCount(EStateCache eCache) const;
    // The frame slot whose queries the executor issues, and its query
    // tables (null: none; the render executor has none).
    std::uint32_t GetFrameSlot() const { return m_nFrameSlot; }
    ExecutorQueryTables* GetQueryTables() const { return m_queryTables.get(); }
    void SetQueryTables(ExecutorQueryTables* pTables) { m_queryTables.reset(pTables); }
    // Takes over another executor's render state (rasterizer, blend and
    // depth-stencil inputs, alpha test, draw mode, clip planes) and derives
    // its keys from it: the render executor starts each frame from the
    // recording side's shadow. Only while this executor is not replaying.
    void TakeRenderState(const CDisplayListExecutor& source);

protected:
    friend void CollectGpuFrameTiming(CGraphicsDevice*);
    friend void AdvanceExecutorFrameSlots(CGraphicsDevice*);
    friend class CGraphicsDevice;
    friend CDisplayListExecutor* CreateDeferredExecutor(CGraphicsDevice*, const ExecutorSettings*,
                                                        const DisplayListConfig*, bool);
    friend void DestroyGraphicsDevice(CGraphicsDevice*);
    // The command replay (DisplayListCommands.cpp) reaches the frame, event
    // and sampler state that has no setter of its own.
    friend struct DisplayListReplay;
    void Destroy() override;
    void ReleaseShadows();
    void ReleaseScreenShaders();

    host::gpu::IGpuDevice* m_pGpu = nullptr;     // the device state objects are made on
    host::gpu::IGpuContext* m_pContext = nullptr;
    host::gpu::GpuRef<host::gpu::CGpuDeferredContext> m_deferred; // deferred executors only
    EngineLock* m_pLock = nullptr;
    IMemoryAllocator* m_pExecutorAllocator = nullptr;
    RenderTargetSet* m_pRenderTargetSets = nullptr;
    ExecutorSettings m_settings;
    CDisplayListExecutor* m_pNext = nullptr;
    CGraphicsDevice* m_pOwner = nullptr;

private:
    void MarkDirty(std::uint32_t nBits) { m_nDirty |= nBits; }
    void UpdateRasterizerKey();
    void UpdateDepthStencilKey();
    void UpdateBlendFlags();
    void WriteAlphaThreshold();
    void WriteClipPlanes();
    void WriteClipPlanesOf(std::uint32_t nStage, ShaderProgramObject* pShader);
    void WriteGeometryParameters();
    void WriteViewportSize();
    void BindStageShader(std::uint32_t nStage, ShaderProgramObject* pShader);
    void MarkShaderConstantsDirty(std::uint32_t nStage, ShaderProgramObject* pShader);
    bool WriteShadow(std::uint32_t nStage, std::uint32_t nLocation, const void* pData, std::uint32_t nBytes);
    host::gpu::CGpuSampler* SamplerOfKey(std::uint64_t nKey);
    void ApplySampler(std::uint32_t nStage, std::uint32_t nSlot);
    void ApplyPendingSamplers(std::uint32_t nStage);
    template <class Rewrite>
    void OverrideSamplers(std::uint32_t nStage, Rewrite rewrite);
    void BindVertexStream(std::uint32_t nSlot);
    void BindStreamOutTargets();
    void BindIndexBuffer();
    void CountDraw(host::gpu::Result r);
    IMemoryAllocator* ShadowAllocator() const;
    // Screen-space helpers (RenderTargetSets.cpp).
    void FlushIfBatchOpen()
    {
        if (m_pMappedVertices) FlushPrimitives();
    }
    bool ReserveBatch(std::uint32_t nKind, std::uint32_t nVertices, std::uint32_t nIndices);
    // Starts the screen buffers again at 0 (no batch open), so that the
    // next map discards. A command list begins with no mapping of its own:
    // a deferred context cannot map without discard, and an append to the
    // previous list's contents would be refused and the draw lost.
    void RestartScreenBatch();
    void WriteScreenTransform();
    ShaderProgramObject* DrawModePixelShader() const;
    ShaderProgramObject* ScreenVertexShader() const;
    void ApplyCurrentSet();
    bool DrawTargetRect(RenderTargetSurface* pSource, const std::int32_t* pSourceRect,
                        RenderTargetSurface* pDestination, const std::int32_t* pDestinationRect);
    // Draws a rectangle sampled from pView into pDestination (bound as the
    // only colour target, or as the depth surface with bDepth) in screen
    // mode with the given pixel shader, and puts the state back.
    bool DrawSurfaceCopy(host::gpu::CGpuView* pView, const RenderTargetSurface* pSource, const std::int32_t* s,
                         RenderTargetSurface* pDestination, const std::int32_t* d, bool bDepth,
                         std::uint32_t nDrawMode, ShaderProgramObject* pPixelShader);
    // The slot-0 constants of the vertex and pixel stages that a screen
    // draw writes over (the screen transform and colour scale, the alpha-test
    // value): saved before a clear or copy draws in screen mode, put back
    // after, so that the shaders bound around it keep their values.
    struct SlotZeroConstants {
        std::uint8_t m_abVertex[32] = {};
        std::uint8_t m_abPixel[16] = {};
        std::uint32_t m_nVertexBytes = 0, m_nPixelBytes = 0;
    };
    SlotZeroConstants SaveSlotZeroConstants() const;
    void RestoreSlotZeroConstants(const SlotZeroConstants& saved);
    // Copies a depth surface's resource into its shader-readable copy.
    void CopyDepthToReadable(const RenderTargetSurface* pDepth);

    bool m_bShadow = false;

    // Bound objects.
    IndexBufferObject* m_pIndexBuffer = nullptr;
    VertexDeclaration* m_pDeclaration = nullptr;
    ShaderProgramObject* m_apShaders[kShaderStageCount] = {};
    ShaderProgramObject* m_pCustomPixelShader = nullptr;

    // Rasterizer inputs.
    std::uint32_t m_nCullMode = 2;
    std::uint32_t m_nFillMode = 3;
    bool m_bScissor = false;
    bool m_bMultisample = false;
    bool m_bAntialiasedLines = false;
    bool m_bDepthBias = false;
    float m_fSlopeScaledBias = 0.0f;
    float m_fConstantBias = 0.0f;
    std::uint32_t m_nDepthFormat = 125;
    bool m_bTargetMultisampled = false;

    // Blend inputs.
    std::uint32_t m_anBlendWords[kBlendTargetCount] = {};
    bool m_abBlendEnable[kBlendTargetCount] = {};
    std::uint32_t m_anWriteMasks[kBlendTargetCount] = {}; // 4 bits: red, green, blue, alpha
    bool m_bAlphaToCoverage = false;
    bool m_bIndependentBlend = false;

    // Depth-stencil inputs.
    std::uint32_t m_nStencilFunction = 7;
    std::uint32_t m_nStencilReference = 0;
    std::uint32_t m_nStencilReadMask = 0xFF;
    std::uint32_t m_nStencilFail = 0;
    std::uint32_t m_nStencilDepthFail = 0;
    std::uint32_t m_nStencilPass = 0;
    std::uint32_t m_nStencilWriteMask = 0xFF;
    bool m_bDepthTest = true;
    bool m_bDepthWrite = true;
    bool m_bStencil = false;
    std::uint32_t m_nDepthFunction = 1;

    // Alpha test.
    bool m_bAlphaTest = false;
    std::uint32_t m_nAlphaFunction = 7;
    std::uint32_t m_nAlphaReference = 0;
    float m_fAlphaThreshold = 0.0f;

    std::uint32_t m_nDrawMode = 4;

    // Clip planes.
    std::uint32_t m_nClipPlaneMask = 0;
    float m_aafClipPlanes[kClipPlaneCount][4] = {};
    float m_aafEffectivePlanes[kClipPlaneCount][4] = {};

    std::int32_t m_nGeometryInteger = 0;
    float m_fGeometryFloat = 1.0f;

    // Vertex streams.
    VertexBufferObject* m_apStreams[kVertexStreamCount] = {};
    std::uint32_t m_anStreamStrides[kVertexStreamCount] = {};
    std::uint32_t m_anStreamOffsets[kVertexStreamCount] = {};
    std::uint8_t m_anLayoutClass[kVertexStreamCount] = {};   // 1 per-vertex, 0 per-instance

    // Views, samplers, UAVs.
    host::gpu::CGpuView* m_apViews[kShaderStageCount][kShaderResourceSlotCount] = {};
    std::uint64_t m_anSamplerKeys[kShaderStageCount][kSamplerSlotCount] = {};
    std::uint32_t m_anSamplerLocks[kShaderStageCount] = {};
    std::uint32_t m_anSamplerPending[kShaderStageCount] = {};
    host::gpu::CGpuView* m_apComputeUavs[kUavSlotCount] = {};

    // Constant buffers.
    host::gpu::CGpuBuffer* m_apConstantBuffers[kShaderStageCount][kConstantBufferSlotCount] = {};
    ConstantShadow m_shadows[kShaderStageCount][kConstantBufferSlotCount] = {};
    IMemoryAllocator* m_pShadowAllocator = nullptr;
    std::uint32_t m_anConstantDirty[kShaderStageCount] = {};
    std::uint32_t m_anBoundSizes[kShaderStageCount][kConstantBufferSlotCount] = {};

    // Keys.
    RasterizerStateKey m_rasterizerKey;
    BlendStateKey m_blendKey;
    std::uint32_t m_anBlendExtension[kBlendTargetCount - 1] = {};
    DepthStencilStateKey m_depthStencilKey;

    std::uint32_t m_nTopologyCode = kTopologyNone;
    host::gpu::CGpuBuffer* m_apStreamOut[kStreamOutSlotCount] = {};
    std::uint32_t m_anStreamOutOffsets[kStreamOutSlotCount] = {};
    std::uint32_t m_nControlPoints = 0;
    std::uint32_t m_nDirty = 0;

    host::gpu::GpuRef<host::gpu::CGpuSampler> m_defaultSampler;
    StateObjectCache<std::uint64_t, host::gpu::CGpuSampler> m_samplerCache;
    StateObjectCache<std::uint64_t, host::gpu::CGpuRasterizerState> m_rasterizerCache;
    StateObjectCache<BlendCacheKey, host::gpu::CGpuBlendState> m_blendCache;
    StateObjectCache<std::uint64_t, host::gpu::CGpuDepthStencilState> m_depthStencilCache;

    // Render-target sets and output-merger UAVs.
    std::int32_t m_nSetIndex = -1;
    float m_afMinDepth[kSetRectangles] = {};
    float m_afMaxDepth[kSetRectangles] = {};
    host::gpu::CGpuView* m_apRenderTargetUavs[kUavSlotCount] = {};
    std::uint32_t m_nUsedRenderTargetUavs = 0;

    // Screen-space state.
    bool m_bScreenMode = false;
    ShaderProgramObject* m_pScreenVertexShader = nullptr; // override; null: the built-in one
    // The device's built-in screen shaders and declaration, referenced.
    VertexShaderObject* m_pBuiltInScreenVertexShader = nullptr;
    PixelShaderObject* m_apScreenPixelShaders[kScreenPixelShaderCount] = {};
    VertexDeclaration* m_pScreenDeclaration = nullptr;
    float m_afPixelScale[2] = {1.0f, 1.0f};
    float m_afColorScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    VertexBufferObject* m_pScreenVertices = nullptr;
    IndexBufferObject* m_pScreenIndices = nullptr;
    std::uint32_t m_nScreenCapacity = 0;
    ScreenVertex* m_pMappedVertices = nullptr;
    std::uint16_t* m_pMappedIndices = nullptr;
    std::uint32_t m_nBatchStartVertex = 0;
    std::uint32_t m_nBatchStartIndex = 0;
    std::uint32_t m_nBatchVertices = 0;
    std::uint32_t m_nBatchIndices = 0;
    std::uint32_t m_nBatchKind = kBatchNone;
    struct SavedScreenState {
        bool m_bDepthTest;
        std::uint32_t m_nCullMode;
        std::uint32_t m_nClipPlaneMask;
        VertexBufferObject* m_pStream;
        std::uint32_t m_nStride, m_nOffset;
        VertexDeclaration* m_pDeclaration;
        IndexBufferObject* m_pIndexBuffer;
    } m_savedScreen = {};
    std::uint32_t m_nScreenBatches = 0;
    IndexBufferObject* m_pQuadIndices = nullptr;
    std::uint32_t m_nQuadIndexQuads = 0;
    IndexBufferObject* m_pFanIndices = nullptr;
    std::uint32_t m_nFanIndexVertices = 0;

    bool m_bVariantPass = false;
    bool m_bFrameLocked = false; // BeginFrame took the lock; EndFrame releases it
    bool m_bGpuEvents = false;   // GPU event markers on
    std::uint32_t m_nReplayThreadId = 0;
    std::uint32_t m_nLastFrameDraws = 0;
    std::uint32_t m_nLastFrameScreenBatches = 0;
    std::uint32_t m_nLastFrameDispatches = 0;
    std::uint32_t m_nDraws = 0;
    std::uint32_t m_nDispatches = 0;
    std::uint32_t m_nFrameSlot = 0;
    std::unique_ptr<ExecutorQueryTables, ExecutorQueryTablesDeleter> m_queryTables;
    DisplayListConfig m_config;
    host::gpu::IGpuContext* m_pAnnotation = nullptr;
};

} // namespace vexa
