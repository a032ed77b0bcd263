#pragma once
// What the info readers share: their three parameter words, the writes of
// their results, the typed output lists and the acting leader's bonus.
//
// An info reader turns the world record under p0 into the value that its
// info code p1 selects and writes it under p2: an integer, a record pointer
// (the none record of a pool is written like any other) or a list of a
// HeapListKind, got or created under p2 and emptied before it is filled.
// A reader answers Success or Failure, never Running: Failure for an absent
// or invalid record, a code outside its table, a refused write or a list
// that could be neither found nor made.
//
// The acting leader is the person whose bonus values adjust some codes, by
// the instance's "AgentType" and the agent record the tree runs for: the
// ruler of the agent's force (4), the head of the agent's district (3), or
// among the leaders of the agent troops' army units the one with the
// highest effective first ability, the first of equals (2). Any other type,
// no "AgentType", an agent record that is not valid, troops without army
// units or a leader who is not valid give the modifier 0.

#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

class CArmyUnitData;
class CPersonData;
class CTroopsData;

namespace info_reads {

// The bonus values are numbered 1..10 in the person record's declared order.
inline constexpr int kBonusSoldiers = 1;
inline constexpr int kBonusFriendship = 2;
inline constexpr int kBonusGold = 4;
inline constexpr int kBonusFood = 5;
// The weight of a bonus value: per ten thousand, per point.
inline constexpr std::int64_t kBonusWeight = 150;
inline constexpr std::int64_t kBonusDivisor = 10000;

// v + (v x 150 x m) / 10000 and v - (v x 150 x m) / 10000, the division
// truncating toward zero. The product is formed in 64 bits so that a large
// value cannot overflow; the result is kept in 32 bits.
std::int32_t RaisedByBonus(std::int32_t nValue, int nBonus);
std::int32_t LoweredByBonus(std::int32_t nValue, int nBonus);

// Bonus value k (1..10) of the person; 0 for a person that is not valid.
int PersonBonus(const CPersonData* pPerson, int nBonus);
// The leader with the highest effective first ability among the valid
// leaders of the army units, in list order (the first of equals); null
// when there is none.
CPersonData* FindBestLeaderOf(const qlib::ptr_list<CArmyUnitData*>& units);
// The acting leader of the running agent; null when there is none.
CPersonData* FindActingLeader(const vexa::BehaviorTreeInstance* pInstance, void* pAgent);
// Bonus value k of the acting leader: the modifier m (0 without one).
int ActingLeaderBonus(const vexa::BehaviorTreeInstance* pInstance, void* pAgent, int nBonus);

// The soldier strength of the footholds of the world's foothold list that
// belong to the district id: the sum of ((s x weight x r) / 10000 + s) x
// morale / 100, s the soldiers, r the leader's bonus value 1 (the force
// tree's own reader weighs by 15 where the general reader uses 150).
std::int32_t SumDistrictSoldierStrength(int nDistrictId, int nLeaderBonus, std::int64_t nWeight = kBonusWeight);

inline vexa::BehaviorTreeStatus WriteIntResult(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                               std::int32_t nValue)
{
    return node_reads::StatusOf(node_reads::WriteInt(pInstance, nKey, nValue));
}

inline vexa::BehaviorTreeStatus WriteRecordResult(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                                  const void* pRecord)
{
    return node_reads::StatusOf(node_reads::WritePointer(pInstance, nKey, pRecord));
}

// The list of the kind under the key, emptied; null when it can be neither
// found nor made.
HeapPointerList* EmptiedListResult(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                   HeapListKind nKind);

// Appends the element unless the list holds it already (pointer identity).
void AppendOnce(HeapPointerList& list, const void* pElement);

// Gets, empties and fills the output list: fill(list) appends the elements.
template <class TFill>
vexa::BehaviorTreeStatus FillListResult(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                        HeapListKind nKind, TFill&& fill)
{
    HeapPointerList* const pList = EmptiedListResult(pInstance, nKey, nKind);
    if (!pList) return vexa::kBehaviorTreeFailure;
    fill(*pList);
    return vexa::kBehaviorTreeSuccess;
}

// Fact nCode (0..14) of a troops record written under the key, as the
// troops readers give it; Failure for another code, a refused write or a
// list that can be neither found nor made. Code 5 sums the soldiers of the
// running agent's own troops, codes 5, 11 and 12 weigh by its acting
// leader, and codes 11 and 12 fail while the blackboard has no "AgentType".
vexa::BehaviorTreeStatus WriteTroopsInfo(vexa::BehaviorTreeInstance* pInstance, void* pContext,
                                         const CTroopsData& troops, int nCode, std::uint32_t nKey);

} // namespace info_reads

// A reader of the common form: p0 the record key, p1 the info code, p2 the
// result key.
class CInfoReaderNode : public CParameterLeafNode<3> {
protected:
    std::uint32_t RecordKey() const { return KeyParam(0); }
    int InfoCode() const { return GetParam(1); }
    std::uint32_t ResultKey() const { return KeyParam(2); }
};
