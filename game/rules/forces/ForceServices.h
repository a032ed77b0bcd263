#pragma once
// pending: the force rules of the rule subsystems that the proposal terms and
// the world state call, in the form the world data needs until those
// subsystems are built. (Relations, borders and soldier totals are
// ForceRelations.h.)

class CForceData;
class CWorldData;

// When the force is valid, is the player's force, and the rank (ids above 10
// read rank 0) and the world are valid: the world's commander slot count
// becomes the rank's slot count (at most 5) and the answer is 1; else 0.
// pending: which rank value is the slot count (byte A here).
int SetAssignedSlotCountFromRank(CWorldData* pWorld, const CForceData* pForce, int nRankId);
