#include "game/services/scene/AppRenderer.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/context/EngineContext.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/baselib/GameAllocation.h"

#include <cstring>

namespace pelk::impl_vexa {

namespace {

bool SameName(const char* pszA, const char* pszB)
{
    return pszA && pszB && std::strcmp(pszA, pszB) == 0;
}

} // namespace

template <int kA, int kB, std::uint32_t kSettingsHash>
CTivorRenderer<kA, kB, kSettingsHash>::CTivorRenderer(const SRendererArgs& args) : CRenderer(args)
{
    const std::uint64_t nCpuClock =
        args.m_pContext ? static_cast<std::uint64_t>(args.m_pContext->GetClockFrequency()) : 1000;
    for (std::size_t s = 0; s < kProfilerSections.size(); ++s) {
        m_records[2 * s].Reset(kProfilerSections[s].m_pszLabel, nCpuClock);
        // The graphics clock is read with the first timestamps.
        m_records[2 * s + 1].Reset(kProfilerSections[s].m_pszLabel, 1);
    }
    SetProfilerEnable(m_nProfilerEnable);
}

template <int kA, int kB, std::uint32_t kSettingsHash>
CTivorRenderer<kA, kB, kSettingsHash>::~CTivorRenderer() = default;

template <int kA, int kB, std::uint32_t kSettingsHash>
void CTivorRenderer<kA, kB, kSettingsHash>::SetProfilerEnable(std::uint8_t nEnable)
{
    m_nProfilerEnable = nEnable;
    if (nEnable & kProfileMarkerCapture) m_apszMarkerNames = kMarkerCaptureNames;
}

template <int kA, int kB, std::uint32_t kSettingsHash>
bool CTivorRenderer<kA, kB, kSettingsHash>::BeginFrame()
{
    m_bTimingActive = false;
    m_bMarkersActive = false;
    if (!CRenderer::BeginFrame()) return false;
    const std::int32_t nRequest = m_nProfilerRequest.load();
    m_bTimingActive = (m_nProfilerEnable & kProfileSectionTiming) && (nRequest & kProfileSectionTiming);
    if (m_bTimingActive) {
        m_nCurrentSection = 0;
        IssueGpuTimestamp(kFirstTimestamp);
        m_nLastCpuStamp = vexa::GetTimeCounter();
        BeginGpuEvent(kProfilerSections[0].m_pszLabel);
    }
    m_bMarkersActive = (m_nProfilerEnable & kProfileMarkerCapture) && (nRequest & kProfileMarkerCapture);
    if (m_bMarkersActive) m_nMarkerIndex = 0;
    return true;
}

template <int kA, int kB, std::uint32_t kSettingsHash>
void CTivorRenderer<kA, kB, kSettingsHash>::OnDisplayListMarker(const char* pszFirstName)
{
    if (m_bTimingActive && m_nCurrentSection >= 0 && m_nCurrentSection < kSectionCount &&
        SameName(pszFirstName,
                 kProfilerSections[static_cast<std::size_t>(m_nCurrentSection)].m_pszEndMarker)) {
        const auto s = static_cast<std::uint32_t>(m_nCurrentSection);
        const std::int64_t nNow = vexa::GetTimeCounter();
        m_records[2 * s].AddSample(static_cast<std::uint64_t>(m_nLastCpuStamp),
                                   static_cast<std::uint64_t>(nNow));
        m_nLastCpuStamp = nNow;
        IssueGpuTimestamp(kFirstTimestamp + s + 1);
        const std::uint64_t nStart = ReadGpuTimestamp(kFirstTimestamp + s);
        const std::uint64_t nEnd = ReadGpuTimestamp(kFirstTimestamp + s + 1);
        m_records[2 * s + 1].SetClockValue(GetGpuTimestampFrequency());
        m_records[2 * s + 1].AddSample(nStart, nEnd);
        ++m_nCurrentSection;
        EndGpuEvent();
        if (m_nCurrentSection < kSectionCount)
            BeginGpuEvent(kProfilerSections[static_cast<std::size_t>(m_nCurrentSection)].m_pszLabel);
    }
    if (m_bMarkersActive && m_nMarkerIndex >= 0 && m_nMarkerIndex <= 3 &&
        SameName(pszFirstName, m_apszMarkerNames[static_cast<std::size_t>(m_nMarkerIndex)])) {
        const auto nSlot = static_cast<std::uint32_t>(m_nMarkerIndex / 2);
        if (vexa::CGraphicsDevice* const pDevice = GetDevice()) {
            if (m_nMarkerIndex % 2 == 0)
                pDevice->CaptureMarkerFirst(nSlot);
            else
                pDevice->CaptureMarkerSecond(nSlot);
        }
        ++m_nMarkerIndex;
    }
}

template <int kA, int kB, std::uint32_t kSettingsHash> void CTivorRenderer<kA, kB, kSettingsHash>::EndFrame()
{
    if (m_bTimingActive && m_nCurrentSection < kSectionCount) EndGpuEvent();
    CRenderer::EndFrame();
    if (m_bMarkersActive) {
        if (vexa::CGraphicsDevice* const pDevice = GetDevice()) {
            // One value per pair of markers.
            for (std::uint32_t nSlot = 0; nSlot < kMarkerCaptureNames.size() / 2; ++nSlot) {
                const std::array<std::uint8_t, 16> value = pDevice->ReadCapturedMarkerValue(nSlot);
                std::memcpy(m_abyMarkerResults.data() + 16 * nSlot, value.data(), value.size());
            }
        }
    }
    m_bTimingActive = false;
    m_bMarkersActive = false;
    m_nCurrentSection = -1;
    m_nMarkerIndex = -1;
}

template class CTivorRenderer<0, 0, 0x24496EE>;

} // namespace pelk::impl_vexa

bool CAppRenderer::BeginFrame()
{
    ApplyPendingWindowChanges();
    return CTivorAppRenderer::BeginFrame();
}

void CAppRenderer::OnDisplayListMarker(const char* pszFirstName)
{
    CTivorAppRenderer::OnDisplayListMarker(pszFirstName);
}

CAppRenderer* CreateAppRenderer(const pelk::impl_vexa::SRendererArgs& args)
{
    return GameNew<CAppRenderer>(args);
}

void DestroyAppRenderer(CAppRenderer* pRenderer)
{
    GameDelete(pRenderer);
}
