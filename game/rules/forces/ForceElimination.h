#pragma once
// The elimination of a force and the end of the game. CForceData::Eliminate
// (declared with the force) first asks whether the game ends; otherwise it
// settles the coalition, records the scenario's milestones and strips the
// force in a fixed order: gates, facilities, hexes, the log record, army
// units, persons, districts, and last the force record itself. The order
// matters: footholds and hexes are released before the persons, the
// districts last.
//
// Releasing the force's persons reviews their districts, and a review of a
// force without cities or persons eliminates it: while a force is being
// eliminated its districts' reviews and any further elimination of it do
// nothing, so the teardown runs once.

#include "game/data/records/RecordBase.h"

#include <cstdint>

// Game messages of an elimination.
namespace elimination {
inline constexpr int kMovie = 16;
inline constexpr int kEndMusicTrack = 25;
inline constexpr int kEndMusicStart = 1000;
inline constexpr int kEndMusicFadeMs = 1000;
inline constexpr int kMessageNoForceLeft = 10606;
inline constexpr int kMessageEliminatedTitle = 12115;
inline constexpr int kMessageEliminatedText = 21203;
inline constexpr int kMessageLeaderLostTitle = 12117;
inline constexpr int kMessageLeaderLostText = 12118;
inline constexpr int kMessageLeaderLost = 12119;
inline constexpr int kMessageTargetLostTitle = 12120;
inline constexpr int kMessageTargetLostText = 12121;
inline constexpr int kMessageTargetLost = 12122;
inline constexpr int kMessageCoalitionWonTitle = 12134;
inline constexpr int kMessageCoalitionWonText = 12135;
inline constexpr int kMessageCoalitionWonPlayer = 12136;
inline constexpr int kMessageCoalitionWonOther = 12141;
inline constexpr int kNarrator = record_ids::kNarratorId;

// One row of the milestone table: the ruler of the eliminated force, the
// ruler of the eliminating (player's) force and the scenario flag bit.
struct SMilestone {
    int m_nEliminatedRuler;
    int m_nEliminatorRuler;
    int m_nBit;
};
inline constexpr SMilestone kMilestones[] = {
    {521, 952, 0},
    {521, 35, 1},
    {521, 769, 2},
    {35, 266, 3},
};
} // namespace elimination

// The force's elimination is under way (between its end-of-game test and
// the reset of its record).
bool IsForceBeingEliminated(int nForceId);

// Every district whose target is of the kind (7 a force, 8 a district)
// with the id has its target completed: it was reached or is gone.
void CompleteDistrictTargets(int nTargetKind, int nTargetId);

// Takes every army unit of the world's list of units marked for
// annihilation out of the world (RemoveArmyUnitFromWorld) and empties the
// list.
void RemoveMarkedArmyUnits();

// pending: the relation step of the game's rule parameter table, which the
// success of a coalition adds to the relations among its members (loaded
// with the game's data files). Until its reader is built it is 0; tests set
// it through the reference.
int& CoalitionRelationStep();
// The relations among the members are kept within these bounds.
inline constexpr int kCoalitionRelationFloor = 20;
