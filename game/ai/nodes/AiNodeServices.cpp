#include "game/ai/nodes/AiNodeServices.h"

#include "game/data/records/ItemData.h"
#include "game/data/world/GorvData.h"

CPersonData* GetPersonAtWord48(const CItemData& item)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const int nPersonId = item.GetHolderPerson();
    return pRoot->FindPerson(nPersonId > record_ids::kMaxPersonId ? 0 : nPersonId);
}
