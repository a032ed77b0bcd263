#include "game/app/window/MessagePump.h"

#include "game/app/window/WindowManager.h"

void PumpPaintMessages()
{
    CWindowManager& windows = GetWindowManager();
    if (!windows.GetWindow()) return;
    host::WindowMessage message;
    while (windows.TakeMessage(message)) {
        if (message.message == host::kMsgQuit) return;
        if (message.message == host::kMsgPaint) windows.WindowProc(message.message, message.wParam, message.lParam);
    }
}
