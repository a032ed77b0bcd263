// CPU maps, region copies, updates and resolves over both back-ends.
#include "host/gpu/GpuFormats.h"
#include "tests/host/gpu/GpuBackendTests.h"

#include <cstring>
#include <numeric>

using namespace host::gpu;
using namespace gputest;

namespace {

using GpuMaps = GpuBackendTest;
GPU_BACKEND_SUITE(GpuMaps);

std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t value)
{
    return std::vector<std::uint8_t>(size, value);
}

std::vector<std::uint8_t> Counting(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST_P(GpuMaps, EachMapTypeGivesTheMemoryItPromises)
{
    constexpr std::uint32_t kSize = 256;
    GpuRef<CGpuBuffer> dynamic = MakeBuffer(device(), kSize, Usage::Dynamic, kBindVertexBuffer);
    GpuRef<CGpuBuffer> first = MakeBuffer(device(), kSize, Usage::Default, kBindVertexBuffer);
    GpuRef<CGpuBuffer> second = MakeBuffer(device(), kSize, Usage::Default, kBindVertexBuffer);
    ASSERT_TRUE(dynamic && first && second);

    // Discard, write, and let the GPU read it; a second discard in the same
    // frame must not hand out the memory that read still uses.
    MappedSubresource a, b, c;
    ASSERT_EQ(Result::Ok, context()->Map(dynamic.Get(), 0, MapType::WriteDiscard, 0, &a));
    std::memset(a.data, 0xaa, kSize);
    ASSERT_EQ(Result::Ok, context()->Unmap(dynamic.Get(), 0));
    ASSERT_EQ(Result::Ok, context()->CopyResource(first.Get(), dynamic.Get()));
    ASSERT_EQ(Result::Ok, context()->Map(dynamic.Get(), 0, MapType::WriteDiscard, 0, &b));
    EXPECT_NE(a.data, b.data) << "a discard renames the buffer";
    std::memset(b.data, 0xbb, kSize / 2);
    ASSERT_EQ(Result::Ok, context()->Unmap(dynamic.Get(), 0));
    // No-overwrite: the same memory, the caller adds to it.
    ASSERT_EQ(Result::Ok, context()->Map(dynamic.Get(), 0, MapType::WriteNoOverwrite, 0, &c));
    EXPECT_EQ(b.data, c.data);
    std::memset(static_cast<std::uint8_t*>(c.data) + kSize / 2, 0xcc, kSize / 2);
    ASSERT_EQ(Result::Ok, context()->Unmap(dynamic.Get(), 0));
    ASSERT_EQ(Result::Ok, context()->CopyResource(second.Get(), dynamic.Get()));

    // The GPU saw both contents, in submission order.
    EXPECT_EQ(ReadBuffer(device(), first.Get()), Filled(kSize, 0xaa));
    std::vector<std::uint8_t> expected = Filled(kSize, 0xbb);
    std::fill(expected.begin() + kSize / 2, expected.end(), 0xcc);
    EXPECT_EQ(ReadBuffer(device(), second.Get()), expected);
}

TEST_P(GpuMaps, ReadingAStagingCopyWaitsForTheCopy)
{
    const std::vector<std::uint8_t> bytes = Counting(4096);
    GpuRef<CGpuBuffer> source = MakeBuffer(device(), 4096, Usage::Default, kBindShaderResource | kBindUnorderedAccess,
                                           bytes.data());
    GpuRef<CGpuBuffer> staging = MakeBuffer(device(), 4096, Usage::Staging, 0);
    ASSERT_EQ(Result::Ok, context()->CopyResource(staging.Get(), source.Get()));
    MappedSubresource mapped;
    ASSERT_EQ(Result::Ok, context()->Map(staging.Get(), 0, MapType::Read, 0, &mapped));
    EXPECT_EQ(std::memcmp(mapped.data, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(Result::Ok, context()->Unmap(staging.Get(), 0));

    // Written through the CPU and copied back into a GPU buffer.
    ASSERT_EQ(Result::Ok, context()->Map(staging.Get(), 0, MapType::Write, 0, &mapped));
    std::memset(mapped.data, 0x5a, 4096);
    ASSERT_EQ(Result::Ok, context()->Unmap(staging.Get(), 0));
    ASSERT_EQ(Result::Ok, context()->CopyResource(source.Get(), staging.Get()));
    EXPECT_EQ(ReadBuffer(device(), source.Get()), Filled(4096, 0x5a));
}

TEST_P(GpuMaps, AMapThatBreaksTheRulesIsRefused)
{
    GpuRef<CGpuBuffer> plain = MakeBuffer(device(), 64, Usage::Default, kBindVertexBuffer);
    GpuRef<CGpuBuffer> dynamic = MakeBuffer(device(), 64, Usage::Dynamic, kBindVertexBuffer);
    GpuRef<CGpuBuffer> staging = MakeBuffer(device(), 64, Usage::Staging, 0);
    BufferDesc readOnly;
    readOnly.byteWidth = 64;
    readOnly.usage = Usage::Staging;
    readOnly.cpuAccessFlags = kCpuAccessRead;
    GpuRef<CGpuBuffer> readable;
    ASSERT_EQ(Result::Ok, device()->CreateBuffer(readOnly, nullptr, &readable));
    struct Case {
        const char* what;
        CGpuResource* resource;
        std::uint32_t subresource;
        MapType type;
    };
    const Case cases[] = {
        {"a default buffer", plain.Get(), 0, MapType::WriteDiscard},
        {"a default buffer for reading", plain.Get(), 0, MapType::Read},
        {"a discard of a staging buffer", staging.Get(), 0, MapType::WriteDiscard},
        {"a read of a dynamic buffer", dynamic.Get(), 0, MapType::Read},
        {"a plain write of a dynamic buffer", dynamic.Get(), 0, MapType::Write},
        {"a write of a read-only staging buffer", readable.Get(), 0, MapType::Write},
        {"subresource 1 of a buffer", staging.Get(), 1, MapType::Read},
    };
    for (const Case& c : cases) {
        MappedSubresource mapped;
        EXPECT_EQ(Result::InvalidArg, context()->Map(c.resource, c.subresource, c.type, 0, &mapped)) << c.what;
        EXPECT_EQ(mapped.data, nullptr) << c.what;
    }
    // Twice without an Unmap, and an Unmap of what is not mapped.
    MappedSubresource mapped;
    ASSERT_EQ(Result::Ok, context()->Map(staging.Get(), 0, MapType::ReadWrite, 0, &mapped));
    EXPECT_EQ(Result::InvalidArg, context()->Map(staging.Get(), 0, MapType::Read, 0, &mapped));
    EXPECT_EQ(Result::Ok, context()->Unmap(staging.Get(), 0));
    EXPECT_EQ(Result::InvalidArg, context()->Unmap(staging.Get(), 0));
}

TEST_P(GpuMaps, ADynamicTextureTakesItsDiscardMapAtUnmap)
{
    TextureDesc desc;
    desc.width = 8;
    desc.height = 2;
    desc.format = Format::R8G8B8A8_Unorm;
    desc.usage = Usage::Dynamic;
    desc.cpuAccessFlags = kCpuAccessWrite;
    desc.bindFlags = kBindShaderResource;
    GpuRef<CGpuTexture> texture = MakeTexture(device(), desc);
    MappedSubresource mapped;
    ASSERT_EQ(Result::Ok, context()->Map(texture.Get(), 0, MapType::WriteDiscard, 0, &mapped));
    ASSERT_EQ(mapped.rowPitch, 32u);
    const std::vector<std::uint8_t> bytes = Counting(64);
    std::memcpy(mapped.data, bytes.data(), 64);
    ASSERT_EQ(Result::Ok, context()->Unmap(texture.Get(), 0));
    EXPECT_EQ(ReadSubresource(device(), texture.Get(), 0), bytes);
}

// A deferred context's discard map of a dynamic texture lands, row by row,
// when its command list runs; its pitches are the packed ones.
TEST_P(GpuMaps, ADeferredDiscardMapOfADynamicTextureLandsWhenItsListRuns)
{
    TextureDesc desc;
    desc.width = 5;
    desc.height = 3;
    desc.format = Format::R8G8B8A8_Unorm;
    desc.usage = Usage::Dynamic;
    desc.cpuAccessFlags = kCpuAccessWrite;
    desc.bindFlags = kBindShaderResource;
    GpuRef<CGpuTexture> texture = MakeTexture(device(), desc);
    TextureDesc fixed = desc;
    fixed.usage = Usage::Default;
    fixed.cpuAccessFlags = 0;
    GpuRef<CGpuTexture> notDynamic = MakeTexture(device(), fixed);
    ASSERT_TRUE(texture && notDynamic);
    GpuRef<CGpuDeferredContext> deferred;
    ASSERT_EQ(device()->CreateDeferredContext(&deferred), Result::Ok);
    IGpuContext* d = deferred->Context();

    MappedSubresource mapped;
    ASSERT_EQ(Result::Ok, d->Map(texture.Get(), 0, MapType::WriteDiscard, 0, &mapped));
    EXPECT_EQ(mapped.rowPitch, 20u);
    EXPECT_EQ(mapped.depthPitch, 60u);
    struct Refused {
        const char* what;
        CGpuResource* resource;
        std::uint32_t subresource;
        MapType type;
    };
    const Refused refused[] = {
        {"the same subresource again", texture.Get(), 0, MapType::WriteDiscard},
        {"a subresource past the last", texture.Get(), 1, MapType::WriteDiscard},
        {"a texture that is not dynamic", notDynamic.Get(), 0, MapType::WriteDiscard},
        {"a map that is not a discard", texture.Get(), 0, MapType::WriteNoOverwrite},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        MappedSubresource none;
        EXPECT_EQ(d->Map(r.resource, r.subresource, r.type, 0, &none), Result::InvalidArg);
    }
    const std::vector<std::uint8_t> bytes = Counting(60);
    std::memcpy(mapped.data, bytes.data(), bytes.size());
    ASSERT_EQ(Result::Ok, d->Unmap(texture.Get(), 0));
    EXPECT_EQ(d->Unmap(texture.Get(), 0), Result::InvalidArg) << "not mapped any more";
    GpuRef<CGpuCommandList> list;
    ASSERT_EQ(d->FinishCommandList(false, &list), Result::Ok);
    EXPECT_NE(ReadSubresource(device(), texture.Get(), 0), bytes) << "nothing lands before the list runs";
    ASSERT_EQ(context()->ExecuteCommandList(list.Get(), false), Result::Ok);
    EXPECT_EQ(ReadSubresource(device(), texture.Get(), 0), bytes);
}

using GpuCopyRegions = GpuBackendTest;
GPU_BACKEND_SUITE(GpuCopyRegions);

TEST_P(GpuCopyRegions, ABufferRangeLandsAtItsOffset)
{
    const std::vector<std::uint8_t> bytes = Counting(256);
    GpuRef<CGpuBuffer> source = MakeBuffer(device(), 256, Usage::Default, kBindShaderResource, bytes.data());
    const std::vector<std::uint8_t> zeros(256, 0);
    GpuRef<CGpuBuffer> target = MakeBuffer(device(), 256, Usage::Default, kBindShaderResource, zeros.data());
    const Box range{20, 0, 0, 30, 1, 1};
    ASSERT_EQ(Result::Ok, context()->CopySubresourceRegion(target.Get(), 0, 10, 0, 0, source.Get(), 0, &range));
    std::vector<std::uint8_t> expected(256, 0);
    std::iota(expected.begin() + 10, expected.begin() + 20, std::uint8_t{20});
    EXPECT_EQ(ReadBuffer(device(), target.Get()), expected);
    // A range past the end of either buffer is refused.
    const Box past{250, 0, 0, 260, 1, 1};
    EXPECT_EQ(Result::InvalidArg, context()->CopySubresourceRegion(target.Get(), 0, 0, 0, 0, source.Get(), 0, &past));
    EXPECT_EQ(Result::InvalidArg, context()->CopySubresourceRegion(target.Get(), 0, 250, 0, 0, source.Get(), 0, &range));
}

TEST_P(GpuCopyRegions, ATextureRectangleMovesAndTheRestStays)
{
    TextureDesc desc;
    desc.width = desc.height = 8;
    desc.format = Format::R8G8B8A8_Unorm;
    desc.bindFlags = kBindShaderResource;
    const std::vector<std::uint8_t> pattern = Counting(256);
    const std::vector<std::uint8_t> blank(256, 0xff);
    GpuRef<CGpuTexture> source = MakeTexture(device(), desc, pattern.data());
    GpuRef<CGpuTexture> target = MakeTexture(device(), desc, blank.data());
    const Box box{2, 3, 0, 6, 7, 1};
    ASSERT_EQ(Result::Ok, context()->CopySubresourceRegion(target.Get(), 0, 1, 1, 0, source.Get(), 0, &box));
    std::vector<std::uint8_t> expected = blank;
    for (std::uint32_t y = 0; y < 4; ++y) {
        std::memcpy(&expected[((1 + y) * 8 + 1) * 4], &pattern[((3 + y) * 8 + 2) * 4], 4 * 4);
    }
    EXPECT_EQ(ReadSubresource(device(), target.Get(), 0), expected);
    // A destination the box does not fit in is refused.
    EXPECT_EQ(Result::InvalidArg, context()->CopySubresourceRegion(target.Get(), 0, 5, 5, 0, source.Get(), 0, &box));
}

TEST_P(GpuCopyRegions, OneCubeFaceAndOneVolumeSliceAreCopiedAlone)
{
    // A cube whose face f holds bytes of value f * 10.
    TextureDesc cube;
    cube.width = cube.height = 4;
    cube.arraySize = 6;
    cube.format = Format::R8_Unorm;
    cube.bindFlags = kBindShaderResource;
    cube.miscFlags = kMiscTextureCube;
    std::vector<std::vector<std::uint8_t>> faces;
    std::vector<SubresourceData> data(6);
    for (std::uint32_t f = 0; f < 6; ++f) {
        faces.push_back(Filled(16, static_cast<std::uint8_t>(f * 10)));
        data[f].data = faces[f].data();
    }
    GpuRef<CGpuTexture> cubeTexture;
    ASSERT_EQ(Result::Ok, device()->CreateTexture(cube, data.data(), &cubeTexture));
    TextureDesc flat = cube;
    flat.arraySize = 1;
    flat.miscFlags = 0;
    GpuRef<CGpuTexture> face = MakeTexture(device(), flat);
    ASSERT_EQ(Result::Ok, context()->CopySubresourceRegion(face.Get(), 0, 0, 0, 0, cubeTexture.Get(),
                                                           cubeTexture->SubresourceIndex(0, 3), nullptr));
    EXPECT_EQ(ReadSubresource(device(), face.Get(), 0), Filled(16, 30));

    // A volume whose slice z holds z + 1; slice 2 goes to slice 0 of another.
    TextureDesc volume;
    volume.dimension = ResourceDimension::Texture3D;
    volume.width = volume.height = volume.depth = 4;
    volume.format = Format::R8_Unorm;
    volume.bindFlags = kBindShaderResource;
    std::vector<std::uint8_t> slices(64);
    for (std::uint32_t z = 0; z < 4; ++z) std::fill(slices.begin() + z * 16, slices.begin() + z * 16 + 16, z + 1);
    GpuRef<CGpuTexture> source = MakeTexture(device(), volume, slices.data());
    const std::vector<std::uint8_t> zeros(64, 0);
    GpuRef<CGpuTexture> target = MakeTexture(device(), volume, zeros.data());
    const Box slice{0, 0, 2, 4, 4, 3};
    ASSERT_EQ(Result::Ok, context()->CopySubresourceRegion(target.Get(), 0, 0, 0, 0, source.Get(), 0, &slice));
    std::vector<std::uint8_t> expected(64, 0);
    std::fill(expected.begin(), expected.begin() + 16, 3);
    EXPECT_EQ(ReadSubresource(device(), target.Get(), 0), expected);
}

TEST_P(GpuCopyRegions, UpdateSubresourceWritesABoxFromRowsOfItsOwnPitch)
{
    TextureDesc desc;
    desc.width = desc.height = 4;
    desc.format = Format::R8_Unorm;
    desc.bindFlags = kBindShaderResource;
    const std::vector<std::uint8_t> zeros(16, 0);
    GpuRef<CGpuTexture> texture = MakeTexture(device(), desc, zeros.data());
    // Two rows of two texels, given with a pitch of 8 bytes.
    const std::uint8_t rows[16] = {1, 2, 99, 99, 99, 99, 99, 99, 3, 4};
    const Box box{1, 2, 0, 3, 4, 1};
    ASSERT_EQ(Result::Ok, context()->UpdateSubresource(texture.Get(), 0, &box, rows, 8, 16));
    const std::vector<std::uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0};
    EXPECT_EQ(ReadSubresource(device(), texture.Get(), 0), expected);
    // Dynamic, staging and immutable resources take no updates.
    desc.usage = Usage::Immutable;
    GpuRef<CGpuTexture> immutable = MakeTexture(device(), desc, zeros.data());
    EXPECT_EQ(Result::InvalidArg, context()->UpdateSubresource(immutable.Get(), 0, nullptr, rows, 4, 16));
}

TEST_P(GpuCopyRegions, AFourSampleTargetResolvesToItsAverage)
{
    std::uint32_t levels = 0;
    ASSERT_EQ(Result::Ok, device()->CheckMultisampleQualityLevels(Format::R8G8B8A8_Unorm, 4, &levels));
    ASSERT_GE(levels, 1u);
    TextureDesc desc;
    desc.width = desc.height = 8;
    desc.format = Format::R8G8B8A8_Unorm;
    desc.sampleCount = 4;
    desc.bindFlags = kBindRenderTarget;
    GpuRef<CGpuTexture> samples = MakeTexture(device(), desc);
    GpuRef<CGpuView> target;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::RenderTarget, samples.Get(), nullptr, &target));
    EXPECT_EQ(target->Desc().dimension, ViewDimension::Texture2DMS);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_EQ(Result::Ok, context()->ClearRenderTargetView(target.Get(), color));
    desc.sampleCount = 1;
    desc.bindFlags = kBindShaderResource;
    GpuRef<CGpuTexture> resolved = MakeTexture(device(), desc);
    ASSERT_EQ(Result::Ok, context()->ResolveSubresource(resolved.Get(), 0, samples.Get(), 0, Format::R8G8B8A8_Unorm));
    const std::vector<std::uint8_t> bytes = ReadSubresource(device(), resolved.Get(), 0);
    ASSERT_EQ(bytes.size(), 256u);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        EXPECT_NEAR(bytes[i + 0], 64, 1);
        EXPECT_NEAR(bytes[i + 1], 128, 1);
        EXPECT_NEAR(bytes[i + 2], 191, 1);
        EXPECT_EQ(bytes[i + 3], 255);
    }
    // A single-sampled source, or a copy of a multisampled one into a
    // single-sampled texture, is refused.
    EXPECT_EQ(Result::InvalidArg, context()->ResolveSubresource(resolved.Get(), 0, resolved.Get(), 0, Format::R8G8B8A8_Unorm));
    EXPECT_EQ(Result::InvalidArg, context()->CopyResource(resolved.Get(), samples.Get()));
}

}  // namespace

namespace {

using GpuBufferViews = GpuBackendTest;
GPU_BACKEND_SUITE(GpuBufferViews);

TEST_P(GpuBufferViews, EveryElementFormatOfTheTypedBuffersGetsAViewOverItsElements)
{
    // The element formats of the device's typed buffers, in their row order.
    const Format rows[] = {
        Format::R32G32B32A32_Float, Format::R32G32B32A32_Uint, Format::R32G32B32A32_Sint,
        Format::R32G32B32_Float, Format::R32G32B32_Uint, Format::R32G32B32_Sint,
        Format::R16G16B16A16_Float, Format::R16G16B16A16_Unorm, Format::R16G16B16A16_Uint,
        Format::R16G16B16A16_Snorm, Format::R16G16B16A16_Sint,
        Format::R32G32_Float, Format::R32G32_Uint, Format::R32G32_Sint,
        Format::R8G8B8A8_Unorm, Format::R8G8B8A8_Uint, Format::R8G8B8A8_Snorm, Format::R8G8B8A8_Sint,
        Format::R16G16_Float, Format::R16G16_Unorm, Format::R16G16_Uint, Format::R16G16_Snorm, Format::R16G16_Sint,
        Format::R32_Float, Format::R32_Uint, Format::R32_Sint,
        Format::R8G8_Unorm, Format::R8G8_Uint, Format::R8G8_Snorm, Format::R8G8_Sint,
        Format::R16_Float, Format::R16_Unorm, Format::R16_Uint, Format::R16_Snorm, Format::R16_Sint,
        Format::R8_Unorm, Format::R8_Uint, Format::R8_Snorm, Format::R8_Sint,
    };
    ASSERT_EQ(std::size(rows), 39u);
    GpuRef<CGpuBuffer> buffer = MakeBuffer(device(), 192, Usage::Default, kBindShaderResource);
    for (Format f : rows) {
        const std::uint32_t size = FindFormat(f)->bytesPerBlock;
        ViewDesc v;
        v.format = f;
        v.dimension = ViewDimension::Buffer;
        v.elementCount = 192 / size;
        GpuRef<CGpuView> view;
        EXPECT_EQ(Result::Ok, device()->CreateView(ViewKind::ShaderResource, buffer.Get(), &v, &view))
            << FindFormat(f)->name;
        v.elementCount += 1;
        EXPECT_EQ(Result::InvalidArg, device()->CreateView(ViewKind::ShaderResource, buffer.Get(), &v, &view))
            << FindFormat(f)->name << ": one element past the end";
    }
    // Raw and structured views cover size / 4 and size / stride elements.
    BufferDesc raw;
    raw.byteWidth = 64;
    raw.bindFlags = kBindShaderResource | kBindUnorderedAccess;
    raw.miscFlags = kMiscAllowRawViews | kMiscDrawIndirectArgs;
    GpuRef<CGpuBuffer> rawBuffer;
    ASSERT_EQ(Result::Ok, device()->CreateBuffer(raw, nullptr, &rawBuffer));
    GpuRef<CGpuView> rawView;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::ShaderResource, rawBuffer.Get(), nullptr, &rawView));
    EXPECT_EQ(rawView->Desc().dimension, ViewDimension::BufferEx);
    EXPECT_EQ(rawView->Desc().elementCount, 16u);
    BufferDesc structured = raw;
    structured.miscFlags = kMiscBufferStructured;
    structured.structureStride = 16;
    GpuRef<CGpuBuffer> structuredBuffer;
    ASSERT_EQ(Result::Ok, device()->CreateBuffer(structured, nullptr, &structuredBuffer));
    GpuRef<CGpuView> structuredView;
    ASSERT_EQ(Result::Ok, device()->CreateView(ViewKind::UnorderedAccess, structuredBuffer.Get(), nullptr, &structuredView));
    EXPECT_EQ(structuredView->Desc().elementCount, 4u);
}

}  // namespace
