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

#include <cstddef>
#include <cstdint>

namespace vexa {
class BehaviorTreeInstance;
} // namespace vexa

// The number a tree file names a node class by: for the engine's kinds, the
// list-loop node and the script call the name hash of the class; for the
// other game nodes a fixed number of the factory's table.
using NodeTypeId = std::uint32_t;

// Makes a node of one class with its parameter words; null when memory runs out.
using QuarlNodeCreator = vexa::CBehaviorTreeNode* (*)(const std::int32_t* pWords, std::int32_t nCount);

// The game's list-loop composite: the one game node without a label.
inline constexpr NodeTypeId kLoopListElementNodeHash = 0x78f9c619;

class CQuarlBehaviorTreeManager final : public vexa::CBehaviorTreeManager {
public:
    static constexpr int kMaxNodeClasses = 512;

    CQuarlBehaviorTreeManager() = default;
    ~CQuarlBehaviorTreeManager() override { Shutdown(); }

    // Releases the trees and shared instances first, so that no instance
    // outlives the tree it runs.
    void Shutdown() override;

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

    // The tree file's directory entry sizes: 8 bytes before version 2, 12
    // (with the revision stamp) from version 2 on; the directory starts at 16.
    static constexpr std::size_t kTreeFileDirectoryOffset = 16;

    // Reads the tree file (the whole file through the data-file scratch
    // buffer) into the four tree slots and makes the shared instances of
    // slots 0, 1 and 3. 1 when the file was opened, read and its magic
    // "QBTP" matched and its directory lies inside it, whether or not every
    // tree could be built (a tree that fails leaves its slot empty); 0
    // otherwise, with nothing loaded. Trees loaded before are released first.
    int LoadTreeFile(const char* pszPath);
    // LoadTreeFile over a file image already in memory.
    int LoadTreeImage(const std::uint8_t* pImage, std::size_t nSize);
    // Releases the shared instances (their typed lists first, agent types 4,
    // 3 and 1 in this order) and hands the four trees back to the engine.
    void ReleaseTrees();
    // The root of a tree slot; null while the slot is empty or out of range.
    vexa::CBehaviorTreeRootNode* GetTree(int nSlot) const;
    // The shared instance of the force, district or army-unit slot; null for
    // the troops slot (each troops record has its own) and empty slots.
    vexa::BehaviorTreeInstance* GetSharedInstance(int nSlot) const;
    // The revision stamp of a slot from the tree file (0 before version 2).
    std::uint32_t GetTreeStamp(int nSlot) const;
    // The version word of the tree file last read (0 before any).
    std::uint32_t GetFileVersion() const { return m_nFileVersion; }

private:
    struct SNodeClass {
        std::uint32_t m_nTypeHash;
        QuarlNodeCreator m_pCreate;
    };

    QuarlNodeCreator FindCreator(std::uint32_t nTypeHash) const;

    SNodeClass m_classes[kMaxNodeClasses] = {};
    vexa::CBehaviorTreeRootNode* m_pTrees[kTreeSlotCount] = {};
    // By tree slot; the troops slot has none.
    vexa::BehaviorTreeInstance* m_pSharedInstances[kTreeSlotCount] = {};
    std::uint32_t m_nFileVersion = 0;
    std::uint32_t m_anStamps[kTreeSlotCount] = {};
    int m_nClassCount = 0;
};

// Registers every id of the node factory's table (GameNodeClassTable.h) with
// the manager: the built classes and, for the others, the pending node.
void RegisterGameNodeClasses(CQuarlBehaviorTreeManager& manager);
