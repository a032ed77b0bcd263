#include "game/ai/nodes/force/ForceInfoNode.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/nodes/ForcePersonInfoNodes.h"
#include "game/ai/nodes/InfoReaderSupport.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using namespace info_reads;
using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

std::int32_t MilitaryStrength(const CForceData& force)
{
    const int nBonus = PersonBonus(force.GetRuler(), kBonusSoldiers);
    std::int64_t nSum = 0;
    for (const CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(force))
        nSum +=
            SumDistrictSoldierStrength(pDistrict->GetId(), nBonus, CGetMyselfForceInfoNode::kStrengthWeight);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(nSum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

int OwnRelation(const CForceData& force)
{
    const int nId = force.GetId();
    return nId >= 0 && nId <= record_ids::kMaxForce ? force.GetRelation(nId) : 0;
}

} // namespace

BehaviorTreeStatus CGetMyselfForceInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CForceData* const pForce = GetAgentForce(pInstance, pContext);
    const CGorvData* const pRoot = GetGorvData();
    const int nKind = GetParam(0);
    if (!IsValidRecord(pForce) || !pRoot || nKind < 0 || nKind > kLastKind) return kBehaviorTreeFailure;
    CForceData& force = *pForce;
    const std::uint32_t nKey = KeyParam(1);
    switch (nKind) {
    case 4:
        return WriteIntResult(pInstance, nKey, MilitaryStrength(force));
    case 5:
        return WriteIntResult(
            pInstance, nKey,
            RaisedByBonus(OwnRelation(force), ActingLeaderBonus(pInstance, pContext, kBonusFriendship)));
    case 28: {
        auto* const pList =
            static_cast<HeapPointerList*>(GetOrCreateHeapList(nKey, kHeapListFootholds, pInstance));
        if (!pList) return kBehaviorTreeFailure;
        AppendOuterFootholds(*pList, force);
        return kBehaviorTreeSuccess;
    }
    case 32: {
        const CRankData* const pRank = force.GetRank();
        return WriteIntResult(pInstance, nKey, pRank ? pRank->GetPostLevel() : 0);
    }
    default:
        return WriteForceInfo(pInstance, nKey, nKind, force, *pRoot);
    }
}
