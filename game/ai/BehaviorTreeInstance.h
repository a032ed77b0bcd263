#pragma once
// The troops' behaviour-tree instance. Unlike the shared instances of the
// force, district and army-unit levels, every troops record runs an
// instance of its own, made from the troops tree, which the record holds
// and saves with the game: its runtime data (the node states, in node
// order), written and read through a behaviour-tree stream over the
// archive's memory block, little-endian as the archive is.

#include <cstdint>

namespace vexa {
class BehaviorTreeInstance;
class CBehaviorTreeRootNode;
class CMemoryInputStream;
class CMemoryOutputStream;
} // namespace vexa

// A new instance of the troops tree with its blackboard prepared for a
// troops ("AgentType" 2 and an empty list register); null without a tree or
// when the instance or its blackboard cannot be made (nothing kept then).
vexa::BehaviorTreeInstance* CreateTroopsInstance(vexa::CBehaviorTreeRootNode* pTree);
// Releases the instance's typed lists (agent type 2) and destroys it
// through the tree it was made from; null does nothing.
void DestroyTroopsInstance(vexa::BehaviorTreeInstance* pInstance);

// The stored state of a troops instance: its size in bytes, and writing or
// reading it (false on a short transfer or a state that does not fit the
// tree; a failed read leaves the instance reset).
std::uint32_t GetTroopsStateSize(const vexa::BehaviorTreeInstance& instance);
bool SaveTroopsState(const vexa::BehaviorTreeInstance& instance, vexa::CMemoryOutputStream& output);
bool LoadTroopsState(vexa::BehaviorTreeInstance& instance, vexa::CMemoryInputStream& input);
