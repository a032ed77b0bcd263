#pragma once
// pending: display-list executor and device parts. The real executor replays
// display-list segments on its context with state caches, render-target sets
// and per-stage constant-buffer shadows; the real display-list device adds
// the command cursor, segment ring, fences and render thread. Until those
// exist, an executor holds its context, its lock object and a shadow
// constant buffer per stage and slot, and its four operations do only that:
// InitExecutor keeps the settings and the lock object, the display-list
// object operations do nothing, and ResizeConstantShadow makes the shadow
// buffer of the new size.

#include "engine/platform/context/Resource.h"
#include "host/gpu/GpuDevice.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class EngineLock;
class IMemoryAllocator;

inline constexpr std::uint32_t kShaderStageCount = 6;      // vertex, hull, domain, geometry, pixel, compute
inline constexpr std::uint32_t kConstantBufferSlotCount = 14;

// The display-list system's sizes, as the presentation parameters carry them.
struct DisplayListConfig {
    std::uint32_t m_anSizes[10] = {1024, 16, 4194304, 262144, 32, 128, 3, 65536, 8, 1024};
    std::uint8_t m_nGpuEvents = 0;       // byte 40: mark segments with GPU events
    std::uint8_t m_nImmediateReplay = 0; // byte 41: replay on the recording thread
    std::uint8_t m_nReserved = 0;
    std::uint32_t m_nReserved2 = 0;
};

// The executor settings: render-target set count and the four state-cache
// capacities.
struct ExecutorSettings {
    std::uint32_t m_nRenderTargetSets = 32;
    std::uint32_t m_anStateCacheCapacities[4] = {100, 100, 100, 100};
};

// One render-target set of an executor (its binding state lives with the
// display-list executor).
struct RenderTargetSet {
    std::uint32_t m_anWords[4] = {};
};

class CDisplayListExecutor : public CLockedResource {
public:
    CDisplayListExecutor() = default;
    ~CDisplayListExecutor() override;

    // Slot 4: keeps the settings, allocator, lock object and sets.
    virtual bool InitExecutor(const ExecutorSettings& settings, IMemoryAllocator* pAllocator, EngineLock* pLock,
                              RenderTargetSet* pSets);
    // Slots 5 and 6: the display-list objects of the executor.
    virtual bool CreateDisplayListObjects(const DisplayListConfig& config, CGraphicsDevice* pDevice,
                                          std::uint32_t nTimingSets);
    virtual void DestroyDisplayListObjects();
    // Slot 7: the shadow buffer of a stage and slot grows to nNewSize bytes.
    virtual bool ResizeConstantShadow(std::uint32_t nStage, std::uint32_t nSlot, std::uint32_t nOldSize,
                                      std::uint32_t nNewSize);

    host::gpu::IGpuContext* GetContext() const { return m_pContext; }
    CDisplayListExecutor* GetNextExecutor() const { return m_pNext; }
    std::uint32_t GetShadowSize(std::uint32_t nStage, std::uint32_t nSlot) const;
    const ExecutorSettings& GetExecutorSettings() const { return m_settings; }

protected:
    friend class CGraphicsDevice;
    friend CDisplayListExecutor* CreateDeferredExecutor(CGraphicsDevice*, const ExecutorSettings*,
                                                        const DisplayListConfig*, bool);
    friend void DestroyGraphicsDevice(CGraphicsDevice*);
    void Destroy() override;
    void ReleaseShadows();

    host::gpu::IGpuDevice* m_pGpu = nullptr;     // the device the shadows are made on
    host::gpu::IGpuContext* m_pContext = nullptr;
    host::gpu::GpuRef<host::gpu::CGpuDeferredContext> m_deferred; // deferred executors only
    EngineLock* m_pLock = nullptr;
    IMemoryAllocator* m_pExecutorAllocator = nullptr;
    RenderTargetSet* m_pRenderTargetSets = nullptr;
    ExecutorSettings m_settings;
    CDisplayListExecutor* m_pNext = nullptr;
    CGraphicsDevice* m_pOwner = nullptr;
    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_shadows[kShaderStageCount][kConstantBufferSlotCount];
    std::uint32_t m_anShadowSizes[kShaderStageCount][kConstantBufferSlotCount] = {};
};

} // namespace vexa
