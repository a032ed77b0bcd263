#include "game/data/world/WorldQueries.h"

#include "game/data/archive/FieldSerializers.h"
#include "game/data/records/CmdAction.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/data/DataFiles.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <span>

namespace {

constexpr int kMonthsPerSeason = 3;
constexpr int kLastMonth = 12;
constexpr int kFirstTenDays = 10;
constexpr std::uint32_t kOpeningCameraFile = 1;
constexpr int kCityFlagMarked = 1 << 1;
constexpr int kOrderKindMovePersons = 1;
constexpr int kOrderKindReturn = 15;
constexpr int kLifeFlagActed = 1 << 0;
// Positions of the person pool.
constexpr int kPersonRecordCount = 1451;

CWorldData* WorldState()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

bool IsFootholdId(int nId)
{
    return nId >= 1 && nId <= record_ids::kMaxFootholdId;
}

// The foothold carrying exactly this id, or null.
CFootholdData* FindExactFoothold(const CGorvData& root, int nId)
{
    CFootholdData* const pFoothold = root.FindFoothold(nId);
    return pFoothold && pFoothold->GetFootholdId() == nId ? pFoothold : nullptr;
}

// An opening camera entry as the camera data file stores it: four int32
// values going to words 0, 2, 3 and 5.
struct SOpeningCameraRecord {
    SOpeningCameraEntry* m_pEntry = nullptr;
    bool Serialize(ArchiveStream& stream)
    {
        for (const std::size_t nWord : {0u, 2u, 3u, 5u}) stream.Serialize(m_pEntry->m_words[nWord]);
        return stream.GetErrorCount() == 0;
    }
};

} // namespace

// --- World state queries ---

CForceData* CWorldData::GetPlayerForce() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetForce(m_nPlayerForce) : nullptr;
}

CDistrictData* CWorldData::GetPlayerMainDistrict() const
{
    const CForceData* const pForce = GetPlayerForce();
    return pForce ? pForce->GetMainDistrict() : nullptr;
}

CCityData* CWorldData::GetFocusPersonCity() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CPersonData* const pPerson = pRoot->FindPerson(m_nFocusPerson);
    if (IsValidRecord(pPerson)) {
        ELocationType type = ELocationType::None;
        int nIndex = 0;
        pPerson->GetLocation(type, nIndex);
        if (type == ELocationType::City) return pRoot->GetCity(nIndex);
    }
    return pRoot->GetCity(0);
}

CForceData* CWorldData::GetFocusPersonForce() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CCityData* const pCity = GetFocusPersonCity();
    return IsValidRecord(pCity) ? pCity->GetForce() : pRoot->GetForce(0);
}

CPersonData* CWorldData::GetListedPerson(int n) const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(GetListedPersonId(n)) : nullptr;
}

int CWorldData::CollectListedForces(qlib::ptr_list<CForceData*>& forces) const
{
    forces.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (pRoot) {
        for (const int nId : m_listedForces) forces.AppendToSharedList(pRoot->GetForce(nId));
    }
    return static_cast<int>(forces.Size());
}

qlib::list<int>::node* CWorldData::GetFirstListedForceNode() const
{
    return m_listedForces.GetFirstNode();
}

int CWorldData::GetSeason() const
{
    return GetSeasonOfMonth(m_currentDate.m_nMonth);
}

int CWorldData::GetNextMonth() const
{
    return m_currentDate.m_nMonth >= kLastMonth ? 1 : m_currentDate.m_nMonth + 1;
}

bool CWorldData::IsFirstTenDays() const
{
    return m_currentDate.m_nDay <= kFirstTenDays;
}

bool CWorldData::IsSeasonStartPeriod() const
{
    const int nMonth = m_currentDate.m_nMonth;
    const int nPrevious = nMonth <= 1 ? kLastMonth : nMonth - 1;
    return IsFirstTenDays() && GetSeasonOfMonth(nMonth) != GetSeasonOfMonth(nPrevious);
}

bool CWorldData::IsNewYearPeriod() const
{
    return IsFirstTenDays() && m_currentDate.m_nMonth == 1;
}

int CWorldData::GetCurrentHour() const
{
    return static_cast<std::int8_t>(m_currentDate.m_nHour);
}

// --- Free queries ---

int GetSeasonOfMonth(int nMonth)
{
    return (std::clamp(nMonth, 1, kLastMonth) - 1) / kMonthsPerSeason;
}

bool IsGameDateHour(const GameDate& date, int nHour)
{
    return date.m_nHour == nHour;
}

CWorldData* GetCurrentWorldState()
{
    return WorldState();
}

int GetElapsedDayStamp()
{
    const CWorldData* const pWorld = WorldState();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

bool GetWorldFlagBit0()
{
    const CWorldData* const pWorld = WorldState();
    return pWorld && pWorld->GetStateFlagBit0();
}

bool AreAchievementsAllowed()
{
    if (GetTutorialStatus().m_bRunning) return false;
    const CWorldData* const pWorld = WorldState();
    return !pWorld || (!pWorld->GetStateFlagBit0() && pWorld->GetAchievementBlockWord() == 0);
}

int GetGameOption10()
{
    return GetEnvironmentValue(GetEnvironment().GetSettings(), 10);
}

int CGorvData::GetFootholdDistance(int nFootholdA, int nFootholdB)
{
    if (nFootholdA == nFootholdB || !IsFootholdId(nFootholdA) || !IsFootholdId(nFootholdB)) return 0;
    const int nLow = std::min(nFootholdA, nFootholdB);
    const int nHigh = std::max(nFootholdA, nFootholdB);
    const CFootholdData* const pLow = FindExactFoothold(*this, nLow);
    const CFootholdData* const pHigh = FindExactFoothold(*this, nHigh);
    if (!IsValidRecord(pLow) || !IsValidRecord(pHigh)) return 0;
    const std::int32_t nCached = GetCachedTravelTime(nLow, nHigh);
    if (nCached >= 0) return nCached;
    const CHexData* const pFrom = pLow->GetHex();
    if (!pFrom) return 0;
    qlib::ptr_list<CHexData*> route;
    const int nTime = pFrom->ComputeTravelTime(pHigh->GetHex(), route, nullptr);
    SetCachedTravelTime(nLow, nHigh, nTime);
    return nTime;
}

int CGorvData::CountCitiesWithoutDistrict()
{
    int nCount = 0;
    for (const CCityData* const pCity : m_cities) {
        if (pCity && pCity->GetDistrictId() == 0) ++nCount;
    }
    return nCount;
}

int GetArmyUnitMarkerKind(const CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return kMarkerKindNoStatus;
    if (!GetWorldPresentation().IsArmyUnitGarrisoned(pUnit)) return kMarkerKindNoStatus;
    const CForceData* const pForce = pRoot->GetForce(GetArmyUnitForceId(pUnit));
    if (!pForce || !pForce->IsPlayerForce()) return kMarkerKindDefault;
    const CFootholdData* const pHome = pUnit->GetHomeFoothold();
    if (!IsValidRecord(pHome)) return kMarkerKindDefault;
    const CCityData* const pCity = pHome->GetCity();
    if (!IsValidRecord(pCity) || (pCity->GetCityFlags() & kCityFlagMarked) == 0) return kMarkerKindDefault;
    return kMarkerKindPlayerMarkedCity;
}

bool IsSaveHeaderVersionSupported(const CGRVArchive::SaveDataHeader& header)
{
    return header.m_nVersion >= kVersionOldestLoadableSave && header.m_nVersion <= kArchiveVersionCurrent;
}

// --- Opening camera ---

void ClearOpeningCameraTable(SOpeningCameraTable& table)
{
    table = SOpeningCameraTable{};
}

bool LoadOpeningCameraTableFromImage(SOpeningCameraTable& table, const void* pData, std::uint32_t nSize)
{
    if (!pData) return false;
    ArchiveStream stream(0);
    if (!stream.OpenMemory(pData, nSize, kArchiveModeRead, false)) return false;
    // Read into a copy: a file cut short leaves the table as it was.
    SOpeningCameraTable loaded = table;
    std::array<SOpeningCameraRecord, SOpeningCameraTable::kCount> records;
    for (std::size_t i = 0; i < records.size(); ++i) records[i].m_pEntry = &loaded.m_entries[i];
    SerializeIndexedTable(std::span<SOpeningCameraRecord>(records), stream);
    const bool bClean = stream.GetErrorCount() == 0;
    stream.Close();
    if (bClean) table = loaded;
    return bClean;
}

bool LoadOpeningCameraTable(SOpeningCameraTable& table)
{
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadPackageEntry(kDataFilePaths[kOpeningCameraFile], 0, &pData, &nSize)) return false;
    return LoadOpeningCameraTableFromImage(table, pData, nSize);
}

const SOpeningCameraEntry* GetOpeningCameraEntry(const SOpeningCameraTable& table, int nForceId)
{
    if (nForceId < 0 || nForceId >= SOpeningCameraTable::kCount) return nullptr;
    return &table.m_entries[static_cast<std::size_t>(nForceId)];
}

// --- New game ---

void ApplyNewGameOptions()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const GameSettings& settings = GetEnvironment().GetSettings();
    if (GetEnvironmentValue(settings, 37) == 1) {
        for (int i = 0; i < kPersonRecordCount; ++i) {
            CPersonData* const pPerson = pRoot->GetPersonAt(i);
            if (!pPerson || pPerson->GetId() != i) continue;
            const int nId = pPerson->GetPersonId();
            if (nId < 1 || nId > 1000 || nId == kOption37ExemptPerson || pPerson->GetGender() != 1) continue;
            // The home foothold is taken before ClearState empties it: it is
            // that foothold that loses its governor.
            CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
            HandOverPostsAndItems(pPerson, nullptr);
            pPerson->ClearState();
            pPerson->SetStatus(person_status::kOutOfPlay);
            ReassignFootholdGovernor(pHome);
        }
    }
    if (GetEnvironmentValue(settings, 38) == 1) {
        for (int i = 0; i < kPersonRecordCount; ++i) {
            CPersonData* const pPerson = pRoot->GetPersonAt(i);
            if (!pPerson || pPerson->GetId() != i) continue;
            const int nId = pPerson->GetPersonId();
            const int nStatus = pPerson->GetStatus();
            if (nId < 1 || nId > 3000) continue;
            if (nStatus != person_status::kUnaffiliated && nStatus != person_status::kNotAppeared &&
                nStatus != person_status::kAppearedWithoutForce)
                continue;
            const int nCity = RandomBelow(46) + 1;
            pPerson->SetHomeFoothold(static_cast<int>(ELocationType::City), nCity);
            pPerson->SetLocation(static_cast<int>(ELocationType::City), nCity);
        }
    }
}

// --- Orders ---

bool SendOrderMembersToFoothold(const CCmdAction* pAction, CFootholdData* pFoothold)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pAction) || !IsValidRecord(pFoothold)) return false;
    const int nKind = pAction->GetKind();
    if (nKind != kOrderKindMovePersons && nKind != kOrderKindReturn) return false;
    qlib::ptr_list<CPersonData*> persons;
    for (const int nPersonId : pAction->GetMembers()) {
        if (nPersonId < 1 || nPersonId > record_ids::kMaxPersonId) continue;
        if (CPersonData* const pPerson = pRoot->FindPerson(nPersonId)) persons.AppendToSharedList(pPerson);
    }
    if (persons.IsEmpty()) return false;
    MovePersonsToFoothold(persons, pFoothold->GetFootholdId());
    return true;
}

void MarkOrderMembersActed(const CCmdAction* pAction)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pAction || !pAction->GetFoothold()) return;
    for (const int nPersonId : pAction->GetMembers()) {
        CPersonData* const pPerson = pRoot->FindPerson(nPersonId);
        if (!pPerson) continue;
        pPerson->SetPersonFlags(pPerson->GetPersonFlags() | kLifeFlagActed);
        CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
        if (pHome && pPerson->GetPersonId() != 0 && pHome->GetGovernorId() == pPerson->GetPersonId())
            ReassignFootholdGovernor(pHome);
    }
}

void MoveCmdActionToEnded(CCmdAction* pAction)
{
    const CGorvData* const pRoot = GetGorvData();
    CCmdActionRegistry* const pRegistry = pRoot ? pRoot->GetOrderRegistry() : nullptr;
    if (pRegistry && pAction) pRegistry->Retire(pAction);
}

void AbortAndFinish(CCmdAction* pAction)
{
    if (!pAction) return;
    pAction->Abort();
    pAction->Finish();
}
