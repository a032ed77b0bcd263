// Route edits and the position evaluations of computer army units.

#include "game/ai/planning/ArmyPositionEvaluations.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <array>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;

constexpr int kNone = 48400;
// Bit 0 of a unit's state flags: it is fighting.
constexpr int kFighting = 1;

class ArmyPositionTest : public CAreaPlanningTest {
protected:
    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_pUnit = &UnitOfForce3At(kUnitHex);
        m_pUnit->SetConditionFlags(kFighting);
        for (int i = 0; i < CArmyUnitData::kRouteSlots; ++i) m_pUnit->SetRouteHex(i, kNone);
    }
    std::vector<int> Route() const
    {
        std::vector<int> route;
        for (int i = 0; i < CArmyUnitData::kRouteSlots; ++i) route.push_back(m_pUnit->GetRouteHex(i));
        return route;
    }
    // An enemy unit of force 5 north of the unit, holding on to it.
    CArmyUnitData& EngagingEnemy()
    {
        CArmyUnitData& enemy = m_world.ForceArmyUnit(2, 5, GetNeighborHexId(kUnitHex, 2), 0);
        enemy.SetConditionFlags(kFighting);
        enemy.SetTarget(27, m_pUnit->GetId());
        m_pUnit->SetTarget(27, enemy.GetId());
        return enemy;
    }
    static constexpr int kUnitHex = HexIdAt(40, 30);
    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(ArmyPositionTest, APrependedHexGoesFirstAndTheRouteCloses)
{
    const int a = HexIdAt(41, 30);
    const int b = HexIdAt(42, 30);
    const int x = HexIdAt(39, 30);
    const struct {
        std::array<int, 5> before;
        std::vector<int> after;
    } cases[] = {
        {{a, b, kNone, kNone, kNone}, {x, a, b, kNone, kNone}},
        {{a, kNone, b, kNone, kNone}, {x, a, b, kNone, kNone}}, // gaps close up
        {{a, b, a, b, a}, {x, a, b, a, b}},                      // a full route drops its last
        {{x, a, kNone, kNone, kNone}, {x, a, kNone, kNone, kNone}}, // already first
        {{kNone, kNone, kNone, kNone, a}, {x, a, kNone, kNone, a}}, // later entries keep their values
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i) m_pUnit->SetRouteHex(i, c.before[static_cast<std::size_t>(i)]);
        PrependRouteHex(*m_pUnit, x);
        EXPECT_EQ(Route(), c.after);
    }
}

TEST_F(ArmyPositionTest, FavouredGroundUnderfootGivesNoStepAndNearbyFavouredGroundIsTaken)
{
    EngagingEnemy();
    m_world.Terrain(5, 2);
    m_world.LeaderOf(1).SetPersonality(0, 70);
    const int nForest = HexIdAt(40, 32);
    Root().GetHex(nForest)->SetTerrainId(5);
    EXPECT_EQ(EvaluateAdvantagePosition(*m_pUnit), 1);
    EXPECT_EQ(m_pUnit->GetRouteHex(0), nForest);

    m_pUnit->SetRouteHex(0, kNone);
    Root().GetHex(kUnitHex)->SetTerrainId(5);
    EXPECT_EQ(EvaluateAdvantagePosition(*m_pUnit), 0);
    EXPECT_EQ(m_pUnit->GetRouteHex(0), kNone);
}

TEST_F(ArmyPositionTest, AnEnemyEngagingByEitherTargetSlotOrStayingCounts)
{
    CArmyUnitData& enemy = EngagingEnemy();
    m_world.Terrain(5, 2);
    m_world.LeaderOf(1).SetPersonality(0, 70);
    Root().GetHex(HexIdAt(40, 32))->SetTerrainId(5);
    const struct {
        int nFirstKind, nFirstIndex, nSecondKind, nSecondIndex, nAfterOrder;
        int nExpected;
    } cases[] = {
        {27, m_pUnit->GetId(), 255, 0, 0, 1},
        {255, 0, 27, m_pUnit->GetId(), 0, 1},
        {27, 99, 27, 98, 0, 0}, // holding other units
        {9, 0, 255, 0, 0, 0},
        {9, 0, 255, 0, 2, 1}, // staying put counts as engaging
    };
    for (const auto& c : cases) {
        enemy.SetTarget(c.nFirstKind, c.nFirstIndex);
        enemy.SetLockedTarget(c.nSecondKind, c.nSecondIndex);
        enemy.SetByteE(c.nAfterOrder);
        m_pUnit->SetRouteHex(0, kNone);
        EXPECT_EQ(EvaluateAdvantagePosition(*m_pUnit), c.nExpected) << c.nFirstKind << " " << c.nSecondKind;
    }
    m_pUnit->SetConditionFlags(0);
    EXPECT_EQ(EvaluateAdvantagePosition(*m_pUnit), 0) << "a unit that is not fighting";
}

TEST_F(ArmyPositionTest, TheHigherPriorityOwnFacilityWinsOverANearerOne)
{
    EngagingEnemy(); // north of the unit
    m_world.Facility(3, 4);
    m_world.Facility(8, 4);
    CObjectData& nearer = m_world.MapObject(70, HexIdAt(40, 33), 3);
    CObjectData& farther = m_world.MapObject(71, HexIdAt(44, 30), 8);
    nearer.SetForceId(3);
    farther.SetForceId(3);
    EXPECT_EQ(EvaluateAdvantagePosition(*m_pUnit), 1);
    // The enemy (the reference for facility 8) lies west and north of it.
    EXPECT_EQ(m_pUnit->GetRouteHex(0), GetNeighborHexId(HexIdAt(44, 30), 1));
}

TEST_F(ArmyPositionTest, OnlyAStrongerRestingPartnerOnTheSameTargetDrawsTheUnit)
{
    CFormationData& formation = *Root().GetFormation(2);
    formation.SetParam(CFormationData::kParamAttackOnFootholds, 50);
    m_pUnit->SetLandFormation(2);
    m_pUnit->SetTarget(5, 1);
    CArmyUnitData& partner = m_world.ForceArmyUnit(3, 3, HexIdAt(42, 30), 0);
    partner.SetLandFormation(2);
    m_pUnit->SetLimitedValue(80);
    partner.SetLimitedValue(80);
    partner.SetTarget(5, 1);
    EXPECT_EQ(EvaluateObjectAttackingArmyPosition(*m_pUnit), 0) << "an equal partner";
    // The partner's formation attacks footholds twice as hard.
    Root().GetFormation(3)->SetParam(CFormationData::kParamAttackOnFootholds, 100);
    partner.SetLandFormation(3);
    EXPECT_EQ(EvaluateObjectAttackingArmyPosition(*m_pUnit), 1);
    EXPECT_EQ(m_pUnit->GetRouteHex(0), HexIdAt(42, 30));

    m_pUnit->SetRouteHex(0, kNone);
    partner.SetConditionFlags(kFighting);
    EXPECT_EQ(EvaluateObjectAttackingArmyPosition(*m_pUnit), 0) << "a partner that fights itself";
    partner.SetConditionFlags(0);
    partner.SetTarget(5, 2);
    EXPECT_EQ(EvaluateObjectAttackingArmyPosition(*m_pUnit), 0) << "another target";
}

TEST_F(ArmyPositionTest, TheEscapeRadiusFollowsTheLeadersSecondAbility)
{
    // The unit's own force holds the rings inside the gap ring, force 5
    // the gap ring: only a hex of the gap ring can open the way home.
    const auto encircle = [this](int nGapRing) {
        qlib::ptr_list<CHexData*> ring;
        for (int r = 1; r <= 6; ++r) {
            CollectHexRing(kUnitHex, r, ring);
            for (CHexData* const pHex : ring) pHex->SetForceId(r < nGapRing ? 3 : (r == nGapRing ? 5 : 0));
        }
    };
    const struct {
        int nGapRing;
        int nAbility;
        int nExpected;
    } cases[] = {
        {2, 59, 1}, {2, 60, 1}, {3, 60, 0}, // 59 and 60 search two rings
        {3, 70, 1}, {5, 80, 0}, {5, 90, 1}, // 70 three, 80 four, 90 five
    };
    CPersonData& leader = m_world.LeaderOf(1);
    for (const auto& c : cases) {
        encircle(c.nGapRing);
        leader.SetAbility(2, c.nAbility);
        ASSERT_EQ(leader.GetEffectiveAbility(2), c.nAbility);
        m_pUnit->SetTarget(5, 1);
        m_pUnit->SetOrderKind(4);
        m_pUnit->SetByteE(0);
        EXPECT_EQ(EvaluateRecoverLogistics(*m_pUnit), c.nExpected) << c.nGapRing << " " << c.nAbility;
        if (c.nExpected == 1) {
            // Not adjacent: a move order to the escape hex.
            EXPECT_EQ(m_pUnit->GetOrderKind(), 1);
            EXPECT_EQ(m_pUnit->GetTargetKind(), 9);
            EXPECT_GE(HexDistance(kUnitHex, m_pUnit->GetTargetIndex()), 2);
            EXPECT_EQ(m_pUnit->GetByteE(), 1);
        } else {
            EXPECT_EQ(m_pUnit->GetOrderKind(), 4);
            EXPECT_EQ(m_pUnit->GetByteE(), 0);
        }
    }
}

TEST_F(ArmyPositionTest, AnAdjacentEscapeHexIsAStepAndAUnitSuppliedByItsHomeIsNeverSent)
{
    qlib::ptr_list<CHexData*> ring;
    CollectHexRing(kUnitHex, 1, ring);
    for (CHexData* const pHex : ring) pHex->SetForceId(5);
    m_pUnit->SetConditionFlags(kFighting | CArmyUnitData::kConditionSuppliedByHome);
    EXPECT_EQ(EvaluateRecoverLogistics(*m_pUnit), 0);
    m_pUnit->SetConditionFlags(kFighting);
    m_pUnit->SetOrderKind(4);
    EXPECT_EQ(EvaluateRecoverLogistics(*m_pUnit), 1);
    EXPECT_EQ(m_pUnit->GetRouteHex(0), (*ring.begin())->GetId());
    EXPECT_EQ(m_pUnit->GetOrderKind(), 4);
    EXPECT_EQ(m_pUnit->GetByteE(), 1);
    for (CHexData* const pHex : ring) EXPECT_EQ(pHex->GetForceId(), 5);
}

TEST_F(ArmyPositionTest, AFreeAreaCentreWithinTheFormationsReachIsTaken)
{
    CFormationData& formation = *Root().GetFormation(2);
    formation.SetParam(CFormationData::kParamMobility, 29); // two rings
    m_pUnit->SetLandFormation(2);
    const int nCentre = HexIdAt(40, 32);
    m_world.Area(7, 1, nCentre);
    Root().GetHex(nCentre)->SetForceId(5);
    EXPECT_EQ(EvaluateOccupyNeighborCapital(*m_pUnit), 1);
    EXPECT_EQ(m_pUnit->GetRouteHex(0), nCentre);

    m_pUnit->SetRouteHex(0, kNone);
    formation.SetParam(CFormationData::kParamMobility, 19);
    EXPECT_EQ(EvaluateOccupyNeighborCapital(*m_pUnit), 0) << "out of reach";
    formation.SetParam(CFormationData::kParamMobility, 29);
    m_world.ForceArmyUnit(4, 5, nCentre, 0);
    EXPECT_EQ(EvaluateOccupyNeighborCapital(*m_pUnit), 0) << "a unit stands on it";
    EXPECT_EQ(m_pUnit->GetRouteHex(0), kNone);
}

TEST_F(ArmyPositionTest, HostileFacilitiesCoverTheirOwnHexesOnly)
{
    m_world.Facility(6, 4);
    m_world.Facility(4, 4);
    const int nTower = HexIdAt(50, 50);
    const int nWall = GetNeighborHexId(nTower, 3);
    m_world.MapObject(80, {nTower, nWall}, 6).SetForceId(5);
    m_world.MapObject(81, HexIdAt(52, 50), 4).SetForceId(5);
    m_world.MapObject(82, HexIdAt(48, 50), 6).SetForceId(3);
    const struct {
        int nHex;
        int nForce;
        int nExpected;
    } cases[] = {
        {nTower, 3, 1},           {nWall, 3, 1},           // both hexes of the tower
        {nTower, 5, 0},                                    // its own force
        {GetNeighborHexId(nTower, 5), 3, 0},               // next to it
        {HexIdAt(52, 50), 3, 0},                           // facility 4 covers nothing
        {HexIdAt(48, 50), 3, 0},                           // force 3's own tower
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsHexCoveredByHostileFacility(Root().GetHex(c.nHex), c.nForce), c.nExpected)
            << c.nHex << " " << c.nForce;
    EXPECT_EQ(IsHexCoveredByHostileFacility(nullptr, 3), 0);
}

TEST_F(ArmyPositionTest, AUnitOnAHostileFacilitysHexStepsToTheNearestUncoveredHex)
{
    const CArmyUnitData& enemy = EngagingEnemy();
    m_world.Facility(6, 4);
    // The unit stands on a wall hex of a tower anchored south of it.
    const int nAnchor = GetNeighborHexId(kUnitHex, 5);
    m_world.MapObject(80, {nAnchor, kUnitHex}, 6).SetForceId(5);
    EXPECT_EQ(EvaluateAdvantagePosition(*m_pUnit), 1);
    // Of the hexes around the tower in walk order, the first of those
    // nearest the unit, leaving out the tower's own and the enemy's.
    qlib::ptr_list<CHexData*> around;
    CollectHexesInRange(nAnchor, 4, around);
    int nExpected = kNone;
    int nBest = 1000;
    for (const CHexData* const pHex : around) {
        const int nId = pHex->GetId();
        if (nId == kUnitHex || nId == nAnchor || nId == enemy.GetHexId()) continue;
        if (HexDistance(kUnitHex, nId) < nBest) {
            nBest = HexDistance(kUnitHex, nId);
            nExpected = nId;
        }
    }
    EXPECT_EQ(m_pUnit->GetRouteHex(0), nExpected) << "the first free neighbour outside the tower; the enemy's hex is taken";
}

} // namespace
