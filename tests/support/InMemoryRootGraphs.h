#pragma once
// The root graphs of a run loop without packages: the root task graph (a
// synchronisation entry -> Empty -> EndEmpty -> the entry) and a root render
// graph of one logging node, both naming one name database, put straight
// into a framework context's resource table with the types they need. For
// the tests and benchmarks that run the framework's loop.

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/RenderGraph.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/RunLoop.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "tests/support/NameDatabaseImage.h"
#include "tests/support/RenderNodeTestSupport.h"
#include "tests/support/TaskGraphFileWriter.h"

#include <string>
#include <vector>

namespace testsupport {

struct SInMemoryRootGraphs {
    static constexpr std::uint32_t kNames = 0x300;
    static constexpr std::uint32_t kNodeType = 0x6e0de;

    // Registers the graph and node types (the context's registration must
    // not be open) and fills the three slots; false when a step is refused.
    bool Install(pelk::CFrameworkContext& context)
    {
        using namespace pelk;
        if (!BeginTypeRegistration(&context, 8)) return false;
        const bool bTypes = RegisterEmptyNodeTypes(&context) &&
                            RegisterTypeInfo(&context, kTaskGraphTypeHash, GetTaskGraphObjectTypeInfo()) &&
                            RegisterTypeInfo(&context, 0x60985f9eu, GetRenderGraphObjectTypeInfo()) &&
                            RegisterTypeInfo(&context, kNodeType, &m_nodes);
        if (!EndTypeRegistration(&context) || !bTypes) return false;
        const std::uint32_t keys[] = {kRootTaskGraphHash, kRootRenderGraphHash, kNames};
        if (!BuildResourceTableSlots(context.Resources(), &context, keys, nullptr, nullptr, 3)) return false;
        Slot(context, kRootTaskGraphHash)->m_pData = &m_taskGraph.m_index;
        Slot(context, kRootRenderGraphHash)->m_pData = &m_renderGraph.m_index;
        AddResourceReference(Slot(context, kNames), &context);
        Slot(context, kNames)->m_pData = &m_names.m_database;
        return true;
    }
    // Empties the slots, the table and the type registry again.
    void Remove(pelk::CFrameworkContext& context)
    {
        using namespace pelk;
        Slot(context, kNames)->m_pData = nullptr;
        ReleaseResourceReference(Slot(context, kNames), &context);
        ReleaseResourceTableSlots(context.Resources(), &context);
        ReleaseTypeRegistry(&context);
    }
    static pelk::ResourceSlot* Slot(pelk::CFrameworkContext& context, std::uint32_t nKey)
    {
        return pelk::FindResourceSlot(context.Resources(), nKey);
    }

    std::vector<std::string> m_nodeLog;
    CLogRenderNodeType m_nodes{kNodeType, m_nodeLog};
    SLoadedTaskGraphFile m_taskGraph{datawriters::WriteTaskGraphFile(
        {{1, 0, 0, {1}, {}}, {2, pelk::kEmptyNodeTypeHash, 0, {2}, {}}, {3, pelk::kEndEmptyNodeTypeHash, 0, {0}, {}}},
        0, kNames)};
    SLoadedTaskGraphFile m_renderGraph{datawriters::WriteGraphFile(
        0x5047525fu, {{0, 0, 0, {1}, {}}, {1, kNodeType, 0, {}, {{5, 1, kRenderNodeIdHash, {1, 0, 0, 0}}}}}, kNames,
        0)};
    SNameDatabaseImage m_names{{WriteNameRecord(1, {"Main"})}};
};

} // namespace testsupport
