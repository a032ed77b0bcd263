// The turn rule steps of forces, footholds, areas and persons.

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/turn/TurnRuleSteps.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace {

using worldbuild::HexIdAt;

constexpr int kForce = 3;

class TurnRuleStepsTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kForce);
        m_world.SetPlayerForce(kForce);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    worldbuild::CForceBuilder Force(int nId) { return m_world.Force(nId); }
    int LogCount() const { return m_world.World().GetLogRingPosition(); }
    static void Force12Draws(std::initializer_list<int> values)
    {
        for (const int nValue : values) ASSERT_TRUE(QueueForcedRandomResult(nValue));
    }
};

TEST_F(TurnRuleStepsTest, CaptivityMonthsStopAt100AndAGrudgeEndsWithItsLastMonth)
{
    m_world.City(1, kForce, HexIdAt(10, 10));
    CPersonData& held = m_world.Person(10, 110, person_status::kCaptive, kForce);
    held.SetLocation(5, 1);
    held.SetCaptivityMonths(99);
    CPersonData& elsewhere = m_world.Person(11, 111, person_status::kCaptive, kForce);
    elsewhere.SetCaptivityMonths(4);
    CPersonData& lastMonth = m_world.Person(12, 112, person_status::kOfficer, kForce);
    lastMonth.SetGrudgePersonId(300);
    lastMonth.SetGrudgeMonths(1);
    CPersonData& longer = m_world.Person(13, 113, person_status::kOfficer, kForce);
    longer.SetGrudgePersonId(300);
    longer.SetGrudgeMonths(3);

    UpdatePersonCounters();
    UpdatePersonCounters();
    EXPECT_EQ(held.GetCaptivityMonths(), 100);
    EXPECT_EQ(elsewhere.GetCaptivityMonths(), 4) << "a captive outside a city or gate does not count";
    EXPECT_EQ((std::pair{lastMonth.GetGrudgeMonths(), lastMonth.GetGrudgePersonId()}), (std::pair{0, 0}));
    EXPECT_EQ((std::pair{longer.GetGrudgeMonths(), longer.GetGrudgePersonId()}), (std::pair{1, 300}));
}

TEST_F(TurnRuleStepsTest, AreaTimersCountDownAndLongOnesRestartAtTwelve)
{
    CAreaData& area = m_world.Area(1, 1, HexIdAt(10, 10));
    const std::array<std::pair<int, int>, 6> cases{{{0, 0}, {1, 0}, {5, 4}, {13, 12}, {14, 12}, {200, 12}}};
    for (const auto& [nBefore, nAfter] : cases) {
        area.SetTimer(0, nBefore);
        area.SetTimer(1, nBefore);
        CountDownAreaTimers();
        EXPECT_EQ(area.GetTimer(0), nAfter) << nBefore;
        EXPECT_EQ(area.GetTimer(1), nAfter) << nBefore;
    }
}

TEST_F(TurnRuleStepsTest, AnAllianceOfOneMonthEndsTheOthersRunDown)
{
    Force(4);
    Force(5);
    Force(kForce).Alliance(4, 1);
    Force(kForce).Alliance(5, 24);
    m_world.World().SetDuelCount(3);
    m_world.World().SetEventPersonFlags(CWorldData::kEventPerson5006 | CWorldData::kEventPerson5008);
    CountDownAlliances();
    ClearWorldTurnByte();
    EXPECT_EQ(Force(kForce).Record().GetAlliance(4), 0);
    EXPECT_EQ(Force(4).Record().GetAlliance(kForce), 0) << "ended both ways";
    EXPECT_EQ(Force(kForce).Record().GetAlliance(5), 23) << "each side counts its own entry";
    EXPECT_EQ(Force(5).Record().GetAlliance(kForce), 23);
    EXPECT_EQ(m_world.World().GetDuelCount(), 0);
    EXPECT_EQ(m_world.World().GetEventPersonFlags(), 3) << "the found special persons stay found";
}

TEST_F(TurnRuleStepsTest, DeclaredTargetsRunDownAndEndAtZero)
{
    Force(4);
    Force(5).Enmity(4, 7, 1, 500);
    Force(6).Enmity(4, 7, 70, 500);
    Force(7).Enmity(40, 7, 5, 500); // no such force: left alone
    CountDownDeclaredTargets();
    EXPECT_EQ(Force(5).Record().GetEnmityMonths(), 0);
    EXPECT_EQ(Force(5).Record().GetHostilityTargetForce(), 0) << "the target ended";
    EXPECT_EQ(Force(6).Record().GetEnmityMonths(), 60);
    EXPECT_EQ(Force(7).Record().GetEnmityMonths(), 5);
}

TEST_F(TurnRuleStepsTest, BusyBitsClearAndTenuresStopAtZero)
{
    CPersonData& person = m_world.Person(10, 110, person_status::kOfficer, kForce);
    person.SetPersonFlags(0xFF);
    ClearPersonBusyBits();
    EXPECT_EQ(person.GetPersonFlags(), 0xFC);

    CForceData& force = Force(kForce).Record();
    const std::array<std::pair<int, int>, 4> cases{{{25, 15}, {10, 0}, {7, 0}, {0, 0}}};
    for (const auto& [nBefore, nAfter] : cases) {
        force.SetRulerChangeCounter(nBefore);
        force.SetStrategistCounter(nBefore);
        force.SetGroupMemberDelay(4, 6, nBefore);
        CountDownForceTenures();
        EXPECT_EQ(force.GetRulerChangeCounter(), nAfter) << nBefore;
        EXPECT_EQ(force.GetStrategistCounter(), nAfter) << nBefore;
        EXPECT_EQ(force.GetGroupMemberDelay(4, 6), nAfter) << nBefore;
    }
}

TEST_F(TurnRuleStepsTest, ACampaignWhoseUnitsAllHeadHomeEndsAndUnusedOnesAreReset)
{
    const auto Unit = [this](int nUnit, int nCampaign, int nOrder) {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, kForce, HexIdAt(10 + nUnit, 10));
        unit.SetCampaignId(nCampaign);
        unit.SetOrderKind(nOrder);
    };
    Unit(1, 2, 11);
    Unit(2, 2, 12);
    Unit(3, 3, 11);
    Unit(4, 3, 1);
    for (const int nId : {2, 3, 4}) {
        Root().GetCampaign(nId)->SetEnded(false);
        Root().GetCampaign(nId)->SetByteA(5);
    }
    UpdateCampaignStates();
    EXPECT_TRUE(Root().GetCampaign(2)->IsEnded());
    EXPECT_FALSE(Root().GetCampaign(3)->IsEnded()) << "one unit still advances";
    EXPECT_EQ(Root().GetCampaign(3)->GetByteA(), 5);
    EXPECT_EQ(Root().GetCampaign(4)->GetByteA(), 0) << "no unit: reset";
    EXPECT_TRUE(Root().GetCampaign(4)->IsEnded());
}

TEST_F(TurnRuleStepsTest, TheSecondPostIsPaidOnceForACityAndItsGates)
{
    CCityData& city = m_world.City(1, kForce, HexIdAt(10, 10));
    city.SetCitySize(4);
    m_world.Area(1, 1, HexIdAt(12, 10));
    for (const int nGate : {1, 2}) {
        const int nHex = HexIdAt(12 + nGate, 12);
        Hex(nHex).SetAreaId(1);
        m_world.Gate(nGate, nHex).SetSoldiers(100);
    }
    m_world.Person(10, 110, person_status::kOfficer, kForce);
    city.SetSecondPostHolder(110);
    city.SetSoldiers(100);
    city.SetLimitedValue(0);
    Root().GetGate(1)->SetLimitedValue(0);
    Root().GetGate(2)->SetLimitedValue(0);
    city.SetGold(1000);
    ASSERT_EQ(city.GetGold(), 1000);

    EXPECT_EQ(city.RunSecondPostUpkeep(true), 1);
    EXPECT_EQ(city.GetGold(), 1000) << "a preview changes nothing";
    EXPECT_EQ(city.RunSecondPostUpkeep(false), 1);
    EXPECT_EQ(city.GetGold(), 700);
    EXPECT_EQ(city.GetMonthlyGoldSpent(), 300) << "the city and both gates trained: one cost";

    city.SetGold(299);
    EXPECT_EQ(city.RunSecondPostUpkeep(false), 0) << "the cost is not at hand";
    EXPECT_EQ(city.GetGold(), 299);
    city.SetGold(1000);
    city.SetSecondPostHolder(0);
    EXPECT_EQ(city.RunSecondPostUpkeep(false), 0) << "no holder";
    EXPECT_EQ(city.GetGold(), 1000);
}

TEST_F(TurnRuleStepsTest, TheSeasonalValueDrawsAllTwelveMonthsAndTakesTheCurrentOne)
{
    CCityData& city = m_world.City(1, kForce, HexIdAt(10, 10));
    CAreaData& area = m_world.Area(1, 1, HexIdAt(12, 10));
    struct Case {
        int m_nMonth;
        int m_nDraw; // the draw of that month
        int m_nAreaFlags;
        int m_nValue;
    };
    const Case cases[] = {
        {12, 0, 0, 50}, {12, 1, 0, 60}, {12, 0, 0x14, 54}, {12, 1, 0x14, 64},
        {12, 1, 0x04, 54}, {12, 1, 0x10, 72}, {1, 2, 0, 60}, {6, 2, 0, 40}, {7, 1, 0, 70},
    };
    for (const Case& c : cases) {
        m_world.Date(200, c.m_nMonth);
        area.SetFlags(c.m_nAreaFlags);
        for (int nMonth = 1; nMonth <= 12; ++nMonth) ASSERT_TRUE(QueueForcedRandomResult(nMonth == c.m_nMonth ? c.m_nDraw : 0));
        ASSERT_TRUE(QueueForcedRandomResult(7)); // the next draw of the game
        EXPECT_EQ(city.RollSeasonValue(), c.m_nValue) << c.m_nMonth << "/" << c.m_nDraw << "/" << c.m_nAreaFlags;
        EXPECT_EQ(city.GetExchangeRate(), c.m_nValue);
        EXPECT_EQ(CountForcedRandomResults(), 1) << "exactly twelve draws";
        ClearForcedRandomResults();
    }
}

TEST_F(TurnRuleStepsTest, AreasGrowByTheirRateAndTheirGovernorsPersonality)
{
    CCityData& city = m_world.City(1, kForce, HexIdAt(10, 10));
    CAreaData& area = m_world.Area(1, 1, HexIdAt(12, 10));
    Hex(HexIdAt(12, 10)).SetForceId(kForce);
    area.SetGrowth(10000);
    area.SetByteA(9);
    ASSERT_TRUE(QueueForcedRandomResult(2));
    city.GrowAreaValues();
    EXPECT_EQ(area.GetGrowth(), 10000 + 19 * 10) << "(17 + 2) x (9 + 1) x 10000 / 10000";

    m_world.Personality(4, 35, 50);
    CPersonData& governor = m_world.Person(10, 110, person_status::kOfficer, kForce);
    governor.SetPersonality(0, 4);
    area.SetPerson(110);
    area.SetGrowth(10000);
    ASSERT_TRUE(QueueForcedRandomResult(0));
    city.GrowAreaValues();
    EXPECT_EQ(area.GetGrowth(), 10000 + 170 + 85) << "170 and half of it again";

    area.SetGrowth(60000);
    area.SetByteA(100);
    city.GrowAreaValues();
    EXPECT_EQ(area.GetGrowth(), 60000);
}

TEST_F(TurnRuleStepsTest, TheFirstPostCounterRisesMonthlyAndRestartsOnTheFirstDay)
{
    CCityData& city = m_world.City(1, kForce, HexIdAt(10, 10));
    CAreaData& area = m_world.Area(1, 1, HexIdAt(12, 10));
    city.SetFirstPostHolder(110);
    area.SetByteD(2);
    m_world.Date(200, 5, 11);
    for (const int nExpected : {1, 2, 3, 3}) {
        RunFootholdMonthlyRules();
        EXPECT_EQ(city.GetFirstPostCounter(), nExpected);
    }
    EXPECT_EQ(area.GetByteD(), 2);
    m_world.Date(200, 6, 1);
    RunFootholdMonthlyRules();
    EXPECT_EQ(city.GetFirstPostCounter(), 0);
    EXPECT_EQ(area.GetByteD(), 0);
}

TEST_F(TurnRuleStepsTest, ACityFlagIsRolledBySizeAndItsWarningByItsFood)
{
    worldbuild::CRecordingRulePresentation presentation;
    CCityData& city = m_world.City(1, kForce, HexIdAt(10, 10));
    city.SetCitySize(4); // 90 %
    city.SetCityFlags(0);
    // Every city of the list rolls its flag, from city record 0 on; only a
    // valid one draws its seasonal values after it.
    ASSERT_TRUE(QueueForcedRandomResult(0));
    ASSERT_TRUE(QueueForcedRandomResult(89));
    ReRollCityFlags();
    EXPECT_EQ(city.GetCityFlags() & 1, 1);
    ClearForcedRandomResults();
    ASSERT_TRUE(QueueForcedRandomResult(0));
    ASSERT_TRUE(QueueForcedRandomResult(90));
    ReRollCityFlags();
    EXPECT_EQ(city.GetCityFlags() & 1, 0);
    ClearForcedRandomResults();

    // Food in hand: a stale warning goes; a city of another force is left.
    m_world.Force(4);
    CCityData& foreign = m_world.City(2, 4, HexIdAt(20, 10));
    foreign.SetCityFlags(2);
    city.SetCityFlags(2);
    city.SetFood(city.GetFoodCap());
    RefreshPlayerCityWarnings();
    EXPECT_EQ(city.GetCityFlags() & 2, 0);
    EXPECT_EQ(foreign.GetCityFlags() & 2, 2);
    const auto warnings = presentation.CallsNamed("SetCityWarning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].m_args, (std::vector<std::int64_t>{1, 0}));
}

TEST_F(TurnRuleStepsTest, TheCoalitionWarnsAtFourAndDissolvesAtOne)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    worldbuild::CRecordingRulePresentation presentation;
    for (const int nId : {4, 5, 6, 7}) Force(nId);
    m_world.Coalition(4, 5, 5, {kForce, 5, 6, 7});
    Force(6).Flags(Force(6).Record().GetFlags() | CForceData::kFlagActedAgainstTarget);
    for (const int a : {kForce, 5, 6, 7}) {
        for (const int b : {kForce, 5, 6, 7}) {
            if (a != b) Force(a).Relation(b, 100);
        }
    }
    Force(7).Relation(kForce, 10);

    const int nStart = LogCount();
    RunCoalitionCountdown();
    EXPECT_EQ(m_world.World().GetCoalitionMonths(), 4);
    EXPECT_EQ(LogCount(), nStart);
    RunCoalitionCountdown();
    EXPECT_EQ(LogCount(), nStart + 1) << "the warning three months ahead";
    EXPECT_EQ(Root().GetLog(LogCount())->GetKind(), 1);
    RunCoalitionCountdown();
    RunCoalitionCountdown();
    EXPECT_TRUE(dialogs.ShownMessages().empty());
    RunCoalitionCountdown();
    EXPECT_EQ(m_world.World().GetCoalitionMonths(), 0);
    EXPECT_EQ(LogCount(), nStart + 2);
    EXPECT_EQ(dialogs.ShownMessages(), (std::vector<std::int32_t>{24756, 24757}));
    EXPECT_EQ(presentation.CallsNamed("ShowEventPicture").size(), 1u);
    EXPECT_EQ(presentation.CallsNamed("HideEventPicture").size(), 1u);
    // Each member towards the later ones: 3-5, 3-7, 5-7 lose 20 (both ways,
    // 7 -> 3 from 10 to 0); the exempt force 6 keeps its friendships.
    EXPECT_EQ(Force(kForce).Record().GetRelation(5), 80);
    EXPECT_EQ(Force(5).Record().GetRelation(7), 80);
    EXPECT_EQ(Force(7).Record().GetRelation(kForce), 0);
    EXPECT_EQ(Force(6).Record().GetRelation(kForce), 100);
    EXPECT_EQ(Force(kForce).Record().GetRelation(6), 100);
    EXPECT_FALSE(Force(5).Record().IsCoalitionMember());

    RunCoalitionCountdown(); // countdown 0: nothing
    EXPECT_EQ(LogCount(), nStart + 2);
}

TEST_F(TurnRuleStepsTest, FacilityEffectsGiveTheHexesAroundTheHighestLevel)
{
    CFacilityData& weak = m_world.Facility(5, 3);
    weak.SetEffectEntry(0, 18, 40);
    weak.SetEffectRanges(0, 1);
    CFacilityData& strong = m_world.Facility(6, 3);
    strong.SetEffectEntry(1, 18, 150);
    strong.SetEffectRanges(1, 1);
    // Both objects belong to force 3; the effect reaches the hexes of its
    // units (and its allies'), not those of a hostile unit nor bare ground.
    m_world.MapObject(100, HexIdAt(20, 20), 5).SetForceId(3);
    m_world.MapObject(101, HexIdAt(22, 20), 6).SetForceId(3);
    m_world.ForceArmyUnit(301, 3, HexIdAt(20, 20));
    m_world.ForceArmyUnit(302, 3, HexIdAt(21, 20));
    m_world.ForceArmyUnit(303, 3, HexIdAt(22, 20));
    m_world.ForceArmyUnit(304, 4, HexIdAt(20, 21));
    Hex(HexIdAt(60, 60)).SetEffectLevel(9);
    ApplyFacilityHexEffects();
    EXPECT_EQ(Hex(HexIdAt(20, 20)).GetEffectLevel(), 40);
    EXPECT_EQ(Hex(HexIdAt(21, 20)).GetEffectLevel(), 100) << "the stronger, at most 100";
    EXPECT_EQ(Hex(HexIdAt(22, 20)).GetEffectLevel(), 0) << "inside the inner range";
    EXPECT_EQ(Hex(HexIdAt(20, 21)).GetEffectLevel(), 0) << "a hostile unit";
    EXPECT_EQ(Hex(HexIdAt(19, 20)).GetEffectLevel(), 0) << "no unit";
    EXPECT_EQ(Hex(HexIdAt(60, 60)).GetEffectLevel(), 0) << "last turn's level is gone";
}

// A unit manager that hands out a distinct visual for every object.
class CObjectVisuals final : public IUnitManager {
public:
    CObjectVisuals() { SetUnitManager(this); }
    ~CObjectVisuals() override { SetUnitManager(nullptr); }
    void* CreateCityVisual(CCityData&) override { return nullptr; }
    void* CreateGateVisual(CGateData&) override { return nullptr; }
    void* CreateAreaVisual(CAreaData&) override { return nullptr; }
    void* CreateObjectVisual(CObjectData& object) override { return &m_visuals[static_cast<std::size_t>(object.GetId() % 8)]; }
    void* CreateArmyUnitVisual(CArmyUnitData&) override { return nullptr; }
    void ReleaseVisual(void*) override { ++m_nReleased; }
    void RebuildMapLayout() override {}
    int m_nReleased = 0;

private:
    std::array<int, 8> m_visuals{};
};

TEST_F(TurnRuleStepsTest, ObjectsShownOnlyToAlliesAppearWhileTheAllianceRuns)
{
    CObjectVisuals visuals;
    Force(4);
    Force(5);
    m_world.Facility(8, 4);
    m_world.Facility(9, 3);
    CObjectData& allied = m_world.MapObject(100, HexIdAt(10, 10), 8);
    allied.SetForceId(4);
    CObjectData& other = m_world.MapObject(101, HexIdAt(12, 10), 8);
    other.SetForceId(5);
    CObjectData& plain = m_world.MapObject(102, HexIdAt(14, 10), 9);
    plain.SetForceId(5);
    CObjectData& own = m_world.MapObject(103, HexIdAt(16, 10), 8);
    own.SetForceId(kForce);
    Force(kForce).Alliance(4, 6);

    UpdateAlliedObjectVisibility();
    EXPECT_NE(allied.GetVisual(), nullptr);
    EXPECT_EQ(other.GetVisual(), nullptr);
    EXPECT_EQ(plain.GetVisual(), nullptr) << "another kind is left to the map";
    EXPECT_EQ(own.GetVisual(), nullptr) << "the player's own objects are left to the map";

    Force(kForce).Alliance(4, 0);
    UpdateAlliedObjectVisibility();
    EXPECT_EQ(allied.GetVisual(), nullptr);
    EXPECT_EQ(visuals.m_nReleased, 1);
}

TEST_F(TurnRuleStepsTest, UnitsOfRegularForcesRememberTheirHex)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, HexIdAt(10, 10));
    CArmyUnitData& special = m_world.ForceArmyUnit(2, 47, HexIdAt(12, 10));
    special.SetSnapshotHexId(5);
    RememberArmyUnitHexes();
    EXPECT_EQ(unit.GetSnapshotHexId(), HexIdAt(10, 10));
    EXPECT_EQ(special.GetSnapshotHexId(), 5);
}

} // namespace
