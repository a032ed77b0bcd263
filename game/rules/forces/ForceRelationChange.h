#pragma once
// The one way a relation between two forces changes: both forces' values
// move together, and the player hears how the relation now stands when his
// force is one of the two.

class CForceData;

// What ChangeForceRelation answers when the level stayed the same.
inline constexpr int kRelationLevelUnchanged = 255;
// Game messages: the level reached (first + level 0..5), and the relation
// that fell or rose within its level.
inline constexpr int kMessageRelationLevelFirst = 11744;
inline constexpr int kMessageRelationFell = 11750;
inline constexpr int kMessageRelationRose = 11751;

// Adds nAmount to the relation values of A towards B and of B towards A
// (each kept in 0..200). The result is the new level 0..5 of A towards B,
// or 255 when it did not change; 0 when nothing was done (A or B not valid,
// or the same force), which a caller cannot tell from a new level 0.
// With bAnnounce, and while no tutorial runs, the player's force being one
// of the two: a new level is always announced (message 11744 + level); an
// unchanged level is announced, unless bQuiet, with 11750 for a fall and
// 11751 for a rise (a change of 0 says nothing). Force parameters 0 = A,
// 1 = B.
int ChangeForceRelation(CForceData* pA, CForceData* pB, int nAmount, bool bAnnounce, bool bQuiet);

// The relation of A towards a force A harmed (and so B's towards A): first
// down to nCeiling when it stands above, then nFurther points lower; both
// changes announced quietly. Nothing for forces that are not valid.
void LowerRelationAfterHarm(CForceData* pA, CForceData* pB, int nCeiling, int nFurther);
