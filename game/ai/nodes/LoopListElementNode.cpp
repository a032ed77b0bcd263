#include "game/ai/nodes/LoopListElementNode.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/AiManager.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

namespace {

// The key of "IsLoopBreak", hashed once: the loop reads it after every child
// of every element.
std::uint32_t LoopBreakKey()
{
    static const std::uint32_t s_nKey = vexa::HashBlackboardKey("IsLoopBreak");
    return s_nKey;
}

enum EElementKind : std::int32_t {
    kPersons = 1,
    kArmyUnits = 2,
    kTroops = 3,
    kDistricts = 4,
    kForces = 5,
    kHexes = 6,
    kAreas = 7,
    kCities = 8,
    kGates = 9,
    kFootholds = 10,
    kFormations = 13,
    kTactics = 14,
    kGems = 15,
};

std::int32_t Word(const std::int32_t* pWords, std::int32_t nCount, std::int32_t nIndex)
{
    return pWords && nIndex < nCount ? pWords[nIndex] : 0;
}

template <class TList> void AppendAll(const TList& list, std::vector<void*>& elements)
{
    for (auto* const pElement : list) elements.push_back(pElement);
}

template <class TRange> void AppendRange(const TRange& range, std::vector<void*>& elements)
{
    for (auto* const pElement : range) elements.push_back(pElement);
}

// Records 0..nLast of a pool by its lookup, record 0 included.
template <class TLookup> void AppendIds(int nLast, TLookup lookup, std::vector<void*>& elements)
{
    for (int nId = 0; nId <= nLast; ++nId) elements.push_back(lookup(nId));
}

void CollectWorld(CGorvData& root, std::int32_t nKind, std::vector<void*>& elements)
{
    switch (nKind) {
    case kPersons:
        AppendAll(root.GetPersonList(), elements);
        break;
    case kArmyUnits:
        AppendAll(root.GetArmyUnitList(), elements);
        break;
    case kTroops:
        for (int nId = 0; nId <= record_ids::kMaxTroops; ++nId)
            if (CTroopsData* const pTroops = root.GetTroops(nId); IsValidRecord(pTroops))
                elements.push_back(pTroops);
        break;
    case kDistricts:
        AppendAll(root.GetDistrictList(), elements);
        break;
    case kForces:
        AppendAll(root.GetForceList(), elements);
        break;
    case kHexes:
        elements.reserve(record_ids::kMaxHex + 1);
        AppendIds(
            record_ids::kMaxHex, [&](int n) { return root.GetHex(n); }, elements);
        break;
    case kAreas:
        AppendAll(root.GetAreaList(), elements);
        break;
    case kCities:
        AppendAll(root.GetCityList(), elements);
        break;
    case kGates:
        AppendAll(root.GetGateList(), elements);
        break;
    case kFootholds:
        AppendAll(root.GetFootholdList(), elements);
        break;
    case kFormations:
        AppendIds(
            record_ids::kMaxFormation, [&](int n) { return root.GetFormation(n); }, elements);
        break;
    case kTactics:
        AppendIds(
            record_ids::kMaxTactics, [&](int n) { return root.GetTactics(n); }, elements);
        break;
    case kGems:
        AppendIds(
            record_ids::kMaxGem, [&](int n) { return root.GetGem(n); }, elements);
        break;
    default:
        break;
    }
}

void CollectOfForce(CGorvData& root, const CForceData& force, std::int32_t nKind,
                    std::vector<void*>& elements)
{
    switch (nKind) {
    case kPersons:
        AppendRange(CForcePersonIterator::RangeOf(force), elements);
        break;
    case kArmyUnits:
        AppendRange(CForceArmyUnitIterator::RangeOf(force), elements);
        break;
    case kDistricts:
        AppendRange(CForceDistrictIterator::RangeOf(force), elements);
        break;
    case kCities:
        AppendRange(CForceCityIterator::RangeOf(force), elements);
        break;
    case kFootholds:
        AppendRange(CForceFootholdIterator::RangeOf(force), elements);
        break;
    case kGems:
        // Each gem as often as the force holds it, in gem id order.
        for (int nGem = 1; nGem <= record_ids::kMaxGem; ++nGem) {
            CGemData* const pGem = root.GetGem(nGem);
            for (int n = force.GetGemCount(nGem); n > 0; --n) elements.push_back(pGem);
        }
        break;
    default:
        break;
    }
}

void CollectOfDistrict(const CDistrictData& district, std::int32_t nKind, std::vector<void*>& elements)
{
    switch (nKind) {
    case kPersons:
        AppendRange(CDistrictPersonIterator::RangeOf(district), elements);
        break;
    case kArmyUnits:
        AppendRange(CDistrictArmyUnitIterator::RangeOf(district), elements);
        break;
    case kTroops:
        AppendRange(CDistrictTroopsIterator::RangeOf(district), elements);
        break;
    case kCities:
        AppendRange(CDistrictCityIterator::RangeOf(district), elements);
        break;
    case kFootholds:
        AppendRange(CDistrictFootholdIterator::RangeOf(district), elements);
        break;
    default:
        break;
    }
}

vexa::S_BT_RUNTIME_DATA* CreateLoopRuntimeData(vexa::IMemoryAllocator*)
{
    return new vexa::SBTCompositeNodeRuntimeData;
}

bool IsLoopBreakSet(const vexa::BehaviorBlackboard& blackboard)
{
    std::int32_t nBreak = 0;
    return blackboard.GetIntByHash(LoopBreakKey(), nBreak) && nBreak > 0;
}

} // namespace

CLoopListElementNode::CLoopListElementNode(const std::int32_t* pWords, std::int32_t nCount)
    : m_nSource(Word(pWords, nCount, 0)), m_nListKey(Word(pWords, nCount, 2)),
      m_nElementKind(Word(pWords, nCount, 1)), m_nElementKey(Word(pWords, nCount, 3))
{
}

vexa::BehaviorTreeRuntimeDataCreator CLoopListElementNode::GetRuntimeDataCreator() const
{
    return &CreateLoopRuntimeData;
}

void CLoopListElementNode::OnEnter(vexa::BehaviorTreeInstance* pInstance, void*)
{
    if (!pInstance) return;
    vexa::S_BT_RUNTIME_DATA* const pData = pInstance->TakeRuntimeData(this);
    pInstance->SetCachedRuntimeData(pData);
    pInstance->BeginTraceEntry(pData);
}

void CLoopListElementNode::OnExit(vexa::BehaviorTreeInstance* pInstance, void*)
{
    if (pInstance) pInstance->EndTraceEntry();
}

void CLoopListElementNode::CollectElements(const vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                           std::vector<void*>& elements) const
{
    elements.clear();
    if (m_nElementKind < kPersons || m_nElementKind > kGems) return;
    CGorvData* const pRoot = GetGorvData();
    if (m_nSource == kSourceList) {
        const auto* const pList = static_cast<const HeapPointerList*>(
            FindHeapList(static_cast<std::uint32_t>(m_nListKey), kHeapListForces, pInstance));
        if (pList) AppendAll(*pList, elements);
        return;
    }
    if (!pRoot) return;
    if (m_nSource == kSourceWorld) {
        CollectWorld(*pRoot, m_nElementKind, elements);
        return;
    }
    if (!pAgent) return;
    switch (GetAgentType(pInstance)) {
    case kForceAgentType:
        CollectOfForce(*pRoot, *static_cast<const CForceData*>(pAgent), m_nElementKind, elements);
        break;
    case kDistrictAgentType:
        CollectOfDistrict(*static_cast<const CDistrictData*>(pAgent), m_nElementKind, elements);
        break;
    case kTroopsAgentType:
        if (m_nElementKind == kArmyUnits)
            AppendRange(CTroopsArmyUnitIterator::RangeOf(*static_cast<const CTroopsData*>(pAgent)), elements);
        break;
    default:
        break;
    }
}

vexa::BehaviorTreeStatus CLoopListElementNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    if (!pBlackboard) return vexa::kBehaviorTreeSuccess;
    auto* const pData = static_cast<vexa::SBTCompositeNodeRuntimeData*>(pInstance->TakeRuntimeData(this));
    std::vector<void*> elements;
    CollectElements(pInstance, pContext, elements);
    const auto nElementKey = static_cast<std::uint32_t>(m_nElementKey);
    for (void* const pElement : elements) {
        pBlackboard->SetPointerByHash(nElementKey, pElement);
        for (std::int32_t i = 0; i < GetChildCount(); ++i) {
            if (pData) pData->m_nCurrent = i;
            vexa::CBehaviorTreeNode* const pChild = GetChild(i);
            pChild->OnEnter(pInstance, pContext);
            const vexa::BehaviorTreeStatus nStatus = pChild->Execute(pInstance, pContext);
            if (pData) pInstance->TraceChild(pData, pChild, pContext);
            pChild->OnExit(pInstance, pContext);
            if (nStatus != vexa::kBehaviorTreeSuccess || IsLoopBreakSet(*pBlackboard)) break;
        }
        if (IsLoopBreakSet(*pBlackboard)) {
            pBlackboard->SetIntByHash(LoopBreakKey(), 0);
            break;
        }
    }
    if (pData) pData->m_nCurrent = -1;
    return vexa::kBehaviorTreeSuccess;
}

vexa::CBehaviorTreeNode* CreateLoopListElementNode(const std::int32_t* pWords, std::int32_t nCount)
{
    return new CLoopListElementNode(pWords, nCount);
}
