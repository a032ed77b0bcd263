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
    case 0:
        return WriteIntResult(pInstance, nKey, force.GetId());
    case 1:
        return WriteIntResult(pInstance, nKey, force.GetValueD());
    case 2:
        return WriteRecordResult(pInstance, nKey, force.GetRuler());
    case 3:
        return WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(force.GetForceLimit()));
    case 4:
        return WriteIntResult(pInstance, nKey, MilitaryStrength(force));
    case 5:
        return WriteIntResult(
            pInstance, nKey,
            RaisedByBonus(OwnRelation(force), ActingLeaderBonus(pInstance, pContext, kBonusFriendship)));
    case 6:
        return WriteRecordResult(pInstance, nKey, pRoot->GetForce(force.GetTargetForce(0)));
    case 7:
        return WriteRecordResult(pInstance, nKey, pRoot->GetForce(force.GetFriendForce(0)));
    case 8:
        return WriteIntResult(pInstance, nKey, force.GetEvalValue());
    case 11:
        return WriteIntResult(pInstance, nKey, IsValidRecord(GetLinkedPerson(force)) ? 1 : 0);
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: {
        const int nGroup = nKind - 12;
        return WriteIntResult(pInstance, nKey, force.GetGroupValue(nGroup) - force.CountGroupMembers(nGroup));
    }
    case 18:
        return WriteRecordResult(pInstance, nKey, force.GetMainDistrict());
    case 20:
        return kBehaviorTreeSuccess;
    case 24:
        return WriteRecordResult(pInstance, nKey, GetLinkedPerson(force));
    case 28: {
        auto* const pList =
            static_cast<HeapPointerList*>(GetOrCreateHeapList(nKey, kHeapListFootholds, pInstance));
        if (!pList) return kBehaviorTreeFailure;
        AppendOuterFootholds(*pList, force);
        return kBehaviorTreeSuccess;
    }
    case 29:
        return WriteRecordResult(pInstance, nKey, pRoot->GetForce(force.GetHostilityTargetForce()));
    case 30:
        return WriteRecordResult(pInstance, nKey, pRoot->FindFoothold(force.GetHostilityTargetFoothold()));
    case 32: {
        const CRankData* const pRank = force.GetRank();
        return WriteIntResult(pInstance, nKey, pRank ? pRank->GetPostLevel() : 0);
    }
    default:
        return WriteForceListInfo(pInstance, nKey, nKind, force, *pRoot);
    }
}
