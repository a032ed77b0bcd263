#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/Encirclement.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::HexIdAt;
using worldbuild::kNoHex;

constexpr int kForce = 3;
constexpr int kEnemy = 4;
const int kCentre = HexIdAt(50, 50);

template <class T> std::vector<int> Ids(const qlib::ptr_list<T*>& list)
{
    std::vector<int> ids;
    for (const T* const p : list) ids.push_back(p->GetId());
    return ids;
}

class EncirclementTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_pUnit = &m_world.ForceArmyUnit(1, kForce, kCentre);
        m_world.Force(kEnemy);
    }

    CArmyUnitData& Unit() const { return *m_pUnit; }

    // A hex n steps from the centre straight down its column.
    static int Away(int n) { return HexIdAt(50, 50 + n); }

    // A hostile unit id on a hex.
    CArmyUnitData& Hostile(int nUnit, int nHex) { return m_world.ForceArmyUnit(nUnit, kEnemy, nHex); }

    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(EncirclementTest, WeightsOfTheRingsAndOfHostileHexes)
{
    EXPECT_EQ(Unit().EvaluateEncirclement(nullptr), 0) << "nobody around";

    // One hostile next to the centre, standing on its own force's hex.
    Hostile(2, Away(1));
    Hex(Away(1)).SetForceId(kEnemy);
    EXPECT_EQ(Unit().EvaluateEncirclement(nullptr), 300 + 5 * (1 - 1));

    // Two more hostile hexes in range: 5 each.
    Hex(Away(2)).SetForceId(kEnemy);
    Hex(Away(3)).SetForceId(kEnemy);
    EXPECT_EQ(Unit().EvaluateEncirclement(nullptr), 300 + 5 * (3 - 1));
    Hex(Away(4)).SetForceId(kEnemy); // beyond three rings
    EXPECT_EQ(Unit().EvaluateEncirclement(nullptr), 310);
}

TEST_F(EncirclementTest, HostilesFartherOutWeighLess)
{
    // Two rings out: +5 through the second term, -5 through the fourth.
    Hostile(2, Away(2));
    EXPECT_EQ(Unit().CountHostilesInRange(1, kNoHex), 0);
    EXPECT_EQ(Unit().CountHostilesInRange(2, kNoHex), 1);
    EXPECT_EQ(Unit().EvaluateEncirclement(nullptr), 5 * 1 + 5 * (0 - 1));
    // Three rings out: 0 through the third term, -5 through the fourth.
    Hostile(3, Away(3));
    EXPECT_EQ(Unit().EvaluateEncirclement(nullptr), 5 * 1 + 0 * 1 + 5 * (0 - 2));
    // Another hex as centre: the unit's own hex plays no part.
    // From Away(3) the unit there stands on the centre, outside the rings.
    EXPECT_EQ(Unit().EvaluateEncirclement(&Hex(Away(3))), 300 * 1 + 5 * (1 - 1) + 0 + 5 * (0 - 1));
}

TEST_F(EncirclementTest, WhatIsCounted)
{
    // Friends and hostiles held by a gauge do not count.
    m_world.ForceArmyUnit(2, kForce, Away(1));
    Hostile(3, HexIdAt(51, 50)).AddToGauge(1, 3);
    EXPECT_EQ(Unit().CountHostilesInRange(1, kNoHex), 0);
    EXPECT_EQ(Ids(*Unit().CollectArmyUnitsAround(1, kNoHex)).size(), 2u);

    // A hostile object on three hexes counts once; one not yet built or
    // being removed not at all.
    m_world.Facility(5, 1);
    CObjectData& wall = m_world.MapObject(100, {Away(2), HexIdAt(52, 50), HexIdAt(48, 50)}, 5);
    wall.SetForceId(kEnemy);
    EXPECT_EQ(Unit().CountHostilesInRange(2, kNoHex), 0) << "not built";
    wall.SetObjectFlags(CObjectData::kObjectBuilt);
    EXPECT_EQ(Unit().CountHostilesInRange(2, kNoHex), 1);
    EXPECT_EQ(Ids(*Unit().CollectObjectsAround(2, kNoHex)), (std::vector<int>(3, 100))) << "once per hex";
    Root().GetDestroyedMapObjectList().AppendToSharedList(&wall);
    EXPECT_EQ(Unit().CountHostilesInRange(2, kNoHex), 0) << "being removed";

    // A city object counts without the built flag.
    m_world.City(1, kEnemy, HexIdAt(50, 47));
    Root().GetObject(1)->SetForceId(kEnemy);
    EXPECT_EQ(Unit().CountHostilesInRange(3, kNoHex), 1);
    EXPECT_EQ(Unit().CountHostilesInRange(5, kNoHex), 1) << "the list walk beyond three rings agrees";
}

TEST_F(EncirclementTest, OneWalkAgreesWithTheSeparateCounts)
{
    // A crowded scene: hostile and friendly units, hostile hexes, an object
    // across rings, units with gauges; every centre around it, the map's
    // corner and edges too.
    m_world.Facility(5, 1);
    CObjectData& wall = m_world.MapObject(100, {HexIdAt(50, 51), HexIdAt(51, 52), HexIdAt(52, 52)}, 5);
    wall.SetForceId(kEnemy);
    wall.SetObjectFlags(CObjectData::kObjectBuilt);
    int nUnit = 2;
    for (int nColumn = 44; nColumn <= 56; nColumn += 2) {
        for (int nRow = 44; nRow <= 56; nRow += 3) {
            if (nColumn == 50 && nRow == 50) continue;
            CArmyUnitData& other =
                m_world.ForceArmyUnit(nUnit, nUnit % 3 == 0 ? kForce : kEnemy, HexIdAt(nColumn, nRow));
            if (nUnit % 5 == 0) other.AddToGauge(nUnit % 3, 1);
            ++nUnit;
        }
    }
    for (int nHex = HexIdAt(40, 40); nHex < HexIdAt(40, 60); nHex += 7) Hex(nHex).SetForceId(kEnemy);
    Hex(0).SetForceId(kEnemy);
    Hex(1).SetForceId(kEnemy);
    std::vector<int> centres{0, 219, HexIdAt(0, 100), HexIdAt(219, 219)};
    for (int nColumn = 45; nColumn <= 55; ++nColumn) {
        for (int nRow = 45; nRow <= 55; ++nRow) centres.push_back(HexIdAt(nColumn, nRow));
    }
    for (const int nCentre : centres) {
        const int e1 = Unit().CountHostilesInRange(1, nCentre);
        const int e2 = Unit().CountHostilesInRange(2, nCentre);
        const int e3 = Unit().CountHostilesInRange(3, nCentre);
        qlib::ptr_list<CHexData*> hexes;
        CollectHexesInRange(nCentre, 3, hexes);
        int h = 0;
        for (const CHexData* const pHex : hexes) h += pHex->GetForceId() == kEnemy ? 1 : 0;
        EXPECT_EQ(Unit().EvaluateEncirclement(&Hex(nCentre)), 300 * e1 + 5 * (e2 - e1) + 5 * (h - e3))
            << "centre " << nCentre;
    }
}

TEST_F(EncirclementTest, ActiveImmunityPersonalityClearsTheValue)
{
    Hostile(2, Away(1));
    const int nValue = Unit().EvaluateEncirclement(nullptr);
    ASSERT_GT(nValue, 0);
    CPersonalityData& immunity = *Root().GetPersonality(9);
    immunity.SetEffect(1, 51, 1);
    CPersonData& leader = m_world.LeaderOf(1);
    leader.SetPersonality(4, 9);
    EXPECT_EQ(Unit().EvaluateEncirclement(nullptr), nValue) << "inactive";
    leader.SetPersonalityEnabled(4, true);
    EXPECT_EQ(Unit().EvaluateEncirclement(nullptr), 0);
}

// --- Tactics ---

class AvailableTacticsTest : public EncirclementTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EncirclementTest::SetUp());
        m_world.Terrain(3, 100, CTerrainData::kFlagWater);
        CFormationData& water = *Root().GetFormation(12);
        water.SetKind(CFormationData::kWaterKind);
        Unit().SetWaterFormation(12);
        for (int n = 0; n < 3; ++n) Unit().SetTacticsId(n, 1 + n);
        // The leader's ten tactics 20..29: the even ones fit formation 12.
        CPersonData& leader = m_world.LeaderOf(1);
        for (int n = 0; n < 10; ++n) {
            leader.SetTacticsId(n, 20 + n);
            Root().GetTactics(20 + n)->SetFormationMask(n % 2 == 0 ? 1u << 12 : 1u << 3);
        }
    }

    std::vector<int> Available() const
    {
        qlib::ptr_list<CTacticsData*> list;
        Unit().CollectAvailableTactics(list);
        return Ids(list);
    }
};

TEST_F(AvailableTacticsTest, OwnOnLandLeadersOnWater)
{
    EXPECT_EQ(Available(), (std::vector<int>{1, 2, 3}));
    Unit().SetTacticsId(1, 0);
    EXPECT_EQ(Available(), (std::vector<int>{1, 3}));

    Hex(kCentre).SetTerrainId(3);
    EXPECT_EQ(Available(), (std::vector<int>{20, 22, 24})) << "three at most, in the leader's order";
    Root().GetTactics(20)->SetFormationMask(0);
    EXPECT_EQ(Available(), (std::vector<int>{22, 24, 26}));
    EXPECT_EQ(Unit().GetNthAvailableTactics(2), Root().GetTactics(26));
    EXPECT_EQ(Unit().GetNthAvailableTactics(3), nullptr) << "n equal to the list size";
    EXPECT_EQ(Unit().GetNthAvailableTactics(-1), nullptr);

    m_world.LeaderOf(1).SetTacticsId(4, 0);
    m_world.LeaderOf(1).SetTacticsId(6, 0);
    m_world.LeaderOf(1).SetTacticsId(8, 0);
    EXPECT_EQ(Available(), (std::vector<int>{22})) << "fewer fit";
}

TEST_F(AvailableTacticsTest, NoTacticsWithoutLeaderOrFormationOnWater)
{
    Hex(kCentre).SetTerrainId(3);
    m_world.LeaderOf(1).SetStatus(0);
    EXPECT_TRUE(Available().empty());
}

// --- Hex of a record ---

TEST_F(EncirclementTest, HexOfEachKindOfRecord)
{
    m_world.City(1, kForce, HexIdAt(7, 8));
    m_world.Gate(1, HexIdAt(9, 8));
    CAreaData& area = m_world.Area(4, 1, HexIdAt(11, 8));
    m_world.Facility(5, 1);
    CObjectData& object = m_world.MapObject(100, HexIdAt(13, 8), 5);
    EXPECT_EQ(GetHexOfRecord(Root().GetCity(1)), &Hex(HexIdAt(7, 8)));
    EXPECT_EQ(GetHexOfRecord(Root().GetGate(1)), &Hex(HexIdAt(9, 8)));
    EXPECT_EQ(GetHexOfRecord(&Hex(HexIdAt(3, 3))), &Hex(HexIdAt(3, 3)));
    EXPECT_EQ(GetHexOfRecord(&area), &Hex(HexIdAt(11, 8)));
    EXPECT_EQ(GetHexOfRecord(&object), &Hex(HexIdAt(13, 8)));
    EXPECT_EQ(GetHexOfRecord(&Unit()), &Hex(kCentre));

    EXPECT_EQ(GetHexOfRecord(nullptr), nullptr);
    EXPECT_EQ(GetHexOfRecord(Root().GetForce(kForce)), nullptr);
    EXPECT_EQ(GetHexOfRecord(&m_world.LeaderOf(1)), nullptr);
    EXPECT_EQ(GetHexOfRecord(Root().GetCity(2)), nullptr) << "a city not valid";
    Unit().SetHexId(kNoHex);
    EXPECT_EQ(GetHexOfRecord(&Unit()), &Hex(0)) << "off the map reads hex 0, which is valid";
}

} // namespace
