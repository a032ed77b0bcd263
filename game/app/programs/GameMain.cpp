// GORV_DEMO_JP: the game program. It takes no options.

#include "game/app/startup/ProgramEntry.h"

int main()
{
    return ProgramMain();
}
