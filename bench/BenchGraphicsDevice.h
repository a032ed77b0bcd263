#pragma once
// An engine context on a counting allocator and a graphics device of the
// asked back-end for the device benchmarks, gone with the object. Without a
// Vulkan driver the benchmark is skipped with a message.
#include "bench/BenchGpuDevice.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/context/EngineContext.h"
#include "tests/support/CountingAllocator.h"

#include <benchmark/benchmark.h>

namespace vexa {

class CBenchDevice {
public:
    CBenchDevice(host::gpu::GpuBackend eBackend, benchmark::State& state)
    {
        if (!MakeBenchGpuDevice(eBackend, state)) return; // skipped: no driver
        m_pContext = AcquireEngineContext(&m_allocator, &m_params);
        GraphicsDeviceSettings settings;
        settings.m_eBackend = eBackend;
        m_pDevice = m_pContext ? CreateGraphicsDevice(&settings, &m_allocator) : nullptr;
        if (!m_pDevice) state.SkipWithError("no device");
    }
    ~CBenchDevice()
    {
        if (m_pDevice) ReleaseLocked(m_pDevice);
        if (m_pContext) ReleaseLocked(m_pContext);
    }
    CGraphicsDevice* Get() const { return m_pDevice; }

private:
    testsupport::CCountingAllocator m_allocator;
    SEngineContextParams m_params;
    EngineContext* m_pContext = nullptr;
    CGraphicsDevice* m_pDevice = nullptr;
};

} // namespace vexa
