#include "game/ai/lists/HeapList.h"

#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/services/memory/GameMemoryManager.h"

#include <new>

namespace {

template <class TList> void* ConstructInPool()
{
    void* const pBlock = AllocateFromGamePool(GameMemoryManager::kListObjectPool, sizeof(TList));
    if (!pBlock) return nullptr;
    return static_cast<HeapPointerList*>(new (pBlock) TList);
}

void* CreatePointerList(HeapListKind nKind)
{
    switch (nKind) {
    case kHeapListForces: return ConstructInPool<CTypedHeapList<kHeapListForces>>();
    case kHeapListDistricts: return ConstructInPool<CTypedHeapList<kHeapListDistricts>>();
    case kHeapListTroops: return ConstructInPool<CTypedHeapList<kHeapListTroops>>();
    case kHeapListArmyUnits: return ConstructInPool<CTypedHeapList<kHeapListArmyUnits>>();
    case kHeapListPersons: return ConstructInPool<CTypedHeapList<kHeapListPersons>>();
    case kHeapListFootholds: return ConstructInPool<CTypedHeapList<kHeapListFootholds>>();
    case kHeapListAreas: return ConstructInPool<CTypedHeapList<kHeapListAreas>>();
    case kHeapListHexes: return ConstructInPool<CTypedHeapList<kHeapListHexes>>();
    case kHeapListCities: return ConstructInPool<CTypedHeapList<kHeapListCities>>();
    case kHeapListGates: return ConstructInPool<CTypedHeapList<kHeapListGates>>();
    case kHeapListObjects: return ConstructInPool<CTypedHeapList<kHeapListObjects>>();
    case kHeapListCautionTroops: return ConstructInPool<CTypedHeapList<kHeapListCautionTroops>>();
    case kHeapListCautionArmyUnits: return ConstructInPool<CTypedHeapList<kHeapListCautionArmyUnits>>();
    case kHeapListFormations: return ConstructInPool<CTypedHeapList<kHeapListFormations>>();
    case kHeapListTactics: return ConstructInPool<CTypedHeapList<kHeapListTactics>>();
    case kHeapListFacilities: return ConstructInPool<CTypedHeapList<kHeapListFacilities>>();
    case kHeapListGems: return ConstructInPool<CTypedHeapList<kHeapListGems>>();
    default: return nullptr;
    }
}

template <class T> const IGameData* AsRecord(const void* pElement)
{
    return static_cast<const T*>(pElement);
}

} // namespace

void* CreateTypedHeapList(HeapListKind nKind)
{
    if (!IsHeapListKind(nKind)) return nullptr;
    if (nKind == kHeapListIntegers) {
        void* const pBlock = AllocateFromGamePool(GameMemoryManager::kListObjectPool, sizeof(HeapIntList));
        return pBlock ? new (pBlock) HeapIntList : nullptr;
    }
    return CreatePointerList(nKind);
}

void DestroyHeapList(HeapListKind nKind, void* pList)
{
    if (!pList || !IsHeapListKind(nKind)) return;
    if (nKind == kHeapListIntegers) {
        static_cast<HeapIntList*>(pList)->~HeapIntList();
    } else {
        // The virtual destructor of the list's own class gives its nodes and
        // handle back.
        static_cast<HeapPointerList*>(pList)->~HeapPointerList();
    }
    ReleaseToAllocatorPool(GameMemoryManager::kListObjectPool, pList);
}

const IGameData* GetHeapListRecord(HeapListKind nKind, const void* pElement)
{
    if (!pElement) return nullptr;
    switch (nKind) {
    case kHeapListForces: return AsRecord<CForceData>(pElement);
    case kHeapListDistricts: return AsRecord<CDistrictData>(pElement);
    case kHeapListTroops: return AsRecord<CTroopsData>(pElement);
    case kHeapListArmyUnits: return AsRecord<CArmyUnitData>(pElement);
    case kHeapListPersons: return AsRecord<CPersonData>(pElement);
    case kHeapListFootholds: return AsRecord<CFootholdData>(pElement);
    case kHeapListAreas: return AsRecord<CAreaData>(pElement);
    case kHeapListHexes: return AsRecord<CHexData>(pElement);
    case kHeapListCities: return AsRecord<CCityData>(pElement);
    case kHeapListGates: return AsRecord<CGateData>(pElement);
    case kHeapListObjects: return AsRecord<CObjectData>(pElement);
    case kHeapListCautionTroops: return AsRecord<CCautionTroopsData>(pElement);
    case kHeapListFormations: return AsRecord<CFormationData>(pElement);
    case kHeapListTactics: return AsRecord<CTacticsData>(pElement);
    case kHeapListCautionArmyUnits: return AsRecord<CCautionArmyUnitData>(pElement);
    case kHeapListFacilities: return AsRecord<CFacilityData>(pElement);
    case kHeapListGems: return AsRecord<CGemData>(pElement);
    default: return nullptr;
    }
}

namespace {

// False (the table unchanged) when memory runs out.
bool PushEntry(std::vector<HeapListInfoEntry>& table, const HeapListInfoEntry& entry)
{
    try {
        table.push_back(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

constexpr SAgentFixedList kForceAgentLists[] = {{kTargetForceListKey, kHeapListForces}};
constexpr SAgentFixedList kDistrictAgentLists[] = {
    {kCautionFootholdListKey, kHeapListFootholds},
    {kCautionTroopsListKey, kHeapListCautionTroops},
    {kCautionArmyListKey, kHeapListCautionArmyUnits},
    {kAreaOfInfluenceKey, kHeapListAreas},
};

} // namespace

std::span<const SAgentFixedList> GetAgentFixedLists(int nAgentType)
{
    if (nAgentType == 4) return kForceAgentLists;
    if (nAgentType == 3) return kDistrictAgentLists;
    return {};
}

void ReleaseHeapListEntries(vexa::BehaviorTreeInstance& instance, int nAgentType)
{
    vexa::BehaviorBlackboard* const pBlackboard = instance.GetBlackboard();
    if (!pBlackboard) return;
    std::vector<HeapListInfoEntry> fixed;
    void* pHeld = nullptr;
    bool bKnowsFixed = false;
    if (pBlackboard->GetPointerByName(kHeapListInfoKey, pHeld)) {
        if (auto* const pRegistry = static_cast<CHeapListRegistry*>(pHeld)) {
            pRegistry->ReleaseLists(pBlackboard);
            fixed = pRegistry->GetFixedLists();
            bKnowsFixed = true;
            delete pRegistry;
        }
        pBlackboard->RemoveByName(kHeapListInfoKey);
    }
    for (const SAgentFixedList& list : GetAgentFixedLists(nAgentType)) {
        const std::uint32_t nKey = vexa::HashBlackboardKey(list.m_pszName);
        void* pHeld = nullptr;
        const bool bPresent = pBlackboard->GetPointerByHash(nKey, pHeld);
        if (bPresent) pBlackboard->RemoveByHash(nKey);
        // The list the set-up made for the name, whatever the name holds now;
        // without a registry, what the name holds.
        void* pList = bKnowsFixed ? nullptr : pHeld;
        for (const HeapListInfoEntry& entry : fixed)
            if (entry.m_nKey == nKey) pList = entry.m_pList;
        DestroyHeapList(list.m_nKind, pList);
    }
}

bool CHeapListRegistry::Append(std::uint32_t nKey, HeapListKind nKind, void* pList)
{
    return PushEntry(m_entries, HeapListInfoEntry{nKey, nKind, pList});
}

bool CHeapListRegistry::AddFixedList(std::uint32_t nKey, HeapListKind nKind, void* pList)
{
    return PushEntry(m_fixed, HeapListInfoEntry{nKey, nKind, pList});
}

bool CHeapListRegistry::FindKind(const void* pList, HeapListKind& nKind) const
{
    if (!pList) return false;
    for (const std::vector<HeapListInfoEntry>* const pTable : {&m_entries, &m_fixed}) {
        for (const HeapListInfoEntry& entry : *pTable) {
            if (entry.m_pList == pList) {
                nKind = entry.m_nKind;
                return true;
            }
        }
    }
    return false;
}

void CHeapListRegistry::ReleaseLists(vexa::BehaviorBlackboard* pBlackboard)
{
    for (const HeapListInfoEntry& entry : m_entries) {
        void* pHeld = nullptr;
        if (pBlackboard && pBlackboard->GetPointerByHash(entry.m_nKey, pHeld)) pBlackboard->RemoveByHash(entry.m_nKey);
        DestroyHeapList(entry.m_nKind, entry.m_pList);
    }
    m_entries.clear();
}

CHeapListRegistry* GetHeapListRegistry(const vexa::BehaviorTreeInstance* pInstance)
{
    const vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    void* pRegistry = nullptr;
    if (!pBlackboard || !pBlackboard->GetPointerByName(kHeapListInfoKey, pRegistry)) return nullptr;
    return static_cast<CHeapListRegistry*>(pRegistry);
}

void CreateHeapList(std::uint32_t nKey, HeapListKind nKind, vexa::BehaviorTreeInstance* pInstance, void*& pOut)
{
    CHeapListRegistry* const pRegistry = GetHeapListRegistry(pInstance);
    if (!pRegistry) return;
    void* const pList = CreateTypedHeapList(nKind);
    if (!pList) return;
    // A list that the blackboard or the registry refuses is destroyed at
    // once: nothing else would ever name it.
    vexa::BehaviorBlackboard* const pBlackboard = pInstance->GetBlackboard();
    if (!pBlackboard->SetPointerByHash(nKey, pList)) {
        DestroyHeapList(nKind, pList);
        return;
    }
    if (!pRegistry->Append(nKey, nKind, pList)) {
        pBlackboard->RemoveByHash(nKey);
        DestroyHeapList(nKind, pList);
        return;
    }
    pOut = pList;
}

namespace {

// The pointer as a list of nKind's family, or null.
void* AsHeapList(const vexa::BehaviorTreeInstance* pInstance, void* pHeld, HeapListKind nKind)
{
    const CHeapListRegistry* const pRegistry = GetHeapListRegistry(pInstance);
    HeapListKind nHeldKind = 0;
    if (!pRegistry || !pRegistry->FindKind(pHeld, nHeldKind)) return nullptr;
    return (nHeldKind == kHeapListIntegers) == (nKind == kHeapListIntegers) ? pHeld : nullptr;
}

} // namespace

void* FindHeapList(std::uint32_t nKey, HeapListKind nKind, const vexa::BehaviorTreeInstance* pInstance)
{
    const vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    void* pHeld = nullptr;
    if (!pBlackboard || !pBlackboard->GetPointerByHash(nKey, pHeld)) return nullptr;
    return AsHeapList(pInstance, pHeld, nKind);
}

void* GetOrCreateHeapList(std::uint32_t nKey, HeapListKind nKind, vexa::BehaviorTreeInstance* pInstance)
{
    const vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    if (!pBlackboard) return nullptr;
    void* pList = nullptr;
    if (!pBlackboard->GetPointerByHash(nKey, pList)) CreateHeapList(nKey, nKind, pInstance, pList);
    if (!pList) CreateHeapList(nKey, nKind, pInstance, pList);
    return AsHeapList(pInstance, pList, nKind);
}

void ReleaseRegisteredHeapLists(vexa::BehaviorTreeInstance* pInstance)
{
    if (CHeapListRegistry* const pRegistry = GetHeapListRegistry(pInstance))
        pRegistry->ReleaseLists(pInstance->GetBlackboard());
}

HeapPointerList::node* FindListElement(const HeapPointerList& list, const void* pElement)
{
    for (HeapPointerList::node* pNode = list.GetFirstNode(); pNode; pNode = pNode->next) {
        if (pNode->value == pElement) return pNode;
    }
    return nullptr;
}

bool RemoveFirstListElement(HeapPointerList& list, const void* pElement)
{
    if (!list.HasHandle()) return false;
    qlib::CSharedListGuard guard;
    HeapPointerList::node* const pNode = FindListElement(list, pElement);
    if (!pNode) return false;
    qlib::GetSharedListPool().RemoveListNode(pNode, list.GetHandleIndex());
    return true;
}

bool IntListContains(const HeapIntList& list, int nValue)
{
    for (const int nElement : list) {
        if (nElement == nValue) return true;
    }
    return false;
}
