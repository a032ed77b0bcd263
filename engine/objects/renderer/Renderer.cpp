#include "engine/objects/renderer/Renderer.h"

namespace pelk::impl_vexa {

CRenderer::CRenderer(const SRendererArgs& args)
    : m_pAllocator(args.m_pAllocator), m_pDevice(args.m_pDevice), m_pContext(args.m_pContext)
{
    vexa::AddRefLocked(m_pDevice);
}

CRenderer::~CRenderer()
{
    vexa::ReleaseLocked(m_pDevice);
}

void CRenderer::IssueGpuTimestamp(std::uint32_t nIndex)
{
    if (m_pDevice) m_pDevice->IssueTimestamp(nIndex);
}

std::uint64_t CRenderer::ReadGpuTimestamp(std::uint32_t nIndex)
{
    return m_pDevice ? m_pDevice->ReadTimestamp(nIndex) : 0;
}

std::uint64_t CRenderer::GetGpuTimestampFrequency()
{
    return m_pDevice ? m_pDevice->GetTimestampFrequency() : 0;
}

void CRenderer::BeginGpuEvent(const char* pszLabel)
{
    if (m_pDevice) m_pDevice->BeginEvent(pszLabel);
}

void CRenderer::EndGpuEvent()
{
    if (m_pDevice) m_pDevice->EndEvent();
}

bool CRenderer::BeginFrame()
{
    if (!m_pDevice || m_bFrameRefused) return false;
    ++m_nBeginFrames;
    return true;
}

void CRenderer::EndFrame()
{
    ++m_nEndFrames;
}

} // namespace pelk::impl_vexa
