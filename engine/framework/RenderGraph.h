#pragma once
// The RenderGraph object type: a framework object built from a render-graph
// file ("_RGP", the task-graph file layout: node records with a name key, a
// node type hash, parameters and successor indices). Each record becomes a
// RenderGraphNode; a typed record gets a node instance (an IRenderNode)
// from its render-node type. The node whose type hash is 0 is the root.
//
// Creation takes one use of the file's resource slot (kept in the record's
// dependency list); build stage 0 waits for the file and makes and links
// the nodes, stage 1 lets every node instance build. Before a graph is
// rendered it is ordered: the typed nodes reachable from the root are
// chained in execution order, each after all its predecessors (depth
// first, the most recently linked successor first). The render pass walks
// that chain from the root.
//
// Render graphs are built, ordered, committed and rendered on the main
// thread; their nodes are built through StepObjectBuild, which holds the
// record's busy bit.

#include "engine/framework/TaskGraphBuild.h" // TaskGraphNodeItem
#include "engine/framework/TypeInfo.h"

#include <cstdint>
#include <string>

struct TimingStats;

namespace pelk {

class CFrameworkContext;
class CTask;
class IFramePacket;
struct NameDatabase;
struct ObjectRecord;
struct ResourceNameRecord;

inline constexpr std::uint32_t kRenderGraphFileResourceHashHash = 0x20a95090u; // "RenderGraphFileResourceHash"
inline constexpr std::uint32_t kRenderNodeCategoryTypeHash = 0x25cb51c0u;      // "TypeInfo::RenderNode"
// Bit 31 of a node's flag word: a marker is recorded around its run.
inline constexpr std::uint32_t kRenderNodeMarkerFlag = 0x80000000u;
// Render nodes borrow the profiler's entries 5 to 55.
inline constexpr std::uint32_t kFirstRenderNodeProfileEntry = 5;
inline constexpr std::uint32_t kRenderNodeProfileEntries = 51;

// A render node's instance.
class IRenderNode {
public:
    IRenderNode() = default;
    IRenderNode(const IRenderNode&) = delete;
    IRenderNode& operator=(const IRenderNode&) = delete;
    virtual ~IRenderNode() = default;
    // Renders the node into the frame; true when it rendered.
    virtual bool Execute(CFrameworkContext* pContext, std::uint8_t nFrame, IFramePacket* pFrame) = 0;
    // One build step after the graph's nodes exist; false while not ready,
    // bFailed set fails the graph.
    virtual bool Build(CTask* pTask, CFrameworkContext* pContext, bool& bFailed) = 0;
    // False (the default) lets render-graph profiling record a marker
    // around the node.
    virtual bool SuppressesMarker() { return false; }
    // Once per rendered frame, before any node runs.
    virtual void BeginFrame(CFrameworkContext* /*pContext*/) {}
};

// The type info of a render-node type.
class IRenderNodeTypeInfo : public ITypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override
    {
        return nIndex == 0 ? kRenderNodeCategoryTypeHash : 0;
    }
    // The node instance, or null.
    virtual IRenderNode* CreateNode(CTask* pTask, CFrameworkContext* pContext, const CreationParameterList& params) = 0;
    virtual void DestroyNode(CFrameworkContext* pContext, IRenderNode* pNode) = 0;
};

struct RenderGraphNode;
struct RenderGraphLink {
    RenderGraphNode* m_pNode = nullptr;
    RenderGraphLink* m_pNext = nullptr;
};

struct RenderGraphNode {
    std::uint16_t m_nHeight = 0;
    std::uint16_t m_nPendingPredecessors = 0; // used while ordering
    std::uint32_t m_nFlags = 0;               // bit 31: marker
    RenderGraphNode* m_pNextNode = nullptr;   // the graph's node list
    RenderGraphLink* m_pSuccessors = nullptr;
    RenderGraphLink* m_pPredecessors = nullptr;
    std::uint32_t m_nTypeHash = 0; // the record's node type hash; 0 for the root
    std::uint32_t m_nNameKey = 0;
    const ResourceNameRecord* m_pNameRecord = nullptr;
    IRenderNode* m_pInstance = nullptr;
    RenderGraphNode* m_pNextInOrder = nullptr;
    TimingStats* m_pProfileEntry = nullptr;
};

struct RenderGraphInstance {
    RenderGraphNode* m_pRoot = nullptr;
    RenderGraphNode* m_pFirstNode = nullptr;
};

class CRenderGraphTypeInfo final : public IObjectTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override;
    std::string& GetTypeName(std::string& out) override { return out = "RenderGraph"; }
    std::uint32_t GetTypeHash() override;
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override;
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override;
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override;
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    bool BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool& bFailed) override;
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override { return false; }
};
CRenderGraphTypeInfo* GetRenderGraphObjectTypeInfo();

// The record's instance over the file named by "RenderGraphFileResourceHash"
// with one use of it; stages 0 and 1 left to do. False, with nothing held,
// when the file is not in the table or memory runs out.
bool CreateRenderGraphInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                               const CreationParameterList* pParams);
void DestroyRenderGraphInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord);
// Stage 0 makes and links the nodes once the file is loaded (false while
// not); stage 1 builds the node instances. A malformed record, a successor
// out of range, or a node type that is missing or makes no instance sets
// bFailed.
bool BuildRenderGraph(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                      bool& bFailed);

// The node of one record, pushed on the front of the node list (the root
// when its type hash is 0); null for an unregistered type, a type that
// makes no instance or no memory.
RenderGraphNode* CreateRenderGraphNode(RenderGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext,
                                       const TaskGraphNodeItem& item, const ResourceNameRecord* pNameRecord);
// Links from -> to on both nodes' lists (newest first); false, with nothing
// linked, when memory runs out.
bool LinkRenderGraphNodes(CFrameworkContext* pContext, RenderGraphNode* pFrom, RenderGraphNode* pTo);
void DestroyRenderGraphNodes(RenderGraphInstance& instance, CFrameworkContext* pContext);

// 1 for a node of type 0; otherwise max(2, 1 + each successor's height).
std::uint32_t ComputeRenderNodeHeight(const RenderGraphNode* pNode);
// Chains the execution order from the root; false without a root.
bool OrderRenderGraphNodes(RenderGraphInstance* pInstance, CTask* pTask);
// Sets the marker flag of nodes that do not suppress it and lends profiler
// entries 5 to 55 to the nodes in list order (within the context's
// records); the number lent.
std::uint32_t AssignRenderNodeProfileEntries(RenderGraphInstance* pInstance, CFrameworkContext* pContext);
// The renderer's frame preparation, then every ordered node's per-frame begin.
void BeginRenderGraphFrame(RenderGraphInstance* pInstance, CFrameworkContext* pContext);
RenderGraphNode* GetRenderGraphRootNode(CFrameworkContext* pContext, RenderGraphInstance* pInstance);
// The node's name: the first string of its name record, or null.
const char* GetRenderNodeName(const RenderGraphNode* pNode);

} // namespace pelk
