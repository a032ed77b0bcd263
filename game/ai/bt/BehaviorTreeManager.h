#pragma once
// The behaviour-tree manager: loads tree definitions from their binary
// containers into graphs of shared node objects, counts their uses and
// unloads them. Nodes the engine does not know (the game's own leaves and
// its list-loop composite) come from the node factory a subclass provides.
//
// Container (kind 0), little-endian:
//   0   "TB1V"
//   16  section count (u32), counting the format block as the first
//   32  "IZSG", 36 format version (at least the word of "0000", unsigned)
//   56  the other sections, each a 16-byte header whose first word is its
//       kind: "IBBG" a blackboard body, "ITBG" a tree body, anything else
//       the header alone
// Tree body (kind 1 starts here, as in a "ByteCode" parameter):
//   0 "AWBT", 8 tree id, 16 node count, then per node {flags (bit 0 game node, bit 1
//   labelled), type hash, parent number, child count, parameter count P,
//   P words, label length L and L bytes when labelled}.
//
// Tree families: every loaded definition of one tree id belongs to the
// family of that id, and all of them share the nodes of the family's first
// root. Loading a tree id again answers the same root and counts one more
// use; each UnloadBehaviorTree gives one use up, and the last one destroys
// the nodes.
//
// A definition is accepted only when it is a tree the core can run safely:
// node 0 is the engine root and no later node is a root; every parent
// number is -1 or names an earlier node that has a child array (so the
// graph has no cycle); counts are not negative and a child count does not
// exceed the node count; a condition list lies inside the kept words with
// at most 64 words per element; and no path holds more composites than the
// instance's resume stack can keep. A definition of a tree id that is
// loaded already must have the same node count and the same type hash in
// every record. A failed load leaves nothing behind: no node, no family, no
// use, no block of the pool.
//
// Thread safety: loading and unloading hold the system lock, so several
// threads may load. Instances of a definition must be destroyed before its
// last use is unloaded.

#include "game/ai/bt/BehaviorTreeNode.h"

#include <cstdint>

namespace vexa {

class IInputStream;

// What LoadBehaviorTree reads.
enum EBehaviorTreeStreamKind : std::int32_t {
    kBehaviorTreeContainer = 0, // a whole container
    kBehaviorTreeBody = 1,      // one tree body, its section header already consumed
};

// Parameter words a node keeps; later words of a record are skipped.
inline constexpr std::int32_t kMaxBehaviorTreeNodeWords = 128;
// The longest label a record may carry.
inline constexpr std::uint32_t kMaxBehaviorTreeLabelLength = 255;
// Families the list has room for at first, and the step it grows by.
inline constexpr std::uint64_t kBehaviorTreeFamilyRoom = 128;
inline constexpr std::uint64_t kBehaviorTreeFamilyGrowth = 64;
// Roots a family has room for at first.
inline constexpr std::uint64_t kBehaviorTreeFamilyTreeRoom = 8;

// Every loaded definition of one tree id, in load order; the first root
// owns the nodes.
class CBehaviorTreeFamily final : public CBehaviorTreeObject {
public:
    explicit CBehaviorTreeFamily(std::uint32_t nTreeId) : m_nTreeId(nTreeId) {}
    ~CBehaviorTreeFamily() override;

    std::uint32_t GetTreeId() const { return m_nTreeId; }
    std::uint64_t GetTreeCount() const { return m_nCount; }
    CBehaviorTreeRootNode* GetTree(std::uint64_t nIndex) const { return nIndex < m_nCount ? m_ppRoots[nIndex] : nullptr; }
    // Appends a use of the root; false when memory runs out.
    bool AddTree(CBehaviorTreeRootNode* pRoot);
    // Removes the first occurrence of the root.
    void RemoveTree(const CBehaviorTreeRootNode* pRoot);

private:
    std::uint32_t m_nTreeId;
    std::uint64_t m_nCount = 0;
    std::uint64_t m_nCapacity = 0;
    CBehaviorTreeRootNode** m_ppRoots = nullptr;
};

class CBehaviorTreeManager {
public:
    CBehaviorTreeManager() = default;
    // Frees the family list. Nodes of definitions still loaded are not
    // destroyed here (DestroyNode belongs to the subclass, gone by then):
    // owners call Shutdown first.
    virtual ~CBehaviorTreeManager();
    CBehaviorTreeManager(const CBehaviorTreeManager&) = delete;
    CBehaviorTreeManager& operator=(const CBehaviorTreeManager&) = delete;

    // Makes the family list (from the pool) with room for 128 families
    // (from the system's default allocator); false when either fails.
    virtual bool Init();
    // Unloads every definition still loaded, all its uses at once, then
    // gives every family and the list back.
    virtual void Shutdown();
    // The base ignores the label.
    virtual CBehaviorTreeNode* CreateNamedNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                               std::int32_t nCount, const char* pszLabel);
    // A new node of a kind the engine does not know; null when the kind is
    // not known here either.
    virtual CBehaviorTreeNode* CreateNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                          std::int32_t nCount) = 0;
    // Destroys a node made by CreateNode and clears the pointer.
    virtual void DestroyNode(CBehaviorTreeNode** ppNode) = 0;

    // The root of the definition read from the stream, or null (kind other
    // than 0 and 1, bad data, or no memory).
    CBehaviorTreeRootNode* LoadBehaviorTree(IInputStream& stream, std::int32_t nKind);
    // Gives up one use of the definition; the last use destroys its nodes.
    // A root this manager did not load is left alone.
    void UnloadBehaviorTree(CBehaviorTreeRootNode* pRoot);

    bool IsInitialized() const { return m_pFamilies != nullptr; }
    std::uint64_t GetFamilyCount() const;
    std::uint64_t GetFamilyCapacity() const;
    // The family of the tree id, or null.
    const CBehaviorTreeFamily* FindFamily(std::uint32_t nTreeId) const;

private:
    struct SFamilyList;
    struct SLoadRecord;
    class CTreeBodyLoader;

    CBehaviorTreeRootNode* LoadContainer(IInputStream& stream);
    CBehaviorTreeRootNode* LoadTreeBody(IInputStream& stream);
    CBehaviorTreeFamily* FindFamilyMutable(std::uint32_t nTreeId) const;
    bool AddFamily(CBehaviorTreeFamily* pFamily);
    void RemoveFamily(CBehaviorTreeFamily* pFamily);
    // Destroys a node made for a definition, game nodes through DestroyNode.
    void DestroyDefinitionNode(CBehaviorTreeNode* pNode);
    void UnloadLocked(CBehaviorTreeRootNode* pRoot);

    SFamilyList* m_pFamilies = nullptr;
    IMemoryAllocator* m_pFamilyRoomAllocator = nullptr; // the allocator the family room came from
};

} // namespace vexa
