#include "game/screens/lists/PendingDialogStates.h"

#include <utility>

void OpenCalculatorDialog(const char* pszName, const CalculatorDialogParam& param,
                          std::function<void(IGameState*)> callback)
{
    PushGameState<CDialogGameStateBase<CCalculatorDialog>>(pszName, param, std::move(callback));
}
