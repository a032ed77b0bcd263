#pragma once
// The small questions the rules, the AI and the screens keep asking the
// world, beside the world state's own queries (CWorldData in WorldData.h):
// seasons and hours, the player's achievement gate, travel times between
// footholds, map markers of army units, the opening camera table, the
// options a new game starts with, and two operations on orders. None of them fails: a missing record reads as the
// none record of its kind.

#include "game/data/archive/GameDate.h"
#include "game/data/archive/SaveHeader.h"

#include <array>
#include <cstdint>

class CArmyUnitData;
class CCmdAction;
class CFootholdData;
class CGorvData;
class CWorldData;

// Seasons: months 1..3 are 0, 4..6 are 1, 7..9 are 2, 10..12 are 3.
int GetSeasonOfMonth(int nMonth);
// The date's hour is nHour (the order rules act at hours 8 and 22).
bool IsGameDateHour(const GameDate& date, int nHour);

// The world state of the world root; null without one.
CWorldData* GetCurrentWorldState();
// The world's elapsed day count, the stamp every game log record carries;
// 0 without a world.
int GetElapsedDayStamp();
// Bit 0 of the world state's flags (the game runs every force by the AI);
// false without a world.
bool GetWorldFlagBit0();
// Achievements may unlock: no world flag bit 0, no tutorial running and the
// world's achievement-block word 0. True without a world.
bool AreAchievementsAllowed();
// Game option 10 of the current settings.
int GetGameOption10();

// Map marker kinds of army units.
inline constexpr int kMarkerKindNoStatus = 12;
inline constexpr int kMarkerKindDefault = 11;
inline constexpr int kMarkerKindPlayerMarkedCity = 61;
// The map marker kind of an army unit: 12 for a unit that is null, not
// valid or garrisons nothing; 61 for a unit of the player's force whose
// leader's home foothold is valid and lies in a valid city with flag bit 1;
// 11 otherwise.
int GetArmyUnitMarkerKind(const CArmyUnitData* pUnit);

// Saves whose header's version byte is 13..26 can be loaded; the save-slot
// screens show the others as not loadable.
bool IsSaveHeaderVersionSupported(const CGRVArchive::SaveDataHeader& header);

// --- Opening camera ---
// The camera position each force's game opens at: four values from the
// camera data file in words 0, 2, 3 and 5; words 1 and 4 stay 0.
struct SOpeningCameraEntry {
    std::array<std::int32_t, 6> m_words{};
};
struct SOpeningCameraTable {
    static constexpr int kCount = 52;
    std::array<SOpeningCameraEntry, kCount> m_entries{};
};
void ClearOpeningCameraTable(SOpeningCameraTable& table);
// Reads "0000/opcamera_data.bin" (data file 1): a package whose entry 0
// holds an int32 count and, count times, an int32 index and four int32
// values. A record whose index is negative, not below the count or beyond
// the table's 52 entries reads nothing more. False, with the table left as
// it was, when the file cannot be loaded or is cut short.
bool LoadOpeningCameraTable(SOpeningCameraTable& table);
// Reads the table block (the package's entry 0) from memory.
bool LoadOpeningCameraTableFromImage(SOpeningCameraTable& table, const void* pData, std::uint32_t nSize);
// The entry of force id 0..51; null for any other id.
const SOpeningCameraEntry* GetOpeningCameraEntry(const SOpeningCameraTable& table, int nForceId);

// --- New game ---
// The person left in play by option 37 whatever the gender.
inline constexpr int kOption37ExemptPerson = 383;
// After a scenario was loaded for a new game, from the current settings:
// option 37 = 1 takes every person 1..1000 of gender 1 (but person 383) out
// of play; option 38 = 1 sends every person 1..3000 of status 5, 7 or 8 to a
// random city 1..46.
void ApplyNewGameOptions();

// --- Orders ---
// Sends the members of a move (kind 1) or return (kind 15) order to the
// foothold; true when there was someone to send.
bool SendOrderMembersToFoothold(const CCmdAction* pAction, CFootholdData* pFoothold);
// Marks every member of the order as having acted; a member governing his
// home foothold has its governor chosen again.
void MarkOrderMembersActed(const CCmdAction* pAction);
// The action moves from the registry's active list to its retired list.
void MoveCmdActionToEnded(CCmdAction* pAction);
// Ends the action early: its Abort (the members go home), then its Finish;
// nothing for null.
void AbortAndFinish(CCmdAction* pAction);
// Stores "none" in a node out-value, the counterpart of
// CWorldData::GetFirstListedForceNode for a caller that found nothing.
template <class TNode> void ClearOutPointer(TNode*& pOut)
{
    pOut = nullptr;
}
