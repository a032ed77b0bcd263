#include "game/rules/orders/PendingCommandAmounts.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"

#include <algorithm>

// pending: see the header; no bonus terms yet.
int ApplyPersonAmountBonus(const CFootholdData* pFoothold, const CPersonData* pPerson, int nAmount,
                           int /*nFactor*/, int nCap)
{
    if (!IsValidRecord(pFoothold)) return 0;
    if (!IsValidRecord(pPerson)) return nCap;
    return std::min(nAmount, nCap);
}
