#pragma once
// The launcher of the timed wait dialog, by which map rules pause for an
// animation: it pushes the wait dialog's state
// ("CDialogGameStateBase<CCmnWaitTimeDialog>") through the game-state
// manager (IGameStateHost, MessageDialogs.h) and parks the calling state's
// worker until the dialog's state ends. Nothing is shown in mode one (the
// main game state is leaving for the title screen) or without a current
// game state; the caller then goes on at once.

#include <cstdint>

// The wait's kind (its length in milliseconds for the rules' pauses), the
// data the dialog writes (whether the player skipped it) and its value
// (whether it may be skipped).
void OpenWaitTimeDialog(std::int32_t nWaitKind, void* pData, std::int32_t nValue);
