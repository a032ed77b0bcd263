#include "game/rules/lists/RecordListSorts.h"

#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"

namespace record_orders {

namespace {

constexpr int kRulerStatus = 1;

} // namespace

bool NonRulersFirst(const CPersonData* pA, const CPersonData* pB)
{
    const bool bRulerA = pA->GetStatus() == kRulerStatus;
    const bool bRulerB = pB->GetStatus() == kRulerStatus;
    if (bRulerA != bRulerB) return bRulerB;
    return pA->GetPersonId() < pB->GetPersonId();
}

bool ByStatus(const CPersonData* pA, const CPersonData* pB)
{
    if (pA->GetStatus() != pB->GetStatus()) return pA->GetStatus() < pB->GetStatus();
    return pA->GetPersonId() < pB->GetPersonId();
}

bool OldestFirst(const CPersonData* pA, const CPersonData* pB)
{
    if (pA->GetBirthYear() != pB->GetBirthYear()) return pA->GetBirthYear() < pB->GetBirthYear();
    return pA->GetPersonId() < pB->GetPersonId();
}

bool CityHexAreasFirst(const CAreaData* pA, const CAreaData* pB)
{
    const bool bCityA = pA->IsCityHexArea();
    const bool bCityB = pB->IsCityHexArea();
    if (bCityA != bCityB) return bCityA;
    return pA->GetId() < pB->GetId();
}

} // namespace record_orders
