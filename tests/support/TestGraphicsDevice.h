#pragma once
// The engine's graphics device on the headless GPU back-end for tests of
// the code that drives it (the application's display code): an engine
// context for it (a reference on the process one when it exists), the
// device made with the settings given, and both let go at the end. The
// GPU device can be made to fail (every initialisation then fails), the
// feature levels chosen and the GPU layer's own locking asked for.

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace testsupport {

class CTestGraphicsDevice {
public:
    struct SOptions {
        bool m_bGpuFails = false;
        const std::uint32_t* m_pFeatureLevels = nullptr;
        std::uint32_t m_nFeatureLevelCount = 0;
        // The GPU layer's own locking (immediate replay needs it).
        bool m_bMultithreadProtection = false;
    };

    CTestGraphicsDevice() : CTestGraphicsDevice(SOptions{}) {}
    explicit CTestGraphicsDevice(const SOptions& options)
    {
        if (!m_allocator.Init(std::size_t{32} << 20, 4)) return;
        static constexpr vexa::SEngineContextParams kNoFileService{};
        m_pContext = vexa::AcquireEngineContext(&m_allocator, &kNoFileService);
        if (!m_pContext) return;
        vexa::GraphicsDeviceSettings settings;
        settings.m_pFeatureLevels = options.m_pFeatureLevels;
        settings.m_nFeatureLevelCount = options.m_nFeatureLevelCount;
        settings.m_nMultithreadProtection = options.m_bMultithreadProtection ? 1 : 0;
        if (options.m_bGpuFails) settings.m_pfnCreateGpu = RefuseGpu;
        m_pDevice = vexa::CreateGraphicsDevice(&settings, nullptr);
    }
    ~CTestGraphicsDevice() { Release(); }
    CTestGraphicsDevice(const CTestGraphicsDevice&) = delete;
    CTestGraphicsDevice& operator=(const CTestGraphicsDevice&) = delete;

    vexa::CGraphicsDevice* Get() const { return m_pDevice; }
    // Lets go of the device (GetGraphicsDevice answers null again) and of
    // the engine context.
    void Release()
    {
        if (m_pDevice) vexa::ReleaseLocked(std::exchange(m_pDevice, nullptr));
        EXPECT_EQ(vexa::GetGraphicsDevice(), nullptr) << "another reference holds the device";
        if (m_pContext) vexa::ReleaseLocked(std::exchange(m_pContext, nullptr));
    }

private:
    static host::gpu::Result RefuseGpu(const host::gpu::GpuDeviceSettings&,
                                       host::gpu::GpuRef<host::gpu::IGpuDevice>*)
    {
        return host::gpu::Result::Fail;
    }

    vexa::CContextLockedMallocAllocator m_allocator;
    vexa::EngineContext* m_pContext = nullptr;
    vexa::CGraphicsDevice* m_pDevice = nullptr;
};

} // namespace testsupport
