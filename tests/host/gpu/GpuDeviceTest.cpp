// Device-level behaviour: the rules both back-ends refuse by, the headless
// record, multisample quality, the swap chain, teardown and a lost device.
#include "host/gpu/GpuDisplay.h"
#include "host/gpu/GpuFormats.h"
#include "host/gpu/HeadlessGpu.h"
#include "host/gpu/VulkanGpu.h"
#include "tests/host/gpu/GpuBackendTests.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <thread>

using namespace host::gpu;
using namespace gputest;

namespace {

using GpuRefusals = GpuBackendTest;
GPU_BACKEND_SUITE(GpuRefusals);

TEST_P(GpuRefusals, CreationsThatBreakTheRulesAreRefusedAsInvalidArguments)
{
    const auto texture = [](Format format, std::uint32_t bind, std::uint32_t samples = 1, std::uint32_t mips = 1) {
        TextureDesc d;
        d.width = d.height = 8;
        d.format = format;
        d.bindFlags = bind;
        d.sampleCount = samples;
        d.mipLevels = mips;
        return d;
    };
    struct Case {
        const char* what;
        TextureDesc desc;
    };
    TextureDesc volumeDepth = texture(Format::R32_Typeless, kBindDepthStencil);
    volumeDepth.dimension = ResourceDimension::Texture3D;
    volumeDepth.depth = 2;
    TextureDesc oddCube = texture(Format::R8G8B8A8_Unorm, kBindShaderResource);
    oddCube.arraySize = 4;
    oddCube.miscFlags = kMiscTextureCube;
    TextureDesc staged = texture(Format::R8G8B8A8_Unorm, kBindShaderResource);
    staged.usage = Usage::Staging;
    staged.cpuAccessFlags = kCpuAccessRead;
    const Case cases[] = {
        {"an unknown format", texture(static_cast<Format>(66), kBindShaderResource)},
        {"a multisampled texture with mips", texture(Format::R8G8B8A8_Unorm, kBindRenderTarget, 4, 2)},
        {"three samples", texture(Format::R8G8B8A8_Unorm, kBindRenderTarget, 3)},
        {"an A8 render target", texture(Format::A8_Unorm, kBindRenderTarget)},
        {"a compressed render target", texture(Format::BC1_Unorm, kBindRenderTarget)},
        {"a colour format bound as depth", texture(Format::R8G8B8A8_Unorm, kBindDepthStencil)},
        {"a depth volume", volumeDepth},
        {"a cube of four faces", oddCube},
        {"more mips than the chain", texture(Format::R8G8B8A8_Unorm, kBindShaderResource, 1, 5)},
        {"a staging texture with bind flags", staged},
    };
    for (const Case& c : cases) {
        GpuRef<CGpuTexture> made;
        EXPECT_EQ(Result::InvalidArg, device()->CreateTexture(c.desc, nullptr, &made)) << c.what;
        EXPECT_FALSE(made) << c.what;
    }
    BufferDesc immutable;
    immutable.byteWidth = 16;
    immutable.usage = Usage::Immutable;
    GpuRef<CGpuBuffer> buffer;
    EXPECT_EQ(Result::InvalidArg, device()->CreateBuffer(immutable, nullptr, &buffer)) << "immutable without data";
    BufferDesc constants;
    constants.byteWidth = 20;
    constants.bindFlags = kBindConstantBuffer;
    EXPECT_EQ(Result::InvalidArg, device()->CreateBuffer(constants, nullptr, &buffer)) << "a constant buffer of 20 bytes";
}

TEST_P(GpuRefusals, ViewsOutsideTheirResourceAreRefused)
{
    TextureDesc d;
    d.width = d.height = 8;
    d.mipLevels = 4;
    d.arraySize = 2;
    d.format = Format::R8G8B8A8_Typeless;
    d.bindFlags = kBindShaderResource | kBindRenderTarget;
    GpuRef<CGpuTexture> typeless = MakeTexture(device(), d);
    TextureDesc ms = d;
    ms.mipLevels = 1;
    ms.arraySize = 1;
    ms.format = Format::R8G8B8A8_Unorm;
    ms.sampleCount = 4;
    GpuRef<CGpuTexture> multisampled = MakeTexture(device(), ms);
    ASSERT_TRUE(typeless && multisampled);

    const auto view = [](Format format, ViewDimension dimension) {
        ViewDesc v;
        v.format = format;
        v.dimension = dimension;
        return v;
    };
    struct Case {
        const char* what;
        ViewKind kind;
        CGpuTexture* texture;
        ViewDesc desc;
    };
    ViewDesc mipAboveZero = view(Format::R8G8B8A8_Unorm, ViewDimension::Texture2DMS);
    mipAboveZero.mipSlice = 1;
    ViewDesc pastTheMips = view(Format::R8G8B8A8_Unorm, ViewDimension::Texture2DArray);
    pastTheMips.mostDetailedMip = 2;
    pastTheMips.mipLevels = 3;
    pastTheMips.arraySize = 2;
    ViewDesc pastTheSlices = view(Format::R8G8B8A8_Unorm, ViewDimension::Texture2DArray);
    pastTheSlices.firstArraySlice = 1;
    pastTheSlices.arraySize = 2;
    const Case cases[] = {
        {"a format of another family", ViewKind::ShaderResource, typeless.Get(),
         view(Format::B8G8R8A8_Unorm, ViewDimension::Texture2D)},
        {"the typeless format itself", ViewKind::ShaderResource, typeless.Get(),
         view(Format::R8G8B8A8_Typeless, ViewDimension::Texture2D)},
        {"a target of mip 1 of a multisampled texture", ViewKind::RenderTarget, multisampled.Get(), mipAboveZero},
        {"a single-sampled view of a multisampled texture", ViewKind::ShaderResource, multisampled.Get(),
         view(Format::R8G8B8A8_Unorm, ViewDimension::Texture2D)},
        {"mips past the chain", ViewKind::ShaderResource, typeless.Get(), pastTheMips},
        {"slices past the array", ViewKind::RenderTarget, typeless.Get(), pastTheSlices},
        {"a depth view of a colour texture", ViewKind::DepthStencil, typeless.Get(),
         view(Format::D24_Unorm_S8_Uint, ViewDimension::Texture2D)},
        {"an unordered view without its bind flag", ViewKind::UnorderedAccess, typeless.Get(),
         view(Format::R8G8B8A8_Unorm, ViewDimension::Texture2D)},
        {"a cube view of a texture that is no cube", ViewKind::ShaderResource, typeless.Get(),
         view(Format::R8G8B8A8_Unorm, ViewDimension::TextureCube)},
    };
    for (const Case& c : cases) {
        GpuRef<CGpuView> made;
        EXPECT_EQ(Result::InvalidArg, device()->CreateView(c.kind, c.texture, &c.desc, &made)) << c.what;
    }
    // The sRGB member of the family is fine, for a view of a mip range.
    ViewDesc srgb = view(Format::R8G8B8A8_Unorm_Srgb, ViewDimension::Texture2DArray);
    srgb.mostDetailedMip = 1;
    srgb.mipLevels = ~0u;
    srgb.arraySize = 2;
    GpuRef<CGpuView> made;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::ShaderResource, typeless.Get(), &srgb, &made));
    EXPECT_EQ(made->Desc().mipLevels, 3u);
}

TEST(GpuHeadlessRecord, EveryCallIsRecordedWithItsResult)
{
    GPU_DEVICE_OR_SKIP(GpuBackend::Headless, device);
    const std::size_t before = HeadlessCallRecord(device)->size();
    GpuRef<CGpuBuffer> plain = MakeBuffer(device, 16, Usage::Default, kBindVertexBuffer);
    MappedSubresource mapped;
    EXPECT_EQ(Result::InvalidArg, device->ImmediateContext()->Map(plain.Get(), 0, MapType::WriteDiscard, 0, &mapped));
    std::uint32_t support;
    EXPECT_EQ(Result::InvalidArg, device->CheckFormatSupport(static_cast<Format>(68), &support));
    const std::vector<GpuCallRecord>& calls = *HeadlessCallRecord(device);
    ASSERT_EQ(calls.size(), before + 3);
    EXPECT_EQ(calls[before].call, GpuCall::CreateBuffer);
    EXPECT_EQ(calls[before].result, Result::Ok);
    EXPECT_EQ(calls[before + 1].call, GpuCall::Map);
    EXPECT_EQ(calls[before + 1].result, Result::InvalidArg);
    EXPECT_EQ(calls[before + 2].call, GpuCall::CheckFormatSupport);
    EXPECT_EQ(calls[before + 2].result, Result::InvalidArg);
}

TEST(GpuMultisampleQuality, LavapipeHasOneAndFourSamplesButNotTwo)
{
    GPU_DEVICE_OR_SKIP(GpuBackend::Vulkan, device);
    for (Format f : {Format::R8G8B8A8_Unorm, Format::B8G8R8A8_Unorm, Format::D24_Unorm_S8_Uint}) {
        std::uint32_t levels = 0;
        ASSERT_EQ(Result::Ok, device->CheckMultisampleQualityLevels(f, 1, &levels));
        EXPECT_GE(levels, 1u) << FindFormat(f)->name;
        ASSERT_EQ(Result::Ok, device->CheckMultisampleQualityLevels(f, 4, &levels));
        EXPECT_GE(levels, 1u) << FindFormat(f)->name;
        ASSERT_EQ(Result::Ok, device->CheckMultisampleQualityLevels(f, 2, &levels));
        EXPECT_EQ(levels, 0u) << FindFormat(f)->name << ": lavapipe has no 2x";
    }
    std::uint32_t levels = 9;
    ASSERT_EQ(Result::Ok, device->CheckMultisampleQualityLevels(Format::BC1_Unorm, 4, &levels));
    EXPECT_EQ(levels, 0u);
}

TEST(GpuMultisampleQuality, TheHeadlessDeviceHasOneLevelForOneTwoAndFour)
{
    GPU_DEVICE_OR_SKIP(GpuBackend::Headless, device);
    for (std::uint32_t samples : {1u, 2u, 4u}) {
        std::uint32_t levels = 0;
        ASSERT_EQ(Result::Ok, device->CheckMultisampleQualityLevels(Format::R8G8B8A8_Unorm, samples, &levels));
        EXPECT_EQ(levels, 1u) << samples;
    }
    std::uint32_t levels = 9;
    ASSERT_EQ(Result::Ok, device->CheckMultisampleQualityLevels(Format::R8G8B8A8_Unorm, 8, &levels));
    EXPECT_EQ(levels, 0u);
}

using GpuSwapChain = GpuBackendTest;
GPU_BACKEND_SUITE(GpuSwapChain);

TEST_P(GpuSwapChain, ResizeBuffersGivesNewBuffersOnceTheOldAreReleased)
{
    SwapChainDesc desc;
    desc.width = 320;
    desc.height = 180;
    desc.format = Format::B8G8R8A8_Unorm;
    GpuRef<CGpuSwapChain> chain;
    ASSERT_EQ(Result::Ok, device()->CreateSwapChain(desc, &chain));
    GpuRef<CGpuTexture> buffer;
    ASSERT_EQ(Result::Ok, chain->GetBuffer(0, &buffer));
    EXPECT_EQ(Result::InvalidArg, chain->ResizeBuffers(0, 160, 90, Format::Unknown, 0)) << "buffer 0 still held";
    buffer.Reset();
    ASSERT_EQ(Result::Ok, chain->ResizeBuffers(0, 160, 90, Format::Unknown, 0));
    ASSERT_EQ(Result::Ok, chain->GetBuffer(0, &buffer));
    EXPECT_EQ(buffer->Desc().width, 160u);
    EXPECT_EQ(buffer->Desc().height, 90u);
    EXPECT_EQ(buffer->Desc().format, Format::B8G8R8A8_Unorm);
    GpuRef<CGpuTexture> other;
    EXPECT_EQ(Result::InvalidArg, chain->GetBuffer(1, &other));
    buffer.Reset();

    for (std::uint32_t sync : {0u, 1u}) EXPECT_EQ(Result::Ok, chain->Present(sync, 0)) << sync;
    EXPECT_EQ(Result::InvalidArg, chain->Present(5, 0));
    EXPECT_EQ(chain->PresentCount(), 2u);
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    ASSERT_EQ(Result::Ok, chain->ReadPresentedImage(&pixels, &width, &height));
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 90u);
    EXPECT_EQ(pixels.size(), 160u * 90 * 4);

    EXPECT_EQ(Result::Ok, chain->SetFullscreenState(true));
    EXPECT_TRUE(chain->IsFullscreen());
    EXPECT_EQ(Result::InvalidArg, chain->ResizeBuffers(0, 160, 90, Format::R32_Float, 0));
}

TEST_P(GpuSwapChain, AMultisampledBackBufferIsResolvedWhenPresented)
{
    SwapChainDesc desc;
    desc.width = 32;
    desc.height = 16;
    desc.format = Format::B8G8R8A8_Unorm;
    desc.sampleCount = 4;
    GpuRef<CGpuSwapChain> chain;
    ASSERT_EQ(Result::Ok, device()->CreateSwapChain(desc, &chain));
    GpuRef<CGpuTexture> buffer;
    ASSERT_EQ(Result::Ok, chain->GetBuffer(0, &buffer));
    EXPECT_EQ(buffer->Desc().sampleCount, 4u);
    GpuRef<CGpuView> target;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::RenderTarget, buffer.Get(), nullptr, &target));
    const float color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ASSERT_EQ(Result::Ok, context()->ClearRenderTargetView(target.Get(), color));
    ASSERT_EQ(Result::Ok, chain->Present(1, 0));
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    ASSERT_EQ(Result::Ok, chain->ReadPresentedImage(&pixels, &width, &height));
    ASSERT_EQ(pixels.size(), 32u * 16 * 4);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_NEAR(pixels[1], 128, 1);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[3], 255);
}

TEST_P(GpuSwapChain, ATestPresentShowsNothing)
{
    SwapChainDesc desc;
    desc.width = 16;
    desc.height = 8;
    desc.format = Format::B8G8R8A8_Unorm;
    GpuRef<CGpuSwapChain> chain;
    ASSERT_EQ(Result::Ok, device()->CreateSwapChain(desc, &chain));
    EXPECT_EQ(Result::Ok, chain->Present(0, kPresentTest));
    EXPECT_EQ(chain->PresentCount(), 0u);
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    EXPECT_NE(Result::Ok, chain->ReadPresentedImage(&pixels, &width, &height)) << "nothing was presented";
    EXPECT_EQ(Result::Ok, chain->Present(0, 0));
    EXPECT_EQ(chain->PresentCount(), 1u);
}

TEST_P(GpuSwapChain, TheBoundTargetsReadBackFromTheContext)
{
    TextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    desc.format = Format::R8G8B8A8_Unorm;
    desc.bindFlags = kBindRenderTarget;
    GpuRef<CGpuTexture> colour, depth;
    ASSERT_EQ(Result::Ok, device()->CreateTexture(desc, nullptr, &colour));
    desc.format = Format::D32_Float;
    desc.bindFlags = kBindDepthStencil;
    ASSERT_EQ(Result::Ok, device()->CreateTexture(desc, nullptr, &depth));
    GpuRef<CGpuView> target, depthView;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::RenderTarget, colour.Get(), nullptr, &target));
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::DepthStencil, depth.Get(), nullptr, &depthView));
    IGpuContext* const context = device()->ImmediateContext();
    GpuRef<CGpuView> readTarget, readDepth;
    context->GetRenderTargets(&readTarget, &readDepth);
    EXPECT_FALSE(readTarget);
    EXPECT_FALSE(readDepth);
    CGpuView* const targets[1] = {target.Get()};
    ASSERT_EQ(Result::Ok, context->SetRenderTargets(1, targets, depthView.Get()));
    context->GetRenderTargets(&readTarget, &readDepth);
    EXPECT_EQ(readTarget.Get(), target.Get());
    EXPECT_EQ(readDepth.Get(), depthView.Get());
    context->ClearState();
    context->GetRenderTargets(&readTarget, &readDepth);
    EXPECT_FALSE(readTarget);
    EXPECT_FALSE(readDepth);
}

TEST(GpuDisplayModes, WithoutVideoThereIsNoModeListAndTheRefreshRateIs60)
{
    std::vector<DisplayModeDesc> modes;
    EXPECT_EQ(Result::NotCurrentlyAvailable, GetDisplayModeList(0, Format::B8G8R8A8_Unorm, &modes));
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(DisplayRefreshRate(nullptr), 60u);
}

TEST(GpuDisplayModes, TheDummyDisplayListsItsModeAndTheClosestMatchIsFound)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::vector<DisplayModeDesc> modes;
    ASSERT_EQ(Result::Ok, GetDisplayModeList(0, Format::B8G8R8A8_Unorm, &modes));
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes[0].format, Format::B8G8R8A8_Unorm);
    EXPECT_EQ(Result::InvalidArg, GetDisplayModeList(7, Format::B8G8R8A8_Unorm, &modes));
    DisplayModeDesc wish;
    wish.width = 1;
    wish.height = 1;
    wish.format = Format::B8G8R8A8_Unorm;
    DisplayModeDesc closest;
    ASSERT_EQ(Result::Ok, FindClosestMatchingMode(0, wish, &closest));
    EXPECT_GT(closest.width, 0u);
    // The dummy display knows no refresh rate: 60 Hz stands in.
    SDL_DisplayMode current;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &current), 0);
    EXPECT_EQ(DisplayRefreshRate(nullptr), current.refresh_rate > 1 ? static_cast<std::uint32_t>(current.refresh_rate) : 60u);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(GpuVulkanTeardown, ReleasingEveryObjectLeavesNoVulkanObjectAlive)
{
    std::string whyNot;
    GpuRef<IGpuDevice> device = NewDevice(GpuBackend::Vulkan, &whyNot);
    if (!device) {
        if (VulkanRequired()) FAIL() << whyNot;
        GTEST_SKIP() << whyNot;
    }
    {
        GpuRef<CGpuBuffer> dynamic = MakeBuffer(device.Get(), 1024, Usage::Dynamic, kBindVertexBuffer);
        GpuRef<CGpuBuffer> plain = MakeBuffer(device.Get(), 1024, Usage::Default, kBindVertexBuffer);
        for (int i = 0; i < 4; ++i) {
            MappedSubresource mapped;
            ASSERT_EQ(Result::Ok, device->ImmediateContext()->Map(dynamic.Get(), 0, MapType::WriteDiscard, 0, &mapped));
            ASSERT_EQ(Result::Ok, device->ImmediateContext()->Unmap(dynamic.Get(), 0));
            ASSERT_EQ(Result::Ok, device->ImmediateContext()->CopyResource(plain.Get(), dynamic.Get()));
        }
        TextureDesc desc;
        desc.width = desc.height = 16;
        desc.format = Format::R8G8B8A8_Typeless;
        desc.bindFlags = kBindShaderResource | kBindRenderTarget;
        GpuRef<CGpuTexture> texture = MakeTexture(device.Get(), desc);
        GpuRef<CGpuView> view;
        ViewDesc v;
        v.format = Format::R8G8B8A8_Unorm_Srgb;
        v.dimension = ViewDimension::Texture2D;
        ASSERT_EQ(Result::Ok, device->CreateView(ViewKind::RenderTarget, texture.Get(), &v, &view));
        GpuRef<CGpuSampler> sampler;
        ASSERT_EQ(Result::Ok, device->CreateSampler(SamplerDesc{}, &sampler));
        SwapChainDesc chainDesc;
        chainDesc.width = 64;
        chainDesc.height = 32;
        GpuRef<CGpuSwapChain> chain;
        ASSERT_EQ(Result::Ok, device->CreateSwapChain(chainDesc, &chain));
        ASSERT_EQ(Result::Ok, chain->Present(1, 0));
        EXPECT_GT(device->LiveObjectCount(), 0u);
    }
    EXPECT_EQ(device->LiveObjectCount(), 0u);
    EXPECT_TRUE(device->ValidationMessages().empty());
}

TEST(GpuVulkanDeviceLoss, EveryCallAfterALostDeviceAnswersDeviceRemoved)
{
    std::string whyNot;
    GpuRef<IGpuDevice> device = NewDevice(GpuBackend::Vulkan, &whyNot);
    if (!device) {
        if (VulkanRequired()) FAIL() << whyNot;
        GTEST_SKIP() << whyNot;
    }
    GpuRef<CGpuBuffer> staging = MakeBuffer(device.Get(), 64, Usage::Staging, 0);
    GpuRef<CGpuBuffer> plain = MakeBuffer(device.Get(), 64, Usage::Default, kBindVertexBuffer);
    SwapChainDesc chainDesc;
    chainDesc.width = 32;
    chainDesc.height = 32;
    GpuRef<CGpuSwapChain> chain;
    ASSERT_EQ(Result::Ok, device->CreateSwapChain(chainDesc, &chain));
    ASSERT_TRUE(MarkVulkanDeviceLost(device.Get()));
    EXPECT_FALSE(MarkVulkanDeviceLost(nullptr));

    IGpuContext* context = device->ImmediateContext();
    EXPECT_EQ(device->DeviceRemovedReason(), Result::DeviceRemoved);
    MappedSubresource mapped;
    EXPECT_EQ(Result::DeviceRemoved, context->Map(staging.Get(), 0, MapType::Read, 0, &mapped));
    EXPECT_EQ(Result::DeviceRemoved, context->CopyResource(staging.Get(), plain.Get()));
    EXPECT_EQ(Result::DeviceRemoved, context->Flush());
    EXPECT_EQ(Result::DeviceRemoved, chain->Present(1, 0));
    GpuRef<CGpuBuffer> more;
    EXPECT_EQ(Result::DeviceRemoved, device->CreateBuffer(plain->Desc(), nullptr, &more));
    std::uint32_t support;
    EXPECT_EQ(Result::DeviceRemoved, device->CheckFormatSupport(Format::R8G8B8A8_Unorm, &support));
    // Releasing everything still works.
    chain.Reset();
    staging.Reset();
    plain.Reset();
}

}  // namespace

namespace {

using GpuThreads = GpuBackendTest;
GPU_BACKEND_SUITE(GpuThreads);

TEST_P(GpuThreads, LoaderThreadsCreateWhileTheContextCopies)
{
    // Textures with data come from loader threads while the immediate
    // context keeps copying on this one; every texture keeps its bytes.
    constexpr int kThreads = 3, kPerThread = 12;
    std::vector<std::thread> loaders;
    std::vector<std::vector<GpuRef<CGpuTexture>>> made(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        loaders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                TextureDesc desc;
                desc.width = desc.height = 8;
                desc.format = Format::R8_Unorm;
                desc.bindFlags = kBindShaderResource;
                const std::vector<std::uint8_t> bytes(64, static_cast<std::uint8_t>(t * kPerThread + i));
                SubresourceData data{bytes.data(), 8, 64};
                GpuRef<CGpuTexture> texture;
                if (Succeeded(device()->CreateTexture(desc, &data, &texture))) made[t].push_back(std::move(texture));
            }
        });
    }
    GpuRef<CGpuBuffer> a = MakeBuffer(device(), 4096, Usage::Default, kBindVertexBuffer);
    GpuRef<CGpuBuffer> b = MakeBuffer(device(), 4096, Usage::Default, kBindVertexBuffer);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(Result::Ok, context()->CopyResource(b.Get(), a.Get()));
    for (auto& loader : loaders) loader.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(made[t].size(), std::size_t{kPerThread});
        for (int i = 0; i < kPerThread; ++i) {
            const std::vector<std::uint8_t> bytes = ReadSubresource(device(), made[t][i].Get(), 0);
            EXPECT_EQ(bytes, std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(t * kPerThread + i)));
        }
    }
}

}  // namespace
