#pragma once
// pending: the force rules of the rule subsystems that the proposal terms and
// the world state call, in the form the world data needs until those
// subsystems are built.

class CForceData;
class CWorldData;

// pending: the five thresholds of the relation levels (tuning values of the
// diplomacy rules). Level = the number of thresholds the relation reaches.
inline constexpr int kRelationLevelThresholds[5] = {25, 50, 80, 120, 160};
// The relation level 0..5 of force a towards force b, from a's relation
// byte for b; 0 when either force is null.
int GetRelationLevel(const CForceData* pA, const CForceData* pB);

// The soldiers of the force's footholds and, with bWithUnits, of its army
// units; 0 for a force that is not valid. The second flag is the rule's own.
// pending: the army units' soldiers (the army unit record): counted as 0.
int SumSoldiers(const CForceData* pForce, bool bWithUnits, bool bSecondFlag);

// True when a foothold reachable from one of a's cities belongs to b.
bool BordersForce(const CForceData* pA, const CForceData* pB);

// When the force is valid, is the player's force, and the rank (ids above 10
// read rank 0) and the world are valid: the world's commander slot count
// becomes the rank's slot count (at most 5) and the answer is 1; else 0.
// pending: which rank value is the slot count (byte A here).
int SetAssignedSlotCountFromRank(CWorldData* pWorld, const CForceData* pForce, int nRankId);
