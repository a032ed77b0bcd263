// pending: an item left in an area; see PendingItemPlacement.h.

#include "game/data/records/PendingItemPlacement.h"

#include "game/data/records/ItemData.h"

void LeaveItemInArea(CItemData* pItem, const CAreaData* /*pArea*/)
{
    CItemData::SetHolder(pItem, 0, 0, CItemData::kHeldByNobody, false);
}

int GetGemTacticsId(const CGemData* pGem)
{
    return pGem ? pGem->GetByteA() : 0;
}
