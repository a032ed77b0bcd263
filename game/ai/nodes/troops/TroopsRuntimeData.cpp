#include "game/ai/nodes/troops/TroopsRuntimeData.h"

#include "game/data/records/MapData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/world/GorvData.h"

using vexa::CBehaviorTreeStream;

namespace {

// Every value is written even after a failed one, so the stream's position
// moves as far as it can; the answer is whether all of them went whole.
class CBlockWriter {
public:
    explicit CBlockWriter(CBehaviorTreeStream& stream) : m_stream(stream) {}
    void Int(std::int32_t nValue) { m_bWhole = m_stream.WriteInt(nValue) && m_bWhole; }
    void Byte(std::uint8_t nValue) { m_bWhole = m_stream.WriteByte(nValue) && m_bWhole; }
    void Half(std::uint16_t nValue) { m_bWhole = m_stream.WriteHalf(nValue) && m_bWhole; }
    void Area(const CAreaData* pArea) { Int(pArea ? pArea->GetId() : 0); }
    void Hex(const CHexData* pHex) { Int(pHex ? pHex->GetId() : 0); }
    bool IsWhole() const { return m_bWhole; }

private:
    CBehaviorTreeStream& m_stream;
    bool m_bWhole = true;
};

class CBlockReader {
public:
    explicit CBlockReader(CBehaviorTreeStream& stream) : m_stream(stream) {}
    void Int(std::int32_t& nValue) { m_bWhole = m_stream.ReadInt(nValue) && m_bWhole; }
    void Byte(std::uint8_t& nValue) { m_bWhole = m_stream.ReadByte(nValue) && m_bWhole; }
    void Half(std::uint16_t& nValue) { m_bWhole = m_stream.ReadHalf(nValue) && m_bWhole; }
    // An id of 0 gives no record; ids beyond the pool give its record 0.
    void Area(CAreaData*& pArea)
    {
        std::int32_t nId = 0;
        Int(nId);
        pArea = AreaOfSavedId(nId);
    }
    void Hex(CHexData*& pHex)
    {
        std::int32_t nId = 0;
        Int(nId);
        const CGorvData* const pRoot = GetGorvData();
        pHex = nId == 0 || !pRoot ? nullptr : pRoot->GetHex(nId);
    }
    static CAreaData* AreaOfSavedId(std::int32_t nId)
    {
        const CGorvData* const pRoot = GetGorvData();
        return nId == 0 || !pRoot ? nullptr : pRoot->GetArea(nId);
    }
    bool IsWhole() const { return m_bWhole; }

private:
    CBehaviorTreeStream& m_stream;
    bool m_bWhole = true;
};

} // namespace

// --- March through relay areas ---

void SBTAttackFootholdRelayAreaAttack::Reset()
{
    m_pCurrentArea = nullptr;
    m_pNextArea = nullptr;
    m_nStarted = 0;
    m_nConstructionFlag = 0;
    m_nEngagementFlag = 0;
    m_nConstructionState = 0;
    m_nConstructionHex = kTroopsNoHex;
    m_nEngagementState = 0;
    m_nEngagedLeaderId = 0;
    m_offRouteAreas.ClearSharedList();
}

bool SBTAttackFootholdRelayAreaAttack::Write(CBehaviorTreeStream& stream) const
{
    CBlockWriter out(stream);
    out.Int(m_nStarted);
    out.Area(m_pCurrentArea);
    out.Area(m_pNextArea);
    out.Byte(m_nConstructionState);
    out.Int(m_nConstructionHex);
    out.Byte(m_nEngagementState);
    out.Int(m_nEngagedLeaderId);
    // The first ten off-route areas; 0 for each missing one.
    int nWritten = 0;
    for (const CAreaData* const pArea : m_offRouteAreas) {
        if (nWritten == kSavedOffRouteAreas) break;
        out.Area(pArea);
        ++nWritten;
    }
    for (; nWritten < kSavedOffRouteAreas; ++nWritten) out.Int(0);
    out.Byte(m_nConstructionFlag);
    out.Byte(m_nEngagementFlag);
    return out.IsWhole();
}

bool SBTAttackFootholdRelayAreaAttack::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    in.Int(m_nStarted);
    in.Area(m_pCurrentArea);
    in.Area(m_pNextArea);
    in.Byte(m_nConstructionState);
    in.Int(m_nConstructionHex);
    in.Byte(m_nEngagementState);
    in.Int(m_nEngagedLeaderId);
    // The list is refilled with the areas of the saved ids 1..500, in order.
    m_offRouteAreas.ClearSharedList();
    for (int i = 0; i < kSavedOffRouteAreas; ++i) {
        std::int32_t nId = 0;
        in.Int(nId);
        if (nId < 1 || nId > record_ids::kMaxArea) continue;
        if (CAreaData* const pArea = CBlockReader::AreaOfSavedId(nId))
            m_offRouteAreas.AppendToSharedList(pArea);
    }
    in.Byte(m_nConstructionFlag);
    in.Byte(m_nEngagementFlag);
    return in.IsWhole();
}

// --- Area attack ---

void SBTExecuteAreaAttackNodeRuntimeData::Reset()
{
    m_pCurrentArea = nullptr;
    m_pNextArea = nullptr;
    m_nStarted = 0;
}

bool SBTExecuteAreaAttackNodeRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    CBlockWriter out(stream);
    out.Int(m_nStarted);
    out.Area(m_pCurrentArea);
    out.Area(m_pNextArea);
    return out.IsWhole();
}

bool SBTExecuteAreaAttackNodeRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    in.Int(m_nStarted);
    in.Area(m_pCurrentArea);
    in.Area(m_pNextArea);
    return in.IsWhole();
}

// --- Area occupation ---

void SBTExecuteAreaOccupyRuntimeData::Reset()
{
    m_pCurrentArea = nullptr;
    m_pNextArea = nullptr;
    m_nStarted = 0;
    m_nConstructionState = 0;
    m_nConstructionFlag = 0;
    m_nConstructionHex = kTroopsNoHex;
}

bool SBTExecuteAreaOccupyRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    CBlockWriter out(stream);
    out.Int(m_nStarted);
    out.Area(m_pCurrentArea);
    out.Area(m_pNextArea);
    out.Byte(m_nConstructionState);
    out.Int(m_nConstructionHex);
    out.Byte(m_nConstructionFlag);
    return out.IsWhole();
}

bool SBTExecuteAreaOccupyRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    in.Int(m_nStarted);
    in.Area(m_pCurrentArea);
    in.Area(m_pNextArea);
    in.Byte(m_nConstructionState);
    in.Int(m_nConstructionHex);
    in.Byte(m_nConstructionFlag);
    return in.IsWhole();
}

// --- Attack on area buildings ---

void SBTExecuteAttackAreaBuildingRuntimeData::Reset()
{
    m_pCurrentHex = nullptr;
    m_pNextHex = nullptr;
    m_nStarted = 0;
}

bool SBTExecuteAttackAreaBuildingRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    CBlockWriter out(stream);
    out.Int(m_nStarted);
    out.Hex(m_pCurrentHex);
    out.Hex(m_pNextHex);
    return out.IsWhole();
}

bool SBTExecuteAttackAreaBuildingRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    in.Int(m_nStarted);
    in.Hex(m_pCurrentHex);
    in.Hex(m_pNextHex);
    return in.IsWhole();
}

// --- Luring ---

void SBTExecuteAttractRuntimeData::Reset()
{
    m_nStarted = 0;
    m_nLuredLeaderId = 0;
    m_nPhase = 0;
}

bool SBTExecuteAttractRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    CBlockWriter out(stream);
    out.Int(m_nStarted);
    out.Int(m_nLuredLeaderId);
    out.Byte(m_nPhase);
    return out.IsWhole();
}

bool SBTExecuteAttractRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    in.Int(m_nStarted);
    in.Int(m_nLuredLeaderId);
    in.Byte(m_nPhase);
    return in.IsWhole();
}

// --- Map-object attack ---

void SBTExecuteFacilityAttackRuntimeData::Reset()
{
    m_nTargetTaken = 0;
    m_nTargetHex = kTroopsNoHex;
}

bool SBTExecuteFacilityAttackRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    CBlockWriter out(stream);
    out.Byte(m_nTargetTaken);
    out.Half(m_nTargetHex);
    return out.IsWhole();
}

bool SBTExecuteFacilityAttackRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    in.Byte(m_nTargetTaken);
    in.Half(m_nTargetHex);
    return in.IsWhole();
}

// --- Interception ---

void SBTExecuteInterceptRuntimeData::Reset()
{
    m_nStarted = 0;
    m_nTargetEntry = 0;
    m_nSelectedUnitId = 0;
    m_nState = 0;
    m_anValues.fill(0);
    m_nExtraValue = 0;
    m_nTicks = 0;
    m_nHomeDistance = 0;
    m_nFootholdDistance = 0;
}

bool SBTExecuteInterceptRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    CBlockWriter out(stream);
    out.Int(m_nStarted);
    out.Int(m_nTargetEntry);
    out.Int(m_nSelectedUnitId);
    out.Byte(m_nState);
    for (const std::int32_t nValue : m_anValues) out.Int(nValue);
    out.Int(m_nExtraValue);
    out.Half(m_nTicks);
    out.Half(m_nHomeDistance);
    out.Half(m_nFootholdDistance);
    return out.IsWhole();
}

bool SBTExecuteInterceptRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    in.Int(m_nStarted);
    in.Int(m_nTargetEntry);
    in.Int(m_nSelectedUnitId);
    in.Byte(m_nState);
    for (std::int32_t& nValue : m_anValues) in.Int(nValue);
    in.Int(m_nExtraValue);
    in.Half(m_nTicks);
    in.Half(m_nHomeDistance);
    in.Half(m_nFootholdDistance);
    return in.IsWhole();
}

// The instance's state buffer is sized by the blocks' record sizes, so each
// record must hold at least its saved form.
static_assert(sizeof(SBTAttackFootholdRelayAreaAttack) >= 64);
static_assert(sizeof(SBTExecuteAreaAttackNodeRuntimeData) >= 12);
static_assert(sizeof(SBTExecuteAreaOccupyRuntimeData) >= 18);
static_assert(sizeof(SBTExecuteAttackAreaBuildingRuntimeData) >= 12);
static_assert(sizeof(SBTExecuteAttractRuntimeData) >= 9);
static_assert(sizeof(SBTExecuteFacilityAttackRuntimeData) >= 3);
static_assert(sizeof(SBTExecuteInterceptRuntimeData) >= 43);
