#include "engine/objects/renderer/Renderer.h"

#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"

namespace pelk::impl_vexa {

namespace {

// The segments the device records into; null without a device or before
// its initialisation.
vexa::CDisplayListSegments* Segments(vexa::CGraphicsDevice* pDevice)
{
    return pDevice ? pDevice->GetSegments() : nullptr;
}

} // namespace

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
    if (vexa::CDisplayListSegments* const pSegments = Segments(m_pDevice)) pSegments->RecordTimestamp(nIndex);
}

std::uint64_t CRenderer::ReadGpuTimestamp(std::uint32_t nIndex)
{
    const vexa::CDisplayListSegments* const pSegments = Segments(m_pDevice);
    return pSegments ? pSegments->GetTimestamp(nIndex) : 0;
}

std::uint64_t CRenderer::GetGpuTimestampFrequency()
{
    const vexa::CDisplayListSegments* const pSegments = Segments(m_pDevice);
    return pSegments ? pSegments->GetTimestampFrequency() : 1;
}

void CRenderer::BeginGpuEvent(const char* pszLabel)
{
    if (vexa::CDisplayListSegments* const pSegments = Segments(m_pDevice)) pSegments->BeginGpuEvent(0, pszLabel);
}

void CRenderer::EndGpuEvent()
{
    if (vexa::CDisplayListSegments* const pSegments = Segments(m_pDevice)) pSegments->EndGpuEvent();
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
