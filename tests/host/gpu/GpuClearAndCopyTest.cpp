// Clears through views, copies into the back buffer and presentation of an
// offscreen swap chain, read back exactly, over both back-ends.
#include "host/gpu/GpuFormats.h"
#include "tests/host/gpu/GpuBackendTests.h"
#include "tests/support/RawImage.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace host::gpu;
using namespace gputest;

namespace {

using GpuClearAndCopy = GpuBackendTest;
GPU_BACKEND_SUITE(GpuClearAndCopy);

constexpr std::uint32_t kWidth = 320, kHeight = 180;
constexpr std::uint32_t kTileX = 100, kTileY = 50;

// The 16x16 tile, B8G8R8A8: blue runs with x, green with y, red with both.
std::vector<std::uint8_t> Tile()
{
    std::vector<std::uint8_t> tile(16 * 16 * 4);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            std::uint8_t* p = &tile[(y * 16 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 16);
            p[1] = static_cast<std::uint8_t>(y * 16);
            p[2] = static_cast<std::uint8_t>((x + y) * 8);
            p[3] = 255;
        }
    }
    return tile;
}

// The expected frame, worked out by hand: the clear colour (0, 0.5, 1, 1)
// written through an sRGB view is B 255, G 188 (0.5 encoded), R 0, A 255;
// the tile is copied unchanged (no filtering, no conversion).
testsupport::RawImage ExpectedFrame()
{
    testsupport::RawImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(kWidth * kHeight * 4);
    for (std::uint32_t i = 0; i < kWidth * kHeight; ++i) {
        image.pixels[i * 4 + 0] = 255;
        image.pixels[i * 4 + 1] = 188;
        image.pixels[i * 4 + 2] = 0;
        image.pixels[i * 4 + 3] = 255;
    }
    const std::vector<std::uint8_t> tile = Tile();
    for (std::uint32_t y = 0; y < 16; ++y) {
        std::memcpy(&image.pixels[((kTileY + y) * kWidth + kTileX) * 4], &tile[y * 16 * 4], 16 * 4);
    }
    return image;
}

const char* const kReferenceImage = "gpu/clear-copy-present-320x180.graw";

TEST(GpuReferenceImages, TheStoredFrameIsTheHandWorkedOne)
{
    // GORV_WRITE_REFERENCE_IMAGES=1 writes the stored image afresh.
    const auto path = testsupport::TestDataFolder() / kReferenceImage;
    if (std::getenv("GORV_WRITE_REFERENCE_IMAGES")) {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(testsupport::WriteRawImage(path, ExpectedFrame()));
    }
    testsupport::RawImage stored;
    std::string error;
    ASSERT_TRUE(testsupport::ReadRawImage(path, &stored, &error)) << error;
    EXPECT_EQ(testsupport::CompareRawImages(ExpectedFrame(), stored, 0), "");
}

TEST_P(GpuClearAndCopy, ClearedBackBufferWithACopiedTilePresentsTheReferenceImage)
{
    SwapChainDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.format = Format::B8G8R8A8_Unorm_Srgb;
    desc.bufferCount = 2;
    GpuRef<CGpuSwapChain> chain;
    ASSERT_EQ(Result::Ok, device()->CreateSwapChain(desc, &chain));
    EXPECT_TRUE(chain->IsOffscreen());
    GpuRef<CGpuTexture> back;
    ASSERT_EQ(Result::Ok, chain->GetBuffer(0, &back));
    GpuRef<CGpuView> target;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::RenderTarget, back.Get(), nullptr, &target));
    const float clear[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    ASSERT_EQ(Result::Ok, context()->ClearRenderTargetView(target.Get(), clear));

    TextureDesc tileDesc;
    tileDesc.width = tileDesc.height = 16;
    tileDesc.format = Format::B8G8R8A8_Unorm_Srgb;
    tileDesc.bindFlags = kBindShaderResource;
    const std::vector<std::uint8_t> tileBytes = Tile();
    GpuRef<CGpuTexture> tile = MakeTexture(device(), tileDesc, tileBytes.data());
    ASSERT_TRUE(tile);
    ASSERT_EQ(Result::Ok, context()->CopySubresourceRegion(back.Get(), 0, kTileX, kTileY, 0, tile.Get(), 0, nullptr));
    ASSERT_EQ(Result::Ok, chain->Present(1, 0));

    testsupport::RawImage frame;
    ASSERT_EQ(Result::Ok, chain->ReadPresentedImage(&frame.pixels, &frame.width, &frame.height));
    testsupport::RawImage reference;
    std::string error;
    ASSERT_TRUE(testsupport::ReadRawImage(testsupport::TestDataFolder() / kReferenceImage, &reference, &error)) << error;
    EXPECT_EQ(testsupport::CompareRawImages(reference, frame, 0), "");
}

TEST_P(GpuClearAndCopy, AnSrgbTargetViewOfATypelessTextureWritesWhatTheLinearViewReads)
{
    TextureDesc desc;
    desc.width = desc.height = 4;
    desc.format = Format::R8G8B8A8_Typeless;
    desc.bindFlags = kBindRenderTarget | kBindShaderResource;
    GpuRef<CGpuTexture> texture = MakeTexture(device(), desc);
    ASSERT_TRUE(texture);
    ViewDesc srgb;
    srgb.format = Format::R8G8B8A8_Unorm_Srgb;
    srgb.dimension = ViewDimension::Texture2D;
    GpuRef<CGpuView> target, linear;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::RenderTarget, texture.Get(), &srgb, &target));
    ViewDesc unorm = srgb;
    unorm.format = Format::R8G8B8A8_Unorm;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::ShaderResource, texture.Get(), &unorm, &linear));
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    ASSERT_EQ(Result::Ok, context()->ClearRenderTargetView(target.Get(), half));
    const std::vector<std::uint8_t> bytes = ReadSubresource(device(), texture.Get(), 0);
    ASSERT_EQ(bytes.size(), 4u * 4 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(bytes[i + c], 188, 1) << "texel " << i / 4;
        EXPECT_EQ(bytes[i + 3], 255);
    }
}

TEST_P(GpuClearAndCopy, DepthAndStencilReachTheReadableCopyAndItsReadViews)
{
    TextureDesc desc;
    desc.width = 8;
    desc.height = 4;
    desc.format = Format::R24G8_Typeless;
    desc.bindFlags = kBindDepthStencil | kBindShaderResource;
    GpuRef<CGpuTexture> depth = MakeTexture(device(), desc);
    desc.bindFlags = kBindShaderResource;
    GpuRef<CGpuTexture> copy = MakeTexture(device(), desc);
    ASSERT_TRUE(depth && copy);
    ViewDesc dsv;
    dsv.format = Format::D24_Unorm_S8_Uint;
    dsv.dimension = ViewDimension::Texture2D;
    GpuRef<CGpuView> target;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::DepthStencil, depth.Get(), &dsv, &target));
    ASSERT_EQ(Result::Ok, context()->ClearDepthStencilView(target.Get(), kClearDepth | kClearStencil, 0.25f, 7));
    ASSERT_EQ(Result::Ok, context()->CopyResource(copy.Get(), depth.Get()));

    // The read views of the copy: depth, and stencil in .g.
    ViewDesc read;
    read.dimension = ViewDimension::Texture2D;
    GpuRef<CGpuView> depthView, stencilView;
    read.format = Format::R24_Unorm_X8_Typeless;
    EXPECT_EQ(Result::Ok, device()->CreateView(ViewKind::ShaderResource, copy.Get(), &read, &depthView));
    read.format = Format::X24_Typeless_G8_Uint;
    EXPECT_EQ(Result::Ok, device()->CreateView(ViewKind::ShaderResource, copy.Get(), &read, &stencilView));
    // What those views read, through a staging copy of the texels.
    const std::vector<std::uint8_t> bytes = ReadSubresource(device(), copy.Get(), 0);
    ASSERT_EQ(bytes.size(), 8u * 4 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        float d;
        std::uint8_t s;
        ASSERT_TRUE(DecodeDepthStencil(Format::R24_Unorm_X8_Typeless, &bytes[i], &d, &s));
        EXPECT_NEAR(d, 0.25f, 1.0 / 16777215) << "texel " << i / 4;
        EXPECT_EQ(s, 7) << "texel " << i / 4;
    }

    // Clearing the stencil alone keeps the depth.
    ASSERT_EQ(Result::Ok, context()->ClearDepthStencilView(target.Get(), kClearStencil, 1.0f, 200));
    ASSERT_EQ(Result::Ok, context()->CopyResource(copy.Get(), depth.Get()));
    const std::vector<std::uint8_t> again = ReadSubresource(device(), copy.Get(), 0);
    ASSERT_FALSE(again.empty());
    float d;
    std::uint8_t s;
    ASSERT_TRUE(DecodeDepthStencil(Format::D24_Unorm_S8_Uint, again.data(), &d, &s));
    EXPECT_NEAR(d, 0.25f, 1.0 / 16777215);
    EXPECT_EQ(s, 200);
}

TEST_P(GpuClearAndCopy, DepthWrittenThroughAStagingCopyReachesTheDepthTexture)
{
    // Depth 0.5 and stencil 3 in the packed D24S8 word, texel by texel.
    TextureDesc desc;
    desc.width = 4;
    desc.height = 2;
    desc.format = Format::R24G8_Typeless;
    desc.usage = Usage::Staging;
    desc.cpuAccessFlags = kCpuAccessWrite | kCpuAccessRead;
    GpuRef<CGpuTexture> staging = MakeTexture(device(), desc);
    MappedSubresource mapped;
    ASSERT_EQ(Result::Ok, context()->Map(staging.Get(), 0, MapType::Write, 0, &mapped));
    ASSERT_EQ(mapped.rowPitch, 16u);
    std::vector<std::uint8_t> words(32);
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint32_t word = (3u << 24) | (0x800000u + static_cast<std::uint32_t>(i));
        std::memcpy(&words[i * 4], &word, 4);
    }
    std::memcpy(mapped.data, words.data(), words.size());
    ASSERT_EQ(Result::Ok, context()->Unmap(staging.Get(), 0));

    desc.usage = Usage::Default;
    desc.cpuAccessFlags = 0;
    desc.bindFlags = kBindDepthStencil | kBindShaderResource;
    GpuRef<CGpuTexture> depth = MakeTexture(device(), desc);
    ASSERT_EQ(Result::Ok, context()->CopyResource(depth.Get(), staging.Get()));
    EXPECT_EQ(ReadSubresource(device(), depth.Get(), 0), words);
}

TEST_P(GpuClearAndCopy, XFormatsReadAlphaOneAndA8IsNoTarget)
{
    TextureDesc desc;
    desc.width = desc.height = 4;
    desc.format = Format::B8G8R8X8_Unorm;
    desc.bindFlags = kBindRenderTarget | kBindShaderResource;
    GpuRef<CGpuTexture> texture = MakeTexture(device(), desc);
    GpuRef<CGpuView> target;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::RenderTarget, texture.Get(), nullptr, &target));
    const float red[4] = {1, 0, 0, 0};
    ASSERT_EQ(Result::Ok, context()->ClearRenderTargetView(target.Get(), red));
    const std::vector<std::uint8_t> bytes = ReadSubresource(device(), texture.Get(), 0);
    ASSERT_EQ(bytes.size(), 64u);
    float color[4];
    ASSERT_TRUE(DecodeColor(Format::B8G8R8X8_Unorm, bytes.data(), color));
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[3], 1.0f);

    desc.format = Format::A8_Unorm;
    GpuRef<CGpuTexture> alpha;
    EXPECT_EQ(Result::InvalidArg, device()->CreateTexture(desc, nullptr, &alpha));
    desc.bindFlags = kBindShaderResource;
    EXPECT_EQ(Result::Ok, device()->CreateTexture(desc, nullptr, &alpha));
}

TEST_P(GpuClearAndCopy, ABlockCompressedBlockComesBackUnchanged)
{
    // One BC1 block: two end colours and a 2-bit index per texel.
    const std::uint8_t block[8] = {0x1f, 0xf8, 0xe0, 0x07, 0x1b, 0x6c, 0xc6, 0xb1};
    for (Format format : {Format::BC1_Unorm, Format::BC1_Typeless}) {
        TextureDesc desc;
        desc.width = desc.height = 4;
        desc.format = format;
        desc.bindFlags = kBindShaderResource;
        desc.usage = Usage::Immutable;
        GpuRef<CGpuTexture> texture = MakeTexture(device(), desc, block);
        ASSERT_TRUE(texture);
        const std::vector<std::uint8_t> bytes = ReadSubresource(device(), texture.Get(), 0);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(block, block + 8)) << FindFormat(format)->name;
    }
}

TEST_P(GpuClearAndCopy, UnorderedAccessClearsWriteEveryElementOfTheView)
{
    BufferDesc desc;
    desc.byteWidth = 64;
    desc.bindFlags = kBindUnorderedAccess | kBindShaderResource;
    desc.miscFlags = kMiscAllowRawViews;
    GpuRef<CGpuBuffer> raw;
    ASSERT_EQ(Result::Ok, device()->CreateBuffer(desc, nullptr, &raw));
    ViewDesc range;
    range.format = Format::R32_Typeless;
    range.dimension = ViewDimension::Buffer;
    range.flags = kViewRawBuffer;
    range.firstElement = 4;
    range.elementCount = 8;
    GpuRef<CGpuView> view;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::UnorderedAccess, raw.Get(), &range, &view));
    const std::uint32_t values[4] = {0xdeadbeef, 1, 2, 3};
    ASSERT_EQ(Result::Ok, context()->ClearUnorderedAccessViewUint(view.Get(), values));
    const std::vector<std::uint8_t> bytes = ReadBuffer(device(), raw.Get());
    ASSERT_EQ(bytes.size(), 64u);
    for (std::uint32_t word = 0; word < 16; ++word) {
        std::uint32_t v;
        std::memcpy(&v, &bytes[word * 4], 4);
        EXPECT_EQ(v, word >= 4 && word < 12 ? 0xdeadbeefu : 0u) << "word " << word;
    }

    TextureDesc t;
    t.width = t.height = 4;
    t.format = Format::R32_Float;
    t.bindFlags = kBindUnorderedAccess;
    GpuRef<CGpuTexture> texture = MakeTexture(device(), t);
    GpuRef<CGpuView> textureView;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::UnorderedAccess, texture.Get(), nullptr, &textureView));
    const float quarter[4] = {0.25f, 0, 0, 0};
    ASSERT_EQ(Result::Ok, context()->ClearUnorderedAccessViewFloat(textureView.Get(), quarter));
    const std::vector<std::uint8_t> texels = ReadSubresource(device(), texture.Get(), 0);
    ASSERT_EQ(texels.size(), 64u);
    float f;
    std::memcpy(&f, &texels[60], 4);
    EXPECT_EQ(f, 0.25f);
}

}  // namespace
