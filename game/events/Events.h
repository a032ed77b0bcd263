#pragma once
// game/events: the event scripts.
//
//   EventScript.h       the event script files: layout, checked loading,
//                       look-ups of an event's blocks and record
//   EventInterpreter.h  the interpreter, the handler table, the working
//                       state, the argument codes and the advisors
//   EventRoutines.h     routines the conditions and actions share
//   EventCatalog.h      the catalogue, its entries, filter and sort, the
//                       trigger information, the suppression flag, the
//                       camera around a played event
//   EventHooks.h        the texts, the map presentation and the event view
//                       the scripts use
//   EventHandlerRegistry.h  the handlers kept in files of their own (the
//                           presentation actions of
//                           EventPresentationActions.cpp)
