// The force experience rule: the points a force earns by its deeds
// (captures, annihilations, development) and whether they raise its
// experience level.

#include "game/data/records/ForceData.h"

bool CForceData::AddExperience(int nPoints)
{
    if (!IsValidRecord(this) || nPoints < 0) return false;
    const int nOldLevel = GetExperienceLevel();
    AddExperiencePoints(nPoints);
    // The player's sub-panel shows the gain (the main game layout, not built
    // yet, is where the game shows it); nothing here depends on it.
    return nOldLevel < GetExperienceLevel();
}
