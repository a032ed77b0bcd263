#pragma once
// The runtime data of the troops nodes that carry a plan over several turns:
// a node answers Running, keeps what it learned in its block of the troops'
// instance and is resumed on the next run. The blocks are saved with the
// troops record, each in a fixed form: 32-bit and 16-bit values in the save
// stream's byte order, bytes as they are, a record reference as its id
// (0 for none). On load an id of 0 gives no record, an area id above 500
// area record 0 and a hex id above 48399 hex record 0.
//
// Reset, creation and release are one operation for every block here: back
// to the reset values.

#include "engine/platform/memory/PtrList.h"
#include "game/ai/bt/BehaviorTreeRuntimeData.h"

#include <array>
#include <cstdint>

class CAreaData;
class CHexData;

// The hex id that stands for "no hex" in the blocks' hex fields.
inline constexpr std::int32_t kTroopsNoHex = 48400;

// A block whose reset, creation and release all return it to its reset
// values.
struct STroopsRuntimeData : public vexa::S_BT_RUNTIME_DATA {
    void OnCreate() override { Reset(); }
    void OnRelease() override { Reset(); }
};

// The march through relay areas towards a foothold.
struct SBTAttackFootholdRelayAreaAttack final : public STroopsRuntimeData {
    static constexpr int kSavedOffRouteAreas = 10;

    CAreaData* m_pCurrentArea = nullptr;
    CAreaData* m_pNextArea = nullptr;
    std::int32_t m_nStarted = 0;
    std::uint8_t m_nConstructionFlag = 0;
    std::uint8_t m_nEngagementFlag = 0;
    std::uint8_t m_nConstructionState = 0;
    std::int32_t m_nConstructionHex = kTroopsNoHex;
    std::uint8_t m_nEngagementState = 0;
    std::int32_t m_nEngagedLeaderId = 0;
    qlib::ptr_list<CAreaData*> m_offRouteAreas;

    std::uint32_t GetSize() const override { return sizeof(*this); }
    void Reset() override;
    bool Write(vexa::CBehaviorTreeStream& stream) const override;
    bool Read(vexa::CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 64; }
};

// The area attack through the areas of the relay hexes.
struct SBTExecuteAreaAttackNodeRuntimeData final : public STroopsRuntimeData {
    CAreaData* m_pCurrentArea = nullptr;
    CAreaData* m_pNextArea = nullptr;
    std::int32_t m_nStarted = 0;

    std::uint32_t GetSize() const override { return sizeof(*this); }
    void Reset() override;
    bool Write(vexa::CBehaviorTreeStream& stream) const override;
    bool Read(vexa::CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 12; }
};

// The area occupation on the way to a foothold.
struct SBTExecuteAreaOccupyRuntimeData final : public STroopsRuntimeData {
    CAreaData* m_pCurrentArea = nullptr;
    CAreaData* m_pNextArea = nullptr;
    std::int32_t m_nStarted = 0;
    std::uint8_t m_nConstructionState = 0;
    std::uint8_t m_nConstructionFlag = 0;
    std::int32_t m_nConstructionHex = kTroopsNoHex;

    std::uint32_t GetSize() const override { return sizeof(*this); }
    void Reset() override;
    bool Write(vexa::CBehaviorTreeStream& stream) const override;
    bool Read(vexa::CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 18; }
};

// The attack on the enemy buildings in the areas of the relay hexes.
struct SBTExecuteAttackAreaBuildingRuntimeData final : public STroopsRuntimeData {
    CHexData* m_pCurrentHex = nullptr;
    CHexData* m_pNextHex = nullptr;
    std::int32_t m_nStarted = 0;

    std::uint32_t GetSize() const override { return sizeof(*this); }
    void Reset() override;
    bool Write(vexa::CBehaviorTreeStream& stream) const override;
    bool Read(vexa::CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 12; }
};

// Luring an enemy army unit away from a threatened foothold.
struct SBTExecuteAttractRuntimeData final : public STroopsRuntimeData {
    std::int32_t m_nStarted = 0;
    std::int32_t m_nLuredLeaderId = 0;
    std::uint8_t m_nPhase = 0;

    std::uint32_t GetSize() const override { return sizeof(*this); }
    void Reset() override;
    bool Write(vexa::CBehaviorTreeStream& stream) const override;
    bool Read(vexa::CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 9; }
};

// The attack on the purpose's map object.
struct SBTExecuteFacilityAttackRuntimeData final : public STroopsRuntimeData {
    std::uint8_t m_nTargetTaken = 0;
    std::uint16_t m_nTargetHex = kTroopsNoHex;

    std::uint32_t GetSize() const override { return sizeof(*this); }
    void Reset() override;
    bool Write(vexa::CBehaviorTreeStream& stream) const override;
    bool Read(vexa::CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 3; }
};

// The interception of a caution troops before it reaches its foothold.
struct SBTExecuteInterceptRuntimeData final : public STroopsRuntimeData {
    static constexpr int kValueCount = 5;

    std::int32_t m_nStarted = 0;
    std::int32_t m_nTargetEntry = 0;
    std::int32_t m_nSelectedUnitId = 0;
    std::uint8_t m_nState = 0;
    std::array<std::int32_t, kValueCount> m_anValues{};
    std::int32_t m_nExtraValue = 0;
    std::uint16_t m_nTicks = 0;
    std::uint16_t m_nHomeDistance = 0;
    std::uint16_t m_nFootholdDistance = 0;

    std::uint32_t GetSize() const override { return sizeof(*this); }
    void Reset() override;
    bool Write(vexa::CBehaviorTreeStream& stream) const override;
    bool Read(vexa::CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 43; }
};

// The creation function a node hands out for its block: the block made in
// behaviour-tree memory; null without an allocator or when that memory
// cannot be had.
template <class TData> vexa::S_BT_RUNTIME_DATA* CreateTroopsRuntimeData(vexa::IMemoryAllocator* pAllocator)
{
    return pAllocator ? new TData : nullptr;
}
