#include "game/app/window/DisplaySystem.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "game/app/window/WindowManager.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/environment/Environment.h"

#include <algorithm>

namespace {

CD3D11System* g_pDisplaySystem = nullptr;

struct StandardSize {
    std::uint32_t m_nWidth;
    std::uint32_t m_nHeight;
};
// Added to a list when the output reaches them, in this order.
constexpr StandardSize kStandardSizes[] = {{2560, 1440}, {1920, 1080}, {1280, 720}};
// Mode lists are built for these formats, in this order.
constexpr std::uint32_t kListedFormats[] = {host::kDisplayFormatRgba8Srgb, host::kDisplayFormatRgba8};

constexpr const char* kDashedLine = "---------------------------------------------------------------\n\n";

bool HasSize(const std::vector<host::DisplayModeInfo>& list, std::uint32_t nWidth, std::uint32_t nHeight)
{
    return std::any_of(list.begin(), list.end(), [&](const host::DisplayModeInfo& mode) {
        return mode.width == nWidth && mode.height == nHeight;
    });
}

void AddFormat(std::vector<std::uint32_t>& formats, std::uint32_t nFormat)
{
    if (std::find(formats.begin(), formats.end(), nFormat) == formats.end()) formats.push_back(nFormat);
}

bool IsBorderlessWindowMode()
{
    return GetEnvironment().IsWindowMode2();
}

} // namespace

bool CompareDisplayModes(const host::DisplayModeInfo& left, const host::DisplayModeInfo& right)
{
    if (left.format != right.format) return left.format < right.format;
    if (left.width != right.width) return left.width > right.width;
    return left.height > right.height;
}

host::IDisplaySource& CD3D11System::Source() const
{
    return m_pSource ? *m_pSource : host::GetSdlDisplaySource();
}

std::int32_t CD3D11System::Initialize(host::IMainWindow* pWindow)
{
    ReleaseOutput();
    m_pWindow = pWindow;
    const std::int32_t nResult = EnumerateDisplays();
    if (nResult < 0) return nResult;
    if (m_pWindow) {
        m_nWindowStyle = m_pWindow->GetStyle();
        CaptureWindowRects();
    }
    return 0;
}

std::int32_t CD3D11System::ReleaseOutput()
{
    m_nReady = 0;
    m_bOutputHeld = false;
    return 0;
}

void CD3D11System::AddFormatModes(DisplayOutputRecord& output, int nAdapter, int nOutput, std::uint32_t nFormat)
{
    std::vector<host::DisplayModeInfo> reported;
    if (!Source().GetDisplayModes(nAdapter, nOutput, nFormat, reported)) return;

    std::vector<host::DisplayModeInfo> sizes;
    std::vector<host::DisplayModeInfo> added;
    std::vector<std::uint32_t> formats;
    if (!reported.empty()) formats.push_back(reported.front().format);
    std::uint32_t nMaxWidth = 0;
    std::uint32_t nMaxHeight = 0;
    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    for (const host::DisplayModeInfo& mode : reported) {
        log.Printf("\t\t%u x %u  %u-%u\n", mode.width, mode.height, mode.refreshNumerator, mode.refreshDenominator);
        if (mode.width < kMinimumModeWidth || mode.height < kMinimumModeHeight) continue;
        if (HasSize(sizes, mode.width, mode.height)) continue; // another refresh rate
        host::DisplayModeInfo kept = mode;
        kept.refreshNumerator = 0;
        kept.refreshDenominator = 0;
        sizes.push_back(kept);
        nMaxWidth = std::max(nMaxWidth, mode.width);
        nMaxHeight = std::max(nMaxHeight, mode.height);
        AddFormat(formats, mode.format);
    }
    for (const StandardSize& size : kStandardSizes) {
        if (size.m_nWidth > nMaxWidth || size.m_nHeight > nMaxHeight) continue;
        if (HasSize(sizes, size.m_nWidth, size.m_nHeight)) continue;
        const host::DisplayModeInfo standard{size.m_nWidth, size.m_nHeight, 0, 0, reported.front().format};
        sizes.push_back(standard);
        added.push_back(standard);
        AddFormat(formats, standard.format);
    }
    std::stable_sort(sizes.begin(), sizes.end(), &CompareDisplayModes);

    if (!reported.empty()) {
        for (const host::DisplayModeInfo& entry : sizes)
            for (const std::uint32_t nListed : formats)
                if (entry.format == nListed) output.m_modes.push_back({entry.width, entry.height, entry.format});
        // The first entry, the largest size, stays current; the window
        // manager makes the configured size current after Initialize.
        output.m_nCurrentMode = 0;
        output.m_nHasModes = 1;
        output.m_nWindowed = 1;
    }
    for (const host::DisplayModeInfo& entry : added)
        output.m_addedSizes.push_back({entry.width, entry.height, entry.format});
}

std::int32_t CD3D11System::EnumerateDisplays()
{
    host::IDisplaySource& source = Source();
    m_nWindowed = 0;
    m_adapters.clear();
    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    log.AddLine("\n---- Display Outputs ------------------------------------------\n");
    const int nAdapters = source.GetAdapterCount();
    for (int nAdapter = 0; nAdapter < nAdapters; ++nAdapter) {
        log.Printf("[%u] %s\n", static_cast<unsigned>(nAdapter), source.GetAdapterDescription(nAdapter).c_str());
        DisplayAdapterRecord adapter;
        adapter.m_nSourceIndex = nAdapter;
        const int nOutputs = source.GetOutputCount(nAdapter);
        for (int nOutput = 0; nOutput < nOutputs; ++nOutput) {
            DisplayOutputRecord output;
            output.m_nSourceIndex = nOutput;
            const int nMonitor = source.GetOutputMonitor(nAdapter, nOutput);
            host::MonitorInfo monitor;
            if (nMonitor >= 0 && source.GetMonitorInfo(nMonitor, monitor)) {
                output.m_deviceName = monitor.deviceName;
                output.m_desktop = monitor.bounds;
                output.m_nMonitor = static_cast<std::uintptr_t>(nMonitor) + 1;
            }
            log.Printf("\t[%u] %s\n", static_cast<unsigned>(nAdapter), output.m_deviceName.c_str());
            for (const std::uint32_t nFormat : kListedFormats) AddFormatModes(output, nAdapter, nOutput, nFormat);
            if (!output.m_modes.empty()) adapter.m_outputs.push_back(std::move(output));
        }
        if (!adapter.m_outputs.empty()) m_adapters.push_back(std::move(adapter));
    }
    log.AddLine(kDashedLine);
    log.AddLine("EnumDisplayMonitors\n");
    LogMonitors();
    log.AddLine(kDashedLine);
    if (m_adapters.empty()) return kDisplayNoAdapter;

    log.Flush();
    for (std::uint32_t nAdapter = 0; nAdapter < m_adapters.size(); ++nAdapter) {
        DisplayAdapterRecord& adapter = m_adapters[nAdapter];
        for (std::uint32_t nOutput = 0; nOutput < adapter.m_outputs.size(); ++nOutput) {
            if (!adapter.m_outputs[nOutput].m_nWindowed) continue;
            adapter.m_nSelectedOutput = nOutput;
            m_nSelectedAdapter = nAdapter;
            m_nWindowed = 1;
            m_nBorderless = 0;
            return 0;
        }
    }
    return kDisplayNoWindowedOutput;
}

void CD3D11System::LogMonitors()
{
    const host::IDisplaySource& source = Source();
    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    const int nCount = source.GetMonitorCount();
    std::uint32_t nCounter = 0;
    for (int nMonitor = 0; nMonitor < nCount; ++nMonitor) {
        host::MonitorInfo info;
        if (!source.GetMonitorInfo(nMonitor, info)) continue;
        log.Printf("%u:%.*s\t(%d, %d)(%d, %d)", nCounter, 32, info.deviceName.c_str(), info.bounds.left,
                   info.bounds.top, info.bounds.Width(), info.bounds.Height());
        log.AddLine(info.primary ? "\t(primaly)\n" : "\n");
        ++nCounter;
    }
}

std::int32_t CD3D11System::CheckFeatureLevel(std::uint32_t nAdapter)
{
    // The record's own number in the source, so that an adapter left out of
    // the list does not shift the one probed.
    if (nAdapter >= m_adapters.size()) return kDisplayFail;
    const std::uint32_t nLevel = Source().GetFeatureLevel(m_adapters[nAdapter].m_nSourceIndex);
    if (nLevel == 0) return kDisplayFail;
    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    if (nLevel >= host::kFeatureLevel11_0)
        log.AddLine("feature level D3D_FEATURE_LEVEL_11_0\n");
    else if (nLevel >= host::kFeatureLevel10_1)
        log.AddLine("feature level D3D_FEATURE_LEVEL_10_1\n");
    else if (nLevel >= host::kFeatureLevel10_0)
        log.AddLine("feature level D3D_FEATURE_LEVEL_10_0\n");
    else
        log.AddLine("feature level lower than 10_0\n");
    log.Flush();
    return nLevel < host::kFeatureLevel11_0 ? kDisplayFail : 0;
}

void CD3D11System::SetPresentationSize(std::int32_t nWidth, std::int32_t nHeight)
{
    m_nPresentationWidth = static_cast<std::uint32_t>(nWidth);
    m_nPresentationHeight = static_cast<std::uint32_t>(nHeight);
}

std::int32_t CD3D11System::SelectOutput(std::uint32_t nAdapter, std::uint32_t nOutput, std::uint32_t /*nMode*/)
{
    if (CheckFeatureLevel(nAdapter) < 0) return kDisplayFail;
    m_nReady = 0;
    if (nAdapter >= m_adapters.size() || nOutput >= m_adapters[nAdapter].m_outputs.size()) return kDisplayFail;
    DisplayAdapterRecord& adapter = m_adapters[nAdapter];
    m_nSelectedAdapter = nAdapter;
    adapter.m_nSelectedOutput = nOutput;
    const DisplayOutputRecord& output = adapter.m_outputs[nOutput];
    m_bOutputHeld = Source().GetOutputMonitor(adapter.m_nSourceIndex, output.m_nSourceIndex) >= 0;
    if (!m_bOutputHeld) return kDisplayFail;

    SetBorderless(IsBorderlessWindowMode() ? 1 : 0);
    RefreshMonitorInfo();
    if (m_nWindowed) {
        SetPresentationSize(m_clientRect.Width(), m_clientRect.Height());
    } else {
        const DisplayModeEntry* const pMode = GetCurrentModeEntry();
        if (pMode) {
            m_nPresentationWidth = pMode->m_nWidth;
            m_nPresentationHeight = pMode->m_nHeight;
        }
    }
    if (m_nWindowed && m_pWindow) {
        CWindowManager& windows = GetWindowManager();
        windows.m_nModeSwitchGuard = 1;
        m_pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, m_windowRect.left, m_windowRect.top,
                                m_windowRect.Width(), m_windowRect.Height(), host::kPlaceShowWindow);
        windows.m_nModeSwitchGuard = 0;
    }
    m_nReady = 1;
    return 0;
}

std::int32_t CD3D11System::ApplySelection()
{
    if (m_nSelectedAdapter >= m_adapters.size()) return kDisplayFail;
    const DisplayAdapterRecord& adapter = m_adapters[m_nSelectedAdapter];
    const DisplayOutputRecord* const pOutput = GetSelectedOutput();
    return SelectOutput(m_nSelectedAdapter, adapter.m_nSelectedOutput, pOutput ? pOutput->m_nCurrentMode : 0);
}

std::int32_t CD3D11System::FallBackToWindowed()
{
    if (DisplayOutputRecord* const pOutput = SelectedOutput(); pOutput && pOutput->m_nHasModes) {
        pOutput->m_nWindowed = 1;
        m_nWindowed = 1;
        return ApplySelection();
    }
    for (std::uint32_t nAdapter = 0; nAdapter < m_adapters.size(); ++nAdapter) {
        DisplayAdapterRecord& adapter = m_adapters[nAdapter];
        for (std::uint32_t nOutput = 0; nOutput < adapter.m_outputs.size(); ++nOutput) {
            if (!adapter.m_outputs[nOutput].m_nHasModes) continue;
            m_nSelectedAdapter = nAdapter;
            adapter.m_nSelectedOutput = nOutput;
            adapter.m_outputs[nOutput].m_nWindowed = 1;
            m_nWindowed = 1;
            return ApplySelection();
        }
    }
    return kDisplayFail;
}

std::int32_t CD3D11System::ToggleFullScreen()
{
    if (m_nWindowed && m_pWindow) {
        m_nWindowStyle = m_pWindow->GetStyle();
        m_savedClientRect = m_clientRect;
    }
    DisplayOutputRecord* const pOutput = SelectedOutput();
    if (!m_nWindowed && (!pOutput || !pOutput->m_nHasModes)) return FallBackToWindowed();
    if (m_nWindowed) m_nBorderless = 0;
    m_nWindowed = m_nWindowed ? 0 : 1;
    if (pOutput) pOutput->m_nWindowed = m_nWindowed;
    if (vexa::GetGraphicsDevice() != nullptr) {
        SetBorderless(IsBorderlessWindowMode() ? 1 : 0);
        RefreshMonitorInfoIfExclusive();
    }
    return 0;
}

std::int32_t CD3D11System::FindModeIndex(DisplayModeSelection& selection, std::uint32_t nWidth,
                                         std::uint32_t nHeight, std::uint32_t nAdapter,
                                         std::uint32_t nOutput) const
{
    if (nAdapter >= m_adapters.size() || nOutput >= m_adapters[nAdapter].m_outputs.size()) return kDisplayFail;
    selection.m_nAdapter = nAdapter;
    selection.m_nOutput = nOutput;
    const std::vector<DisplayModeEntry>& modes = m_adapters[nAdapter].m_outputs[nOutput].m_modes;
    for (std::uint32_t nMode = 0; nMode < modes.size(); ++nMode) {
        const DisplayModeEntry& entry = modes[nMode];
        if (entry.m_nWidth != nWidth || entry.m_nHeight != nHeight) continue;
        if (entry.m_nFormat != host::kDisplayFormatRgba8 && entry.m_nFormat != host::kDisplayFormatRgba8Srgb)
            continue;
        selection.m_nMode = nMode;
        return 0;
    }
    return kDisplayFail;
}

bool CD3D11System::IsAddedDisplayMode(const DisplayOutputRecord& output, const DisplayModeEntry& entry) const
{
    return std::find(output.m_addedSizes.begin(), output.m_addedSizes.end(), entry) != output.m_addedSizes.end();
}

std::int32_t CD3D11System::FindModeForSize(DisplayModeSelection& selection, std::uint32_t nWidth,
                                           std::uint32_t nHeight, std::int32_t nWindowed) const
{
    if (m_nSelectedAdapter >= m_adapters.size()) return kDisplayFail;
    const DisplayAdapterRecord& adapter = m_adapters[m_nSelectedAdapter];
    if (FindModeIndex(selection, nWidth, nHeight, m_nSelectedAdapter, adapter.m_nSelectedOutput) < 0)
        return kDisplayFail;
    if (nWindowed) return 0;
    // A size the output did not report serves a window only.
    const DisplayOutputRecord& output = adapter.m_outputs[adapter.m_nSelectedOutput];
    return IsAddedDisplayMode(output, output.m_modes[selection.m_nMode]) ? kDisplayFail : 0;
}

std::int32_t CD3D11System::SelectModeAt(std::uint32_t nAdapter, std::uint32_t nOutput, std::uint32_t nMode)
{
    if (nAdapter >= m_adapters.size()) return 0;
    DisplayAdapterRecord& adapter = m_adapters[nAdapter];
    if (nOutput >= adapter.m_outputs.size() || nMode >= adapter.m_outputs[nOutput].m_modes.size()) return 0;
    m_nSelectedAdapter = nAdapter;
    adapter.m_nSelectedOutput = nOutput;
    adapter.m_outputs[nOutput].m_nCurrentMode = nMode;
    return 1;
}

std::int32_t CD3D11System::SelectMode(const DisplayModeSelection& selection)
{
    return SelectModeAt(selection.m_nAdapter, selection.m_nOutput, selection.m_nMode);
}

std::int32_t CD3D11System::SetSwapEffect(std::uint32_t nEffect)
{
    m_nSwapEffect = nEffect;
    return 0;
}

std::int32_t CD3D11System::SetBorderless(std::int32_t nFlag)
{
    m_nBorderless = nFlag ? 1 : 0;
    if (!m_pWindow) return 0;
    if (m_nWindowed) {
        m_nWindowStyle = nFlag ? host::kWindowStylePopup : host::kWindowStyleCaptioned;
        m_pWindow->SetStyle(m_nWindowStyle);
        GetSharedWindowRect() = m_pWindow->GetWindowRect();
    } else {
        CaptureWindowRects();
        m_pWindow->SetStyle(host::kWindowStylePopupSysMenu);
    }
    return 0;
}

void CD3D11System::SetWindowSize(std::int32_t nWidth, std::int32_t nHeight, std::int32_t nPopup)
{
    if (nWidth == -1) nWidth = m_clientRect.right - m_clientRect.left + 1;
    if (nHeight == -1) nHeight = m_clientRect.bottom - m_clientRect.top + 1;
    m_clientRect = {0, 0, nWidth, nHeight};
    std::int32_t nLeft = m_windowRect.left;
    std::int32_t nTop = m_windowRect.top;
    m_windowRect = m_clientRect;
    host::ScreenRect& shared = GetSharedWindowRect();
    if (nPopup) {
        m_nWindowStyle = host::kWindowStylePopup;
        nLeft = m_monitorRect.left + (m_monitorRect.Width() - nWidth) / 2;
        nTop = m_monitorRect.top + (m_monitorRect.Height() - nHeight) / 2;
        shared = {nLeft, nTop, nLeft + nWidth - 1, nTop + nHeight - 1};
        if (m_pWindow)
            m_pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, nLeft, nTop, nWidth, nHeight,
                                    host::kPlaceFrameChanged);
    } else {
        m_nWindowStyle = host::kWindowStyleCaptioned;
        if (m_pWindow) m_windowRect = m_pWindow->AdjustRect(m_windowRect, m_nWindowStyle);
        shared = m_windowRect;
        if (m_pWindow)
            m_pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, nLeft, nTop, m_windowRect.Width(),
                                    m_windowRect.Height(), host::kPlaceFrameChanged);
    }
    const std::int32_t nWindowWidth = m_windowRect.Width();
    const std::int32_t nWindowHeight = m_windowRect.Height();
    m_windowRect = {nLeft, nTop, nLeft + nWindowWidth, nTop + nWindowHeight};
}

std::int32_t CD3D11System::ResizeWindow(std::int32_t nWidth, std::int32_t nHeight)
{
    SetWindowSize(nWidth, nHeight, static_cast<std::int32_t>(m_nBorderless));
    return ResetForClientSize();
}

std::int32_t CD3D11System::SetClientSize(std::int32_t nWidth, std::int32_t nHeight)
{
    if (!m_nReady) return kDisplayFail;
    m_clientRect = {0, 0, nWidth, nHeight};
    if (m_nWindowed) SetPresentationSize(nWidth, nHeight);
    return 0;
}

std::int32_t CD3D11System::ResetForClientSize()
{
    if (!m_nReady) return kDisplayFail;
    if (m_nWindowed) SetPresentationSize(m_clientRect.Width(), m_clientRect.Height());
    if (GetWindowManager().m_nModeSwitchGuard) return 0;
    ResetDisplayDevice(0);
    return 0;
}

std::int32_t CD3D11System::FitWindowToMode(std::int32_t nWidth, std::int32_t nHeight)
{
    if (m_nWindowed) {
        SetPresentationSize(nWidth < 0 ? m_clientRect.Width() : nWidth, nHeight < 0 ? m_clientRect.Height() : nHeight);
    } else {
        if (const DisplayModeEntry* const pMode = GetCurrentModeEntry()) {
            m_nPresentationWidth = pMode->m_nWidth;
            m_nPresentationHeight = pMode->m_nHeight;
        }
        return 0;
    }
    m_windowRect.left = std::max(m_windowRect.left, 0);
    m_windowRect.top = std::max(m_windowRect.top, 0);
    if (!m_pWindow) return 0;
    if (nWidth < 0 || nHeight < 0) {
        m_pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, m_windowRect.left, m_windowRect.top,
                                m_windowRect.Width(), m_windowRect.Height(), host::kPlaceShowWindow);
        return 0;
    }
    const host::ScreenPoint corner = m_pWindow->ClientToScreen({0, 0});
    const host::ScreenRect outer =
        m_pWindow->AdjustRect({corner.x, corner.y, corner.x + nWidth, corner.y + nHeight}, m_nWindowStyle);
    m_pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, outer.left, outer.top, outer.Width(), outer.Height(),
                            host::kPlaceShowWindow);
    return 0;
}

host::IMainWindow* CD3D11System::GetModeWindow()
{
    if (m_nWindowed) {
        SetPresentationSize(m_clientRect.Width(), m_clientRect.Height());
    } else if (const DisplayModeEntry* const pMode = GetCurrentModeEntry()) {
        m_nPresentationWidth = pMode->m_nWidth;
        m_nPresentationHeight = pMode->m_nHeight;
    }
    return m_pWindow;
}

void CD3D11System::PlaceWindow(std::int32_t nTopmost)
{
    if (!m_nWindowed || !m_pWindow) return;
    if (nTopmost) {
        const auto nWidth = static_cast<std::int32_t>(m_nPresentationWidth);
        const auto nHeight = static_cast<std::int32_t>(m_nPresentationHeight);
        m_pWindow->SetPlacement(host::EWindowOrder::kTopmost, m_monitorRect.left + (m_monitorRect.Width() - nWidth) / 2,
                                m_monitorRect.top + (m_monitorRect.Height() - nHeight) / 2, nWidth, nHeight,
                                host::kPlaceShowWindow | host::kPlaceNoSize);
    } else {
        m_pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, m_windowRect.left, m_windowRect.top,
                                m_windowRect.Width(), m_windowRect.Height(), host::kPlaceShowWindow);
    }
}

void CD3D11System::UpdateMonitorRect(std::uintptr_t nMonitor)
{
    if (nMonitor == 0) {
        // The monitor the window is on, else the primary one.
        nMonitor = m_pWindow ? static_cast<std::uintptr_t>(m_pWindow->GetMonitor()) + 1 : 1;
    }
    host::MonitorInfo info;
    if (Source().GetMonitorInfo(static_cast<int>(nMonitor - 1), info)) m_monitorRect = info.bounds;
}

std::uintptr_t CD3D11System::GetCurrentMonitor() const
{
    if (!vexa::GetGraphicsDevice()) return 0;
    const DisplayOutputRecord* const pOutput = GetSelectedOutput();
    if (!pOutput || pOutput->m_modes.empty()) return 0;
    return pOutput->m_nMonitor;
}

void CD3D11System::RefreshMonitorInfo()
{
    // Without a current monitor (no device yet) the work area stays as it was.
    const std::uintptr_t nMonitor = GetCurrentMonitor();
    host::MonitorInfo info;
    if (nMonitor != 0 && Source().GetMonitorInfo(static_cast<int>(nMonitor - 1), info)) {
        m_monitorRect = info.bounds;
        m_workRect = info.work;
    }
    UpdateMonitorRect(0);
}

void CD3D11System::RefreshMonitorInfoIfExclusive()
{
    if (m_nWindowed == 0) RefreshMonitorInfo();
}

std::int32_t CD3D11System::GetMonitorRect(host::ScreenRect* pRect) const
{
    if (!pRect) return 0;
    *pRect = m_monitorRect;
    return 1;
}

std::int32_t CD3D11System::GetWorkArea(host::ScreenRect* pRect) const
{
    if (!pRect) return 0;
    *pRect = m_workRect;
    return 1;
}

void CD3D11System::CaptureWindowRects()
{
    if (!m_pWindow) return;
    m_windowRect = m_pWindow->GetWindowRect();
    m_clientRect = m_pWindow->GetClientRect();
}

DisplayOutputRecord* CD3D11System::SelectedOutput()
{
    if (m_nSelectedAdapter >= m_adapters.size()) return nullptr;
    DisplayAdapterRecord& adapter = m_adapters[m_nSelectedAdapter];
    return adapter.m_nSelectedOutput < adapter.m_outputs.size() ? &adapter.m_outputs[adapter.m_nSelectedOutput]
                                                                 : nullptr;
}

const DisplayOutputRecord* CD3D11System::GetSelectedOutput() const
{
    return const_cast<CD3D11System*>(this)->SelectedOutput();
}

const DisplayModeEntry* CD3D11System::GetCurrentModeEntry() const
{
    const DisplayOutputRecord* const pOutput = GetSelectedOutput();
    if (!pOutput || pOutput->m_nCurrentMode >= pOutput->m_modes.size()) return nullptr;
    return &pOutput->m_modes[pOutput->m_nCurrentMode];
}

std::int32_t GetD3D11System()
{
    static CD3D11System s_system;
    g_pDisplaySystem = &s_system;
    return 1;
}

CD3D11System* GetDisplaySystem()
{
    return g_pDisplaySystem;
}
