#pragma once
// The handlers of the handler table that live in files of their own, each
// under its opcode; the table (EventHandlerTable.cpp) takes them in when it
// is built.

#include "game/events/EventInterpreter.h"

#include <cstdint>
#include <span>

namespace GRVEvent {

struct SEventHandlerEntry {
    std::int32_t m_nOpcode;
    const SEventFuncHandler* m_pHandler;
};

// The presentation actions (EventPresentationActions.cpp).
std::span<const SEventHandlerEntry> GetPresentationActionHandlers();

} // namespace GRVEvent
