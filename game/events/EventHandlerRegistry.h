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
// The actions on every record of a working list (EventListWideActions.cpp).
std::span<const SEventHandlerEntry> GetListWideActionHandlers();
// The speaker and target selections (EventSpeakerActions.cpp).
std::span<const SEventHandlerEntry> GetSpeakerActionHandlers();
// The actions on the emperor, forces, diplomacy and orders
// (EventForceActions.cpp), and on footholds, areas, persons and items
// (EventFootholdPersonActions.cpp).
std::span<const SEventHandlerEntry> GetForceActionHandlers();
std::span<const SEventHandlerEntry> GetFootholdPersonActionHandlers();
// The message parameter actions (EventMessageParamActions.cpp).
std::span<const SEventHandlerEntry> GetMessageParamActionHandlers();

} // namespace GRVEvent
