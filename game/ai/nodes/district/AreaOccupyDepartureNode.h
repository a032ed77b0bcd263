#pragma once
// The district leaf that sends army units to occupy a list of areas: each
// area goes to the nearest suitable foothold of the district, the areas of
// a foothold are grouped into short tours, and each tour departs under one
// troops record whose relay hexes are the tour's area hexes, with leaders,
// formations and soldiers chosen by the district's directive.

#include "game/ai/nodes/district/DistrictLeafNode.h"

#include <cstdint>

class CFootholdData;
class CFormationData;
class CPersonData;

// Directives of the district (GetDistrictDirective) that the node knows.
namespace occupy_directive {
inline constexpr int kPlain = 3;
inline constexpr int kForced = 13;
inline constexpr int kSpread = 14;
inline constexpr int kPairs = 15;
inline constexpr int kMassed = 16;
} // namespace occupy_directive

// The shape of the tours a directive plans: at most m_nGroups groups of up
// to m_nAreas areas, each led by up to m_nLeaders persons.
struct SOccupyGroupShape {
    int m_nGroups = 1;
    int m_nAreas = 1;
    int m_nLeaders = 1;
};
SOccupyGroupShape GetOccupyGroupShape(int nDirective);

// The formation a leader takes under the directive (null: none): the known
// formation of the highest rank for 3, 13 and 16; formation 1, else 5,
// else that for 15; the first known of 5, 4, 1, 3, 2, else that for 14;
// none under any other directive.
const CFormationData* ChooseOccupyFormation(const CPersonData& leader, int nDirective);

// The soldiers a leader takes from the budget under the directive, by his
// command limit, the formation's soldier thresholds and the danger class
// of his home foothold: 1000 in danger class 0, at least 2000, 5000 or
// 8000 in classes 1, 2 and 3; 0 when below 1000.
int ComputeOccupySoldiers(const CPersonData& leader, int nDirective, int nBudget,
                          const CFormationData* pFormation, const CFootholdData* pHome);

// Words: 1 K target area list (edited in place); 2 K soldier reserve of a
// source foothold (3000 when absent); 3 carried; 4 K minimum second stock
// of a source foothold (9999 when absent); 5 K integer forcing the
// directive 13 when non-zero; 6 K list of footholds that send nobody (only
// from a block of more than five words). The reserve and the minimum are
// read afresh in every run: a district whose keys are absent gets the
// defaults, never another district's values.
//
// An area is dropped when a city or gate next to it belongs to another
// force, when 75 % or more of its neighbours are held by other forces (an
// area without neighbours has no such share and stays), when its city's
// force is allied to the district's, or when no source foothold is within
// three area steps.
// Failure without the list, with an empty list or without departures left;
// otherwise Success.
class CCommandAreaOccupyDepatureNode final : public CDistrictLeafNode<6> {
public:
    static constexpr std::int32_t kDefaultSoldierReserve = 3000;
    static constexpr std::int32_t kDefaultMinimumSecondStock = 9999;

    const char* GetName() const override { return "CCommandAreaOccupyDepatureNode"; }
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};
