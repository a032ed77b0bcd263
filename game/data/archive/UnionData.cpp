#include "game/data/archive/UnionData.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"

namespace {

// The hex of the place a person's location code names; null when none.
CHexData* GetPersonPlaceHex(const CGorvData& root, const CPersonData& person)
{
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    person.GetLocation(type, nIndex);
    switch (type) {
    case ELocationType::City:
        return root.GetCity(nIndex)->GetHex();
    case ELocationType::Gate:
        return root.GetGate(nIndex)->GetHex();
    case ELocationType::ArmyUnit:
        return root.GetArmyUnit(nIndex)->GetHex();
    case ELocationType::Area:
        return root.GetHex(root.GetArea(nIndex)->GetCentreHexId());
    case ELocationType::None:
        break;
    }
    return nullptr;
}

} // namespace

void CUnionData::Clear()
{
    m_pRecord = nullptr;
    m_nKind = kNone;
}

void CUnionData::Set(IGameData* pRecord, std::int32_t nKind)
{
    Clear();
    if (!pRecord || nKind <= kNone || nKind > kLastKind) return;
    m_pRecord = pRecord;
    m_nKind = nKind;
}

CPersonData* CUnionData::GetPerson() const
{
    return m_nKind == kPerson ? static_cast<CPersonData*>(m_pRecord) : nullptr;
}

CArmyUnitData* CUnionData::GetArmyUnit() const
{
    return m_nKind == kArmyUnit ? static_cast<CArmyUnitData*>(m_pRecord) : nullptr;
}

CHexData* CUnionData::GetHexRecord() const
{
    return m_nKind == kHex ? static_cast<CHexData*>(m_pRecord) : nullptr;
}

CForceData* CUnionData::GetForce() const
{
    return m_nKind == kForce ? static_cast<CForceData*>(m_pRecord) : nullptr;
}

CAreaData* CUnionData::GetArea() const
{
    return m_nKind == kArea ? static_cast<CAreaData*>(m_pRecord) : nullptr;
}

CFootholdData* CUnionData::GetFoothold() const
{
    if (m_pRecord && (m_nKind == kCity || m_nKind == kGate)) return static_cast<CFootholdData*>(m_pRecord);
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetCity(0) : nullptr;
}

CHexData* CUnionData::GetHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !m_pRecord) return nullptr;
    switch (m_nKind) {
    case kPerson:
        return GetPersonPlaceHex(*pRoot, *static_cast<const CPersonData*>(m_pRecord));
    case kArmyUnit:
        return static_cast<const CArmyUnitData*>(m_pRecord)->GetHex();
    case kCity:
    case kGate:
        return static_cast<const CFootholdData*>(m_pRecord)->GetHex();
    case kHex:
        return static_cast<CHexData*>(m_pRecord);
    case kForce: {
        const CPersonData* const pRuler =
            pRoot->FindPerson(static_cast<const CForceData*>(m_pRecord)->GetRulerWord());
        const CFootholdData* const pHome = pRoot->FindFoothold(pRuler ? pRuler->GetHomeFootholdId() : 0);
        return pHome ? pHome->GetHex() : nullptr;
    }
    case kArea:
        return pRoot->GetHex(static_cast<const CAreaData*>(m_pRecord)->GetCentreHexId());
    default:
        return nullptr;
    }
}

int CUnionData::GetId() const
{
    if (!m_pRecord) return 0;
    switch (m_nKind) {
    case kPerson:
        return static_cast<const CPersonData*>(m_pRecord)->GetPersonId();
    case kArmyUnit:
        return static_cast<const CArmyUnitData*>(m_pRecord)->GetId();
    case kCity:
        return static_cast<const CCityData*>(m_pRecord)->GetId();
    case kGate:
        return static_cast<const CGateData*>(m_pRecord)->GetId();
    case kHex:
        return static_cast<const CHexData*>(m_pRecord)->GetId();
    case kForce:
        return static_cast<const CForceData*>(m_pRecord)->GetId();
    case kArea:
        return static_cast<const CAreaData*>(m_pRecord)->GetId();
    default:
        return 0;
    }
}

std::string CUnionData::GetName() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !m_pRecord) return {};
    switch (m_nKind) {
    case kPerson:
        return static_cast<const CPersonData*>(m_pRecord)->GetFullName();
    case kArmyUnit:
        return std::string(static_cast<const CArmyUnitData*>(m_pRecord)->GetName());
    case kCity:
    case kGate:
        return std::string(static_cast<const CFootholdData*>(m_pRecord)->GetName());
    case kHex: {
        const CTerrainData* const pTerrain =
            pRoot->GetTerrain(static_cast<const CHexData*>(m_pRecord)->GetTerrainId());
        return IsValidRecord(pTerrain) ? std::string(pTerrain->GetName()) : std::string();
    }
    case kForce:
        return std::string(static_cast<const CForceData*>(m_pRecord)->GetName());
    case kArea:
        return std::string(static_cast<const CAreaData*>(m_pRecord)->GetName());
    default:
        return {};
    }
}

const CUnionData* CUnionData::GetDefaultValue(std::int32_t nKind)
{
    static const CUnionData s_empty;
    return nKind == kNone ? &s_empty : nullptr;
}

void MakeUnionData(CUnionData& reference, CPersonData* pPerson)
{
    reference.Set(pPerson, CUnionData::kPerson);
}

void MakeUnionData(CUnionData& reference, CArmyUnitData* pUnit)
{
    reference.Set(pUnit, CUnionData::kArmyUnit);
}

void MakeUnionData(CUnionData& reference, CCityData* pCity)
{
    reference.Set(pCity, CUnionData::kCity);
}

void MakeUnionData(CUnionData& reference, CGateData* pGate)
{
    reference.Set(pGate, CUnionData::kGate);
}

void MakeUnionData(CUnionData& reference, CHexData* pHex)
{
    reference.Set(pHex, CUnionData::kHex);
}

void MakeUnionData(CUnionData& reference, CForceData* pForce)
{
    reference.Set(pForce, CUnionData::kForce);
}

void MakeUnionData(CUnionData& reference, CAreaData* pArea)
{
    reference.Set(pArea, CUnionData::kArea);
}
