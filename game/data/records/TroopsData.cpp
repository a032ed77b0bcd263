#include "game/data/records/TroopsData.h"

#include "game/data/archive/FieldSerializers.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldHooks.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>
#include <array>

namespace {

CGorvData* Root()
{
    return GetGorvData();
}

CDistrictData* DistrictOf(int nDistrictId)
{
    const CGorvData* const pRoot = Root();
    return pRoot ? pRoot->GetDistrict(nDistrictId) : nullptr;
}

int ForceIdOfDistrict(int nDistrictId)
{
    const CDistrictData* const pDistrict = DistrictOf(nDistrictId);
    return pDistrict ? pDistrict->GetForceId() : 0;
}

CForceData* ForceOfDistrict(int nDistrictId)
{
    const CGorvData* const pRoot = Root();
    return pRoot ? pRoot->GetForce(ForceIdOfDistrict(nDistrictId)) : nullptr;
}

// Reads a behaviour state that no instance takes: its int32 size, then that
// many bytes, dropped. A size that the bytes left cannot hold marks the
// archive as damaged (one error) instead of reading past the state.
void SkipBehaviorState(ArchiveStream& stream)
{
    std::int32_t nSize = 0;
    stream.Serialize(nSize);
    if (stream.GetErrorCount() != 0 || nSize == 0) return;
    if (nSize < 0 || static_cast<std::uint32_t>(nSize) > stream.GetRemaining()) {
        stream.CountError();
        return;
    }
    std::array<std::uint8_t, 256> scratch{};
    auto nLeft = static_cast<std::uint32_t>(nSize);
    while (nLeft > 0 && stream.GetErrorCount() == 0) {
        const std::uint32_t nChunk = std::min<std::uint32_t>(nLeft, scratch.size());
        stream.SerializeBytes(scratch.data(), nChunk);
        nLeft -= nChunk;
    }
}

} // namespace

// The troops' army units.

// Troops.

CTroopsData::~CTroopsData()
{
    IWorldAi& ai = GetWorldAi();
    if (vexa::BehaviorTreeInstance* const pKept = ai.FindTroopsBehavior(this)) ai.ReleaseTroopsBlackboard(pKept);
    if (ai.FindTroopsBehavior(this) || m_pBehavior) ai.UnregisterTroops(this);
}

bool CTroopsData::IsValid() const
{
    const int nDistrictId = GetDistrictId();
    return GetId() != 0 && nDistrictId >= 1 && nDistrictId <= record_ids::kMaxDistrict;
}

int CTroopsData::GetId() const
{
    return PoolPositionOf(this);
}

void CTroopsData::BeginArmyUnits(CTroopsArmyUnitIterator& iterator) const
{
    iterator = CTroopsArmyUnitIterator::Begin(GetId());
}

void CTroopsData::EndArmyUnits(CTroopsArmyUnitIterator& iterator) const
{
    iterator = CTroopsArmyUnitIterator::End(GetId());
}

void CTroopsData::Reset()
{
    m_nWordA = 0;
    m_nByteA = 0;
    m_nWordB = 0;
    m_nWordC = 0;
    m_waypoints.fill(static_cast<std::uint16_t>(record_ids::kNoHex));
    m_nWordD = 0;
    m_nParentTroops = 0;
    m_nByteB = 0;
    // The AI releases the instance and clears the pointer.
    if (m_pBehavior) GetWorldAi().UnregisterTroops(this);
}

int CTroopsData::GetDistrictId() const
{
    CTroopsArmyUnitIterator first;
    BeginArmyUnits(first);
    CTroopsArmyUnitIterator end;
    EndArmyUnits(end);
    return first == end ? 0 : (*first)->GetLeaderDistrictId();
}

CDistrictData* CTroopsData::GetDistrict() const
{
    return DistrictOf(GetDistrictId());
}

CForceData* CTroopsData::GetForce() const
{
    return ForceOfDistrict(GetDistrictId());
}

int CTroopsData::GetArmyUnits(qlib::ptr_list<CArmyUnitData*>& list) const
{
    list.ClearSharedList();
    CTroopsArmyUnitIterator it;
    BeginArmyUnits(it);
    CTroopsArmyUnitIterator end;
    EndArmyUnits(end);
    for (; it != end; ++it) list.AppendToSharedList(*it);
    return static_cast<int>(list.Size());
}

int CTroopsData::GetWaypoint(int n) const
{
    if (n < 0 || n >= kWaypointCount) return record_ids::kNoHex;
    return m_waypoints[static_cast<std::size_t>(n)];
}

void CTroopsData::SetWaypoint(int n, int nHexId)
{
    if (n < 0 || n >= kWaypointCount) return;
    m_waypoints[static_cast<std::size_t>(n)] =
        static_cast<std::uint16_t>(std::clamp(nHexId, 0, record_ids::kNoHex));
}

void CTroopsData::SetParentTroops(int nTroopsId)
{
    m_nParentTroops = static_cast<std::uint16_t>(std::clamp(nTroopsId, 0, record_ids::kMaxTroops));
}

bool CTroopsData::SerializeState(ArchiveStream& stream)
{
    if (stream.IsScenario()) return IsStreamClean(stream);
    stream.Serialize(m_nWordA); // u16
    stream.Serialize(m_nByteA); // u8
    stream.Serialize(m_nWordB); // u16
    stream.Serialize(m_nWordC); // u16
    if (stream.GetVersion() < kVersionTroopsFullState) return IsStreamClean(stream);
    stream.SerializeArray(m_waypoints); // 10 x u16
    stream.Serialize(m_nWordD);         // u16
    stream.Serialize(m_nParentTroops);  // u16
    SerializeBehavior(stream);
    return IsStreamClean(stream);
}

// The behaviour block: a has-behaviour byte, the AI's definition stamp, the
// marker 2 (version 20 on) and, when the byte is 1, the instance's state. A
// state written for another definition (or before the marker existed) is
// passed over by its size: the nodes it was made for may not be there.
void CTroopsData::SerializeBehavior(ArchiveStream& stream)
{
    const bool bReading = stream.IsReading();
    IWorldAi& ai = GetWorldAi();
    std::uint8_t nHasBehavior = !bReading && m_pBehavior ? 1 : 0;
    std::uint32_t nStamp = ai.GetBehaviorDefinitionStamp();
    std::int32_t nMarker = kBehaviorMarker;
    const bool bHasMarker = stream.GetVersion() >= kVersionBehaviorMarker;
    stream.Serialize(nHasBehavior); // u8
    stream.Serialize(nStamp);       // u32
    if (bHasMarker) stream.Serialize(nMarker);
    if (nHasBehavior != 1 || stream.GetErrorCount() != 0) return;

    if (!bReading) {
        SerializeEmbeddedObject(m_pBehavior, stream);
        return;
    }
    const bool bMatches =
        nStamp == ai.GetBehaviorDefinitionStamp() && bHasMarker && nMarker == kBehaviorMarker;
    vexa::BehaviorTreeInstance* pInstance = bMatches ? m_pBehavior : nullptr;
    if (bMatches && !pInstance) pInstance = ai.CreateTroopsBehavior();
    if (!pInstance) {
        // Another definition, or no tree to read into: the troops keeps no
        // state from the archive.
        SkipBehaviorState(stream);
        return;
    }
    SerializeEmbeddedObject(pInstance, stream);
    m_pBehavior = pInstance;
    ai.RegisterTroops(this);
}

int GetTroopsDistrictForce(const CTroopsData& troops)
{
    return ForceIdOfDistrict(troops.GetDistrictId());
}

int CountTroopsArmyUnits(const CTroopsData& troops)
{
    CTroopsArmyUnitIterator it;
    troops.BeginArmyUnits(it);
    CTroopsArmyUnitIterator end;
    troops.EndArmyUnits(end);
    return static_cast<int>(std::distance(it, end));
}

// Caution troops.

bool CCautionTroopsData::IsValid() const
{
    return GetId() != 0 && m_nTroopsId != 0;
}

int CCautionTroopsData::GetId() const
{
    return PoolPositionOf(this);
}

void CCautionTroopsData::Reset()
{
    m_nValueA = 0;
    m_nValueB = 0;
    m_nTroopsId = 0;
    m_nWordA = 0;
    m_nWordB = 0;
    m_nValueC = 0;
    m_armyUnits.ClearSharedList();
    m_nByte = 0;
    m_nValueD = 0;
    m_nValueE = 0;
}

int CCautionTroopsData::GetDistrictId() const
{
    if (m_armyUnits.IsEmpty()) return 0;
    return (*m_armyUnits.begin())->GetLeaderDistrictId();
}

CForceData* CCautionTroopsData::GetForce() const
{
    return ForceOfDistrict(GetDistrictId());
}

int CCautionTroopsData::GetForceId() const
{
    return ForceIdOfDistrict(GetDistrictId());
}

bool CCautionTroopsData::SerializeState(ArchiveStream& stream)
{
    if (stream.IsScenario()) return IsStreamClean(stream);
    stream.Serialize(m_nValueA);   // i32
    stream.Serialize(m_nValueB);   // i32
    stream.Serialize(m_nTroopsId); // u16
    SerializeArmyUnits(stream);    // i32 count, i32 ids
    stream.Serialize(m_nByte);     // u8
    stream.Serialize(m_nWordA);    // u16
    stream.Serialize(m_nValueC);   // i32
    stream.Serialize(m_nValueD);   // i32
    stream.Serialize(m_nWordB);    // u16
    return IsStreamClean(stream);
}

// The units as a count and their ids. Every unit of the list takes a node of
// the pointer-list pool that all lists share, so a stored count is checked
// against the bytes left and against the units there can be before a single
// node is taken; a count beyond either marks the archive as damaged.
void CCautionTroopsData::SerializeArmyUnits(ArchiveStream& stream)
{
    if (!stream.IsReading()) {
        std::int32_t nCount = static_cast<std::int32_t>(m_armyUnits.Size());
        stream.Serialize(nCount);
        for (const CArmyUnitData* const pUnit : m_armyUnits) {
            std::int32_t nId = pUnit ? pUnit->GetId() : 0;
            stream.Serialize(nId);
        }
        return;
    }
    m_armyUnits.ClearSharedList();
    std::int32_t nCount = 0;
    stream.Serialize(nCount);
    if (stream.GetErrorCount() != 0 || nCount == 0) return;
    if (nCount < 0 || nCount > kMaxStoredArmyUnits ||
        static_cast<std::uint32_t>(nCount) > stream.GetRemaining() / sizeof(std::int32_t)) {
        stream.CountError();
        return;
    }
    const CGorvData* const pRoot = Root();
    for (std::int32_t i = 0; i < nCount && stream.GetErrorCount() == 0; ++i) {
        std::int32_t nId = 0;
        stream.Serialize(nId);
        CArmyUnitData* const pUnit = pRoot ? pRoot->GetArmyUnit(nId) : nullptr;
        if (pUnit) m_armyUnits.AppendToSharedList(pUnit);
    }
}

// Caution army units.

bool CCautionArmyUnitData::IsValid() const
{
    return GetId() != 0 && m_nArmyUnitId >= 1 && m_nArmyUnitId <= record_ids::kMaxArmyUnit &&
           m_nFootholdId >= 1 && m_nFootholdId <= record_ids::kMaxFootholdId;
}

int CCautionArmyUnitData::GetId() const
{
    return PoolPositionOf(this);
}

void CCautionArmyUnitData::Reset()
{
    m_nArmyUnitId = 0;
    m_nFootholdId = 0;
}

CArmyUnitData* CCautionArmyUnitData::GetArmyUnit() const
{
    const CGorvData* const pRoot = Root();
    return pRoot ? pRoot->GetArmyUnit(m_nArmyUnitId) : nullptr;
}

CFootholdData* CCautionArmyUnitData::GetFoothold() const
{
    const CGorvData* const pRoot = Root();
    return pRoot ? pRoot->FindFoothold(m_nFootholdId) : nullptr;
}

bool CCautionArmyUnitData::SerializeState(ArchiveStream& stream)
{
    if (stream.IsScenario()) return IsStreamClean(stream);
    stream.Serialize(m_nArmyUnitId); // u16
    stream.Serialize(m_nFootholdId); // u16
    return IsStreamClean(stream);
}

// Campaigns.

int CCampaignData::GetId() const
{
    return PoolPositionOf(this);
}

void CCampaignData::Reset()
{
    m_nByteA = 0;
    m_nWord = 0;
    m_nByteB = 1;
    m_nByteC = 0;
    m_nByteD = 0;
}

bool CCampaignData::SerializeState(ArchiveStream& stream)
{
    if (stream.IsScenario()) return IsStreamClean(stream);
    stream.Serialize(m_nByteA); // u8
    stream.Serialize(m_nWord);  // u16
    stream.Serialize(m_nByteB); // u8
    stream.Serialize(m_nByteC); // u8
    stream.Serialize(m_nByteD); // u8
    return IsStreamClean(stream);
}
