#include "game/data/records/MapData.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/armies/HexRoutes.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/forces/CityEconomy.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>
#include <cmath>

namespace {

template <class T> T ClampTo(int nValue, int nLow, int nHigh)
{
    return static_cast<T>(std::clamp(nValue, nLow, nHigh));
}

// The personality effect that shortens travel.
constexpr int kTravelEffectKind = 18;

// Terrain ids whose capture by the player counts towards the area-count
// achievement.
constexpr int kFirstAchievementTerrain = 15;
constexpr int kLastAchievementTerrain = 18;

} // namespace

// Hexes.

int CHexData::GetId() const
{
    return PoolPositionOf(this);
}

void CHexData::Reset()
{
    m_nTerrainId = 0;
    StoreAreaId(0);
    m_nForceId = 0;
    m_nWordA = 0;
    m_nByteB = 0;
    m_nByteC = 0;
    m_nObjectId = 0;
    m_nArmyUnit = 0;
}

bool CHexData::SerializeState(ArchiveStream& stream)
{
    if (stream.IsScenario()) return IsStreamClean(stream); // a scenario carries no hex state
    stream.Serialize(m_nForceId); // u8
    stream.Serialize(m_nWordA);   // u16
    stream.Serialize(m_nByteB);   // u8
    stream.Serialize(m_nByteC);   // u8
    return IsStreamClean(stream);
}

bool CHexData::SerializeFixed(ArchiveStream& stream)
{
    stream.Serialize(m_nTerrainId); // u8
    if (stream.GetVersion() < kVersionHexByteDropped) {
        std::uint8_t nObsolete = 0;
        stream.Serialize(nObsolete);
    }
    std::uint16_t nAreaId = m_nAreaId;
    stream.Serialize(nAreaId); // u16
    StoreAreaId(nAreaId);
    return IsStreamClean(stream);
}

void CHexData::SetTerrainId(int nId)
{
    m_nTerrainId = ClampTo<std::uint8_t>(nId, 0, record_ids::kMaxTerrain);
}

CTerrainData* CHexData::GetTerrain() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetTerrain(m_nTerrainId) : nullptr;
}

std::string_view CHexData::GetTerrainName() const
{
    const CTerrainData* const pTerrain = GetTerrain();
    return IsValidRecord(pTerrain) ? pTerrain->GetName() : std::string_view();
}

int CHexData::GetTerrainMoveCost() const
{
    const CTerrainData* const pTerrain = GetTerrain();
    return IsValidRecord(pTerrain) ? pTerrain->GetMoveCost() : 0;
}

int CHexData::GetTerrainWord26() const
{
    const CTerrainData* const pTerrain = GetTerrain();
    return pTerrain ? pTerrain->GetMoveCost() : 0;
}

bool CHexData::IsTerrainPlaceable() const
{
    const CTerrainData* const pTerrain = GetTerrain();
    return pTerrain && pTerrain->IsPlaceable();
}

void CHexData::SetAreaId(int nId)
{
    StoreAreaId(ClampTo<std::uint16_t>(nId, 0, record_ids::kMaxArea));
}

void CHexData::StoreAreaId(std::uint16_t nAreaId)
{
    if (nAreaId == m_nAreaId) return;
    const int nOldArea = m_nAreaId;
    m_nAreaId = nAreaId;
    if (CGorvData* const pRoot = GetGorvData()) pRoot->NoteHexAreaChange(*this, nOldArea, nAreaId);
}

CAreaData* CHexData::GetArea() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetArea(m_nAreaId) : nullptr;
}

void CHexData::SetForceId(int nForceId)
{
    m_nForceId = ClampTo<std::uint8_t>(nForceId, 0, record_ids::kMaxForce);
    if (m_nTerrainId < kFirstAchievementTerrain || m_nTerrainId > kLastAchievementTerrain) return;
    if (m_nForceId == 0) return;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (pWorld && pWorld->GetPlayerForceId() == m_nForceId) CheckAreaCountAchievement();
}

CForceData* CHexData::GetForce() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetForce(m_nForceId) : nullptr;
}

void CHexData::SetObjectId(int nId, bool bCheck)
{
    if (bCheck) {
        const CGorvData* const pRoot = GetGorvData();
        const CObjectData* const pObject = pRoot ? pRoot->GetObject(nId) : nullptr;
        if (!IsValidRecord(pObject) || pObject->GetHexId() != GetId()) return;
    }
    m_nObjectId = ClampTo<std::uint16_t>(nId, 0, record_ids::kMaxObject);
}

CObjectData* CHexData::GetObject() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetObject(m_nObjectId) : nullptr;
}

CCityData* CHexData::GetCity() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    return pRoot->GetCity(m_nObjectId <= record_ids::kMaxCity ? m_nObjectId : 0);
}

CGateData* CHexData::GetGate() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const bool bGate = m_nObjectId >= record_ids::kFirstGateFootholdId && m_nObjectId <= record_ids::kMaxFootholdId;
    return pRoot->GetGate(bGate ? m_nObjectId - record_ids::kGateFootholdIdOffset : 0);
}

void CHexData::SetArmyUnitIndex(int nUnit)
{
    m_nArmyUnit = ClampTo<std::int16_t>(nUnit, 1, record_ids::kMaxArmyUnit);
}

int CHexData::ComputeTravelTime(const CHexData* pOther, qlib::ptr_list<CHexData*>& route,
                                const CPersonData* pPerson) const
{
    if (route.IsEmpty()) BuildRouteBetweenHexes(this, pOther, true, route, 2);
    const auto nCount = static_cast<int>(route.Size());
    const int nSteps = nCount >= 2 ? nCount - 1 : 1;
    // Single precision on purpose: the times of the foothold table and the
    // orders are the ones the game has always shown.
    const float fTime = static_cast<float>(nSteps) * static_cast<float>(kTravelTimeValue) / 10.0f / 12.0f;
    int nTime = static_cast<int>(std::ceil(fTime));
    if (IsValidRecord(pPerson)) {
        const int nEffect = GetPersonalityEffectValue(pPerson, kTravelEffectKind);
        if (nEffect > 0) {
            const float fShort = static_cast<float>(100 - kTravelReductionValue * nEffect) *
                                 static_cast<float>(nTime) * 0.01f;
            nTime = static_cast<int>(std::ceil(fShort));
        }
    }
    return std::max(nTime, 1);
}

// Areas.

bool CAreaData::IsValid() const
{
    return GetId() != 0 && m_nHomeCity >= 1 && m_nHomeCity <= record_ids::kMaxCity;
}

int CAreaData::GetId() const
{
    return PoolPositionOf(this);
}

void CAreaData::Reset()
{
    m_szName = {};
    m_szReading = {};
    m_nHomeCity = 0;
    m_nCityId = 0;
    m_nPerson = 0;
    m_nFlags = 0;
    m_nCentreHex = record_ids::kNoHex;
    m_values = {};
    m_fixedWords = {};
    m_monthlyValues = {};
    m_nWordA = 0;
    m_nByteA = 0;
    m_neighbours = {};
    m_nNeighbourMask = 0;
    m_nWordB = 0;
    m_nByteB = 0;
    m_bytesC = {};
    m_nByteD = 0;
    m_nByteE = 0;
    m_nWordD = 0;
    m_bytesF = {};
    m_nPassableHexes = 0;
    m_nOwner = 0;
    m_pVisual = nullptr;
    m_nWorkingValue = 0;
}

bool CAreaData::SerializeState(ArchiveStream& stream)
{
    stream.Serialize(m_nWordA); // u16
    stream.Serialize(m_nByteA); // u8
    stream.Serialize(m_nByteB); // u8
    stream.Serialize(m_nFlags); // u8
    stream.Serialize(m_nWordD); // u16
    if (!stream.IsScenario()) {
        stream.Serialize(m_nPerson);          // u16
        stream.SerializeArray(m_values);      // 3 x u16
        stream.SerializeArray(m_monthlyValues); // 4 x u16
        stream.Serialize(m_nWordB);           // u16
        stream.Serialize(m_nCityId);          // u8
        stream.SerializeArray(m_bytesC);      // 2 x u8
        stream.Serialize(m_nByteD);           // u8
        stream.SerializeArray(m_bytesF);      // 2 x u8
    }
    return IsStreamClean(stream);
}

bool CAreaData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);     // 9
    stream.SerializeArray(m_szReading);  // 25
    stream.Serialize(m_nHomeCity);       // u8
    stream.Serialize(m_nCentreHex);      // u16
    stream.SerializeArray(m_fixedWords); // 4 x u16
    stream.SerializeArray(m_neighbours); // 8 x u16
    stream.Serialize(m_nByteE);          // u8
    if (stream.GetVersion() >= kVersionAreaNeighbourMask) {
        stream.Serialize(m_nNeighbourMask);
    }
    return IsStreamClean(stream);
}

void CAreaData::SetHomeCity(int nCityId)
{
    m_nHomeCity = ClampTo<std::uint8_t>(nCityId, 0, 255);
}

void CAreaData::SetCityId(int nCityId)
{
    m_nCityId = ClampTo<std::uint8_t>(nCityId, 0, record_ids::kMaxCity);
}

CCityData* CAreaData::GetCity() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetCity(m_nCityId) : nullptr;
}

CPersonData* CAreaData::GetAssignedPerson() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(m_nPerson) : nullptr;
}

void CAreaData::SetPerson(int nPersonId)
{
    m_nPerson = ClampTo<std::uint16_t>(nPersonId, 0, 0xFFFF);
}

void CAreaData::SetCentreHex(int nHexId)
{
    m_nCentreHex = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

CHexData* CAreaData::GetRecordSecondHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(m_nCentreHex) : nullptr;
}

int CAreaData::GetForceId() const
{
    const CHexData* const pHex = GetRecordSecondHex();
    return pHex ? pHex->GetForceId() : 0;
}

CForceData* CAreaData::GetForce() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetForce(GetForceId()) : nullptr;
}

int CAreaData::GetFootholdId() const
{
    const CHexData* const pHex = GetRecordSecondHex();
    const int nObject = pHex ? pHex->GetObjectId() : 0;
    return nObject <= record_ids::kMaxFootholdId ? nObject : 0;
}

bool CAreaData::IsCityHexArea() const
{
    const CCityData* const pCity = GetCity();
    return IsValidRecord(pCity) && pCity->GetHexId() == m_nCentreHex;
}

bool CAreaData::IsHexTerrain17() const
{
    const CHexData* const pHex = GetRecordSecondHex();
    return pHex && pHex->GetTerrainId() == 17;
}

bool CAreaData::IsHexTerrain18() const
{
    const CHexData* const pHex = GetRecordSecondHex();
    return pHex && pHex->GetTerrainId() == 18;
}

int CAreaData::ValueLevel(int nValue)
{
    constexpr int kThresholds[] = {100, 300, 600, 1000};
    int nLevel = 1;
    for (const int nThreshold : kThresholds) {
        if (nValue >= nThreshold) ++nLevel;
    }
    return nLevel;
}

void CAreaData::SetValue(int nIndex, int nValue)
{
    m_values[static_cast<std::size_t>(nIndex)] = ClampTo<std::uint16_t>(nValue, 0, kValueCap);
}

int CAreaData::EstimateGain1() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    // The coming month: the one after the current date's.
    const int nMonth = pWorld ? pWorld->GetCurrentDate().m_nMonth % 12 + 1 : 1;
    return ComputeGain1(this, nMonth, m_nPerson);
}

int CAreaData::EstimateGain2() const
{
    return ComputeGain2(this, m_nPerson);
}

int CAreaData::ComputeCityPostValue() const
{
    const CCityData* const pCity = GetCity();
    int nPersonId = pCity ? pCity->GetFirstPostHolder() : 0;
    return EvaluateCityPost(this, nPersonId);
}

int CAreaData::GetFixedWord(int nIndex) const
{
    return nIndex >= 0 && nIndex < 4 ? m_fixedWords[static_cast<std::size_t>(nIndex)] : 0;
}

void CAreaData::SetFixedWord(int nIndex, int nValue)
{
    if (nIndex >= 0 && nIndex < 4) m_fixedWords[static_cast<std::size_t>(nIndex)] = static_cast<std::uint16_t>(nValue);
}

int CAreaData::GetMonthlyValue(int nIndex) const
{
    return nIndex >= 0 && nIndex < 4 ? m_monthlyValues[static_cast<std::size_t>(nIndex)] : 0;
}

void CAreaData::SetMonthlyValue(int nIndex, int nValue)
{
    if (nIndex >= 0 && nIndex < 4) {
        m_monthlyValues[static_cast<std::size_t>(nIndex)] = static_cast<std::uint16_t>(nValue);
    }
}

int CAreaData::GetNeighbour(int nSlot) const
{
    return nSlot >= 0 && nSlot < kNeighbourCount ? m_neighbours[static_cast<std::size_t>(nSlot)] : 0;
}

void CAreaData::SetNeighbour(int nSlot, int nAreaId)
{
    if (nSlot >= 0 && nSlot < kNeighbourCount) {
        m_neighbours[static_cast<std::size_t>(nSlot)] = ClampTo<std::uint16_t>(nAreaId, 0, 0xFFFF);
    }
}

int CAreaData::GetNeighborAreas(qlib::ptr_list<CAreaData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    for (const std::uint16_t nNeighbour : m_neighbours) {
        if (nNeighbour == 0) continue;
        CAreaData* const pArea = pRoot->GetArea(nNeighbour);
        if (IsValidRecord(pArea)) list.AppendToSharedList(pArea);
    }
    return static_cast<int>(list.Size());
}

int CAreaData::GetConnectedNeighbors(qlib::ptr_list<CAreaData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nSelf = GetId();
    for (int nSlot = 0; nSlot < kNeighbourCount; ++nSlot) {
        if ((m_nNeighbourMask & (1 << nSlot)) == 0) continue;
        CAreaData* const pArea = pRoot->GetArea(m_neighbours[static_cast<std::size_t>(nSlot)]);
        if (!IsValidRecord(pArea)) continue;
        // The connection must be drawn both ways: the first slot of the
        // neighbour that names this area decides.
        for (int nBack = 0; nBack < kNeighbourCount; ++nBack) {
            if (pArea->GetNeighbour(nBack) != nSelf) continue;
            if ((pArea->GetNeighbourMask() & (1 << nBack)) != 0) list.AppendToSharedList(pArea);
            break;
        }
    }
    return static_cast<int>(list.Size());
}

namespace {

// Calls visit(hex) for every hex whose area is nAreaId, in ascending hex ids,
// until visit answers false. Areas 1..500 are walked through the area-hex
// iterator; the record outside the pool and area record 0 (both id 0) count
// the hexes of area 0, which only a walk of the whole pool finds.
template <class TVisit> void VisitHexesOfArea(const CGorvData& root, int nAreaId, TVisit&& visit)
{
    if (CAreaHexIndex::IsIndexedArea(nAreaId)) {
        for (const CHexData* const pHex : CAreaHexIterator::RangeOfKey(nAreaId)) {
            if (!visit(*pHex)) return;
        }
        return;
    }
    for (int nHex = 0; nHex <= record_ids::kMaxHex; ++nHex) {
        const CHexData* const pHex = root.GetHex(nHex);
        if (pHex->GetAreaId() == nAreaId && !visit(*pHex)) return;
    }
}

} // namespace

int CAreaData::CountPassableHexes() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    int nCount = 0;
    VisitHexesOfArea(*pRoot, GetId(), [&](const CHexData& hex) {
        const CTerrainData* const pTerrain = hex.GetTerrain();
        if (pTerrain && pTerrain->GetMoveCost() != 0) ++nCount;
        return true;
    });
    return nCount;
}

int CAreaData::CountOwnHexes() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nForce = GetForceId();
    int nCount = 0;
    VisitHexesOfArea(*pRoot, GetId(), [&](const CHexData& hex) {
        if (hex.GetForceId() == nForce) ++nCount;
        return true;
    });
    return nCount;
}

bool CAreaData::HasFlaggedArmyUnit() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    bool bFlagged = false;
    VisitHexesOfArea(*pRoot, GetId(), [&](const CHexData& hex) {
        if (!IsHexOccupiedByArmyUnit(&hex)) return true;
        const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(hex.GetArmyUnitIndex());
        bFlagged = IsValidRecord(pUnit) && IsArmyUnitFlagged(pUnit);
        return !bFlagged;
    });
    return bFlagged;
}

void CAreaData::CreateVisual()
{
    if (GetId() == 0 || m_pVisual) return;
    if (!IsValidRecord(GetCity()) || IsCityHexArea() || IsHexTerrain17()) return;
    if (IUnitManager* const pManager = GetUnitManager()) m_pVisual = pManager->CreateAreaVisual(*this);
}

void CAreaData::ReleaseVisual()
{
    if (!m_pVisual) return;
    if (IUnitManager* const pManager = GetUnitManager()) pManager->ReleaseVisual(m_pVisual);
    m_pVisual = nullptr;
}

// Terrains.

int CTerrainData::GetId() const
{
    return PoolPositionOf(this);
}

bool CTerrainData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);    // 5
    stream.SerializeArray(m_szReading); // 17
    stream.Serialize(m_nMoveCost);      // u16
    stream.Serialize(m_nFlags);         // u8
    stream.SerializeArray(m_values);    // 9 x u16
    stream.SerializeArray(m_bytes);     // 3 x u8
    return IsStreamClean(stream);
}

int CTerrainData::GetValue(int nIndex) const
{
    return nIndex >= 0 && nIndex < 9 ? m_values[static_cast<std::size_t>(nIndex)] : 0;
}

void CTerrainData::SetTacticsAptitude(int nKind, int nPercent)
{
    if (nKind < 0 || nKind >= 9) return;
    m_values[static_cast<std::size_t>(nKind)] = static_cast<std::uint16_t>(nPercent);
}

// Map objects.

bool CObjectData::IsValid() const
{
    return GetId() != 0 && m_nHex < record_ids::kNoHex && m_nFacilityId != 0;
}

int CObjectData::GetId() const
{
    return PoolPositionOf(this);
}

void CObjectData::Reset()
{
    m_nHex = record_ids::kNoHex;
    m_nFacilityId = 0;
    m_nForceId = 0;
    m_nDurability = 0;
    m_nByteB = 0;
    m_nByteC = 0;
    m_pVisual = nullptr;
}

bool CObjectData::SerializeState(ArchiveStream& stream)
{
    stream.Serialize(m_nHex);        // u16
    stream.Serialize(m_nFacilityId); // u8
    stream.Serialize(m_nForceId);    // u8
    stream.Serialize(m_nDurability); // u16
    if (!stream.IsScenario()) {
        stream.Serialize(m_nByteB); // u8
        stream.Serialize(m_nByteC); // u8
    }
    return IsStreamClean(stream);
}

void CObjectData::SetHexId(int nHexId)
{
    m_nHex = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

void CObjectData::SetFacilityId(int nId)
{
    m_nFacilityId = ClampTo<std::uint8_t>(nId, 0, 255);
}

CHexData* CObjectData::GetHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(m_nHex < record_ids::kNoHex ? m_nHex : 0) : nullptr;
}

CFacilityData* CObjectData::GetFacility() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetFacility(m_nFacilityId) : nullptr;
}

std::string_view CObjectData::GetFacilityName() const
{
    const CFacilityData* const pFacility = GetFacility();
    return IsValidRecord(pFacility) ? pFacility->GetName() : std::string_view();
}

void CObjectData::SetDurability(int nValue)
{
    m_nDurability = ClampTo<std::uint16_t>(nValue, 0, kMaxDurability);
}

bool CObjectData::IsCityObject() const
{
    const int nId = GetId();
    return nId >= 1 && nId <= record_ids::kMaxCity;
}

bool CObjectData::IsGateObject() const
{
    const int nId = GetId();
    return nId >= record_ids::kFirstGateFootholdId && nId <= record_ids::kMaxFootholdId;
}

void CObjectData::CreateVisual()
{
    // Only an object standing on the map is shown.
    if (m_pVisual || !IsValid()) return;
    if (IUnitManager* const pManager = GetUnitManager()) m_pVisual = pManager->CreateObjectVisual(*this);
}

void CObjectData::ReleaseVisual()
{
    if (!m_pVisual) return;
    if (IUnitManager* const pManager = GetUnitManager()) pManager->ReleaseVisual(m_pVisual);
    m_pVisual = nullptr;
}

// Facilities.

int CFacilityData::GetId() const
{
    return PoolPositionOf(this);
}

bool CFacilityData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);    // 9
    stream.SerializeArray(m_szReading); // 17
    stream.Serialize(m_nKind);          // u8
    stream.Serialize(m_nWordA);         // u16
    stream.Serialize(m_nWordB);         // u16
    stream.Serialize(m_nByteA);         // u8
    stream.Serialize(m_nByteB);         // u8
    stream.Serialize(m_nSpacing);       // u8
    for (auto& row : m_table) stream.SerializeArray(row); // 2 x 3 x u8, row by row
    stream.Serialize(m_nByteC);         // u8
    stream.Serialize(m_nByteD);         // u8
    stream.Serialize(m_nByteE);         // u8
    stream.Serialize(m_nFootholdKindMask); // u32
    stream.Serialize(m_nByteF);            // u8
    stream.Serialize(m_nByteG);            // u8
    return IsStreamClean(stream);
}

bool CFacilityData::HasTableEntry(int nValue) const
{
    return nValue == m_table[0][0] || nValue == m_table[1][0];
}

// Neighbour interpolation.

int CNeighborInterpData::GetId() const
{
    return PoolPositionOf(this);
}

bool CNeighborInterpData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_hexes); // 7 x u16
    return IsStreamClean(stream);
}

int CNeighborInterpData::GetPathHex(int nIndex) const
{
    return nIndex >= 0 && nIndex < kPathHexCount ? m_hexes[static_cast<std::size_t>(2 + nIndex)] : record_ids::kNoHex;
}
