#include "game/data/records/ItemData.h"

#include "game/data/world/GorvData.h"

#include <algorithm>

int CItemData::GetId() const
{
    return PoolPositionOf(this);
}

void CItemData::Reset()
{
    m_nAbilityKind = 0;
    m_nAbilityBonus = 0;
    m_nEffectKind = 0;
    m_nEffectValue = 0;
    m_nHolderPerson = 0;
    m_nHolderKind = 0;
}

void CItemData::SetHolderFields(int nPersonId, int nHolderKind)
{
    m_nHolderPerson = static_cast<std::uint16_t>(std::clamp(nPersonId, 0, record_ids::kMaxPersonId));
    m_nHolderKind = static_cast<std::uint8_t>(std::clamp(nHolderKind, 0, 255));
}

void CItemData::SetAbility(int nKind, int nBonus)
{
    m_nAbilityKind = static_cast<std::uint8_t>(std::clamp(nKind, 0, 255));
    m_nAbilityBonus = static_cast<std::uint8_t>(std::clamp(nBonus, 0, 255));
}

void CItemData::SetEffect(int nKind, int nValue)
{
    m_nEffectKind = static_cast<std::uint8_t>(std::clamp(nKind, 0, 255));
    m_nEffectValue = static_cast<std::uint8_t>(std::clamp(nValue, 0, 255));
}

int CGemData::GetId() const
{
    return PoolPositionOf(this);
}

int CDictionaryData::GetId() const
{
    return PoolPositionOf(this);
}

int CHintData::GetId() const
{
    return PoolPositionOf(this);
}
