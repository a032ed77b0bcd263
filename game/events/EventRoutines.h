#pragma once
// Routines the event conditions and actions share: target force and
// speaker selection, the narrowing and sorting of the working lists, the
// message persons named by arguments, the search for a speaker or a city
// of a force, and the kin test of the scripts.

#include "game/events/EventInterpreter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GRVEvent {

// Gathers the forces of the world's force list for which the predicate
// holds: one is taken directly; of two or more the first of the world's
// listed forces that was gathered. A valid choice is stored as target
// force n when n is 1..4 and the answer is 1 (also for another n, which
// stores nothing); otherwise 0 and the slots stay as they were.
std::int32_t SelectTargetForceByPredicate(const CEventFuncDesc& desc, std::int32_t nTarget,
                                          std::function<bool(const CForceData&)> predicate);

// True when a and b share a blood line, b is a's partner, both share a kin
// group 1..6000, or b is a's first or second linked person.
bool IsKinOf(const CPersonData& a, const CPersonData& b);

// Person message parameter i (0..4) becomes the person named by the
// argument at index i (0..7) of the current instruction, when that person is
// valid; indices above 7 leave parameter i as it is.
void SetMessagePersonsFromArgs(const CEventFuncDesc& desc, const std::int32_t (&argIndices)[5]);

// The full names of the persons named by the arguments at the positions
// given, in order; an invalid person contributes data message 1583 for code
// -8 and 1584 for code -7 (the rulers of empty target forces 1 and 2) and
// nothing otherwise. Gives the number of names.
std::int32_t CollectPersonNamesFromArgs(std::vector<std::string>& names, const CEventFuncDesc& desc,
                                        const std::vector<std::int32_t>& argPositions);

// Keep the elements of a working list for which the predicate holds, in
// their order.
void NarrowAreaList(qlib::ptr_list<CAreaData*>& list, std::function<bool(const CAreaData&)> predicate);
void NarrowCityList(qlib::ptr_list<CCityData*>& list, std::function<bool(const CCityData&)> predicate);
void NarrowForceList(qlib::ptr_list<CForceData*>& list, std::function<bool(const CForceData&)> predicate);
void NarrowPersonList(qlib::ptr_list<CPersonData*>& list, std::function<bool(const CPersonData&)> predicate);

// Most soldiers first; equal soldiers with the lower city id first.
void SortCityListBySoldiers(qlib::ptr_list<CCityData*>& list);
// Descending by ability p - 1 (p 1..5) or loyalty (p 6); another p keeps
// the order.
void SortPersonListByParam(qlib::ptr_list<CPersonData*>& list, std::int32_t nParam);

// Of the persons of the player's force that satisfy the predicate, one
// becomes speaker 1: a single one directly, of several one drawn with the
// current date and hour as seeds (the same hour picks the same person).
// 0 when none qualifies (the slot is unchanged).
std::int32_t SelectSpeakerByPredicate(const CEventFuncDesc& desc,
                                      std::function<bool(const CPersonData&)> predicate);

// The force A0; the first of A1..A6 (person codes) that is valid, not the
// excluded person and of that force; else, for A7 1..6, the person of the
// force (not the excluded one, not a ruler, not its key person) with the
// highest value above 0 of ability A7 - 1 (A7 1..5) or loyalty (A7 6),
// the first in force order on ties. Null when none.
CPersonData* FindSpeakerInForce(const CEventFuncDesc& desc, const CPersonData* pExcluded);

// The force A0; the first of A1..A5 (city codes) that is valid, not the
// excluded city and of that force; else the force's city (not the
// excluded one) with the most soldiers, ties to the lower city id. Null
// when none.
CCityData* FindMoveToCity(const CEventFuncDesc& desc, const CCityData* pExcluded);

// The city of the home foothold of the player's ruler (city 0 when none).
CCityData* GetPlayerRulerCity();

} // namespace GRVEvent
