#pragma once
// The district leaves that turn officers and soldiers into army units on the
// map and group units into troops. CDepartureNode and
// CDepartureTransportNode depart one unit from a request that earlier nodes
// prepared piece by piece on the blackboard; CCommandAreaTryGetDepartureNode
// decides by itself and sends one unit to seize an area on the way to an
// enemy foothold; CDepartureTroopsCreateNode joins units into new troops
// with a purpose; CGetUnusedTroopsIndexNode publishes the id of the first
// troops record not in use.

#include "game/ai/nodes/district/DistrictLeafNode.h"

#include <cstdint>

// Words: K home foothold, K target foothold. When the agent district has a
// command left and the home foothold's force is hostile to the target's,
// takes the first area on the hex route from home to the target that the
// target's force owns (no terrain-17 area, no city's own area) and sends the
// best officer of the home foothold able to lead formation 1 or 2 with up to
// his command limit of the home's soldiers (at least 1000) to take it: his
// troops get purpose 21 on the area's hex. Never more than one unit a tick;
// Failure when the area is being taken already by a unit of the same home.
class CCommandAreaTryGetDepartureNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xc48bfb68;
    const char* GetName() const override { return "CCommandAreaTryGetDepartureNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Fourteen parameters from a block whose word 10 is skipped: K leader,
// K soldiers (integer), K formation, K tactics list, V order kind, K target,
// V engage setting, V hold flag, V line flag, V order text setting, (not
// read), K output army unit, K facility, K second build hex. The leader of
// the agent's force, with a command left in his district, departs from his
// home foothold with the soldiers, the formation, the first three tactics
// of the list the formation may use, and the order on the target the order
// kind asks for (see the .cpp); the unit is stored under the output key.
class CDepartureNode final : public CDistrictLeafNode<14> {
public:
    static constexpr std::uint32_t kTypeHash = 0x5de944ee;
    const char* GetName() const override { return "CDepartureNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
};

// Words: K leader, K soldiers, K stock cargo, K second-stock cargo (integers,
// 0 when absent), V kind (2 city, 3 gate), K target foothold, V transport
// flag. A transport unit of the leader (agent's force, a command left) to a
// city or gate of the kind; any other kind, or a target not of the kind,
// gives Failure.
class CDepartureTransportNode final : public CDistrictLeafNode<7> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6749dcb8;
    const char* GetName() const override { return "CDepartureTransportNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K army unit list, V purpose, K purpose target, K output troops (read
// only when the block does not hold exactly three words). The units of the
// list leave their troops (a troops record of one unit is dissolved; troops
// led by the leaving unit's leader get the leader of another of their
// units) and form new troops, led by the first unit's leader, with the
// purpose and its target. Failure with nothing changed when the list is
// missing or empty, a unit is on a campaign, or no troops record would be
// free for the new troops.
class CDepartureTroopsCreateNode final : public CDistrictLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0xd6821309;
    const char* GetName() const override { return "CDepartureTroopsCreateNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
};

// Words: K output (integer). Writes the id of the first troops record 1..500
// not in use; Failure when every record is in use.
class CGetUnusedTroopsIndexNode final : public CDistrictLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x412b972e;
    const char* GetName() const override { return "CGetUnusedTroopsIndexNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};
