// pending: the search-for-money roll; see PendingSearchMoney.h.

#include "game/rules/persons/PendingSearchMoney.h"

int RollSearchForMoney(const CPersonData* /*pSearcher*/, const CAreaData* /*pArea*/)
{
    return 0;
}
