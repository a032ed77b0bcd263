#include "game/data/archive/UnionData.h"
#include "game/data/world/GorvData.h"
#include "tests/game/data/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

using worldtest::CWorldTest;

TEST_F(CWorldTest, ReferencesFindTheirHexIdAndName)
{
    CGorvData& root = Root();
    // City 4 stands on hex 900 through its map object; area 6 centres on 901;
    // unit 8 stands on 902; the ruler of force 2 lives in city 4.
    root.GetObject(4)->SetHexId(900);
    root.GetObject(4)->SetFacilityId(1);
    root.GetCity(4)->SetFootholdId(4);
    root.GetCity(4)->SetName("Kyo");
    root.BuildFootholdList();
    root.GetArea(6)->SetCentreHex(901);
    root.GetArea(6)->SetName("North");
    root.GetArmyUnit(8)->SetHexId(902);
    CPersonData* const pRuler = root.GetPersonAt(12);
    pRuler->SetPersonId(700);
    pRuler->SetHomeFoothold(5, 4);
    pRuler->SetLocation(10, 6);
    pRuler->SetShortNameA("Oda");
    pRuler->SetShortNameB("Nobu");
    root.BuildPersonIdTable();
    root.GetForce(2)->SetRuler(700);
    root.GetHex(903)->SetTerrainId(3);
    root.GetTerrain(3)->SetName("Hill");

    CUnionData person, city, area, unit, force, hex, none;
    MakeUnionData(person, pRuler);
    MakeUnionData(city, root.GetCity(4));
    MakeUnionData(area, root.GetArea(6));
    MakeUnionData(unit, root.GetArmyUnit(8));
    MakeUnionData(force, root.GetForce(2));
    MakeUnionData(hex, root.GetHex(903));
    MakeUnionData(none, static_cast<CCityData*>(nullptr));

    EXPECT_EQ(person.GetHex(), root.GetHex(901)) << "the hex of where he stands";
    EXPECT_EQ(city.GetHex(), root.GetHex(900));
    EXPECT_EQ(area.GetHex(), root.GetHex(901));
    EXPECT_EQ(unit.GetHex(), root.GetHex(902));
    EXPECT_EQ(force.GetHex(), root.GetHex(900)) << "the home of its ruler";
    EXPECT_EQ(hex.GetHex(), root.GetHex(903));
    EXPECT_EQ(none.GetHex(), nullptr);

    EXPECT_EQ(person.GetId(), 700);
    EXPECT_EQ(city.GetId(), 4);
    EXPECT_EQ(hex.GetId(), 903);
    EXPECT_EQ(none.GetId(), 0);

    EXPECT_EQ(person.GetName(), "OdaNobu");
    EXPECT_EQ(city.GetName(), "Kyo");
    EXPECT_EQ(area.GetName(), "North");
    EXPECT_EQ(hex.GetName(), "Hill");
    EXPECT_EQ(none.GetName(), "");

    EXPECT_EQ(city.GetFoothold(), root.GetCity(4));
    EXPECT_EQ(area.GetFoothold(), root.GetCity(0)) << "not a foothold: city 0";
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetKind(), 0);
    EXPECT_TRUE(city.Equals(city));
    EXPECT_FALSE(city.Equals(area));
    EXPECT_NE(CUnionData::GetDefaultValue(0), nullptr);
    EXPECT_EQ(CUnionData::GetDefaultValue(3), nullptr);
}

} // namespace
