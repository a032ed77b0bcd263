#pragma once
// The reads every condition predicate shares. A parameter word names a
// blackboard key (its hash) or is a plain number; a variable Vn is the
// first entry under the key of word n. A failed read or a record that is
// not valid makes a predicate false, and nothing after it is read.
//
// A variable read as a record of one class is taken only when the record
// is of that class: a tree that hands a person to a force test gets false,
// not a person's bytes read as a force's.

#include "game/ai/nodes/NodeReads.h"
#include "game/data/world/GameData.h"

#include <cstdint>
#include <type_traits>

namespace vexa {
class BehaviorTreeInstance;
}

namespace condition_reads {

inline std::uint32_t KeyOf(std::int32_t nWord)
{
    return static_cast<std::uint32_t>(nWord);
}

// Vn as an integer; false when the key holds no integer entry.
inline bool ReadIntVar(const vexa::BehaviorTreeInstance* pInstance, std::int32_t nWord, std::int32_t& nOut)
{
    return node_reads::ReadInt(pInstance, KeyOf(nWord), nOut);
}

// Vn as a pointer; false when the key holds no pointer entry.
inline bool ReadPointerVar(const vexa::BehaviorTreeInstance* pInstance, std::int32_t nWord, void*& pOut)
{
    return node_reads::ReadPointer(pInstance, KeyOf(nWord), pOut);
}

// The record behind a blackboard pointer when it is of class T (any
// record for IGameData), else null; no validity test.
template <class T> T* RecordOfClass(void* pEntry)
{
    auto* const pRecord = static_cast<IGameData*>(pEntry);
    if constexpr (std::is_same_v<std::remove_cv_t<T>, IGameData>)
        return pRecord;
    else
        return dynamic_cast<T*>(pRecord);
}

// Vn as a record of class T when it is present, of that class and valid,
// else null.
template <class T> T* ReadValidVar(const vexa::BehaviorTreeInstance* pInstance, std::int32_t nWord)
{
    void* pEntry = nullptr;
    if (!ReadPointerVar(pInstance, nWord, pEntry)) return nullptr;
    T* const pRecord = RecordOfClass<T>(pEntry);
    return IsValidRecord(pRecord) ? pRecord : nullptr;
}

// Vn as a record of class T without the validity test; null when absent,
// null or of another class.
template <class T> T* ReadVarOfClass(const vexa::BehaviorTreeInstance* pInstance, std::int32_t nWord)
{
    void* pEntry = nullptr;
    if (!ReadPointerVar(pInstance, nWord, pEntry) || !pEntry) return nullptr;
    return RecordOfClass<T>(pEntry);
}

} // namespace condition_reads
