#pragma once
// The node factory's table: every node-type id a tree file may name for a
// game node, with its class name and the creator of its class. The table is
// fixed (239 ids); a class not built yet stands in as the pending node, a
// leaf that answers Failure and says once per id that it ran.

#include "game/ai/nodes/QuarlBehaviorTreeManager.h"

#include <cstdint>
#include <span>

struct SGameNodeClass {
    NodeTypeId m_nTypeId;
    const char* m_pszName;
    QuarlNodeCreator m_pCreate; // the pending node's creator while the class is not built
};

inline constexpr std::size_t kGameNodeClassCount = 239;

// The whole table, in the order of the levels: list-loop and script call,
// army unit, troops, district, force, general nodes.
std::span<const SGameNodeClass> GetGameNodeClasses();
// The entry of an id; null for an id that is not in the table.
const SGameNodeClass* FindGameNodeClass(NodeTypeId nTypeId);
// Whether the entry still makes the pending node.
bool IsPendingGameNodeClass(const SGameNodeClass& entry);
std::size_t CountPendingGameNodeClasses();
