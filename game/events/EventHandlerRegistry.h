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
// The conditions on the world, its dates and the presentation
// (EventWorldConditions.cpp), on forces (EventForceConditions.cpp), and on
// cities and persons (EventPersonConditions.cpp).
std::span<const SEventHandlerEntry> GetWorldConditionHandlers();
std::span<const SEventHandlerEntry> GetForceConditionHandlers();
std::span<const SEventHandlerEntry> GetCityPersonConditionHandlers();
// The actions on the working lists (EventListActions.cpp).
std::span<const SEventHandlerEntry> GetListActionHandlers();

} // namespace GRVEvent
