#pragma once
// The world root: the single owner of the game world. It keeps one fixed
// pool for each of the 35 pooled record classes, the person id table, the
// foothold travel-time cache, the world lists, the annihilation queue, the
// world state, the order book and the text of the last failed load or save.
// Exactly one root exists while the game runs (CreateWorldData at game
// start, DestroyWorldData at shutdown); every subsystem reaches it through
// GetGorvData. Records never point at each other: they name each other by
// id, and every id is resolved here. A lookup never fails: an id beyond its
// kind's range yields record 0 of the pool, the none record, and callers
// test what they got with IsValidRecord.

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/archive/UnionData.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/AreaHexIndex.h"
#include "game/data/world/RecordLinkMap.h"
#include "game/data/world/RecordPool.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

class CGRVArchive;
class CCmdActionRegistry;

// An annihilation the battle rules queue for the turn's processing; every
// field is passed on unchanged to the rule that carries it out.
struct SAnnihilate {
    CArmyUnitData* m_pUnit = nullptr;         // the unit to annihilate
    CFootholdData* m_pFoothold = nullptr;     // the foothold to hand over
    CArmyUnitData* m_pAttackerUnit = nullptr; // the attacking unit
    CFootholdData* m_pAttackerFoothold = nullptr;
    std::int32_t m_nValue = 0;
    std::int32_t m_nWordA = 0;
    std::int32_t m_nWordB = 0;
};

// At most this many annihilations wait for the turn's processing.
inline constexpr int kMaxAnnihilations = 128;

// Capacities of the node pool of qlib::list<SAnnihilate>.
inline constexpr std::uint64_t kAnnihilateListNodeCount = kMaxAnnihilations;
inline constexpr std::uint32_t kAnnihilateListHandleCount = 64;

// Builds the node pools of qlib::list<CUnionData> and qlib::list<SAnnihilate>
// from pAllocator at application start; false, with neither built, when one
// cannot be. Terminate tears both down.
bool InitializeDataListPools(vexa::IMemoryAllocator* pAllocator);
void TerminateDataListPools();

class CGorvData {
public:
    static constexpr int kPersonIdCount = 6001;
    // One entry per unordered pair of distinct foothold ids 1..61.
    static constexpr int kTravelTimeEntries = 1891;
    static constexpr int kPoolCount = 35;
    // Person ids 3001..3150 always name the person records 1301..1450, the
    // slots of persons made during play.
    static constexpr int kFirstBoundPersonId = 3001;
    static constexpr int kFirstBoundPersonRecord = 1301;
    static constexpr int kBoundPersonCount = 150;
    // Person ids searched for a free slot when a person is made from a
    // template.
    static constexpr int kFirstGeneratedPersonId = 4033;
    static constexpr int kLastGeneratedPersonId = 4100;

    CGorvData();
    // Resets the world, calls every record's hook in the whole-world order,
    // then releases the world state, the order book and the pools.
    virtual ~CGorvData();
    CGorvData(const CGorvData&) = delete;
    CGorvData& operator=(const CGorvData&) = delete;

    // Builds the world state and the 35 pools from the game memory manager's
    // data allocator. False when any of them cannot be had; the root is then
    // unusable and is destroyed by its creator.
    bool Build();

    // Lookups by id (see the file comment); null only while the pools are
    // not built.
    CRegionData* GetRegion(int nId) const;
    CStateData* GetState(int nId) const;
    CCityData* GetCity(int nId) const;
    CGateData* GetGate(int nId) const;
    CForceData* GetForce(int nId) const;
    CDistrictData* GetDistrict(int nId) const;
    CHexData* GetHex(int nId) const;
    CAreaData* GetArea(int nId) const;
    CObjectData* GetObject(int nId) const;
    CTerrainData* GetTerrain(int nId) const;
    CFacilityData* GetFacility(int nId) const;
    CFormationData* GetFormation(int nId) const;
    CTacticsData* GetTactics(int nId) const;
    CItemData* GetItem(int nId) const;
    CKingdomData* GetKingdom(int nId) const;
    CRankData* GetRank(int nId) const;
    CPostData* GetPost(int nId) const;
    // Doctrine ids above 6 read as doctrine 0, though the pool holds 11.
    CDoctrineData* GetDoctrine(int nId) const;
    CPolicyData* GetPolicy(int nId) const;
    CGemData* GetGem(int nId) const;
    CMakeNameData* GetMakeName(int nId) const;
    CLogData* GetLog(int nId) const;
    CPersonalityData* GetPersonality(int nId) const;
    CArmyUnitData* GetArmyUnit(int nId) const;
    CProposalData* GetProposal(int nId) const;
    CTroopsData* GetTroops(int nId) const;
    CPolicyEffectData* GetPolicyEffect(int nId) const;
    CCautionTroopsData* GetCautionTroops(int nId) const;
    CCautionArmyUnitData* GetCautionArmyUnit(int nId) const;
    CHintData* GetHint(int nId) const;
    CDictionaryData* GetDictionary(int nId) const;
    CCampaignData* GetCampaign(int nId) const;
    CHistoryData* GetHistory(int nId) const;
    CNeighborInterpData* GetNeighborInterp(int nId) const;
    // The person record at a pool position (out of range: person 0).
    CPersonData* GetPersonAt(int nPosition) const;

    // The person that carries a person id: ids above 6000 (and negative
    // ones) give person 0; an id no person carries gives null.
    CPersonData* FindPerson(int nPersonId) const;
    // The foothold of a foothold id, found on the foothold list; 0, every id
    // above 61 and an id no foothold carries give the list's first element,
    // city 0 (city 0 too while the list is empty).
    CFootholdData* FindFoothold(int nFootholdId) const;
    // The record of a kind (1..28) and an id: 1 the world state, 2 a
    // foothold id, 14 a person id; other kinds give null.
    IGameData* GetRecordByType(int nKind, int nId) const;
    // The first of the person ids 4033..4100 whose record is not in play
    // but carries a person id; null when none is free.
    CPersonData* FindFreeGeneratedPerson() const;

    // The person id table: entered from the person pool after a load (record
    // 0 and every record with a person id; later records overwrite), then
    // ids 3001..3150 bound to the records 1301..1450.
    void BuildPersonIdTable();
    void ClearPersonIdTable();
    // The foothold list: cities 0..51, then gates 1..10.
    void BuildFootholdList();

    // The world lists say which records take part in the world now; rules,
    // AI and screens walk them (and the relation iterators filter them)
    // instead of whole pools. An add answers true when the record was
    // appended; a remove answers true when the record was found, and then
    // every occurrence of it goes. A null record is never added or found.
    //
    // Army units in play: a valid unit, once.
    bool AddArmyUnit(CArmyUnitData* pUnit);
    bool RemoveArmyUnit(CArmyUnitData* pUnit);
    // Units already annihilated this turn (appended once, no validity test);
    // the turn's annihilation step empties the list.
    void MarkArmyUnitForAnnihilation(CArmyUnitData* pUnit);
    // True while a unit is in that list or is the unit of a queued
    // annihilation: the relation iterators and the rules then pass it over.
    bool IsMarkedForAnnihilation(const CArmyUnitData* pUnit) const;
    // True while a foothold is the foothold of a queued annihilation (a
    // capture still to be applied); false for null.
    bool IsSecondRecordOfAnnihilation(const CFootholdData* pFoothold) const;
    // Any foothold, without tests (the rebuild makes the list).
    bool AddFoothold(CFootholdData* pFoothold);
    // Valid cities, gates and areas, without a duplicate check.
    bool AddCity(CCityData* pCity);
    bool AddGate(CGateData* pGate);
    bool AddArea(CAreaData* pArea);
    // Valid forces, districts and map objects, without a duplicate check.
    bool AddForce(CForceData* pForce);
    bool RemoveForce(CForceData* pForce);
    bool AddDistrict(CDistrictData* pDistrict);
    bool RemoveDistrict(CDistrictData* pDistrict);
    bool AddMapObject(CObjectData* pObject);
    bool RemoveMapObject(CObjectData* pObject);
    // Objects destroyed this turn (appended once, no validity test); the
    // turn's clean-up resets them and empties the list. The world reset
    // leaves this list alone.
    void MarkMapObjectDestroyed(CObjectData* pObject);
    // Persons in play: valid, with status 1..6 or 8 (not those yet to appear
    // nor those gone from the world).
    bool AddToPersonList(CPersonData* pPerson);
    bool RemoveFromPersonList(CPersonData* pPerson);
    // Items held by persons: valid items, which a person holds.
    bool AddHeldItem(CItemData* pItem);
    bool RemoveFromItemList(CItemData* pItem);
    // The AI's caution entries: valid entries, once.
    bool AddCautionTroops(CCautionTroopsData* pEntry);
    bool AddCautionArmyUnit(CCautionArmyUnitData* pEntry);
    // Every troops record that targets the entry loses its target, then the
    // entry is reset and leaves the list.
    bool RemoveCautionTroops(CCautionTroopsData* pEntry);
    // The entry is reset and leaves the list.
    bool RemoveCautionArmyUnit(CCautionArmyUnitData* pEntry);
    // Resets every entry of the caution army-unit list and empties it.
    void ReleaseCautionArmyUnits();

    // Queues an annihilation for the turn's processing; false, with nothing
    // queued, when the queue is full (kMaxAnnihilations): the caller then
    // carries it out at once.
    bool AddAnnihilate(const SAnnihilate& entry);
    // Empties the queue once the turn has carried out every entry.
    void ClearAnnihilations();

    // The world reset run before every load and when the root goes: drops the
    // order book, releases the map visuals, resets the caution entries,
    // empties the lists (not the destroyed map objects) and the annihilation
    // queue, clears the person id table and the travel-time cache, makes a
    // new order book and returns the records and the world state to their
    // defaults (the fixed tables that no load rewrites keep their values).
    void ResetWorld();

    // The whole-world passes after a load: the rebuild of lists, ids and
    // links (new game: after a scenario; else after a save), the repair of
    // every record and order, and the creation of the map visuals.
    void RebuildWorld(bool bNewGame);
    void RepairAll();
    void CreateVisuals();

    // Loading and saving the world (see GRVArchive.h for the archive).
    // A new game from scenario n; false, with the error text set, on
    // failure. A failed load leaves the reset world, never part of a file.
    bool LoadScenario(int nScenario);
    // Replaces the world by a save; a non-empty path overrides the slot's.
    // Fails as LoadScenario does.
    bool LoadSave(int nSlot, const char* pszPath);
    // Writes the world into the temporary file of a save; the caller ends
    // the save with FinishSave. Null, with the error text set, on failure.
    CGRVArchive* SaveWorld(int nSlot, const char* pszPath, const char* pszComment, CGRVArchive* pArchive);
    // Commits the save begun by SaveWorld and destroys the archive.
    int FinishSave(CGRVArchive* pArchive);

    // Position of a record in its pool; 0 for a record of no pool.
    template <class TRecord> int GetRecordPosition(const TRecord* pRecord) const
    {
        return PoolOf(pRecord).IndexOf(pRecord);
    }
    // The pointer table of a record class's pool (entry i points at record i;
    // every entry null while the pools are not built).
    template <class TRecord> const auto& GetPoolTable() const
    {
        return PoolOf(static_cast<const TRecord*>(nullptr)).GetTable();
    }

    // The hexes of each area (see AreaHexIndex.h); the area-hex walks read it.
    const CAreaHexIndex& GetAreaHexIndex() const { return m_areaHexIndex; }
    // A hex record changed its area from nOldArea to nNewArea; the index
    // follows. Nothing for a record that is not a hex of this root's pool.
    void NoteHexAreaChange(const CHexData& hex, int nOldArea, int nNewArea);

    // Calls visit(pool) for each of the 35 pools in the whole-world order,
    // the order of every pass over all records.
    template <class TVisit> void ForEachPool(TVisit&& visit) const;
    // Calls visit(record) for every record of every pool in that order.
    template <class TVisit> void ForEachRecord(TVisit&& visit) const;

    CWorldData* GetWorldState() const { return m_pWorldState; }
    // The links of world records to the presentation objects that refer to
    // them (see UnregisterRecordLink).
    CRecordLinkMap& GetRecordLinkMap() { return m_recordLinks; }
    CCmdActionRegistry* GetOrderRegistry() const { return m_pOrderRegistry; }

    // The world lists.
    qlib::ptr_list<CArmyUnitData*>& GetArmyUnitList() { return m_armyUnits; }
    qlib::ptr_list<CArmyUnitData*>& GetAnnihilatedArmyUnitList() { return m_annihilatedArmyUnits; }
    const qlib::ptr_list<CFootholdData*>& GetFootholdList() const { return m_footholds; }
    qlib::ptr_list<CCityData*>& GetCityList() { return m_cities; }
    qlib::ptr_list<CGateData*>& GetGateList() { return m_gates; }
    qlib::ptr_list<CAreaData*>& GetAreaList() { return m_areas; }
    qlib::ptr_list<CForceData*>& GetForceList() { return m_forces; }
    qlib::ptr_list<CDistrictData*>& GetDistrictList() { return m_districts; }
    qlib::ptr_list<CObjectData*>& GetMapObjectList() { return m_mapObjects; }
    qlib::ptr_list<CObjectData*>& GetDestroyedMapObjectList() { return m_destroyedMapObjects; }
    qlib::ptr_list<CPersonData*>& GetPersonList() { return m_persons; }
    qlib::ptr_list<CItemData*>& GetHeldItemList() { return m_heldItems; }
    const qlib::ptr_list<CItemData*>& GetHeldItemList() const { return m_heldItems; }
    qlib::ptr_list<CCautionTroopsData*>& GetCautionTroopsList() { return m_cautionTroops; }
    qlib::ptr_list<CCautionArmyUnitData*>& GetCautionArmyUnitList() { return m_cautionArmyUnits; }
    qlib::list<SAnnihilate>& GetAnnihilationQueue() { return m_annihilations; }
    const qlib::list<SAnnihilate>& GetAnnihilationQueue() const { return m_annihilations; }

    // The travel time between two footholds, computed once per pair and
    // cached until the next world reset; 0 for the same foothold, ids
    // outside 1..61 or a foothold that is not valid.
    int GetFootholdDistance(int nFootholdA, int nFootholdB);
    // Cities of the city list whose district id is 0.
    int CountCitiesWithoutDistrict();

    // Travel time cached for a pair of distinct foothold ids 1..61 (either
    // order); -1 when not computed or for a pair outside the ids.
    std::int32_t GetCachedTravelTime(int nFootholdA, int nFootholdB) const;
    void SetCachedTravelTime(int nFootholdA, int nFootholdB, std::int32_t nTime);

    // The text of the last failed load or save; read and written under the
    // error-text lock, since a background load or save writes it while the
    // main thread shows it.
    std::string GetErrorText() const;
    void ClearErrorText();
    // Sets the text from a load or save result: -402 "\nfailed to create
    // file", -700 "\n", any other result empty.
    void SetErrorText(int nResult);

private:
    // visit(pool) for each pool of self in the whole-world order.
    template <class TSelf, class TVisit> static void VisitPools(TSelf& self, TVisit&& visit);
    void DestroyPools();

    const auto& PoolOf(const CRegionData*) const { return m_regionPool; }
    const auto& PoolOf(const CStateData*) const { return m_statePool; }
    const auto& PoolOf(const CCityData*) const { return m_cityPool; }
    const auto& PoolOf(const CGateData*) const { return m_gatePool; }
    const auto& PoolOf(const CForceData*) const { return m_forcePool; }
    const auto& PoolOf(const CDistrictData*) const { return m_districtPool; }
    const auto& PoolOf(const CHexData*) const { return m_hexPool; }
    const auto& PoolOf(const CAreaData*) const { return m_areaPool; }
    const auto& PoolOf(const CObjectData*) const { return m_objectPool; }
    const auto& PoolOf(const CTerrainData*) const { return m_terrainPool; }
    const auto& PoolOf(const CFacilityData*) const { return m_facilityPool; }
    const auto& PoolOf(const CPersonData*) const { return m_personPool; }
    const auto& PoolOf(const CFormationData*) const { return m_formationPool; }
    const auto& PoolOf(const CTacticsData*) const { return m_tacticsPool; }
    const auto& PoolOf(const CItemData*) const { return m_itemPool; }
    const auto& PoolOf(const CKingdomData*) const { return m_kingdomPool; }
    const auto& PoolOf(const CRankData*) const { return m_rankPool; }
    const auto& PoolOf(const CPostData*) const { return m_postPool; }
    const auto& PoolOf(const CDoctrineData*) const { return m_doctrinePool; }
    const auto& PoolOf(const CPolicyData*) const { return m_policyPool; }
    const auto& PoolOf(const CGemData*) const { return m_gemPool; }
    const auto& PoolOf(const CMakeNameData*) const { return m_makeNamePool; }
    const auto& PoolOf(const CLogData*) const { return m_logPool; }
    const auto& PoolOf(const CPersonalityData*) const { return m_personalityPool; }
    const auto& PoolOf(const CArmyUnitData*) const { return m_armyUnitPool; }
    const auto& PoolOf(const CProposalData*) const { return m_proposalPool; }
    const auto& PoolOf(const CTroopsData*) const { return m_troopsPool; }
    const auto& PoolOf(const CPolicyEffectData*) const { return m_policyEffectPool; }
    const auto& PoolOf(const CCautionTroopsData*) const { return m_cautionTroopsPool; }
    const auto& PoolOf(const CCautionArmyUnitData*) const { return m_cautionArmyUnitPool; }
    const auto& PoolOf(const CHintData*) const { return m_hintPool; }
    const auto& PoolOf(const CDictionaryData*) const { return m_dictionaryPool; }
    const auto& PoolOf(const CCampaignData*) const { return m_campaignPool; }
    const auto& PoolOf(const CHistoryData*) const { return m_historyPool; }
    const auto& PoolOf(const CNeighborInterpData*) const { return m_neighborInterpPool; }

    static int TravelTimeIndex(int nFootholdA, int nFootholdB);

    // The steps of the rebuild that have more than a line or two.
    void OfferPoolsToLists();
    void LinkFootholdHexes(bool bNewGame);
    void LinkMapObjects(bool bNewGame);
    void SpreadAreaForcesToHexes();
    void RecountAreas(bool bNewGame);
    void RebuildPersonalityLists();
    void ReleaseVisuals();

    // 1. The world lists.
    qlib::ptr_list<CArmyUnitData*> m_armyUnits;
    qlib::ptr_list<CArmyUnitData*> m_annihilatedArmyUnits;
    qlib::ptr_list<CFootholdData*> m_footholds;
    qlib::ptr_list<CCityData*> m_cities;
    qlib::ptr_list<CGateData*> m_gates;
    qlib::ptr_list<CAreaData*> m_areas;
    qlib::ptr_list<CForceData*> m_forces;
    qlib::ptr_list<CDistrictData*> m_districts;
    qlib::ptr_list<CObjectData*> m_mapObjects;
    qlib::ptr_list<CObjectData*> m_destroyedMapObjects;
    qlib::ptr_list<CPersonData*> m_persons;
    qlib::ptr_list<CItemData*> m_heldItems;
    qlib::ptr_list<CCautionTroopsData*> m_cautionTroops;
    qlib::ptr_list<CCautionArmyUnitData*> m_cautionArmyUnits;
    // 2. The annihilation queue (at most 128 entries).
    qlib::list<SAnnihilate> m_annihilations;
    // 3. The person id table: entry n is the person that carries id n.
    std::array<CPersonData*, kPersonIdCount> m_personIds{};
    // 4. The foothold travel-time cache.
    std::array<std::int32_t, kTravelTimeEntries> m_travelTimes{};
    // 5. The pools, in member order.
    CRecordPool<CRegionData, 12> m_regionPool;
    CRecordPool<CStateData, 23> m_statePool;
    CRecordPool<CCityData, 52> m_cityPool;
    CRecordPool<CGateData, 11> m_gatePool;
    CRecordPool<CForceData, 52> m_forcePool;
    CRecordPool<CDistrictData, 52> m_districtPool;
    CRecordPool<CHexData, 48400> m_hexPool;
    CRecordPool<CAreaData, 501> m_areaPool;
    CRecordPool<CObjectData, 3001> m_objectPool;
    CRecordPool<CTerrainData, 31> m_terrainPool;
    CRecordPool<CFacilityData, 31> m_facilityPool;
    CRecordPool<CPersonData, 1451> m_personPool;
    CRecordPool<CFormationData, 21> m_formationPool;
    CRecordPool<CTacticsData, 131> m_tacticsPool;
    CRecordPool<CItemData, 201> m_itemPool;
    CRecordPool<CKingdomData, 101> m_kingdomPool;
    CRecordPool<CRankData, 11> m_rankPool;
    CRecordPool<CPostData, 146> m_postPool;
    CRecordPool<CDoctrineData, 11> m_doctrinePool;
    CRecordPool<CPolicyData, 101> m_policyPool;
    CRecordPool<CGemData, 31> m_gemPool;
    CRecordPool<CMakeNameData, 400> m_makeNamePool;
    CRecordPool<CLogData, 2001> m_logPool;
    CRecordPool<CPersonalityData, 201> m_personalityPool;
    CRecordPool<CArmyUnitData, 501> m_armyUnitPool;
    CRecordPool<CProposalData, 31> m_proposalPool;
    CRecordPool<CTroopsData, 501> m_troopsPool;
    CRecordPool<CPolicyEffectData, 101> m_policyEffectPool;
    CRecordPool<CCautionTroopsData, 501> m_cautionTroopsPool;
    CRecordPool<CCautionArmyUnitData, 1001> m_cautionArmyUnitPool;
    CRecordPool<CHintData, 31> m_hintPool;
    CRecordPool<CDictionaryData, 501> m_dictionaryPool;
    CRecordPool<CCampaignData, 51> m_campaignPool;
    CRecordPool<CHistoryData, 8> m_historyPool;
    CRecordPool<CNeighborInterpData, 50> m_neighborInterpPool;
    // The hexes of each area, following every change of a hex's area.
    CAreaHexIndex m_areaHexIndex;
    // The record-link map, emptied with the lists.
    CRecordLinkMap m_recordLinks;
    // 6. The order book; none until the first reset.
    CCmdActionRegistry* m_pOrderRegistry = nullptr;
    // 7. The world state, built with the pools.
    CWorldData* m_pWorldState = nullptr;
    vexa::IMemoryAllocator* m_pWorldStateAllocator = nullptr;
    // 8, 9. The error text and its lock.
    mutable std::recursive_mutex m_errorTextLock;
    std::string m_errorText;
};

template <class TSelf, class TVisit> void CGorvData::VisitPools(TSelf& self, TVisit&& visit)
{
    visit(self.m_areaPool);
    visit(self.m_armyUnitPool);
    visit(self.m_cityPool);
    visit(self.m_districtPool);
    visit(self.m_doctrinePool);
    visit(self.m_facilityPool);
    visit(self.m_forcePool);
    visit(self.m_formationPool);
    visit(self.m_gatePool);
    visit(self.m_gemPool);
    visit(self.m_hexPool);
    visit(self.m_itemPool);
    visit(self.m_kingdomPool);
    visit(self.m_logPool);
    visit(self.m_makeNamePool);
    visit(self.m_objectPool);
    visit(self.m_personalityPool);
    visit(self.m_personPool);
    visit(self.m_policyPool);
    visit(self.m_policyEffectPool);
    visit(self.m_postPool);
    visit(self.m_proposalPool);
    visit(self.m_rankPool);
    visit(self.m_regionPool);
    visit(self.m_statePool);
    visit(self.m_tacticsPool);
    visit(self.m_terrainPool);
    visit(self.m_troopsPool);
    visit(self.m_cautionTroopsPool);
    visit(self.m_cautionArmyUnitPool);
    visit(self.m_hintPool);
    visit(self.m_dictionaryPool);
    visit(self.m_campaignPool);
    visit(self.m_historyPool);
    visit(self.m_neighborInterpPool);
}

template <class TVisit> void CGorvData::ForEachPool(TVisit&& visit) const
{
    VisitPools(*this, visit);
}

template <class TVisit> void CGorvData::ForEachRecord(TVisit&& visit) const
{
    ForEachPool([&](const auto& pool) {
        for (auto* pRecord : pool) {
            if (pRecord) visit(*pRecord);
        }
    });
}

// The process-wide root; null before CreateWorldData and after
// DestroyWorldData.
CGorvData* GetGorvData();
// Creates the root when there is none (the global heap holds it, the game
// memory manager's data allocator its pools); a second call does nothing.
// False when the root or one of its pools cannot be had: the game cannot run
// without them, so start-up ends with an error instead of failing later.
bool CreateWorldData();
// Destroys the root when there is one.
void DestroyWorldData();

// The unit is queued for annihilation in the process-wide root (see
// CGorvData::IsMarkedForAnnihilation); false without a root.
bool IsMarkedForAnnihilation(const CArmyUnitData* pUnit);

// A record's position in its pool of the process-wide root; 0 without a
// root or for a record of no pool.
template <class TRecord> int PoolPositionOf(const TRecord* pRecord)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetRecordPosition(pRecord) : 0;
}
