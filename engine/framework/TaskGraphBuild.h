#pragma once
// Building a task graph from the node records of a task-graph file, and the
// task-node types.
//
// A node record (little-endian, 4-byte aligned in the file):
//   +0x00  8      record magic and version (not read here)
//   +0x08  4      record size in bytes
//   +0x0c  4      name key (looked up in the graph's name database)
//   +0x10  4      node type hash; 0 makes a synchronisation node without instance
//   +0x14  4      depth weight (signed)
//   +0x18  4      parameter count P
//   +0x1c  4      successor count S
//   +0x20  4 S    successor node indices
//   then   12 P   parameter headers: value type, element count, name hash
//   then          parameter values, packed in header order
// Every count is checked against the record size before it is used.

#include "engine/framework/TaskGraph.h"
#include "engine/framework/TypeInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelk {

struct CreationParameterList;
struct NameDatabase;

// The category every task-node type derives from (TypeInfo::TaskNode::System).
inline constexpr std::uint32_t kTaskNodeSystemTypeHash = 0xcca6f77e;

inline constexpr std::size_t kTaskGraphNodeRecordHeaderBytes = 0x20;

// The type info of a task-node type: creates and destroys node instances.
class ITaskNodeTypeInfo : public ITypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? kTaskNodeSystemTypeHash : 0; }
    // The node instance, or null.
    virtual ITaskNode* CreateNode(CTask* pTask, CFrameworkContext* pContext, const CreationParameterList& params) = 0;
    virtual void DestroyNode(CTask* pTask, CFrameworkContext* pContext, ITaskNode* pNode) = 0;
};

// Empty, BeginEmpty and EndEmpty: nodes that do nothing and are ready at once.
class CEmptyNodeTypeInfo final : public ITaskNodeTypeInfo {
public:
    CEmptyNodeTypeInfo(std::uint32_t nHash, const char* pszName) : m_nHash(nHash), m_pszName(pszName) {}
    std::string& GetTypeName(std::string& out) override { return out = m_pszName; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    ITaskNode* CreateNode(CTask* pTask, CFrameworkContext* pContext, const CreationParameterList& params) override;
    void DestroyNode(CTask* pTask, CFrameworkContext* pContext, ITaskNode* pNode) override;

private:
    const std::uint32_t m_nHash;
    const char* const m_pszName;
};

// The static type infos of the three built-in node types.
CEmptyNodeTypeInfo* GetEmptyNodeTypeInfo();
CEmptyNodeTypeInfo* GetBeginEmptyNodeTypeInfo();
CEmptyNodeTypeInfo* GetEndEmptyNodeTypeInfo();

// The three built-in node types, registered under their hashes while
// registration is open; false when one is refused.
bool RegisterEmptyNodeTypes(CFrameworkContext* pContext);

// A node record of a loaded file: its bytes and their length.
struct TaskGraphNodeItem {
    const std::uint8_t* m_pRecord = nullptr;
    std::size_t m_nBytes = 0;
};

// Reads the fixed fields of a node record; false when the record is shorter
// than its header, than its stated size, or than its successor list,
// parameter headers and values need.
bool ReadTaskGraphNodeRecord(const TaskGraphNodeItem& item, TaskGraphNodeRecord& out, std::uint32_t& nSuccessors,
                             std::uint32_t& nParameters);
// Successor j of a record already read.
std::uint32_t GetTaskGraphNodeSuccessor(const TaskGraphNodeItem& item, std::uint32_t nIndex);

// The first build stage: creates a node per record (pushed on the front of
// the instance's node list), links each node to its successors and picks
// the entry node (the record at nEntryIndex when its type is 0). A node's
// name record comes from the graph's name database (null: none); its name
// is the record's first text, and its parameters are named by the texts
// from the third on. False, with bFailed set and every node made so far
// destroyed, when a record is malformed, a successor index is out of range,
// a node type is not registered or refuses, or memory runs out.
bool BuildTaskGraphNodes(TaskGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext,
                         const TaskGraphNodeItem* pItems, std::uint32_t nCount, std::uint32_t nEntryIndex,
                         const NameDatabase* pNames, bool& bFailed);
// The second stage: asks every node instance to build; false while one is
// not ready (the next call starts again from the first node). Stops at a
// node that sets bFailed.
bool BuildTaskGraphNodeInstances(TaskGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext,
                                 bool& bFailed);
// Frees every node with its links and instance and clears its profiler
// record; the list and the entry node end empty.
void DestroyTaskGraphNodes(TaskGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext);

} // namespace pelk
