#include "game/app/flow/PersonOrder.h"

#include "game/data/records/PersonData.h"

namespace {

int AbilitySum(const CPersonData* pPerson)
{
    return pPerson ? pPerson->GetEffectiveAbilityTotal() : 0;
}

} // namespace

void SortPersonListByAbility(qlib::ptr_list<CPersonData*>& list)
{
    list.Sort([](const CPersonData* pA, const CPersonData* pB) { return AbilitySum(pA) > AbilitySum(pB); });
}
