#pragma once
// pending: the tutorial state record of the game flow. Its first word is
// non-zero while a tutorial runs, and input is allowed while its
// input-allowed word is non-zero; the skip test reads both.

#include <cstdint>

struct STutorialState {
    std::int32_t m_nRunning = 0;
    std::int32_t m_nInputAllowed = 0;
};

// pending: the tutorial's own record; here one that says no tutorial runs.
STutorialState& GetTutorialState();
