#pragma once
// The TaskGraph object type: a framework object built from a task-graph
// file resource. Creation takes one use of the file's resource slot and
// keeps it in the record's dependency list; the two build stages wait for
// the file, make the nodes and their links (stage 0), then let every node
// instance build (stage 1). Destruction frees the nodes and gives the use
// back.

#include "engine/framework/ResourceFileTypes.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/TypeInfo.h"

#include <cstddef>
#include <cstdint>

namespace pelk {

// The object category the TaskGraph type derives from
// ("TypeInfo::Object::System").
inline constexpr std::uint32_t kObjectSystemTypeHash = 0x60040ad6u;
inline constexpr std::uint32_t kTaskGraphFileResourceHashHash = 0xf1d230ffu;

// Header words of a task-graph file (the 32-byte framework file header).
inline constexpr std::uint32_t kTaskGraphFileNodeCountWord = 4;    // +16
inline constexpr std::uint32_t kTaskGraphFileNameDatabaseWord = 5; // +20, 0: none
inline constexpr std::uint32_t kTaskGraphFileEntryIndexWord = 6;   // +24

// The data of a loaded task-graph file as its resource type keeps it: the
// framework's record index (a copy of the 32-byte file header and, per
// record in file order, the record's address and number). The loader
// walked the records by their size words, so every record lies whole
// inside the file.
using TaskGraphFileItem = RecordIndexItem;
using TaskGraphFileIndex = RecordIndex;

class CTaskGraphTypeInfo final : public IObjectTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override;
    std::string& GetTypeName(std::string& out) override { return out = "TaskGraph"; }
    std::uint32_t GetTypeHash() override { return kTaskGraphTypeHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? kObjectSystemTypeHash : 0; }
    // CreateTaskGraphInstance.
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override;
    // DestroyTaskGraphInstance.
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override;
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    // BuildTaskGraph.
    bool BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool& bFailed) override;
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override { return false; }
};

// The process-wide TaskGraph type info.
CTaskGraphTypeInfo* GetTaskGraphObjectTypeInfo();

// Makes the record's TaskGraphInstance over the file resource named by
// "TaskGraphFileResourceHash", takes one use of it, leaves build stages 0
// and 1 to do and runs one build step. False, with no instance and no use
// held, when the resource is not in the table or memory runs out.
bool CreateTaskGraphInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                             const CreationParameterList* pParams);
// The creation both graph types share: a zeroed instance of nBytes from
// allocator A for the record over the file resource of the hash, one use of
// the file kept in the record's dependency list, build stages 0 and 1 left
// to do. Null, with nothing held, when the file is not in the table or
// memory runs out.
void* CreateGraphFileInstance(CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t nFileHash,
                              std::size_t nBytes);
// Stage 0 waits for the file (false while it is not loaded), makes the
// nodes named through the file's name database and links them; stage 1
// builds the node instances. A malformed record, an out-of-range successor
// or a node type that is missing or refuses sets bFailed.
bool BuildTaskGraph(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                    bool& bFailed);
void DestroyTaskGraphInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord);

} // namespace pelk
