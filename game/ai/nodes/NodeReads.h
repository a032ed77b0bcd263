#pragma once
// Reads and writes of the general nodes on the running instance's
// blackboard. A record input is absent when its key holds no pointer entry
// and invalid when the world's validity test rejects it (a null pointer
// included); the nodes treat both as Failure unless they say otherwise.

#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeStatus.h"
#include "game/data/records/RecordBase.h"
#include "game/data/world/GameData.h"

#include <cstdint>

namespace node_reads {

// No hex: the id the world gives for a record without one.
using record_ids::kNoHex;

inline bool IsMapHex(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

inline vexa::BehaviorTreeStatus StatusOf(bool bDone)
{
    return bDone ? vexa::kBehaviorTreeSuccess : vexa::kBehaviorTreeFailure;
}

inline vexa::BehaviorBlackboard* BoardOf(const vexa::BehaviorTreeInstance* pInstance)
{
    return pInstance ? pInstance->GetBlackboard() : nullptr;
}

// The pointer under the key; false when the key holds no pointer entry.
inline bool ReadPointer(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, void*& pOut)
{
    pOut = nullptr;
    const vexa::BehaviorBlackboard* const pBoard = BoardOf(pInstance);
    return pBoard && pBoard->GetPointerByHash(nKey, pOut);
}

// The record under the key when it is present and valid, else null.
template <class T> T* ReadValidRecord(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey)
{
    void* pEntry = nullptr;
    if (!ReadPointer(pInstance, nKey, pEntry)) return nullptr;
    T* const pRecord = static_cast<T*>(pEntry);
    return IsValidRecord(pRecord) ? pRecord : nullptr;
}

// The integer under the key; false when the key holds no integer entry.
inline bool ReadInt(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, std::int32_t& nOut)
{
    const vexa::BehaviorBlackboard* const pBoard = BoardOf(pInstance);
    return pBoard && pBoard->GetIntByHash(nKey, nOut);
}

// An optional integer: 0 when the key holds none.
inline std::int32_t ReadIntOrZero(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey)
{
    std::int32_t nValue = 0;
    return ReadInt(pInstance, nKey, nValue) ? nValue : 0;
}

inline bool WriteInt(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, std::int32_t nValue)
{
    vexa::BehaviorBlackboard* const pBoard = BoardOf(pInstance);
    return pBoard && pBoard->SetIntByHash(nKey, nValue);
}

inline bool WritePointer(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, const void* pValue)
{
    vexa::BehaviorBlackboard* const pBoard = BoardOf(pInstance);
    return pBoard && pBoard->SetPointerByHash(nKey, const_cast<void*>(pValue));
}

} // namespace node_reads
