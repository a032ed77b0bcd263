#pragma once
// A GPU device of the asked back-end for the GPU benchmarks: SDL's dummy
// video driver, and lavapipe unless VK_ICD_FILENAMES names another driver.
// Without a Vulkan driver the benchmark is skipped with a message.
#include "host/gpu/GpuDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

inline host::gpu::GpuRef<host::gpu::IGpuDevice> MakeBenchGpuDevice(host::gpu::GpuBackend backend,
                                                                    benchmark::State& state)
{
    using namespace host::gpu;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (backend == GpuBackend::Vulkan && !std::getenv("VK_ICD_FILENAMES"))
        setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    GpuDeviceSettings settings;
    settings.backend = backend;
    GpuRef<IGpuDevice> device;
    if (Failed(CreateGpuDevice(settings, &device))) state.SkipWithError("no Vulkan driver");
    return device;
}
