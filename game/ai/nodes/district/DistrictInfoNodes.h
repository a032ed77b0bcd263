#pragma once
// The district leaves that publish facts about the agent's district and
// store a few decisions back into district records. They also run in trees
// of other levels, where the district is the one behind the agent (a
// troops record's district, an army unit's leader's district).

#include "game/ai/nodes/MiscNodes.h"
#include "game/ai/nodes/district/DistrictLeafNode.h"

class IGameData;

// Word 1 K output: stores the agent's district, a null pointer when the
// agent has none; Success when the store succeeded.
class CGetMyselfDistrictNode final : public CDistrictLeafNode<1> {
public:
    const char* GetName() const override { return "CGetMyselfDistrictNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Word 1 V kind 0..16, word 2 K output: the fact of that kind of the valid
// agent district (the same table as the district info reader's codes);
// Failure without a valid district, for kind 3 and for kinds outside the
// table.
class CGetMyselfDistrictInfoNode final : public CDistrictLeafNode<2> {
public:
    const char* GetName() const override { return "CGetMyselfDistrictInfoNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Word 1 K record, word 2 K integer: the integer becomes the record's sort
// value. Any record kind is accepted.
class CSetDistrictEvaluationNode final : public CMiscSetEvaluationNode<IGameData> {
public:
    const char* GetName() const override { return "CSetDistrictEvaluationNode"; }
};

// Word 1 V purpose: the valid agent district's purpose becomes the value
// clamped to -128..127. Success in every case.
class CDistrictSetPurposeNode final : public CDistrictLeafNode<1> {
public:
    const char* GetName() const override { return "CDistrictSetPurposeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Word 1 K tactics, word 2 K tactics list: appends a valid tactics record
// to the list (duplicates kept). Failure when the tactics key holds no
// pointer or no list can be had; an invalid tactics record changes nothing.
class CDistrictListAddTacticsNode final : public CDistrictLeafNode<2> {
public:
    const char* GetName() const override { return "CDistrictListAddTacticsNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Five words, none read: Success, nothing changed.
class CSetOrderListNode final : public CDistrictLeafNode<5> {
public:
    const char* GetName() const override { return "CSetOrderListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance*, void*) override
    {
        return vexa::kBehaviorTreeSuccess;
    }
};
