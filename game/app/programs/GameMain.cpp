// GORV_DEMO_JP: the game program. It takes no options.

#include "game/app/startup/ProgramEntry.h"
#include "game/services/startup/StartupGlobals.h"

int main()
{
    // The program's globals, in their fixed order, before anything else.
    InitStartupGlobals();
    return ProgramMain();
}
