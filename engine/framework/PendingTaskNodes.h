#pragma once
// pending: task-node types of the scene side. The real FrameSync node also
// refreshes the view set's settings, applies the controller's frame-rate
// override and imposed step, clears the per-frame lists, advances the time
// of day, updates sound and input, feeds the frame-time receiver and runs
// the field, event and sequence phases, and its creation resolves the
// user-interface manager, the view, the clear lists and the object stack.
// This one does what the task graph itself needs of it: once per pass it
// paces the frame to the Frame object's FramePerSecond and advances that
// object's clock (AdvanceFrameClock), with DeltaTime 1/fps when bit 0 of
// its "Flag" is set.

#include "engine/framework/ClockObjects.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/TaskGraphBuild.h"

#include <cstdint>

namespace pelk {

inline constexpr std::uint32_t kFrameSyncNodeTypeHash = 0xab5b4109u;
inline constexpr std::uint32_t kFrameSyncFlagHash = 0x05d92accu;
inline constexpr std::uint32_t kFrameParamObjectNameHashHash = 0x47389af8u;
inline constexpr std::uint32_t kFrameSyncFixedStep = 0x01u; // "Flag" bit 0

class CFrameSyncNodeTypeInfo final : public ITaskNodeTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override;
    std::string& GetTypeName(std::string& out) override { return out = "FrameSync"; }
    std::uint32_t GetTypeHash() override { return kFrameSyncNodeTypeHash; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override
    {
        return nIndex == 0 ? ComputeNameHash("TypeInfo::TaskNode::Util") : 0;
    }
    // The node over the Frame object named by "FrameParamObjectNameHash"
    // (held with one strong reference); null when no built Frame object
    // has that name or memory runs out.
    ITaskNode* CreateNode(CTask* pTask, CFrameworkContext* pContext, const CreationParameterList& params) override;
    void DestroyNode(CTask* pTask, CFrameworkContext* pContext, ITaskNode* pNode) override;
};

CFrameSyncNodeTypeInfo* GetFrameSyncNodeTypeInfo();

} // namespace pelk
