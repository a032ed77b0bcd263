#pragma once
// An engine context and a graphics device of the asked back-end for the
// graphics benchmarks, gone with the object; the benchmark is skipped with
// a message when the back-end or the device cannot be had. FullHdMode is
// the 1920x1080 display mode they initialise it for.
#include "bench/BenchGpuDevice.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/context/EngineContext.h"
#include "tests/support/CountingAllocator.h"

#include <benchmark/benchmark.h>

class CBenchDevice {
public:
    CBenchDevice(host::gpu::GpuBackend eBackend, benchmark::State& state)
    {
        if (!MakeBenchGpuDevice(eBackend, state)) return; // skipped: no driver
        m_pContext = vexa::AcquireEngineContext(&m_allocator, &m_params);
        vexa::GraphicsDeviceSettings settings;
        settings.m_eBackend = eBackend;
        m_pDevice = m_pContext ? vexa::CreateGraphicsDevice(&settings, &m_allocator) : nullptr;
        if (!m_pDevice) state.SkipWithError("no device");
    }
    ~CBenchDevice()
    {
        if (m_pDevice) vexa::ReleaseLocked(m_pDevice);
        if (m_pContext) vexa::ReleaseLocked(m_pContext);
    }
    CBenchDevice(const CBenchDevice&) = delete;
    CBenchDevice& operator=(const CBenchDevice&) = delete;
    vexa::CGraphicsDevice* Get() const { return m_pDevice; }
    // The device initialised for a 320 x 180 mode with its display-list
    // segments, for the recording benchmarks; none (the benchmark skipped)
    // when it has no device or it cannot be had.
    vexa::CGraphicsDevice* InitialisedForRecording(benchmark::State& state)
    {
        if (!m_pDevice) return nullptr;
        vexa::DisplayMode mode;
        mode.m_nWidth = mode.m_nRequestedWidth = 320;
        mode.m_nHeight = mode.m_nRequestedHeight = 180;
        if (!vexa::InitializeGraphicsDevice(m_pDevice, &mode, nullptr) || !m_pDevice->GetSegments()) {
            state.SkipWithError("the device did not initialise");
            return nullptr;
        }
        return m_pDevice;
    }

private:
    testsupport::CCountingAllocator m_allocator;
    vexa::SEngineContextParams m_params;
    vexa::EngineContext* m_pContext = nullptr;
    vexa::CGraphicsDevice* m_pDevice = nullptr;
};

inline vexa::DisplayMode FullHdMode()
{
    vexa::DisplayMode mode;
    mode.m_nWidth = mode.m_nRequestedWidth = 1920;
    mode.m_nHeight = mode.m_nRequestedHeight = 1080;
    return mode;
}
