#pragma once
// pending: the behaviour-tree instance of the behaviour-tree core, in the
// form the world data needs until the core is built: the runtime state of
// a tree's nodes, which the archive stores with the troops that run the
// tree. The stand-in tree is a list of nodes, each with an opaque state;
// every node stores an 8-byte header (its index and its state length, both
// u32) and then its state, so the state of a tree is the sum of its nodes'
// states plus 8 bytes per node.

#include "engine/platform/streams/MemoryStream.h"

#include <cstdint>
#include <vector>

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

private:
    std::vector<NodeState> m_nodes;
};
