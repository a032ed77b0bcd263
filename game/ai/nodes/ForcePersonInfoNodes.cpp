#include "game/ai/nodes/ForcePersonInfoNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/search/HexSearches.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace info_reads;
using namespace node_reads;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

// The force's three AI foothold lists.
constexpr int kHostileFrontier = 0;
constexpr int kFriendlyFrontier = 1;
constexpr int kInterior = 2;

// Appends each foothold of the stored list in order.
void CopyFootholds(HeapPointerList& output, CForceData& force, int nList)
{
    for (CFootholdData* const pFoothold : force.GetFootholdList(nList)) output.AppendToSharedList(pFoothold);
}

// Appends, once each, the neighbours of the foothold that pass.
template <class TPass>
void AppendNeighbours(HeapPointerList& output, const CFootholdData& foothold, TPass&& pass)
{
    qlib::ptr_list<CFootholdData*> neighbours;
    foothold.GetNeighborFootholds(neighbours);
    for (CFootholdData* const pNeighbour : neighbours)
        if (pNeighbour && pass(*pNeighbour)) AppendOnce(output, pNeighbour);
    neighbours.ClearSharedList();
}

// The soldier strength of the force: its districts' footholds weighed by
// the ruler's bonus value 1; 0 is written as 1.
std::int32_t ForceSoldierStrength(const CForceData& force)
{
    const int nBonus = PersonBonus(force.GetRuler(), kBonusSoldiers);
    std::int32_t nSum = 0;
    for (const CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(force))
        nSum = static_cast<std::int32_t>(nSum + SumDistrictSoldierStrength(pDistrict->GetId(), nBonus));
    return nSum == 0 ? 1 : nSum;
}

// The foreign areas bordering the force's areas. An area already examined
// (as a neighbour of an earlier one) is not examined itself.
void AppendBorderingAreas(HeapPointerList& output, const CForceData& force)
{
    std::vector<const CAreaData*> examined;
    const auto Examined = [&examined](const CAreaData* pArea) {
        return std::find(examined.begin(), examined.end(), pArea) != examined.end();
    };
    for (const CAreaData* const pArea : CForceAreaIterator::RangeOf(force)) {
        if (Examined(pArea)) continue;
        qlib::ptr_list<CAreaData*> neighbours;
        pArea->GetNeighborAreas(neighbours);
        for (CAreaData* const pNeighbour : neighbours) {
            if (pNeighbour->GetForceId() != force.GetId()) AppendOnce(output, pNeighbour);
            examined.push_back(pNeighbour);
        }
        neighbours.ClearSharedList();
        examined.push_back(pArea);
    }
}

} // namespace

void info_reads::AppendOuterFootholds(HeapPointerList& output, CForceData& force)
{
    const int nForceId = force.GetId();
    for (const CFootholdData* const pFoothold : force.GetFootholdList(kHostileFrontier)) {
        if (!pFoothold) continue;
        AppendNeighbours(output, *pFoothold,
                         [nForceId](const CFootholdData& neighbour) { return neighbour.GetForceId() != nForceId; });
    }
}

vexa::BehaviorTreeStatus info_reads::WriteForceListInfo(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                                        int nCode, CForceData& force, const CGorvData& root)
{
    const int nForceId = force.GetId();
    switch (nCode) {
    case 9:
        return FillListResult(pInstance, nKey, kHeapListForces, [&](HeapPointerList& output) {
            for (const CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(force)) {
                qlib::ptr_list<CFootholdData*> neighbours;
                pFoothold->GetNeighborFootholds(neighbours);
                for (const CFootholdData* const pNeighbour : neighbours) {
                    const CForceData* const pOwner = pNeighbour ? pNeighbour->GetForce() : nullptr;
                    if (IsValidRecord(pOwner) && pOwner != &force) AppendOnce(output, pOwner);
                }
                neighbours.ClearSharedList();
            }
        });
    case 10:
        return FillListResult(pInstance, nKey, kHeapListFootholds, [&](HeapPointerList& output) {
            for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(force))
                AppendOnce(output, pFoothold);
        });
    case 17:
        return FillListResult(pInstance, nKey, kHeapListArmyUnits, [&](HeapPointerList& output) {
            for (CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(force))
                AppendOnce(output, pUnit);
        });
    case 19:
        return FillListResult(pInstance, nKey, kHeapListFootholds, [&](HeapPointerList& output) {
            CopyFootholds(output, force, kHostileFrontier);
        });
    case 21:
        return FillListResult(pInstance, nKey, kHeapListFootholds, [&](HeapPointerList& output) {
            CopyFootholds(output, force, kFriendlyFrontier);
        });
    case 33:
        return FillListResult(pInstance, nKey, kHeapListFootholds,
                              [&](HeapPointerList& output) { CopyFootholds(output, force, kInterior); });
    case 22:
        return FillListResult(pInstance, nKey, kHeapListAreas,
                              [&](HeapPointerList& output) { AppendBorderingAreas(output, force); });
    case 23:
        return FillListResult(pInstance, nKey, kHeapListForces, [&](HeapPointerList& output) {
            CollectNearbyForces(&force, CVariableGetForceInfoNode::kNearestForceHexes, output);
        });
    case 25:
        return FillListResult(pInstance, nKey, kHeapListPersons, [&](HeapPointerList& output) {
            for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(force, 0))
                output.AppendToSharedList(pPerson);
        });
    case 26:
        return FillListResult(pInstance, nKey, kHeapListGems, [&](HeapPointerList& output) {
            for (int nGemId = 1; nGemId < CForceData::kGemCountEntries; ++nGemId) {
                CGemData* const pGem = root.GetGem(nGemId);
                for (int n = force.GetGemCount(nGemId); n > 0; --n) output.AppendToSharedList(pGem);
            }
        });
    case 27:
        return FillListResult(pInstance, nKey, kHeapListForces, [&](HeapPointerList& output) {
            for (int n = 0; n < CForceData::kForceListLength; ++n)
                if (const int nTarget = force.GetTargetForce(n); nTarget != 0)
                    output.AppendToSharedList(root.GetForce(nTarget));
        });
    case 28:
        return FillListResult(pInstance, nKey, kHeapListFootholds,
                              [&](HeapPointerList& output) { AppendOuterFootholds(output, force); });
    case 31:
        return FillListResult(pInstance, nKey, kHeapListAreas, [&](HeapPointerList& output) {
            for (CAreaData* const pArea : const_cast<CGorvData&>(root).GetAreaList())
                if (pArea && pArea->GetForce() != &force && pArea->GetControlForceId() == nForceId)
                    output.AppendToSharedList(pArea);
        });
    default:
        return kBehaviorTreeFailure;
    }
}

vexa::BehaviorTreeStatus info_reads::WriteForceInfo(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                                    int nCode, CForceData& force, const CGorvData& root)
{
    switch (nCode) {
    case 0:
        return WriteIntResult(pInstance, nKey, force.GetId());
    case 1:
        return WriteIntResult(pInstance, nKey, force.GetValueD());
    case 2:
        return WriteRecordResult(pInstance, nKey, force.GetRuler());
    case 3:
        return WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(force.GetForceLimit()));
    case 6:
        return WriteRecordResult(pInstance, nKey, root.GetForce(force.GetTargetForce(0)));
    case 7:
        return WriteRecordResult(pInstance, nKey, root.GetForce(force.GetFriendForce(0)));
    case 8:
        return WriteIntResult(pInstance, nKey, force.GetEvalValue());
    case 11:
        return WriteIntResult(pInstance, nKey, IsValidRecord(GetLinkedPerson(force)) ? 1 : 0);
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: {
        const int nGroup = nCode - 12;
        return WriteIntResult(pInstance, nKey, force.GetGroupValue(nGroup) - force.CountGroupMembers(nGroup));
    }
    case 18:
        return WriteRecordResult(pInstance, nKey, force.GetMainDistrict());
    case 20:
        return kBehaviorTreeSuccess;
    case 24:
        return WriteRecordResult(pInstance, nKey, GetLinkedPerson(force));
    case 29:
        return WriteRecordResult(pInstance, nKey, root.GetForce(force.GetHostilityTargetForce()));
    case 30:
        return WriteRecordResult(pInstance, nKey, root.FindFoothold(force.GetHostilityTargetFoothold()));
    default:
        return WriteForceListInfo(pInstance, nKey, nCode, force, root);
    }
}

vexa::BehaviorTreeStatus CVariableGetForceInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                            void* pContext)
{
    CForceData* const pForce = ReadValidRecord<CForceData>(pInstance, RecordKey());
    const CGorvData* const pRoot = GetGorvData();
    if (!pForce || !pRoot) return kBehaviorTreeFailure;
    CForceData& force = *pForce;
    const std::uint32_t nKey = ResultKey();
    const int nCode = InfoCode();
    switch (nCode) {
    case 4:
        return WriteIntResult(pInstance, nKey, ForceSoldierStrength(force));
    case 5: {
        const CForceData* const pAgentForce = GetAgentForce(pInstance, pContext);
        if (!IsValidRecord(pAgentForce)) return kBehaviorTreeFailure;
        const int nFriendship = pAgentForce->GetRelation(force.GetId());
        const int nBonus = ActingLeaderBonus(pInstance, pContext, kBonusFriendship);
        return WriteIntResult(pInstance, nKey, RaisedByBonus(nFriendship, nBonus));
    }
    case 32: {
        const CRankData* const pRank = force.GetRank();
        return WriteIntResult(pInstance, nKey, pRank ? pRank->GetAssignedSlotCount() : 0);
    }
    default:
        return WriteForceInfo(pInstance, nKey, nCode, force, *pRoot);
    }
}

// --- Persons ---

namespace {

// The post record a person's post bytes are read from: his post, or the
// default post record (post 0) when he holds none.
const CPostData* PostRecordOf(const CGorvData& root, const CPersonData& person)
{
    const CPostData* const pPost = root.GetPost(person.GetPostId());
    return pPost ? pPost : root.GetPost(0);
}

} // namespace

vexa::BehaviorTreeStatus CVariableGetPersonInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CPersonData* const pPerson = ReadValidRecord<CPersonData>(pInstance, RecordKey());
    const CGorvData* const pRoot = GetGorvData();
    if (!pPerson || !pRoot) return kBehaviorTreeFailure;
    const CPersonData& person = *pPerson;
    const std::uint32_t nKey = ResultKey();
    const int nCode = InfoCode();
    switch (nCode) {
    case 0:
        return WriteIntResult(pInstance, nKey, person.GetPersonId());
    case 1:
        return WriteRecordResult(pInstance, nKey, person.GetDistrict());
    case 2:
        return WriteRecordResult(pInstance, nKey, pRoot->FindFoothold(person.GetHomeFootholdId()));
    case 3:
        return WriteIntResult(pInstance, nKey, person.GetLocationCode());
    case 4:
        return WriteIntResult(pInstance, nKey, person.GetCompatibility());
    case 5:
        return WriteIntResult(pInstance, nKey, person.GetStatus());
    case 6:
        return WriteIntResult(pInstance, nKey, person.GetAttachment());
    case 7:
    case 8:
    case 9:
        return WriteIntResult(pInstance, nKey, person.GetEffectiveAbility(nCode - 7));
    case 10:
    case 11:
        return WriteIntResult(pInstance, nKey, person.GetEffectiveAbility(3));
    case 12:
        return WriteIntResult(pInstance, nKey, person.GetPersonFlags() & 1);
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        return WriteIntResult(pInstance, nKey, PersonBonus(&person, nCode - 12));
    case 31:
    case 32:
        return WriteIntResult(pInstance, nKey, PersonBonus(&person, nCode - 22));
    case 21: {
        const CPostData* const pPost = pRoot->GetPost(person.GetPostId());
        return WriteIntResult(pInstance, nKey, pPost ? pPost->GetCommandLimit() : 0);
    }
    case 22:
        return FillListResult(pInstance, nKey, kHeapListFormations, [&](HeapPointerList& output) {
            for (int nId = 1; nId <= kLastFormation; ++nId)
                if ((person.GetFormationMask() >> nId & 1u) != 0)
                    output.AppendToSharedList(pRoot->GetFormation(nId));
        });
    case 23:
        return FillListResult(pInstance, nKey, kHeapListTactics, [&](HeapPointerList& output) {
            for (int nId = 1; nId <= kLastTactics; ++nId) {
                bool bKnown = false;
                for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot)
                    bKnown = bKnown || person.GetTacticsId(nSlot) == nId;
                if (bKnown) output.AppendToSharedList(pRoot->GetTactics(nId));
            }
        });
    case 24: {
        // The post's value byte, declared just before its rank byte.
        const CPostData* const pPost = PostRecordOf(*pRoot, person);
        return WriteIntResult(pInstance, nKey, pPost ? pPost->GetByteA() : 0);
    }
    case 25:
    case 26:
        return WriteIntResult(pInstance, nKey, person.GetEvalValue());
    case 27: {
        std::int32_t nSum = 0;
        for (int n = 0; n < 5; ++n) nSum += person.GetEffectiveAbility(n);
        return WriteIntResult(pInstance, nKey, nSum);
    }
    case 28:
    case 29:
        return FillListResult(pInstance, nKey, kHeapListPersons, [&](HeapPointerList& output) {
            qlib::ptr_list<CPersonData*> related;
            if (nCode == 28)
                person.GetRelationListA(related);
            else
                person.GetRelationListB(related);
            for (CPersonData* const pRelated : related) output.AppendToSharedList(pRelated);
            related.ClearSharedList();
        });
    case 30:
        return WriteIntResult(pInstance, nKey, person.IsAwayFromHome() ? 1 : 0);
    case 33: {
        // The post's rank byte (its standing among posts).
        const CPostData* const pPost = pRoot->GetPost(person.GetPostId());
        return WriteIntResult(pInstance, nKey, pPost ? pPost->GetByteB() : 0);
    }
    default:
        return kBehaviorTreeFailure;
    }
}

// --- Companions ---

vexa::BehaviorTreeStatus CVariableGetForceFriendshipNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                  void*)
{
    const CForceData* const pA = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    const CForceData* const pB = ReadValidRecord<CForceData>(pInstance, KeyParam(1));
    if (!pA || !pB) return kBehaviorTreeFailure;
    return WriteIntResult(pInstance, KeyParam(2), pA->GetRelation(pB->GetId()));
}

vexa::BehaviorTreeStatus CVariableGetForceDistrictListNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                    void*)
{
    void* pEntry = nullptr;
    // A null force is refused: nothing could name its districts.
    if (!ReadPointer(pInstance, KeyParam(0), pEntry) || !pEntry) return kBehaviorTreeFailure;
    auto* const pList =
        static_cast<HeapPointerList*>(FindHeapList(KeyParam(1), kHeapListDistricts, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    pList->ClearSharedList();
    for (CDistrictData* const pDistrict :
         CForceDistrictIterator::RangeOf(*static_cast<const CForceData*>(pEntry)))
        pList->AppendToSharedList(pDistrict);
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CVariableGetGameDataNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return kBehaviorTreeFailure;
    const std::uint32_t nKey = KeyParam(1);
    const GameDate& date = pWorld->GetCurrentDate();
    switch (GetParam(0)) {
    case 0:
        return WriteIntResult(pInstance, nKey, date.m_nYear);
    case 1:
        return WriteIntResult(pInstance, nKey, date.m_nMonth);
    case 2:
        return WriteIntResult(pInstance, nKey, date.m_nDay);
    case 3:
        return WriteIntResult(pInstance, nKey, pWorld->GetElapsedTenDayPeriods());
    case 4:
        return WriteRecordResult(pInstance, nKey, pRoot->GetForce(pWorld->GetCoalitionTargetForceId()));
    case 5:
        return WriteRecordResult(pInstance, nKey, pRoot->GetForce(pWorld->GetCoalitionLeaderForceId()));
    default:
        return kBehaviorTreeFailure;
    }
}
