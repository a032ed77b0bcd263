// pending: the change of a force's rank and kingdom. The real rule checks
// the rank's conditions, founds or keeps the kingdom, resets the officer
// groups and tells the player. Stand-in: sets nothing and answers 0
// (nothing changed).

#include "game/data/records/ForceData.h"

int CForceData::ChangeRank(int, int)
{
    return 0;
}
