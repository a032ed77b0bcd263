#include "game/data/records/ItemData.h"

#include "game/data/records/TableRecordHelpers.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>

using table_records::At;
using table_records::ClampByte;
using table_records::ClampWord;
using table_records::ResetFields;
using table_records::Slot;

// --- CItemData -------------------------------------------------------------

int CItemData::GetId() const
{
    return PoolPositionOf(this);
}

void CItemData::Reset()
{
    const std::uint8_t nByteE = m_nByteE;
    ResetFields(*this);
    m_nByteE = nByteE;
}

bool CItemData::SerializeState(ArchiveStream& stream)
{
    stream.Serialize(m_nHolderPerson);   // u16
    stream.Serialize(m_nHolderArmyUnit); // u16
    stream.Serialize(m_nHolderKind);     // u8
    if (stream.GetVersion() >= kVersionItemByteDInState) stream.Serialize(m_nByteD); // u8
    return IsStreamClean(stream);
}

bool CItemData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);  // 13
    stream.SerializeArray(m_szTextB); // 37
    stream.Serialize(m_nByteA);       // u8
    stream.Serialize(m_nAbilityKind); // u8
    stream.Serialize(m_nAbilityBonus);// u8
    stream.Serialize(m_nEffectKind);  // u8
    stream.Serialize(m_nEffectValue); // u8
    stream.Serialize(m_nGrade);       // u8, byte B
    stream.Serialize(m_nByteC);       // u8
    if (stream.GetVersion() < kVersionItemByteDInState) stream.Serialize(m_nByteD); // u8
    stream.Serialize(m_nByteE);       // u8
    return IsStreamClean(stream);
}

void CItemData::SetHolderFields(int nPersonId, int nHolderKind)
{
    m_nHolderPerson = static_cast<std::uint16_t>(std::clamp(nPersonId, 0, record_ids::kMaxPersonId));
    m_nHolderKind = ClampByte(nHolderKind);
}

bool CItemData::SetHolder(CItemData* pItem, int nPersonId, int nArmyUnitId, int nHolderKind, bool bDetach)
{
    if (!pItem) return false;
    CGorvData* const pRoot = GetGorvData();
    if (nPersonId >= 1 && nPersonId <= record_ids::kMaxPersonId) {
        pItem->m_nHolderPerson = static_cast<std::uint16_t>(nPersonId);
        if (pItem->m_nHolderKind != kHeldByPerson) {
            pItem->m_nHolderKind = kHeldByPerson;
            if (pRoot) pRoot->AddHeldItem(pItem);
        }
        return true;
    }
    if (nHolderKind == kHeldByArmyUnit && nArmyUnitId >= 1 && nArmyUnitId <= record_ids::kMaxArmyUnit) {
        pItem->m_nHolderPerson = 0;
        pItem->m_nHolderArmyUnit = static_cast<std::uint16_t>(nArmyUnitId);
        pItem->m_nHolderKind = kHeldByArmyUnit;
    } else if (nHolderKind == kHeldByNobody) {
        pItem->m_nHolderKind = kHeldByNobody;
        pItem->m_nHolderPerson = 0;
        pItem->m_nHolderArmyUnit = 0;
    } else {
        return false;
    }
    if (bDetach && pRoot) pRoot->RemoveFromItemList(pItem);
    return true;
}

void CItemData::SetHolderArmyUnit(int nArmyUnitId)
{
    m_nHolderArmyUnit = static_cast<std::uint16_t>(std::clamp(nArmyUnitId, 0, record_ids::kMaxArmyUnit));
}

void CItemData::SetAbility(int nKind, int nBonus)
{
    m_nAbilityKind = ClampByte(nKind);
    m_nAbilityBonus = ClampByte(nBonus);
}

void CItemData::SetEffect(int nKind, int nValue)
{
    m_nEffectKind = ClampByte(nKind);
    m_nEffectValue = ClampByte(nValue);
}

void CItemData::SetGrade(int nValue)
{
    m_nGrade = ClampByte(nValue);
}

void CItemData::SetByteD(int nValue)
{
    m_nByteD = ClampByte(nValue);
}

void CItemData::SetByteE(int nValue)
{
    m_nByteE = ClampByte(nValue);
}

// --- CGemData --------------------------------------------------------------

int CGemData::GetId() const
{
    return PoolPositionOf(this);
}

void CGemData::Reset()
{
    ResetFields(*this);
}

bool CGemData::SerializeState(ArchiveStream& stream)
{
    stream.SerializeArray(m_areas);  // 5 x u16
    stream.SerializeArray(m_levels); // 5 x u8
    return IsStreamClean(stream);
}

bool CGemData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);  // 13
    stream.SerializeArray(m_szTextB); // 31
    stream.Serialize(m_nByteA);       // u8
    stream.Serialize(m_nByteB);       // u8
    stream.SerializeArray(m_caps);    // 5 x u8
    return IsStreamClean(stream);
}

int CGemData::GetArea(int n) const
{
    return At(m_areas, n);
}

int CGemData::GetLevel(int n) const
{
    return At(m_levels, n);
}

int CGemData::GetCap(int n) const
{
    return At(m_caps, n);
}

void CGemData::SetSlot(int n, int nAreaId, int nLevel, int nCap)
{
    if (n < 0 || n >= kSlotCount) return;
    const auto i = static_cast<std::size_t>(n);
    m_areas[i] = static_cast<std::uint16_t>(std::clamp(nAreaId, 0, record_ids::kMaxArea));
    m_caps[i] = ClampByte(nCap);
    m_levels[i] = static_cast<std::uint8_t>(std::clamp(nLevel, 0, static_cast<int>(m_caps[i])));
}

bool CGemData::AddLevel(int nAreaId, int nDelta)
{
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        if (m_areas[i] != nAreaId) continue;
        const long long nLevel = static_cast<long long>(m_levels[i]) + nDelta;
        m_levels[i] = static_cast<std::uint8_t>(std::clamp<long long>(nLevel, 0, m_caps[i]));
        return true;
    }
    return false;
}

bool CGemData::RaiseSlotLevel(int n)
{
    if (n < 0 || n >= kSlotCount) return false;
    const auto i = static_cast<std::size_t>(n);
    if (m_areas[i] == 0 || m_levels[i] >= m_caps[i]) return false;
    ++m_levels[i];
    return true;
}

// --- CMakeNameData ---------------------------------------------------------

void CMakeNameData::Reset()
{
    ResetFields(*this);
}

bool CMakeNameData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szNamePart); // 3
    stream.SerializeArray(m_szReading);  // 7
    stream.Serialize(m_nKind);           // u8
    return IsStreamClean(stream);
}

void CMakeNameData::SetKind(int nKind)
{
    m_nKind = ClampByte(nKind);
}

// --- CDictionaryData -------------------------------------------------------

int CDictionaryData::GetId() const
{
    return PoolPositionOf(this);
}

void CDictionaryData::Reset()
{
    ResetFields(*this);
}

bool CDictionaryData::SerializeFixed(ArchiveStream& stream)
{
    stream.Serialize(m_nCategory);     // u8
    stream.Serialize(m_nMode);         // u8
    stream.Serialize(m_nValueA);       // u32
    stream.SerializeArray(m_valuesB);  // 3 x u32
    stream.SerializeArray(m_wordsC);   // 3 x u16
    if (stream.GetVersion() >= kVersionDictionaryWordD) stream.Serialize(m_nWordD); // u16
    return IsStreamClean(stream);
}

std::uint32_t CDictionaryData::GetValueB(int n) const
{
    return n >= 0 && n < 3 ? m_valuesB[static_cast<std::size_t>(n)] : 0;
}

int CDictionaryData::GetWordC(int n) const
{
    return At(m_wordsC, n);
}

void CDictionaryData::SetWordD(int nValue)
{
    m_nWordD = ClampWord(nValue);
}

// --- CHintData -------------------------------------------------------------

int CHintData::GetId() const
{
    return PoolPositionOf(this);
}

bool CHintData::SerializeFixed(ArchiveStream& stream)
{
    stream.Serialize(m_nMode);   // u8
    stream.Serialize(m_nValueA); // u32
    stream.Serialize(m_nValueB); // u32
    stream.Serialize(m_nWordC);  // u16
    return IsStreamClean(stream);
}

// --- CHistoryData ----------------------------------------------------------

bool CHistoryData::SerializeState(ArchiveStream& stream)
{
    stream.Serialize(m_nByteA);       // u8
    stream.Serialize(m_nValueA);      // u32
    stream.Serialize(m_nValueB);      // u32
    for (auto& row : m_tableC) stream.SerializeArray(row); // 2 x 51 x u8, first row first
    return IsStreamClean(stream);
}

void CHistoryData::SetByteA(int nValue)
{
    m_nByteA = ClampByte(nValue);
}

int CHistoryData::GetTableC(int nRow, int nColumn) const
{
    return nRow >= 0 && nRow < 2 ? At(m_tableC[static_cast<std::size_t>(nRow)], nColumn) : 0;
}

void CHistoryData::SetTableC(int nRow, int nColumn, int nValue)
{
    if (nRow < 0 || nRow >= 2) return;
    if (std::uint8_t* const p = Slot(m_tableC[static_cast<std::size_t>(nRow)], nColumn)) *p = ClampByte(nValue);
}
