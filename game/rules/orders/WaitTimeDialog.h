#pragma once
// The launcher of the timed wait dialog, by which map rules pause for an
// animation: called inside a game state's update, it pushes the wait
// dialog's state ("CDialogGameStateBase<CCmnWaitTimeDialog>") on the
// game-state manager and parks the calling state's worker until that state
// ends. Nothing is shown in mode one (the main game state is leaving for
// the title screen), without a current game state or for a caller that
// cannot be parked (one without a worker); the caller then goes on at once.

#include "game/services/states/PendingScreenState.h"

#include <cstdint>

// The wait's kind (its length in milliseconds for the rules' pauses), the
// data the dialog writes (whether the player skipped it) and its value
// (whether it may be skipped).
void OpenWaitTimeDialog(std::int32_t nWaitKind, void* pData, std::int32_t nValue);

// The wait dialog's state, made from the launcher's three values.
// pending: the wait dialog of the common dialogs (its timer and the skip
// input). Until it exists the state ends at its first turn; when the answer
// set for its class name is kSkippedAnswer and the wait may be skipped, it
// reports a skip through the data (a bool) as it ends.
class CWaitTimeDialogState final : public CPendingScreenState {
public:
    static constexpr const char* kClassName = "CDialogGameStateBase<CCmnWaitTimeDialog>";
    static constexpr std::int32_t kSkippedAnswer = 1;

    struct SParam {
        std::int32_t m_nWaitKind = 0;
        void* m_pData = nullptr;
        std::int32_t m_nValue = 0;
    };
    explicit CWaitTimeDialogState(const SParam& param) : m_param(param) {}

    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;

    const SParam& GetParam() const { return m_param; }

private:
    SParam m_param;
};
