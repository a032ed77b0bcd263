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

bool PollSdlWindowMessage(WindowMessage& message)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (Translate(event, message)) return true;
    return false;
}

} // namespace host
