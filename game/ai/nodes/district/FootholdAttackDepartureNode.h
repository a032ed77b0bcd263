#pragma once
// The district leaf that turns an attack decision into departing army
// units: out of the district's candidate footholds it sends officers
// against an enemy city or gate, groups the units of each source foothold
// into one troops record with a purpose (the mode) and up to ten relay
// hexes, and checks that what left is strong enough. When it is not, every
// unit sent in the run goes back into its home foothold and each return
// gives its district one departure back.
//
// Words (eight, in order; K a blackboard key, V a plain value):
//   0 K target foothold         1 K list of candidate source footholds
//   2 K an integer read and not used
//   3 K reserve (soldiers every source keeps); without an integer under
//     the key the word itself is the number, a negative one read as 0
//   4 K minimum second stock of a source; the same fallback
//   5 V mode 8, 9, 10 or 11, also the purpose of the troops formed
//   6 K required strength (0 when absent)   7 carried, not read
//
// Success or Failure, never Running. Everything one run needs lives in a
// run record on the stack, not in the node, which the district tree
// shares among every district it runs for.

#include "game/ai/nodes/district/DistrictLeafNode.h"

#include <cstdint>
#include <vector>

class CFootholdData;
class CPersonData;
class CTroopsData;
struct ArmyUnitRequest;

namespace foothold_attack {
// The modes (troops purposes) the node knows.
inline constexpr int kModeSiege = 8;
inline constexpr int kModeAttack = 9;
inline constexpr int kModeRaid = 10;
inline constexpr int kModeAdvance = 11;
// A unit leaves with more than this, and its source keeps the reserve and
// this much more.
inline constexpr int kSoldierFloor = 1000;
// Mode 11 raises the strength its departures aim at to at least this.
inline constexpr int kAdvanceStrength = 1500;
// A troops record holds at most this many relay hexes.
inline constexpr int kMaxRelayHexes = 10;
// Leader ids from this one up are not written into a troops record.
inline constexpr int kFirstUnrecordedLeader = 6000;
// Route flags of the node's hex route searches, and the work buffer.
inline constexpr int kRouteFlags = 1;
inline constexpr int kRouteSlot = 2;
} // namespace foothold_attack

class CCommandFootholdAttackDepatureNode final : public CDistrictLeafNode<8> {
public:
    static constexpr std::uint32_t kTypeHash = 0xb6ffa11b;

    const char* GetName() const override { return "CCommandFootholdAttackDepatureNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;

    // The departure request for the leader against the target: soldiers
    // (his command limit, at least 1000, or a smaller non-zero offer), his
    // formation of the highest rank byte (ties: the lower id), his force's
    // water formation, tactics, the order against the city (4, kind 5) or
    // gate (5, kind 6) and the behaviour settings by his personality. The
    // request keeps its defaults from the first step that cannot be filled
    // (no known formation, no valid force).
    static void FillAttackDepartureRequest(const CFootholdData& target, const CPersonData& leader,
                                           ArmyUnitRequest& request, int nSoldiersOffered);

    // The candidate area route a troops record takes among nRoutes: a
    // seeded draw r over nRoutes (by the troops id and the world's level
    // byte: 0 below 11, 1 for 11..20, 2 from 21) gives the route at
    // max(r - 1, 0), so the first is taken for draws 0 and 1 and the last
    // one never when there are two or more.
    static int ChooseCandidateRoute(int nRoutes, int nTroopsId);

    // What one run works on (filled by Execute, walked by the modes).
    struct SRun {
        CFootholdData* m_pTarget = nullptr;
        std::vector<CFootholdData*> m_sources;
        // The required strength, scaled by mode, less the strength of every
        // unit sent.
        std::int32_t m_nRemainingStrength = 0;
        std::int32_t m_nReserve = 0;
        std::int32_t m_nMinSecondStock = 0;
        // Set: the modes that may take candidate area routes do.
        bool m_bCandidateRoutes = false;
        std::vector<CTroopsData*> m_formed;
    };

    // The mode operations: 0 when no troops record was formed, 1 when one
    // was, 2 when a source's direct route could not be found (the run then
    // ends there; the group already sent from that source is kept in the
    // formed list without purpose or relays, so the strength check and the
    // recall cover it).
    static int FormTroopsForPurpose8(SRun& run);
    static int FormTroopsForPurpose9(SRun& run);
    static int FormTroopsForPurpose10(SRun& run);
    static int FormTroopsForPurpose11(SRun& run);
};
