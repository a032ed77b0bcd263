#pragma once
// The getter nodes: leaves that read the game world, or a number the AI's
// evaluations compute from it, into the running instance's blackboard.
// Each reads its inputs under the key hashes of its parameter words, writes
// its answer under an output key and answers Success, or Failure for an
// absent or invalid input, a kind or selector outside its table, a list
// that could not be had or a refused write. None answers Running; none
// writes a message.

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

// p0 output key: the player's force.
class CGetPlayerForceNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0xa424c232;
    const char* GetName() const override { return "CGetPlayerForceNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 building kind 0..10, p1 output key: kinds 0..9 name facilities 3..12,
// kind 10 facility 14 (facility 13 is never named).
class CGetBuildingNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x64fc2739;
    const char* GetName() const override { return "CGetBuildingNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    // The facility id of a building kind; 0 for a kind outside 0..10.
    static int FacilityOfKind(int nKind);
};

// p0 output key, p1 selector 0..12: the last force of the world's force
// list whose ruler is the selector's person, or a null pointer.
class CGetSpecificForceDataNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x2b62684d;
    const char* GetName() const override { return "CGetSpecificForceDataNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    // The ruler's person id of a selector; 0 for one outside 0..12.
    static int RulerIdOfSelector(int nSelector);
};

// p0 person A key, p1 person B key, p2 output key: their compatibility gap.
class CGetCompatibilityNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x28abf995;
    const char* GetName() const override { return "CGetCompatibilityNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key, p1 target hex key, p2 output key: the success rate of
// a fire strategy of the unit's leader against the hex.
class CGetFireStrategySuccessFireStrategyNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xa16b21a8;
    const char* GetName() const override { return "CGetFireStrategySuccessFireStrategyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 foothold key, p1 a, p2 b, p3 c, p4 output key: the foothold's food need.
class CGetFootholdNeedFoodNode final : public CParameterLeafNode<5> {
public:
    static constexpr std::uint32_t kTypeHash = 0x4b89b99a;
    const char* GetName() const override { return "CGetFootholdNeedFoodNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 foothold key, p1 a, p2 output key: the foothold's money need.
class CGetFootholdNeedMoneyNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x96dcb8bc;
    const char* GetName() const override { return "CGetFootholdNeedMoneyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force key, p1 a, p2 b, p3 c: stores every foothold's food need in its
// food-need figure.
class CGetAllFootholdNeedFoodNode final : public CParameterLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x487cd1d8;
    const char* GetName() const override { return "CGetAllFootholdNeedFoodNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force key, p1 a: stores every foothold's money need in its money-need
// figure.
class CGetAllFootholdNeedMoneyNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xa6176ffa;
    const char* GetName() const override { return "CGetAllFootholdNeedMoneyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 foothold list key, p1 a, p2 b, p3 c: sets the transport-soldier figure
// of every listed foothold.
class CGetTransportSoldierNode final : public CParameterLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0xadfb412d;
    const char* GetName() const override { return "CGetTransportSoldierNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 list kind of A, p1 key A, p2 list kind of B, p3 key B, p4 output key:
// the area route cost between the areas of the two records' hexes.
class CGetAreaDistanceNode final : public CParameterLeafNode<5> {
public:
    static constexpr std::uint32_t kTypeHash = 0x8e1f7c5e;
    const char* GetName() const override { return "CGetAreaDistanceNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 foothold key, p1 output key, p2 range, p3 key of a soldier deduction
// (optional; the word is read only when the definition gives four): the
// garrison's strength plus that of the force's army units within the range.
class CGetFootholdFightingStrengthNode final : public COptionalWordsLeafNode<3, 4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x184b7500;
    const char* GetName() const override { return "CGetFootholdFightingStrengthNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 hex key, p1 strength output key, p2 soldiers output key, p3 rings, p4
// force key, p5 army-unit list key: the force's army units around the hex.
class CGetHexAroundFightingStrengthNode final : public CParameterLeafNode<6> {
public:
    static constexpr std::uint32_t kTypeHash = 0xcdd3c2e4;
    const char* GetName() const override { return "CGetHexAroundFightingStrengthNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 person key, p1 key of the strength to reach, p2 output key: the
// soldiers (1000, 1500, ...) with which an army unit led by the person
// first rates above the strength.
class CGetBattlePowerSoldierNumNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x339cbcee;
    static constexpr int kFirstSoldiers = 1000;
    static constexpr int kSoldierStep = 500;
    const char* GetName() const override { return "CGetBattlePowerSoldierNumNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 person key, p1 parameter index 0..4, p2 formation output key, p3 value
// output key: the person's best formation for that parameter.
class CGetPersonFormationParamNode final : public CParameterLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x8a87531a;
    const char* GetName() const override { return "CGetPersonFormationParamNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 key of the delegating district, p1 kind output key, p2 target output
// key: the district's delegation target (a foothold, force or district)
// and its list kind. A definition of two words gives p0 and p2.
class CGetDelegationTargetNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x0ad9a15d;
    const char* GetName() const override { return "CGetDelegationTargetNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
};

// p0 mode, p1 timer key: mode 0 starts a timing record under the key, mode
// 1 takes the end count and gives the record back; other modes do nothing.
class CGetScopeTimeNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x1e166cbd;
    const char* GetName() const override { return "CGetScopeTimeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    // Timing records taken and not yet given back, in the whole process.
    static int GetLiveTimingRecords();
};
