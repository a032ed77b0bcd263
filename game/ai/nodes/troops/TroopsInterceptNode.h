#pragma once
// The troops leaf that intercepts an enemy troops the district watches: the
// caution-troops entry named by the troops' purpose target (purpose 1). While
// the enemy keeps coming, the troops' army units are spread over the enemy
// units by strength and routed around hostile cities; the plan is given up
// (purpose 7 at the lead unit's hex, Success) when the enemy turns away,
// changes its identity or has no unit left. A closer enemy troops of the
// same force heading for the same foothold, not yet covered by the
// district's other interceptors, takes the enemy's place. The agent record
// of Execute is the troops record; the plan is kept in the troops'
// SBTExecuteInterceptRuntimeData block.

#include "game/ai/nodes/troops/TroopsLeafNode.h"
#include "game/ai/nodes/troops/TroopsRuntimeData.h"

#include <cstdint>

// Words: 0 key of an integer, the route switch (a unit that got no detour is
// routed towards its target); 1 key of an integer, the unit selection
// switch (a unit id is recorded at set-up); 2 not read. Both integers are
// read on every run, 0 when missing.
class CExecuteInterceptNode final : public CTroopsLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x73547ae5;
    const char* GetName() const override { return "CExecuteInterceptNode"; }
    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override
    {
        return &CreateTroopsRuntimeData<SBTExecuteInterceptRuntimeData>;
    }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
