#pragma once
// The troops leaves that turn a troops record's purpose into orders against
// one map object or one foothold: the first enemy building on the relay
// hexes, the purpose's map object while it stays an enemy's, a construction
// on the purpose's hex, the occupation of the purpose foothold, and an
// unguarded enemy facility on the lead unit's way home. Only the facility
// attack keeps runtime data.
//
// The troops record is the agent of the running troops instance (Failure
// for another agent), and its force is the force of its district.

#include "game/ai/nodes/troops/TroopsLeafNode.h"

#include <cstdint>

// One word, not read. Unless the purpose is in the no-march set (Failure):
// the first map object on the relay hexes (up to the first none) that is a
// building (facility 3..8) not of the troops' force is attacked by every
// unit, routes cleared, and the node answers Running; Success when there is
// none.
class CExecuteAttackBuildingNode final : public CTroopsLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x0903aace;
    const char* GetName() const override { return "CExecuteAttackBuildingNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Purpose 4 only. The first tick fixes the target hex: the hex of the
// purpose's map object when it is an enemy's, else none. While the object
// stands on that hex, stays an enemy's and is not of category 3, every unit
// attacks it (Running); otherwise the troops fall back to standing on a hex,
// the block is reset and the node answers Success.
class CExecuteFacilityAttackNode final : public CTroopsPlanLeafNode<0, SBTExecuteFacilityAttackRuntimeData> {
public:
    static constexpr std::uint32_t kTypeHash = 0x80a285a7;
    const char* GetName() const override { return "CExecuteFacilityAttackNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Purpose 5 only. On an empty construction hex every unit that is not
// building is sent home (Success). With an object there: Success for an
// enemy's category-4 object, or for the troops' own hex while a unit builds
// and the object is not yet whole; otherwise the troops fall back to
// standing on a hex (Failure).
class CExecuteConstructNode final : public CTroopsLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0xce0850fa;
    const char* GetName() const override { return "CExecuteConstructNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Not for purposes 0 and 7. Every unit is ordered to occupy the purpose
// foothold (a city by its id, a gate by its number); Success while the
// foothold is the troops' force's or an enemy's, else the troops fall back
// to standing on a hex (Failure). A target that names no foothold orders
// nothing and falls back too.
class CExecuteFootholdOccupyNode final : public CTroopsLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0x01d19a64;
    const char* GetName() const override { return "CExecuteFootholdOccupyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// A lead unit of at least 1000 soldiers, not in formation 7, looks along its
// route home for an enemy facility with no enemy army unit within 3 rings;
// the first found becomes the troops' purpose (4) and every unit attacks
// it. Failure when there is none.
class CTroopsOrderDesutructionFacilityNode final : public CTroopsLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0x0886255d;
    static constexpr int kLeastSoldiers = 1000;
    static constexpr int kExcludedFormation = 7;
    static constexpr int kGuardRings = 3;
    const char* GetName() const override { return "CTroopsOrderDesutructionFacilityNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
