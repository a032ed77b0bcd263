#include "game/data/records/FootholdData.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/forces/CityEconomy.h"
#include "game/rules/forces/FootholdUpkeep.h"
#include "game/rules/map/MapRules.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>

namespace {

template <class T> T ClampTo(int nValue, int nLow, int nHigh)
{
    return static_cast<T>(std::clamp(nValue, nLow, nHigh));
}

// A (column, row) step on the map.
struct SHexOffset {
    int m_nColumn;
    int m_nRow;
};

// The rings around a foothold's cover, by column parity (even columns sit
// half a hex lower than odd ones). A city covers its hex and the six around
// it, so its ring is the twelve hexes at distance 2; a gate's is the six
// around its hex.
constexpr SHexOffset kCityRingEven[] = {{0, -2}, {1, -1}, {2, -1}, {2, 0},  {2, 1},   {1, 2},
                                        {0, 2},  {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -1}};
constexpr SHexOffset kCityRingOdd[] = {{0, -2}, {1, -2}, {2, -1}, {2, 0},  {2, 1},   {1, 1},
                                       {0, 2},  {-1, 1}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -2}};
constexpr SHexOffset kGateRingEven[] = {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
constexpr SHexOffset kGateRingOdd[] = {{0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}};

template <std::size_t N>
int CollectRing(const CHexData* pCentre, const SHexOffset (&offsets)[N], qlib::ptr_list<CHexData*>& list)
{
    const CGorvData* const pRoot = GetGorvData();
    const int nCentre = pCentre->GetId();
    const int nColumn = nCentre % kMapColumns;
    const int nRow = nCentre / kMapColumns;
    for (const SHexOffset& offset : offsets) {
        const int nX = nColumn + offset.m_nColumn;
        const int nY = nRow + offset.m_nRow;
        if (nX < 0 || nX >= kMapColumns || nY < 0 || nY >= kMapRows) continue;
        CHexData* const pHex = pRoot->GetHex(nY * kMapColumns + nX);
        if (IsValidRecord(pHex)) list.AppendToSharedList(pHex);
    }
    return static_cast<int>(list.Size());
}

bool ListHolds(const qlib::ptr_list<CHexData*>& list, const CHexData* pHex)
{
    for (CHexData* const pEntry : list) {
        if (pEntry == pHex) return true;
    }
    return false;
}

void AppendCityOnce(qlib::ptr_list<CFootholdData*>& list, CFootholdData* pFoothold)
{
    for (CFootholdData* const pEntry : list) {
        if (pEntry == pFoothold) return;
    }
    list.AppendToSharedList(pFoothold);
}

bool IsCityId(int nFootholdId)
{
    return nFootholdId >= 1 && nFootholdId <= record_ids::kMaxCity;
}

} // namespace

// Footholds.

CFootholdData::CFootholdData()
{
    ClearMonthlySpending();
    // The lists take their handles as members; the reset of the derived
    // class (the most derived one runs last) brings the fields to defaults.
    CFootholdData::Reset();
}

CFootholdData::~CFootholdData() = default;

void CFootholdData::Reset()
{
    m_nFootholdNumber = 0;
    m_szName = {};
    m_szReading = {};
    m_nGovernor = 0;
    m_nDistrictId = 0;
    m_nGold = 0;
    m_nFood = 0;
    m_nSoldiers = 0;
    m_nWounded = 0;
    m_nMorale = kResetMorale;
    m_nMaxDurability = kResetMaxDurability;
    m_nTacticsId = 0;
    m_status = {};
    m_nTacticsWait = 0;
    m_nFootholdId = 0;
    m_nGoldSpent = 0;
    m_nFoodSpent = 0;
    m_neighbours = {};
    m_nStatusTargetKind = kNoStatusTarget;
    m_nStatusTargetIndex = 0;
    m_nDamageLevel = 0;
    m_hexes.ClearSharedList();
    m_nAiSoldierTarget = 0;
    // AI values A and B survive a reset; C to E do not.
    m_aiValues[2] = m_aiValues[3] = m_aiValues[4] = 0;
    m_pAiTarget = nullptr;
    m_pAiReference = nullptr;
}

bool CFootholdData::SerializeState(ArchiveStream& stream)
{
    stream.Serialize(m_nGovernor);          // u16
    stream.Serialize(m_nDistrictId);        // u8
    stream.Serialize(m_nGold);              // i32
    stream.Serialize(m_nFood);              // i32
    stream.Serialize(m_nSoldiers);          // i32
    stream.Serialize(m_nMorale);            // u8
    stream.Serialize(m_nMaxDurability);     // u16
    stream.Serialize(m_nTacticsId);         // u8
    if (!stream.IsScenario()) {
        stream.Serialize(m_nWounded);           // i32
        stream.SerializeArray(m_status);        // 3 x u8
        stream.Serialize(m_nTacticsWait);       // u16
        stream.Serialize(m_nFootholdId);        // u16
        stream.Serialize(m_nGoldSpent);         // i32
        stream.Serialize(m_nFoodSpent);         // i32
        stream.Serialize(m_nStatusTargetKind);  // u8
        stream.Serialize(m_nStatusTargetIndex); // u16
        if (stream.GetVersion() >= kVersionFootholdDamageLevel) {
            stream.Serialize(m_nDamageLevel);
        }
    }
    return IsStreamClean(stream);
}

bool CFootholdData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);     // 7
    stream.SerializeArray(m_szReading);  // 19
    stream.SerializeArray(m_neighbours); // 10 x u8
    stream.Serialize(m_nFootholdNumber); // u8
    return IsStreamClean(stream);
}

void CFootholdData::RepairCommon()
{
    SetSoldiers(m_nSoldiers);
    SetLimitedValue(m_nMorale);
    if (HasValidObject()) SetMapObjectValue(GetObjectParam());
}

void CFootholdData::AfterLoad()
{
    if (!IsValid()) return;
    RepairCommon();
}

int CFootholdData::GetDurabilityCap() const
{
    return ComputeCaps(this).m_nDurability;
}

int CFootholdData::GetGoldCap() const
{
    return ComputeCaps(this).m_nGold;
}

int CFootholdData::GetFoodCap() const
{
    return ComputeCaps(this).m_nFood;
}

int CFootholdData::GetSoldierCap() const
{
    return ComputeCaps(this).m_nSoldiers;
}

bool CFootholdData::IsEnemyNear() const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const int nRings = GetDataType() == DataTypeCode::City ? 2 : 1;
    const int nCentre = GetHexId();
    // The inner list is kept as the rule has it; the outer one (a ring
    // further) is what decides.
    qlib::ptr_list<CHexData*> inner;
    qlib::ptr_list<CHexData*> outer;
    CollectHexesInRange(nCentre, nRings, inner);
    CollectHexesInRange(nCentre, nRings + 1, outer);
    const CForceData* const pForce = GetForce();
    bool bNear = false;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!pUnit) continue;
        const CForceData* const pUnitForce = pRoot->GetForce(GetArmyUnitForceId(pUnit));
        if (pForce && pUnitForce && pForce->IsFriendlyTo(*pUnitForce)) continue;
        const CHexData* const pHex = pRoot->GetHex(pUnit->GetHexId());
        if (ListHolds(inner, pHex) || ListHolds(outer, pHex)) {
            bNear = true;
            break;
        }
    }
    return bNear;
}

int CFootholdData::GetSurroundingHexes(qlib::ptr_list<CHexData*>& list) const
{
    list.ClearSharedList();
    // Every hex is valid, hex 0 included, so a foothold without a map object
    // would get the ring around the map's corner: its hex id is tested first.
    if (GetHexId() > record_ids::kMaxHex) return 0;
    const CHexData* const pHex = GetHex();
    if (!IsValidRecord(pHex)) return 0;
    const int nColumn = pHex->GetId() % kMapColumns;
    return nColumn % 2 == 0 ? CollectRing(pHex, kGateRingEven, list) : CollectRing(pHex, kGateRingOdd, list);
}

CDistrictData* CFootholdData::GetDistrict() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetDistrict(GetDistrictId()) : nullptr;
}

void CFootholdData::SetDistrictId(int nDistrictId)
{
    m_nDistrictId = ClampTo<std::uint8_t>(nDistrictId, 0, record_ids::kMaxDistrict);
}

int CFootholdData::SetGold(int nGold)
{
    const int nCap = GetGoldCap();
    m_nGold = std::clamp(nGold, 0, std::max(nCap, 0));
    return nCap;
}

int CFootholdData::SetFood(int nFood)
{
    const int nCap = GetFoodCap();
    m_nFood = std::clamp(nFood, 0, std::max(nCap, 0));
    return nCap;
}

void CFootholdData::SetFootholdId(int nId)
{
    m_nFootholdId = ClampTo<std::uint16_t>(nId, 0, record_ids::kMaxFootholdId);
}

void CFootholdData::SetGovernorId(int nPersonId)
{
    m_nGovernor = ClampTo<std::uint16_t>(nPersonId, 0, 0xFFFF);
}

CPersonData* CFootholdData::GetGovernor() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    CPersonData* const pPerson = pRoot->FindPerson(m_nGovernor);
    return pPerson ? pPerson : pRoot->GetPersonAt(0);
}

CArmyUnitData* CFootholdData::GetGovernorArmyUnit() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CPersonData* const pGovernor = pRoot->FindPerson(m_nGovernor);
    CArmyUnitData* const pUnit = pGovernor ? pGovernor->GetArmyUnit(true) : nullptr;
    return pUnit ? pUnit : pRoot->GetArmyUnit(0);
}

void CFootholdData::SetSoldiers(int nSoldiers)
{
    m_nSoldiers = std::clamp(nSoldiers, 0, std::max(GetSoldierCap(), 0));
}

void CFootholdData::SetLimitedValue(int nMorale)
{
    const auto nLimit = static_cast<int>(std::min(GetForceLimit(), 255U));
    m_nMorale = ClampTo<std::uint8_t>(nMorale, 0, nLimit);
}

void CFootholdData::AddMorale(int nDelta)
{
    SetLimitedValue(m_nMorale + nDelta);
}

void CFootholdData::SetMaxDurability(int nValue)
{
    m_nMaxDurability = ClampTo<std::uint16_t>(nValue, 0, 0xFFFF);
}

int CFootholdData::GetStatus(int nSlot) const
{
    return nSlot >= 0 && nSlot < kStatusCount ? m_status[static_cast<std::size_t>(nSlot)] : 0;
}

void CFootholdData::SetStatus(int nSlot, int nValue)
{
    if (nSlot >= 0 && nSlot < kStatusCount) {
        m_status[static_cast<std::size_t>(nSlot)] = ClampTo<std::uint8_t>(nValue, 0, kMaxStatusValue);
    }
}

void CFootholdData::AddToStatus(int nSlot, int nDelta)
{
    if (nSlot >= 0 && nSlot < kStatusCount) SetStatus(nSlot, m_status[static_cast<std::size_t>(nSlot)] + nDelta);
}

void CFootholdData::AddToTacticsWait(int nDelta)
{
    m_nTacticsWait = ClampTo<std::uint16_t>(m_nTacticsWait + nDelta, 0, kMaxStatusValue);
}

void CFootholdData::SetStatusTarget(int nKind, int nIndex)
{
    m_nStatusTargetKind = ClampTo<std::uint8_t>(nKind, 0, 255);
    m_nStatusTargetIndex = ClampTo<std::uint16_t>(nIndex, 0, 0xFFFF);
}

void CFootholdData::SetDamageLevel(int nLevel)
{
    m_nDamageLevel = ClampTo<std::uint8_t>(nLevel, 0, 3);
}

int CFootholdData::GetNeighbour(int nSlot) const
{
    return nSlot >= 0 && nSlot < kNeighbourCount ? m_neighbours[static_cast<std::size_t>(nSlot)] : 0;
}

void CFootholdData::SetNeighbour(int nSlot, int nFootholdId)
{
    if (nSlot >= 0 && nSlot < kNeighbourCount) {
        m_neighbours[static_cast<std::size_t>(nSlot)] = ClampTo<std::uint8_t>(nFootholdId, 0, 255);
    }
}

bool CFootholdData::HasNeighbourFoothold(int nId) const
{
    return std::find(m_neighbours.begin(), m_neighbours.end(), nId) != m_neighbours.end();
}

int CFootholdData::GetNeighborFootholds(qlib::ptr_list<CFootholdData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    for (const std::uint8_t nNeighbour : m_neighbours) {
        if (nNeighbour == 0) continue;
        CFootholdData* const pFoothold = pRoot->FindFoothold(nNeighbour);
        if (IsValidRecord(pFoothold) && pFoothold != this) list.AppendToSharedList(pFoothold);
    }
    return static_cast<int>(list.Size());
}

int CFootholdData::GetReachableFootholds(qlib::ptr_list<CFootholdData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nSelf = m_nFootholdId;
    // Walks the neighbours of pFrom; cities are taken, gates are crossed
    // while nDepth allows (up to two gates deep).
    const auto walk = [&](const CFootholdData* pFrom, int nDepth, const auto& self) -> void {
        for (int nSlot = 0; nSlot < kNeighbourCount; ++nSlot) {
            const int nId = pFrom->GetNeighbour(nSlot);
            if (nId == 0 || nId == nSelf) continue;
            CFootholdData* const pNext = pRoot->FindFoothold(nId);
            if (!IsValidRecord(pNext)) continue;
            if (IsCityId(nId)) {
                AppendCityOnce(list, pNext);
            } else if (nDepth < 2) {
                self(pNext, nDepth + 1, self);
            }
        }
    };
    walk(this, 0, walk);
    return static_cast<int>(list.Size());
}

bool CFootholdData::CanReachCity(int nCityId) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const CCityData* const pCity = pRoot->GetCity(nCityId);
    qlib::ptr_list<CFootholdData*> cities;
    GetReachableFootholds(cities);
    for (const CFootholdData* const pEntry : cities) {
        if (pEntry == pCity) return true;
    }
    return false;
}

CObjectData* CFootholdData::GetObject() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetObject(m_nFootholdId) : nullptr;
}

bool CFootholdData::HasValidObject() const
{
    return IsValidRecord(GetObject());
}

int CFootholdData::GetHexId() const
{
    const CObjectData* const pObject = GetObject();
    return IsValidRecord(pObject) ? pObject->GetHexId() : record_ids::kNoHex;
}

CHexData* CFootholdData::GetHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CObjectData* const pObject = GetObject();
    return pRoot->GetHex(IsValidRecord(pObject) ? pObject->GetHexId() : 0);
}

int CFootholdData::GetObjectParam() const
{
    const CObjectData* const pObject = GetObject();
    return IsValidRecord(pObject) ? pObject->GetDurability() : kDefaultObjectDurability;
}

void CFootholdData::SetMapObjectValue(int nValue)
{
    CObjectData* const pObject = GetObject();
    if (!IsValidRecord(pObject)) return;
    const int nCap = std::clamp(GetDurabilityCap(), 0, CObjectData::kMaxDurability);
    pObject->SetDurability(std::clamp(nValue, 0, nCap));
}

void CFootholdData::AddMapObjectValue(int nDelta)
{
    const CObjectData* const pObject = GetObject();
    if (IsValidRecord(pObject)) SetMapObjectValue(pObject->GetDurability() + nDelta);
}

CAreaData* CFootholdData::GetArea() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CHexData* const pHex = GetHex();
    if (!pRoot || !pHex) return nullptr;
    return pRoot->GetArea(pHex->GetAreaId());
}

int CFootholdData::GetAreaId() const
{
    const CAreaData* const pArea = GetArea();
    return pArea ? pArea->GetId() : 0;
}

CCityData* CFootholdData::GetCity() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CAreaData* const pArea = GetArea();
    return pRoot->GetCity(IsValidRecord(pArea) ? pArea->GetCityId() : 0);
}

CForceData* CFootholdData::GetForce() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetForce(GetForceId()) : nullptr;
}

unsigned CFootholdData::GetForceLimit() const
{
    return ComputeForceLimit(GetForce());
}

bool CFootholdData::IsPlayerFoothold() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const CForceData* const pPlayer = pRoot->GetForce(pRoot->GetWorldState()->GetPlayerForceId());
    return IsValidRecord(pPlayer) && pPlayer == GetForce();
}

bool CFootholdData::IsInPlayerRulerDistrict() const
{
    const CDistrictData* const pDistrict = GetDistrict();
    return IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict();
}

int CFootholdData::CountPersons() const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    int nCount = 0;
    for (const CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (pPerson && pPerson->IsInFoothold() && pPerson->GetLocationCode() == m_nFootholdId &&
            pPerson->MatchesStatusFilter(0)) {
            ++nCount;
        }
    }
    return nCount;
}

int CFootholdData::CollectCaptives(qlib::ptr_list<CPersonData*>& list) const
{
    list.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (pPerson && pPerson->GetStatus() == kCaptiveStatus && pPerson->GetLocationCode() == m_nFootholdId) {
            list.AppendToSharedList(pPerson);
        }
    }
    return static_cast<int>(list.Size());
}

void CFootholdData::ComputeTurnValues(int nArgument, int (&pair)[2])
{
    ComputeTurnValuePairRule(this, nArgument != 0, true, pair);
}

void CFootholdData::ComputeNextMonthValues(int /*nArgument*/, int (&values)[3])
{
    const CGorvData* const pRoot = GetGorvData();
    const int nMonth = pRoot ? pRoot->GetWorldState()->GetCurrentDate().m_nMonth % 12 + 1 : 1;
    SMonthlyAmounts amounts;
    RunMonthlyRule(this, nMonth, true, true, amounts);
    values[0] = amounts.m_nGold;
    values[1] = amounts.m_nFood;
    values[2] = amounts.m_nSoldiers;
}

std::uint32_t CFootholdData::GetAiValue(int nIndex) const
{
    return nIndex >= 0 && nIndex < 5 ? m_aiValues[static_cast<std::size_t>(nIndex)] : 0;
}

void CFootholdData::SetAiValue(int nIndex, std::uint32_t nValue)
{
    if (nIndex >= 0 && nIndex < 5) m_aiValues[static_cast<std::size_t>(nIndex)] = nValue;
}

// Cities.

CCityData::CCityData()
{
    CCityData::Reset();
}

int CCityData::GetId() const
{
    return PoolPositionOf(this);
}

void CCityData::SetStateId(int nStateId)
{
    m_nStateId = static_cast<std::uint8_t>(std::clamp(nStateId, 0, record_ids::kMaxState));
}

void CCityData::Reset()
{
    CFootholdData::Reset();
    m_nCitySize = 0;
    m_cityValues = {};
    m_nExchangeRate = kResetExchangeRate;
    m_nCityFlags = 0;
    m_nFirstPost = 0;
    m_nSecondPost = 0;
    m_nStateId = 0;
    m_nFirstPostCounter = 0;
    m_nGoldIncome = 0;
    m_nFoodIncome = 0;
    m_nSoldierGain = 0;
    m_monthlyValues = {};
    m_nSpare = 0;
}

bool CCityData::SerializeState(ArchiveStream& stream)
{
    CFootholdData::SerializeState(stream);
    stream.Serialize(m_nCitySize);     // u8
    stream.Serialize(m_nExchangeRate); // u8
    stream.Serialize(m_nCityFlags);    // u8
    if (!stream.IsScenario()) {
        stream.Serialize(m_nFirstPost);        // u16
        stream.Serialize(m_nSecondPost);       // u16
        stream.Serialize(m_nFirstPostCounter); // u8
        if (stream.GetVersion() < kVersionCityByteDropped) {
            std::uint8_t nObsolete = 0;
            stream.Serialize(nObsolete);
        }
        stream.Serialize(m_nGoldIncome);         // i32
        stream.Serialize(m_nFoodIncome);         // i32
        stream.Serialize(m_nSoldierGain);        // i32
        stream.SerializeArray(m_monthlyValues);  // 31 x i32
    }
    return IsStreamClean(stream);
}

bool CCityData::SerializeFixed(ArchiveStream& stream)
{
    CFootholdData::SerializeFixed(stream);
    stream.SerializeArray(m_cityValues); // 3 x i32
    stream.Serialize(m_nStateId);        // u8
    if (stream.IsReading()) SetFootholdId(GetFootholdNumber());
    return IsStreamClean(stream);
}

void CCityData::AfterLoad()
{
    if (!IsValid()) return;
    SetGold(m_nGold);
    SetFood(m_nFood);
    RepairCommon();
}

int CCityData::GetSurroundingHexes(qlib::ptr_list<CHexData*>& list) const
{
    list.ClearSharedList();
    // Every hex is valid, hex 0 included, so a foothold without a map object
    // would get the ring around the map's corner: its hex id is tested first.
    if (GetHexId() > record_ids::kMaxHex) return 0;
    const CHexData* const pHex = GetHex();
    if (!IsValidRecord(pHex)) return 0;
    const int nColumn = pHex->GetId() % kMapColumns;
    return nColumn % 2 == 0 ? CollectRing(pHex, kCityRingEven, list) : CollectRing(pHex, kCityRingOdd, list);
}

int CCityData::GetForceId() const
{
    const CDistrictData* const pDistrict = GetDistrict();
    if (!pDistrict || pDistrict->GetId() == 0) return 0;
    if (pDistrict->GetForceId() == 0 || pDistrict->GetKind() == 0) return 0;
    return pDistrict->GetForceId();
}

void CCityData::SetCitySize(int nSize)
{
    m_nCitySize = ClampTo<std::uint8_t>(nSize, 0, 4);
}

int CCityData::GetCityValue(int nIndex) const
{
    return nIndex >= 0 && nIndex < 3 ? m_cityValues[static_cast<std::size_t>(nIndex)] : 0;
}

int CCityData::GetMonthlyValue(int nIndex) const
{
    return nIndex >= 0 && nIndex < kMonthlyValueCount ? m_monthlyValues[static_cast<std::size_t>(nIndex)] : 0;
}

void CCityData::SetMonthlyValue(int nIndex, int nValue)
{
    if (nIndex >= 0 && nIndex < kMonthlyValueCount) m_monthlyValues[static_cast<std::size_t>(nIndex)] = nValue;
}

void CCityData::ClearMonthlyIncome()
{
    m_nGoldIncome = 0;
    m_nFoodIncome = 0;
    m_nSoldierGain = 0;
    m_monthlyValues = {};
}

int CCityData::CountAreas() const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nSelf = GetId();
    int nCount = 0;
    for (const CAreaData* const pArea : pRoot->GetAreaList()) {
        if (pArea && pArea->GetCityId() == nSelf) ++nCount;
    }
    return nCount;
}

int CCityData::GetGates(qlib::ptr_list<CFootholdData*>& list) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return static_cast<int>(list.Size());
    for (CGateData* const pGate : pRoot->GetGateList()) {
        if (pGate && pGate->GetCity() == this) list.AppendToSharedList(pGate);
    }
    return static_cast<int>(list.Size());
}

void CCityData::CreateVisual()
{
    if (GetId() == 0 || m_pVisual) return;
    if (IUnitManager* const pManager = GetUnitManager()) m_pVisual = pManager->CreateCityVisual(*this);
}

void CCityData::ReleaseVisual()
{
    if (!m_pVisual) return;
    if (IUnitManager* const pManager = GetUnitManager()) pManager->ReleaseVisual(m_pVisual);
    m_pVisual = nullptr;
}

// Gates.

CGateData::CGateData() = default;

int CGateData::GetId() const
{
    return PoolPositionOf(this);
}

bool CGateData::SerializeFixed(ArchiveStream& stream)
{
    CFootholdData::SerializeFixed(stream);
    if (stream.IsReading()) SetFootholdId(GetFootholdNumber() + record_ids::kGateFootholdIdOffset);
    return IsStreamClean(stream);
}

void CGateData::AfterLoad()
{
    if (!IsValid()) return;
    RepairCommon();
}

int CGateData::GetForceId() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CAreaData* const pArea = GetArea();
    if (!pRoot || !IsValidRecord(pArea)) return 0;
    const CHexData* const pCentre = pRoot->GetHex(pArea->GetCentreHexId());
    return pCentre ? pCentre->GetForceId() : 0;
}

int CGateData::GetDistrictId() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const CForceData* const pForce = pRoot->GetForce(GetForceId());
    if (!IsValidRecord(pForce)) return 0;
    const CCityData* const pCity = GetCity();
    const CDistrictData* const pDistrict = pCity ? pCity->GetDistrict() : nullptr;
    if (!pDistrict || pForce->GetId() != pDistrict->GetForceId()) return 0;
    return pDistrict->GetId();
}

int CGateData::GetGold() const
{
    const CCityData* const pCity = GetCity();
    return pCity ? pCity->GetGold() : 0;
}

int CGateData::SetGold(int nGold)
{
    CCityData* const pCity = GetCity();
    return pCity ? pCity->SetGold(nGold) : 0;
}

int CGateData::GetFood() const
{
    const CCityData* const pCity = GetCity();
    return pCity ? pCity->GetFood() : 0;
}

int CGateData::SetFood(int nFood)
{
    CCityData* const pCity = GetCity();
    return pCity ? pCity->SetFood(nFood) : 0;
}

int CGateData::GetGoldCap() const
{
    const CCityData* const pCity = GetCity();
    return IsValidRecord(pCity) ? pCity->GetGoldCap() : 0;
}

int CGateData::GetFoodCap() const
{
    const CCityData* const pCity = GetCity();
    return IsValidRecord(pCity) ? pCity->GetFoodCap() : 0;
}

void CGateData::CreateVisual()
{
    if (GetId() == 0 || m_pVisual) return;
    if (IUnitManager* const pManager = GetUnitManager()) m_pVisual = pManager->CreateGateVisual(*this);
}

void CGateData::ReleaseVisual()
{
    if (!m_pVisual) return;
    if (IUnitManager* const pManager = GetUnitManager()) pManager->ReleaseVisual(m_pVisual);
    m_pVisual = nullptr;
}
