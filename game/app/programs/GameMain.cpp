// GORV_DEMO_JP: the game program. It takes no options.

#include "game/app/startup/ProgramEntry.h"
#include "game/services/startup/StartupGlobals.h"

#include <cstdlib>

int main()
{
    // Without a desktop to show on (no X11 or Wayland display) the game runs
    // headless on SDL's dummy video driver instead of failing to make its
    // window; an explicit driver choice is kept.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The program's globals, in their fixed order, before anything else.
    InitStartupGlobals();
    return ProgramMain();
}
