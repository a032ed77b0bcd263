#include "game/screens/title/PendingTitle.h"

namespace {

bool g_bGameStartComplete = false;
int g_nTitleShutdowns = 0;

} // namespace

bool IsGameStartInitializationComplete()
{
    return g_bGameStartComplete;
}

void SetGameStartInitializationComplete(bool bComplete)
{
    g_bGameStartComplete = bComplete;
}

void ShutdownTitleObjects()
{
    ++g_nTitleShutdowns;
}

int GetTitleObjectShutdownCount()
{
    return g_nTitleShutdowns;
}
