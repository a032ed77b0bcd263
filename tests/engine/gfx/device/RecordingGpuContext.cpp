#include "tests/engine/gfx/device/RecordingGpuContext.h"

namespace gfxtest {

using namespace host::gpu;

Result CRecordingGpuContext::Map(CGpuResource* r, std::uint32_t s, MapType t, std::uint32_t f, MappedSubresource* m)
{
    Note("Map");
    return m_pInner->Map(r, s, t, f, m);
}
Result CRecordingGpuContext::Unmap(CGpuResource* r, std::uint32_t s)
{
    Note("Unmap");
    return m_pInner->Unmap(r, s);
}
Result CRecordingGpuContext::CopyResource(CGpuResource* d, CGpuResource* s)
{
    Note("CopyResource");
    return m_pInner->CopyResource(d, s);
}
Result CRecordingGpuContext::CopySubresourceRegion(CGpuResource* d, std::uint32_t ds, std::uint32_t x, std::uint32_t y,
                                                   std::uint32_t z, CGpuResource* s, std::uint32_t ss, const Box* b)
{
    Note("CopySubresourceRegion");
    return m_pInner->CopySubresourceRegion(d, ds, x, y, z, s, ss, b);
}
Result CRecordingGpuContext::UpdateSubresource(CGpuResource* d, std::uint32_t s, const Box* b, const void* p,
                                               std::uint32_t rp, std::uint32_t dp)
{
    Note("UpdateSubresource");
    return m_pInner->UpdateSubresource(d, s, b, p, rp, dp);
}
Result CRecordingGpuContext::ResolveSubresource(CGpuResource* d, std::uint32_t ds, CGpuResource* s, std::uint32_t ss,
                                                Format f)
{
    Note("ResolveSubresource");
    return m_pInner->ResolveSubresource(d, ds, s, ss, f);
}
Result CRecordingGpuContext::ClearRenderTargetView(CGpuView* v, const float c[4])
{
    Note("ClearRenderTargetView");
    return m_pInner->ClearRenderTargetView(v, c);
}
Result CRecordingGpuContext::ClearDepthStencilView(CGpuView* v, std::uint32_t f, float d, std::uint8_t s)
{
    Note("ClearDepthStencilView");
    return m_pInner->ClearDepthStencilView(v, f, d, s);
}
Result CRecordingGpuContext::ClearUnorderedAccessViewUint(CGpuView* v, const std::uint32_t c[4])
{
    Note("ClearUnorderedAccessView");
    return m_pInner->ClearUnorderedAccessViewUint(v, c);
}
Result CRecordingGpuContext::ClearUnorderedAccessViewFloat(CGpuView* v, const float c[4])
{
    Note("ClearUnorderedAccessView");
    return m_pInner->ClearUnorderedAccessViewFloat(v, c);
}
Result CRecordingGpuContext::Flush()
{
    Note("Flush");
    return m_pInner->Flush();
}
Result CRecordingGpuContext::SetShader(ShaderStage st, CGpuShader* s)
{
    Note("SetShader", static_cast<std::uint32_t>(st));
    return m_pInner->SetShader(st, s);
}
Result CRecordingGpuContext::SetConstantBuffers(ShaderStage st, std::uint32_t f, std::uint32_t n,
                                                CGpuBuffer* const* b)
{
    Note("SetConstantBuffers", static_cast<std::uint32_t>(st));
    return m_pInner->SetConstantBuffers(st, f, n, b);
}
Result CRecordingGpuContext::SetShaderResources(ShaderStage st, std::uint32_t f, std::uint32_t n, CGpuView* const* v)
{
    Note("SetShaderResources", static_cast<std::uint32_t>(st));
    if (n == 1) m_pLastView = v[0];
    return m_pInner->SetShaderResources(st, f, n, v);
}
Result CRecordingGpuContext::SetSamplers(ShaderStage st, std::uint32_t f, std::uint32_t n, CGpuSampler* const* s)
{
    Note("SetSamplers", static_cast<std::uint32_t>(st));
    if (n == 1) m_pLastSampler = s[0];
    return m_pInner->SetSamplers(st, f, n, s);
}
Result CRecordingGpuContext::SetUnorderedAccessViews(ShaderStage st, std::uint32_t f, std::uint32_t n,
                                                     CGpuView* const* v)
{
    Note("SetUnorderedAccessViews", static_cast<std::uint32_t>(st));
    return m_pInner->SetUnorderedAccessViews(st, f, n, v);
}
Result CRecordingGpuContext::SetInputLayout(CGpuInputLayout* l)
{
    Note("SetInputLayout");
    return m_pInner->SetInputLayout(l);
}
Result CRecordingGpuContext::SetVertexBuffers(std::uint32_t f, std::uint32_t n, CGpuBuffer* const* b,
                                              const std::uint32_t* s, const std::uint32_t* o)
{
    Note("SetVertexBuffers", f);
    if (n == 1) {
        m_pLastVertexBuffer = b[0];
        m_nLastVertexStride = s[0];
        m_nLastVertexOffset = o[0];
    }
    return m_pInner->SetVertexBuffers(f, n, b, s, o);
}
Result CRecordingGpuContext::SetIndexBuffer(CGpuBuffer* b, Format f, std::uint32_t o)
{
    Note("SetIndexBuffer");
    m_pLastIndexBuffer = b;
    return m_pInner->SetIndexBuffer(b, f, o);
}
Result CRecordingGpuContext::SetPrimitiveTopology(PrimitiveTopology t)
{
    Note("SetPrimitiveTopology");
    m_eLastTopology = t;
    return m_pInner->SetPrimitiveTopology(t);
}
Result CRecordingGpuContext::SetRenderTargets(std::uint32_t n, CGpuView* const* t, CGpuView* d)
{
    Note("SetRenderTargets");
    return m_pInner->SetRenderTargets(n, t, d);
}
Result CRecordingGpuContext::SetRenderTargetsAndUnorderedAccessViews(std::uint32_t n, CGpuView* const* t, CGpuView* d,
                                                                     std::uint32_t f, std::uint32_t c,
                                                                     CGpuView* const* v)
{
    Note("SetRenderTargetsAndUnorderedAccessViews");
    return m_pInner->SetRenderTargetsAndUnorderedAccessViews(n, t, d, f, c, v);
}
Result CRecordingGpuContext::SetBlendState(CGpuBlendState* s, const float f[4], std::uint32_t m)
{
    Note("SetBlendState");
    return m_pInner->SetBlendState(s, f, m);
}
Result CRecordingGpuContext::SetDepthStencilState(CGpuDepthStencilState* s, std::uint32_t r)
{
    Note("SetDepthStencilState");
    return m_pInner->SetDepthStencilState(s, r);
}
Result CRecordingGpuContext::SetRasterizerState(CGpuRasterizerState* s)
{
    Note("SetRasterizerState");
    return m_pInner->SetRasterizerState(s);
}
Result CRecordingGpuContext::SetViewports(std::uint32_t n, const Viewport* v)
{
    Note("SetViewports");
    return m_pInner->SetViewports(n, v);
}
Result CRecordingGpuContext::SetScissorRects(std::uint32_t n, const ScissorRect* r)
{
    Note("SetScissorRects");
    return m_pInner->SetScissorRects(n, r);
}
Result CRecordingGpuContext::SetStreamOutputTargets(std::uint32_t n, CGpuBuffer* const* b, const std::uint32_t* o)
{
    Note("SetStreamOutputTargets");
    return m_pInner->SetStreamOutputTargets(n, b, o);
}
void CRecordingGpuContext::ClearState()
{
    Note("ClearState");
    m_pInner->ClearState();
}
Result CRecordingGpuContext::Draw(std::uint32_t n, std::uint32_t f)
{
    Note("Draw");
    m_nLastDrawCount = n;
    return m_pInner->Draw(n, f);
}
Result CRecordingGpuContext::DrawIndexed(std::uint32_t n, std::uint32_t f, std::int32_t b)
{
    Note("DrawIndexed");
    m_nLastDrawCount = n;
    return m_pInner->DrawIndexed(n, f, b);
}
Result CRecordingGpuContext::DrawInstanced(std::uint32_t n, std::uint32_t i, std::uint32_t f, std::uint32_t fi)
{
    Note("DrawInstanced");
    return m_pInner->DrawInstanced(n, i, f, fi);
}
Result CRecordingGpuContext::DrawIndexedInstanced(std::uint32_t n, std::uint32_t i, std::uint32_t f, std::int32_t b,
                                                  std::uint32_t fi)
{
    Note("DrawIndexedInstanced");
    return m_pInner->DrawIndexedInstanced(n, i, f, b, fi);
}
Result CRecordingGpuContext::DrawInstancedIndirect(CGpuBuffer* a, std::uint32_t o)
{
    Note("DrawInstancedIndirect");
    return m_pInner->DrawInstancedIndirect(a, o);
}
Result CRecordingGpuContext::DrawIndexedInstancedIndirect(CGpuBuffer* a, std::uint32_t o)
{
    Note("DrawIndexedInstancedIndirect");
    return m_pInner->DrawIndexedInstancedIndirect(a, o);
}
Result CRecordingGpuContext::DrawAuto()
{
    Note("DrawAuto");
    return m_pInner->DrawAuto();
}
Result CRecordingGpuContext::Begin(CGpuQuery* q)
{
    Note("Begin");
    return m_pInner->Begin(q);
}
Result CRecordingGpuContext::End(CGpuQuery* q)
{
    Note("End");
    return m_pInner->End(q);
}
Result CRecordingGpuContext::GetData(CGpuQuery* q, void* d, std::uint32_t s, std::uint32_t f)
{
    Note("GetData");
    if (m_getData) return m_getData(q, d, s, f);
    return m_pInner->GetData(q, d, s, f);
}
int CRecordingGpuContext::BeginEvent(const char* n)
{
    Note("BeginEvent");
    m_lastEventName = n ? n : "";
    return m_pInner->BeginEvent(n);
}
int CRecordingGpuContext::EndEvent()
{
    Note("EndEvent");
    return m_pInner->EndEvent();
}
void CRecordingGpuContext::SetMarker(const char* n)
{
    Note("SetMarker");
    m_pInner->SetMarker(n);
}
Result CRecordingGpuContext::FinishCommandList(bool r, GpuRef<CGpuCommandList>* l)
{
    Note("FinishCommandList");
    return m_pInner->FinishCommandList(r, l);
}
Result CRecordingGpuContext::ExecuteCommandList(CGpuCommandList* l, bool r)
{
    Note("ExecuteCommandList");
    return m_pInner->ExecuteCommandList(l, r);
}
Result CRecordingGpuContext::Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    Note("Dispatch");
    m_anLastDispatch[0] = x;
    m_anLastDispatch[1] = y;
    m_anLastDispatch[2] = z;
    return m_pInner->Dispatch(x, y, z);
}

} // namespace gfxtest
