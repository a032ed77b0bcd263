#include "host/WindowMessages.h"

#include <SDL.h>

namespace host {

namespace {

std::uint32_t KeyCodeOf(SDL_Keycode key)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_LGUI: return kKeyLeftSystem;
    case SDLK_RGUI: return kKeyRightSystem;
    case SDLK_APPLICATION: return kKeyMenu;
    default: return 0;
    }
}

bool Translate(const SDL_Event& event, WindowMessage& message)
{
    switch (event.type) {
    case SDL_QUIT: message = {kMsgClose, 0, 0}; return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const std::uint32_t nKey = KeyCodeOf(event.key.keysym.sym);
        if (nKey == 0) return false;
        const bool bDown = event.type == SDL_KEYDOWN;
        message = {bDown ? kMsgKeyDown : kMsgKeyUp, nKey, (bDown && event.key.repeat) ? kKeyRepeatBit : 0};
        return true;
    }
    case SDL_MOUSEMOTION:
        message = {kMsgMouseMove, 0, PackPoint(event.motion.x, event.motion.y)};
        return true;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: message = {kMsgClose, 0, 0}; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: message = {kMsgActivate, kActivateActive, 0}; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: message = {kMsgActivate, kActivateInactive, 0}; return true;
        case SDL_WINDOWEVENT_MOVED:
            message = {kMsgMove, 0, PackPoint(event.window.data1, event.window.data2)};
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            message = {kMsgSize, kSizeRestored, PackPoint(event.window.data1, event.window.data2)};
            return true;
        case SDL_WINDOWEVENT_MINIMIZED: message = {kMsgSize, kSizeMinimized, 0}; return true;
        case SDL_WINDOWEVENT_EXPOSED: message = {kMsgPaint, 0, 0}; return true;
        default: return false;
        }
    default: return false;
    }
}

} // namespace

struct WindowMessageWatch {
    Uint32 m_nWindowId;
    WindowMessageWatcher m_pfnWatcher;
    void* m_pUser;
};

namespace {

int WatchEvent(void* pUser, SDL_Event* pEvent)
{
    const WindowMessageWatch& watch = *static_cast<const WindowMessageWatch*>(pUser);
    if (pEvent->type != SDL_WINDOWEVENT || pEvent->window.windowID != watch.m_nWindowId) return 1;
    WindowMessage message;
    if (!Translate(*pEvent, message)) return 1;
    if (message.message == kMsgActivate) message = {kMsgActivateApp, message.wParam == kActivateActive ? 1u : 0u, 0};
    watch.m_pfnWatcher(message, watch.m_pUser);
    return 1;
}

} // namespace

WindowMessageWatch* WatchSdlWindowMessages(void* pSdlWindow, WindowMessageWatcher pfnWatcher, void* pUser)
{
    if (!pSdlWindow || !pfnWatcher || SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    const Uint32 nWindowId = SDL_GetWindowID(static_cast<SDL_Window*>(pSdlWindow));
    if (nWindowId == 0) return nullptr;
    WindowMessageWatch* const pWatch = new WindowMessageWatch{nWindowId, pfnWatcher, pUser};
    SDL_AddEventWatch(WatchEvent, pWatch);
    return pWatch;
}

void StopWatchingSdlWindowMessages(WindowMessageWatch* pWatch)
{
    if (!pWatch) return;
    SDL_DelEventWatch(WatchEvent, pWatch);
    delete pWatch;
}

void ShowSdlWindow(void* pSdlWindow, EWindowShow eShow)
{
    if (!pSdlWindow) return;
    SDL_Window* const pWindow = static_cast<SDL_Window*>(pSdlWindow);
    if (eShow == EWindowShow::kRestore)
        SDL_RestoreWindow(pWindow);
    else
        SDL_MinimizeWindow(pWindow);
}

bool PollSdlWindowMessage(WindowMessage& message)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (Translate(event, message)) return true;
    return false;
}

} // namespace host
