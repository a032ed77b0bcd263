#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/MapRules.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using worldtest::Bytes;
using worldtest::Read;
using worldtest::Write;

namespace {

class CFootholdTest : public worldtest::CWorldTest {
protected:
    // City nCity standing on hex nHex through its map object.
    CCityData& PlaceCity(int nCity, int nHex, int nSize = 1)
    {
        PlaceObject(nCity, nHex);
        CCityData& city = *Root().GetCity(nCity);
        city.SetFootholdId(nCity);
        city.SetCitySize(nSize);
        return city;
    }
    // Gate nGate (foothold id nGate + 51) on hex nHex.
    CGateData& PlaceGate(int nGate, int nHex)
    {
        PlaceObject(nGate + 51, nHex);
        CGateData& gate = *Root().GetGate(nGate);
        gate.SetFootholdId(nGate + 51);
        return gate;
    }
    void PlaceObject(int nObject, int nHex)
    {
        Root().GetObject(nObject)->SetHexId(nHex);
        Root().GetObject(nObject)->SetFacilityId(1);
        Root().GetHex(nHex)->SetObjectId(nObject, true);
    }
    // Area nArea of city nCity centred on hex nCentre, holding hex nHex too.
    void MakeArea(int nArea, int nCity, int nCentre, int nHex)
    {
        CAreaData& area = *Root().GetArea(nArea);
        area.SetHomeCity(nCity);
        area.SetCityId(nCity);
        area.SetCentreHex(nCentre);
        Root().GetHex(nCentre)->SetAreaId(nArea);
        Root().GetHex(nHex)->SetAreaId(nArea);
    }
    // Force nForce with a ruler and district nDistrict in use by it.
    void MakeForce(int nForce, int nDistrict, int nRuler)
    {
        Root().GetForce(nForce)->SetRuler(nRuler);
        CDistrictData& district = *Root().GetDistrict(nDistrict);
        district.SetForceId(nForce);
        district.SetKind(1);
        district.SetHead(nRuler);
    }
    static std::vector<int> Ids(const qlib::ptr_list<CFootholdData*>& list)
    {
        std::vector<int> ids;
        for (const CFootholdData* const p : list) ids.push_back(p->GetFootholdId());
        return ids;
    }
    static std::vector<int> Ids(const qlib::ptr_list<CHexData*>& list)
    {
        std::vector<int> ids;
        for (const CHexData* const p : list) ids.push_back(p->GetId());
        return ids;
    }
};

// The save form of a city: the foothold part (42 bytes from version 22, 41
// before), then the city part.
Bytes CitySave(int nVersion)
{
    testsupport::CByteBuilder b;
    b.U16(77).U8(3).I32(500).I32(600).I32(700).U8(90).U16(5000).U8(1); // rows 1..8
    b.I32(12).U8(1).U8(2).U8(3).U16(4).U16(9).I32(-5).I32(-6).U8(27).U16(300);
    if (nVersion > 21) b.U8(2); // damage level
    b.U8(3).U8(12).U8(2);       // size, exchange rate, flags
    b.U16(101).U16(102).U8(2);  // post holders, first post counter
    if (nVersion <= 21) b.U8(0xEE);
    b.I32(11).I32(22).I32(33);
    for (int i = 0; i < 31; ++i) b.I32(i * 1000);
    return b.Take();
}

TEST_F(CFootholdTest, CitySaveLayoutAcrossTheVersion22Gate)
{
    for (const int nVersion : {21, 22}) {
        SCOPED_TRACE(nVersion);
        const Bytes image = CitySave(nVersion);
        EXPECT_EQ(image.size(), 186u);
        CCityData& city = *Root().GetCity(9);
        city.Reset();
        const auto result = Read(image, nVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(city.SerializeState(s)); });
        EXPECT_EQ(result.m_nLeft, 0u);
        EXPECT_EQ(city.GetGovernorId(), 77);
        EXPECT_EQ(city.GetSoldiers(), 700);
        EXPECT_EQ(city.GetWoundedSoldiers(), 12);
        EXPECT_EQ(city.GetStatus(2), 3);
        EXPECT_EQ(city.GetFootholdId(), 9);
        EXPECT_EQ(city.GetMonthlyGoldSpent(), -5);
        EXPECT_EQ(city.GetStatusTargetKind(), 27);
        EXPECT_EQ(city.GetDamageLevel(), nVersion > 21 ? 2 : 0);
        EXPECT_EQ(city.GetExchangeRate(), 12);
        EXPECT_EQ(city.GetSecondPostHolder(), 102);
        EXPECT_EQ(city.GetFirstPostCounter(), 2);
        EXPECT_EQ(city.GetMonthlySoldierGain(), 33);
        EXPECT_EQ(city.GetMonthlyValue(30), 30000);

        // Written back, the obsolete byte of version 21 comes out as 0.
        Bytes expected = image;
        if (nVersion <= 21) expected[41 + 3 + 5] = 0;
        EXPECT_EQ(Write(nVersion, false, [&](ArchiveStream& s) { city.SerializeState(s); }), expected);
    }
}

TEST_F(CFootholdTest, ScenarioCarriesEightFootholdFieldsAndThreeCityFields)
{
    CCityData& city = *Root().GetCity(4);
    city.SetFootholdId(4);
    city.SetWoundedSoldiers(55);
    const Bytes image = testsupport::CByteBuilder()
                            .U16(12).U8(2).I32(1).I32(2).I32(3).U8(80).U16(4000).U8(1)
                            .U8(2).U8(10).U8(1)
                            .Take();
    ASSERT_EQ(image.size(), 22u);
    const auto result = Read(image, 26, true, [&](ArchiveStream& s) { EXPECT_TRUE(city.SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(city.GetMaxDurability(), 4000);
    EXPECT_EQ(city.GetCitySize(), 2);
    EXPECT_EQ(city.GetWoundedSoldiers(), 55); // save-only field untouched
    EXPECT_EQ(city.GetFootholdId(), 4);      // still the fixed data's

    // A gate stores only the foothold part: 19 bytes in scenarios, 42 in saves.
    CGateData& gate = *Root().GetGate(2);
    EXPECT_EQ(Write(26, true, [&](ArchiveStream& s) { gate.SerializeState(s); }).size(), 19u);
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { gate.SerializeState(s); }).size(), 42u);
    EXPECT_EQ(Write(21, false, [&](ArchiveStream& s) { gate.SerializeState(s); }).size(), 41u);
}

TEST_F(CFootholdTest, FixedDataDerivesTheFootholdId)
{
    testsupport::CByteBuilder common;
    common.Cp932Fixed("関", 7).Fill('r', 19).Bytes(std::string_view("\x34\x02\x00\x00\x00\x00\x00\x00\x00\x00", 10));
    const Bytes gateImage = testsupport::CByteBuilder(common).U8(10).Take();
    ASSERT_EQ(gateImage.size(), 37u);
    CGateData& gate = *Root().GetGate(10);
    Read(gateImage, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(gate.SerializeFixed(s)); });
    EXPECT_EQ(gate.GetFootholdId(), 61);
    EXPECT_EQ(gate.GetNeighbour(0), 52);
    EXPECT_EQ(gate.GetReading().size(), 19u);

    const Bytes cityImage = testsupport::CByteBuilder(common).U8(51).I32(1).I32(2).I32(3).U8(22).Take();
    ASSERT_EQ(cityImage.size(), 50u);
    CCityData& city = *Root().GetCity(51);
    const auto result = Read(cityImage, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(city.SerializeFixed(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(city.GetFootholdId(), 51);
    EXPECT_EQ(city.GetStateId(), 22);
    EXPECT_EQ(city.GetCityValue(2), 3);
}

TEST_F(CFootholdTest, TruncatedStateReportsFailure)
{
    Bytes image = CitySave(26);
    image.resize(100);
    CCityData& city = *Root().GetCity(3);
    const auto result = Read(image, 26, false, [&](ArchiveStream& s) { EXPECT_FALSE(city.SerializeState(s)); });
    EXPECT_GT(result.m_nErrors, 0);
}

TEST_F(CFootholdTest, ResetValues)
{
    CCityData& city = PlaceCity(5, 1000);
    city.SetGovernorId(3);
    city.SetExchangeRate(3);
    city.SetAiValue(0, 7);
    city.SetAiValue(2, 8);
    city.SetStatusTarget(5, 2);
    city.Reset();
    EXPECT_EQ(city.GetMorale(), 100);
    EXPECT_EQ(city.GetMaxDurability(), 6000);
    EXPECT_EQ(city.GetStatusTargetKind(), 255);
    EXPECT_EQ(city.GetExchangeRate(), 10);
    EXPECT_EQ(city.GetGovernorId(), 0);
    EXPECT_EQ(city.GetFootholdId(), 0);
    EXPECT_EQ(city.GetAiValue(0), 7u); // AI values A and B survive
    EXPECT_EQ(city.GetAiValue(2), 0u);
    EXPECT_FALSE(city.IsValid()); // the foothold id went with the reset
}

TEST_F(CFootholdTest, MapObjectDurabilityIsClampedToCapAnd9999)
{
    CGateData& gate = PlaceGate(3, 2000);
    gate.SetMaxDurability(30000);
    gate.SetMapObjectValue(20000);
    EXPECT_EQ(gate.GetObjectParam(), 9999);
    gate.SetMapObjectValue(-4);
    EXPECT_EQ(gate.GetObjectParam(), 0);
    gate.SetMaxDurability(500);
    gate.AddMapObjectValue(800);
    EXPECT_EQ(gate.GetObjectParam(), 500);

    // An invalid map object is left alone and reads as 6000.
    Root().GetObject(54)->SetHexId(record_ids::kNoHex);
    gate.SetMapObjectValue(100);
    EXPECT_EQ(Root().GetObject(54)->GetDurability(), 500);
    EXPECT_EQ(gate.GetObjectParam(), 6000);
    EXPECT_EQ(gate.GetHexId(), record_ids::kNoHex);
}

TEST_F(CFootholdTest, AfterLoadClampsToCapsAndGatesReadTheirCity)
{
    MakeForce(2, 3, 100);
    CCityData& city = PlaceCity(7, 5000, 1); // caps: 50000 gold, 100000 food, 50000 soldiers, 2000 durability
    city.SetDistrictId(3);
    MakeArea(20, 7, 5000, 5001);
    city.SetGold(0);
    const Bytes image = testsupport::CByteBuilder()
                            .U16(0).U8(3).I32(70000).I32(-10).I32(99999).U8(250).U16(6000).U8(0)
                            .U8(1).U8(10).U8(0)
                            .Take();
    Read(image, 26, true, [&](ArchiveStream& s) { city.SerializeState(s); });
    Root().GetObject(7)->SetDurability(8000);
    city.AfterLoad();
    EXPECT_EQ(city.GetGold(), 50000);
    EXPECT_EQ(city.GetFood(), 0);
    EXPECT_EQ(city.GetSoldiers(), 50000);
    EXPECT_EQ(city.GetMorale(), 100);
    EXPECT_EQ(city.GetObjectParam(), 2000);

    // A gate in the city's area uses the city's stocks and caps.
    CGateData& gate = PlaceGate(1, 5001);
    EXPECT_EQ(gate.GetCity(), &city);
    EXPECT_EQ(gate.GetGoldCap(), 50000);
    EXPECT_EQ(gate.SetGold(123), 50000);
    EXPECT_EQ(city.GetGold(), 123);
    EXPECT_EQ(gate.GetGold(), 123);
    // With its city invalid the caps read 0.
    Root().GetObject(7)->SetFacilityId(0);
    EXPECT_EQ(gate.GetGoldCap(), 0);
    EXPECT_EQ(gate.GetFoodCap(), 0);
}

TEST_F(CFootholdTest, ForceAndDistrictFollowTheAreaForGates)
{
    MakeForce(2, 3, 100);
    CCityData& city = PlaceCity(7, 5000);
    city.SetDistrictId(3);
    MakeArea(20, 7, 5000, 5002);
    CGateData& gate = PlaceGate(2, 5002);
    EXPECT_EQ(city.GetForceId(), 2);
    EXPECT_EQ(gate.GetForceId(), 0); // the centre hex has no owner yet
    EXPECT_EQ(gate.GetDistrictId(), 0);
    Root().GetHex(5000)->SetForceId(2);
    EXPECT_EQ(gate.GetForceId(), 2);
    EXPECT_EQ(gate.GetDistrictId(), 3);
    gate.SetDistrictId(9); // gates ignore it
    EXPECT_EQ(gate.GetDistrictId(), 3);
    // The centre hex taken by another force: the district is no longer the gate's.
    Root().GetForce(4)->SetRuler(200);
    Root().GetHex(5000)->SetForceId(4);
    EXPECT_EQ(gate.GetDistrictId(), 0);
}

TEST_F(CFootholdTest, SurroundingHexesSkipOffsetsOffTheMap)
{
    // Gate on column 0 (even): the two offsets to column -1 are skipped.
    CGateData& gate = PlaceGate(1, 5 * 220);
    qlib::ptr_list<CHexData*> hexes;
    EXPECT_EQ(gate.GetSurroundingHexes(hexes), 4);
    EXPECT_EQ(Ids(hexes), (std::vector<int>{4 * 220, 5 * 220 + 1, 6 * 220 + 1, 6 * 220}));
    // Gate on an odd column in the open: all six, in table order.
    CGateData& gate2 = PlaceGate(2, 10 * 220 + 7);
    EXPECT_EQ(gate2.GetSurroundingHexes(hexes), 6);
    EXPECT_EQ(Ids(hexes), (std::vector<int>{9 * 220 + 7, 9 * 220 + 8, 10 * 220 + 8, 11 * 220 + 7, 10 * 220 + 6,
                                            9 * 220 + 6}));
    // City on the last row (even column 10): the five offsets below are skipped.
    CCityData& city = PlaceCity(3, 219 * 220 + 10);
    EXPECT_EQ(city.GetSurroundingHexes(hexes), 7);
    // A foothold without a valid map object has none, though its hex
    // lookup reads hex 0 (which is valid).
    EXPECT_EQ(Root().GetCity(4)->GetSurroundingHexes(hexes), 0);
    EXPECT_TRUE(hexes.IsEmpty());
}

TEST_F(CFootholdTest, ReachableFootholdsCrossUpToTwoGatesWithoutDuplicates)
{
    CCityData& city1 = PlaceCity(1, 100);
    PlaceCity(2, 200);
    PlaceCity(3, 300);
    PlaceCity(4, 400);
    CGateData& gate1 = PlaceGate(1, 500);
    CGateData& gate2 = PlaceGate(2, 600);
    CGateData& gate3 = PlaceGate(3, 700);
    Root().BuildFootholdList();
    city1.SetNeighbour(0, 1);  // itself
    city1.SetNeighbour(1, 52); // gate 1
    city1.SetNeighbour(2, 2);
    gate1.SetNeighbour(0, 1); // back to the city
    gate1.SetNeighbour(1, 2);
    gate1.SetNeighbour(2, 53); // gate 2
    gate2.SetNeighbour(0, 3);
    gate2.SetNeighbour(1, 54); // a third gate is too deep
    gate3.SetNeighbour(0, 4);
    qlib::ptr_list<CFootholdData*> list;
    EXPECT_EQ(city1.GetReachableFootholds(list), 2);
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3}));
    EXPECT_TRUE(city1.CanReachCity(3));
    EXPECT_FALSE(city1.CanReachCity(4));
    EXPECT_EQ(city1.GetNeighborFootholds(list), 2);
    EXPECT_EQ(Ids(list), (std::vector<int>{52, 2}));
    EXPECT_TRUE(city1.HasNeighbourFoothold(0)); // an empty slot matches 0
}

TEST_F(CFootholdTest, CollectCaptivesTakesOnlyStatus6)
{
    PlaceCity(6, 300);
    const int statuses[] = {6, 2, 6, 5};
    for (int i = 0; i < 4; ++i) {
        CPersonData* const pPerson = Root().GetPersonAt(10 + i);
        pPerson->SetPersonId(500 + i);
        pPerson->SetStatus(statuses[i]);
        pPerson->SetLocation(5, 6);
        Root().GetPersonList().AppendToSharedList(pPerson);
    }
    Root().GetPersonAt(12)->SetLocation(5, 7); // elsewhere
    qlib::ptr_list<CPersonData*> captives;
    EXPECT_EQ(Root().GetCity(6)->CollectCaptives(captives), 1);
    EXPECT_EQ(captives.GetLast(), Root().GetPersonAt(10));
}

TEST_F(CFootholdTest, EnemyNearIgnoresFriendlyUnitsAndReachesOneRingFurther)
{
    MakeForce(2, 3, 100);
    MakeForce(5, 6, 101);
    CCityData& city = PlaceCity(7, 50 * 220 + 50);
    city.SetDistrictId(3);
    const int leaders[] = {300, 301};
    const int districts[] = {3, 6};
    for (int i = 0; i < 2; ++i) {
        CPersonData* const pPerson = Root().GetPersonAt(20 + i);
        pPerson->SetPersonId(leaders[i]);
        pPerson->SetStatus(2);
        pPerson->SetDistrictId(districts[i]);
    }
    Root().BuildPersonIdTable();
    CArmyUnitData& friendly = *Root().GetArmyUnit(1);
    friendly.SetLeader(300);
    friendly.SetUnitKind(1);
    friendly.SetHexId(50 * 220 + 51);
    Root().GetArmyUnitList().AppendToSharedList(&friendly);
    EXPECT_FALSE(city.IsEnemyNear());

    CArmyUnitData& enemy = *Root().GetArmyUnit(2);
    enemy.SetLeader(301);
    enemy.SetUnitKind(1);
    enemy.SetHexId(50 * 220 + 54); // four columns away
    Root().GetArmyUnitList().AppendToSharedList(&enemy);
    EXPECT_FALSE(city.IsEnemyNear());
    enemy.SetHexId(50 * 220 + 53); // three rings: R + 1 for a city
    EXPECT_TRUE(city.IsEnemyNear());
}

TEST_F(CFootholdTest, StatusAndCountersClampTo240)
{
    CCityData& city = *Root().GetCity(2);
    city.AddToStatus(1, 300);
    EXPECT_EQ(city.GetStatus(1), 240);
    city.AddToStatus(1, -500);
    EXPECT_EQ(city.GetStatus(1), 0);
    city.AddToStatus(3, 5); // no such slot
    city.AddToTacticsWait(241);
    EXPECT_EQ(city.GetTacticsWait(), 240);
    city.AddMorale(-300);
    EXPECT_EQ(city.GetMorale(), 0);
}

TEST_F(CFootholdTest, CityGatesAreasAndPlayerTests)
{
    MakeForce(2, 3, 100);
    CCityData& city = PlaceCity(7, 5000);
    city.SetDistrictId(3);
    MakeArea(20, 7, 5000, 5002);
    MakeArea(21, 7, 6000, 6002);
    Root().GetAreaList().AppendToSharedList(Root().GetArea(20));
    Root().GetAreaList().AppendToSharedList(Root().GetArea(21));
    PlaceGate(2, 5002);
    PlaceGate(4, 6002);
    PlaceGate(5, 7000); // in no area
    for (int nGate = 1; nGate <= 10; ++nGate) Root().GetGateList().AppendToSharedList(Root().GetGate(nGate));
    qlib::ptr_list<CFootholdData*> gates;
    gates.AppendToSharedList(Root().GetCity(1)); // not cleared first
    EXPECT_EQ(city.GetGates(gates), 3);
    EXPECT_EQ(Ids(gates), (std::vector<int>{0, 53, 55}));
    EXPECT_EQ(city.CountAreas(), 2);
    EXPECT_EQ(city.GetAreaId(), 20);

    EXPECT_FALSE(city.IsPlayerFoothold());
    World().SetPlayerForceId(2);
    EXPECT_TRUE(city.IsPlayerFoothold());
    EXPECT_FALSE(city.IsInPlayerRulerDistrict()); // the head 100 has no person record
    CPersonData& ruler = *Root().GetPersonAt(40);
    ruler.SetPersonId(100);
    ruler.SetStatus(1);
    Root().BuildPersonIdTable();
    EXPECT_TRUE(city.IsInPlayerRulerDistrict());
}

} // namespace
