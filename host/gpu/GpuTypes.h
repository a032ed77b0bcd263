#pragma once
// The GPU layer's vocabulary: result codes, pixel formats, usages, bind and
// access flags, map types and the descriptions of resources, views and
// samplers. The engine's graphics device was written against a Direct3D 11
// style device; these are our own definitions of the values it passes and
// relies on, with the numbers that device uses, so stored tables and the
// device code keep their meaning over every back-end.
#include <cstdint>

namespace host::gpu {

// Results of every device, context and swap-chain call. Success codes are
// not negative.
enum class Result : std::int32_t {
    Ok = 0,
    False = 1,                                             // succeeded, nothing to do
    Fail = static_cast<std::int32_t>(0x80004005u),
    InvalidArg = static_cast<std::int32_t>(0x80070057u),   // refused: the call breaks a rule
    OutOfMemory = static_cast<std::int32_t>(0x8007000Eu),
    NotCurrentlyAvailable = static_cast<std::int32_t>(0x887A0022u),
    DeviceRemoved = static_cast<std::int32_t>(0x887A0005u), // the device was lost; every later call
};

inline bool Succeeded(Result r) { return static_cast<std::int32_t>(r) >= 0; }
inline bool Failed(Result r) { return static_cast<std::int32_t>(r) < 0; }
const char* ResultName(Result r);

// Pixel and element formats, numbered as the device's format tables number
// them. Typeless formats name a family whose members views may use.
enum class Format : std::uint32_t {
    Unknown = 0,
    R32G32B32A32_Typeless = 1, R32G32B32A32_Float = 2, R32G32B32A32_Uint = 3, R32G32B32A32_Sint = 4,
    R32G32B32_Typeless = 5, R32G32B32_Float = 6, R32G32B32_Uint = 7, R32G32B32_Sint = 8,
    R16G16B16A16_Typeless = 9, R16G16B16A16_Float = 10, R16G16B16A16_Unorm = 11,
    R16G16B16A16_Uint = 12, R16G16B16A16_Snorm = 13, R16G16B16A16_Sint = 14,
    R32G32_Typeless = 15, R32G32_Float = 16, R32G32_Uint = 17, R32G32_Sint = 18,
    R32G8X24_Typeless = 19, D32_Float_S8X24_Uint = 20, R32_Float_X8X24_Typeless = 21,
    X32_Typeless_G8X24_Uint = 22,
    R10G10B10A2_Typeless = 23, R10G10B10A2_Unorm = 24, R10G10B10A2_Uint = 25,
    R11G11B10_Float = 26,
    R8G8B8A8_Typeless = 27, R8G8B8A8_Unorm = 28, R8G8B8A8_Unorm_Srgb = 29, R8G8B8A8_Uint = 30,
    R8G8B8A8_Snorm = 31, R8G8B8A8_Sint = 32,
    R16G16_Typeless = 33, R16G16_Float = 34, R16G16_Unorm = 35, R16G16_Uint = 36,
    R16G16_Snorm = 37, R16G16_Sint = 38,
    R32_Typeless = 39, D32_Float = 40, R32_Float = 41, R32_Uint = 42, R32_Sint = 43,
    R24G8_Typeless = 44, D24_Unorm_S8_Uint = 45, R24_Unorm_X8_Typeless = 46, X24_Typeless_G8_Uint = 47,
    R8G8_Typeless = 48, R8G8_Unorm = 49, R8G8_Uint = 50, R8G8_Snorm = 51, R8G8_Sint = 52,
    R16_Typeless = 53, R16_Float = 54, D16_Unorm = 55, R16_Unorm = 56, R16_Uint = 57,
    R16_Snorm = 58, R16_Sint = 59,
    R8_Typeless = 60, R8_Unorm = 61, R8_Uint = 62, R8_Snorm = 63, R8_Sint = 64, A8_Unorm = 65,
    BC1_Typeless = 70, BC1_Unorm = 71, BC1_Unorm_Srgb = 72,
    BC2_Typeless = 73, BC2_Unorm = 74, BC2_Unorm_Srgb = 75,
    BC3_Typeless = 76, BC3_Unorm = 77, BC3_Unorm_Srgb = 78,
    BC4_Typeless = 79, BC4_Unorm = 80, BC4_Snorm = 81,
    BC5_Typeless = 82, BC5_Unorm = 83, BC5_Snorm = 84,
    B5G6R5_Unorm = 85, B5G5R5A1_Unorm = 86, B8G8R8A8_Unorm = 87, B8G8R8X8_Unorm = 88,
    B8G8R8A8_Typeless = 90, B8G8R8A8_Unorm_Srgb = 91, B8G8R8X8_Typeless = 92, B8G8R8X8_Unorm_Srgb = 93,
    BC6H_Typeless = 94, BC6H_UF16 = 95, BC6H_SF16 = 96,
    BC7_Typeless = 97, BC7_Unorm = 98, BC7_Unorm_Srgb = 99,
};

// Usage of a resource: who reads and writes it.
enum class Usage : std::uint32_t {
    Default = 0,    // GPU reads and writes
    Immutable = 1,  // GPU reads; contents given at creation
    Dynamic = 2,    // CPU writes (discard / no-overwrite maps), GPU reads
    Staging = 3,    // CPU reads and writes; only copies reach the GPU
};

// Bind flags: how the pipeline may use a resource.
enum BindFlag : std::uint32_t {
    kBindVertexBuffer = 0x1,
    kBindIndexBuffer = 0x2,
    kBindConstantBuffer = 0x4,
    kBindShaderResource = 0x8,
    kBindStreamOutput = 0x10,
    kBindRenderTarget = 0x20,
    kBindDepthStencil = 0x40,
    kBindUnorderedAccess = 0x80,
};

enum CpuAccessFlag : std::uint32_t {
    kCpuAccessWrite = 0x10000,
    kCpuAccessRead = 0x20000,
};

enum MiscFlag : std::uint32_t {
    kMiscTextureCube = 0x4,
    kMiscDrawIndirectArgs = 0x10,
    kMiscAllowRawViews = 0x20,
    kMiscBufferStructured = 0x40,
};

enum class MapType : std::uint32_t {
    Read = 1,
    Write = 2,
    ReadWrite = 3,
    WriteDiscard = 4,       // dynamic resources: fresh memory, old contents gone
    WriteNoOverwrite = 5,   // dynamic buffers: the current memory, caller promises not to touch what the GPU uses
};

// Answer bits of CheckFormatSupport.
enum FormatSupport : std::uint32_t {
    kSupportBuffer = 0x1,
    kSupportVertexBuffer = 0x2,
    kSupportIndexBuffer = 0x4,
    kSupportTexture2D = 0x20,
    kSupportTexture3D = 0x40,
    kSupportTextureCube = 0x80,
    kSupportShaderLoad = 0x100,
    kSupportShaderSample = 0x200,
    kSupportMip = 0x1000,
    kSupportRenderTarget = 0x4000,
    kSupportBlendable = 0x8000,
    kSupportDepthStencil = 0x10000,
    kSupportMultisampleResolve = 0x40000,
    kSupportMultisampleRenderTarget = 0x200000,
    kSupportTypedUnorderedAccess = 0x4000000,
};

enum ClearFlag : std::uint32_t {
    kClearDepth = 0x1,
    kClearStencil = 0x2,
};

enum class ResourceDimension : std::uint32_t { Buffer = 1, Texture2D = 3, Texture3D = 4 };

struct BufferDesc {
    std::uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0;
    std::uint32_t cpuAccessFlags = 0;
    std::uint32_t miscFlags = 0;
    std::uint32_t structureStride = 0;
};

// A 2D texture (arrays and cubes included: a cube is six slices with the
// cube flag) or a 3D texture (depth above 1, array size 1).
struct TextureDesc {
    ResourceDimension dimension = ResourceDimension::Texture2D;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t depth = 1;          // 3D textures only
    std::uint32_t mipLevels = 1;      // 0 = the full chain
    std::uint32_t arraySize = 1;
    Format format = Format::Unknown;
    std::uint32_t sampleCount = 1;
    std::uint32_t sampleQuality = 0;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0;
    std::uint32_t cpuAccessFlags = 0;
    std::uint32_t miscFlags = 0;
};

// Initial contents of one subresource; pitches in bytes (rows of blocks for
// block-compressed formats).
struct SubresourceData {
    const void* data = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t slicePitch = 0;
};

struct MappedSubresource {
    void* data = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t depthPitch = 0;
};

// A region of a subresource; right, bottom and back are one past the end.
struct Box {
    std::uint32_t left = 0, top = 0, front = 0;
    std::uint32_t right = 0, bottom = 1, back = 1;
};

enum class ViewKind : std::uint32_t { ShaderResource, RenderTarget, DepthStencil, UnorderedAccess };

// View dimensions, numbered as the device's shader-resource view dimensions.
enum class ViewDimension : std::uint32_t {
    Unknown = 0,
    Buffer = 1,
    Texture1D = 2,
    Texture1DArray = 3,
    Texture2D = 4,
    Texture2DArray = 5,
    Texture2DMS = 6,
    Texture2DMSArray = 7,
    Texture3D = 8,
    TextureCube = 9,
    TextureCubeArray = 10,
    BufferEx = 11,   // shader-resource view of a raw buffer
};

enum ViewFlag : std::uint32_t { kViewRawBuffer = 0x1 };

// One view of a resource. Which fields count depends on the dimension:
//   buffers: firstElement, elementCount, flags (raw);
//   2D and 2D arrays: mostDetailedMip / mipLevels (shader views) or mipSlice
//     (targets, unordered views), firstArraySlice, arraySize;
//   cube arrays: firstArraySlice is the first face, arraySize the cube count;
//   3D: mip fields, and firstWSlice / wSize for targets and unordered views.
struct ViewDesc {
    Format format = Format::Unknown;
    ViewDimension dimension = ViewDimension::Unknown;
    std::uint32_t firstElement = 0;
    std::uint32_t elementCount = 0;
    std::uint32_t flags = 0;
    std::uint32_t mostDetailedMip = 0;
    std::uint32_t mipLevels = 1;      // ~0u = every mip from mostDetailedMip on
    std::uint32_t mipSlice = 0;
    std::uint32_t firstArraySlice = 0;
    std::uint32_t arraySize = 1;
    std::uint32_t firstWSlice = 0;
    std::uint32_t wSize = ~0u;        // ~0u = every slice from firstWSlice on
};

enum class FilterMode : std::uint32_t { Point = 0, Linear = 1 };
enum class AddressMode : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class ComparisonFunc : std::uint32_t {
    Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8,
};

struct SamplerDesc {
    FilterMode minFilter = FilterMode::Linear;
    FilterMode magFilter = FilterMode::Linear;
    FilterMode mipFilter = FilterMode::Linear;
    bool anisotropic = false;
    bool comparison = false;
    AddressMode addressU = AddressMode::Clamp;
    AddressMode addressV = AddressMode::Clamp;
    AddressMode addressW = AddressMode::Clamp;
    float mipLodBias = 0.0f;
    std::uint32_t maxAnisotropy = 1;   // 1-16
    ComparisonFunc comparisonFunc = ComparisonFunc::Never;
    float borderColor[4] = {0, 0, 0, 0};
    float minLod = -3.402823466e+38f;
    float maxLod = 3.402823466e+38f;
};

// Query kinds, numbered as the device numbers them (timestamps are 2 and 3).
enum class QueryKind : std::uint32_t {
    Event = 0, Occlusion = 1, Timestamp = 2, TimestampDisjoint = 3, PipelineStatistics = 4,
};

// GetData flag: answer from what has been submitted, submit nothing.
constexpr std::uint32_t kGetDataDoNotFlush = 0x1;

// The data of the query kinds: Event a 32-bit true, Occlusion and Timestamp
// one 64-bit count, and these two.
struct TimestampDisjointData {
    std::uint64_t frequency = 0;   // timestamp ticks a second
    std::uint32_t disjoint = 0;    // true when the ticks were unreliable
    std::uint32_t padding = 0;
};
struct PipelineStatisticsData {
    std::uint64_t iaVertices = 0;
    std::uint64_t iaPrimitives = 0;
    std::uint64_t vsInvocations = 0;
    std::uint64_t gsInvocations = 0;
    std::uint64_t gsPrimitives = 0;
    std::uint64_t cInvocations = 0;   // primitives sent to the rasterizer
    std::uint64_t cPrimitives = 0;    // primitives it drew
    std::uint64_t psInvocations = 0;
    std::uint64_t hsInvocations = 0;
    std::uint64_t dsInvocations = 0;
    std::uint64_t csInvocations = 0;
};
inline std::uint32_t QueryDataSize(QueryKind kind)
{
    switch (kind) {
    case QueryKind::Event: return 4;
    case QueryKind::Occlusion:
    case QueryKind::Timestamp: return 8;
    case QueryKind::TimestampDisjoint: return sizeof(TimestampDisjointData);
    case QueryKind::PipelineStatistics: return sizeof(PipelineStatisticsData);
    }
    return 0;
}

// Primitive topologies, numbered as the device numbers them; patch lists of
// 1-32 control points are PatchList1 + (points - 1).
enum class PrimitiveTopology : std::uint32_t {
    Undefined = 0, PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5,
    PatchList1 = 33, PatchList32 = 64,
};
inline PrimitiveTopology PatchList(std::uint32_t controlPoints)
{
    return static_cast<PrimitiveTopology>(static_cast<std::uint32_t>(PrimitiveTopology::PatchList1) + controlPoints - 1);
}

// One element of an input layout: where a vertex program input comes from.
constexpr std::uint32_t kAppendAlignedElement = 0xFFFFFFFFu;
constexpr std::uint32_t kVertexBufferSlots = 16;
struct InputElementDesc {
    const char* semanticName = "";
    std::uint32_t semanticIndex = 0;
    Format format = Format::Unknown;
    std::uint32_t inputSlot = 0;
    std::uint32_t alignedByteOffset = kAppendAlignedElement;
    bool perInstance = false;
    std::uint32_t instanceStepRate = 0;
};

enum class BlendFactor : std::uint32_t {
    Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DestAlpha = 7,
    InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11, Factor = 14, InvFactor = 15,
    Src1Color = 16, InvSrc1Color = 17, Src1Alpha = 18, InvSrc1Alpha = 19,
};
enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

constexpr std::uint32_t kRenderTargetSlots = 8;
struct RenderTargetBlendDesc {
    bool blendEnable = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dest = BlendFactor::Zero;
    BlendOp op = BlendOp::Add;
    BlendFactor srcAlpha = BlendFactor::One;
    BlendFactor destAlpha = BlendFactor::Zero;
    BlendOp opAlpha = BlendOp::Add;
    std::uint8_t writeMask = 0xF;
};
struct BlendDesc {
    bool alphaToCoverage = false;
    bool independentBlend = false;   // false: every target follows targets[0]
    RenderTargetBlendDesc targets[kRenderTargetSlots];
};

enum class StencilOp : std::uint32_t { Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8 };
struct StencilFaceDesc {
    StencilOp failOp = StencilOp::Keep;
    StencilOp depthFailOp = StencilOp::Keep;
    StencilOp passOp = StencilOp::Keep;
    ComparisonFunc func = ComparisonFunc::Always;
};
struct DepthStencilDesc {
    bool depthEnable = true;
    bool depthWrite = true;
    ComparisonFunc depthFunc = ComparisonFunc::Less;
    bool stencilEnable = false;
    std::uint8_t stencilReadMask = 0xFF;
    std::uint8_t stencilWriteMask = 0xFF;
    StencilFaceDesc front;
    StencilFaceDesc back;
};

enum class FillMode : std::uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : std::uint32_t { None = 1, Front = 2, Back = 3 };
struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    std::int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

constexpr std::uint32_t kViewportSlots = 16;
struct Viewport {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, minDepth = 0.0f, maxDepth = 1.0f;
};
struct ScissorRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace host::gpu
