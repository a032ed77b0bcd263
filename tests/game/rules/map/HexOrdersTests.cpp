// The fire duration, the checked terrain id, the army unit on a hex and the
// foothold id by kind.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexOrders.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::HexIdAt;

class HexOrdersTest : public worldbuild::CWorldBuilderTest {
protected:
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(HexOrdersTest, AFireBurnsAtMost720HoursAndItsMarkerFollowsIt)
{
    CHexData& hex = Hex(HexIdAt(5, 5));
    struct Case {
        int m_nHours;
        int m_nStored;
        int m_nMarker;
    };
    const Case cases[] = {{72, 72, 1}, {900, 720, 1}, {0, 0, 0}, {-5, 0, 0}};
    for (const Case& c : cases) {
        m_presentation.Clear();
        hex.SetFireDuration(c.m_nHours);
        EXPECT_EQ(hex.GetConditionTime(), c.m_nStored) << c.m_nHours;
        const auto markers = m_presentation.CallsNamed("SetHexFireMarker");
        ASSERT_EQ(markers.size(), 1u) << c.m_nHours;
        EXPECT_EQ(markers[0].m_args, (std::vector<std::int64_t>{HexIdAt(5, 5), c.m_nMarker})) << c.m_nHours;
    }
}

TEST_F(HexOrdersTest, TheTerrainIdTakesOnlyIdsOneToThirty)
{
    CHexData& hex = Hex(HexIdAt(5, 5));
    hex.SetTerrainId(3);
    for (const int nRefused : {0, 31, -1, 255}) {
        hex.SetTerrainIdChecked(nRefused);
        EXPECT_EQ(hex.GetTerrainId(), 3) << nRefused;
    }
    hex.SetTerrainIdChecked(16);
    EXPECT_EQ(hex.GetTerrainId(), 16);
    hex.SetTerrainIdChecked(30);
    EXPECT_EQ(hex.GetTerrainId(), 30);
}

TEST_F(HexOrdersTest, FieldUnitsAreEnteredOnTheirHexesAndUnitsAtHomeAreNot)
{
    m_world.City(1, 3, HexIdAt(20, 20));
    CArmyUnitData& field = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10), 1);
    CArmyUnitData& home = m_world.ForceArmyUnit(2, 3, HexIdAt(20, 20), 1);
    Hex(HexIdAt(10, 10)).ClearArmyUnitIndex();
    Hex(HexIdAt(20, 20)).ClearArmyUnitIndex();
    RegisterArmyUnitsOnHexes();
    EXPECT_EQ(Hex(field.GetHexId()).GetArmyUnitIndex(), 1);
    EXPECT_EQ(Hex(home.GetHexId()).GetArmyUnitIndex(), 0);

    SetHexArmyUnitAt(60000, 7); // off the map: hex 0
    EXPECT_EQ(Hex(0).GetArmyUnitIndex(), 7);
}

TEST_F(HexOrdersTest, FootholdIdsOutsideCitiesAndGatesReadZero)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {51, 51}, {52, 52}, {61, 61}, {62, 0}, {-1, 0}, {3000, 0}};
    for (const auto& [nId, nClamped] : cases) EXPECT_EQ(ClampFootholdIdByKind(nId), nClamped) << nId;
}

} // namespace

namespace {

TEST_F(HexOrdersTest, AUnitWithoutAMapObjectShowsNothing)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    const int hexes[] = {HexIdAt(11, 10)};
    unit.PassHexesToPresentation(hexes, 1);
    unit.RaisePresentationLevel(2);
    EXPECT_TRUE(m_presentation.Calls().empty());
}

} // namespace
