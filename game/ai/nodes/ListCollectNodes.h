#pragma once
// The list-collecting nodes fill a blackboard list with the world records a
// decision needs: the output list under its key is got or made with its
// kind and emptied first, and candidates are appended at the tail in the
// order they are met. CRemoveNoInterceptPersonNode filters a person list in
// place instead. Failure stands for a missing or invalid input record and
// for an output list that could not be had; an empty result is Success.

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

// p0 army unit key, p1 rings, p2 output key (army units): the units within
// the rings of the unit's hex (its own hex left out) whose force the unit's
// force is hostile to.
class CGetArroundEnemyListNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xe5ab49e1;
    const char* GetName() const override { return "CGetArroundEnemyListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 person key, p1 formation key, p2 output key (tactics): every tactics,
// in id order, that the person knows and that can be used in the formation.
class CGetAvailableTacticsListNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xaf686835;
    const char* GetName() const override { return "CGetAvailableTacticsListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// The same test, picking at most three: first from the tactics 31..129,
// then from 0..29 (never 30 or 130).
class CSelectPersonTacticsNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x3f57c668;
    static constexpr int kPicks = 3;
    const char* GetName() const override { return "CSelectPersonTacticsNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force key, p1 output key (persons): the persons the force may
// approach, less those an employment order of the force is already on its
// way to.
class CGetCanServePersonListNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x1870191c;
    const char* GetName() const override { return "CGetCanServePersonListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force key, p1 output key (areas): the areas the force may search for
// the district of the tree's agent. The list is emptied before the force
// is tested, so an invalid force leaves it empty.
class CGetSearchAreaNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x33390d21;
    const char* GetName() const override { return "CGetSearchAreaNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 troops key, p1 selector 0..6, p2 output key (army units): the troops'
// units, each once for every test of a fixed chain it passes from the
// selector's entry point to the end (see the .cpp), so a unit may be listed
// several times.
class CGetSpecifiedArmyFlagArmyListNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xf1771d23;
    const char* GetName() const override { return "CGetSpecifiedArmyFlagArmyListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 own force key, p1 target force key, p2 output key (persons): the own
// force's captives whose home foothold is the target force's and who are
// held in a city, a gate or an army unit.
class CGetTargetForcePrisonerListNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xc1145d20;
    const char* GetName() const override { return "CGetTargetForcePrisonerListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 person list key: removes the persons who cannot intercept (effective
// ability 0 of 20 or less, or no formation 1..19 of their mask that is a
// valid formation of kind 1 with flag bit 1 clear).
class CRemoveNoInterceptPersonNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x5c744aee;
    const char* GetName() const override { return "CRemoveNoInterceptPersonNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
