#include "tests/host/gpu/GpuTestDevices.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gputest {
namespace {

GpuRef<IGpuDevice> g_headless;
GpuRef<IGpuDevice> g_vulkan;
std::string g_vulkanFailure;
bool g_vulkanTried = false;

// SDL's dummy video driver, and lavapipe unless the caller named a driver.
void PrepareEnvironment()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The loader unloads the driver with the last instance, and with it the
    // driver's static allocations, which LeakSanitizer would then count as
    // leaks of no known module; kept loaded, they stay reachable.
    dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
    if (std::getenv("VK_ICD_FILENAMES") || std::getenv("VK_DRIVER_FILES")) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/vulkan/icd.d", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lvp_icd", 0) == 0) {
            setenv("VK_ICD_FILENAMES", entry.path().c_str(), 1);
            return;
        }
    }
}

// Checks at the end of the program that the shared devices hold no object a
// test forgot to release.
class SharedDeviceEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (g_vulkan) {
            EXPECT_EQ(g_vulkan->LiveObjectCount(), 0u) << "a Vulkan test left objects alive";
            const std::vector<std::string> messages = g_vulkan->ValidationMessages();
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
        if (g_headless) {
            EXPECT_EQ(g_headless->LiveObjectCount(), 0u) << "a headless test left objects alive";
        }
        ReleaseSharedDevices();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new SharedDeviceEnvironment);

}  // namespace

bool VulkanRequired() { return std::getenv("GORV_REQUIRE_VULKAN") != nullptr; }

const char* BackendName(GpuBackend backend) { return backend == GpuBackend::Vulkan ? "Vulkan" : "Headless"; }

GpuRef<IGpuDevice> NewDevice(GpuBackend backend, std::string* whyNot)
{
    GpuDeviceSettings settings;
    settings.backend = backend;
    return NewDevice(settings, whyNot);
}

GpuRef<IGpuDevice> NewDevice(GpuDeviceSettings settings, std::string* whyNot)
{
    PrepareEnvironment();
#ifndef NDEBUG
    settings.validation = true;   // any message of the validation layer, when installed, fails the test
#endif
    GpuRef<IGpuDevice> device;
    const Result r = CreateGpuDevice(settings, &device);
    if (Failed(r)) {
        *whyNot = std::string("no Vulkan 1.3 driver found (") + ResultName(r) +
                  "); install mesa-vulkan-drivers (lavapipe) to run the Vulkan tests";
        return nullptr;
    }
    return device;
}

IGpuDevice* SharedDevice(GpuBackend backend, std::string* whyNot)
{
    if (backend == GpuBackend::Headless) {
        if (!g_headless) g_headless = NewDevice(backend, whyNot);
        return g_headless.Get();
    }
    if (!g_vulkanTried) {
        g_vulkanTried = true;
        g_vulkan = NewDevice(backend, &g_vulkanFailure);
    }
    *whyNot = g_vulkanFailure;
    return g_vulkan.Get();
}

void ReleaseSharedDevices()
{
    g_headless.Reset();
    g_vulkan.Reset();
}

GpuRef<CGpuTexture> MakeTexture(IGpuDevice* device, TextureDesc desc, const void* bytes)
{
    GpuRef<CGpuTexture> texture;
    if (bytes) {
        // One subresource of packed rows.
        SubresourceData data;
        data.data = bytes;
        EXPECT_EQ(Result::Ok, device->CreateTexture(desc, &data, &texture));
    } else {
        EXPECT_EQ(Result::Ok, device->CreateTexture(desc, nullptr, &texture));
    }
    return texture;
}

GpuRef<CGpuBuffer> MakeBuffer(IGpuDevice* device, std::uint32_t size, Usage usage, std::uint32_t bindFlags,
                              const void* bytes)
{
    BufferDesc desc;
    desc.byteWidth = size;
    desc.usage = usage;
    desc.bindFlags = bindFlags;
    desc.cpuAccessFlags = usage == Usage::Dynamic   ? kCpuAccessWrite
                          : usage == Usage::Staging ? kCpuAccessRead | kCpuAccessWrite
                                                    : 0;
    SubresourceData data;
    data.data = bytes;
    GpuRef<CGpuBuffer> buffer;
    EXPECT_EQ(Result::Ok, device->CreateBuffer(desc, bytes ? &data : nullptr, &buffer));
    return buffer;
}

std::vector<std::uint8_t> ReadSubresource(IGpuDevice* device, CGpuTexture* texture, std::uint32_t subresource)
{
    const TextureDesc& source = texture->Desc();
    const std::uint32_t mip = subresource % source.mipLevels;
    TextureDesc desc;
    desc.dimension = source.dimension;
    desc.width = texture->MipWidth(mip);
    desc.height = texture->MipHeight(mip);
    desc.depth = texture->MipDepth(mip);
    desc.format = source.format;
    desc.usage = Usage::Staging;
    desc.cpuAccessFlags = kCpuAccessRead;
    GpuRef<CGpuTexture> staging;
    if (Failed(device->CreateTexture(desc, nullptr, &staging))) {
        ADD_FAILURE() << "no staging copy of the texture";
        return {};
    }
    IGpuContext* context = device->ImmediateContext();
    EXPECT_EQ(Result::Ok, context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture, subresource, nullptr));
    MappedSubresource mapped;
    if (Failed(context->Map(staging.Get(), 0, MapType::Read, 0, &mapped))) {
        ADD_FAILURE() << "the staging copy does not map";
        return {};
    }
    const std::size_t size = std::size_t{mapped.depthPitch} * desc.depth;
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(mapped.data), static_cast<std::uint8_t*>(mapped.data) + size);
    context->Unmap(staging.Get(), 0);
    return bytes;
}

std::vector<std::uint8_t> ReadBuffer(IGpuDevice* device, CGpuBuffer* buffer)
{
    GpuRef<CGpuBuffer> staging = MakeBuffer(device, buffer->Desc().byteWidth, Usage::Staging, 0);
    IGpuContext* context = device->ImmediateContext();
    EXPECT_EQ(Result::Ok, context->CopyResource(staging.Get(), buffer));
    MappedSubresource mapped;
    if (Failed(context->Map(staging.Get(), 0, MapType::Read, 0, &mapped))) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(mapped.data),
                                    static_cast<std::uint8_t*>(mapped.data) + buffer->Desc().byteWidth);
    context->Unmap(staging.Get(), 0);
    return bytes;
}

}  // namespace gputest
