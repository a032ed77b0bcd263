// The call rules shared by the GPU layer's back-ends.
#include "host/gpu/GpuRules.h"

#include "host/gpu/GpuFormats.h"

#include <algorithm>

namespace host::gpu {
namespace {

const CGpuBuffer* AsBuffer(const CGpuResource* r)
{
    return r && r->Dimension() == ResourceDimension::Buffer ? static_cast<const CGpuBuffer*>(r) : nullptr;
}

const CGpuTexture* AsTexture(const CGpuResource* r)
{
    return r && r->Dimension() != ResourceDimension::Buffer ? static_cast<const CGpuTexture*>(r) : nullptr;
}

bool IsCube(const TextureDesc& desc) { return (desc.miscFlags & kMiscTextureCube) != 0; }

// The depth formats a typeless family can hold, for resources bound as depth.
bool FamilyHasDepth(Format format)
{
    switch (format) {
    case Format::R24G8_Typeless:
    case Format::R32G8X24_Typeless:
    case Format::R32_Typeless:
    case Format::R16_Typeless:
        return true;
    default:
        return IsDepthFormat(format);
    }
}

bool CheckUsageAccess(Usage usage, std::uint32_t bindFlags, std::uint32_t cpuAccess, bool hasData)
{
    switch (usage) {
    case Usage::Default:
        return cpuAccess == 0;
    case Usage::Immutable:
        return cpuAccess == 0 && hasData && !(bindFlags & (kBindUnorderedAccess | kBindRenderTarget |
                                                           kBindDepthStencil | kBindStreamOutput));
    case Usage::Dynamic:
        return cpuAccess == kCpuAccessWrite && !(bindFlags & (kBindUnorderedAccess | kBindRenderTarget |
                                                              kBindDepthStencil | kBindStreamOutput));
    case Usage::Staging:
        return bindFlags == 0 && cpuAccess != 0 && (cpuAccess & ~(kCpuAccessRead | kCpuAccessWrite)) == 0;
    }
    return false;
}

bool BoxInside(const Box& box, std::uint32_t width, std::uint32_t height, std::uint32_t depth)
{
    return box.left <= box.right && box.top <= box.bottom && box.front <= box.back && box.right <= width &&
           box.bottom <= height && box.back <= depth;
}

bool BoxEmpty(const Box& box) { return box.left >= box.right || box.top >= box.bottom || box.front >= box.back; }

// Compressed formats copy whole blocks: an edge is on a block line or on the
// edge of the mip.
bool BlockAligned(Format format, std::uint32_t value, std::uint32_t edge)
{
    const std::uint32_t block = BlockWidth(format);
    return value % block == 0 || value == edge;
}

}  // namespace

Usage ResourceUsage(const CGpuResource* resource)
{
    if (const CGpuBuffer* b = AsBuffer(resource)) return b->Desc().usage;
    if (const CGpuTexture* t = AsTexture(resource)) return t->Desc().usage;
    return Usage::Default;
}

std::uint32_t ResourceBindFlags(const CGpuResource* resource)
{
    if (const CGpuBuffer* b = AsBuffer(resource)) return b->Desc().bindFlags;
    if (const CGpuTexture* t = AsTexture(resource)) return t->Desc().bindFlags;
    return 0;
}

std::uint32_t ResourceCpuAccess(const CGpuResource* resource)
{
    if (const CGpuBuffer* b = AsBuffer(resource)) return b->Desc().cpuAccessFlags;
    if (const CGpuTexture* t = AsTexture(resource)) return t->Desc().cpuAccessFlags;
    return 0;
}

std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth)
{
    std::uint32_t size = std::max({width, height, depth, 1u});
    std::uint32_t count = 1;
    while (size > 1) {
        size >>= 1;
        ++count;
    }
    return count;
}

Result CheckBufferDesc(const BufferDesc& desc, const SubresourceData* initialData)
{
    const bool hasData = initialData && initialData->data;
    if (desc.byteWidth == 0) return Result::InvalidArg;
    if (!CheckUsageAccess(desc.usage, desc.bindFlags, desc.cpuAccessFlags, hasData)) return Result::InvalidArg;
    if ((desc.bindFlags & kBindConstantBuffer) && desc.byteWidth % 16 != 0) return Result::InvalidArg;
    if ((desc.bindFlags & (kBindRenderTarget | kBindDepthStencil))) return Result::InvalidArg;
    if (desc.miscFlags & kMiscBufferStructured) {
        if (desc.structureStride == 0 || desc.byteWidth % desc.structureStride != 0) return Result::InvalidArg;
        if (desc.miscFlags & kMiscAllowRawViews) return Result::InvalidArg;
    }
    if ((desc.miscFlags & kMiscTextureCube)) return Result::InvalidArg;
    return Result::Ok;
}

Result CheckTextureDesc(TextureDesc* desc, const SubresourceData* initialData,
                        bool (*sampleCountSupported)(void* context, Format format, std::uint32_t samples),
                        void* context)
{
    const FormatInfo* info = FindFormat(desc->format);
    if (!info || (info->flags & (kFormatBufferOnly | kFormatDepthRead | kFormatStencilRead))) {
        return Result::InvalidArg;
    }
    if (desc->width == 0 || desc->height == 0 || desc->depth == 0 || desc->arraySize == 0) return Result::InvalidArg;
    if (desc->width > 16384 || desc->height > 16384 || desc->depth > 2048 || desc->arraySize > 2048) {
        return Result::InvalidArg;
    }
    const bool is3D = desc->dimension == ResourceDimension::Texture3D;
    if (!is3D && desc->dimension != ResourceDimension::Texture2D) return Result::InvalidArg;
    if (is3D ? desc->arraySize != 1 || IsCube(*desc) : desc->depth != 1) return Result::InvalidArg;
    const std::uint32_t fullMips = FullMipCount(desc->width, desc->height, is3D ? desc->depth : 1);
    if (desc->mipLevels == 0) desc->mipLevels = fullMips;
    if (desc->mipLevels > fullMips) return Result::InvalidArg;
    if (IsCube(*desc) && (desc->arraySize % 6 != 0 || desc->width != desc->height)) return Result::InvalidArg;
    if ((info->flags & kFormatCompressed) && (desc->width % 4 != 0 || desc->height % 4 != 0)) {
        return Result::InvalidArg;
    }
    const bool hasData = initialData && initialData->data;
    if (!CheckUsageAccess(desc->usage, desc->bindFlags, desc->cpuAccessFlags, hasData)) return Result::InvalidArg;
    if (desc->bindFlags & (kBindVertexBuffer | kBindIndexBuffer | kBindConstantBuffer | kBindStreamOutput)) {
        return Result::InvalidArg;
    }
    if (desc->bindFlags & kBindDepthStencil) {
        if (!FamilyHasDepth(desc->format) || is3D || (desc->bindFlags & (kBindRenderTarget | kBindUnorderedAccess))) {
            return Result::InvalidArg;
        }
    } else if (IsDepthFormat(desc->format) && desc->bindFlags != 0) {
        // A depth format binds only as a depth target (staging copies of it
        // have no bind flags).
        return Result::InvalidArg;
    }
    if ((desc->bindFlags & kBindRenderTarget) && (info->flags & (kFormatCompressed | kFormatNoRenderTarget))) {
        return Result::InvalidArg;
    }
    if ((desc->bindFlags & kBindUnorderedAccess) && (info->flags & kFormatCompressed)) return Result::InvalidArg;
    if (desc->sampleCount == 0 || (desc->sampleCount & (desc->sampleCount - 1)) != 0 || desc->sampleCount > 32) {
        return Result::InvalidArg;
    }
    if (desc->sampleCount > 1) {
        if (is3D || desc->mipLevels != 1 || desc->usage != Usage::Default || IsCube(*desc) || hasData ||
            !(desc->bindFlags & (kBindRenderTarget | kBindDepthStencil)) ||
            (desc->bindFlags & kBindUnorderedAccess)) {
            return Result::InvalidArg;
        }
        if (!sampleCountSupported || !sampleCountSupported(context, desc->format, desc->sampleCount)) {
            return Result::InvalidArg;
        }
    } else if (desc->sampleQuality != 0) {
        return Result::InvalidArg;
    }
    return Result::Ok;
}

ViewRange TextureViewRange(const CGpuTexture*, const ViewDesc& view)
{
    ViewRange range;
    switch (view.dimension) {
    case ViewDimension::Texture2D:
    case ViewDimension::Texture2DMS:
        range.firstSlice = 0;
        range.sliceCount = 1;
        break;
    case ViewDimension::Texture2DArray:
    case ViewDimension::Texture2DMSArray:
        range.firstSlice = view.firstArraySlice;
        range.sliceCount = view.arraySize;
        break;
    case ViewDimension::TextureCube:
        range.firstSlice = 0;
        range.sliceCount = 6;
        break;
    case ViewDimension::TextureCubeArray:
        range.firstSlice = view.firstArraySlice;
        range.sliceCount = view.arraySize * 6;
        break;
    case ViewDimension::Texture3D:
        range.firstSlice = 0;
        range.sliceCount = 1;
        break;
    default:
        break;
    }
    return range;
}

Result ResolveViewDesc(ViewKind kind, CGpuResource* resource, const ViewDesc* desc, ViewDesc* out)
{
    if (!resource) return Result::InvalidArg;
    const std::uint32_t bind = ResourceBindFlags(resource);
    const std::uint32_t needed = kind == ViewKind::ShaderResource   ? kBindShaderResource
                                 : kind == ViewKind::RenderTarget   ? kBindRenderTarget
                                 : kind == ViewKind::DepthStencil   ? kBindDepthStencil
                                                                    : kBindUnorderedAccess;
    if (!(bind & needed)) return Result::InvalidArg;

    if (const CGpuBuffer* buffer = AsBuffer(resource)) {
        const BufferDesc& b = buffer->Desc();
        if (kind != ViewKind::ShaderResource && kind != ViewKind::UnorderedAccess) return Result::InvalidArg;
        ViewDesc v;
        if (desc) {
            v = *desc;
        } else if (b.miscFlags & kMiscBufferStructured) {
            v.dimension = ViewDimension::Buffer;
            v.elementCount = b.byteWidth / b.structureStride;
        } else if (b.miscFlags & kMiscAllowRawViews) {
            v.format = Format::R32_Typeless;
            v.dimension = kind == ViewKind::ShaderResource ? ViewDimension::BufferEx : ViewDimension::Buffer;
            v.flags = kViewRawBuffer;
            v.elementCount = b.byteWidth / 4;
        } else {
            return Result::InvalidArg;   // a typed buffer view needs its format
        }
        if (v.dimension != ViewDimension::Buffer &&
            !(v.dimension == ViewDimension::BufferEx && kind == ViewKind::ShaderResource)) {
            return Result::InvalidArg;
        }
        std::uint64_t elementSize;
        if (v.flags & kViewRawBuffer) {
            if (!(b.miscFlags & kMiscAllowRawViews) || v.format != Format::R32_Typeless) return Result::InvalidArg;
            if (kind == ViewKind::ShaderResource && v.dimension != ViewDimension::BufferEx) return Result::InvalidArg;
            elementSize = 4;
        } else if (b.miscFlags & kMiscBufferStructured) {
            if (v.format != Format::Unknown) return Result::InvalidArg;
            elementSize = b.structureStride;
        } else {
            if (v.flags != 0 || (b.miscFlags & kMiscAllowRawViews)) return Result::InvalidArg;
            const FormatInfo* info = FindFormat(v.format);
            if (!info || (info->flags & (kFormatTypeless | kFormatDepth | kFormatCompressed | kFormatDepthRead |
                                         kFormatStencilRead | kFormatSrgb))) {
                return Result::InvalidArg;
            }
            elementSize = info->bytesPerBlock;
        }
        if (v.elementCount == 0 ||
            (static_cast<std::uint64_t>(v.firstElement) + v.elementCount) * elementSize > b.byteWidth) {
            return Result::InvalidArg;
        }
        *out = v;
        return Result::Ok;
    }

    const CGpuTexture* texture = AsTexture(resource);
    const TextureDesc& t = texture->Desc();
    const bool is3D = t.dimension == ResourceDimension::Texture3D;
    const bool multisampled = t.sampleCount > 1;
    const bool cube = IsCube(t);
    ViewDesc v;
    if (desc) {
        v = *desc;
        if (v.format == Format::Unknown) v.format = t.format;
    } else {
        v.format = t.format;
        if (is3D) {
            v.dimension = ViewDimension::Texture3D;
        } else if (kind == ViewKind::ShaderResource && cube) {
            v.dimension = t.arraySize > 6 ? ViewDimension::TextureCubeArray : ViewDimension::TextureCube;
            v.arraySize = t.arraySize / 6;
        } else if (t.arraySize > 1) {
            v.dimension = multisampled ? ViewDimension::Texture2DMSArray : ViewDimension::Texture2DArray;
            v.arraySize = t.arraySize;
        } else {
            v.dimension = multisampled ? ViewDimension::Texture2DMS : ViewDimension::Texture2D;
        }
        v.mipLevels = ~0u;
    }

    // The format: a member of the resource's family, fit for the kind of view.
    const FormatInfo* info = FindFormat(v.format);
    if (!info || !IsViewFormatCompatible(t.format, v.format)) return Result::InvalidArg;
    switch (kind) {
    case ViewKind::ShaderResource:
        if (info->flags & kFormatDepth) return Result::InvalidArg;   // depth is read through R24_X8 and the like
        break;
    case ViewKind::RenderTarget:
        if (info->flags & (kFormatDepth | kFormatDepthRead | kFormatStencilRead | kFormatCompressed |
                           kFormatNoRenderTarget)) {
            return Result::InvalidArg;
        }
        break;
    case ViewKind::DepthStencil:
        if (!(info->flags & kFormatDepth)) return Result::InvalidArg;
        break;
    case ViewKind::UnorderedAccess:
        if (info->flags & (kFormatDepth | kFormatDepthRead | kFormatStencilRead | kFormatCompressed | kFormatSrgb)) {
            return Result::InvalidArg;
        }
        break;
    }

    // The dimension must fit the resource.
    switch (v.dimension) {
    case ViewDimension::Texture2D:
    case ViewDimension::Texture2DArray:
        if (is3D || multisampled) return Result::InvalidArg;
        break;
    case ViewDimension::Texture2DMS:
    case ViewDimension::Texture2DMSArray:
        if (is3D || !multisampled || kind == ViewKind::UnorderedAccess) return Result::InvalidArg;
        // A multisampled texture has one mip: a target of any other is refused.
        if (v.mipSlice != 0) return Result::InvalidArg;
        break;
    case ViewDimension::TextureCube:
    case ViewDimension::TextureCubeArray:
        if (!cube || kind != ViewKind::ShaderResource) return Result::InvalidArg;
        break;
    case ViewDimension::Texture3D:
        if (!is3D || kind == ViewKind::DepthStencil) return Result::InvalidArg;
        break;
    default:
        return Result::InvalidArg;
    }

    // Mips.
    if (kind == ViewKind::ShaderResource) {
        if (v.dimension == ViewDimension::Texture2DMS || v.dimension == ViewDimension::Texture2DMSArray) {
            v.mostDetailedMip = 0;
            v.mipLevels = 1;
        }
        if (v.mostDetailedMip >= t.mipLevels) return Result::InvalidArg;
        if (v.mipLevels == ~0u) v.mipLevels = t.mipLevels - v.mostDetailedMip;
        if (v.mipLevels == 0 || v.mostDetailedMip + v.mipLevels > t.mipLevels) return Result::InvalidArg;
    } else if (v.mipSlice >= t.mipLevels) {
        return Result::InvalidArg;
    }

    // Slices.
    switch (v.dimension) {
    case ViewDimension::Texture2D:
    case ViewDimension::Texture2DMS:
        v.firstArraySlice = 0;
        v.arraySize = 1;
        break;
    case ViewDimension::Texture2DArray:
    case ViewDimension::Texture2DMSArray:
        if (v.arraySize == 0 || v.firstArraySlice + v.arraySize > t.arraySize) return Result::InvalidArg;
        break;
    case ViewDimension::TextureCube:
        v.firstArraySlice = 0;
        v.arraySize = 1;
        break;
    case ViewDimension::TextureCubeArray:
        if (v.arraySize == 0 || v.firstArraySlice + v.arraySize * 6 > t.arraySize) return Result::InvalidArg;
        break;
    case ViewDimension::Texture3D:
        if (kind != ViewKind::ShaderResource) {
            const std::uint32_t depth = texture->MipDepth(v.mipSlice);
            if (v.wSize == ~0u) v.wSize = depth - std::min(depth, v.firstWSlice);
            if (v.wSize == 0 || v.firstWSlice + v.wSize > depth) return Result::InvalidArg;
        }
        break;
    default:
        break;
    }
    *out = v;
    return Result::Ok;
}

Result CheckMap(CGpuResource* resource, std::uint32_t subresource, MapType type)
{
    if (!resource) return Result::InvalidArg;
    const CGpuTexture* texture = AsTexture(resource);
    if (texture ? subresource >= texture->SubresourceCount() : subresource != 0) return Result::InvalidArg;
    const std::uint32_t access = ResourceCpuAccess(resource);
    switch (ResourceUsage(resource)) {
    case Usage::Staging:
        switch (type) {
        case MapType::Read: return access & kCpuAccessRead ? Result::Ok : Result::InvalidArg;
        case MapType::Write: return access & kCpuAccessWrite ? Result::Ok : Result::InvalidArg;
        case MapType::ReadWrite:
            return (access & kCpuAccessRead) && (access & kCpuAccessWrite) ? Result::Ok : Result::InvalidArg;
        default: return Result::InvalidArg;
        }
    case Usage::Dynamic:
        if (type == MapType::WriteDiscard) return Result::Ok;
        if (type == MapType::WriteNoOverwrite && !texture) return Result::Ok;
        return Result::InvalidArg;
    default:
        return Result::InvalidArg;   // default and immutable resources are never mapped
    }
}

Result CheckCopyResource(CGpuResource* destination, CGpuResource* source)
{
    if (!destination || !source || destination == source) return Result::InvalidArg;
    if (destination->Dimension() != source->Dimension()) return Result::InvalidArg;
    if (ResourceUsage(destination) == Usage::Immutable) return Result::InvalidArg;
    if (const CGpuBuffer* d = AsBuffer(destination)) {
        return d->Desc().byteWidth == AsBuffer(source)->Desc().byteWidth ? Result::Ok : Result::InvalidArg;
    }
    const TextureDesc& d = AsTexture(destination)->Desc();
    const TextureDesc& s = AsTexture(source)->Desc();
    if (d.width != s.width || d.height != s.height || d.depth != s.depth || d.mipLevels != s.mipLevels ||
        d.arraySize != s.arraySize || d.sampleCount != s.sampleCount || !AreCopyCompatible(d.format, s.format)) {
        return Result::InvalidArg;
    }
    return Result::Ok;
}

Result CheckCopyRegion(CGpuResource* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                       std::uint32_t y, std::uint32_t z, CGpuResource* source, std::uint32_t sourceSubresource,
                       const Box* box, Box* region)
{
    if (!destination || !source) return Result::InvalidArg;
    if ((destination->Dimension() == ResourceDimension::Buffer) != (source->Dimension() == ResourceDimension::Buffer)) {
        return Result::InvalidArg;
    }
    if (ResourceUsage(destination) == Usage::Immutable) return Result::InvalidArg;
    if (const CGpuBuffer* d = AsBuffer(destination)) {
        const CGpuBuffer* s = AsBuffer(source);
        if (destinationSubresource != 0 || sourceSubresource != 0 || y != 0 || z != 0) return Result::InvalidArg;
        Box b{0, 0, 0, s->Desc().byteWidth, 1, 1};
        if (box) b = *box;
        if (!BoxInside(b, s->Desc().byteWidth, 1, 1)) return Result::InvalidArg;
        if (!BoxEmpty(b) && static_cast<std::uint64_t>(x) + (b.right - b.left) > d->Desc().byteWidth) {
            return Result::InvalidArg;
        }
        if (destination == source && !BoxEmpty(b) && x < b.right && b.left < x + (b.right - b.left)) {
            return Result::InvalidArg;   // overlapping ranges of one buffer
        }
        *region = b;
        return Result::Ok;
    }
    const CGpuTexture* d = AsTexture(destination);
    const CGpuTexture* s = AsTexture(source);
    if (destinationSubresource >= d->SubresourceCount() || sourceSubresource >= s->SubresourceCount()) {
        return Result::InvalidArg;
    }
    if (d->Dimension() != s->Dimension() || !AreCopyCompatible(d->Desc().format, s->Desc().format) ||
        d->Desc().sampleCount != s->Desc().sampleCount) {
        return Result::InvalidArg;
    }
    if (destination == source && destinationSubresource == sourceSubresource) return Result::InvalidArg;
    const std::uint32_t sourceMip = sourceSubresource % s->Desc().mipLevels;
    const std::uint32_t destinationMip = destinationSubresource % d->Desc().mipLevels;
    const std::uint32_t sw = s->MipWidth(sourceMip), sh = s->MipHeight(sourceMip), sd = s->MipDepth(sourceMip);
    const std::uint32_t dw = d->MipWidth(destinationMip), dh = d->MipHeight(destinationMip),
                        dd = d->MipDepth(destinationMip);
    Box b{0, 0, 0, sw, sh, sd};
    if (box) b = *box;
    if (!BoxInside(b, sw, sh, sd)) return Result::InvalidArg;
    if (BoxEmpty(b)) {
        *region = b;
        return Result::Ok;
    }
    const std::uint32_t w = b.right - b.left, h = b.bottom - b.top, depth = b.back - b.front;
    if (static_cast<std::uint64_t>(x) + w > dw || static_cast<std::uint64_t>(y) + h > dh ||
        static_cast<std::uint64_t>(z) + depth > dd) {
        return Result::InvalidArg;
    }
    const Format format = s->Desc().format;
    if (IsCompressed(format)) {
        if (!BlockAligned(format, b.left, sw + 4) || !BlockAligned(format, b.top, sh + 4) ||
            !BlockAligned(format, b.right, sw) || !BlockAligned(format, b.bottom, sh) || x % 4 != 0 || y % 4 != 0) {
            return Result::InvalidArg;
        }
    }
    // Depth-stencil and multisampled resources are copied whole.
    const Format family = FindFormat(format)->family;
    const bool wholeOnly = family == Format::R24G8_Typeless || family == Format::R32G8X24_Typeless ||
                           (FamilyHasDepth(format) && (s->Desc().bindFlags & kBindDepthStencil ||
                                                       d->Desc().bindFlags & kBindDepthStencil));
    if ((wholeOnly || s->Desc().sampleCount > 1) &&
        (b.left != 0 || b.top != 0 || b.right != sw || b.bottom != sh || x != 0 || y != 0 || sw != dw || sh != dh)) {
        return Result::InvalidArg;
    }
    *region = b;
    return Result::Ok;
}

Result CheckUpdate(CGpuResource* destination, std::uint32_t subresource, const Box* box, const void* data,
                   Box* region)
{
    if (!destination || !data) return Result::InvalidArg;
    const Usage usage = ResourceUsage(destination);
    if (usage != Usage::Default) return Result::InvalidArg;
    if (const CGpuBuffer* b = AsBuffer(destination)) {
        if (subresource != 0) return Result::InvalidArg;
        Box r{0, 0, 0, b->Desc().byteWidth, 1, 1};
        if (box) r = *box;
        if (!BoxInside(r, b->Desc().byteWidth, 1, 1)) return Result::InvalidArg;
        // A constant buffer is replaced whole.
        if ((b->Desc().bindFlags & kBindConstantBuffer) && box && (r.left != 0 || r.right != b->Desc().byteWidth)) {
            return Result::InvalidArg;
        }
        *region = r;
        return Result::Ok;
    }
    const CGpuTexture* t = AsTexture(destination);
    if (subresource >= t->SubresourceCount() || t->Desc().sampleCount > 1 ||
        (t->Desc().bindFlags & kBindDepthStencil)) {
        return Result::InvalidArg;
    }
    const std::uint32_t mip = subresource % t->Desc().mipLevels;
    const std::uint32_t w = t->MipWidth(mip), h = t->MipHeight(mip), d = t->MipDepth(mip);
    Box r{0, 0, 0, w, h, d};
    if (box) r = *box;
    if (!BoxInside(r, w, h, d)) return Result::InvalidArg;
    const Format format = t->Desc().format;
    if (IsCompressed(format) && (r.left % 4 || r.top % 4 || !BlockAligned(format, r.right, w) ||
                                 !BlockAligned(format, r.bottom, h))) {
        return Result::InvalidArg;
    }
    *region = r;
    return Result::Ok;
}

Result CheckResolve(CGpuResource* destination, std::uint32_t destinationSubresource, CGpuResource* source,
                    std::uint32_t sourceSubresource, Format format)
{
    const CGpuTexture* d = AsTexture(destination);
    const CGpuTexture* s = AsTexture(source);
    if (!d || !s || d->Dimension() != ResourceDimension::Texture2D || s->Dimension() != ResourceDimension::Texture2D) {
        return Result::InvalidArg;
    }
    if (s->Desc().sampleCount < 2 || d->Desc().sampleCount != 1 || d->Desc().usage != Usage::Default) {
        return Result::InvalidArg;
    }
    if (destinationSubresource >= d->SubresourceCount() || sourceSubresource >= s->SubresourceCount()) {
        return Result::InvalidArg;
    }
    const FormatInfo* info = FindFormat(format);
    if (!info || (info->flags & (kFormatTypeless | kFormatDepth | kFormatCompressed | kFormatDepthRead |
                                 kFormatStencilRead))) {
        return Result::InvalidArg;
    }
    if (info->type == ChannelType::Uint || info->type == ChannelType::Sint) return Result::InvalidArg;
    const auto fits = [format](Format resourceFormat) {
        return resourceFormat == format || IsViewFormatCompatible(resourceFormat, format);
    };
    if (!fits(d->Desc().format) || !fits(s->Desc().format)) return Result::InvalidArg;
    const std::uint32_t dm = destinationSubresource % d->Desc().mipLevels;
    if (d->MipWidth(dm) != s->Desc().width || d->MipHeight(dm) != s->Desc().height) return Result::InvalidArg;
    return Result::Ok;
}

Result CheckClearView(CGpuView* view, ViewKind expected)
{
    return view && view->Kind() == expected ? Result::Ok : Result::InvalidArg;
}

bool IsSwapChainFormat(Format f)
{
    return f == Format::B8G8R8A8_Unorm || f == Format::B8G8R8A8_Unorm_Srgb || f == Format::R8G8B8A8_Unorm ||
           f == Format::R8G8B8A8_Unorm_Srgb;
}

SubresourceLayout LayoutOf(const CGpuTexture* texture, std::uint32_t subresource)
{
    const TextureDesc& d = texture->Desc();
    const std::uint32_t mip = subresource % d.mipLevels;
    SubresourceLayout l;
    l.width = texture->MipWidth(mip);
    l.height = texture->MipHeight(mip);
    l.depth = texture->MipDepth(mip);
    l.rowPitch = RowPitch(d.format, l.width);
    l.rowCount = RowCount(d.format, l.height);
    l.depthPitch = static_cast<std::uint64_t>(l.rowPitch) * l.rowCount;
    l.size = l.depthPitch * l.depth;
    return l;
}

}  // namespace host::gpu
