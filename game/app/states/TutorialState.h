#pragma once
// pending: the tutorial state record of the game flow. Its first word is
// non-zero while a tutorial runs, and input is allowed while its
// input-allowed word is non-zero; the skip test reads both.

#include "game/app/states/PendingTutorialRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct STutorialState {
    std::int32_t m_nRunning = 0;
    std::int32_t m_nInputAllowed = 0;
    // The six restriction bytes of the running tutorial; bit 6 of byte 4
    // forbids tactics in the battle step.
    std::array<std::uint8_t, 6> m_restrictions{};
    // The request word: set, it stops the turn steps after step 46 (a
    // running tutorial clears it there instead).
    std::int32_t m_nStopRequest = 0;
};

// pending: the tutorial's own record; here one that says no tutorial runs.
STutorialState& GetTutorialState();

// A tutorial runs.
bool IsTutorialRunning();
// A running tutorial forbids hiding the main layout (restriction byte 3,
// bit 0x40).
bool IsTutorialKeepingMainLayout();

// The tutorial's records back to their start (no tutorial runs, no
// restriction, no request, an empty event stack, no notes or target), as a
// game ends.
void ResetTutorialState();
