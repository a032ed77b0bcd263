#pragma once
// CLoopListElementNode: the game's one composite. It runs its children once
// for every element of a sequence of world records, writing the element to
// the blackboard first, so that a tree runs one subtree for every district
// of a force, every hex of a list and so on.
//
// Parameter words (read by the node itself when the factory makes it; the
// node takes no label): p0 the source (1 the whole world, 2 a list on the
// blackboard, any other value the agent's own records), p1 the element
// kind, p2 the key of the blackboard list (source 2), p3 the key each
// element is written under.
//
// Element kinds, by source:
//
//   kind  records        whole world (1)              agent's own (by "AgentType")
//    1    persons        person list                  force 4, district 3
//    2    army units     first army-unit list         force 4, district 3, troops 2
//    3    troops         valid troops of ids 0..500   district 3
//    4    districts      district list                force 4
//    5    forces         force list                   -
//    6    hexes          every hex, ids 0..48399      -
//    7    areas          area list                    -
//    8    cities         city list                    force 4, district 3
//    9    gates          gate list                    -
//   10    footholds      foothold list                force 4, district 3
//   11,12 any            -                            -
//   13    formations     ids 0..20                    -
//   14    tactics        ids 0..130                   -
//   15    gems           ids 0..30                    force 4: each gem 1..30 as often as the force holds it
//
// With source 2 every kind 1..15 walks the blackboard's pointer list under
// the list key, in list order. Another kind, a missing list or a relation
// the agent type does not have walks nothing.
//
// Per element: the children run in order (each entered, executed and
// exited; a child that answers Running is exited and not resumed) while the
// blackboard integer "IsLoopBreak" is missing or below 1 and they succeed.
// After the children, an "IsLoopBreak" above 0 is set back to 0 and ends the
// loop. The node answers Success whatever its children answered. The
// element key keeps the last element written.
//
// The sequence is taken before the first child runs: children may change
// the list the loop walks (remove nodes empty and refill lists) without
// the loop reading nodes that were given back.

#include "game/ai/bt/BehaviorTreeNode.h"

#include <cstdint>
#include <vector>

class CLoopListElementNode final : public vexa::CBehaviorTreeCompositeNode {
public:
    static constexpr std::int32_t kSourceWorld = 1;
    static constexpr std::int32_t kSourceList = 2;

    CLoopListElementNode(const std::int32_t* pWords, std::int32_t nCount);

    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CLoopListElementNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;

    std::int32_t GetSource() const { return m_nSource; }
    std::int32_t GetElementKind() const { return m_nElementKind; }

    // The elements the loop walks for the instance and agent record.
    void CollectElements(const vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                         std::vector<void*>& elements) const;

private:
    std::int32_t m_nSource = 0;
    std::int32_t m_nListKey = 0;
    std::int32_t m_nElementKind = 0;
    std::int32_t m_nElementKey = 0;
};

// The factory's creator of the node (id 0x78f9c619); null when the
// behaviour-tree pool is exhausted.
vexa::CBehaviorTreeNode* CreateLoopListElementNode(const std::int32_t* pWords, std::int32_t nCount);
