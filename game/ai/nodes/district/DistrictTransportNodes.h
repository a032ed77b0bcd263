#pragma once
// The district leaves that send transport units between the district's
// footholds: surplus goods and soldiers from front cities to other front
// cities out of danger, and from the suppliers of one blackboard list to
// the needy receivers of another. Each transport's troops record gets the
// purpose 12 with its destination foothold as purpose target.
//
// Amounts in transit count for a foothold as if they had arrived: every
// transport unit (unit kind 2) of the district's force that targets the
// foothold (a city by target kind 5 and its id, a gate by kind 6 and its
// number) adds its two cargoes and its soldiers.

#include "game/ai/nodes/district/DistrictLeafNode.h"

#include <cstdint>

struct TransportRequest;

// The purpose the troops record of every transport gets.
inline constexpr int kTransportPurpose = 12;

// The order part of a transport request towards the destination foothold
// id: a city (1..51) by order kind 2 and target kind 5, a gate (52..61) by
// order kind 3 and target kind 6 with its gate number; both flags set.
// Any other id leaves the order empty (no unit can be made from it).
void FillTransportOrder(TransportRequest& request, int nLeaderId, int nDestinationId);

// No parameters. Moves the surplus of each of the district's front cities
// that is out of danger to reachable front cities of the force that are
// out of danger, are not next to the force's rear and have no transport
// under way with it: at least 1000 soldiers each, one departure of the
// district's command count each. Failure without departures left or
// without a front foothold of the district; otherwise Success.
class CCommandFrontFootholdTransportDepatureNode final : public CDistrictLeafNode<1> {
public:
    const char* GetName() const override { return "CCommandFrontFootholdTransportDepatureNode"; }
    void Initialize(const std::int32_t*, std::int32_t) override {}
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: 1 K supplier list; 2 K receiver list (foothold lists); 3 K
// second-stock reserve (at least 15000); 4 K stock reserve (at least
// 8000); 5 K soldier reserve of a supplier. Plans transports from each
// supplier to the nearest nine of the receivers with room, needy ones
// first, and departs one transport per supplier and destination. Failure
// without departures left, without either list, with an empty list or
// without a receiver with room; otherwise Success.
//
// A receiver not directly reachable from the supplier is served through an
// intermediate foothold: the first city of the district's force, other
// than the supplier's own, whose area lies on the area route from the
// supplier's area to the receiver's and that the supplier reaches; failing
// that, the district's gate of the cheapest area route from the supplier.
// Without either the pair is passed over.
class CCommandTransportDepatureNode final : public CDistrictLeafNode<5> {
public:
    const char* GetName() const override { return "CCommandTransportDepatureNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};
