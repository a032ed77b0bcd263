#include "game/ai/nodes/troops/TroopsRuntimeData.h"

#include "game/data/records/MapData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/world/GorvData.h"

#include <concepts>
#include <type_traits>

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
    // The first nCount areas of the list; 0 for each missing one.
    void AreaList(const qlib::ptr_list<CAreaData*>& areas, int nCount)
    {
        int nWritten = 0;
        for (const CAreaData* const pArea : areas) {
            if (nWritten == nCount) break;
            Area(pArea);
            ++nWritten;
        }
        for (; nWritten < nCount; ++nWritten) Int(0);
    }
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
    // The list is refilled with the areas of the saved ids 1..500, in order.
    void AreaList(qlib::ptr_list<CAreaData*>& areas, int nCount)
    {
        areas.ClearSharedList();
        for (int i = 0; i < nCount; ++i) {
            std::int32_t nId = 0;
            Int(nId);
            if (nId < 1 || nId > record_ids::kMaxArea) continue;
            if (CAreaData* const pArea = AreaOfSavedId(nId)) areas.AppendToSharedList(pArea);
        }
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

// Each block's saved fields, in their stored order: one list serves both
// the writer (Block const) and the reader.
template <class Io, class Block>
    requires std::same_as<std::remove_const_t<Block>, SBTAttackFootholdRelayAreaAttack>
bool Fields(Io& io, Block& block)
{
    io.Int(block.m_nStarted);
    io.Area(block.m_pCurrentArea);
    io.Area(block.m_pNextArea);
    io.Byte(block.m_nConstructionState);
    io.Int(block.m_nConstructionHex);
    io.Byte(block.m_nEngagementState);
    io.Int(block.m_nEngagedLeaderId);
    io.AreaList(block.m_offRouteAreas, SBTAttackFootholdRelayAreaAttack::kSavedOffRouteAreas);
    io.Byte(block.m_nConstructionFlag);
    io.Byte(block.m_nEngagementFlag);
    return io.IsWhole();
}

template <class Io, class Block>
    requires std::same_as<std::remove_const_t<Block>, SBTExecuteAreaAttackNodeRuntimeData>
bool Fields(Io& io, Block& block)
{
    io.Int(block.m_nStarted);
    io.Area(block.m_pCurrentArea);
    io.Area(block.m_pNextArea);
    return io.IsWhole();
}

template <class Io, class Block>
    requires std::same_as<std::remove_const_t<Block>, SBTExecuteAreaOccupyRuntimeData>
bool Fields(Io& io, Block& block)
{
    io.Int(block.m_nStarted);
    io.Area(block.m_pCurrentArea);
    io.Area(block.m_pNextArea);
    io.Byte(block.m_nConstructionState);
    io.Int(block.m_nConstructionHex);
    io.Byte(block.m_nConstructionFlag);
    return io.IsWhole();
}

template <class Io, class Block>
    requires std::same_as<std::remove_const_t<Block>, SBTExecuteAttackAreaBuildingRuntimeData>
bool Fields(Io& io, Block& block)
{
    io.Int(block.m_nStarted);
    io.Hex(block.m_pCurrentHex);
    io.Hex(block.m_pNextHex);
    return io.IsWhole();
}

template <class Io, class Block>
    requires std::same_as<std::remove_const_t<Block>, SBTExecuteAttractRuntimeData>
bool Fields(Io& io, Block& block)
{
    io.Int(block.m_nStarted);
    io.Int(block.m_nLuredLeaderId);
    io.Byte(block.m_nPhase);
    return io.IsWhole();
}

template <class Io, class Block>
    requires std::same_as<std::remove_const_t<Block>, SBTExecuteFacilityAttackRuntimeData>
bool Fields(Io& io, Block& block)
{
    io.Byte(block.m_nTargetTaken);
    io.Half(block.m_nTargetHex);
    return io.IsWhole();
}

template <class Io, class Block>
    requires std::same_as<std::remove_const_t<Block>, SBTExecuteInterceptRuntimeData>
bool Fields(Io& io, Block& block)
{
    io.Int(block.m_nStarted);
    io.Int(block.m_nTargetEntry);
    io.Int(block.m_nSelectedUnitId);
    io.Byte(block.m_nState);
    for (auto& nValue : block.m_anValues) io.Int(nValue);
    io.Int(block.m_nExtraValue);
    io.Half(block.m_nTicks);
    io.Half(block.m_nHomeDistance);
    io.Half(block.m_nFootholdDistance);
    return io.IsWhole();
}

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
    return Fields(out, *this);
}

bool SBTAttackFootholdRelayAreaAttack::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    return Fields(in, *this);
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
    return Fields(out, *this);
}

bool SBTExecuteAreaAttackNodeRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    return Fields(in, *this);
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
    return Fields(out, *this);
}

bool SBTExecuteAreaOccupyRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    return Fields(in, *this);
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
    return Fields(out, *this);
}

bool SBTExecuteAttackAreaBuildingRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    return Fields(in, *this);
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
    return Fields(out, *this);
}

bool SBTExecuteAttractRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    return Fields(in, *this);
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
    return Fields(out, *this);
}

bool SBTExecuteFacilityAttackRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    return Fields(in, *this);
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
    return Fields(out, *this);
}

bool SBTExecuteInterceptRuntimeData::Read(CBehaviorTreeStream& stream)
{
    CBlockReader in(stream);
    return Fields(in, *this);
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
