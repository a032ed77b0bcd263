// Creation of a GPU device of the asked back-end.
#include "host/gpu/GpuDevice.h"

#include "host/gpu/GpuBackends.h"

namespace host::gpu {

Result CreateGpuDevice(const GpuDeviceSettings& settings, GpuRef<IGpuDevice>* device)
{
    *device = nullptr;
    switch (settings.backend) {
    case GpuBackend::Headless:
        return CreateHeadlessGpuDevice(device);
    case GpuBackend::Vulkan:
        return CreateVulkanGpuDevice(settings, device);
    }
    return Result::InvalidArg;
}

}  // namespace host::gpu
