#include "game/rules/map/FacilityEffects.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/MapObjects.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::HexIdAt;
using worldbuild::SRuleCall;

constexpr int kCentre = HexIdAt(20, 20);
constexpr int kObject = 100;
constexpr int kOwner = 3;
constexpr int kEnemy = 4;
constexpr int kFullDurability = 1000;

// Force 3 owns a finished facility object (object 100) at (20, 20) whose
// facility reaches one ring around it; force 4's unit 5 stands next to it
// (the first hex of ring 1), at morale 60. The two forces hold each other
// at relation 40. Harming kinds reach only hostile units, raising kinds only
// units of the owner or its allies: a test of a raising kind hands unit 5
// to the owner (JoinForce).
class CFacilityEffectsTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        int ring[6] = {};
        ASSERT_EQ(CollectOneRingHexIds(ring, kCentre, 1), 6);
        m_nNear = ring[0];
        m_nNear2 = ring[3];
        m_world.Force(kOwner).Relation(kEnemy, 40);
        m_world.Force(kEnemy).Relation(kOwner, 40);
        m_pUnit = &m_world.ForceArmyUnit(5, kEnemy, m_nNear, 0);
        m_pUnit->SetLimitedValue(60);
        m_world.LeaderOf(5).SetStatus(person_status::kOfficer);
        // The presentation and the trap test look only at hexes of areas.
        for (const int nHexId : {kCentre, m_nNear, m_nNear2}) Hex(nHexId).SetAreaId(1);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }

    // Facility nFacility of a category with slot 0 (kind, p0, p1), slot 1
    // empty, reaching one ring; and the object of it.
    CObjectData& Build(int nFacility, int nCategory, int nKind, int nParam0, int nParam1 = 0)
    {
        CFacilityData& facility = m_world.Facility(nFacility, nCategory);
        facility.SetEffectEntry(0, nKind, nParam0);
        facility.SetEffectParam(0, 1, nParam1);
        facility.SetEffectEntry(1, 0, 0);
        facility.SetEffectRanges(0, 1);
        facility.SetBuildCost(kFullDurability);
        CObjectData& object = m_world.MapObject(kObject, kCentre, nFacility);
        object.SetForceId(kOwner);
        object.SetDurability(kFullDurability);
        object.SetObjectFlags(1);
        return object;
    }
    // Slot nSlot of facility nFacility: kind and parameter 0.
    void SetSlot(int nFacility, int nSlot, int nKind, int nParam0)
    {
        Root().GetFacility(nFacility)->SetEffectEntry(nSlot, nKind, nParam0);
    }
    // Unit 5 serves force nForce from now on (its leader's district).
    void JoinForce(int nForce) { m_world.LeaderOf(5).SetDistrictId(nForce); }
    int Relation() const { return Root().GetForce(kOwner)->GetRelation(kEnemy); }

    worldbuild::CRecordingRulePresentation m_presentation;
    CArmyUnitData* m_pUnit = nullptr;
    int m_nNear = 0;
    int m_nNear2 = 0;
};

TEST_F(CFacilityEffectsTest, AServiceFacilityLowersMoraleAndSoursTheOwnersRelation)
{
    Build(7, 2, 16, 10);
    GetFacilityManager().ApplyServiceFacilities();
    EXPECT_EQ(m_pUnit->GetMorale(), 50);
    EXPECT_EQ(m_presentation.CallsNamed("PlayRecordEffect").size(), 1u);
    EXPECT_EQ(m_presentation.CallsNamed("PlayRecordEffect").front().m_args.front(), 46);
    // 40 is lowered to 15, then by 5 more; both forces' values move.
    EXPECT_EQ(Relation(), 10);
    EXPECT_EQ(Root().GetForce(kEnemy)->GetRelation(kOwner), 10);
}

TEST_F(CFacilityEffectsTest, OnlyFinishedServiceFacilitiesStillStandingAct)
{
    struct Case {
        const char* m_pszName;
        int m_nCategory;
        int m_nFlags;
        bool m_bDestroyed;
        int m_nMorale;
    };
    const Case cases[] = {
        {"in service", 2, 1, false, 70},
        {"unfinished", 2, 0, false, 60},
        {"a trap", 4, 1, false, 60},
        {"another category", 3, 1, false, 60},
        {"destroyed", 2, 1, true, 60},
    };
    JoinForce(kOwner);
    for (const Case& c : cases) {
        m_pUnit->SetLimitedValue(60);
        CObjectData& object = Build(7, c.m_nCategory, 15, 10);
        object.SetObjectFlags(c.m_nFlags);
        if (c.m_bDestroyed) DestroyMapFacility(&object, nullptr);
        GetFacilityManager().ApplyServiceFacilities();
        EXPECT_EQ(m_pUnit->GetMorale(), c.m_nMorale) << c.m_pszName;
        PurgeDestroyedObjects();
    }
}

TEST_F(CFacilityEffectsTest, DamageStrengthScalesWithTheDurabilityLeft)
{
    struct Case {
        int m_nParam;
        int m_nDurability;
        int m_nMaxDurability;
        int m_nStrength;
    };
    const Case cases[] = {{50, 1000, 1000, 5000}, {50, 500, 1000, 2500}, {50, 999, 1000, 4900}, {7, 3, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeFacilityStrength(c.m_nParam, c.m_nDurability, c.m_nMaxDurability), c.m_nStrength)
            << c.m_nParam << "/" << c.m_nDurability << "/" << c.m_nMaxDurability;
    }
}

TEST_F(CFacilityEffectsTest, DamageIsShownOnTheUnitWithTheHitSoundByItsSize)
{
    struct Case {
        int m_nSoldiers;
        int m_nSound;
    };
    // Full durability at parameter 50 strikes far harder than either unit
    // holds: the damage is all its soldiers.
    const Case cases[] = {{5000, 161}, {2999, 160}};
    for (const Case& c : cases) {
        m_presentation.Clear();
        m_pUnit->SetSoldiers(c.m_nSoldiers);
        Build(7, 2, 1, 50);
        GetFacilityManager().ApplyServiceFacilities();
        EXPECT_EQ(m_pUnit->GetSoldiers(), 0) << c.m_nSoldiers;
        const std::vector<SRuleCall> marks = m_presentation.CallsNamed("SetUnitActionLayoutMark");
        ASSERT_EQ(marks.size(), 1u) << c.m_nSoldiers;
        EXPECT_EQ(marks.front(), (SRuleCall{"SetUnitActionLayoutMark", {5, c.m_nSoldiers}}));
        EXPECT_EQ(m_presentation.CallsNamed("PlaySound").back(), (SRuleCall{"PlaySound", {c.m_nSound, m_nNear}}));
        EXPECT_TRUE(GetFacilityManager().GetDamage().empty()) << "the pass empties its damage";
        Root().ClearAnnihilations();
    }
}

TEST_F(CFacilityEffectsTest, TimedModifiersRaiseOrLowerAUnitValueForNineTurns)
{
    // A raise reaches a unit of the owner or of an ally; a lowering a
    // hostile unit.
    struct Case {
        int m_nKind;
        int m_nUnitForce;
        int m_nAllianceMonths;
        int m_nSlot;
        int m_nLevel;
        int m_nRelation;
    };
    const Case cases[] = {
        {5, kOwner, 0, 0, 4, 40},
        {9, kEnemy, 6, 4, 4, 40},
        {12, kEnemy, 0, 2, -4, 10},
    };
    for (const Case& c : cases) {
        m_presentation.Clear();
        JoinForce(c.m_nUnitForce);
        m_world.Force(kOwner).Alliance(kEnemy, c.m_nAllianceMonths);
        Root().GetForce(kOwner)->SetRelation(kEnemy, 40);
        Build(7, 2, c.m_nKind, 4);
        GetFacilityManager().ApplyServiceFacilities();
        EXPECT_EQ(m_pUnit->GetModifierLevel(c.m_nSlot), c.m_nLevel) << c.m_nKind;
        EXPECT_EQ(m_pUnit->GetModifierDuration(c.m_nSlot), 9) << c.m_nKind;
        const std::vector<SRuleCall> rings = m_presentation.CallsNamed("PlayRingEffect");
        ASSERT_EQ(rings.size(), 1u) << c.m_nKind;
        EXPECT_EQ(rings.front().m_args[0], c.m_nLevel > 0 ? 1 : 0) << c.m_nKind;
        EXPECT_EQ(rings.front().m_args[1], c.m_nSlot) << c.m_nKind;
        EXPECT_EQ(Relation(), c.m_nRelation) << "only a lowering harms";
    }
}

TEST_F(CFacilityEffectsTest, AStatusIsTriedByTheSeededChance)
{
    // Slot 1 (kind 3): chance 0 + (1 - 50^2 / 10000) x 100 = 75 for a
    // leader of ability 2 at 50.
    m_world.LeaderOf(5).SetAbility(2, 50);
    struct Case {
        int m_nRoll;
        bool m_bInflicted;
    };
    const Case cases[] = {{74, true}, {75, false}};
    for (const Case& c : cases) {
        m_presentation.Clear();
        Root().GetForce(kOwner)->SetRelation(kEnemy, 40);
        for (int n = 0; n < 1000 && m_pUnit->GetGauge(1) != 0; ++n) m_pUnit->DecayStatusAndModifiers();
        ASSERT_EQ(m_pUnit->GetGauge(1), 0);
        Build(7, 2, 3, 0, 30);
        ClearForcedRandomResults();
        ASSERT_TRUE(QueueForcedRandomResult(c.m_nRoll));
        GetFacilityManager().ApplyServiceFacilities();
        EXPECT_EQ(m_pUnit->GetGauge(1) > 0, c.m_bInflicted) << c.m_nRoll;
        EXPECT_EQ(m_presentation.CallsNamed("PlayPersonEffect").size(), c.m_bInflicted ? 1u : 0u) << c.m_nRoll;
        EXPECT_EQ(Relation(), 10) << "a try harms whatever it gives";
    }
}

TEST_F(CFacilityEffectsTest, AHexConditionBurnsTheHexesInReach)
{
    // Only hexes whose terrain carries flag 1 take the condition.
    m_world.Terrain(2, 100, 1);
    Hex(m_nNear).SetTerrainId(2);
    Build(7, 2, 17, 48);
    GetFacilityManager().ApplyServiceFacilities();
    EXPECT_GT(Hex(m_nNear).GetConditionTime(), 0) << "the unit's hex burns";
    EXPECT_EQ(Hex(m_nNear2).GetConditionTime(), 0) << "a hex of other terrain is spared";
    EXPECT_EQ(Relation(), 10) << "the unit standing there is harmed";
}

TEST_F(CFacilityEffectsTest, TrapsFireOnlyWithAnEnemyOrABurningHexInReach)
{
    // A fired trap acts on the units its slot reaches (kind 16 lowers a
    // hostile unit's soldiers, kind 15 raises an own unit's) and goes from
    // the map whether or not it acted.
    struct Case {
        const char* m_pszName;
        int m_nUnitForce;
        bool m_bBurning;
        int m_nKind;
        bool m_bFires;
        bool m_bActs;
        int m_nMorale;
    };
    const Case cases[] = {
        {"an enemy unit", kEnemy, false, 16, true, true, 50},
        {"only a friendly unit", kOwner, false, 16, false, false, 60},
        {"a friendly unit by a burning hex", kOwner, true, 15, true, true, 70},
        {"a burning hex but nobody the slot reaches", kOwner, true, 16, true, false, 60},
    };
    for (const Case& c : cases) {
        m_presentation.Clear();
        m_pUnit->SetLimitedValue(60);
        JoinForce(c.m_nUnitForce);
        Hex(m_nNear2).SetConditionTime(c.m_bBurning ? 24 : 0);
        CObjectData& trap = Build(8, 4, c.m_nKind, 10);
        GetFacilityManager().TriggerTraps();
        EXPECT_EQ(m_pUnit->GetMorale(), c.m_nMorale) << c.m_pszName;
        EXPECT_EQ(IsInSecondObjectList(&trap), c.m_bFires) << c.m_pszName;
        EXPECT_EQ(m_presentation.CallsNamed("PlayEffectAtPosition").size(), c.m_bActs ? 1u : 0u) << c.m_pszName;
        if (c.m_bActs) {
            EXPECT_EQ(m_presentation.CallsNamed("PlaySound").front(), (SRuleCall{"PlaySound", {197, kCentre}}));
        }
        PurgeDestroyedObjects();
    }
}

TEST_F(CFacilityEffectsTest, ALeaderWhoSensesTheTrapFoilsItButTheTrapGoes)
{
    m_world.Personality(1, 81, 1);
    m_world.LeaderOf(5).SetPersonality(0, 1);
    CObjectData& trap = Build(14, 4, 16, 10);
    GetFacilityManager().TriggerTraps();
    EXPECT_EQ(m_pUnit->GetMorale(), 60);
    EXPECT_EQ(Relation(), 40);
    EXPECT_TRUE(IsInSecondObjectList(&trap));
    EXPECT_TRUE(m_presentation.CallsNamed("PlayEffectAtPosition").empty());
    // The victims of facility 14 speak when they foil it.
    const std::vector<SRuleCall> lines = m_presentation.CallsNamed("QueueArmyUnitLine");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().m_args[0], 5);
    EXPECT_EQ(lines.front().m_args[1], 5);
}

TEST_F(CFacilityEffectsTest, ThePlayersTrapsAreLogged)
{
    // Area 1 belongs to force 3's city 1, whose district its ruler heads.
    m_world.City(1, kOwner, HexIdAt(40, 40));
    m_world.Area(1, 1, kCentre);
    m_world.SetPlayerForce(kOwner);
    CWorldData& world = m_world.World();

    // A trap that did its work: kind 5, the owner's main district, the
    // trap's hex, told by the narrator.
    int nStart = world.GetLogRingPosition();
    Build(8, 4, 16, 10);
    GetFacilityManager().TriggerTraps();
    ASSERT_EQ(world.GetLogRingPosition(), nStart + 1);
    const CLogData* pLine = Root().GetLog(world.GetLogRingPosition());
    EXPECT_EQ(pLine->GetKind(), 5);
    EXPECT_EQ(pLine->GetDistrictId(), kOwner);
    EXPECT_EQ(pLine->GetHexId(), kCentre);
    EXPECT_EQ(pLine->GetPersonId(), 5012);
    PurgeDestroyedObjects();

    // A trap a leader foiled: kind 0, the leader's district and hex, the
    // leader named.
    m_world.Personality(1, 98, 1);
    m_world.LeaderOf(5).SetPersonality(0, 1);
    m_pUnit->SetLimitedValue(60);
    nStart = world.GetLogRingPosition();
    Build(8, 4, 16, 10);
    GetFacilityManager().TriggerTraps();
    ASSERT_EQ(world.GetLogRingPosition(), nStart + 1);
    pLine = Root().GetLog(world.GetLogRingPosition());
    EXPECT_EQ(pLine->GetKind(), 0);
    EXPECT_EQ(pLine->GetDistrictId(), kEnemy);
    EXPECT_EQ(pLine->GetHexId(), m_nNear);
    EXPECT_EQ(pLine->GetPersonId(), m_world.LeaderOf(5).GetPersonId());
    EXPECT_EQ(m_pUnit->GetMorale(), 60);
}

TEST_F(CFacilityEffectsTest, ATrapOfNoForceIsLeftAlone)
{
    CObjectData& trap = Build(8, 4, 16, 10);
    trap.SetForceId(0);
    GetFacilityManager().TriggerTraps();
    EXPECT_EQ(m_pUnit->GetMorale(), 60);
    EXPECT_FALSE(IsInSecondObjectList(&trap));
}

TEST_F(CFacilityEffectsTest, TheFirstSlotThatReachesSomeoneDecidesAndEachSlotActsOnItsOwnReach)
{
    // Unit 5 is hostile to the owner: kind 16 reaches it, kind 15 (the
    // owner's own units) does not.
    struct Case {
        const char* m_pszName;
        int m_nKind0;
        int m_nKind1;
        bool m_bActs;
        int m_nMorale;
        int m_nRelation;
    };
    const Case cases[] = {
        {"slot 0 reaches nobody, slot 1 the unit", 15, 16, true, 50, 10},
        {"slot 0 reaches the unit, slot 1 nobody", 16, 15, true, 50, 10},
        {"slot 0 reaches nobody, slot 1 is empty", 15, 0, false, 60, 40},
    };
    for (const Case& c : cases) {
        m_presentation.Clear();
        m_pUnit->SetLimitedValue(60);
        Root().GetForce(kOwner)->SetRelation(kEnemy, 40);
        CObjectData& object = Build(7, 2, c.m_nKind0, 10);
        SetSlot(7, 1, c.m_nKind1, 10);
        const FacilitySlotHexes hexes = CollectFacilitySlotHexes(&object);
        EXPECT_EQ(hexes.m_slots[0].empty(), c.m_nKind0 != 16) << c.m_pszName;
        EXPECT_EQ(hexes.m_slots[1].empty(), c.m_nKind1 != 16) << c.m_pszName;

        EXPECT_EQ(GetFacilityManager().ApplyFacility(&object), c.m_bActs) << c.m_pszName;
        EXPECT_EQ(m_pUnit->GetMorale(), c.m_nMorale) << c.m_pszName;
        EXPECT_EQ(Relation(), c.m_nRelation) << c.m_pszName;
        // Only the lowering's effect 46 plays; the raise (45) found nobody.
        const std::vector<SRuleCall> effects = m_presentation.CallsNamed("PlayRecordEffect");
        ASSERT_EQ(effects.size(), c.m_bActs ? 1u : 0u) << c.m_pszName;
        if (c.m_bActs) {
            EXPECT_EQ(effects.front().m_args.front(), 46) << c.m_pszName;
        }
    }
}

TEST_F(CFacilityEffectsTest, ShotsAreKeptAndStoppedAtTheNextPass)
{
    // Kind 15 serves the owner's own unit.
    JoinForce(kOwner);
    Build(5, 2, 15, 1);
    GetFacilityManager().ApplyServiceFacilities();
    const std::vector<SRuleCall> shots = m_presentation.CallsNamed("PlayEffectOriented");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots.front().m_args[0], 52);
    ASSERT_EQ(GetFacilityEffectManager().GetEffects().size(), 1u);
    const std::int32_t nHandle = GetFacilityEffectManager().GetEffects().front();

    GetFacilityManager().ApplyServiceFacilities();
    const std::vector<SRuleCall> resets = m_presentation.CallsNamed("ResetEffectHandle");
    ASSERT_FALSE(resets.empty());
    EXPECT_EQ(resets.front().m_args[0], nHandle);

    ShowFacilityShots(GetFacilityEffectManager());
    EXPECT_EQ(m_presentation.CallsNamed("PlayEffectOriented").size(), 3u) << "shown again, without acting";
    EXPECT_EQ(m_pUnit->GetMorale(), 62);
    GetFacilityEffectManager().ResetEffects();
}

TEST_F(CFacilityEffectsTest, EffectsOverTheUnitsByFacility)
{
    struct Case {
        int m_nFacility;
        std::vector<SRuleCall> m_expected;
    };
    const Case cases[] = {
        {3, {{"PlayEffectAtUnit", {58, 5, 60}}}},
        {4, {{"PlayEffectAtUnit", {59, 5, 50}}}},
        {11, {{"PlayEffectAtObject", {63, kObject, 100, 0}}, {"PlaySound", {198, kCentre}}}},
        {13, {{"PlayEffectAtObject", {63, kObject, 100, 0}}}},
        {14, {{"PlayEffectAtUnit", {64, 5, 100}}, {"PlaySound", {200, m_nNear}}}},
        {9, {}},
    };
    for (const Case& c : cases) {
        m_presentation.Clear();
        // A damage slot, which reaches the hostile unit 5.
        Build(c.m_nFacility, 2, 1, 0);
        const FacilitySlotHexes hexes = CollectFacilitySlotHexes(Root().GetObject(kObject));
        ShowFacilityEffect(GetFacilityEffectManager(), *Root().GetObject(kObject), hexes);
        EXPECT_EQ(m_presentation.Calls(), c.m_expected) << c.m_nFacility;
    }
}

} // namespace
