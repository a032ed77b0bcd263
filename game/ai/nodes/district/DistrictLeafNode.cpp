#include "game/ai/nodes/district/DistrictLeafNode.h"

#include "game/ai/AgentAccessors.h"
#include "game/data/records/ForceData.h"

namespace district_frame {

CDistrictData* DistrictOf(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    return GetAgentDistrict(pInstance, pAgent);
}

CForceData* ForceOf(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    return GetAgentForce(pInstance, pAgent);
}

int ForceIdOf(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    const CForceData* const pForce = ForceOf(pInstance, pAgent);
    return pForce ? pForce->GetId() : -1;
}

} // namespace district_frame
