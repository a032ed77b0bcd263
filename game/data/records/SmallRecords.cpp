#include "game/data/records/CmdAction.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>

bool CCmdAction::SerializeState(ArchiveStream& stream)
{
    return IsStreamClean(stream);
}

bool CCmdAction::SerializeFixed(ArchiveStream& stream)
{
    return IsStreamClean(stream);
}

CHexData* CCmdAction::GetCurrentHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(m_nHexId) : nullptr;
}

bool CCmdAction::HasMember(int nPersonId) const
{
    return std::any_of(m_members.begin(), m_members.end(), [&](int nId) { return nId == nPersonId; });
}

void CCmdAction::SetDistrictId(int nDistrictId)
{
    m_nDistrictId = static_cast<std::uint8_t>(std::clamp(nDistrictId, 0, record_ids::kMaxDistrict));
}

void CCmdAction::SetHex(int nHexId)
{
    m_nHexId = static_cast<std::uint16_t>(std::clamp(nHexId, 0, record_ids::kMaxHex));
}
