#include "host/MainWindow.h"

#include <SDL.h>

#include <string>

namespace host {

namespace {

class CSdlMainWindow final : public IMainWindow {
public:
    CSdlMainWindow(SDL_Window* pWindow, std::uint32_t nStyle) : m_pWindow(pWindow), m_nStyle(nStyle) {}
    ~CSdlMainWindow() override { SDL_DestroyWindow(m_pWindow); }

    ScreenRect GetWindowRect() const override
    {
        int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
        SDL_GetWindowPosition(m_pWindow, &nX, &nY);
        SDL_GetWindowSize(m_pWindow, &nWidth, &nHeight);
        const ScreenRect frame = Frame();
        return {nX - frame.left, nY - frame.top, nX + nWidth + frame.right, nY + nHeight + frame.bottom};
    }
    ScreenRect GetClientRect() const override
    {
        int nWidth = 0, nHeight = 0;
        SDL_GetWindowSize(m_pWindow, &nWidth, &nHeight);
        return {0, 0, nWidth, nHeight};
    }
    ScreenPoint ClientToScreen(ScreenPoint point) const override
    {
        int nX = 0, nY = 0;
        SDL_GetWindowPosition(m_pWindow, &nX, &nY);
        return {point.x + nX, point.y + nY};
    }
    std::uint32_t GetStyle() const override { return m_nStyle; }
    void SetStyle(std::uint32_t nStyle) override
    {
        m_nStyle = nStyle;
        SDL_SetWindowBordered(m_pWindow, (nStyle & kWindowStylePopupBit) ? SDL_FALSE : SDL_TRUE);
    }
    ScreenRect AdjustRect(ScreenRect client, std::uint32_t nStyle) const override
    {
        if (nStyle & kWindowStylePopupBit) return client;
        const ScreenRect frame = Frame();
        return {client.left - frame.left, client.top - frame.top, client.right + frame.right,
                client.bottom + frame.bottom};
    }
    void SetPlacement(EWindowOrder eOrder, std::int32_t nX, std::int32_t nY, std::int32_t nWidth,
                      std::int32_t nHeight, std::uint32_t nFlags) override
    {
        SDL_SetWindowAlwaysOnTop(m_pWindow, eOrder == EWindowOrder::kTopmost ? SDL_TRUE : SDL_FALSE);
        const ScreenRect frame = (m_nStyle & kWindowStylePopupBit) ? ScreenRect{} : Frame();
        if (!(nFlags & kPlaceNoSize)) {
            const int nClientWidth = nWidth - frame.left - frame.right;
            const int nClientHeight = nHeight - frame.top - frame.bottom;
            if (nClientWidth > 0 && nClientHeight > 0) SDL_SetWindowSize(m_pWindow, nClientWidth, nClientHeight);
        }
        if (!(nFlags & kPlaceNoMove)) SDL_SetWindowPosition(m_pWindow, nX + frame.left, nY + frame.top);
        if (nFlags & kPlaceShowWindow) SDL_ShowWindow(m_pWindow);
    }
    int GetMonitor() const override
    {
        const int nDisplay = SDL_GetWindowDisplayIndex(m_pWindow);
        return nDisplay < 0 ? 0 : nDisplay;
    }
    bool IsMinimized() const override { return (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MINIMIZED) != 0; }
    void Minimize() override { SDL_MinimizeWindow(m_pWindow); }
    void Show() override { SDL_ShowWindow(m_pWindow); }
    void SetCursorVisible(bool bVisible) override { SDL_ShowCursor(bVisible ? SDL_ENABLE : SDL_DISABLE); }
    ScreenPoint GetCursorPosition() const override
    {
        int nX = 0, nY = 0;
        SDL_GetGlobalMouseState(&nX, &nY);
        return {nX, nY};
    }
    void SetCursorPosition(ScreenPoint point) override { SDL_WarpMouseGlobal(point.x, point.y); }
    std::uint64_t GetHeldInputBits() const override
    {
        std::uint64_t nBits = 0;
        const Uint32 nButtons = SDL_GetMouseState(nullptr, nullptr);
        if (nButtons & SDL_BUTTON(SDL_BUTTON_LEFT)) nBits |= kMkLButton;
        if (nButtons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) nBits |= kMkMButton;
        if (nButtons & SDL_BUTTON(SDL_BUTTON_RIGHT)) nBits |= kMkRButton;
        const SDL_Keymod nMods = SDL_GetModState();
        if (nMods & KMOD_SHIFT) nBits |= kMkShift;
        if (nMods & KMOD_CTRL) nBits |= kMkControl;
        const Uint8* const pKeys = SDL_GetKeyboardState(nullptr);
        if (pKeys && (pKeys[SDL_SCANCODE_RETURN] || pKeys[SDL_SCANCODE_KP_ENTER])) nBits |= kHeldEnterKey;
        return nBits;
    }

private:
    // The frame around the client area; none where the window system does
    // not tell it (no frame, or the dummy driver).
    ScreenRect Frame() const
    {
        int nTop = 0, nLeft = 0, nBottom = 0, nRight = 0;
        if (SDL_GetWindowBordersSize(m_pWindow, &nTop, &nLeft, &nBottom, &nRight) != 0) return {};
        return {nLeft, nTop, nRight, nBottom};
    }

    SDL_Window* m_pWindow;
    std::uint32_t m_nStyle;
};

} // namespace

ScreenPoint GetScreenCursorPosition()
{
    int nX = 0, nY = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&nX, &nY);
    return {nX, nY};
}

IMainWindow* CreateSdlMainWindow(std::string_view title, std::int32_t nWidth, std::int32_t nHeight,
                                 std::uint32_t nStyle)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    Uint32 nFlags = SDL_WINDOW_HIDDEN;
    if (nStyle & kWindowStylePopupBit) nFlags |= SDL_WINDOW_BORDERLESS;
    const std::string text(title);
    SDL_Window* const pWindow =
        SDL_CreateWindow(text.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, nWidth, nHeight, nFlags);
    if (!pWindow) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return new CSdlMainWindow(pWindow, nStyle);
}

void DestroySdlMainWindow(IMainWindow* pWindow)
{
    if (!pWindow) return;
    delete pWindow;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace host
