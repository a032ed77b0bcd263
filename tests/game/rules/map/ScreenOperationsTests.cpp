#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/ColorTables.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/ScreenOperations.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

class CScreenOperationsTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        InitColorTables();
    }
    std::vector<int> LinkedGroup(int nUnit, int nSlot)
    {
        qlib::ptr_list<CArmyUnitData*> list;
        CollectLinkedArmyUnits(Root().GetArmyUnit(nUnit), nSlot, list);
        std::vector<int> ids;
        for (const CArmyUnitData* const pUnit : list) ids.push_back(pUnit->GetId());
        list.ClearSharedList();
        return ids;
    }
};

TEST_F(CScreenOperationsTest, TheLinkedGroupIsTheLinkedUnitThenItsLinkersWithinTheSlotsRadius)
{
    // Unit 2 is the one linked to; units 1, 3 and 4 name it in slot 3
    // (entry 0), unit 3 at 3 hexes, unit 4 at 4 hexes from it.
    m_world.ForceArmyUnit(1, 3, HexIdAt(50, 50));
    m_world.ForceArmyUnit(2, 3, HexIdAt(60, 50));
    m_world.ForceArmyUnit(3, 3, HexIdAt(63, 50));
    m_world.ForceArmyUnit(4, 3, HexIdAt(64, 50));
    for (const int nUnit : {1, 3, 4}) Root().GetArmyUnit(nUnit)->SetLinkedUnit(0, 2);
    EXPECT_EQ(LinkedGroup(1, 3), (std::vector<int>{2, 3}))
        << "unit 1 is too far from unit 2; unit 4 beyond radius 3";
    Root().GetArmyUnit(1)->SetLinkedUnit(1, 2);
    for (const int nUnit : {3, 4}) Root().GetArmyUnit(nUnit)->SetLinkedUnit(1, 2);
    EXPECT_EQ(LinkedGroup(1, 4), (std::vector<int>{2, 3, 4})) << "radius 5";
    EXPECT_TRUE(LinkedGroup(1, 5).empty()) << "no link in slot 5";
    EXPECT_TRUE(LinkedGroup(1, 6).empty());
}

TEST_F(CScreenOperationsTest, FlagColoursComeFromTheFlagPalettesAndANullForceGetsTheNoForceColour)
{
    CForceData& force = m_world.Force(3);
    force.SetColourIndex(5);
    EXPECT_EQ(GetForceFlagColor(&force, true), GetThirdPaletteColor(5, true));
    EXPECT_EQ(GetForceFlagTextColor(&force, false), GetFourthPaletteColor(5, false));
    force.SetColourIndex(62);
    EXPECT_EQ(force.GetColourIndex(), 61) << "the record keeps at most 61";
    EXPECT_EQ(GetForceFlagColor(&force, true), GetThirdPaletteColor(61, true));
    EXPECT_EQ(GetForceFlagColor(nullptr, false), GetPaletteColor(61, false));
}

TEST_F(CScreenOperationsTest, MapObjectsShownToThePlayer)
{
    m_world.SetPlayerForce(3);
    m_world.Force(4);
    m_world.Facility(5, 4);
    m_world.Facility(6, 1);
    m_world.Facility(1, 1);
    struct Case {
        int m_nFacility;
        int m_nForce;
        bool m_bAllied;
        bool m_bShown;
    };
    const Case cases[] = {
        {5, 4, true, true},   // a kind-4 facility of an ally
        {5, 4, false, false}, // of a force not allied
        {5, 3, false, true},  // the player's own
        {6, 4, false, true},  // another kind of facility
        {1, 3, false, false}, // facilities 1 and 2 never
    };
    int nObject = 100;
    for (const Case& c : cases) {
        m_world.Force(3).Alliance(4, c.m_bAllied ? 12 : 0);
        ++nObject;
        CObjectData& object = m_world.MapObject(nObject, HexIdAt(70, nObject - 90), c.m_nFacility);
        object.SetForceId(c.m_nForce);
        EXPECT_EQ(object.IsShownToPlayer(), c.m_bShown)
            << c.m_nFacility << " " << c.m_nForce << " " << c.m_bAllied;
    }
}

TEST_F(CScreenOperationsTest, DistrictMarkerStockYearAndAbilityKind)
{
    m_world.Force(3);
    m_world.City(1, 3, HexIdAt(10, 10)).SetGold(300);
    m_world.City(2, 3, HexIdAt(20, 10)).SetGold(200);
    m_world.City(3, 0, HexIdAt(30, 10)).SetGold(999);
    const CDistrictData& district = *Root().GetDistrict(3);
    EXPECT_EQ(district.SumCityStocks(), 500);
    EXPECT_EQ(district.GetDistrictMarkerColor(), GetMarkerColor(district.GetKind(), true));
    EXPECT_EQ(Root().GetDistrict(9)->GetDistrictMarkerColor(), GetPaletteColor(61, true));
    m_world.Date(193, 12);
    EXPECT_TRUE(IsBeforeYear194());
    m_world.Date(194, 1);
    EXPECT_FALSE(IsBeforeYear194());
    EXPECT_EQ(GetAbilityItemEffectKind(0), 1);
    EXPECT_EQ(GetAbilityItemEffectKind(4), 5);
}

} // namespace
