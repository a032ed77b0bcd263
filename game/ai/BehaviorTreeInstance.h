#pragma once
// pending: the troops' behaviour-tree instance, in the form the world data
// needs until the AI manager loads the troops tree and runs its agents on
// the core's vexa::BehaviorTreeInstance (game/ai/bt/): the runtime state of
// a tree's nodes, which the archive stores with the troops that run the
// tree. The stand-in tree is a list of nodes, each with an opaque state;
// every node stores an 8-byte header (its index and its state length, both
// u32) and then its state, so the state of a tree is the sum of its nodes'
// states plus 8 bytes per node.

#include "engine/platform/streams/MemoryStream.h"

#include <cstdint>
#include <vector>

// The definition a tree instance is made from: its revision stamp (a save
// stores it beside an instance's state, and a state is read back only into
// an instance of the same revision) and the state length of each node.
struct BehaviorTreeRoot {
    std::uint32_t m_nStamp = 0;
    std::vector<std::uint32_t> m_nodeStateSizes;
};

// The agent type the troops' blackboards are set up for.
inline constexpr int kTroopsAgentType = 2;

class BehaviorTreeInstance {
public:
    using NodeState = std::vector<std::uint8_t>;

    // Gives the instance a tree of these nodes; no nodes means no tree.
    void SetNodeStates(std::vector<NodeState> states) { m_nodes = std::move(states); }
    const std::vector<NodeState>& GetNodeStates() const { return m_nodes; }
    bool HasTree() const { return !m_nodes.empty(); }

    // Bytes of the runtime state: the nodes' states plus 8 per node; 0
    // without a tree.
    std::uint32_t GetRuntimeStateSize() const;
    // Every node reads its state in node order; false without a tree or when
    // a node's header or state does not match.
    bool LoadRuntimeState(vexa::CMemoryInputStream& input);
    // Every node writes its state in node order; false without a tree or
    // when the output is too small.
    bool SaveRuntimeState(vexa::CMemoryOutputStream& output) const;

    // The blackboard's typed lists that nodes registered while the agent
    // decided; ReleaseHeapListEntries gives them all back.
    void AddHeapListEntry() { ++m_nHeapListEntries; }
    int GetHeapListEntryCount() const { return m_nHeapListEntries; }
    // The agent type the blackboard was last released for; -1 before.
    int GetReleasedAgentType() const { return m_nReleasedAgentType; }

private:
    friend void ReleaseHeapListEntries(BehaviorTreeInstance* pInstance, int nAgentType);

    std::vector<NodeState> m_nodes;
    int m_nHeapListEntries = 0;
    int m_nReleasedAgentType = -1;
};

// A new instance of the tree, every node state zeroed; null for a null root
// or when the global heap is exhausted. Destroy it with
// DestroyBehaviorTreeInstance.
BehaviorTreeInstance* CreateBehaviorTreeInstance(const BehaviorTreeRoot* pRoot);
// Destroys the instance and clears the caller's pointer; null does nothing.
void DestroyBehaviorTreeInstance(BehaviorTreeInstance*& pInstance);

// Releases every typed list registered on the instance's blackboard and the
// fixed lists of the agent type; null does nothing.
void ReleaseHeapListEntries(BehaviorTreeInstance* pInstance, int nAgentType);
