#pragma once
// The frame the troops-level leaves stand on. Tree 2 runs for one troops
// record at a time, every troops record having an instance, a blackboard
// ("AgentType" 2) and runtime-data blocks of its own; the agent record each
// Execute receives is the CTroopsData of that instance. Node objects are
// shared by all instances, so nothing of one troops record is kept in a
// node between calls.
//
// What every troops leaf keeps to:
//   - a missing key, a null pointer or a record the world rejects gives
//     Failure before anything is written, unless the node says otherwise;
//   - ids read from records are clamped before they are stored: purpose and
//     purpose target to 0..65535, hex ids to 0..48399 with 48400 left as
//     none, order kind to 0..16;
//   - the nodes that carry a plan over several turns answer Running and
//     keep what they learned in their block of the troops' instance
//     (TroopsRuntimeData.h), taken at the start of every Execute.
//
// Purposes (what the troops are for, 0..21) and the kind of record their
// purpose target names:
//   0, 2, 8..12, 17, 18  a foothold (city 1..51, gate 52..61)
//   1, 19                a caution-troops entry (1..500)
//   3, 13..16, 21        an area (1..500)
//   4, 20                a map object (1..3000)
//   5, 6, 7              a hex (0..48399)
// Purpose 7 (stand on a hex) is the fallback of a plan that became
// impossible.

#include "engine/platform/memory/PtrList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/ai/nodes/ParameterLeafNode.h"
#include "game/ai/nodes/troops/TroopsRuntimeData.h"

#include <cstdint>

class CArmyUnitData;
class CTroopsData;

namespace troops_frame {

inline constexpr int kMaxPurpose = 21;
inline constexpr int kStandPurpose = 7;
inline constexpr int kAttackObjectPurpose = 4;
inline constexpr int kConstructPurpose = 5;
inline constexpr int kMaxOrderKind = 16;
inline constexpr int kMaxStoredId = 65535;
// The army units' five relay hexes.
inline constexpr int kUnitRelayHexes = 5;

// Order kinds and target kinds the troops leaves write.
inline constexpr int kOrderMoveToHex = 1;
inline constexpr int kOrderOccupyCity = 4;
inline constexpr int kOrderOccupyGate = 5;
inline constexpr int kOrderAttackObject = 6;
inline constexpr int kOrderAttackUnit = 7;
inline constexpr int kOrderBuild = 8;
inline constexpr int kOrderWorkOnSite = 9;
inline constexpr int kTargetCity = 5;
inline constexpr int kTargetGate = 6;
inline constexpr int kTargetHex = 9;
inline constexpr int kTargetObject = 11;
inline constexpr int kTargetArmyUnit = 27;

// The kind of record a purpose's target names.
enum class EPurposeTarget { Foothold, Caution, Area, MapObject, Hex, None };
// None for a purpose outside 0..21.
EPurposeTarget PurposeTargetKind(int nPurpose);
// The purposes that never march through areas or attack footholds.
bool IsNoMarchPurpose(int nPurpose);

// A hex id as the leaves store it: 48400 stays none, others 0..48399.
int ClampHexId(int nHexId);
int ClampOrderKind(int nOrderKind);
int ClampStoredId(int nId);

// The army units of the troops, in walk order, into a scratch list that the
// caller releases before its Execute returns. The list size.
int CollectArmyUnits(const CTroopsData& troops, qlib::ptr_list<CArmyUnitData*>& units);
// One army unit of the troops is on a player campaign (campaign id not 0).
bool HasCampaignArmyUnit(const CTroopsData& troops);
// The army unit led by the troops' leader when he stands in a unit he
// leads; army unit 0 otherwise (null without a world).
CArmyUnitData* GetGovernorArmyUnit(const CTroopsData& troops);
// The army unit led by the troops' leader; when that is not valid, the first
// army unit of the troops; null for troops without units.
CArmyUnitData* LeadArmyUnit(const CTroopsData& troops);
// The first army unit of the troops in walk order; null without units.
CArmyUnitData* FirstArmyUnit(const CTroopsData& troops);
// Gives every army unit of the troops the order (kind, target kind, target
// index); with bClearRoute also sets the five relay hexes and the next-step
// hex to none.
void OrderAllArmyUnits(const CTroopsData& troops, int nOrderKind, int nTargetKind, int nTargetIndex,
                       bool bClearRoute);
// Relay hex n (0..9) of the troops := the hex id as the leaves store it;
// nothing for another n.
void SetTroopsRelayHex(CTroopsData& troops, int n, int nHexId);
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

// A troops leaf that carries its plan over several runs in a block of type
// TData. The instance makes the block from the node's factory when it is
// created; the node takes it back at the start of every Execute.
template <int N, class TData> class CTroopsPlanLeafNode : public CTroopsLeafNode<N> {
public:
    // The creation function of the node's block (made in behaviour-tree
    // memory; none without an allocator or memory).
    static vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataFactory()
    {
        return &CreateTroopsRuntimeData<TData>;
    }
    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override
    {
        return GetRuntimeDataFactory();
    }

protected:
    // The node's block in the instance; null when the node is not in the
    // instance's tree (the caller answers Failure).
    TData* TakeBlock(vexa::BehaviorTreeInstance* pInstance) const
    {
        return pInstance ? static_cast<TData*>(pInstance->TakeRuntimeData(this)) : nullptr;
    }
};
