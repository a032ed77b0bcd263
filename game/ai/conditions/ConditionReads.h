#pragma once
// The reads every condition predicate shares. A parameter word names a
// blackboard key (its hash) or is a plain number; a variable Vn is the
// first entry under the key of word n. A failed read or a record that is
// not valid makes a predicate false, and nothing after it is read.

#include "game/ai/nodes/NodeReads.h"

#include <cstdint>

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

// Vn as a record of class T when it is present and valid, else null.
template <class T> T* ReadValidVar(const vexa::BehaviorTreeInstance* pInstance, std::int32_t nWord)
{
    return node_reads::ReadValidRecord<T>(pInstance, KeyOf(nWord));
}

} // namespace condition_reads
