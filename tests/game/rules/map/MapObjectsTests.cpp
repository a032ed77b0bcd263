#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/map/MapObjects.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::SBorderScenario;
using namespace map_objects;

constexpr int kOrderBuild = 8;
constexpr int kTargetHex = 9;

class CMapObjectsTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
    }
    // An army unit of the force whose leader is a plain officer of the
    // force's main district, at home in the force's first city.
    CArmyUnitData& Unit(int nUnit, int nForce, int nColumn, int nRow)
    {
        const int nHome =
            nForce == SBorderScenario::kWest ? SBorderScenario::kWestCity : SBorderScenario::kEastCity;
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, HexIdAt(nColumn, nRow), nHome);
        m_world.LeaderOf(nUnit).SetStatus(person_status::kOfficer);
        return unit;
    }
    // The west's unit 8 at (80, 80), ordered to start facility n at a hex.
    CArmyUnitData& Builder(int nFacility, int nHexId)
    {
        CArmyUnitData& unit = Unit(8, SBorderScenario::kWest, 80, 80);
        unit.SetOrderKind(kOrderBuild);
        unit.SetTarget(kTargetHex, nHexId);
        unit.SetByteH(nFacility);
        return unit;
    }
    int QueuedCaptures(const CFootholdData& foothold) const
    {
        int nCount = 0;
        for (const SAnnihilate& entry : Root().GetAnnihilationQueue())
            nCount += entry.m_pFoothold == &foothold;
        return nCount;
    }
    std::vector<std::int64_t> Movies() const
    {
        std::vector<std::int64_t> movies;
        for (const auto& call : m_presentation.CallsNamed("PlayCutscene")) movies.push_back(call.m_args[0]);
        return movies;
    }

    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(CMapObjectsTest, OnlyAUnitAtTheReachDistanceBreaksAGate)
{
    CGateData& gate = *Root().GetGate(SBorderScenario::kGateNumber);
    CObjectData& wall = *gate.GetObject();
    CArmyUnitData& unit = Unit(8, SBorderScenario::kEast, 42, 20);
    EXPECT_EQ(wall.ApplyDamage(100000, &unit), 0);
    EXPECT_EQ(wall.GetDurability(), 1) << "from two hexes away one point always stands";
    EXPECT_EQ(QueuedCaptures(gate), 0);
    unit.SetHexId(HexIdAt(41, 20));
    EXPECT_EQ(wall.ApplyDamage(5, &unit), 1);
    EXPECT_EQ(wall.GetDurability(), 0);
    EXPECT_EQ(QueuedCaptures(gate), 1) << "the capture waits in the annihilation queue";
    EXPECT_EQ(gate.GetForceId(), SBorderScenario::kWest) << "until the queue is carried out";
}

TEST_F(CMapObjectsTest, ACityIsBrokenFromTwoHexesAway)
{
    CCityData& city = *Root().GetCity(SBorderScenario::kEastBorderCity);
    CArmyUnitData& unit = Unit(8, SBorderScenario::kWest, 52, 20);
    EXPECT_EQ(city.GetObject()->ApplyDamage(100000, &unit), 1);
    EXPECT_EQ(QueuedCaptures(city), 1);
}

TEST_F(CMapObjectsTest, AnOwnerlessCityWornToNothingIsNeitherCapturedNorDestroyed)
{
    CCityData& city = *Root().GetCity(SBorderScenario::kEastBorderCity);
    ASSERT_EQ(AbandonFoothold(&city, false), 1);
    CArmyUnitData& unit = Unit(8, SBorderScenario::kWest, 52, 20);
    EXPECT_EQ(city.GetObject()->ApplyDamage(100000, &unit), 0);
    EXPECT_EQ(city.GetObjectParam(), 0);
    EXPECT_EQ(QueuedCaptures(city), 0);
    EXPECT_FALSE(IsInSecondObjectList(city.GetObject()));
    EXPECT_EQ(Hex(city.GetHexId()).GetObjectId(), SBorderScenario::kEastBorderCity);
}

TEST_F(CMapObjectsTest, ADamagedCitysMovieShowsOncePerLevelForItsPlayer)
{
    m_world.SetPlayerForce(SBorderScenario::kEast);
    CCityData& city = *Root().GetCity(SBorderScenario::kEastBorderCity);
    CObjectData& walls = *city.GetObject();
    const int nCap = city.GetDurabilityCap();
    // Three hexes away: the unit wears the walls but cannot break them.
    CArmyUnitData& unit = Unit(8, SBorderScenario::kWest, 53, 20);
    struct Step {
        int nPercentLeft;
        int nLevel;
    };
    const Step steps[] = {{70, 1}, {45, 2}, {30, 2}, {20, 3}, {10, 3}};
    for (const Step& step : steps) {
        walls.ApplyDamage(walls.GetDurability() - nCap * step.nPercentLeft / 100, &unit);
        EXPECT_EQ(city.GetDamageLevel(), step.nLevel) << step.nPercentLeft;
    }
    EXPECT_EQ(Movies(), (std::vector<std::int64_t>{kDamageMovieLevel2, kDamageMovieLevel3}));
}

TEST_F(CMapObjectsTest, AnotherForcesDamagedCityShowsNoMovieWithoutAPlayersUnitNearby)
{
    m_world.SetPlayerForce(9);
    m_world.Force(9);
    CCityData& city = *Root().GetCity(SBorderScenario::kEastBorderCity);
    CArmyUnitData& unit = Unit(8, SBorderScenario::kWest, 53, 20);
    city.GetObject()->ApplyDamage(city.GetObjectParam() - city.GetDurabilityCap() / 10, &unit);
    EXPECT_EQ(city.GetDamageLevel(), 3);
    EXPECT_TRUE(Movies().empty());
}

TEST_F(CMapObjectsTest, AFinishedTemporaryFacilityDecaysAndIsReportedForThePlayersCity)
{
    m_world.SetPlayerForce(SBorderScenario::kWest);
    m_world.Facility(6, kKindTemporary).SetName("camp");
    CObjectData& camp = m_world.MapObject(100, HexIdAt(22, 22), 6);
    camp.SetForceId(SBorderScenario::kWest);
    camp.SetDurability(2);
    camp.SetObjectFlags(CObjectData::kObjectBuilt);
    CObjectData& unfinished = m_world.MapObject(101, HexIdAt(23, 22), 6);
    unfinished.SetDurability(5);
    const int nLog = m_world.World().GetLogRingPosition();

    DecayFacilitiesStep();
    EXPECT_EQ(camp.GetDurability(), 1);
    EXPECT_EQ(unfinished.GetDurability(), 5) << "only finished ones decay";
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nLog);
    DecayFacilitiesStep();
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nLog + 1);
    EXPECT_FALSE(IsValidRecord(&camp)) << "destroyed and purged";
    EXPECT_EQ(Hex(HexIdAt(22, 22)).GetObjectId(), 0);
    EXPECT_TRUE(Root().GetDestroyedMapObjectList().IsEmpty());
}

TEST_F(CMapObjectsTest, AUnitStartsItsFacilityAndItsHomePays)
{
    m_world.Facility(5, 3).SetPrice(120);
    CCityData& home = *Root().GetCity(SBorderScenario::kWestCity);
    home.SetGold(500);
    Builder(5, HexIdAt(81, 80)).BuildFacility();
    CObjectData* const pObject = Hex(HexIdAt(81, 80)).GetObject();
    ASSERT_TRUE(IsValidRecord(pObject));
    EXPECT_GT(pObject->GetId(), record_ids::kMaxFootholdId);
    EXPECT_EQ(pObject->GetDurability(), kStartProgress);
    EXPECT_EQ(pObject->GetForceId(), 0) << "a kind 3 facility belongs to nobody";
    EXPECT_FALSE(pObject->IsConstructionCompleted());
    EXPECT_EQ(Hex(HexIdAt(81, 80)).GetForceId(), SBorderScenario::kWest);
    EXPECT_EQ(home.GetGold(), 380);
}

TEST_F(CMapObjectsTest, WithEveryObjectRecordInUseNothingIsBuilt)
{
    m_world.Facility(5, 3).SetPrice(120);
    for (int nId = record_ids::kMaxFootholdId + 1; nId <= record_ids::kMaxObject; ++nId) {
        CObjectData& object = *Root().GetObject(nId);
        object.SetHexId(HexIdAt(1, 1));
        object.SetFacilityId(5);
    }
    EXPECT_EQ(CreateMapObject(HexIdAt(81, 80), 5, 0, 1, 0), nullptr);
    CCityData& home = *Root().GetCity(SBorderScenario::kWestCity);
    home.SetGold(500);
    Builder(5, HexIdAt(81, 80)).BuildFacility();
    EXPECT_EQ(home.GetGold(), 500);
    EXPECT_EQ(Hex(HexIdAt(81, 80)).GetForceId(), 0);
    EXPECT_EQ(Hex(HexIdAt(81, 80)).GetObjectId(), 0);
}

TEST_F(CMapObjectsTest, CreatedObjectsTakeTheFirstFreeRecordWithClampedValues)
{
    CObjectData* const pObject = CreateMapObject(60000, 99, 70, 20000, 3);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetId(), record_ids::kMaxFootholdId + 1);
    EXPECT_EQ(pObject->GetHexId(), record_ids::kMaxHex);
    EXPECT_EQ(pObject->GetFacilityId(), record_ids::kMaxFacility);
    EXPECT_EQ(pObject->GetForceId(), record_ids::kMaxForce);
    EXPECT_EQ(pObject->GetDurability(), CObjectData::kMaxDurability);
    EXPECT_EQ(pObject->GetByteC(), 3);
}

TEST_F(CMapObjectsTest, ADestroyedFacilityIsStruckNoMoreUntilPurged)
{
    m_world.Facility(5, 3);
    CObjectData& tower = m_world.MapObject(100, HexIdAt(70, 70), 5);
    tower.SetDurability(50);
    CArmyUnitData& unit = Unit(8, SBorderScenario::kWest, 71, 70);
    EXPECT_EQ(tower.ApplyDamage(60, &unit), 1);
    EXPECT_TRUE(IsInSecondObjectList(&tower));
    EXPECT_EQ(Hex(HexIdAt(70, 70)).GetObjectId(), 0);
    EXPECT_EQ(tower.ApplyDamage(60, &unit), 0);
    ASSERT_EQ(m_presentation.CallsNamed("PlayHexEffect").size(), 1u);
    PurgeDestroyedObjects();
    EXPECT_FALSE(IsValidRecord(&tower));
    EXPECT_EQ(m_presentation.CallsNamed("RemoveMapObjectPanel").size(), 1u);
}

TEST_F(CMapObjectsTest, AUnitOrderedToDemolishDestroysItsObjectAndThePlayerHearsOfIt)
{
    m_world.SetPlayerForce(SBorderScenario::kWest);
    m_world.Facility(5, 3).SetName("fence");
    // The object stands in the west's area 1; the west's own unit pulls it
    // down.
    CObjectData& fence = m_world.MapObject(100, HexIdAt(23, 20), 5);
    fence.SetDurability(500);
    CArmyUnitData& unit = Unit(8, SBorderScenario::kWest, 22, 20);
    unit.SetOrderKind(kOrderDemolish);
    unit.SetTarget(kTargetObject, fence.GetId());
    for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, worldbuild::kNoHex);
    ASSERT_EQ(unit.GetTargetHexId(), HexIdAt(23, 20));
    ASSERT_TRUE(unit.IsReadyToWorkOnObject());
    const int nLog = m_world.World().GetLogRingPosition();
    DemolishOrderedFacilities();
    EXPECT_TRUE(IsInSecondObjectList(&fence));
    EXPECT_EQ(unit.GetTargetIndex(), 0);
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nLog + 1);
    const CLogData& line = *Root().GetLog(m_world.World().GetLogRingPosition());
    EXPECT_EQ(line.GetPersonId(), unit.GetLeader());
    EXPECT_EQ(line.GetHexId(), HexIdAt(23, 20));
    // Nothing is left to demolish.
    DemolishOrderedFacilities();
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nLog + 1);
}

TEST_F(CMapObjectsTest, NeighboursOfTheSameFacilityAreTheRingAroundTheObject)
{
    m_world.Facility(9, 3);
    m_world.Facility(5, 3);
    CObjectData& wall = m_world.MapObject(100, HexIdAt(70, 70), 9);
    m_world.MapObject(101, HexIdAt(71, 70), 9);
    m_world.MapObject(102, HexIdAt(69, 70), 5);
    m_world.MapObject(103, HexIdAt(72, 70), 9);
    qlib::ptr_list<CHexData*> hexes;
    hexes.AppendToSharedList(&Hex(0));
    EXPECT_EQ(CollectSameFacilityNeighbours(&wall, hexes), 1);
    EXPECT_EQ((*hexes.begin())->GetId(), HexIdAt(71, 70));
    EXPECT_EQ(CollectSameFacilityNeighbours(nullptr, hexes), 0);
    EXPECT_TRUE(hexes.IsEmpty());
}

} // namespace
