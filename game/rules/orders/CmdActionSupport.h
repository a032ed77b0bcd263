#pragma once
// What the command action kinds share: the world's records, the tests of
// who is the player, the messages, sounds and game-log lines by which the
// actions tell the player, the route of a moving action and the random
// draw of the strategy formulas.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class CCmdAction;
class CDistrictData;
class CFootholdData;
class CForceData;
class CGorvData;
class CPersonData;
class CWorldData;

namespace cmd_support {

CGorvData* Root();
CWorldData* World();
// The hour of the world's current date (-1 without a world).
int CurrentHour();
// Person 5012: the face of the narrator where nobody else speaks.
using record_ids::kNarratorId;

bool IsPlayerForce(const CForceData* pForce);
bool IsPlayerRulerDistrict(const CDistrictData* pDistrict);
// World flag bit 0: every force runs by the AI; no notices are shown.
bool AreNoticesSilenced();
// The action belongs to the player's main district, or the foothold lies in
// the player's ruler district.
bool IsMainOrRulerDistrictAction(const CCmdAction& action, const CFootholdData* pFoothold);

// Message parameters: persons 0.. in order, after clearing them.
void SetPersons(std::initializer_list<int> persons);
// The plain message dialog and the officer dialog with the message
// parameters as they stand.
void ShowMessage(std::int32_t nMessageId);
void ShowOfficerMessage(std::int32_t nPersonId, std::int32_t nMessageId);
// A sound effect of the map, not positioned.
void PlaySoundEffect(int nSoundId);
// The text of a game message formatted with the parameters as they stand
// (empty when the message tables are not loaded).
std::string FormatText(std::int32_t nMessageId);
// A game-log line with the world's elapsed-day stamp; the flags other than
// the mark and the last are clear but the fourth, which is set.
void WriteLog(int nKind, int nDistrictId, int nHexId, bool bMark, const std::string& title, const std::string& body,
              int nSubjectId, bool bLastFlag);

// 0..n-1 for n of 2 or more, 0 below: the strategy formulas' draw, whose
// argument may come out negative.
int RandomBelowSigned(int n);

// The route from the action's start hex to its target's hex, stored in
// the action (a moving action).
void BuildCmdActionRoute(CCmdAction& action);

// Moves the members (ids 1..6000) of a registered action of kind 1 or 15
// to the foothold; whether anybody was moved.
bool MoveMembersToFoothold(const CCmdAction& action, const CFootholdData* pFoothold);

// What every CheckContinue does last: with the abort flag set, Abort and
// stop (1); else go on (0).
std::int32_t StopIfAbortFlagged(CCmdAction& action);
// Abort, then answer stop (1).
std::int32_t AbortAndStop(CCmdAction& action);

// The first member, who leads the action (null without one).
CPersonData* LeaderOf(const CCmdAction& action);
// The person id of the force's ruler (0 for null).
int RulerIdOf(const CForceData* pForce);
// The person of an id (null when no person carries it).
CPersonData* Person(int nPersonId);
int PersonIdOf(const CPersonData* pPerson);

} // namespace cmd_support

// The main game layout is refreshed (the action lists and marks changed).
void RefreshMainGameLayout();
