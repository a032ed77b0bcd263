#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>

namespace {

template <class T> T ClampTo(int nValue, int nLow, int nHigh)
{
    return static_cast<T>(std::clamp(nValue, nLow, nHigh));
}

} // namespace

// Footholds.

CDistrictData* CFootholdData::GetDistrict() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetDistrict(GetDistrictId()) : nullptr;
}

void CFootholdData::SetDistrictId(int nDistrictId)
{
    m_nDistrictId = ClampTo<std::uint8_t>(nDistrictId, 0, record_ids::kMaxDistrict);
}

void CFootholdData::Reset()
{
    m_szName = {};
    m_nFootholdId = 0;
    m_nDistrictId = 0;
}

void CFootholdData::SetFootholdId(int nId)
{
    m_nFootholdId = ClampTo<std::uint16_t>(nId, 0, record_ids::kMaxFootholdId);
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

CAreaData* CFootholdData::GetArea() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CHexData* const pHex = GetHex();
    if (!pRoot || !pHex) return nullptr;
    return pRoot->GetArea(pHex->GetAreaId());
}

CCityData* CFootholdData::GetCity() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CAreaData* const pArea = GetArea();
    return pRoot->GetCity(IsValidRecord(pArea) ? pArea->GetCityId() : 0);
}

int CCityData::GetId() const
{
    return PoolPositionOf(this);
}

int CCityData::GetForceId() const
{
    const CDistrictData* const pDistrict = GetDistrict();
    if (!pDistrict || pDistrict->GetId() == 0) return 0;
    if (pDistrict->GetForceId() == 0 || pDistrict->GetKind() == 0) return 0;
    return pDistrict->GetForceId();
}

int CGateData::GetId() const
{
    return PoolPositionOf(this);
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

// Districts, states and regions.

bool CDistrictData::IsValid() const
{
    return GetId() != 0 && m_nForceId != 0 && m_nKind != 0 && m_nHead != 0;
}

int CDistrictData::GetId() const
{
    return PoolPositionOf(this);
}

void CDistrictData::Reset()
{
    m_nForceId = 0;
    m_nKind = 0;
    m_nHead = 0;
}

void CDistrictData::SetForceId(int nForceId)
{
    m_nForceId = ClampTo<std::uint8_t>(nForceId, 0, record_ids::kMaxForce);
}

void CDistrictData::SetKind(int nKind)
{
    m_nKind = ClampTo<std::uint8_t>(nKind, 0, 255);
}

void CDistrictData::SetHead(int nPersonId)
{
    m_nHead = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

int CStateData::GetId() const
{
    return PoolPositionOf(this);
}

int CRegionData::GetId() const
{
    return PoolPositionOf(this);
}

// Hexes and areas.

int CHexData::GetId() const
{
    return PoolPositionOf(this);
}

void CHexData::Reset()
{
    m_nTerrainId = 0;
    m_nAreaId = 0;
    m_nForceId = 0;
}

void CHexData::SetTerrainId(int nId)
{
    m_nTerrainId = ClampTo<std::uint8_t>(nId, 0, record_ids::kMaxTerrain);
}

void CHexData::SetAreaId(int nId)
{
    m_nAreaId = ClampTo<std::uint16_t>(nId, 0, record_ids::kMaxArea);
}

void CHexData::SetForceId(int nForceId)
{
    m_nForceId = ClampTo<std::uint8_t>(nForceId, 0, record_ids::kMaxForce);
}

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
    m_nHomeCity = 0;
    m_nCityId = 0;
    m_nCentreHex = record_ids::kNoHex;
}

void CAreaData::SetHomeCity(int nCityId)
{
    m_nHomeCity = ClampTo<std::uint8_t>(nCityId, 0, 255);
}

void CAreaData::SetCityId(int nCityId)
{
    m_nCityId = ClampTo<std::uint8_t>(nCityId, 0, record_ids::kMaxCity);
}

void CAreaData::SetCentreHex(int nHexId)
{
    m_nCentreHex = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

int CAreaData::GetForceId() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CHexData* const pHex = pRoot ? pRoot->GetHex(m_nCentreHex) : nullptr;
    return pHex ? pHex->GetForceId() : 0;
}

// Terrains, map objects, facilities and neighbour interpolation.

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
}

void CObjectData::SetHexId(int nHexId)
{
    m_nHex = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

void CObjectData::SetFacilityId(int nId)
{
    m_nFacilityId = ClampTo<std::uint8_t>(nId, 0, 255);
}

int CFacilityData::GetId() const
{
    return PoolPositionOf(this);
}

int CNeighborInterpData::GetId() const
{
    return PoolPositionOf(this);
}

// Army units.

int CArmyUnitData::GetId() const
{
    return PoolPositionOf(this);
}

void CArmyUnitData::Reset()
{
    m_nUnitState = 0;
    m_nLeader = 0;
    m_nHex = 0;
}

void CArmyUnitData::SetUnitState(int nState)
{
    m_nUnitState = ClampTo<std::uint8_t>(nState, 0, 255);
}

void CArmyUnitData::SetLeader(int nPersonId)
{
    m_nLeader = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

void CArmyUnitData::SetHexId(int nHexId)
{
    m_nHex = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

CHexData* CArmyUnitData::GetHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(m_nHex) : nullptr;
}

// Troops, caution entries and campaigns.

int CTroopsData::GetId() const
{
    return PoolPositionOf(this);
}

int CCautionTroopsData::GetId() const
{
    return PoolPositionOf(this);
}

int CCautionArmyUnitData::GetId() const
{
    return PoolPositionOf(this);
}

int CCampaignData::GetId() const
{
    return PoolPositionOf(this);
}
