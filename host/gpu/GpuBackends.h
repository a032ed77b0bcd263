#pragma once
// The constructors of the two back-ends, for CreateGpuDevice.
#include "host/gpu/GpuDevice.h"

namespace host::gpu {

Result CreateHeadlessGpuDevice(GpuRef<IGpuDevice>* device);
Result CreateVulkanGpuDevice(const GpuDeviceSettings& settings, GpuRef<IGpuDevice>* device);

}  // namespace host::gpu
