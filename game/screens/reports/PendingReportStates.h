#pragma once
// pending: the report and help screens. "CReportWaitState" is requested at
// the start of the player's turn with the time in milliseconds at which it
// was asked for, and waits while the turn's reports are prepared;
// "CReportDisplayState" shows them; "CHelpCommandState" is the help
// screen. None takes a parameter but the wait. Until the screens exist
// each state ends at its first turn (CPendingScreenState).

#include "game/services/states/PendingScreenState.h"

#include <cstdint>

class CReportWaitState final : public CPendingScreenState {
public:
    explicit CReportWaitState(std::int32_t nRequestTimeMs) : m_nRequestTimeMs(nRequestTimeMs) {}

    std::int32_t GetRequestTime() const { return m_nRequestTimeMs; }

private:
    std::int32_t m_nRequestTimeMs = 0;
};

class CReportDisplayState final : public CPendingScreenState {};
class CHelpCommandState final : public CPendingScreenState {};
