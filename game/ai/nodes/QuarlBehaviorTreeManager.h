#pragma once
// CQuarlBehaviorTreeManager: the game's behaviour-tree manager. It loads the
// AI's tree definitions through the engine manager and is the node factory
// for every node the engine does not know: it makes the class registered
// for a record's type hash, hands it the record's parameter words and, for
// a labelled record, the label.
//
// Node classes are registered by type hash before any tree is loaded
// (RegisterGameNodeClasses does it for the game at AI start-up). Every class
// registered is a CQuarlLeafNode, except the game's list-loop composite
// (0x78f9c619), which takes no label.

#include "game/ai/bt/BehaviorTreeManager.h"

#include <cstdint>

// Makes a node of one class with its parameter words; null when memory runs out.
using QuarlNodeCreator = vexa::CBehaviorTreeNode* (*)(const std::int32_t* pWords, std::int32_t nCount);

// The game's list-loop composite: the one game node without a label.
inline constexpr std::uint32_t kLoopListElementNodeHash = 0x78f9c619;

class CQuarlBehaviorTreeManager final : public vexa::CBehaviorTreeManager {
public:
    static constexpr int kMaxNodeClasses = 512;

    CQuarlBehaviorTreeManager() = default;
    ~CQuarlBehaviorTreeManager() override { Shutdown(); }

    vexa::CBehaviorTreeNode* CreateNamedNode(std::uint32_t nTypeHash, const std::int32_t* pWords, std::int32_t nCount,
                                             const char* pszLabel) override;
    // Null for a type hash no class is registered for.
    vexa::CBehaviorTreeNode* CreateNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                        std::int32_t nCount) override;
    void DestroyNode(vexa::CBehaviorTreeNode** ppNode) override;

    // Registers (or replaces) the class of a type hash; false when the table
    // is full or the creator is null.
    bool RegisterNodeClass(std::uint32_t nTypeHash, QuarlNodeCreator pCreate);
    bool IsNodeClassRegistered(std::uint32_t nTypeHash) const { return FindCreator(nTypeHash) != nullptr; }

    // Tree slots, in the tree file's directory order.
    static constexpr int kForceTreeSlot = 0;
    static constexpr int kDistrictTreeSlot = 1;
    static constexpr int kTroopsTreeSlot = 2;
    static constexpr int kArmyUnitTreeSlot = 3;
    static constexpr int kTreeSlotCount = 4;

    // pending: reads the tree file's four trees and makes the shared
    // instances of slots 0, 1 and 3; 1 when the file was opened, read and its
    // magic matched, else 0. Until the tree file is read it loads nothing.
    int LoadTreeFile(const char* pszPath);
    // pending: releases the shared instances (their typed lists first) and
    // the four trees.
    void ReleaseTrees();
    // The root of a tree slot; null while the slot is empty or out of range.
    vexa::CBehaviorTreeRootNode* GetTree(int nSlot) const;
    // The shared instance of the force, district or army-unit slot; null for
    // the troops slot (each troops record has its own) and empty slots.
    vexa::BehaviorTreeInstance* GetSharedInstance(int nSlot) const;
    // The revision stamp of a slot from the tree file (0 before version 2).
    std::uint32_t GetTreeStamp(int nSlot) const;

private:
    struct SNodeClass {
        std::uint32_t m_nTypeHash;
        QuarlNodeCreator m_pCreate;
    };

    QuarlNodeCreator FindCreator(std::uint32_t nTypeHash) const;

    SNodeClass m_classes[kMaxNodeClasses] = {};
    int m_nClassCount = 0;
};

// Registers every id of the node factory's table (GameNodeClassTable.h) with
// the manager: the built classes and, for the others, the pending node.
void RegisterGameNodeClasses(CQuarlBehaviorTreeManager& manager);
