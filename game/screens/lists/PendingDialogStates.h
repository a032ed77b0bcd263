#pragma once
// The number-entry dialog's game state "CDialogGameStateBase<CCalculatorDialog>"
// and its request. Command screens and the event viewer ask the player for
// an amount with it: the state is pushed with a 32-byte parameter block,
// the caller parks its worker until the state's completion callback
// releases it, and then reads its variable.
//
//   std::uint32_t nAmount = nStart;
//   OpenCalculatorDialog("CDialogGameStateBase<CCalculatorDialog>",
//                        {860, 352, pszTitle, 0, nMaximum, &nAmount}, onClosed);
//
// pending: the dialog (keypad, display, clamping into the range, writing
// the value on confirm) belongs to the common controls. Until it exists
// the state keeps the block, leaves the caller's value as it is and ends
// at its first turn (CPendingScreenState) with the answer set for its
// class name (-1 by default: nothing confirmed).

#include "game/services/states/PendingScreenState.h"

#include <cstdint>
#include <functional>

// The dialog's parameter block: where it opens, its title, the allowed
// range and the caller's variable (the start value in, the entered value
// out on confirm).
struct CalculatorDialogParam {
    std::int32_t x = 0;
    std::int32_t y = 0;
    const char* title = nullptr;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::uint32_t* value = nullptr;
};
static_assert(sizeof(CalculatorDialogParam) == 32 || sizeof(void*) != 8,
              "the number-entry dialog is asked with a 32-byte block");

class CCalculatorDialog; // the number-entry dialog of the common controls

// The dialog-state template of the common dialogs: a game state that makes
// its dialog from the parameter block, opens it and ends when it closes.
template <class Dialog>
class CDialogGameStateBase;

template <>
class CDialogGameStateBase<CCalculatorDialog> final : public CPendingScreenState {
public:
    // A block without a variable to write has no use: refused.
    explicit CDialogGameStateBase(const CalculatorDialogParam& param)
        : CPendingScreenState(param.value != nullptr), m_param(param)
    {
    }

    const CalculatorDialogParam& GetParam() const { return m_param; }

private:
    CalculatorDialogParam m_param;
};

// Queues the push of the number-entry dialog's state under the name with
// the block (copied) and the completion callback.
void OpenCalculatorDialog(const char* pszName, const CalculatorDialogParam& param,
                          std::function<void(IGameState*)> callback);
