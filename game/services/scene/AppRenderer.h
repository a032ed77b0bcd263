#pragma once
// The game's renderer: the framework's renderer template instantiated for
// this application, CTivorRenderer<0, 0, 0x24496EE>, and CAppRenderer
// derived from it. On top of the framework's frame work they add a frame
// profiler that times 24 sections of the frame, on the processor and on the
// graphics processor, by watching the display-list markers the render
// passes record, and can capture device values at four markers; and the
// application renderer lets the window manager apply its pending changes
// before each frame.
//
// The profiler runs when both its enable byte and the request word allow it
// (bit 0 marker capture, bit 1 section timing). The request word is read
// atomically each frame, so another thread may switch requests between
// frames; the enable byte is set by the application (SetProfilerEnable).
// It allocates nothing: fixed records and fixed name tables.

#include "engine/objects/renderer/Renderer.h"
#include "engine/platform/context/TimingStats.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace pelk::impl_vexa {

struct SProfilerSection {
    const char* m_pszLabel;     // 15 characters, the records' name
    const char* m_pszEndMarker; // the marker that closes the section
};

// The sections in frame order. The last one is listed but never timed: the
// section count is 24.
inline constexpr std::array<SProfilerSection, 25> kProfilerSections = {{
    {"SkyAmbient     ", "SkyAmbient"},
    {"Grass, Wind    ", "Update_Tree2Wind"},
    {"ShadowMap      ", "EndScene_Shadowmap"},
    {"LL_ShadowMap   ", "RSM"},
    {"DecalCulling   ", "LAS_Culling"},
    {"GBuffer        ", "EndScene_GBuffer"},
    {"Decal          ", "Ripple"},
    {"SSAO           ", "EndScene_SSAO"},
    {"Occlusion      ", "EndScene_DO"},
    {"LightCulling   ", "LL_Culling"},
    {"VolumetricFog  ", "Update_VFog"},
    {"DeferredShading", "Deferred_Tsbda"},
    {"S4             ", "ApplyS4"},
    {"PreRefraction  ", "CopyScene_ForRr"},
    {"Ocean          ", "Deferred_Ocn"},
    {"Sky            ", "Sky_Star_Cloud"},
    {"Fog            ", "Fog"},
    {"RLR            ", "MRLR"},
    {"TsbSpecular    ", "TsbSpec"},
    {"Refraction     ", "EndCheckSkip_Rr"},
    {"AlphaModel     ", "Forward_Model"},
    {"Effect         ", "Effect"},
    {"PostEffect     ", "PE"},
    {"UI             ", "SSL"},
    {"Reprojection   ", "Transfer_S3D_Target"},
}};

// The markers at which device values are captured, in order: the even ones
// with the device's first capture form, the odd ones with the second, into
// slot index / 2.
inline constexpr std::array<const char*, 4> kMarkerCaptureNames = {
    "ClearScene_Shadowmap", "RSM", "BeginScene_GBuffer_TsbcaBack", "EndScene_HDR"};

inline constexpr std::uint8_t kProfileMarkerCapture = 0x1;
inline constexpr std::uint8_t kProfileSectionTiming = 0x2;

template <int kA, int kB, std::uint32_t kSettingsHash> class CTivorRenderer : public CRenderer {
public:
    static constexpr std::int32_t kSectionCount = 24;
    static constexpr std::size_t kTimingRecordCount = 50;
    static constexpr std::size_t kMarkerResultBytes = 176; // eleven 16-byte values
    // Section s starts at timestamp 16 + s and ends at 17 + s.
    static constexpr std::uint32_t kFirstTimestamp = 16;

    explicit CTivorRenderer(const SRendererArgs& args);
    ~CTivorRenderer() override;

    bool BeginFrame() override;
    void EndFrame() override;
    void OnDisplayListMarker(const char* pszFirstName) override;

    // The enable byte; with bit 0 the capture marker names are installed.
    void SetProfilerEnable(std::uint8_t nEnable);
    std::uint8_t GetProfilerEnable() const { return m_nProfilerEnable; }
    void SetProfilerRequest(std::int32_t nRequest) { m_nProfilerRequest.store(nRequest); }
    std::int32_t GetProfilerRequest() const { return m_nProfilerRequest.load(); }

    // Record 2s: processor time of section s; record 2s + 1: its graphics time.
    const TimingStats& GetTimingStats(std::size_t nRecord) const { return m_records[nRecord]; }
    std::int32_t GetCurrentSection() const { return m_nCurrentSection; }
    std::int32_t GetMarkerIndex() const { return m_nMarkerIndex; }
    bool IsTimingActive() const { return m_bTimingActive; }
    bool IsMarkerCaptureActive() const { return m_bMarkersActive; }
    const std::array<std::uint8_t, kMarkerResultBytes>& GetMarkerResults() const
    {
        return m_abyMarkerResults;
    }
    const char* GetMarkerName(std::size_t n) const
    {
        return n < m_apszMarkerNames.size() ? m_apszMarkerNames[n] : nullptr;
    }

private:
    std::uint8_t m_nProfilerEnable = 0;
    std::atomic<std::int32_t> m_nProfilerRequest{-1};
    bool m_bTimingActive = false;
    bool m_bMarkersActive = false;
    std::int32_t m_nCurrentSection = -1;
    std::int64_t m_nLastCpuStamp = 0;
    std::array<TimingStats, kTimingRecordCount> m_records;
    std::int32_t m_nMarkerIndex = -1;
    std::array<std::uint8_t, kMarkerResultBytes> m_abyMarkerResults{};
    std::array<const char*, 4> m_apszMarkerNames{};
};

extern template class CTivorRenderer<0, 0, 0x24496EE>;

} // namespace pelk::impl_vexa

using CTivorAppRenderer = pelk::impl_vexa::CTivorRenderer<0, 0, 0x24496EE>;

class CAppRenderer final : public CTivorAppRenderer {
public:
    explicit CAppRenderer(const pelk::impl_vexa::SRendererArgs& args) : CTivorAppRenderer(args) {}
    ~CAppRenderer() override = default;

    // The window manager's pending window mode, display mode and cursor
    // visibility first, then the profiled begin frame.
    bool BeginFrame() override;
    void OnDisplayListMarker(const char* pszFirstName) override;
};

// The application renderer on the global heap; null when it is exhausted.
CAppRenderer* CreateAppRenderer(const pelk::impl_vexa::SRendererArgs& args);
void DestroyAppRenderer(CAppRenderer* pRenderer);
