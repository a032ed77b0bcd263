#pragma once
// One agent's execution of one tree: a runtime-data block for every node
// that keeps state, the agent's blackboard, the resume stack through which
// a Running path survives between ticks, and an optional trace of the path
// being executed. The caller ticks it through the root's Execute and calls
// Reset whenever the root did not answer Running.
//
// Runtime data is handed out by TakeRuntimeData: the block a node's OnEnter
// cached for its own Execute, else the block the node pushed on the resume
// stack (on a resume tick every node on the Running path takes its block
// back on the way down, the reverse of the order in which they pushed it),
// else the node's own entry of the table. The block is always the node's
// own, taken out of the cache or the stack wherever it sits.
//
// Tracing is active when the instance has a trace stack and the system has
// its trace flag, a trace callback and a text allocator. The trace path of
// a leaf reads "[0x<tree id>]" with the pending text in quotes, then, for
// every traced node from the outermost, "^S^" and the node's item (its
// current child index, or "[0x<link id>]" for a link), with its entry text
// in quotes, and a final "^S^".
//
// An instance is used by one thread at a time; none of its operations lock.

#include "game/ai/bt/BehaviorTreeNode.h"

#include <cstdint>

namespace vexa {

inline constexpr std::int32_t kBehaviorTreeResumeDepth = 64;
inline constexpr std::int32_t kBehaviorTreeTraceDepth = 64;
inline constexpr std::size_t kBehaviorTreeTraceScratchBytes = 8192;

// A zero-terminated text in the system's text allocator. It starts with 4
// bytes and grows to twice (old capacity + added length + 1) when a text
// does not fit. Without a buffer it reads as the empty text.
class CBehaviorTreeText {
public:
    CBehaviorTreeText() = default;
    ~CBehaviorTreeText() { Free(); }
    CBehaviorTreeText(const CBehaviorTreeText&) = delete;
    CBehaviorTreeText& operator=(const CBehaviorTreeText&) = delete;

    // Takes its first buffer; false without a text allocator or memory.
    bool Create(IMemoryAllocator* pAllocator);
    void Free();
    void Set(const char* pszText);
    void Append(const char* pszText);
    void Clear();
    const char* Get() const { return m_pszText ? m_pszText : ""; }
    bool IsEmpty() const { return !m_pszText || m_pszText[0] == '\0'; }

private:
    // Room for a text of nLength bytes after adding nAdded of them.
    bool Reserve(std::size_t nLength, std::size_t nAdded);

    IMemoryAllocator* m_pAllocator = nullptr;
    char* m_pszText = nullptr;
    std::int32_t m_nCapacity = 0;
};

class BehaviorTreeInstance final : public CBehaviorTreeObject {
public:
    explicit BehaviorTreeInstance(CBehaviorTreeRootNode* pRoot);
    ~BehaviorTreeInstance() override;

    // Builds the runtime-data table, the resume stack and (with a text
    // allocator) the trace stack; false and nothing kept when memory runs
    // out or a node's creator fails.
    bool Initialize();
    void ReleaseRuntimeData();
    // Every block back to its initial state; the resume stack emptied.
    void Reset();
    // Empties the blackboard and keeps its room.
    void ClearBlackboard();
    BehaviorBlackboard* GetBlackboard() const { return m_pBlackboard; }
    CBehaviorTreeRootNode* GetRoot() const { return m_pRoot; }
    std::uint32_t GetTreeId() const { return m_nTreeId; }

    // The node's own block (see the header's comment); null for a node that
    // is not in the tree.
    S_BT_RUNTIME_DATA* TakeRuntimeData(const CBehaviorTreeNode* pNode);
    // The node's own block, with no effect on the cache or the stack.
    S_BT_RUNTIME_DATA* PeekRuntimeData(const CBehaviorTreeNode* pNode) const;
    void SetCachedRuntimeData(S_BT_RUNTIME_DATA* pData) { m_pCached = pData; }
    // Pushes a Running node's block. A path deeper than the stack is not
    // kept: the push is refused and the tick is failed by the root.
    void PushResumeData(S_BT_RUNTIME_DATA* pData);
    std::int32_t GetResumeDepth() const { return m_nResumeTop + 1; }
    S_BT_RUNTIME_DATA* GetResumeEntry(std::int32_t nIndex) const
    {
        return nIndex >= 0 && nIndex <= m_nResumeTop ? m_ppResume[nIndex] : nullptr;
    }
    // Set when a push was refused since the last Reset.
    bool HasResumeOverflow() const { return m_bResumeOverflow; }
    std::int32_t FindNodeNumber(const CBehaviorTreeNode* pNode) const;

    bool IsTracing() const;
    void BeginTraceEntry(S_BT_RUNTIME_DATA* pData);
    S_BT_RUNTIME_DATA* EndTraceEntry();
    void ClearTraceEntryText(const S_BT_RUNTIME_DATA* pData);
    CBehaviorTreeText& FindTraceEntryText(const S_BT_RUNTIME_DATA* pData);
    void TraceChild(const S_BT_RUNTIME_DATA* pData, const CBehaviorTreeNode* pChild, void* pContext);
    void ReportLeafResult(void* pContext);
    // The trace path; the empty text when tracing is not active.
    const char* BuildTracePath();
    // The text a node may fill during Execute for its parent's trace entry.
    CBehaviorTreeText& GetPendingText() { return m_pendingText; }
    std::int32_t GetTraceDepth() const { return m_nTraceDepth; }

    // Saved node state: every block in node-number order.
    std::uint32_t GetStateSize() const;
    bool WriteState(CBehaviorTreeStream& stream) const;
    // False when a read was short or a block does not fit its node; the
    // instance is then Reset, so a bad save never leaves indexes that name
    // children that do not exist.
    bool ReadState(CBehaviorTreeStream& stream);

    // Made by CreateBehaviorTreeInstance.
    void SetBlackboard(BehaviorBlackboard* pBlackboard) { m_pBlackboard = pBlackboard; }

private:
    struct STraceEntry {
        S_BT_RUNTIME_DATA* m_pData;
        CBehaviorTreeText m_text;
    };

    CBehaviorTreeRootNode* m_pRoot;
    std::uint32_t m_nTreeId;
    BehaviorBlackboard* m_pBlackboard = nullptr;
    S_BT_RUNTIME_DATA** m_ppTable = nullptr;
    S_BT_RUNTIME_DATA** m_ppResume = nullptr;
    std::int32_t m_nResumeTop = -1;
    bool m_bResumeOverflow = false;
    S_BT_RUNTIME_DATA* m_pCached = nullptr;
    CBehaviorTreeText m_outputText;
    CBehaviorTreeText m_pendingText;
    CBehaviorTreeText m_scratchText; // the text of a block that has no trace entry
    STraceEntry* m_pTrace = nullptr;
    IMemoryAllocator* m_pTraceAllocator = nullptr; // the text allocator the trace stack came from
    std::int32_t m_nTraceDepth = 0;
};

// A new instance of the root's tree with every block Reset and, when the
// root's blackboard template is initialised, a copy of it; null when the
// root is null or memory runs out (nothing is kept then).
BehaviorTreeInstance* CreateBehaviorTreeInstance(CBehaviorTreeRootNode* pRoot);
// Releases the blackboard and every block and deletes the instance.
void DestroyBehaviorTreeInstance(CBehaviorTreeRootNode* pRoot, BehaviorTreeInstance* pInstance);

} // namespace vexa
