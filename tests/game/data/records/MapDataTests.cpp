#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/map/MapRules.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using worldtest::Bytes;
using worldtest::Read;
using worldtest::Write;

namespace {

using CMapTest = worldtest::CWorldTest;

// Stored sizes of every map record, by archive version and scenario flag.
TEST_F(CMapTest, StoredSizes)
{
    struct Case {
        const char* m_pszName;
        IGameData* m_pRecord;
        bool m_bFixed;
        int m_nVersion;
        bool m_bScenario;
        std::size_t m_nSize;
    };
    const Case cases[] = {
        {"hex state save", Root().GetHex(5), false, 26, false, 5},
        {"hex state scenario", Root().GetHex(5), false, 26, true, 0},
        {"hex fixed v24", Root().GetHex(5), true, 24, false, 3},
        {"hex fixed v23", Root().GetHex(5), true, 23, false, 4},
        {"area state scenario", Root().GetArea(5), false, 26, true, 7},
        {"area state save", Root().GetArea(5), false, 26, false, 31},
        {"area fixed v23", Root().GetArea(5), true, 23, false, 63},
        {"area fixed v22", Root().GetArea(5), true, 22, false, 62},
        {"district scenario", Root().GetDistrict(5), false, 26, true, 4},
        {"district save", Root().GetDistrict(5), false, 26, false, 19},
        {"district save v16", Root().GetDistrict(5), false, 16, false, 19},
        {"district scenario v16", Root().GetDistrict(5), false, 16, true, 11},
        {"state save", Root().GetState(5), false, 26, false, 1},
        {"state scenario", Root().GetState(5), false, 26, true, 0},
        {"state fixed", Root().GetState(5), true, 26, false, 28},
        {"region fixed", Root().GetRegion(5), true, 26, false, 18},
        {"terrain fixed", Root().GetTerrain(5), true, 26, false, 46},
        {"facility fixed", Root().GetFacility(5), true, 26, false, 49},
        {"interp fixed", Root().GetNeighborInterp(5), true, 26, false, 14},
        {"object scenario", Root().GetObject(5), false, 26, true, 6},
        {"object save", Root().GetObject(5), false, 26, false, 8},
        {"object fixed", Root().GetObject(5), true, 26, false, 0},
    };
    for (const Case& c : cases) {
        const Bytes image = Write(c.m_nVersion, c.m_bScenario, [&](ArchiveStream& s) {
            EXPECT_TRUE(c.m_bFixed ? c.m_pRecord->SerializeFixed(s) : c.m_pRecord->SerializeState(s));
        });
        EXPECT_EQ(image.size(), c.m_nSize) << c.m_pszName;
    }
}

TEST_F(CMapTest, HexFixedDataDropsTheObsoleteByteAfterVersion23)
{
    for (const int nVersion : {23, 24}) {
        testsupport::CByteBuilder b;
        b.U8(7);
        if (nVersion <= 23) b.U8(0x55);
        b.U16(321);
        CHexData& hex = *Root().GetHex(9);
        const auto result = Read(b.Take(), nVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(hex.SerializeFixed(s)); });
        EXPECT_EQ(result.m_nLeft, 0u);
        EXPECT_EQ(hex.GetTerrainId(), 7) << nVersion;
        EXPECT_EQ(hex.GetAreaId(), 321) << nVersion;
    }
}

TEST_F(CMapTest, AHexStateReadsOnlyFromSaves)
{
    CHexData& hex = *Root().GetHex(12);
    const Bytes image = testsupport::CByteBuilder().U8(4).U16(9).U8(1).U8(2).Take();
    Read(image, 26, true, [&](ArchiveStream& s) { hex.SerializeState(s); });
    EXPECT_EQ(hex.GetForceId(), 0);
    Read(image, 26, false, [&](ArchiveStream& s) { hex.SerializeState(s); });
    EXPECT_EQ(hex.GetForceId(), 4);
    EXPECT_EQ(hex.GetWordA(), 9);
    EXPECT_EQ(hex.GetByteC(), 2);
}

TEST_F(CMapTest, HexClampsAndFootholdLinks)
{
    CHexData& hex = *Root().GetHex(300);
    hex.SetArmyUnitIndex(0);
    EXPECT_EQ(hex.GetArmyUnitIndex(), 1);
    hex.SetArmyUnitIndex(700);
    EXPECT_EQ(hex.GetArmyUnitIndex(), 500);
    hex.ClearArmyUnitIndex();
    EXPECT_EQ(hex.GetArmyUnitIndex(), 0);

    hex.SetObjectId(61, false);
    EXPECT_EQ(hex.GetGate(), Root().GetGate(10));
    EXPECT_EQ(hex.GetCity(), Root().GetCity(0));
    hex.SetObjectId(51, false);
    EXPECT_EQ(hex.GetCity(), Root().GetCity(51));
    EXPECT_EQ(hex.GetGate(), Root().GetGate(0));
    hex.SetObjectId(62, false);
    EXPECT_EQ(hex.GetGate(), Root().GetGate(0));

    // With the check, only an object standing on this hex is linked.
    Root().GetObject(80)->SetFacilityId(3);
    Root().GetObject(80)->SetHexId(301);
    hex.SetObjectId(80, true);
    EXPECT_EQ(hex.GetObjectId(), 62);
    Root().GetObject(80)->SetHexId(300);
    hex.SetObjectId(80, true);
    EXPECT_EQ(hex.GetObjectId(), 80);
}

TEST_F(CMapTest, HexLookupBeyondTheMapIsHexZeroAndValid)
{
    // The documented trap: "no hex" (48400) looked up is the top-left hex,
    // which is valid; callers test the id first.
    const CHexData* const pHex = Root().GetHex(record_ids::kNoHex);
    EXPECT_EQ(pHex, Root().GetHex(0));
    EXPECT_TRUE(IsValidRecord(pHex));
}

TEST_F(CMapTest, HexOwnerTakenByThePlayerOnTerrain15To18ChecksTheAchievement)
{
    World().SetPlayerForceId(3);
    CHexData& hex = *Root().GetHex(40);
    const worldtest::CStandInRecorder recorder;
    hex.SetTerrainId(14);
    hex.SetForceId(3);
    EXPECT_EQ(recorder.m_nAreaCountChecks, 0);
    hex.SetTerrainId(16);
    hex.SetForceId(4);
    EXPECT_EQ(recorder.m_nAreaCountChecks, 0);
    hex.SetForceId(3);
    EXPECT_EQ(recorder.m_nAreaCountChecks, 1);
    hex.SetForceId(80);
    EXPECT_EQ(hex.GetForceId(), 51);
}

TEST_F(CMapTest, TravelTimeOfAShortRouteCountsOneStep)
{
    const int nOneStep = static_cast<int>(std::ceil(kTravelTimeValue / 120.0f));
    qlib::ptr_list<CHexData*> route;
    CHexData& from = *Root().GetHex(10);
    // An empty route is found first: hexes 10 and 11, one step.
    EXPECT_EQ(from.ComputeTravelTime(Root().GetHex(11), route, nullptr), nOneStep);
    ASSERT_EQ(route.Size(), 2u);
    EXPECT_EQ(*route.begin(), &from);
    EXPECT_EQ(route.GetLast(), Root().GetHex(11));
    route.ClearSharedList();
    route.AppendToSharedList(&from);
    EXPECT_EQ(from.ComputeTravelTime(Root().GetHex(11), route, nullptr), nOneStep);
    for (int i = 0; i < 4; ++i) route.AppendToSharedList(Root().GetHex(11 + i));
    EXPECT_EQ(from.ComputeTravelTime(Root().GetHex(14), route, nullptr),
              static_cast<int>(std::ceil(4.0f * kTravelTimeValue / 10.0f / 12.0f)));
}

TEST_F(CMapTest, AreaValuesAndLevels)
{
    CAreaData& area = *Root().GetArea(3);
    area.SetValue2(1500);
    EXPECT_EQ(area.GetValue2(), 1000);
    area.SetValue2(-3);
    EXPECT_EQ(area.GetValue2(), 0);
    struct Case { int m_nValue; int m_nLevel; };
    const Case cases[] = {{0, 1}, {99, 1}, {100, 2}, {299, 2}, {300, 3}, {600, 4}, {999, 4}, {1000, 5}};
    for (const Case& c : cases) {
        area.SetValue1(c.m_nValue);
        EXPECT_EQ(area.GetValueLevel1(), c.m_nLevel) << c.m_nValue;
    }
}

TEST_F(CMapTest, AreaAssignedPersonByPersonId)
{
    CAreaData& area = *Root().GetArea(3);
    CPersonData& person = *Root().GetPersonAt(12);
    person.SetPersonId(4321);
    Root().BuildPersonIdTable();
    area.SetPerson(4321);
    EXPECT_EQ(area.GetAssignedPerson(), &person);
    area.SetPerson(6001);
    EXPECT_EQ(area.GetAssignedPerson(), Root().GetPersonAt(0)) << "beyond the person ids";
    area.SetPerson(5999);
    EXPECT_EQ(area.GetAssignedPerson(), nullptr) << "an id no person carries";
}

TEST_F(CMapTest, AreaFixedDataAndConnectedNeighbours)
{
    // Area 1's neighbours: 2 (connected both ways), 3 (3 does not draw the
    // connection back), 4 (not in 1's mask). Version 22 has no mask at all.
    auto fixed = [](int nHomeCity, std::vector<int> neighbours, int nMask, int nVersion) {
        testsupport::CByteBuilder b;
        b.Cp932Fixed("地", 9).Fill(0, 25).U8(static_cast<std::uint8_t>(nHomeCity)).U16(1234);
        for (int i = 0; i < 4; ++i) b.U16(static_cast<std::uint16_t>(i));
        neighbours.resize(8);
        for (const int n : neighbours) b.U16(static_cast<std::uint16_t>(n));
        b.U8(9);
        if (nVersion > 22) b.U8(static_cast<std::uint8_t>(nMask));
        return b.Take();
    };
    for (const int nVersion : {22, 23}) {
        SCOPED_TRACE(nVersion);
        Root().ResetWorld();
        const auto load = [&](int nArea, const Bytes& image) {
            const auto result = Read(image, nVersion, false,
                                     [&](ArchiveStream& s) { EXPECT_TRUE(Root().GetArea(nArea)->SerializeFixed(s)); });
            EXPECT_EQ(result.m_nLeft, 0u);
        };
        load(1, fixed(5, {2, 3, 4}, 0b011, nVersion));
        load(2, fixed(5, {7, 1}, 0b10, nVersion));
        load(3, fixed(5, {1}, 0b0, nVersion));
        load(4, fixed(5, {1}, 0b1, nVersion));
        const CAreaData& area = *Root().GetArea(1);
        EXPECT_EQ(area.GetCentreHexId(), 1234);
        EXPECT_EQ(area.GetByteE(), 9);
        qlib::ptr_list<CAreaData*> list;
        EXPECT_EQ(area.GetNeighborAreas(list), 3);
        EXPECT_EQ(area.GetConnectedNeighbors(list), nVersion > 22 ? 1 : 0);
        if (nVersion > 22) {
            EXPECT_EQ(list.GetLast(), Root().GetArea(2));
        }
    }
}

TEST_F(CMapTest, AreaStateScenarioAndSave)
{
    CAreaData& area = *Root().GetArea(8);
    testsupport::CByteBuilder b;
    b.U16(1).U8(2).U8(3).U8(0x41).U16(5);
    b.U16(600).U16(10).U16(20).U16(30).U16(1).U16(2).U16(3).U16(4).U16(77).U8(9).U8(1).U8(2).U8(3).U8(4).U8(5);
    const Bytes image = b.Take();
    ASSERT_EQ(image.size(), 31u);
    Read(image, 26, true, [&](ArchiveStream& s) { area.SerializeState(s); });
    EXPECT_EQ(area.GetWordD(), 5);
    EXPECT_TRUE(area.HasLowFlags());
    EXPECT_EQ(area.GetPerson(), 0);
    const auto result = Read(image, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(area.SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(area.GetPerson(), 600);
    EXPECT_EQ(area.GetValue3(), 30);
    EXPECT_EQ(area.GetCityId(), 9);
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { area.SerializeState(s); }), image);
}

TEST_F(CMapTest, AreaCityLinksAndReset)
{
    Root().GetObject(5)->SetHexId(700);
    Root().GetObject(5)->SetFacilityId(1);
    Root().GetCity(5)->SetFootholdId(5);
    Root().GetHex(700)->SetObjectId(5, true);
    CAreaData& area = *Root().GetArea(9);
    area.SetHomeCity(5);
    area.SetCityId(5);
    area.SetCentreHex(700);
    EXPECT_TRUE(area.IsValid());
    EXPECT_TRUE(area.IsCityHexArea());
    EXPECT_EQ(area.GetFootholdId(), 5);
    area.SetCentreHex(701);
    EXPECT_FALSE(area.IsCityHexArea());
    EXPECT_EQ(area.GetFootholdId(), 0);
    area.SetHomeCity(52);
    EXPECT_FALSE(area.IsValid());
    area.Reset();
    EXPECT_EQ(area.GetCentreHexId(), record_ids::kNoHex);
    EXPECT_FALSE(Root().GetArea(0)->IsValid());
}

// A unit manager that records what it was asked.
class CRecordingUnitManager : public IUnitManager {
public:
    void* CreateCityVisual(CCityData&) override { return Next("city"); }
    void* CreateGateVisual(CGateData&) override { return Next("gate"); }
    void* CreateAreaVisual(CAreaData&) override { return Next("area"); }
    void* CreateObjectVisual(CObjectData&) override { return Next("object"); }
    void* CreateArmyUnitVisual(CArmyUnitData&) override { return Next("army unit"); }
    void ReleaseVisual(void* pVisual) override { m_released.push_back(pVisual); }
    void RebuildMapLayout() override { m_created.push_back("layout"); }
    void* Next(const char* pszKind)
    {
        m_created.push_back(pszKind);
        return &m_handles[m_created.size() - 1];
    }
    std::vector<std::string> m_created;
    std::vector<void*> m_released;
    int m_handles[8]{};
};

TEST_F(CMapTest, VisualsGoThroughTheUnitManager)
{
    CRecordingUnitManager manager;
    SetUnitManager(&manager);
    Root().GetCity(0)->CreateVisual(); // record 0 gets none
    Root().GetCity(4)->CreateVisual();
    Root().GetObject(0)->CreateVisual(); // not on the map
    Root().GetObject(90)->SetHexId(10);
    Root().GetObject(90)->SetFacilityId(4);
    Root().GetObject(90)->CreateVisual();
    EXPECT_EQ(manager.m_created, (std::vector<std::string>{"city", "object"}));
    void* const pCityVisual = Root().GetCity(4)->GetVisual();
    Root().GetCity(4)->ReleaseVisual();
    Root().GetCity(4)->ReleaseVisual(); // nothing held any more
    EXPECT_EQ(manager.m_released, (std::vector<void*>{pCityVisual}));
    SetUnitManager(nullptr);
}

TEST_F(CMapTest, ObjectsAndFacilities)
{
    CObjectData& object = *Root().GetObject(52);
    object.SetFacilityId(2);
    object.SetHexId(record_ids::kNoHex);
    EXPECT_FALSE(object.IsValid());
    object.SetHexId(48399);
    EXPECT_TRUE(object.IsValid());
    Root().GetObject(0)->SetFacilityId(2);
    Root().GetObject(0)->SetHexId(1);
    EXPECT_FALSE(Root().GetObject(0)->IsValid());
    struct Case { int m_nId; bool m_bGate; bool m_bCity; };
    const Case cases[] = {{51, false, true}, {52, true, false}, {61, true, false}, {62, false, false}, {0, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Root().GetObject(c.m_nId)->IsGateObject(), c.m_bGate) << c.m_nId;
        EXPECT_EQ(Root().GetObject(c.m_nId)->IsCityObject(), c.m_bCity) << c.m_nId;
    }
    object.SetDurability(12000);
    EXPECT_EQ(object.GetDurability(), 9999);

    // An object's scenario form leaves bytes B and C to saves.
    const Bytes save = testsupport::CByteBuilder().U16(77).U8(3).U8(4).U16(500).U8(5).U8(6).Take();
    Read(save, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(object.SerializeState(s)); });
    EXPECT_EQ(object.GetByteC(), 6);
    EXPECT_EQ(Write(26, true, [&](ArchiveStream& s) { object.SerializeState(s); }),
              Bytes(save.begin(), save.begin() + 6));

    // Facility fixed data: the table rows sit between spacing and byte C.
    testsupport::CByteBuilder b;
    b.Cp932Fixed("砦", 9).Fill(0, 17).U8(2).U16(1).U16(2).U8(3).U8(4).U8(2);
    b.U8(40).U8(41).U8(42).U8(50).U8(51).U8(52).U8(7).U8(8).U8(9).U32(0x30).U8(1).U8(2);
    CFacilityData& facility = *Root().GetFacility(2);
    const auto result = Read(b.Take(), 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(facility.SerializeFixed(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(facility.GetSpacing(), 2);
    EXPECT_TRUE(facility.HasTableEntry(40));
    EXPECT_TRUE(facility.HasTableEntry(50));
    EXPECT_FALSE(facility.HasTableEntry(41));
    EXPECT_EQ(facility.GetFootholdKindMask(), 0x30u);
    object.SetFacilityId(2);
    EXPECT_EQ(object.GetFacilityName(), facility.GetName());
    EXPECT_FALSE(object.GetFacilityName().empty());
    Root().GetObject(53)->SetFacilityId(31); // beyond the pool: facility 0
    EXPECT_TRUE(Root().GetObject(53)->GetFacilityName().empty());
}

TEST_F(CMapTest, TerrainAndNeighbourInterpolation)
{
    testsupport::CByteBuilder b;
    b.Cp932Fixed("川", 5).Fill(0, 17).U16(3).U8(0x06);
    for (int i = 0; i < 9; ++i) b.U16(static_cast<std::uint16_t>(i));
    b.U8(1).U8(2).U8(3);
    CTerrainData& terrain = *Root().GetTerrain(4);
    Read(b.Take(), 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(terrain.SerializeFixed(s)); });
    EXPECT_TRUE(terrain.IsWater());
    EXPECT_TRUE(terrain.IsPlaceable());
    EXPECT_EQ(terrain.GetValue(8), 8);
    CHexData& hex = *Root().GetHex(3);
    hex.SetTerrainId(4);
    EXPECT_EQ(hex.GetTerrainMoveCost(), 3);
    EXPECT_TRUE(hex.IsTerrainPlaceable());
    EXPECT_EQ(hex.GetTerrainName(), terrain.GetName());
    EXPECT_TRUE(Root().GetTerrain(0)->IsValid());

    const CNeighborInterpData& fresh = *Root().GetNeighborInterp(3);
    EXPECT_EQ(fresh.GetFromHex(), record_ids::kNoHex);
    EXPECT_EQ(fresh.GetPathHex(4), record_ids::kNoHex);
}

// Districts.

class CDistrictTest : public worldtest::CWorldTest {};

TEST_F(CDistrictTest, SaveLayoutMovedTheSevenBytesAtVersion17)
{
    for (const int nVersion : {16, 17}) {
        SCOPED_TRACE(nVersion);
        testsupport::CByteBuilder b;
        b.U8(2).U8(1).U16(300);
        if (nVersion <= 16) b.Fill(0x99, 7);
        b.U8(150).U32(0x12345678).U8(7).U8(8).U8(9);
        if (nVersion > 16) b.U8(1).U8(0xFE).U8(3).U8(4).U8(5).U8(6).U8(7);
        const Bytes image = b.Take();
        CDistrictData& district = *Root().GetDistrict(4);
        district.Reset();
        const auto result = Read(image, nVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(district.SerializeState(s)); });
        EXPECT_EQ(result.m_nLeft, 0u);
        EXPECT_EQ(district.GetHead(), 300);
        EXPECT_EQ(district.GetPoints(), 150);
        EXPECT_EQ(district.GetMask(), 0x12345678u);
        EXPECT_EQ(district.GetByteD(), 9);
        if (nVersion <= 16) {
            EXPECT_EQ(district.GetByteA(2), 1); // reset values kept
            EXPECT_EQ(district.GetByteA(6), 255);
            Bytes expected = image;
            std::fill(expected.begin() + 4, expected.begin() + 11, 0);
            EXPECT_EQ(Write(nVersion, false, [&](ArchiveStream& s) { district.SerializeState(s); }), expected);
        } else {
            EXPECT_EQ(district.GetSignedByteValue(), -2);
            EXPECT_EQ(Write(nVersion, false, [&](ArchiveStream& s) { district.SerializeState(s); }), image);
        }
    }
}

TEST_F(CDistrictTest, ScenarioStoresForceKindAndHeadOnly)
{
    CDistrictData& district = *Root().GetDistrict(6);
    const Bytes image = testsupport::CByteBuilder().U8(3).U8(2).U16(40).Take();
    Read(image, 26, true, [&](ArchiveStream& s) { EXPECT_TRUE(district.SerializeState(s)); });
    EXPECT_EQ(district.GetForceId(), 3);
    EXPECT_EQ(district.GetKind(), 2);
    EXPECT_EQ(district.GetMask(), CDistrictData::kResetMask);
    EXPECT_EQ(district.GetByteA(6), 255);
    EXPECT_EQ(district.GetPoints(), 0);
}

TEST_F(CDistrictTest, AfterLoadResetsADistrictNotInUse)
{
    CDistrictData& district = *Root().GetDistrict(7);
    district.SetForceId(2);
    district.SetHead(40);
    district.SetPoints(90);
    EXPECT_FALSE(district.IsValid()); // kind 0
    district.AfterLoad();
    EXPECT_EQ(district.GetHead(), 0);
    EXPECT_EQ(district.GetPoints(), 0);

    district.SetForceId(2);
    district.SetKind(3);
    district.SetHead(40);
    district.SetPoints(250);
    EXPECT_EQ(district.GetPoints(), 200);
    district.AfterLoad();
    EXPECT_EQ(district.GetHead(), 40);
    EXPECT_TRUE(district.IsActive());
}

TEST_F(CDistrictTest, PlayerRulerDistrictNeedsARulerHead)
{
    Root().GetForce(2)->SetRuler(100);
    World().SetPlayerForceId(2);
    CPersonData& officer = *Root().GetPersonAt(30);
    officer.SetPersonId(101);
    officer.SetStatus(2);
    CPersonData& ruler = *Root().GetPersonAt(31);
    ruler.SetPersonId(100);
    ruler.SetStatus(1);
    ruler.SetShortNameA("Ab");
    ruler.SetShortNameB("Cd");
    Root().BuildPersonIdTable();
    CDistrictData& district = *Root().GetDistrict(5);
    district.SetForceId(2);
    district.SetKind(4);
    district.SetHead(101);
    EXPECT_TRUE(district.IsPlayerDistrict());
    EXPECT_FALSE(district.IsPlayerRulerDistrict());
    district.SetHead(100);
    EXPECT_TRUE(district.IsPlayerRulerDistrict());
    EXPECT_STREQ(district.GetLeaderNameWithTitle(), "AbCd");
    EXPECT_STREQ(district.GetLabel(), "AbCd^09~4~");
    district.SetHead(5000); // no such person
    EXPECT_STREQ(district.GetLeaderNameWithTitle(), "");
}

} // namespace
