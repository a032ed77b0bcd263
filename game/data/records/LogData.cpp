#include "game/data/records/LogData.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>
#include <array>

namespace {

// The log's mark of a force: the first two bytes of its kingdom's name, or
// of the force's own name when its kingdom is not valid, then a zero. The
// two bytes never end on half a double-byte character.
std::array<char, 3> ForceMark(const CForceData& force)
{
    std::array<char, 3> mark{};
    const CGorvData* const pRoot = GetGorvData();
    const CKingdomData* const pKingdom = pRoot ? pRoot->GetKingdom(force.GetKingdomId()) : nullptr;
    const std::string_view source = IsValidRecord(pKingdom) ? pKingdom->GetName() : force.GetName();
    CopyFieldText(mark.data(), 2, source);
    return mark;
}

} // namespace

int CLogData::GetId() const
{
    return PoolPositionOf(this);
}

void CLogData::Reset()
{
    m_nStamp = 0;
    m_nDistrictId = 0;
    m_szTitle = {};
    m_nFlags = 0;
    m_nHexId = static_cast<std::uint16_t>(record_ids::kNoHex);
    m_nKind = kEmptyKind;
    m_nPersonId = 0;
    m_szText = {};
    m_nColourIndex = 0;
    m_szMark = {};
}

bool CLogData::SerializeState(ArchiveStream& stream)
{
    stream.SerializeArray(m_szTitle); // 61
    stream.Serialize(m_nStamp);       // u16
    stream.Serialize(m_nFlags);       // u8
    stream.Serialize(m_nHexId);       // u16
    stream.Serialize(m_nDistrictId);  // u8
    stream.Serialize(m_nKind);        // u8
    stream.Serialize(m_nPersonId);    // u16
    stream.SerializeArray(m_szText);  // 121
    stream.Serialize(m_nColourIndex); // u8
    stream.SerializeArray(m_szMark);  // 3
    return IsStreamClean(stream);
}

void CLogData::TakeForceLook()
{
    const CGorvData* const pRoot = GetGorvData();
    const CDistrictData* const pDistrict = pRoot ? pRoot->GetDistrict(m_nDistrictId) : nullptr;
    if (!IsValidRecord(pDistrict)) {
        m_nColourIndex = kNoDistrictColour;
        m_szMark = {};
        return;
    }
    const CForceData* const pForce = pRoot->GetForce(pDistrict->GetForceId());
    if (!pForce) {
        m_szMark = {};
        return;
    }
    m_nColourIndex = static_cast<std::uint8_t>(pForce->GetColourIndex());
    m_szMark = ForceMark(*pForce);
}

void CLogData::Write(int nKind, int nDistrictId, int nHexId, bool bMark, int nStamp, std::string_view title,
                     std::string_view body, int nPersonId, bool bFlag3, bool bFlag4, bool bFlag5)
{
    m_nKind = static_cast<std::uint8_t>(std::clamp(nKind, 0, kMaxKind));
    m_nDistrictId = static_cast<std::uint8_t>(std::clamp(nDistrictId, 0, record_ids::kMaxDistrict));
    m_nHexId = static_cast<std::uint16_t>(std::clamp(nHexId, 0, record_ids::kMaxHex));
    // Bit 0 the caller's mark, bit 1 set on every written entry, bit 2
    // cleared; bits 6 and 7 keep their values.
    std::uint8_t nFlags = m_nFlags & static_cast<std::uint8_t>(~(kFlagMark | kFlagCleared | kFlag3 | kFlag4 | kFlag5));
    nFlags |= kFlagWritten;
    if (bMark) nFlags |= kFlagMark;
    m_nStamp = static_cast<std::uint16_t>(std::clamp(nStamp, 0, 65535));
    SetTitle(title);
    SetText(body);
    m_nPersonId = static_cast<std::uint16_t>(std::clamp(nPersonId, 1, record_ids::kMaxPersonId));
    // An entry without a title keeps the colour and mark it had.
    if (!GetTitle().empty()) TakeForceLook();
    if (bFlag3) nFlags |= kFlag3;
    if (bFlag4) nFlags |= kFlag4;
    if (bFlag5) nFlags |= kFlag5;
    m_nFlags = nFlags;
}

CLogData* AddGameLogRecord(int nKind, int nDistrictId, int nHexId, bool bMark, int nStamp, std::string_view title,
                           std::string_view body, int nPersonId, bool bFlag3, bool bFlag4, bool bFlag5)
{
    // The log is not written while an event script runs.
    if (GetWorldPresentation().IsEventScriptRunning()) return nullptr;
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return nullptr;

    const int nNext = (std::clamp(pWorld->GetLogRingPosition(), 0, record_ids::kMaxLog) + 1) % CLogData::kRingSize;
    CLogData* const pEntry = pRoot->GetLog(nNext);
    if (!pEntry) return nullptr;
    pEntry->Write(nKind, nDistrictId, nHexId, bMark, nStamp, title, body, nPersonId, bFlag3, bFlag4, bFlag5);
    pWorld->SetLogRingPosition(nNext);

    if (pEntry->GetTitle().empty()) return pEntry;
    // Without a main game state to show it, the entry stays written but the
    // caller gets nothing.
    if (!GetWorldPresentation().ShowLogEntry(*pEntry)) return nullptr;
    return pEntry;
}
