#pragma once
// pending: scene databases. The real CreateSlotObject reads the owner's
// object database file (its resource data), finds the slot's name in it,
// creates the object from that entry's type and parameters and links the
// record to the slot. Until scene databases are built, a creator the
// program installs makes the object (a test, or the code that fills the
// name tree itself); without one no object is made.

#include "engine/framework/ObjectRecord.h"

namespace pelk {

using SlotObjectCreator = ObjectRecord* (*)(SceneDatabaseState* pOwner, CTask* pTask,
                                            CFrameworkContext* pContext, ObjectSlot* pSlot);

// Installs the creator (null removes it); returns the one it replaces.
SlotObjectCreator SetSlotObjectCreator(SlotObjectCreator pCreator);

// The slot's object, made and linked to the slot, with one strong
// reference for the caller; null when none can be made.
ObjectRecord* CreateSlotObject(SceneDatabaseState* pOwner, CTask* pTask, CFrameworkContext* pContext,
                               ObjectSlot* pSlot);

} // namespace pelk
