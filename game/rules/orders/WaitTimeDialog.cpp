#include "game/rules/orders/WaitTimeDialog.h"

#include "game/rules/orders/MessageDialogs.h"

void OpenWaitTimeDialog(std::int32_t nWaitKind, void* pData, std::int32_t nValue)
{
    IGameStateHost& host = GetGameStateHost();
    if (host.IsGameStateModeOne()) return;
    IGameState* const pCaller = host.GetCurrentGameState();
    if (!pCaller) return;
    // The completion releases the caller; a state the manager could not
    // make never ends, so the caller is parked only after a push.
    if (!host.PushWaitTimeDialogState(nWaitKind, pData, nValue,
                                      [&host, pCaller] { host.UnblockGameStateThread(*pCaller); }))
        return;
    host.BlockGameStateThread(*pCaller);
}
