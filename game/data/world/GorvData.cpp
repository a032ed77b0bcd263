#include "game/data/world/GorvData.h"

#include "game/services/messages/DataMessages.h"
#include "game/services/random/Random.h"

#include "game/services/memory/GameMemoryManager.h"
#include "game/data/world/AchievementWorld.h"
#include "game/data/world/MessageParamFields.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/baselib/GlobalHeap.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

CGorvData* g_pGorvData = nullptr;

constexpr std::int32_t kTravelTimeUnknown = -1;

// The terrain of a gate's passage: a gate covers the hexes of it around its
// own hex.
constexpr int kGateTerrainId = 17;

// Load and save results that have an error text of their own.
constexpr int kResultCreateFailed = -402; // the temporary file cannot be created
constexpr int kResultNewerVersion = -700; // the archive was written by a newer version

// The command action registry lives on the global heap; creating it can fail when the
// heap is exhausted, and the world then has no orders.
CCmdActionRegistry* CreateCmdActionRegistry()
{
    return GameNew<CCmdActionRegistry>();
}

} // namespace

bool InitializeDataListPools(vexa::IMemoryAllocator* pAllocator)
{
    if (!qlib::list<CUnionData>::GetPool().Initialize(kUnionListNodeCount, kUnionListHandleCount, pAllocator,
                                                      true))
        return false;
    if (!qlib::list<SAnnihilate>::GetPool().Initialize(kAnnihilateListNodeCount, kAnnihilateListHandleCount,
                                                       pAllocator, true)) {
        qlib::list<CUnionData>::GetPool().Terminate();
        return false;
    }
    return true;
}

void TerminateDataListPools()
{
    qlib::list<SAnnihilate>::GetPool().Terminate();
    qlib::list<CUnionData>::GetPool().Terminate();
}

CGorvData::CGorvData()
{
    m_travelTimes.fill(kTravelTimeUnknown);
}

bool CGorvData::Build()
{
    vexa::IMemoryAllocator* const pAllocator = GetGameMemoryManager().GetDataAllocator();
    if (!pAllocator) return false;
    if (!m_pWorldState) {
        void* const pBlock = pAllocator->AllocateAligned(sizeof(CWorldData), alignof(CWorldData),
                                                         &vexa::kAllocationTagGameHeap);
        if (!pBlock) return false;
        m_pWorldState = ::new (pBlock) CWorldData();
        m_pWorldStateAllocator = pAllocator;
    }
    // Fresh hexes are of area 0, in no list of the index.
    m_areaHexIndex.Clear();
    // In the whole-world order, stopping at the first pool that cannot be
    // built.
    bool bBuilt = true;
    VisitPools(*this, [&](auto& pool) { bBuilt = bBuilt && pool.Build(pAllocator); });
    return bBuilt;
}

CGorvData::~CGorvData()
{
    ResetWorld();
    ForEachRecord([](IGameData& record) { record.OnRootDestroy(); });
    if (m_pWorldState) {
        std::destroy_at(m_pWorldState);
        m_pWorldStateAllocator->Free(m_pWorldState);
        m_pWorldState = nullptr;
    }
    GameDelete(std::exchange(m_pOrderRegistry, nullptr));
    DestroyPools();
}

void CGorvData::DestroyPools()
{
    VisitPools(*this, [](auto& pool) { pool.Destroy(); });
}

// Lookups.

CRegionData* CGorvData::GetRegion(int nId) const
{
    return m_regionPool.Lookup(nId, record_ids::kMaxRegion);
}

CStateData* CGorvData::GetState(int nId) const
{
    return m_statePool.Lookup(nId, record_ids::kMaxState);
}

CCityData* CGorvData::GetCity(int nId) const
{
    return m_cityPool.Lookup(nId, record_ids::kMaxCity);
}

CGateData* CGorvData::GetGate(int nId) const
{
    return m_gatePool.Lookup(nId, record_ids::kMaxGate);
}

CForceData* CGorvData::GetForce(int nId) const
{
    return m_forcePool.Lookup(nId, record_ids::kMaxForce);
}

CDistrictData* CGorvData::GetDistrict(int nId) const
{
    return m_districtPool.Lookup(nId, record_ids::kMaxDistrict);
}

CHexData* CGorvData::GetHex(int nId) const
{
    return m_hexPool.Lookup(nId, record_ids::kMaxHex);
}

CAreaData* CGorvData::GetArea(int nId) const
{
    return m_areaPool.Lookup(nId, record_ids::kMaxArea);
}

CObjectData* CGorvData::GetObject(int nId) const
{
    return m_objectPool.Lookup(nId, record_ids::kMaxObject);
}

CTerrainData* CGorvData::GetTerrain(int nId) const
{
    return m_terrainPool.Lookup(nId, record_ids::kMaxTerrain);
}

CFacilityData* CGorvData::GetFacility(int nId) const
{
    return m_facilityPool.Lookup(nId, record_ids::kMaxFacility);
}

CFormationData* CGorvData::GetFormation(int nId) const
{
    return m_formationPool.Lookup(nId, record_ids::kMaxFormation);
}

CTacticsData* CGorvData::GetTactics(int nId) const
{
    return m_tacticsPool.Lookup(nId, record_ids::kMaxTactics);
}

CItemData* CGorvData::GetItem(int nId) const
{
    return m_itemPool.Lookup(nId, record_ids::kMaxItem);
}

CKingdomData* CGorvData::GetKingdom(int nId) const
{
    return m_kingdomPool.Lookup(nId, record_ids::kMaxKingdom);
}

CRankData* CGorvData::GetRank(int nId) const
{
    return m_rankPool.Lookup(nId, record_ids::kMaxRank);
}

CPostData* CGorvData::GetPost(int nId) const
{
    return m_postPool.Lookup(nId, record_ids::kMaxPost);
}

CDoctrineData* CGorvData::GetDoctrine(int nId) const
{
    return m_doctrinePool.Lookup(nId, record_ids::kMaxDoctrine);
}

CPolicyData* CGorvData::GetPolicy(int nId) const
{
    return m_policyPool.Lookup(nId, record_ids::kMaxPolicy);
}

CGemData* CGorvData::GetGem(int nId) const
{
    return m_gemPool.Lookup(nId, record_ids::kMaxGem);
}

CMakeNameData* CGorvData::GetMakeName(int nId) const
{
    return m_makeNamePool.Lookup(nId, record_ids::kMaxMakeName);
}

CLogData* CGorvData::GetLog(int nId) const
{
    return m_logPool.Lookup(nId, record_ids::kMaxLog);
}

CPersonalityData* CGorvData::GetPersonality(int nId) const
{
    return m_personalityPool.Lookup(nId, record_ids::kMaxPersonality);
}

CArmyUnitData* CGorvData::GetArmyUnit(int nId) const
{
    return m_armyUnitPool.Lookup(nId, record_ids::kMaxArmyUnit);
}

CProposalData* CGorvData::GetProposal(int nId) const
{
    return m_proposalPool.Lookup(nId, record_ids::kMaxProposal);
}

CTroopsData* CGorvData::GetTroops(int nId) const
{
    return m_troopsPool.Lookup(nId, record_ids::kMaxTroops);
}

// The pools below are not looked up by kind; every position of the pool is
// an id.
CPolicyEffectData* CGorvData::GetPolicyEffect(int nId) const
{
    return m_policyEffectPool.Lookup(nId, decltype(m_policyEffectPool)::kCount - 1);
}

CCautionTroopsData* CGorvData::GetCautionTroops(int nId) const
{
    return m_cautionTroopsPool.Lookup(nId, decltype(m_cautionTroopsPool)::kCount - 1);
}

CCautionArmyUnitData* CGorvData::GetCautionArmyUnit(int nId) const
{
    return m_cautionArmyUnitPool.Lookup(nId, decltype(m_cautionArmyUnitPool)::kCount - 1);
}

CHintData* CGorvData::GetHint(int nId) const
{
    return m_hintPool.Lookup(nId, decltype(m_hintPool)::kCount - 1);
}

CDictionaryData* CGorvData::GetDictionary(int nId) const
{
    return m_dictionaryPool.Lookup(nId, decltype(m_dictionaryPool)::kCount - 1);
}

CCampaignData* CGorvData::GetCampaign(int nId) const
{
    return m_campaignPool.Lookup(nId, decltype(m_campaignPool)::kCount - 1);
}

CHistoryData* CGorvData::GetHistory(int nId) const
{
    return m_historyPool.Lookup(nId, decltype(m_historyPool)::kCount - 1);
}

CNeighborInterpData* CGorvData::GetNeighborInterp(int nId) const
{
    return m_neighborInterpPool.Lookup(nId, decltype(m_neighborInterpPool)::kCount - 1);
}

CPersonData* CGorvData::GetPersonAt(int nPosition) const
{
    return m_personPool.Lookup(nPosition, decltype(m_personPool)::kCount - 1);
}

CPersonData* CGorvData::FindPerson(int nPersonId) const
{
    if (nPersonId < 0 || nPersonId > record_ids::kMaxPersonId) return GetPersonAt(0);
    return m_personIds[static_cast<std::size_t>(nPersonId)];
}

CFootholdData* CGorvData::FindFoothold(int nFootholdId) const
{
    if (nFootholdId >= 1 && nFootholdId <= record_ids::kMaxFootholdId) {
        for (CFootholdData* const pFoothold : m_footholds) {
            if (pFoothold && pFoothold->GetFootholdId() == nFootholdId) return pFoothold;
        }
    }
    // City 0 leads the list; an empty list gives it as well.
    CFootholdData* const pFirst = m_footholds.begin() != m_footholds.end() ? *m_footholds.begin() : nullptr;
    return pFirst ? pFirst : GetCity(0);
}

IGameData* CGorvData::GetRecordByType(int nKind, int nId) const
{
    switch (static_cast<DataTypeCode>(nKind)) {
    case DataTypeCode::World:
        return m_pWorldState;
    case DataTypeCode::Foothold:
        return FindFoothold(nId);
    case DataTypeCode::Region:
        return GetRegion(nId);
    case DataTypeCode::State:
        return GetState(nId);
    case DataTypeCode::City:
        return GetCity(nId);
    case DataTypeCode::Gate:
        return GetGate(nId);
    case DataTypeCode::Force:
        return GetForce(nId);
    case DataTypeCode::District:
        return GetDistrict(nId);
    case DataTypeCode::Hex:
        return GetHex(nId);
    case DataTypeCode::Area:
        return GetArea(nId);
    case DataTypeCode::Object:
        return GetObject(nId);
    case DataTypeCode::Terrain:
        return GetTerrain(nId);
    case DataTypeCode::Facility:
        return GetFacility(nId);
    case DataTypeCode::Person:
        return FindPerson(nId);
    case DataTypeCode::Formation:
        return GetFormation(nId);
    case DataTypeCode::Tactics:
        return GetTactics(nId);
    case DataTypeCode::Item:
        return GetItem(nId);
    case DataTypeCode::Kingdom:
        return GetKingdom(nId);
    case DataTypeCode::Rank:
        return GetRank(nId);
    case DataTypeCode::Post:
        return GetPost(nId);
    case DataTypeCode::Doctrine:
        return GetDoctrine(nId);
    case DataTypeCode::Policy:
        return GetPolicy(nId);
    case DataTypeCode::Gem:
        return GetGem(nId);
    case DataTypeCode::MakeName:
        return GetMakeName(nId);
    case DataTypeCode::Log:
        return GetLog(nId);
    case DataTypeCode::Personality:
        return GetPersonality(nId);
    case DataTypeCode::ArmyUnit:
        return GetArmyUnit(nId);
    case DataTypeCode::Proposal:
        return GetProposal(nId);
    default:
        return nullptr;
    }
}

CPersonData* CGorvData::FindFreeGeneratedPerson() const
{
    for (int nId = kFirstGeneratedPersonId; nId <= kLastGeneratedPersonId; ++nId) {
        CPersonData* const pPerson = m_personIds[static_cast<std::size_t>(nId)];
        if (pPerson && !pPerson->IsValid() && pPerson->GetPersonId() != 0) return pPerson;
    }
    return nullptr;
}

void CGorvData::BuildPersonIdTable()
{
    const auto& persons = m_personPool.GetTable();
    for (std::size_t i = 0; i < persons.size(); ++i) {
        CPersonData* const pPerson = persons[i];
        if (!pPerson || (i != 0 && pPerson->GetPersonId() == 0)) continue;
        // The id comes from an archive; one beyond the table names nobody.
        const int nPersonId = pPerson->GetPersonId();
        if (nPersonId <= record_ids::kMaxPersonId) m_personIds[static_cast<std::size_t>(nPersonId)] = pPerson;
    }
    for (int k = 0; k < kBoundPersonCount; ++k)
        m_personIds[static_cast<std::size_t>(kFirstBoundPersonId + k)] =
            GetPersonAt(kFirstBoundPersonRecord + k);
}

void CGorvData::ClearPersonIdTable()
{
    m_personIds.fill(nullptr);
}

void CGorvData::BuildFootholdList()
{
    m_footholds.ClearSharedList();
    for (CCityData* const pCity : m_cityPool) AddFoothold(pCity);
    for (int nGate = 1; nGate <= record_ids::kMaxGate; ++nGate) AddFoothold(GetGate(nGate));
}

// The world lists.

namespace {

template <class T> bool ListContains(const qlib::ptr_list<T*>& list, const T* pRecord)
{
    for (T* const pElement : list) {
        if (pElement == pRecord) return true;
    }
    return false;
}

// Appends; false when the shared pool has no node left.
template <class T> bool AppendToList(qlib::ptr_list<T*>& list, T* pRecord)
{
    return list.AppendToSharedList(pRecord) != nullptr;
}

template <class T> bool AppendValid(qlib::ptr_list<T*>& list, T* pRecord)
{
    return IsValidRecord(pRecord) && AppendToList(list, pRecord);
}

template <class T> bool AppendValidOnce(qlib::ptr_list<T*>& list, T* pRecord)
{
    return IsValidRecord(pRecord) && !ListContains(list, pRecord) && AppendToList(list, pRecord);
}

template <class T> void AppendOnce(qlib::ptr_list<T*>& list, T* pRecord)
{
    if (pRecord && !ListContains(list, pRecord)) AppendToList(list, pRecord);
}

template <class T> bool RemoveEvery(qlib::ptr_list<T*>& list, T* pRecord)
{
    if (!pRecord || !ListContains(list, pRecord)) return false;
    list.Remove(pRecord);
    return true;
}

// A person takes part in the world with one of these statuses; those yet to
// appear (7) and those gone (9) do not.
bool IsInPlayStatus(int nStatus)
{
    return (nStatus >= person_status::kRuler && nStatus <= person_status::kCaptive) ||
           nStatus == person_status::kAppearedWithoutForce;
}

// A troops record's target kind that names a caution troops entry.
constexpr int kTroopsTargetCautionTroops = 1;

// pending: the troops' target. Removing a caution troops entry takes it
// away from every troops record aimed at it (target kind 1, target id the
// entry's id), but the troops record keeps no target of its own: its words
// and bytes are the AI's, and until the AI names which of them hold the
// target, no troops record has one and nothing is cleared.
int GetTroopsTargetKind(const CTroopsData& /*troops*/)
{
    return 0;
}
int GetTroopsTargetId(const CTroopsData& /*troops*/)
{
    return 0;
}
void ClearTroopsTargetId(CTroopsData& /*troops*/) {}

// One of an army unit's 36 member entries: a personality id and the person
// that brings it.
constexpr int kPersonalityEntryCount = 36;

} // namespace

bool CGorvData::AddArmyUnit(CArmyUnitData* pUnit)
{
    return AppendValidOnce(m_armyUnits, pUnit);
}

bool CGorvData::RemoveArmyUnit(CArmyUnitData* pUnit)
{
    return RemoveEvery(m_armyUnits, pUnit);
}

void CGorvData::MarkArmyUnitForAnnihilation(CArmyUnitData* pUnit)
{
    AppendOnce(m_annihilatedArmyUnits, pUnit);
}

bool CGorvData::IsMarkedForAnnihilation(const CArmyUnitData* pUnit) const
{
    if (!pUnit) return false;
    if (ListContains(m_annihilatedArmyUnits, pUnit)) return true;
    for (const SAnnihilate& entry : m_annihilations) {
        if (entry.m_pUnit == pUnit) return true;
    }
    return false;
}

bool CGorvData::IsSecondRecordOfAnnihilation(const CFootholdData* pFoothold) const
{
    if (!pFoothold) return false;
    for (const SAnnihilate& entry : m_annihilations) {
        if (entry.m_pFoothold == pFoothold) return true;
    }
    return false;
}

bool CGorvData::AddFoothold(CFootholdData* pFoothold)
{
    return pFoothold && AppendToList(m_footholds, pFoothold);
}

bool CGorvData::AddCity(CCityData* pCity)
{
    return AppendValid(m_cities, pCity);
}

bool CGorvData::AddGate(CGateData* pGate)
{
    return AppendValid(m_gates, pGate);
}

bool CGorvData::AddArea(CAreaData* pArea)
{
    return AppendValid(m_areas, pArea);
}

bool CGorvData::AddForce(CForceData* pForce)
{
    return AppendValid(m_forces, pForce);
}

bool CGorvData::RemoveForce(CForceData* pForce)
{
    return RemoveEvery(m_forces, pForce);
}

bool CGorvData::AddDistrict(CDistrictData* pDistrict)
{
    return AppendValid(m_districts, pDistrict);
}

bool CGorvData::RemoveDistrict(CDistrictData* pDistrict)
{
    return RemoveEvery(m_districts, pDistrict);
}

bool CGorvData::AddMapObject(CObjectData* pObject)
{
    return AppendValid(m_mapObjects, pObject);
}

bool CGorvData::RemoveMapObject(CObjectData* pObject)
{
    return RemoveEvery(m_mapObjects, pObject);
}

void CGorvData::MarkMapObjectDestroyed(CObjectData* pObject)
{
    AppendOnce(m_destroyedMapObjects, pObject);
}

bool CGorvData::AddToPersonList(CPersonData* pPerson)
{
    return IsValidRecord(pPerson) && IsInPlayStatus(pPerson->GetStatus()) && AppendToList(m_persons, pPerson);
}

bool CGorvData::RemoveFromPersonList(CPersonData* pPerson)
{
    return RemoveEvery(m_persons, pPerson);
}

bool CGorvData::AddHeldItem(CItemData* pItem)
{
    return IsValidRecord(pItem) && pItem->GetHolderKind() == CItemData::kHeldByPerson &&
           AppendToList(m_heldItems, pItem);
}

bool CGorvData::RemoveFromItemList(CItemData* pItem)
{
    return RemoveEvery(m_heldItems, pItem);
}

bool CGorvData::AddCautionTroops(CCautionTroopsData* pEntry)
{
    return AppendValidOnce(m_cautionTroops, pEntry);
}

bool CGorvData::AddCautionArmyUnit(CCautionArmyUnitData* pEntry)
{
    return AppendValidOnce(m_cautionArmyUnits, pEntry);
}

bool CGorvData::RemoveCautionTroops(CCautionTroopsData* pEntry)
{
    if (!pEntry) return false;
    // Troops that were sent against the observed group lose their target
    // before the entry is forgotten.
    const int nEntryId = pEntry->GetId();
    for (CTroopsData* const pTroops : m_troopsPool) {
        if (pTroops && GetTroopsTargetKind(*pTroops) == kTroopsTargetCautionTroops &&
            GetTroopsTargetId(*pTroops) == nEntryId) {
            ClearTroopsTargetId(*pTroops);
        }
    }
    pEntry->Reset();
    return RemoveEvery(m_cautionTroops, pEntry);
}

bool CGorvData::RemoveCautionArmyUnit(CCautionArmyUnitData* pEntry)
{
    if (!pEntry) return false;
    pEntry->Reset();
    return RemoveEvery(m_cautionArmyUnits, pEntry);
}

void CGorvData::ReleaseCautionArmyUnits()
{
    for (CCautionArmyUnitData* const pEntry : m_cautionArmyUnits) {
        if (pEntry) pEntry->Reset();
    }
    m_cautionArmyUnits.ClearSharedList();
}

bool CGorvData::AddAnnihilate(const SAnnihilate& entry)
{
    if (m_annihilations.Size() >= static_cast<std::uint64_t>(kMaxAnnihilations)) return false;
    return m_annihilations.Append(entry) != nullptr;
}

void CGorvData::ClearAnnihilations()
{
    m_annihilations.Clear();
}

bool IsMarkedForAnnihilation(const CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && pRoot->IsMarkedForAnnihilation(pUnit);
}

void CGorvData::NoteHexAreaChange(const CHexData& hex, int nOldArea, int nNewArea)
{
    const int nHexId = m_hexPool.IndexOf(&hex);
    if (m_hexPool.At(nHexId) != &hex) return;
    m_areaHexIndex.MoveHex(nHexId, nOldArea, nNewArea);
}

// The whole-world passes.

void CGorvData::ReleaseVisuals()
{
    for (CArmyUnitData* const pUnit : m_armyUnits) pUnit->ReleaseVisual();
    for (CCityData* const pCity : m_cityPool) {
        if (pCity) pCity->ReleaseVisual();
    }
    for (CAreaData* const pArea : m_areaPool) {
        if (pArea) pArea->ReleaseVisual();
    }
    for (CGateData* const pGate : m_gates) pGate->ReleaseVisual();
    for (CObjectData* const pObject : m_mapObjects) pObject->ReleaseVisual();
}

void CGorvData::ResetWorld()
{
    // 1. The command action registry goes with every action in it.
    GameDelete(std::exchange(m_pOrderRegistry, nullptr));
    // 2. The map visuals, while the map's unit manager that holds them is
    // there; the records still sit on the lists that name them.
    if (GetUnitManager()) ReleaseVisuals();
    // 3. The caution entries.
    for (CCautionTroopsData* const pRecord : m_cautionTroopsPool) {
        if (pRecord) pRecord->Reset();
    }
    for (CCautionArmyUnitData* const pRecord : m_cautionArmyUnitPool) {
        if (pRecord) pRecord->Reset();
    }
    // 4. The lists (not the destroyed map objects, which the turn clears)
    // and the annihilation queue.
    m_armyUnits.ClearSharedList();
    m_annihilatedArmyUnits.ClearSharedList();
    m_cautionArmyUnits.ClearSharedList();
    m_cautionTroops.ClearSharedList();
    m_footholds.ClearSharedList();
    m_cities.ClearSharedList();
    m_gates.ClearSharedList();
    m_areas.ClearSharedList();
    m_forces.ClearSharedList();
    m_districts.ClearSharedList();
    m_mapObjects.ClearSharedList();
    m_persons.ClearSharedList();
    m_heldItems.ClearSharedList();
    m_annihilations.Clear();
    m_recordLinks.Reset();
    // 5. The id table and the travel times.
    ClearPersonIdTable();
    m_travelTimes.fill(kTravelTimeUnknown);
    // 6. The new command action registry.
    m_pOrderRegistry = CreateCmdActionRegistry();
    // 7. Every record back to its defaults, pool by pool; the policy
    // effects, hints, dictionary entries, campaigns, history entries and
    // neighbour interpolation entries keep theirs.
    const auto resetAll = [](const auto& pool) {
        for (auto* const pRecord : pool) {
            if (pRecord) pRecord->Reset();
        }
    };
    resetAll(m_areaPool);
    resetAll(m_armyUnitPool);
    resetAll(m_cityPool);
    resetAll(m_gatePool);
    resetAll(m_districtPool);
    resetAll(m_doctrinePool);
    resetAll(m_facilityPool);
    for (CForceData* const pForce : m_forcePool) {
        if (pForce) pForce->Reset(true);
    }
    resetAll(m_formationPool);
    resetAll(m_gemPool);
    // Every hex returns to area 0: the index is emptied at once, and the
    // hexes' resets then find nothing to take out of it.
    m_areaHexIndex.Clear();
    resetAll(m_hexPool);
    resetAll(m_itemPool);
    resetAll(m_kingdomPool);
    resetAll(m_logPool);
    resetAll(m_makeNamePool);
    resetAll(m_objectPool);
    resetAll(m_personalityPool);
    resetAll(m_personPool);
    resetAll(m_policyPool);
    resetAll(m_postPool);
    for (CProposalData* const pProposal : m_proposalPool) {
        if (pProposal) pProposal->Clear();
    }
    resetAll(m_rankPool);
    resetAll(m_regionPool);
    resetAll(m_statePool);
    resetAll(m_tacticsPool);
    resetAll(m_terrainPool);
    resetAll(m_troopsPool);
    if (m_pWorldState) m_pWorldState->Reset();
}

void CGorvData::OfferPoolsToLists()
{
    // A rebuild normally follows a reset; emptying first keeps a second
    // rebuild from listing every city, gate and area twice.
    m_armyUnits.ClearSharedList();
    m_cities.ClearSharedList();
    m_gates.ClearSharedList();
    m_forces.ClearSharedList();
    m_areas.ClearSharedList();
    m_districts.ClearSharedList();
    m_mapObjects.ClearSharedList();
    m_persons.ClearSharedList();
    m_heldItems.ClearSharedList();
    m_cautionTroops.ClearSharedList();
    m_cautionArmyUnits.ClearSharedList();
    for (CArmyUnitData* const pUnit : m_armyUnitPool) AddArmyUnit(pUnit);
    for (CCityData* const pCity : m_cityPool) AddCity(pCity);
    for (CGateData* const pGate : m_gatePool) AddGate(pGate);
    for (CForceData* const pForce : m_forcePool) AddForce(pForce);
    for (CAreaData* const pArea : m_areaPool) AddArea(pArea);
    for (CDistrictData* const pDistrict : m_districtPool) AddDistrict(pDistrict);
    for (CObjectData* const pObject : m_objectPool) AddMapObject(pObject);
    for (CPersonData* const pPerson : m_personPool) AddToPersonList(pPerson);
    for (CItemData* const pItem : m_itemPool) AddHeldItem(pItem);
    for (CCautionTroopsData* const pEntry : m_cautionTroopsPool) AddCautionTroops(pEntry);
    for (CCautionArmyUnitData* const pEntry : m_cautionArmyUnitPool) AddCautionArmyUnit(pEntry);
}

void CGorvData::LinkFootholdHexes(bool bNewGame)
{
    if (bNewGame) {
        // A new game starts with every area in its home city.
        for (CAreaData* const pArea : m_areaPool) {
            if (IsValidRecord(pArea)) pArea->SetCityId(std::min(pArea->GetHomeCity(), record_ids::kMaxCity));
        }
    }
    // A city covers its hex and the ring around it; a gate its hex and the
    // gate terrain of the ring.
    qlib::ptr_list<CHexData*> ring;
    for (CFootholdData* const pFoothold : m_footholds) {
        if (!IsValidRecord(pFoothold)) continue;
        qlib::ptr_list<CHexData*>& hexes = pFoothold->GetHexList();
        hexes.ClearSharedList();
        CHexData* const pHex = pFoothold->GetHex();
        if (!pHex) continue;
        hexes.AppendToSharedList(pHex);
        const bool bCity = pFoothold->GetDataType() == DataTypeCode::City;
        CollectHexesInRange(pHex, 1, ring);
        for (CHexData* const pNeighbour : ring) {
            if (bCity || pNeighbour->GetTerrainId() == kGateTerrainId) hexes.AppendToSharedList(pNeighbour);
        }
    }
}

void CGorvData::LinkMapObjects(bool bNewGame)
{
    for (CObjectData* const pObject : m_mapObjects) {
        if (!IsValidRecord(pObject)) continue;
        const int nObjectId = pObject->GetId();
        GetHex(pObject->GetHexId())->SetObjectId(nObjectId, true);
        CFootholdData* pFoothold = nullptr;
        if (pObject->IsCityObject())
            pFoothold = GetCity(nObjectId);
        else if (pObject->IsGateObject())
            pFoothold = GetGate(nObjectId - record_ids::kGateFootholdIdOffset);
        if (!pFoothold) continue;
        // A scenario names footholds by their objects.
        if (bNewGame) pFoothold->SetFootholdId(nObjectId);
        if (!IsValidRecord(pFoothold)) continue;
        bool bFirst = true;
        for (CHexData* const pHex : pFoothold->GetHexList()) {
            pHex->SetObjectId(nObjectId, bFirst);
            bFirst = false;
        }
    }
}

void CGorvData::SpreadAreaForcesToHexes()
{
    // An area centred on a hex no one can enter has no centre: the first
    // valid area naming such a hex gives it up.
    std::vector<bool> claimed(static_cast<std::size_t>(record_ids::kNoHex), false);
    for (CAreaData* const pArea : m_areaPool) {
        if (!IsValidRecord(pArea)) continue;
        const int nHex = pArea->GetCentreHexId();
        if (nHex < 0 || nHex > record_ids::kMaxHex || claimed[static_cast<std::size_t>(nHex)]) continue;
        const CTerrainData* const pTerrain = GetHex(nHex)->GetTerrain();
        if (!pTerrain || pTerrain->GetMoveCost() != 0) continue;
        claimed[static_cast<std::size_t>(nHex)] = true;
        pArea->SetCentreHex(record_ids::kNoHex);
    }
    // Every hex of an area in a city starts owned by the area's force.
    for (CAreaData* const pArea : m_areaPool) {
        if (!IsValidRecord(pArea) || !IsValidRecord(pArea->GetCity())) continue;
        const int nForceId = pArea->GetForceId();
        for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) pHex->SetForceId(nForceId);
    }
}

void CGorvData::RecountAreas(bool bNewGame)
{
    for (CAreaData* const pArea : m_areaPool) {
        if (!IsValidRecord(pArea)) continue;
        pArea->SetOwner(std::clamp(pArea->GetForceId(), 0, record_ids::kMaxForce));
        pArea->SetPassableHexes(std::max(0, pArea->CountPassableHexes()));
        if (bNewGame) pArea->SetWordB(pArea->CountOwnHexes());
    }
    GetWorldPresentation().RefreshInfoSummaries();
}

void CGorvData::RebuildPersonalityLists()
{
    // A unit's member entries name the persons whose personalities act on
    // it; the units those persons lead join the personality lists again.
    for (CArmyUnitData* const pUnit : m_armyUnits) {
        for (int nEntry = 0; nEntry < kPersonalityEntryCount; ++nEntry) {
            const int nPersonality = pUnit->GetMemberPersonality(nEntry);
            const int nPersonId = pUnit->GetMemberPerson(nEntry);
            if (nPersonality < 1 || nPersonality > record_ids::kMaxPersonality) continue;
            if (nPersonId < 1 || nPersonId > record_ids::kMaxPersonId) continue;
            const CPersonData* const pPerson = FindPerson(nPersonId);
            CArmyUnitData* const pLed = pPerson ? pPerson->GetArmyUnit(true) : nullptr;
            if (IsValidRecord(pLed)) pUnit->AddToPersonalityList(nPersonality, pLed);
        }
    }
}

void CGorvData::RebuildWorld(bool bNewGame)
{
    // The turn's clean-up empties this list; objects left on it would reset
    // the loaded world's objects at those positions on the next turn.
    assert(m_destroyedMapObjects.IsEmpty() && "destroyed map objects are cleaned up before a load");
    // 1. Every record's derived state goes.
    ForEachRecord([](IGameData& record) { record.Clear(); });
    // 2. The lists, from the pools.
    OfferPoolsToLists();
    // 3. The person ids.
    ClearPersonIdTable();
    BuildPersonIdTable();
    // 4. The footholds, city 0 first.
    BuildFootholdList();
    // 5. The hexes each foothold covers.
    LinkFootholdHexes(bNewGame);
    // 6. The hexes under map objects.
    LinkMapObjects(bNewGame);
    // 7. A scenario's hex owners come from the areas.
    if (bNewGame) SpreadAreaForcesToHexes();
    // 8. The area values derived from their hexes.
    RecountAreas(bNewGame);
    // 9. A save keeps no personality lists.
    if (!bNewGame) RebuildPersonalityLists();
    // 10. The AI starts over on the new world.
    GetWorldAi().OnWorldReplaced(!bNewGame);
    // 11.
    ClearAnnihilations();
    // 12. The game flow opens a new game differently from a loaded one.
    if (bNewGame && m_pWorldState) m_pWorldState->GetTempData().SetFlowFlag(true);
}

void CGorvData::RepairAll()
{
    // The caution entries are the AI's and need no repair.
    ForEachPool([](const auto& pool) {
        using TRecord = typename std::remove_cvref_t<decltype(pool)>::record_type;
        if constexpr (!std::is_same_v<TRecord, CCautionTroopsData> &&
                      !std::is_same_v<TRecord, CCautionArmyUnitData>) {
            for (TRecord* const pRecord : pool) {
                if (pRecord) pRecord->AfterLoad();
            }
        }
    });
    if (m_pOrderRegistry) m_pOrderRegistry->AfterLoad();
    if (m_pWorldState) m_pWorldState->AfterLoad();
}

void CGorvData::CreateVisuals()
{
    // The units' positions are settled before the map shows them.
    EvaluateArmyUnitMovement();
    IUnitManager* const pManager = GetUnitManager();
    if (!pManager) return;
    for (CArmyUnitData* const pUnit : m_armyUnits) pUnit->CreateVisual();
    for (CAreaData* const pArea : m_areas) pArea->CreateVisual();
    for (CCityData* const pCity : m_cities) pCity->CreateVisual();
    for (CGateData* const pGate : m_gates) pGate->CreateVisual();
    for (CObjectData* const pObject : m_mapObjects) pObject->CreateVisual();
    pManager->RebuildMapLayout();
}

int CGorvData::TravelTimeIndex(int nFootholdA, int nFootholdB)
{
    if (nFootholdA == nFootholdB) return -1;
    const int nLow = std::min(nFootholdA, nFootholdB);
    const int nHigh = std::max(nFootholdA, nFootholdB);
    if (nLow < 1 || nHigh > record_ids::kMaxFootholdId) return -1;
    // Pairs (low, high) in order: (1,2) .. (1,61), (2,3) .. (60,61).
    const int nBefore = (nLow - 1) * (2 * record_ids::kMaxFootholdId - nLow) / 2;
    return nBefore + (nHigh - nLow - 1);
}

std::int32_t CGorvData::GetCachedTravelTime(int nFootholdA, int nFootholdB) const
{
    const int nIndex = TravelTimeIndex(nFootholdA, nFootholdB);
    return nIndex < 0 ? kTravelTimeUnknown : m_travelTimes[static_cast<std::size_t>(nIndex)];
}

void CGorvData::SetCachedTravelTime(int nFootholdA, int nFootholdB, std::int32_t nTime)
{
    const int nIndex = TravelTimeIndex(nFootholdA, nFootholdB);
    if (nIndex >= 0) m_travelTimes[static_cast<std::size_t>(nIndex)] = nTime;
}

std::string CGorvData::GetErrorText() const
{
    std::lock_guard lock(m_errorTextLock);
    return m_errorText;
}

void CGorvData::ClearErrorText()
{
    std::lock_guard lock(m_errorTextLock);
    m_errorText.clear();
}

void CGorvData::SetErrorText(int nResult)
{
    std::string_view text;
    if (nResult == kResultCreateFailed)
        text = "\nfailed to create file";
    else if (nResult == kResultNewerVersion)
        text = "\n";
    std::lock_guard lock(m_errorTextLock);
    m_errorText.clear();
    // Appended character by character: GCC 12 misreads a string assignment
    // from a literal here as an overlapping copy (-Wrestrict) at -O3.
    for (const char c : text) m_errorText.push_back(c);
}

CGorvData* GetGorvData()
{
    return g_pGorvData;
}

namespace {

// What the seeded random draws read of the world: its seed value and the days
// since the game started.
bool QueryRandomWorldState(SRandomWorldState* pState)
{
    const CWorldData* const pWorld = g_pGorvData ? g_pGorvData->GetWorldState() : nullptr;
    if (!pWorld || !pState) return false;
    pState->m_nSeedValue = pWorld->GetSeedValue();
    pState->m_nElapsedDays = pWorld->GetElapsedDays();
    return true;
}

// The free-text name of a person made during play, for the data texts that
// name persons; null when no person record carries the id.
const char* GetPersonCustomName(std::int32_t nPersonId)
{
    const CPersonData* const pPerson = g_pGorvData ? g_pGorvData->FindPerson(nPersonId) : nullptr;
    if (!pPerson) return nullptr;
    // The name is kept in a std::string, so its view is zero-terminated.
    return pPerson->GetCustomName().data();
}

} // namespace

bool CreateWorldData()
{
    if (g_pGorvData) return true;
    CGorvData* const pRoot = GameNew<CGorvData>();
    if (!pRoot) return false;
    if (!pRoot->Build()) {
        GameDelete(pRoot);
        return false;
    }
    g_pGorvData = pRoot;
    SetRandomWorldStateQuery(&QueryRandomWorldState);
    SetPersonCustomNameSource(&GetPersonCustomName);
    SetMessageRecordFields(&GetWorldMessageParamFields());
    SetAchievementWorld(&GetWorldAchievementQueries());
    return true;
}

void DestroyWorldData()
{
    if (g_pGorvData) {
        SetRandomWorldStateQuery(nullptr);
        SetPersonCustomNameSource(nullptr);
        SetMessageRecordFields(nullptr);
        SetAchievementWorld(nullptr);
    }
    // The records still reach the root while it is torn down.
    GameDelete(g_pGorvData);
    g_pGorvData = nullptr;
}
