#include "game/app/window/WindowManager.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/GraphicsOutput.h"
#include "engine/platform/context/DebugLog.h"
#include "game/app/shell/Application.h"
#include "game/app/startup/WindowSystem.h"
#include "game/app/window/Config.h"
#include "game/app/window/DisplaySystem.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/UserFolder.h"
#include "game/services/input/FrameInputState.h"
#include "game/services/input/InputState.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/scene/PendingRendererOutput.h"
#include "game/services/states/GameStates.h"
#include "host/MessageBox.h"

#include <algorithm>
#include <atomic>

namespace {

host::ScreenRect g_sharedWindowRect;
std::int32_t g_nCloseBlockCounter = 0;
bool g_bMinimisedOnDeactivation = false;
bool g_bWasMinimised = false;

// The marker bit the Backspace and Escape releases carry.
constexpr std::uint64_t kKeyMouseMarker = 0x100;

CD3D11System* DisplaySystem()
{
    return GetDisplaySystem();
}

bool IsDisplayReady()
{
    const CD3D11System* const pDisplay = DisplaySystem();
    return pDisplay && pDisplay->IsReady();
}

bool IsDisplayExclusive()
{
    const CD3D11System* const pDisplay = DisplaySystem();
    return pDisplay && pDisplay->IsExclusiveFullScreen();
}

bool IsDisplayWindowed()
{
    const CD3D11System* const pDisplay = DisplaySystem();
    return pDisplay && pDisplay->IsWindowed();
}

std::int32_t LowWord(std::int64_t nValue)
{
    return static_cast<std::int16_t>(nValue & 0xFFFF);
}

std::int32_t HighWord(std::int64_t nValue)
{
    return static_cast<std::int16_t>((nValue >> 16) & 0xFFFF);
}

// Sets the window mode in the current and the stored option block.
void StoreWindowMode(std::int32_t nMode)
{
    CEnvironment& environment = GetEnvironment();
    environment.GetSettings().SetOption(kOptionWindowMode, nMode);
    environment.GetStoredOptions()->SetOption(kOptionWindowMode, nMode);
}

} // namespace

host::ScreenRect& GetSharedWindowRect()
{
    return g_sharedWindowRect;
}

std::int32_t& GetCloseBlockCounter()
{
    return g_nCloseBlockCounter;
}

void CWindowManager::OnActivate(int nState, bool bMinimised)
{
    std::int32_t nActive = m_nActive;
    if (bMinimised || nState == static_cast<int>(host::kActivateInactive)) {
        nActive = 0;
    } else if (nState == static_cast<int>(host::kActivateActive)) {
        nActive = 1;
        g_bMinimisedOnDeactivation = false;
    } else if (nState == static_cast<int>(host::kActivateClick)) {
        nActive = 1;
    }
    if (nActive == m_nActive) return;
    m_nActive = nActive;
    GetWindowInputState().ResetButtons();
    GetInputState().ClearKeyboardCounters();
}

std::int64_t MainWindowProc(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam)
{
    return GetWindowManager().WindowProc(nMessage, wParam, lParam);
}

std::int64_t CWindowManager::WindowProc(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam)
{
    // No composition window and no candidate window: the game shows no IME.
    if (nMessage == host::kMsgImeStartComposition) return 0;
    if (nMessage == host::kMsgImeSetContext) lParam &= ~std::int64_t{1};
    return HandleMessage(nMessage, wParam, lParam);
}

void CWindowManager::PostWindowMessage(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam)
{
    m_posted.push_back({nMessage, wParam, lParam});
}

void CWindowManager::PostKeyAsMouse(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam)
{
    PostWindowMessage(nMessage, wParam, lParam);
}

std::int64_t CWindowManager::HandleMessage(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam)
{
    // The pointer record sees the message as it came.
    GetWindowInputState().OnMouseMove(nMessage, static_cast<std::intptr_t>(lParam));

    const std::uint64_t nHeld = m_pWindow ? m_pWindow->GetHeldInputBits() : 0;
    if (nMessage == host::kMsgMouseMove || nMessage == host::kMsgRButtonDown || nMessage == host::kMsgRButtonUp) {
        if (nHeld & host::kHeldEnterKey) wParam |= host::kMkLButton;
        wParam &= ~kKeyMouseMarker;
    }

    if (nMessage == host::kMsgKeyDown || nMessage == host::kMsgKeyUp) {
        const bool bDown = nMessage == host::kMsgKeyDown;
        const bool bRepeat = (lParam & host::kKeyRepeatBit) != 0;
        const std::uint64_t nModifiers =
            nHeld & (host::kMkControl | host::kMkLButton | host::kMkMButton | host::kMkRButton | host::kMkShift);
        std::int32_t nX = 0, nY = 0;
        if (wParam == host::kKeyEnter || wParam == host::kKeyBackspace || wParam == host::kKeyEscape)
            GetCursorClientPosition(nX, nY);
        const std::int64_t nPoint = host::PackPoint(nX, nY);
        if (wParam == host::kKeyEnter) {
            if (!bDown)
                PostKeyAsMouse(host::kMsgLButtonUp, nModifiers | host::kMkLButton, nPoint);
            else if (!bRepeat)
                PostKeyAsMouse(host::kMsgLButtonDown, nModifiers | host::kMkLButton, nPoint);
            return 0;
        }
        if (wParam == host::kKeyBackspace || wParam == host::kKeyEscape) {
            if (!bDown)
                PostKeyAsMouse(host::kMsgRButtonUp, nModifiers | host::kMkRButton | kKeyMouseMarker, nPoint);
            else if (!bRepeat)
                PostKeyAsMouse(host::kMsgRButtonDown, nModifiers | host::kMkRButton, nPoint);
            return 0;
        }
    }

    switch (nMessage) {
    case host::kMsgDestroy: return OnDestroy();
    case host::kMsgMove: return OnMove(LowWord(lParam), HighWord(lParam));
    case host::kMsgSize: return OnSize(wParam, LowWord(lParam), HighWord(lParam));
    case host::kMsgActivate: OnActivate(static_cast<int>(wParam & 0xFFFF), IsMinimised()); return 0;
    case host::kMsgPaint: return OnPaint();
    case host::kMsgClose: return OnClose();
    case host::kMsgQueryOpen: return OnQueryOpen();
    case host::kMsgEraseBackground: return OnEraseBackground();
    case host::kMsgActivateApp: OnActivateApp(wParam != 0); return 0;
    case host::kMsgSetCursor: return OnSetCursor(lParam);
    case host::kMsgGetMinMaxInfo: return OnGetMinMaxInfo();
    case host::kMsgWindowPosChanging: return DefaultProc(nMessage, wParam, lParam); // SDL sends none
    case host::kMsgWindowPosChanged: return OnWindowPosChanged();
    case host::kMsgDisplayChange: return OnDisplayChange(wParam, lParam);
    case host::kMsgNcHitTest: return OnNcHitTest(lParam);
    case host::kMsgNcPaint: return OnNcPaint();
    case host::kMsgKeyDown: return OnKeyDown(wParam, lParam);
    case host::kMsgSysCommand: return OnSysCommand(wParam, lParam);
    case host::kMsgSystemMenuRequest: OnSystemMenuRequest(); return 0;
    case kMsgSwitchToWindowed:
    case kMsgSwitchToBorderless: OnWindowModeSwitch(nMessage); return 0;
    default: return DefaultProc(nMessage, wParam, lParam);
    }
}

std::int64_t CWindowManager::OnKeyDown(std::uint64_t nKey, std::int64_t lParam)
{
    // The system keys in exclusive full screen: the platform was sent a
    // Shift press and release so they opened no menu; SDL opens none.
    return DefaultProc(host::kMsgKeyDown, nKey, lParam);
}

std::int64_t CWindowManager::OnGetMinMaxInfo()
{
    // The platform fixed the tracking size to the configured client size so
    // the player could not resize the window; the SDL window is made
    // without a resizable frame, which does the same.
    return 0;
}

std::int64_t CWindowManager::OnMove(std::int32_t, std::int32_t)
{
    if (IsDisplayWindowed()) DisplaySystem()->CaptureWindowRects();
    return 0;
}

std::int64_t CWindowManager::OnNcHitTest(std::int64_t lParam)
{
    if (IsDisplayExclusive() && !IsMinimised()) return host::kHitClient;
    return DefaultProc(host::kMsgNcHitTest, 0, lParam);
}

std::int64_t CWindowManager::OnDestroy()
{
    PostWindowMessage(host::kMsgQuit, 0, 0);
    m_pWindow = nullptr;
    return 0;
}

std::int64_t CWindowManager::OnWindowPosChanging(std::uint32_t nFlags, std::int32_t nX, std::int32_t nY,
                                                 std::int32_t nWidth, std::int32_t nHeight, bool bToTop)
{
    CD3D11System* const pDisplay = DisplaySystem();
    if (!pDisplay || !pDisplay->IsReady()) return 0;
    m_nCurrentMonitor = pDisplay->GetCurrentMonitor();
    host::ScreenRect monitor;
    pDisplay->GetMonitorRect(&monitor);
    const bool bMovesAndSizes = (nFlags & (host::kPlaceNoSize | host::kPlaceNoMove)) !=
                                (host::kPlaceNoSize | host::kPlaceNoMove);
    if (bMovesAndSizes && nX != kMinimisedPosition && nY != kMinimisedPosition && nWidth > 0 && nHeight > 0 &&
        pDisplay->IsExclusiveFullScreen() && nWidth != monitor.Width() && nHeight != monitor.Height() && !bToTop) {
        PostWindowMessage(kMsgSwitchToWindowed, 0, 0);
        vexa::PrintDebugMessage("m_bActiveApp = %d\n", m_bActiveApp);
        return 0;
    }
    return DefaultProc(host::kMsgWindowPosChanging, 0, 0);
}

int CWindowManager::ShowMessageBox(const char* pszText, std::uint32_t nType)
{
    return host::ShowMessageBox(pszText ? pszText : "", kProgramTitleText, nType);
}

std::int64_t CWindowManager::DefaultProc(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t /*lParam*/)
{
    if (!m_pWindow) return 0;
    if (nMessage == host::kMsgSysCommand) {
        switch (wParam & 0xFFF0) {
        case host::kSysCommandMinimize: m_pWindow->Minimize(); break;
        case host::kSysCommandRestore: m_pWindow->Show(); break;
        case host::kSysCommandClose: PostWindowMessage(host::kMsgClose, 0, 0); break;
        default: break;
        }
    }
    return 0;
}

std::int64_t CWindowManager::OnClose()
{
    // On the title screen, while a block is held, or minimised: ignored.
    if (GetGameStateManager().IsTopStateNamed("CTitleState")) return 0;
    if (g_nCloseBlockCounter > 0 || IsMinimised()) return 0;
    m_nCloseRequested = 1;
    ++g_nCloseBlockCounter;
    UpdateCloseItem();
    m_bActiveApp = 1;
    return 0;
}

void CWindowManager::OnActivateApp(bool bActive)
{
    if (!IsDisplayReady()) return;
    if (bActive) {
        m_bActiveApp = 1;
        return;
    }
    m_bActiveApp = 0;
    if (IsDisplayExclusive() && !g_bMinimisedOnDeactivation && m_pWindow) {
        m_pWindow->Minimize();
        g_bMinimisedOnDeactivation = true;
    }
}

std::int64_t CWindowManager::OnSize(std::uint64_t nKind, std::int32_t nWidth, std::int32_t nHeight)
{
    const CConfig* const pConfig = GetConfig();
    CD3D11System* const pDisplay = DisplaySystem();
    const bool bWindowMode1 = GetEnvironment().IsWindowMode1();
    if (nKind == host::kSizeRestored) {
        if (bWindowMode1 && pConfig && pConfig->GetConfiguredWidth() > 0 && pConfig->GetConfiguredHeight() > 0 &&
            m_nModeSwitchGuard && pDisplay && pDisplay->IsReady() && pDisplay->IsWindowed() && m_pWindow) {
            const host::ScreenRect outer = m_pWindow->AdjustRect({0, 0, nWidth, nHeight}, pDisplay->GetWindowStyle());
            if (outer.Width() != g_sharedWindowRect.Width() || outer.Height() != g_sharedWindowRect.Height()) {
                if (pDisplay->ResizeWindow(pConfig->GetConfiguredWidth(), pConfig->GetConfiguredHeight()) < 0)
                    m_bActiveApp = 0;
                if (pDisplay->IsWindowed()) g_sharedWindowRect = m_pWindow->GetWindowRect();
            }
        }
        g_bWasMinimised = false;
    } else if (nKind == host::kSizeMinimized) {
        g_bWasMinimised = true;
        if (bWindowMode1 && m_pWindow) {
            const host::ScreenRect normal = m_pWindow->GetWindowRect();
            if (normal.left != kMinimisedPosition) g_sharedWindowRect = normal;
        }
    }
    return 0;
}

std::int64_t CWindowManager::OnSetCursor(std::int64_t lParam)
{
    if (IsMinimised()) return 0;
    if (LowWord(lParam) == host::kHitCaption) {
        if (m_pWindow) m_pWindow->SetCursorVisible(true);
        return 1;
    }
    if (GetEnvironment().GetSettings().m_nHardwareCursor == 1) {
        if (m_pWindow) m_pWindow->SetCursorVisible(false);
        return 1;
    }
    return 0;
}

std::int64_t CWindowManager::OnSysCommand(std::uint64_t nCommand, std::int64_t lParam)
{
    const std::uint64_t nKind = nCommand & 0xFFF0;
    if (nKind == host::kSysCommandMinimize && !m_nMinimiseAllowed) return 0;
    if (nKind == host::kSysCommandMaximize && IsDisplayExclusive()) return 0;
    return DefaultProc(host::kMsgSysCommand, nCommand, lParam);
}

std::int64_t CWindowManager::OnDisplayChange(std::uint64_t, std::int64_t)
{
    const CConfig* const pConfig = GetConfig();
    const bool bFits = !pConfig || HasFittingDisplayMode(pConfig->GetConfiguredWidth(), pConfig->GetConfiguredHeight());
    if (!IsMinimised() && !bFits) {
        if (m_pWindow) m_pWindow->Minimize();
        return 0;
    }
    if ((IsDisplayWindowed() || IsMinimised()) && DisplaySystem()) DisplaySystem()->RefreshMonitorInfo();
    return 0;
}

std::int64_t CWindowManager::OnQueryOpen()
{
    const CConfig* const pConfig = GetConfig();
    if (pConfig && !HasFittingDisplayMode(pConfig->GetConfiguredWidth(), pConfig->GetConfiguredHeight())) return 0;
    if (IsDisplayExclusive()) {
        if (!m_nMinimiseAllowed) return 0;
        DisplaySystem()->RefreshMonitorInfo();
    }
    return 1;
}

void CWindowManager::OnSystemMenuRequest()
{
    // The item states of the platform's system menu; SDL shows no such
    // menu, so nothing is chosen and no command follows.
    const bool bMinimised = IsMinimised();
    m_bRestoreItemEnabled = bMinimised;
    m_bMinimiseItemEnabled = !bMinimised && m_nMinimiseAllowed;
    UpdateCloseItem();
}

void CWindowManager::OnWindowModeSwitch(std::uint32_t nMessage)
{
    if (IsMinimised()) return;
    CD3D11System* const pDisplay = DisplaySystem();
    const bool bBorderless = nMessage == kMsgSwitchToBorderless;
    StoreWindowMode(bBorderless ? 2 : 1);
    if (!pDisplay) return;
    if (pDisplay->IsWindowed()) {
        if (bBorderless) pDisplay->UpdateMonitorRect(0);
        pDisplay->SetBorderless(bBorderless ? 1 : 0);
    } else {
        pDisplay->ToggleFullScreen();
        pDisplay->PlaceWindow(bBorderless ? 1 : 0);
    }
    if (CConfig* const pConfig = GetConfig())
        pDisplay->SetWindowSize(pConfig->GetConfiguredWidth(), pConfig->GetConfiguredHeight(), bBorderless ? 1 : 0);
    pDisplay->CaptureWindowRects();
}

void CWindowManager::UpdateCloseItem()
{
    m_bCloseItemEnabled = g_nCloseBlockCounter == 0;
}

void CWindowManager::AdjustCloseBlocks(std::int32_t nDelta)
{
    std::atomic_ref<std::int32_t>(m_nPendingCloseBlocks).fetch_add(nDelta, std::memory_order_acq_rel);
}

void CWindowManager::ApplyCloseBlocks()
{
    std::atomic_ref<std::int32_t> pending(m_nPendingCloseBlocks);
    while (pending.load(std::memory_order_acquire) < 0) {
        ++g_nCloseBlockCounter;
        pending.fetch_add(1, std::memory_order_acq_rel);
        UpdateCloseItem();
    }
    while (pending.load(std::memory_order_acquire) > 0) {
        if (g_nCloseBlockCounter > 0) --g_nCloseBlockCounter;
        pending.fetch_sub(1, std::memory_order_acq_rel);
        UpdateCloseItem();
    }
}

void CWindowManager::GetCursorClientPosition(std::int32_t& nX, std::int32_t& nY) const
{
    if (!m_pWindow) {
        const host::ScreenPoint screen = host::GetScreenCursorPosition();
        nX = screen.x;
        nY = screen.y;
        return;
    }
    const host::ScreenPoint cursor = m_pWindow->GetCursorPosition();
    if (IsDisplayExclusive()) {
        host::ScreenRect monitor;
        DisplaySystem()->GetMonitorRect(&monitor);
        nX = cursor.x - monitor.left;
        nY = cursor.y - monitor.top;
        return;
    }
    const host::ScreenPoint corner = m_pWindow->ClientToScreen({0, 0});
    nX = cursor.x - corner.x;
    nY = cursor.y - corner.y;
}

bool CWindowManager::TakeMessage(host::WindowMessage& message)
{
    if (!m_posted.empty()) {
        message = m_posted.front();
        m_posted.pop_front();
        return true;
    }
    return host::PollSdlWindowMessage(message);
}

void CWindowManager::SetOwnedWindow(host::IMainWindow* pWindow)
{
    DestroyOwnedWindow();
    m_pOwnedWindow.reset(pWindow);
    m_pWindow = pWindow;
}

void CWindowManager::DestroyOwnedWindow()
{
    if (!m_pOwnedWindow) return;
    if (m_pWindow == m_pOwnedWindow.get()) m_pWindow = nullptr;
    m_pOwnedWindow.reset();
}

bool CWindowManager::PumpMessages()
{
    // Another copy was refused and asks for this window: restored and shown.
    if (m_pInstanceLock && m_pInstanceLock->TakeRaiseRequests() && m_pWindow) m_pWindow->Show();
    host::WindowMessage message;
    while (TakeMessage(message)) {
        if (message.message == host::kMsgQuit) return false;
        WindowProc(message.message, message.wParam, message.lParam);
    }
    return true;
}

std::int32_t CWindowManager::InitDisplaySystem(std::int32_t nAdapter, std::int32_t nOutput)
{
    const CConfig* const pConfig = GetConfig();
    std::int32_t nWidth = 0, nHeight = 0, nBits = 0;
    if (!pConfig || !pConfig->GetFullScreenModeSize(nWidth, nHeight, nBits)) return kDisplayFail;
    GetD3D11System();
    CD3D11System& display = *DisplaySystem();
    const std::int32_t nInit = display.Initialize(m_pWindow);
    if (nInit < 0 && nInit != kDisplayNoWindowedOutput) return nInit;
    DisplayModeSelection selection;
    const std::int32_t nFound = display.FindModeIndex(selection, static_cast<std::uint32_t>(nWidth),
                                                      static_cast<std::uint32_t>(nHeight),
                                                      static_cast<std::uint32_t>(nAdapter),
                                                      static_cast<std::uint32_t>(nOutput));
    if (nFound < 0 && pConfig->IsExclusiveFullScreen()) return nFound;
    // A size the output does not list leaves the output's first mode current.
    if (nFound >= 0) display.SelectMode(selection);
    display.SetSwapEffect(0);
    if (vexa::GetGraphicsFeatureLevel(vexa::GetGraphicsDevice()) < host::kFeatureLevel11_0) return nFound;
    return display.ApplySelection();
}

std::int32_t CWindowManager::ApplyInitialWindowMode()
{
    m_nSwitching = 1;
    std::int32_t nResult = 0;
    CD3D11System* const pDisplay = DisplaySystem();
    CConfig* const pConfig = GetConfig();
    if (pDisplay && pDisplay->IsWindowed()) {
        const auto bringUp = [&](bool bToggle) {
            if (bToggle) pDisplay->ToggleFullScreen();
            const bool bReset = ResetDisplayDevice(0) != 0;
            pDisplay->PlaceWindow(GetEnvironment().IsWindowMode2() ? 1 : 0);
            return bReset;
        };
        if (pConfig && pConfig->IsExclusiveFullScreen()) {
            if (!bringUp(true)) {
                // Exclusive full screen failed: once more in a captioned
                // window, and that mode is kept.
                StoreWindowMode(1);
                pConfig->SetExclusiveFullScreen(false);
                nResult = bringUp(true) ? 0 : kDisplayFail;
            }
        } else {
            nResult = bringUp(false) ? 0 : kDisplayFail;
        }
    }
    m_nSwitching = 0;
    if (pDisplay) m_nCurrentMonitor = pDisplay->GetCurrentMonitor();
    return nResult;
}

std::int32_t CWindowManager::InitializeDisplay()
{
    const std::int32_t nAdapter = m_nAdapterNumber < 0 ? 0 : m_nAdapterNumber;
    const std::int32_t nOutput = m_nOutputNumber < 0 ? 0 : m_nOutputNumber;
    CConfig* const pConfig = GetConfig();
    std::int32_t nDisplay = InitDisplaySystem(nAdapter, nOutput);
    if (nDisplay < 0 && pConfig && pConfig->IsExclusiveFullScreen()) {
        // The configured size is not a mode of the output (a first start on
        // a smaller monitor): as when the exclusive reset fails, the game
        // goes on in a captioned window, and that mode is kept, rather than
        // refusing to start.
        baselib::GetBaseLibLog().AddLine("force window mode.\n");
        StoreWindowMode(1);
        pConfig->SetExclusiveFullScreen(false);
        nDisplay = InitDisplaySystem(nAdapter, nOutput);
    }
    if (nDisplay < 0) return 0;
    if (ApplyInitialWindowMode() < 0) return 0;
    CD3D11System* const pDisplay = DisplaySystem();
    if (pDisplay && pDisplay->IsWindowed() && m_pWindow) {
        if (GetEnvironment().IsWindowMode2() && pConfig) {
            pDisplay->SetBorderless(1);
            pDisplay->SetWindowSize(pConfig->GetConfiguredWidth(), pConfig->GetConfiguredHeight(), 1);
            pConfig->SetCurrentSize(pConfig->GetConfiguredWidth(), pConfig->GetConfiguredHeight());
            m_pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, 0, 0, pConfig->GetConfiguredWidth(),
                                    pConfig->GetConfiguredHeight(), host::kPlaceNoMove | host::kPlaceNoActivate);
        } else {
            m_pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, 0, 0, 0, 0,
                                    host::kPlaceNoMove | host::kPlaceNoSize | host::kPlaceNoActivate);
        }
    }
    if (m_pWindow) {
        m_pWindow->Show();
        // The platform's nudge that gives the window the focus: a button
        // release and a move command, the cursor put back where it was.
        const host::ScreenPoint cursor = m_pWindow->GetCursorPosition();
        PostWindowMessage(host::kMsgLButtonUp, 0, 0);
        HandleMessage(host::kMsgSysCommand, host::kSysCommandMove, 0);
        m_pWindow->SetCursorPosition(cursor);
    }
    return 1;
}

std::int32_t ResetDisplayDevice(std::int32_t nFlag)
{
    const CD3D11System* const pDisplay = GetDisplaySystem();
    const DisplayModeEntry* const pMode = pDisplay ? pDisplay->GetCurrentModeEntry() : nullptr;
    if (!pMode) return 0;
    const auto nWidth = pMode->m_nWidth;
    const auto nHeight = pMode->m_nHeight;
    const vexa::SGraphicsOutputDesc desc = vexa::MakeGraphicsOutputDesc(nWidth, nHeight, nFlag == 0);
    vexa::SGraphicsDeviceParameters parameters;
    parameters.m_pWindow = GetWindowManager().GetWindow();
    parameters.m_nWindowed = pDisplay->IsWindowed();
    parameters.m_nMonitor = pDisplay->GetCurrentMonitor();
    if (!vexa::ResetGraphicsOutput(vexa::GetGraphicsDevice(), &desc, &parameters)) return 0;
    SetRendererOutputSize(desc.GetWidth(), desc.GetHeight());
    return 1;
}

void ConfirmCloseRequest()
{
    CWindowManager& windows = GetWindowManager();
    if (!windows.m_nCloseRequested) return;
    ClearMessageParams();
    const std::string question = cmd_support::FormatText(kMessageConfirmClose);
    if (GetRuleDialogs().OpenYesNoMessageDialog(kMessageConfirmClose, question.c_str()) != 0)
        SetExitRequestBit();
    else
        windows.AdjustCloseBlocks(1); // releases the block the close took, next frame
    windows.m_nCloseRequested = 0;
}

void ApplyPendingWindowMode(CWindowManager& manager)
{
    manager.m_operations.push_back(EWindowOperation::kWindowMode);
    if (!manager.m_bWindowModePending) return;
    manager.m_nWindowMode = manager.m_nPendingWindowMode;
    manager.m_bWindowModePending = false;
}

void ApplyPendingDisplayMode(CWindowManager& manager)
{
    manager.m_operations.push_back(EWindowOperation::kDisplayMode);
    if (manager.m_nPendingDisplayMode < 0) return;
    manager.m_nDisplayMode = manager.m_nPendingDisplayMode;
    manager.m_nPendingDisplayMode = -1;
}

void BalanceCursorVisibility(CWindowManager& manager)
{
    manager.m_operations.push_back(EWindowOperation::kCursor);
    while (manager.m_nCursorPending > 0) {
        ++manager.m_nCursorShowCount;
        --manager.m_nCursorPending;
    }
    while (manager.m_nCursorPending < 0) {
        --manager.m_nCursorShowCount;
        ++manager.m_nCursorPending;
    }
}

CWindowManager& GetWindowManager()
{
    static CWindowManager s_manager;
    return s_manager;
}
