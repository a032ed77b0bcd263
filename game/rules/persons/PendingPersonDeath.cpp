// pending: the death of a person (his announcement, the log, his posts,
// unit, order, ties and items, his foothold's governor, and for a ruler the
// succession or his force's end). Stand-in: the person leaves the world's
// person list with status 9; 0 (his death never ends the game here).

#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"

int CPersonData::Die(CPersonData*, int, bool, bool, std::string*, bool)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 0;
    SetStatus(person_status::kOutOfPlay);
    pRoot->RemoveFromPersonList(this);
    return 0;
}
