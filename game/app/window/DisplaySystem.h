#pragma once
// The display system CD3D11System: the one object that knows the machine's
// graphics adapters, the outputs (monitors) of each and the display modes an
// output offers. It lists them once the main window exists, writes them to
// the base library log, checks that an adapter reaches feature level 11_0,
// and keeps the current choice: adapter, output, mode, windowed or exclusive
// full screen, and the borderless window style. It places and sizes the main
// window for that choice and keeps the window, client, monitor and work-area
// rectangles. It creates no device: the window manager resets the graphics
// device from the selection held here.
//
// The adapters, outputs and modes come from a host::IDisplaySource (SDL's
// displays unless a test gives its own); the window is a host::IMainWindow.
//
// Mode lists: an output's list holds first its sRGB (29) sizes from the
// largest down, then its plain (28) sizes in the same order; sizes below
// 1024 x 576 never appear and a size reported at several refresh rates
// appears once; 2560x1440, 1920x1080 and 1280x720 are added whenever the
// output reaches them in both dimensions, and recorded in the added-size
// list when the output did not report them. Added sizes serve a window only.
//
// Main thread only.

#include "host/Displays.h"
#include "host/MainWindow.h"

#include <cstdint>
#include <string>
#include <vector>

// Results (the platform's HRESULT values).
inline constexpr std::int32_t kDisplayOk = 0;
inline constexpr std::int32_t kDisplayFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kDisplayNoAdapter = static_cast<std::int32_t>(0x82000003u);
inline constexpr std::int32_t kDisplayNoWindowedOutput = static_cast<std::int32_t>(0x82000004u);

// The smallest mode an output's list keeps.
inline constexpr std::uint32_t kMinimumModeWidth = 1024;
inline constexpr std::uint32_t kMinimumModeHeight = 576;

struct DisplayModeEntry {
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    std::uint32_t m_nFormat = 0;
    friend bool operator==(const DisplayModeEntry&, const DisplayModeEntry&) = default;
};

struct DisplayModeSelection {
    std::uint32_t m_nAdapter = 0;
    std::uint32_t m_nOutput = 0;
    std::uint32_t m_nMode = 0;
};

struct DisplayOutputRecord {
    // The output description: device name, desktop rectangle, monitor
    // handle (the source's monitor number + 1; 0 none).
    std::string m_deviceName;
    host::ScreenRect m_desktop;
    std::uintptr_t m_nMonitor = 0;
    std::vector<DisplayModeEntry> m_modes;
    std::vector<DisplayModeEntry> m_addedSizes;
    std::uint32_t m_nHasModes = 0;
    std::uint32_t m_nCurrentMode = 0;
    std::uint32_t m_nWindowed = 0;
    // The output's own number in the source. Records without modes are left
    // out, so a record's list position may differ from it.
    int m_nSourceIndex = 0;
};

struct DisplayAdapterRecord {
    std::vector<DisplayOutputRecord> m_outputs;
    std::uint32_t m_nSelectedOutput = 0;
    int m_nSourceIndex = 0; // the adapter's own number in the source
};

// Format ascending, then width descending, then height descending.
bool CompareDisplayModes(const host::DisplayModeInfo& left, const host::DisplayModeInfo& right);

class CD3D11System {
public:
    CD3D11System() = default;
    CD3D11System(const CD3D11System&) = delete;
    CD3D11System& operator=(const CD3D11System&) = delete;

    // The source of adapters and modes (null: SDL's).
    void SetDisplaySource(host::IDisplaySource* pSource) { m_pSource = pSource; }

    // Releases the output, lists the displays (their failure code as it is),
    // then reads the window's style and rectangles; 0.
    std::int32_t Initialize(host::IMainWindow* pWindow);
    std::int32_t ReleaseOutput();
    // 0 or kDisplayFail. The mode argument is not used: the output's
    // current mode counts.
    std::int32_t SelectOutput(std::uint32_t nAdapter, std::uint32_t nOutput, std::uint32_t nMode);
    std::int32_t ApplySelection();
    std::int32_t ApplySelectionIf(std::int32_t nFlag) { return nFlag ? ApplySelection() : 0; }
    std::int32_t SetBorderless(std::int32_t nFlag);
    std::int32_t SetClientSize(std::int32_t nWidth, std::int32_t nHeight);
    void NotifyModeChanged() {}
    std::int32_t ResizeWindow(std::int32_t nWidth, std::int32_t nHeight);
    std::int32_t ResetForClientSize();
    // Null (0) stands for the monitor the window is on.
    void UpdateMonitorRect(std::uintptr_t nMonitor);
    void SetWindowSize(std::int32_t nWidth, std::int32_t nHeight, std::int32_t nPopup);
    const host::ScreenRect* GetClientArea() const { return &m_clientRect; }
    const host::ScreenRect* GetWindowArea() const { return &m_windowRect; }
    const host::ScreenRect* GetSavedClientArea() const { return &m_savedClientRect; }
    void RefreshMonitorInfo();
    void RefreshMonitorInfoIfExclusive();
    // 1 after copying, 0 for a null pointer.
    std::int32_t GetMonitorRect(host::ScreenRect* pRect) const;
    std::int32_t GetWorkArea(host::ScreenRect* pRect) const;
    std::int32_t FitWindowToMode(std::int32_t nWidth, std::int32_t nHeight);
    host::IMainWindow* GetModeWindow();
    void PlaceWindow(std::int32_t nTopmost);

    std::int32_t EnumerateDisplays();
    std::int32_t CheckFeatureLevel(std::uint32_t nAdapter);
    std::int32_t FallBackToWindowed();
    // Null (0) before the graphics device exists or without a listed mode.
    std::uintptr_t GetCurrentMonitor() const;
    std::int32_t IsExclusiveFullScreen() const { return m_nWindowed == 0 ? 1 : 0; }
    std::int32_t FindModeIndex(DisplayModeSelection& selection, std::uint32_t nWidth, std::uint32_t nHeight,
                               std::uint32_t nAdapter, std::uint32_t nOutput) const;
    std::int32_t FindModeForSize(DisplayModeSelection& selection, std::uint32_t nWidth, std::uint32_t nHeight,
                                 std::int32_t nWindowed) const;
    std::int32_t SelectMode(const DisplayModeSelection& selection);
    std::int32_t SelectModeAt(std::uint32_t nAdapter, std::uint32_t nOutput, std::uint32_t nMode);
    std::int32_t SetSwapEffect(std::uint32_t nEffect);
    std::int32_t ToggleFullScreen();
    void CaptureWindowRects();

    // The current selection; null when there is none.
    const DisplayOutputRecord* GetSelectedOutput() const;
    const DisplayModeEntry* GetCurrentModeEntry() const;
    bool IsAddedDisplayMode(const DisplayOutputRecord& output, const DisplayModeEntry& entry) const;

    const std::vector<DisplayAdapterRecord>& GetAdapters() const { return m_adapters; }
    std::uint32_t GetSelectedAdapter() const { return m_nSelectedAdapter; }
    std::uint32_t IsWindowed() const { return m_nWindowed; }
    void SetWindowed(std::uint32_t nWindowed) { m_nWindowed = nWindowed; }
    std::uint32_t IsBorderless() const { return m_nBorderless; }
    bool IsReady() const { return m_nReady != 0; }
    bool HoldsOutput() const { return m_bOutputHeld; }
    std::uint32_t GetPresentationWidth() const { return m_nPresentationWidth; }
    std::uint32_t GetPresentationHeight() const { return m_nPresentationHeight; }
    std::uint32_t GetWindowStyle() const { return m_nWindowStyle; }
    std::uint32_t GetSwapEffect() const { return m_nSwapEffect; }
    host::IMainWindow* GetWindow() const { return m_pWindow; }
    // The window is about to go: nothing of the display system uses it after.
    void ForgetWindow() { m_pWindow = nullptr; }
    // The machine's displays this system lists (the SDL source by default).
    host::IDisplaySource& GetDisplaySource() const { return Source(); }

private:
    host::IDisplaySource& Source() const;
    DisplayOutputRecord* SelectedOutput();
    void AddFormatModes(DisplayOutputRecord& output, int nAdapter, int nOutput, std::uint32_t nFormat);
    void LogMonitors();
    void SetPresentationSize(std::int32_t nWidth, std::int32_t nHeight);

    host::IDisplaySource* m_pSource = nullptr;
    std::vector<DisplayAdapterRecord> m_adapters;
    std::uint32_t m_nSelectedAdapter = 0;
    std::uint32_t m_nWindowed = 0;
    std::uint32_t m_nBorderless = 0;
    bool m_bOutputHeld = false; // the selected output's reference
    std::uint32_t m_nPresentationWidth = 0;
    std::uint32_t m_nPresentationHeight = 0;
    host::IMainWindow* m_pWindow = nullptr;
    std::uint32_t m_nWindowStyle = 0;
    host::ScreenRect m_windowRect;
    host::ScreenRect m_clientRect;
    host::ScreenRect m_savedClientRect;
    host::ScreenRect m_workRect;
    host::ScreenRect m_monitorRect;
    std::uint32_t m_nSwapEffect = 0;
    std::uint32_t m_nReady = 0;
};

// Publishes the one display system in the global pointer; 1.
std::int32_t GetD3D11System();
// The published display system; null before GetD3D11System.
CD3D11System* GetDisplaySystem();
