#pragma once
// The node factory's table: every node-type id a tree file may name for a
// game node, with its class name and the creator of its class. The table is
// fixed (239 ids), and every id makes a node of its own class.

#include "game/ai/nodes/QuarlBehaviorTreeManager.h"

#include <cstdint>
#include <span>

struct SGameNodeClass {
    NodeTypeId m_nTypeId;
    const char* m_pszName;
    QuarlNodeCreator m_pCreate;
};

inline constexpr std::size_t kGameNodeClassCount = 239;

// The whole table, in the order of the levels: list-loop and script call,
// army unit, troops, district, force, general nodes.
std::span<const SGameNodeClass> GetGameNodeClasses();
// The entry of an id; null for an id that is not in the table.
const SGameNodeClass* FindGameNodeClass(NodeTypeId nTypeId);
