#pragma once
// Devices for the GPU layer's tests: the headless back-end, and one Vulkan
// device per test program (per suite under CTest) on lavapipe. Without a
// Vulkan driver the Vulkan tests say so and skip; scripts/test sets
// GORV_REQUIRE_VULKAN so that in CI they fail instead.
#include "host/gpu/GpuDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gputest {

using namespace host::gpu;

// The shared device of a back-end, made on first use; null (with the reason)
// when the back-end cannot be made here.
IGpuDevice* SharedDevice(GpuBackend backend, std::string* whyNot);
// A device of its own (teardown and device-loss tests).
GpuRef<IGpuDevice> NewDevice(GpuBackend backend, std::string* whyNot);
GpuRef<IGpuDevice> NewDevice(GpuDeviceSettings settings, std::string* whyNot);
// Drops the shared devices (a test environment does it at the end, after
// checking that no test left an object alive).
void ReleaseSharedDevices();
bool VulkanRequired();

const char* BackendName(GpuBackend backend);

// Bytes of a whole texture subresource in the packed layout (through a
// staging copy).
std::vector<std::uint8_t> ReadSubresource(IGpuDevice* device, CGpuTexture* texture, std::uint32_t subresource);
std::vector<std::uint8_t> ReadBuffer(IGpuDevice* device, CGpuBuffer* buffer);

// A texture or buffer with usage, binds and optional initial bytes.
GpuRef<CGpuTexture> MakeTexture(IGpuDevice* device, TextureDesc desc, const void* bytes = nullptr);
GpuRef<CGpuBuffer> MakeBuffer(IGpuDevice* device, std::uint32_t size, Usage usage, std::uint32_t bindFlags,
                              const void* bytes = nullptr);

}  // namespace gputest

// Gets the shared device of the test's back-end or skips (fails in CI).
#define GPU_DEVICE_OR_SKIP(backend, device)                                            \
    IGpuDevice* device = nullptr;                                                       \
    do {                                                                                \
        std::string whyNot_;                                                            \
        device = ::gputest::SharedDevice(backend, &whyNot_);                            \
        if (!device) {                                                                  \
            if (::gputest::VulkanRequired()) FAIL() << whyNot_;                         \
            GTEST_SKIP() << whyNot_;                                                    \
        }                                                                               \
    } while (0)
