#pragma once
// A context that records the name of every call made on it (with the stage
// or slot where a call has one) and hands the call on to another context:
// tests of the executor read which GPU calls a sequence of setters made.

#include "host/gpu/GpuDevice.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gfxtest {

class CRecordingGpuContext final : public host::gpu::IGpuContext {
public:
    explicit CRecordingGpuContext(host::gpu::IGpuContext* pInner) : m_pInner(pInner) {}

    // The calls since the last look, and forgets them.
    std::vector<std::string> Take() { return std::exchange(m_calls, {}); }
    const std::vector<std::string>& Calls() const { return m_calls; }
    // The topology of the last SetPrimitiveTopology, and the sampler and
    // view of the last single-slot SetSamplers and SetShaderResources.
    host::gpu::PrimitiveTopology m_eLastTopology = host::gpu::PrimitiveTopology::Undefined;
    host::gpu::CGpuSampler* m_pLastSampler = nullptr;
    host::gpu::CGpuView* m_pLastView = nullptr;
    std::string m_lastEventName;
    // The count of the last Draw or DrawIndexed.
    std::uint32_t m_nLastDrawCount = 0;
    // The buffer, stride and offset of the last single-slot
    // SetVertexBuffers, and the group counts of the last Dispatch.
    host::gpu::CGpuBuffer* m_pLastVertexBuffer = nullptr;
    std::uint32_t m_nLastVertexStride = 0;
    std::uint32_t m_nLastVertexOffset = 0;
    std::uint32_t m_anLastDispatch[3] = {};
    // The buffer of the last SetIndexBuffer.
    host::gpu::CGpuBuffer* m_pLastIndexBuffer = nullptr;
    // When set, GetData answers through this (query, data, size, flags)
    // in place of the inner context: tests script query results with it.
    std::function<host::gpu::Result(host::gpu::CGpuQuery*, void*, std::uint32_t, std::uint32_t)> m_getData;

    using Result = host::gpu::Result;
    Result Map(host::gpu::CGpuResource* r, std::uint32_t s, host::gpu::MapType t, std::uint32_t f,
               host::gpu::MappedSubresource* m) override;
    Result Unmap(host::gpu::CGpuResource* r, std::uint32_t s) override;
    Result CopyResource(host::gpu::CGpuResource* d, host::gpu::CGpuResource* s) override;
    Result CopySubresourceRegion(host::gpu::CGpuResource* d, std::uint32_t ds, std::uint32_t x, std::uint32_t y,
                                 std::uint32_t z, host::gpu::CGpuResource* s, std::uint32_t ss,
                                 const host::gpu::Box* b) override;
    Result UpdateSubresource(host::gpu::CGpuResource* d, std::uint32_t s, const host::gpu::Box* b, const void* p,
                             std::uint32_t rp, std::uint32_t dp) override;
    Result ResolveSubresource(host::gpu::CGpuResource* d, std::uint32_t ds, host::gpu::CGpuResource* s,
                              std::uint32_t ss, host::gpu::Format f) override;
    Result ClearRenderTargetView(host::gpu::CGpuView* v, const float c[4]) override;
    Result ClearDepthStencilView(host::gpu::CGpuView* v, std::uint32_t f, float d, std::uint8_t s) override;
    Result ClearUnorderedAccessViewUint(host::gpu::CGpuView* v, const std::uint32_t c[4]) override;
    Result ClearUnorderedAccessViewFloat(host::gpu::CGpuView* v, const float c[4]) override;
    Result Flush() override;
    Result SetShader(host::gpu::ShaderStage st, host::gpu::CGpuShader* s) override;
    Result SetConstantBuffers(host::gpu::ShaderStage st, std::uint32_t f, std::uint32_t n,
                              host::gpu::CGpuBuffer* const* b) override;
    Result SetShaderResources(host::gpu::ShaderStage st, std::uint32_t f, std::uint32_t n,
                              host::gpu::CGpuView* const* v) override;
    Result SetSamplers(host::gpu::ShaderStage st, std::uint32_t f, std::uint32_t n,
                       host::gpu::CGpuSampler* const* s) override;
    Result SetUnorderedAccessViews(host::gpu::ShaderStage st, std::uint32_t f, std::uint32_t n,
                                   host::gpu::CGpuView* const* v) override;
    Result SetInputLayout(host::gpu::CGpuInputLayout* l) override;
    Result SetVertexBuffers(std::uint32_t f, std::uint32_t n, host::gpu::CGpuBuffer* const* b, const std::uint32_t* s,
                            const std::uint32_t* o) override;
    Result SetIndexBuffer(host::gpu::CGpuBuffer* b, host::gpu::Format f, std::uint32_t o) override;
    Result SetPrimitiveTopology(host::gpu::PrimitiveTopology t) override;
    Result SetRenderTargets(std::uint32_t n, host::gpu::CGpuView* const* t, host::gpu::CGpuView* d) override;
    void GetRenderTargets(host::gpu::GpuRef<host::gpu::CGpuView>* t, host::gpu::GpuRef<host::gpu::CGpuView>* d) override
    {
        m_pInner->GetRenderTargets(t, d);
    }
    Result SetRenderTargetsAndUnorderedAccessViews(std::uint32_t n, host::gpu::CGpuView* const* t,
                                                   host::gpu::CGpuView* d, std::uint32_t f, std::uint32_t c,
                                                   host::gpu::CGpuView* const* v) override;
    Result SetBlendState(host::gpu::CGpuBlendState* s, const float f[4], std::uint32_t m) override;
    Result SetDepthStencilState(host::gpu::CGpuDepthStencilState* s, std::uint32_t r) override;
    Result SetRasterizerState(host::gpu::CGpuRasterizerState* s) override;
    Result SetViewports(std::uint32_t n, const host::gpu::Viewport* v) override;
    Result SetScissorRects(std::uint32_t n, const host::gpu::ScissorRect* r) override;
    Result SetStreamOutputTargets(std::uint32_t n, host::gpu::CGpuBuffer* const* b, const std::uint32_t* o) override;
    void ClearState() override;
    Result Draw(std::uint32_t n, std::uint32_t f) override;
    Result DrawIndexed(std::uint32_t n, std::uint32_t f, std::int32_t b) override;
    Result DrawInstanced(std::uint32_t n, std::uint32_t i, std::uint32_t f, std::uint32_t fi) override;
    Result DrawIndexedInstanced(std::uint32_t n, std::uint32_t i, std::uint32_t f, std::int32_t b,
                                std::uint32_t fi) override;
    Result DrawInstancedIndirect(host::gpu::CGpuBuffer* a, std::uint32_t o) override;
    Result DrawIndexedInstancedIndirect(host::gpu::CGpuBuffer* a, std::uint32_t o) override;
    Result DrawAuto() override;
    Result Begin(host::gpu::CGpuQuery* q) override;
    Result End(host::gpu::CGpuQuery* q) override;
    Result GetData(host::gpu::CGpuQuery* q, void* d, std::uint32_t s, std::uint32_t f) override;
    host::gpu::GpuContextType Type() const override { return m_pInner->Type(); }
    int BeginEvent(const char* n) override;
    int EndEvent() override;
    void SetMarker(const char* n) override;
    void SetMultithreadProtected(bool on) override { m_pInner->SetMultithreadProtected(on); }
    bool GetMultithreadProtected() const override { return m_pInner->GetMultithreadProtected(); }
    Result FinishCommandList(bool r, host::gpu::GpuRef<host::gpu::CGpuCommandList>* l) override;
    Result ExecuteCommandList(host::gpu::CGpuCommandList* l, bool r) override;
    Result Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) override;

private:
    void Note(const char* pName) { m_calls.emplace_back(pName); }
    void Note(const char* pName, std::uint32_t n) { m_calls.push_back(std::string(pName) + ":" + std::to_string(n)); }

    host::gpu::IGpuContext* m_pInner;
    std::vector<std::string> m_calls;
};

} // namespace gfxtest
