#pragma once
// Record reads of the district leaves that change what they read. A
// blackboard entry is taken as a record of class T only when it is one: a
// record of another kind under the key reads as absent, so a node never
// resets, sorts or fills a record as the wrong class.

#include "engine/platform/memory/PtrList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/data/world/GameData.h"

#include <cstdint>

namespace district_reads {

// The record behind a blackboard pointer when it is of class T; null for
// null and for a record of another class (every record a tree stores is an
// IGameData).
template <class T> T* RecordOf(void* pEntry)
{
    return pEntry ? dynamic_cast<T*>(static_cast<IGameData*>(pEntry)) : nullptr;
}

// False when the key holds no pointer or a record of another class; true
// otherwise, with pOut the record or null when the key holds null.
template <class T> bool ReadRecord(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, T*& pOut)
{
    pOut = nullptr;
    void* pEntry = nullptr;
    if (!node_reads::ReadPointer(pInstance, nKey, pEntry)) return false;
    pOut = RecordOf<T>(pEntry);
    return !pEntry || pOut;
}

// The record of class T under the key when it is valid, else null.
template <class T> T* ValidRecord(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey)
{
    T* pRecord = nullptr;
    return ReadRecord(pInstance, nKey, pRecord) && IsValidRecord(pRecord) ? pRecord : nullptr;
}

// Removes the first node of the list that holds pElement (under the shared
// list lock); true when one was removed.
template <class T> bool RemoveFirstOccurrence(qlib::ptr_list<T>& list, const void* pElement)
{
    if (!list.HasHandle()) return false;
    qlib::CSharedListGuard guard;
    for (auto* pNode = list.GetFirstNode(); pNode; pNode = pNode->next) {
        if (pNode->value == pElement) {
            qlib::GetSharedListPool().RemoveListNode(pNode, list.GetHandleIndex());
            return true;
        }
    }
    return false;
}

} // namespace district_reads
