// pending: see PendingSceneDatabases.h.
#include "engine/framework/PendingSceneDatabases.h"

#include <atomic>

namespace pelk {
namespace {

std::atomic<SlotObjectCreator> g_pCreator{nullptr};

} // namespace

SlotObjectCreator SetSlotObjectCreator(SlotObjectCreator pCreator)
{
    return g_pCreator.exchange(pCreator);
}

ObjectRecord* CreateSlotObject(SceneDatabaseState* pOwner, CTask* pTask, CFrameworkContext* pContext,
                               ObjectSlot* pSlot)
{
    const SlotObjectCreator pCreator = g_pCreator.load();
    ObjectRecord* const pRecord = pCreator ? pCreator(pOwner, pTask, pContext, pSlot) : nullptr;
    if (pRecord) {
        LockObjectSlotList(pRecord, pTask);
        LinkSlotToObject(pRecord, pSlot);
        UnlockObjectSlotList(pRecord);
    }
    return pRecord;
}

} // namespace pelk
