#pragma once
// What the Vulkan back-end shows beyond the device interface.
#include "host/gpu/GpuDevice.h"

namespace host::gpu {

// Marks a Vulkan device lost, as a VK_ERROR_DEVICE_LOST from the driver
// does: every later call answers Result::DeviceRemoved. For tests of that
// path; false for a device of another back-end.
bool MarkVulkanDeviceLost(IGpuDevice* device);

// The Vulkan format and swizzle a view of the format gets on this back-end
// (the table of VulkanFormats.h), by number, for tests that do not include
// the Vulkan headers: format, then r, g, b, a swizzles.
struct VulkanFormatRow {
    std::uint32_t vkFormat = 0;
    std::uint32_t swizzle[4] = {};
};
VulkanFormatRow DescribeVulkanFormat(Format format);

}  // namespace host::gpu
