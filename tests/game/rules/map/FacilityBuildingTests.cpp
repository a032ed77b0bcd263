#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/FacilityBuilding.h"
#include "game/rules/map/FacilityConstruction.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kOwn = 3;
constexpr int kHostile = 4;
constexpr int kAllied = 5;
constexpr int kArea = 7;
constexpr std::uint32_t kAnyTerrain = 0x7FFFFFFFu;
const int kSite = HexIdAt(100, 100);

std::vector<int> Ids(const qlib::ptr_list<CHexData*>& list)
{
    std::vector<int> ids;
    for (const CHexData* const pHex : list) ids.push_back(pHex ? pHex->GetId() : -1);
    std::sort(ids.begin(), ids.end());
    return ids;
}

class CFacilityBuildingTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kOwn);
        m_world.Force(kHostile);
        m_world.Force(kAllied).Alliance(kOwn, 12);
        m_world.City(1, kOwn, HexIdAt(90, 90));
        CAreaData& area = m_world.Area(kArea, 1, kSite);
        area.SetFacilitySlots(3);
        // The site's area: 11 x 11 hexes around it, held by the own force.
        for (int dc = -5; dc <= 5; ++dc) {
            for (int dr = -5; dr <= 5; ++dr) {
                Hex(HexIdAt(100 + dc, 100 + dr)).SetAreaId(kArea);
                Hex(HexIdAt(100 + dc, 100 + dr)).SetForceId(kOwn);
            }
        }
    }
    CFacilityData& Facility(int nId, int nKind, int nSpacing = 0)
    {
        CFacilityData& facility = m_world.Facility(nId, nKind);
        facility.SetFootholdKindMask(kAnyTerrain);
        facility.SetSpacing(nSpacing);
        facility.SetBuildCost(100);
        return facility;
    }
    CForceData& Force(int nId) const { return *Root().GetForce(nId); }
    int m_nNextObject = 100;
    CObjectData& Object(int nHexId, int nFacility) { return m_world.MapObject(m_nNextObject++, nHexId, nFacility); }
};

TEST_F(CFacilityBuildingTest, AHexAllowsTheFacilitiesWhoseMaskHasItsTerrain)
{
    Facility(1, 1).SetFootholdKindMask(1u << worldbuild::kDefaultTerrain);
    Facility(2, 1).SetFootholdKindMask(1u << 5);
    Facility(3, 2);
    qlib::ptr_list<CFacilityData*> list;
    EXPECT_EQ(Hex(kSite).CollectBuildableFacilities(list), 2);
    std::vector<int> ids;
    for (const CFacilityData* const p : list) ids.push_back(p->GetId());
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    m_world.Terrain(5, worldbuild::kDefaultMoveCost);
    Hex(kSite).SetTerrainId(5);
    EXPECT_EQ(Hex(kSite).CollectBuildableFacilities(list), 2);
    EXPECT_FALSE(Force(kOwn).CanBuildFacilityAt(&Hex(kSite), Root().GetFacility(1)));
    EXPECT_TRUE(Force(kOwn).CanBuildFacilityAt(&Hex(kSite), Root().GetFacility(2)));
}

TEST_F(CFacilityBuildingTest, SlotsCountFacilitiesOfKindsTwoToFourOnly)
{
    Facility(1, 1);
    Facility(2, 2);
    Facility(4, 4);
    CAreaData& area = *Root().GetArea(kArea);
    Object(HexIdAt(96, 96), 1);
    Object(HexIdAt(96, 104), 2);
    Object(HexIdAt(104, 96), 4);
    EXPECT_FALSE(area.IsFacilitySlotsFull()) << "the kind-1 facility takes no slot";
    Object(HexIdAt(104, 104), 2);
    EXPECT_TRUE(area.IsFacilitySlotsFull());
    EXPECT_FALSE(Force(kOwn).CanBuildFacilityAt(&Hex(kSite), Root().GetFacility(1))) << "no fourth of any kind";
}

TEST_F(CFacilityBuildingTest, SpacingIsTheNeighboursAndCountsByItsKind)
{
    struct Case {
        int nKind;
        int nSpacing;
        bool bNewIsKind2;
        bool bFree;
    };
    const Case cases[] = {
        {1, 2, false, false}, // two rings away, spacing 2 blocks
        {1, 1, false, true},  // spacing 1 does not reach
        {3, 9, true, true},   // kind 3 never blocks
        {4, 9, true, true},   // nor kind 4
        {2, 9, false, true},  // kind 2 blocks only a new kind 2
        {2, 2, true, false},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        Facility(9, c.nKind, c.nSpacing);
        Object(HexIdAt(100, 102), 9);
        EXPECT_EQ(CheckFacilitySpacing(&Hex(kSite), c.bNewIsKind2), c.bFree)
            << "kind " << c.nKind << " spacing " << c.nSpacing << " new kind 2 " << c.bNewIsKind2;
    }
}

TEST_F(CFacilityBuildingTest, AForceBuildsOnItsOwnGroundOrAHostileForcesNeverAnAllys)
{
    const CFacilityData& facility = Facility(1, 1);
    CForceData& own = Force(kOwn);
    EXPECT_TRUE(own.CanBuildFacilityAt(&Hex(kSite), &facility));
    Hex(kSite).SetForceId(kHostile);
    EXPECT_TRUE(own.CanBuildFacilityAt(&Hex(kSite), &facility));
    Hex(kSite).SetForceId(kAllied);
    EXPECT_FALSE(own.CanBuildFacilityAt(&Hex(kSite), &facility));
    Hex(kSite).SetForceId(kOwn);
    Object(kSite, 1);
    EXPECT_FALSE(own.CanBuildFacilityAt(&Hex(kSite), &facility)) << "something stands there";
}

TEST_F(CFacilityBuildingTest, APassableFacilityOnlyInAnAreaOfTheBuildersForce)
{
    const CFacilityData& facility = Facility(4, 4);
    EXPECT_TRUE(Force(kOwn).CanBuildFacilityAt(&Hex(HexIdAt(101, 101)), &facility));
    EXPECT_FALSE(Force(kHostile).CanBuildFacilityAt(&Hex(HexIdAt(101, 101)), &facility))
        << "the hex may be taken, but the area is the other force's";
}

TEST_F(CFacilityBuildingTest, RequirementsOfPolicyAndPersonality)
{
    CFacilityData& facility = Facility(1, 1);
    CPersonData& builder = *Root().FindPerson(1000 + kOwn);
    EXPECT_TRUE(MeetsFacilityRequirements(&builder, &facility));
    facility.SetRequiredPolicy(150, 3);
    EXPECT_TRUE(MeetsFacilityRequirements(&builder, &facility)) << "policy effect 150 reads record 0: no requirement";
    m_world.PolicyEffect(12, {1, 2, 3});
    facility.SetRequiredPolicy(12, 1);
    EXPECT_FALSE(MeetsFacilityRequirements(&builder, &facility)) << "the force has no level in row 12";
    facility.SetRequiredPolicy(0, 0);
    facility.SetRequiredPersonalityKind(44);
    EXPECT_FALSE(MeetsFacilityRequirements(&builder, &facility));
    m_world.Personality(9, 44, 1);
    builder.SetPersonality(0, 9);
    EXPECT_TRUE(MeetsFacilityRequirements(&builder, &facility));
    EXPECT_FALSE(MeetsFacilityRequirements(Root().GetPersonAt(0), &facility));
}

TEST_F(CFacilityBuildingTest, AGroupIsJudgedByItsFirstPersonsForce)
{
    const CFacilityData& facility = Facility(1, 1);
    Hex(kSite).SetForceId(kAllied);
    qlib::ptr_list<CPersonData*> group;
    group.AppendToSharedList(Root().FindPerson(1000 + kOwn));
    group.AppendToSharedList(Root().FindPerson(1000 + kAllied));
    EXPECT_FALSE(CanPersonListBuildFacility(group, &Hex(kSite), &facility));
    group.ClearSharedList();
    group.AppendToSharedList(Root().FindPerson(1000 + kAllied));
    group.AppendToSharedList(Root().FindPerson(1000 + kOwn));
    EXPECT_TRUE(CanPersonListBuildFacility(group, &Hex(kSite), &facility));
    group.ClearSharedList();
    EXPECT_FALSE(CanPersonListBuildFacility(group, &Hex(kSite), &facility)) << "nobody to build";
}

TEST_F(CFacilityBuildingTest, TheComputerPlayersTestLetsEveryKindBlockOutToSevenRings)
{
    Facility(1, 1);
    Facility(3, 3, 7);
    EXPECT_TRUE(Hex(kSite).IsBuildableFor(kOwn));
    // A chain piece six rings away, anchored seven rings away: spacing 7
    // reaches its anchor.
    CObjectData& chain = Object(HexIdAt(107, 100), 3);
    Hex(HexIdAt(106, 100)).SetObjectId(chain.GetId(), false);
    EXPECT_FALSE(Hex(kSite).IsBuildableFor(kOwn));
    Root().GetFacility(3)->SetSpacing(6);
    EXPECT_TRUE(Hex(kSite).IsBuildableFor(kOwn)) << "measured to the anchor, not to the nearer piece";
    Hex(kSite).SetConditionTime(5);
    EXPECT_FALSE(Hex(kSite).IsBuildableFor(kOwn)) << "a burning hex";
}

TEST_F(CFacilityBuildingTest, ConstructionAmountsOfTheExamples)
{
    CPersonData& builder = *Root().FindPerson(1000 + kOwn);
    builder.SetAbility(3, 60);
    ASSERT_EQ(builder.GetEffectiveAbility(3), 60);
    struct Case {
        int nKind;
        int nEffect28;
        int nExpected;
    };
    const Case cases[] = {
        {1, 0, 44}, // o = 18, d = 24.4949
        {4, 0, 1},  // 0.88 raised to 1
        {3, 0, 88},
        {1, -5, 44 - 2},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CPersonData& person = *Root().FindPerson(1000 + kOwn);
        person.SetAbility(3, 60);
        if (c.nEffect28 != 0) {
            m_world.Personality(9, facility_building::kConstructionEffect, c.nEffect28);
            person.SetPersonality(0, 9);
        }
        EXPECT_EQ(ComputeConstructionAmount(&Facility(1, c.nKind), &person, 3000), c.nExpected) << c.nKind;
    }
    EXPECT_EQ(ComputeConstructionAmount(nullptr, Root().FindPerson(1000 + kOwn), 3000), 0);
}

TEST_F(CFacilityBuildingTest, ASmallPositiveEffectStillAddsOne)
{
    CPersonData& person = *Root().FindPerson(1000 + kOwn);
    person.SetAbility(3, 0);
    // o = 10, d = sqrt(100) = 10: base 10; 5 % of it is 0.5, raised to 1.
    m_world.Personality(9, facility_building::kConstructionEffect, 5);
    person.SetPersonality(0, 9);
    EXPECT_EQ(ComputeConstructionAmount(&Facility(1, 1), &person, 500), 11);
}

class CFacilityConstructionTest : public CFacilityBuildingTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CFacilityBuildingTest::SetUp());
        m_pUnit = &m_world.ForceArmyUnit(5, kOwn, HexIdAt(101, 100));
        m_pUnit->SetSoldiers(3000);
        Root().FindPerson(worldbuild::kLeaderIdBase + 5)->SetAbility(3, 60);
    }
    // The unit works on a new object of the facility at the site.
    CObjectData& Site(int nKind, int nProgress)
    {
        Facility(6, nKind).SetBuildCost(100);
        CObjectData& object = Object(kSite, 6);
        object.SetForceId(kOwn);
        object.SetDurability(nProgress);
        m_pUnit->SetOrderKind(9);
        m_pUnit->SetTarget(11, object.GetId());
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) m_pUnit->SetRouteHex(n, worldbuild::kNoHex);
        return object;
    }
    int CompletionEvents() const { return static_cast<int>(m_presentation.CallsNamed("QueueArmyUnitEventCommand").size()); }

    CArmyUnitData* m_pUnit = nullptr;
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(CFacilityConstructionTest, AStepStopsExactlyAtTheBuildCostAndCompletesOnce)
{
    CObjectData& object = Site(1, 70);
    m_pUnit->BuildObjectStep();
    EXPECT_EQ(object.GetBuildProgress(), 100) << "70 + 44 stops at 100";
    EXPECT_TRUE(object.IsConstructionCompleted());
    EXPECT_EQ(CompletionEvents(), 1);
    // Repaired back to full: no second event.
    object.SetDurability(90);
    m_pUnit->BuildObjectStep();
    EXPECT_EQ(object.GetBuildProgress(), 100);
    EXPECT_EQ(CompletionEvents(), 1);
}

TEST_F(CFacilityConstructionTest, ThePlayersRulerDistrictLogsACompletionAndARepair)
{
    m_world.SetPlayerForce(kOwn);
    CObjectData& object = Site(1, 99);
    const int nLog = m_world.World().GetLogRingPosition();
    m_pUnit->BuildObjectStep();
    ASSERT_EQ(m_world.World().GetLogRingPosition(), nLog + 1);
    EXPECT_EQ(Root().GetLog(nLog + 1)->GetHexId(), kSite);
    object.SetDurability(99);
    m_pUnit->BuildObjectStep();
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nLog + 2) << "the repair is logged too";
    EXPECT_EQ(CompletionEvents(), 1);
}

TEST_F(CFacilityConstructionTest, AChainLogsOnlyOnItsLastHex)
{
    m_world.SetPlayerForce(kOwn);
    Site(3, 99);
    m_pUnit->SetHexWordF(HexIdAt(100, 90));
    const int nLog = m_world.World().GetLogRingPosition();
    m_pUnit->BuildObjectStep();
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nLog) << "not the goal hex yet";
    EXPECT_EQ(CompletionEvents(), 1);
    CObjectData& last = Object(HexIdAt(102, 100), 6);
    last.SetForceId(kOwn);
    last.SetDurability(99);
    m_pUnit->SetTarget(11, last.GetId());
    m_pUnit->SetHexWordF(HexIdAt(102, 100));
    m_pUnit->BuildObjectStep();
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nLog + 1);
}

TEST_F(CFacilityConstructionTest, FacilitiesThreeAndFourClaimTheHostileHexesOfTheirRange)
{
    Facility(3, 1).SetBuildCost(100);
    Root().GetFacility(3)->SetEffectRanges(1, 2);
    CObjectData& tower = Object(kSite, 3);
    tower.SetForceId(kOwn);
    tower.SetDurability(99);
    m_pUnit->SetOrderKind(9);
    m_pUnit->SetTarget(11, tower.GetId());
    const int nNear = HexIdAt(100, 101);
    const int nFar = HexIdAt(100, 102);
    const int nOutside = HexIdAt(100, 103);
    for (const int nHex : {kSite, nNear, nFar, nOutside}) Hex(nHex).SetForceId(kHostile);
    Hex(HexIdAt(99, 100)).SetForceId(kAllied);
    m_pUnit->BuildObjectStep();
    EXPECT_EQ(Hex(nNear).GetForceId(), kOwn);
    EXPECT_EQ(Hex(nFar).GetForceId(), kOwn);
    EXPECT_EQ(Hex(nOutside).GetForceId(), kHostile) << "beyond the range";
    EXPECT_EQ(Hex(kSite).GetForceId(), kHostile) << "inside the inner range";
    EXPECT_EQ(Hex(HexIdAt(99, 100)).GetForceId(), kAllied) << "an ally's hex stays";
}

TEST_F(CFacilityConstructionTest, APassableFacilityRaisesNoEvent)
{
    CObjectData& object = Site(4, 99);
    m_pUnit->BuildObjectStep();
    EXPECT_TRUE(object.IsConstructionCompleted());
    EXPECT_EQ(CompletionEvents(), 0);
}

TEST_F(CFacilityConstructionTest, TheConstructionStepRunsOnlyForUnitsReadyToBuild)
{
    CObjectData& object = Site(1, 10);
    m_pUnit->SetOrderKind(8);
    ConstructionStep();
    EXPECT_EQ(object.GetBuildProgress(), 10);
    m_pUnit->SetOrderKind(9);
    m_pUnit->SetTarget(11, object.GetId());
    ConstructionStep();
    EXPECT_EQ(object.GetBuildProgress(), 54);
}

TEST_F(CFacilityConstructionTest, EffectRangeHoldsTheRingsFromTheInnerToTheOuter)
{
    CObjectData& object = Site(1, 100);
    Root().GetFacility(6)->SetEffectRanges(2, 4);
    qlib::ptr_list<CHexData*> list;
    EXPECT_EQ(object.CollectEffectRangeHexes(list), 6 * (2 + 3 + 4));
    std::set<int> distances;
    for (const CHexData* const pHex : list) distances.insert(HexDistance(kSite, pHex->GetId()));
    EXPECT_EQ(distances, (std::set<int>{2, 3, 4}));
}

TEST_F(CFacilityConstructionTest, EffectTargetsAreHostileOrFriendlyUnitsBySlotKind)
{
    CObjectData& object = Site(1, 100);
    CFacilityData& facility = *Root().GetFacility(6);
    facility.SetEffectRanges(0, 2);
    facility.SetEffectEntry(0, 2, 10); // hostile units
    facility.SetEffectEntry(1, 6, 10); // own and allied units
    const int nHostileHex = HexIdAt(100, 102);
    const int nAlliedHex = HexIdAt(99, 100);
    m_world.ForceArmyUnit(6, kHostile, nHostileHex);
    m_world.ForceArmyUnit(7, kAllied, nAlliedHex);
    m_world.ForceArmyUnit(8, kOwn, kSite);
    qlib::ptr_list<CHexData*> first;
    qlib::ptr_list<CHexData*> second;
    object.CollectEffectTargets(first, second);
    EXPECT_EQ(Ids(first), (std::vector<int>{nHostileHex}));
    std::vector<int> friendly{nAlliedHex, HexIdAt(101, 100), kSite};
    std::sort(friendly.begin(), friendly.end());
    EXPECT_EQ(Ids(second), friendly) << "the object's own hex counts too";

    object.SetForceId(0);
    object.CollectEffectTargets(first, second);
    EXPECT_TRUE(first.IsEmpty() && second.IsEmpty()) << "an object of no force reaches nothing";
}

} // namespace
