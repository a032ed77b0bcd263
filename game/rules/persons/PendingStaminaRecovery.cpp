// pending: the stamina recovery of a person (the monthly person rules).
// Stand-in: his stamina stays as it is.

#include "game/data/records/PersonData.h"

bool CPersonData::RecoverStamina()
{
    return true;
}
