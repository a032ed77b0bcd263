#pragma once
// The frame the district-level leaves stand on. Tree 1 runs once for every
// district the AI drives, all districts sharing one instance and so one
// blackboard ("AgentType" 3); the agent record each Execute receives is the
// CDistrictData of the district being run.
//
// A district leaf holds N parameter words (zero after construction, a short
// definition leaves the rest 0). A word is either a blackboard key (the
// 32-bit hash of a key name; 0 is an ordinary, normally absent key) or a
// plain value. The conventions every district leaf keeps:
//   - a required record whose key is absent, or that the world rejects as
//     invalid, gives Failure;
//   - an integer entry keeps the node's preset value when its key is absent;
//   - a list is got or created under its key (created once more when the
//     entry still holds none), and Failure when there is still no list;
//   - no district leaf answers Running, so none keeps state between ticks
//     unless it says so.

#include "game/ai/AgentAccessors.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

class CDistrictData;
class CForceData;

namespace district_frame {

// The district a node works for: the agent record of a district run, or the
// district behind the agent of another level (a troops agent's district, an
// army unit's leader's district). Null when the instance names no agent type
// with a district.
CDistrictData* DistrictOf(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);
// The agent's force: the force of a district's force id byte (above 51:
// force 0) for a district run, the agent's own force at other levels.
CForceData* ForceOf(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);
// The id of the agent's force; -1 when there is none.
int ForceIdOf(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);

} // namespace district_frame

template <int N> class CDistrictLeafNode : public CParameterLeafNode<N> {
protected:
    // The valid record under the key of word nWord; null when the key is
    // absent or the record invalid (the caller answers Failure).
    template <class T> T* RequiredRecord(const vexa::BehaviorTreeInstance* pInstance, int nWord) const
    {
        return node_reads::ReadValidRecord<T>(pInstance, this->KeyParam(nWord));
    }
    // The integer under the key of word nWord, or nPreset when the key holds
    // no integer.
    std::int32_t IntOr(const vexa::BehaviorTreeInstance* pInstance, int nWord, std::int32_t nPreset) const
    {
        std::int32_t nValue = nPreset;
        return node_reads::ReadInt(pInstance, this->KeyParam(nWord), nValue) ? nValue : nPreset;
    }
    // The list of kind nKind under the key of word nWord, made and recorded
    // with the instance when the key holds none; null when no list can be
    // had (the caller answers Failure).
    template <class TList = HeapPointerList>
    TList* DistrictList(vexa::BehaviorTreeInstance* pInstance, int nWord, HeapListKind nKind) const
    {
        return static_cast<TList*>(GetOrCreateHeapList(this->KeyParam(nWord), nKind, pInstance));
    }
};
