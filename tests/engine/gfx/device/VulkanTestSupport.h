#pragma once
// A graphics device on lavapipe for tests: SDL's dummy video driver and
// the lavapipe driver unless the caller named one; the test is skipped
// without a Vulkan driver unless GORV_REQUIRE_VULKAN is set.

#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/Textures.h"
#include "host/gpu/GpuDevice.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace gfxtest {

// The driver stays loaded: unloaded with the last instance, its static
// allocations would count as leaks of no known module.
inline void PrepareVulkanEnvironment()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
    if (std::getenv("VK_ICD_FILENAMES") || std::getenv("VK_DRIVER_FILES")) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/vulkan/icd.d", error)) {
        if (entry.path().filename().string().rfind("lvp_icd", 0) == 0) {
            setenv("VK_ICD_FILENAMES", entry.path().c_str(), 1);
            return;
        }
    }
}

// A linear colour channel as an sRGB back buffer stores it, 0-255.
inline int SrgbEncodedByte(float fLinear)
{
    const float f = std::clamp(fLinear, 0.0f, 1.0f);
    const double encoded = f <= 0.0031308f ? 12.92 * f : 1.055 * std::pow(f, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(encoded * 255.0));
}

// A device initialised for a 320 x 180 mode on the Vulkan back-end.
class VulkanDeviceFixture : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        PrepareVulkanEnvironment();
        host::gpu::GpuRef<host::gpu::IGpuDevice> probe;
        host::gpu::GpuDeviceSettings probeSettings;
        probeSettings.backend = host::gpu::GpuBackend::Vulkan;
        if (host::gpu::Failed(host::gpu::CreateGpuDevice(probeSettings, &probe))) {
            if (std::getenv("GORV_REQUIRE_VULKAN")) FAIL() << "no Vulkan device";
            GTEST_SKIP() << "no Vulkan device";
        }
        m_settings.m_pfnCreateGpu = nullptr;
        m_settings.m_eBackend = host::gpu::GpuBackend::Vulkan;
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
    }

    // A dynamic 1 x 1 texture of format 0 holding one RGBA texel; null
    // (and a failed test) when it cannot be made.
    vexa::TextureObject* MakeOneTexelTexture(const std::uint8_t texel[4])
    {
        vexa::TextureObject* const pTexture = vexa::CreateTexture(m_pDevice, 1, 1, 1, 0, 1);
        EXPECT_NE(pTexture, nullptr);
        if (!pTexture) return nullptr;
        void* pData = nullptr;
        EXPECT_NE(vexa::MapTexture(pTexture, &pData, 0, vexa::kMapDiscard), 0u);
        if (pData) {
            std::memcpy(pData, texel, 4);
            vexa::UnmapTexture(pTexture, 0);
        }
        return pTexture;
    }

    // Clears the immediate context's state, presents the back buffer and
    // reads the presented image back (B8G8R8A8, rows of width x 4 bytes);
    // false, with a failed test, when either step fails.
    bool PresentAndReadBack(std::vector<std::uint8_t>* pPixels, std::uint32_t* pnWidth, std::uint32_t* pnHeight)
    {
        m_pDevice->GetImmediateContext()->ClearState();
        const host::gpu::Result presented = m_pDevice->GetSwapChain()->Present(0, 0);
        EXPECT_EQ(presented, host::gpu::Result::Ok);
        if (presented != host::gpu::Result::Ok) return false;
        const host::gpu::Result read = m_pDevice->GetSwapChain()->ReadPresentedImage(pPixels, pnWidth, pnHeight);
        EXPECT_EQ(read, host::gpu::Result::Ok);
        return read == host::gpu::Result::Ok;
    }
    // The same for the 320 x 180 back buffer of the fixture's mode: its
    // pixels, or none (and a failed test) when any step fails.
    std::vector<std::uint8_t> PresentAndReadBack()
    {
        std::vector<std::uint8_t> pixels;
        std::uint32_t nWidth = 0, nHeight = 0;
        const bool bRead = PresentAndReadBack(&pixels, &nWidth, &nHeight);
        EXPECT_EQ(nWidth, 320u);
        EXPECT_EQ(nHeight, 180u);
        if (!bRead || nWidth != 320 || nHeight != 180 || pixels.size() != std::size_t{320} * 180 * 4) pixels.clear();
        return pixels;
    }

    // The recorded frame presented the engine's way (PresentFrame) and the
    // 320 x 180 image read back; none (and a failed test) when the device
    // reported an error since the sink was last cleared, or a step failed.
    std::vector<std::uint8_t> PresentFrameAndReadBack()
    {
        vexa::PresentFrame(m_pDevice, nullptr);
        EXPECT_TRUE(m_sink.m_codes.empty()) << "the device reported an error";
        std::vector<std::uint8_t> pixels;
        std::uint32_t nWidth = 0, nHeight = 0;
        EXPECT_EQ(m_pDevice->GetSwapChain()->ReadPresentedImage(&pixels, &nWidth, &nHeight), host::gpu::Result::Ok);
        EXPECT_EQ(nWidth, 320u);
        EXPECT_EQ(nHeight, 180u);
        if (!m_sink.m_codes.empty() || nWidth != 320 || nHeight != 180 || pixels.size() != std::size_t{320} * 180 * 4)
            pixels.clear();
        return pixels;
    }

    vexa::CGraphicsDevice* m_pDevice = nullptr;
};

} // namespace gfxtest
