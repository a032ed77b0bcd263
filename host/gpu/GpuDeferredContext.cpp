#include "host/gpu/GpuDeferredContext.h"

#include "host/gpu/GpuFormats.h"
#include "host/gpu/GpuPipeline.h"

#include <cstring>
#include <functional>
#include <map>

namespace host::gpu {

namespace {

using Step = std::function<Result(IGpuContext*)>;

class CDeferredCommandList final : public CGpuCommandList {
public:
    CDeferredCommandList(IGpuDevice* device, std::vector<Step> steps)
        : m_device(GpuRef<IGpuDevice>::Share(device)), m_steps(std::move(steps))
    {
    }
    Result Replay(IGpuContext* context) const override
    {
        Result first = Result::Ok;
        for (const Step& step : m_steps) {
            const Result r = step(context);
            if (Failed(r) && Succeeded(first)) first = r;
        }
        return first;
    }
    std::size_t CallCount() const override { return m_steps.size(); }

private:
    GpuRef<IGpuDevice> m_device;
    std::vector<Step> m_steps;
};

// Bytes a caller's rows of a box of a texture subresource take.
std::size_t TextureBytes(const CGpuTexture* texture, const Box& box, std::uint32_t rowPitch, std::uint32_t depthPitch)
{
    const FormatInfo* info = FindFormat(texture->Desc().format);
    if (!info) return 0;
    const std::uint32_t block = IsCompressed(texture->Desc().format) ? 4 : 1;
    const std::size_t rowBytes = std::size_t((box.right - box.left + block - 1) / block) * info->bytesPerBlock;
    const std::size_t rows = (box.bottom - box.top + block - 1) / block;
    const std::size_t depth = box.back - box.front;
    if (rows == 0 || depth == 0) return 0;
    return std::size_t(depthPitch) * (depth - 1) + std::size_t(rowPitch) * (rows - 1) + rowBytes;
}

class CDeferredContext final : public CGpuDeferredContext, public CGpuContextBase {
public:
    explicit CDeferredContext(IGpuDevice* device) : m_device(GpuRef<IGpuDevice>::Share(device)) {}

    IGpuContext* Context() override { return this; }
    GpuContextType Type() const override { return GpuContextType::Deferred; }

    // Discard maps of dynamic resources hand out packed rows that Unmap
    // records; the replay maps the resource on the context it runs on and
    // copies them row by row into that map's pitches.
    Result Map(CGpuResource* resource, std::uint32_t subresource, MapType type, std::uint32_t,
               MappedSubresource* mapped) override
    {
        *mapped = {};
        if (!resource || type != MapType::WriteDiscard || m_maps.count({resource, subresource}))
            return Result::InvalidArg;
        PendingMap map;
        if (resource->Dimension() == ResourceDimension::Buffer) {
            const auto* buffer = static_cast<const CGpuBuffer*>(resource);
            if (buffer->Desc().usage != Usage::Dynamic || subresource != 0) return Result::InvalidArg;
            map.rowBytes = buffer->Desc().byteWidth;
        } else {
            const auto* t = static_cast<const CGpuTexture*>(resource);
            const FormatInfo* info = FindFormat(t->Desc().format);
            if (t->Desc().usage != Usage::Dynamic || subresource >= t->SubresourceCount() || !info)
                return Result::InvalidArg;
            const std::uint32_t mip = subresource % t->Desc().mipLevels;
            const std::uint32_t block = IsCompressed(t->Desc().format) ? 4 : 1;
            map.rowBytes = (t->MipWidth(mip) + block - 1) / block * info->bytesPerBlock;
            map.rows = (t->MipHeight(mip) + block - 1) / block;
            map.slices = t->MipDepth(mip);
        }
        map.bytes.assign(std::size_t(map.rowBytes) * map.rows * map.slices, 0);
        PendingMap& kept = m_maps[{resource, subresource}] = std::move(map);
        mapped->data = kept.bytes.data();
        mapped->rowPitch = kept.rowBytes;
        mapped->depthPitch = kept.rowBytes * kept.rows;
        return Result::Ok;
    }
    Result Unmap(CGpuResource* resource, std::uint32_t subresource) override
    {
        const auto found = m_maps.find({resource, subresource});
        if (found == m_maps.end()) return Result::InvalidArg;
        auto map = std::make_shared<PendingMap>(std::move(found->second));
        m_maps.erase(found);
        auto ref = GpuRef<CGpuResource>::Share(resource);
        Record([ref, map, subresource](IGpuContext* c) {
            MappedSubresource mapped;
            if (const Result r = c->Map(ref.Get(), subresource, MapType::WriteDiscard, 0, &mapped); Failed(r))
                return r;
            const std::uint8_t* from = map->bytes.data();
            for (std::uint32_t z = 0; z < map->slices; ++z)
                for (std::uint32_t y = 0; y < map->rows; ++y, from += map->rowBytes)
                    std::memcpy(static_cast<std::uint8_t*>(mapped.data) + std::size_t(z) * mapped.depthPitch +
                                    std::size_t(y) * mapped.rowPitch,
                                from, map->rowBytes);
            return c->Unmap(ref.Get(), subresource);
        });
        return Result::Ok;
    }
    Result CopyResource(CGpuResource* destination, CGpuResource* source) override
    {
        auto d = GpuRef<CGpuResource>::Share(destination);
        auto s = GpuRef<CGpuResource>::Share(source);
        return Record([d, s](IGpuContext* c) { return c->CopyResource(d.Get(), s.Get()); });
    }
    Result CopySubresourceRegion(CGpuResource* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                                 std::uint32_t y, std::uint32_t z, CGpuResource* source,
                                 std::uint32_t sourceSubresource, const Box* box) override
    {
        auto d = GpuRef<CGpuResource>::Share(destination);
        auto s = GpuRef<CGpuResource>::Share(source);
        const bool hasBox = box != nullptr;
        const Box copy = box ? *box : Box{};
        return Record([=](IGpuContext* c) {
            return c->CopySubresourceRegion(d.Get(), destinationSubresource, x, y, z, s.Get(), sourceSubresource,
                                            hasBox ? &copy : nullptr);
        });
    }
    Result UpdateSubresource(CGpuResource* destination, std::uint32_t subresource, const Box* box, const void* data,
                             std::uint32_t rowPitch, std::uint32_t depthPitch) override
    {
        if (!destination || !data) return Result::InvalidArg;
        std::size_t size = 0;
        if (destination->Dimension() == ResourceDimension::Buffer) {
            const std::uint32_t width = static_cast<CGpuBuffer*>(destination)->Desc().byteWidth;
            size = box ? (box->right > box->left ? box->right - box->left : 0) : width;
        } else {
            auto* t = static_cast<CGpuTexture*>(destination);
            if (subresource >= t->SubresourceCount()) return Result::InvalidArg;
            const std::uint32_t mip = subresource % t->Desc().mipLevels;
            const Box whole{0, 0, 0, t->MipWidth(mip), t->MipHeight(mip), t->MipDepth(mip)};
            size = TextureBytes(t, box ? *box : whole, rowPitch, depthPitch);
        }
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<const std::uint8_t*>(data),
                                                                 static_cast<const std::uint8_t*>(data) + size);
        auto d = GpuRef<CGpuResource>::Share(destination);
        const bool hasBox = box != nullptr;
        const Box region = box ? *box : Box{};
        return Record([=](IGpuContext* c) {
            return c->UpdateSubresource(d.Get(), subresource, hasBox ? &region : nullptr, bytes->data(), rowPitch,
                                        depthPitch);
        });
    }
    Result ResolveSubresource(CGpuResource* destination, std::uint32_t destinationSubresource, CGpuResource* source,
                              std::uint32_t sourceSubresource, Format format) override
    {
        auto d = GpuRef<CGpuResource>::Share(destination);
        auto s = GpuRef<CGpuResource>::Share(source);
        return Record([=](IGpuContext* c) {
            return c->ResolveSubresource(d.Get(), destinationSubresource, s.Get(), sourceSubresource, format);
        });
    }
    Result ClearRenderTargetView(CGpuView* view, const float color[4]) override
    {
        auto v = GpuRef<CGpuView>::Share(view);
        const std::array<float, 4> value{color[0], color[1], color[2], color[3]};
        return Record([v, value](IGpuContext* c) { return c->ClearRenderTargetView(v.Get(), value.data()); });
    }
    Result ClearDepthStencilView(CGpuView* view, std::uint32_t clearFlags, float depth, std::uint8_t stencil) override
    {
        auto v = GpuRef<CGpuView>::Share(view);
        return Record([=](IGpuContext* c) { return c->ClearDepthStencilView(v.Get(), clearFlags, depth, stencil); });
    }
    Result ClearUnorderedAccessViewUint(CGpuView* view, const std::uint32_t values[4]) override
    {
        auto v = GpuRef<CGpuView>::Share(view);
        const std::array<std::uint32_t, 4> value{values[0], values[1], values[2], values[3]};
        return Record([v, value](IGpuContext* c) { return c->ClearUnorderedAccessViewUint(v.Get(), value.data()); });
    }
    Result ClearUnorderedAccessViewFloat(CGpuView* view, const float values[4]) override
    {
        auto v = GpuRef<CGpuView>::Share(view);
        const std::array<float, 4> value{values[0], values[1], values[2], values[3]};
        return Record([v, value](IGpuContext* c) { return c->ClearUnorderedAccessViewFloat(v.Get(), value.data()); });
    }
    Result Flush() override { return Result::Ok; }

    Result Draw(std::uint32_t vertexCount, std::uint32_t firstVertex) override
    {
        return RecordWithState([=](IGpuContext* c) { return c->Draw(vertexCount, firstVertex); });
    }
    Result DrawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) override
    {
        return RecordWithState([=](IGpuContext* c) { return c->DrawIndexed(indexCount, firstIndex, baseVertex); });
    }
    Result DrawInstanced(std::uint32_t vertexCount, std::uint32_t instanceCount, std::uint32_t firstVertex,
                         std::uint32_t firstInstance) override
    {
        return RecordWithState([=](IGpuContext* c) {
            return c->DrawInstanced(vertexCount, instanceCount, firstVertex, firstInstance);
        });
    }
    Result DrawIndexedInstanced(std::uint32_t indexCount, std::uint32_t instanceCount, std::uint32_t firstIndex,
                                std::int32_t baseVertex, std::uint32_t firstInstance) override
    {
        return RecordWithState([=](IGpuContext* c) {
            return c->DrawIndexedInstanced(indexCount, instanceCount, firstIndex, baseVertex, firstInstance);
        });
    }
    Result DrawInstancedIndirect(CGpuBuffer* arguments, std::uint32_t offset) override
    {
        if (Failed(CheckIndirectArguments(arguments, offset, false))) return Result::InvalidArg;
        auto a = GpuRef<CGpuBuffer>::Share(arguments);
        return RecordWithState([a, offset](IGpuContext* c) { return c->DrawInstancedIndirect(a.Get(), offset); });
    }
    Result DrawIndexedInstancedIndirect(CGpuBuffer* arguments, std::uint32_t offset) override
    {
        if (Failed(CheckIndirectArguments(arguments, offset, true))) return Result::InvalidArg;
        auto a = GpuRef<CGpuBuffer>::Share(arguments);
        return RecordWithState(
            [a, offset](IGpuContext* c) { return c->DrawIndexedInstancedIndirect(a.Get(), offset); });
    }
    Result DrawAuto() override
    {
        return RecordWithState([](IGpuContext* c) { return c->DrawAuto(); });
    }
    Result Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) override
    {
        return RecordWithState([=](IGpuContext* c) { return c->Dispatch(x, y, z); }, false);
    }

    void Annotate(AnnotationKind kind, const char* name) override
    {
        const std::string text = name ? name : "";
        if (kind == AnnotationKind::Begin) Record([text](IGpuContext* c) { c->BeginEvent(text.c_str()); return Result::Ok; });
        else if (kind == AnnotationKind::End) Record([](IGpuContext* c) { c->EndEvent(); return Result::Ok; });
        else Record([text](IGpuContext* c) { c->SetMarker(text.c_str()); return Result::Ok; });
    }

    Result Begin(CGpuQuery* query) override
    {
        if (!query || !query->HasBegin()) return Result::InvalidArg;
        auto q = GpuRef<CGpuQuery>::Share(query);
        return Record([q](IGpuContext* c) { return c->Begin(q.Get()); });
    }
    Result End(CGpuQuery* query) override
    {
        if (!query) return Result::InvalidArg;
        auto q = GpuRef<CGpuQuery>::Share(query);
        return Record([q](IGpuContext* c) { return c->End(q.Get()); });
    }
    Result GetData(CGpuQuery*, void*, std::uint32_t, std::uint32_t) override { return Result::InvalidArg; }

    Result FinishCommandList(bool restoreState, GpuRef<CGpuCommandList>* list) override
    {
        *list = nullptr;
        if (!m_maps.empty()) return Result::InvalidArg;  // a map still open
        *list = GpuRef<CGpuCommandList>::Adopt(new CDeferredCommandList(m_device.Get(), std::move(m_steps)));
        m_steps.clear();
        // The next list starts from the default state: recorded again in
        // full before its first draw.
        m_nRecordedState = ~0ull;
        if (!restoreState) ClearState();
        return Result::Ok;
    }
    Result ExecuteCommandList(CGpuCommandList* list, bool restoreState) override
    {
        if (!list) return Result::InvalidArg;
        auto l = GpuRef<CGpuCommandList>::Share(list);
        Record([l, restoreState](IGpuContext* c) { return c->ExecuteCommandList(l.Get(), restoreState); });
        // The target's state after the nested list is its own again, or the
        // defaults; the next draw records the state afresh either way.
        if (!restoreState) ClearState();
        m_nRecordedState = ~0ull;
        return Result::Ok;
    }

private:
    Result Record(Step step)
    {
        m_steps.push_back(std::move(step));
        return Result::Ok;
    }
    // A draw or dispatch after the state it needs. A draw that streams out
    // leaves its targets to be appended to, in the state recorded next too.
    Result RecordWithState(Step step, bool draw = true)
    {
        const auto guard = Protect();
        if (m_nRecordedState != m_bindings.stateVersion) {
            PipelineBindings snapshot = m_bindings;
            m_steps.push_back([snapshot = std::move(snapshot)](IGpuContext* c) {
                auto* target = dynamic_cast<CGpuContextBase*>(c);
                if (!target) return Result::InvalidArg;
                target->AdoptBindings(snapshot);
                return Result::Ok;
            });
            m_nRecordedState = m_bindings.stateVersion;
        }
        if (draw) StreamOutputWritten();
        return Record(std::move(step));
    }

    GpuRef<IGpuDevice> m_device;
    std::vector<Step> m_steps;
    std::uint64_t m_nRecordedState = ~0ull;
    struct PendingMap {
        std::vector<std::uint8_t> bytes;   // packed rows, slice after slice
        std::uint32_t rowBytes = 0;
        std::uint32_t rows = 1;
        std::uint32_t slices = 1;
    };
    std::map<std::pair<CGpuResource*, std::uint32_t>, PendingMap> m_maps;
};

}  // namespace

Result CreateDeferredGpuContext(IGpuDevice* device, GpuRef<CGpuDeferredContext>* context)
{
    *context = GpuRef<CGpuDeferredContext>::Adopt(new CDeferredContext(device));
    return Result::Ok;
}

}  // namespace host::gpu
