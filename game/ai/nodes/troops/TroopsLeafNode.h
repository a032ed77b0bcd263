#pragma once
// The frame the troops-level leaves stand on. Tree 2 runs for one troops
// record at a time, every troops record having an instance, a blackboard
// ("AgentType" 2) and runtime-data blocks of its own; the agent record each
// Execute receives is the CTroopsData of that instance. Node objects are
// shared by all instances, so nothing of one troops record is kept in a
// node between calls.

#include "engine/platform/memory/PtrList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

class CArmyUnitData;
class CTroopsData;

namespace troops_frame {

// The army units of the troops, in walk order, into a scratch list that the
// caller releases before its Execute returns. The list size.
int CollectArmyUnits(const CTroopsData& troops, qlib::ptr_list<CArmyUnitData*>& units);
// One army unit of the troops is on a player campaign (campaign id not 0).
bool HasCampaignArmyUnit(const CTroopsData& troops);
// The army unit led by the troops' leader; when that is not valid, the first
// army unit of the troops; null for troops without units.
CArmyUnitData* LeadArmyUnit(const CTroopsData& troops);
// Gives every army unit of the troops the order (kind, target kind, target
// index); with bClearRoute also sets the five relay hexes and the next-step
// hex to none.
void OrderAllArmyUnits(const CTroopsData& troops, int nOrderKind, int nTargetKind, int nTargetIndex,
                       bool bClearRoute);
// The fallback of a plan that became impossible: purpose 7 (stand on a hex)
// and purpose target the hex of the troops' first army unit; the target is
// left as it was when the troops has no unit.
void FallBackToStand(CTroopsData& troops);

} // namespace troops_frame

template <int N> class CTroopsLeafNode : public CParameterLeafNode<N> {
protected:
    // The valid record under the key of word nWord; null when the key is
    // absent or the record invalid (the caller answers Failure).
    template <class T> T* RequiredRecord(const vexa::BehaviorTreeInstance* pInstance, int nWord) const
    {
        return node_reads::ReadValidRecord<T>(pInstance, this->KeyParam(nWord));
    }
};
