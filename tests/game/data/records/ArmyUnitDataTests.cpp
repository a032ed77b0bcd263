#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/MapRules.h"
#include "game/services/messages/DataMessages.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using worldtest::Bytes;
using worldtest::Read;
using worldtest::Write;

class CArmyUnitTest : public worldtest::CWorldTest {
protected:
    CArmyUnitData& Unit(int nId) { return *Root().GetArmyUnit(nId); }

    // Person record nRecord carrying id nPersonId, serving in district
    // nDistrict; the id table is rebuilt so the id resolves.
    CPersonData& MakePerson(int nRecord, int nPersonId, int nDistrict, int nStatus = person_status::kRuler)
    {
        CPersonData& person = *Root().GetPersonAt(nRecord);
        person.SetPersonId(nPersonId);
        person.SetStatus(nStatus);
        person.SetDistrictId(nDistrict);
        Root().BuildPersonIdTable();
        return person;
    }
    // District nDistrict in use by force nForce.
    void MakeDistrict(int nDistrict, int nForce, int nHead)
    {
        CDistrictData& district = *Root().GetDistrict(nDistrict);
        district.SetForceId(nForce);
        district.SetKind(1);
        district.SetHead(nHead);
    }
    // Unit nUnit in use, led by a person (record nRecord, id nPersonId) of
    // district nDistrict of force nForce.
    CArmyUnitData& MakeUnit(int nUnit, int nRecord, int nPersonId, int nDistrict, int nForce)
    {
        MakeDistrict(nDistrict, nForce, nPersonId);
        MakePerson(nRecord, nPersonId, nDistrict);
        CArmyUnitData& unit = Unit(nUnit);
        unit.SetLeader(nPersonId);
        unit.SetUnitKind(1);
        return unit;
    }
    // City nCity whose map object stands on hex nHex, in the foothold list.
    void PlaceCity(int nCity, int nHex)
    {
        Root().GetObject(nCity)->SetHexId(nHex);
        Root().GetObject(nCity)->SetFacilityId(1);
        Root().GetCity(nCity)->SetFootholdId(nCity);
        Root().BuildFootholdList();
    }
    void SetTerrainOfHex(int nHex, int nTerrain, int nFlags)
    {
        Root().GetHex(nHex)->SetTerrainId(nTerrain);
        Root().GetTerrain(nTerrain)->SetFlags(nFlags);
    }
    static std::vector<int> Ids(const qlib::ptr_list<CPersonData*>& list)
    {
        std::vector<int> ids;
        for (const CPersonData* const p : list) ids.push_back(p->GetPersonId());
        return ids;
    }
};

// A unit manager that hands out distinct handles and records the calls.
class CRecordingUnitManager : public IUnitManager {
public:
    void* CreateCityVisual(CCityData&) override { return nullptr; }
    void* CreateGateVisual(CGateData&) override { return nullptr; }
    void* CreateAreaVisual(CAreaData&) override { return nullptr; }
    void* CreateObjectVisual(CObjectData&) override { return nullptr; }
    void* CreateArmyUnitVisual(CArmyUnitData& unit) override
    {
        m_created.push_back(unit.GetId());
        return &m_handles[m_created.size() - 1];
    }
    void ReleaseVisual(void* pVisual) override { m_released.push_back(pVisual); }
    void RebuildMapLayout() override {}
    std::vector<int> m_created;
    std::vector<void*> m_released;
    int m_handles[16]{};
};

// Installs a unit manager for one scope.
class CInstalledUnitManager {
public:
    explicit CInstalledUnitManager(IUnitManager& manager) { SetUnitManager(&manager); }
    ~CInstalledUnitManager() { SetUnitManager(nullptr); }
    CInstalledUnitManager(const CInstalledUnitManager&) = delete;
    CInstalledUnitManager& operator=(const CInstalledUnitManager&) = delete;
};

// A saved unit with a value of its own in every field, in the stored order.
Bytes StoredUnit()
{
    CByteBuilder b;
    b.U16(2001).U16(0xA1A2).U16(4500).U16(320); // leader, word A, soldiers, wounded
    b.U8(3).U8(15);                             // land and water formations
    b.U8(10).U8(20).U8(131);                    // tactics
    b.U8(1).U8(2).U8(3);                        // counters A
    b.U8(40).U8(0).U8(240);                     // gauges
    b.U8(0x21);                                 // unit flags
    b.U16(77).U16(12345);                       // related unit, hex
    b.U16(12346).U16(12347).U16(48400).U16(48400).U16(48400); // route
    b.U8(7).U8(11);                             // byte B, order kind
    b.U16(12).U16(3);                           // target index, current target index
    b.U8(8).U8(9);                              // bytes D, E
    b.U16(1000).U16(2000);                      // hex words F, G
    b.U8(14);                                   // byte H
    b.U8(88);                                   // morale
    b.U16(12346);                               // next hex
    b.U8(5).U8(27);                             // target kind, current target kind
    for (int i = 0; i < 6; ++i) b.U8(static_cast<std::uint8_t>(50 + i)); // counters B
    for (int i = 0; i < 6; ++i) b.U8(static_cast<std::uint8_t>(60 + i)); // counters C
    b.U8(99).U16(17).U8(2);                     // byte J, troops, unit state
    b.U32(123456).U32(654321);                  // gold, food
    for (int i = 0; i < 36; ++i) b.U8(static_cast<std::uint8_t>(i + 1));
    for (int i = 0; i < 36; ++i) b.U16(static_cast<std::uint16_t>(1000 + i));
    for (int i = 0; i < 36; ++i) b.U16(static_cast<std::uint16_t>(2000 + i));
    b.U8(4); // campaign
    return b.Take();
}

TEST_F(CArmyUnitTest, ValidityNeedsALeaderAndAState)
{
    struct Case { int m_nUnit; int m_nLeader; int m_nState; bool m_bValid; };
    const Case cases[] = {
        {5, 100, 1, true},
        {5, 0, 1, false},   // a state without a leader
        {5, 100, 0, false}, // a free record keeps its last leader
        {0, 100, 1, false}, // the none record whatever it holds
        {500, 6000, 4, true},
    };
    for (const Case& c : cases) {
        CArmyUnitData& unit = Unit(c.m_nUnit);
        unit.SetLeader(c.m_nLeader);
        unit.SetUnitKind(c.m_nState);
        // Person 100 does not exist: the leader's own validity is not asked.
        EXPECT_EQ(unit.IsValid(), c.m_bValid) << c.m_nUnit << " " << c.m_nLeader << " " << c.m_nState;
    }
}

TEST_F(CArmyUnitTest, ResetGivesTheFreeRecordDefaults)
{
    CArmyUnitData& unit = Unit(9);
    const Bytes image = StoredUnit();
    Read(image, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(unit.SerializeState(s)); });
    unit.SetHexWordM(5);
    unit.SetLinkedUnit(1, 4);
    unit.SetStateFlag(2, true);
    unit.SetAIActionFlags(0xFF);
    const auto expectFreeDefaults = [](const CArmyUnitData& fresh) {
        EXPECT_EQ(fresh.GetUnitKind(), 0);
        EXPECT_EQ(fresh.GetLeader(), 0);
        EXPECT_EQ(fresh.GetRelatedUnit(), 501);
        EXPECT_EQ(fresh.GetHexId(), 48400);
        EXPECT_EQ(fresh.GetHexWordF(), 48400);
        EXPECT_EQ(fresh.GetHexWordG(), 48400);
        EXPECT_EQ(fresh.GetHexWordM(), 48400);
        EXPECT_EQ(fresh.GetNextHex(), 48400);
        EXPECT_EQ(fresh.GetRouteHex(0), 0); // the route is cleared to 0, not to "no hex"
        EXPECT_EQ(fresh.GetTargetKind(), 255);
        EXPECT_EQ(fresh.GetLockedTargetKind(), 255);
        EXPECT_EQ(fresh.GetTargetIndex(), 0);
        EXPECT_EQ(fresh.GetMorale(), 0);
        EXPECT_EQ(fresh.GetGauge(2), 0);
        EXPECT_EQ(fresh.GetTroopsId(), 0);
        EXPECT_EQ(fresh.GetGold(), 0u);
        EXPECT_EQ(fresh.GetMemberValueB(35), 0);
        EXPECT_EQ(fresh.GetLinkedUnitId(1), 0);
        EXPECT_FALSE(fresh.HasStateFlag(2));
        EXPECT_EQ(fresh.GetAIActionFlags(), 0u);
        EXPECT_EQ(fresh.GetCampaignId(), 0);
    };
    expectFreeDefaults(Unit(10)); // as constructed
    unit.Reset();
    expectFreeDefaults(unit);
}

TEST_F(CArmyUnitTest, SavedFormIsTheStoredOrderByteForByte)
{
    const Bytes image = StoredUnit();
    ASSERT_EQ(image.size(), static_cast<std::size_t>(CArmyUnitData::kStoredBytes));
    CArmyUnitData& unit = Unit(9);
    const auto result = Read(image, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(unit.SerializeState(s)); });
    EXPECT_EQ(result.m_nErrors, 0);
    EXPECT_EQ(result.m_nLeft, 0u);

    // The fields stored late land where they belong.
    EXPECT_EQ(unit.GetLeader(), 2001);
    EXPECT_EQ(unit.GetWoundedSoldiers(), 320);
    EXPECT_EQ(unit.GetMorale(), 88);
    EXPECT_EQ(unit.GetTargetKind(), 5);
    EXPECT_EQ(unit.GetTargetIndex(), 12);
    EXPECT_EQ(unit.GetLockedTargetKind(), 27);
    EXPECT_EQ(unit.GetLockedTargetIndex(), 3);
    EXPECT_EQ(unit.GetUnitKind(), 2);
    EXPECT_EQ(unit.GetTroopsId(), 17);
    EXPECT_EQ(unit.GetByteH(), 14);
    EXPECT_EQ(unit.GetNextHex(), 12346);
    EXPECT_EQ(unit.GetRouteHex(1), 12347);
    EXPECT_EQ(unit.GetGauge(2), 240);
    EXPECT_EQ(unit.GetCounterB(5), 55);
    EXPECT_EQ(unit.GetCounterC(0), 60);
    EXPECT_EQ(unit.GetGold(), 123456u);
    EXPECT_EQ(unit.GetFood(), 654321u);
    EXPECT_EQ(unit.GetMemberPersonality(35), 36);
    EXPECT_EQ(unit.GetMemberPerson(0), 1000);
    EXPECT_EQ(unit.GetMemberValueB(35), 2035);
    EXPECT_EQ(unit.GetCampaignId(), 4);
    // A stored tactics id above 130 is kept and reads as tactics 0.
    EXPECT_EQ(unit.GetTacticsId(2), 131);
    EXPECT_EQ(unit.GetTactics(2), Root().GetTactics(0));

    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { EXPECT_TRUE(unit.SerializeState(s)); }), image);
}

TEST_F(CArmyUnitTest, ResetValuesSitAtTheirStoredPlaces)
{
    const Bytes image = Write(26, false, [&](ArchiveStream& s) { Unit(3).SerializeState(s); });
    ASSERT_EQ(image.size(), 257u);
    const auto u16At = [&](std::size_t n) { return image[n] | image[n + 1] << 8; };
    EXPECT_EQ(u16At(20), 501);   // related unit
    EXPECT_EQ(u16At(22), 48400); // hex
    EXPECT_EQ(u16At(42), 48400); // hex word F
    EXPECT_EQ(u16At(44), 48400); // hex word G
    EXPECT_EQ(u16At(48), 48400); // next hex
    EXPECT_EQ(image[50], 255);   // target kind
    EXPECT_EQ(image[51], 255);   // current target kind
    EXPECT_EQ(image[67], 0);     // unit state
}

TEST_F(CArmyUnitTest, ScenariosAndShortSavesLeaveTheUnitAlone)
{
    CArmyUnitData& unit = Unit(4);
    // A scenario carries no units: nothing is read or written.
    const Bytes scenario = CByteBuilder().U16(2001).U16(7).Take();
    const auto scenarioRead = Read(scenario, 26, true, [&](ArchiveStream& s) { EXPECT_TRUE(unit.SerializeState(s)); });
    EXPECT_EQ(scenarioRead.m_nLeft, 4u);
    EXPECT_EQ(unit.GetLeader(), 0);
    EXPECT_EQ(unit.GetRelatedUnit(), 501);
    EXPECT_TRUE(Write(26, true, [&](ArchiveStream& s) { EXPECT_TRUE(unit.SerializeState(s)); }).empty());

    // A save cut one byte short fails and does not leave a campaign id
    // read from past the data.
    Bytes shortImage = StoredUnit();
    shortImage.pop_back();
    const auto shortRead = Read(shortImage, 26, false, [&](ArchiveStream& s) { EXPECT_FALSE(unit.SerializeState(s)); });
    EXPECT_GT(shortRead.m_nErrors, 0);
    EXPECT_EQ(unit.GetCampaignId(), 0);
}

TEST_F(CArmyUnitTest, GaugesAndCountersClampTo240)
{
    struct Case { int m_nStart; int m_nSlot; int m_nDelta; int m_nSlot0; int m_nSlot2; };
    const Case cases[] = {
        {0, 0, 300, 240, 0},    // an empty slot takes at most 240
        {10, 0, -50, 0, 10},    // not below 0
        {10, 2, 5, 10, 15},
        {10, 3, 5, 10, 10},     // slot 3 is no gauge
        {10, -1, 5, 10, 10},
        {0, 2, 2147483647, 0, 240}, // no overflow on the way
    };
    for (const Case& c : cases) {
        CArmyUnitData& unit = Unit(6);
        unit.Reset();
        unit.AddToGauge(0, c.m_nStart);
        unit.AddToGauge(2, c.m_nStart);
        unit.AddToGauge(c.m_nSlot, c.m_nDelta);
        EXPECT_EQ(unit.GetGauge(0), c.m_nSlot0) << c.m_nSlot << " " << c.m_nDelta;
        EXPECT_EQ(unit.GetGauge(2), c.m_nSlot2) << c.m_nSlot << " " << c.m_nDelta;
        EXPECT_EQ(unit.GetGauge(1), 0);
    }

    CArmyUnitData& unit = Unit(7);
    EXPECT_EQ(unit.AddToCounterSetA(2, 250), 240);
    EXPECT_EQ(unit.AddToCounterSetA(2, -245), 0);
    EXPECT_EQ(unit.AddToCounterSetA(3, 5), 0); // set A has three counters
    EXPECT_EQ(unit.AddToCounterSetC(5, 17), 17);
    EXPECT_EQ(unit.AddToCounterSetC(5, 300), 240);
    EXPECT_EQ(unit.AddToCounterSetC(6, 5), 0); // set C has six
    EXPECT_EQ(unit.GetCounterA(2), 0);
    EXPECT_EQ(unit.GetCounterC(5), 240);
}

TEST_F(CArmyUnitTest, FormationSettersRefuseTheWrongKind)
{
    Root().GetFormation(4)->SetKind(CFormationData::kWaterKind);
    Root().GetFormation(6)->SetKind(1);
    CArmyUnitData& unit = Unit(8);
    unit.SetLandFormation(6);
    unit.SetWaterFormation(4);
    unit.SetLandFormation(4);  // a water formation on land: refused
    unit.SetWaterFormation(6); // a land formation on water: refused
    unit.SetLandFormation(21); // beyond the formations
    unit.SetWaterFormation(-1);
    EXPECT_EQ(unit.GetLandFormation(), 6);
    EXPECT_EQ(unit.GetWaterFormation(), 4);

    struct Case { int m_nLand; bool m_b19Or20; bool m_b8To10; };
    const Case cases[] = {{19, true, false}, {20, true, false}, {18, false, false},
                          {8, false, true}, {10, false, true}, {11, false, false}, {7, false, false}};
    for (const Case& c : cases) {
        unit.SetLandFormation(c.m_nLand);
        EXPECT_EQ(unit.IsFormation19Or20(), c.m_b19Or20) << c.m_nLand;
        EXPECT_EQ(unit.IsFormation8To10(), c.m_b8To10) << c.m_nLand;
    }
}

TEST_F(CArmyUnitTest, WaterTerrainSelectsTheWaterFormationEvenWhenItIsNone)
{
    SetTerrainOfHex(300, 9, CTerrainData::kFlagWater);
    SetTerrainOfHex(301, 3, CTerrainData::kFlagPlaceable);
    Root().GetFormation(4)->SetKind(CFormationData::kWaterKind);
    CArmyUnitData& unit = Unit(8);
    unit.SetLandFormation(6);

    unit.SetHexId(300);
    EXPECT_TRUE(unit.IsOnTerrain(9));
    EXPECT_EQ(unit.GetFormationId(), 0); // no water formation chosen: still the water one
    unit.SetWaterFormation(4);
    EXPECT_EQ(unit.GetFormationId(), 4);
    EXPECT_EQ(unit.GetFormation(), Root().GetFormation(4));

    unit.SetHexId(301);
    EXPECT_EQ(unit.GetFormationId(), 6);
    // No hex reads hex 0, whose terrain decides.
    unit.SetHexId(48400);
    EXPECT_EQ(unit.GetRecordHex(), Root().GetHex(0));
    EXPECT_EQ(unit.GetFormationId(), 6);
}

TEST_F(CArmyUnitTest, ForceFollowsTheLeadersDistrict)
{
    struct Case { int m_nForce; bool m_bDistrictInUse; bool m_bLeaderInPlay; int m_nForceId; bool m_b51; bool m_bSpecial; };
    const Case cases[] = {
        {7, true, true, 7, false, false},
        {7, false, true, 0, false, false}, // the district has no force in use
        {7, true, false, 0, false, false}, // the leader left play
        {51, true, true, 51, true, false},
        {46, true, true, 46, false, true},
        {50, true, true, 50, false, true},
        {45, true, true, 45, false, false},
    };
    for (const Case& c : cases) {
        CArmyUnitData& unit = MakeUnit(3, 20, 2020, 4, c.m_nForce);
        if (!c.m_bDistrictInUse) Root().GetDistrict(4)->SetKind(0);
        if (!c.m_bLeaderInPlay) Root().GetPersonAt(20)->SetStatus(person_status::kEmpty);
        EXPECT_EQ(unit.GetForceId(), c.m_nForceId) << c.m_nForce;
        EXPECT_EQ(unit.GetForce(), Root().GetForce(c.m_nForceId));
        EXPECT_EQ(unit.BelongsToForce51(), c.m_b51) << c.m_nForce;
        EXPECT_EQ(unit.BelongsToSpecialForce(), c.m_bSpecial) << c.m_nForce;
        EXPECT_EQ(GetArmyUnitForceId(&unit), c.m_nForceId);
        EXPECT_EQ(unit.GetLeaderDistrictId(), c.m_bLeaderInPlay ? 4 : 0);
    }
}

TEST_F(CArmyUnitTest, LeaderLookupsFallBackToRecordZero)
{
    CArmyUnitData& unit = Unit(3);
    unit.SetLeader(2500); // an id no person carries
    EXPECT_EQ(unit.GetLeaderPerson(), Root().GetPersonAt(0));
    EXPECT_EQ(unit.GetLeaderDistrict(), Root().GetDistrict(0));
    EXPECT_EQ(unit.GetLeaderEffectiveAbility(0), 0);
    EXPECT_EQ(unit.GetHomeFootholdId(), 0);
    int nKind = -1;
    int nIndex = -1;
    unit.GetLeaderHomeLocation(nKind, nIndex);
    EXPECT_EQ(nKind, 5);
    EXPECT_EQ(nIndex, 0);
    // Setting the timer of a leader nobody is changes nobody.
    unit.SetLeaderPersonalityTimer(0, 50);
    EXPECT_EQ(Root().GetPersonAt(0)->GetPersonalityCounter(0), 0);
}

TEST_F(CArmyUnitTest, HomeFootholdOfTheLeader)
{
    PlaceCity(12, 1000);
    for (int nGate = 1; nGate <= 10; ++nGate) Root().GetGate(nGate)->SetFootholdId(nGate + 51);
    Root().BuildFootholdList();
    CArmyUnitData& unit = MakeUnit(3, 20, 2020, 4, 7);
    CPersonData& leader = *Root().GetPersonAt(20);

    struct Case { int m_nType; int m_nIndex; int m_nFootholdId; int m_nKind; int m_nKindIndex; };
    const Case cases[] = {{5, 12, 12, 5, 12}, {6, 4, 55, 6, 4}};
    for (const Case& c : cases) {
        leader.SetHomeFoothold(c.m_nType, c.m_nIndex);
        EXPECT_EQ(unit.GetHomeFootholdId(), c.m_nFootholdId);
        EXPECT_EQ(unit.GetHomeFoothold()->GetFootholdId(), c.m_nFootholdId);
        int nKind = 0;
        int nIndex = 0;
        unit.GetLeaderHomeLocation(nKind, nIndex);
        EXPECT_EQ(nKind, c.m_nKind);
        EXPECT_EQ(nIndex, c.m_nKindIndex);
    }
}

TEST_F(CArmyUnitTest, MoraleStaysWithinTheForceLimit)
{
    CArmyUnitData& unit = MakeUnit(3, 20, 2020, 4, 7);
    const auto nLimit = static_cast<int>(ComputeForceLimit(Root().GetForce(7)));
    ASSERT_EQ(unit.GetForceLimit(), static_cast<std::uint32_t>(nLimit));
    ASSERT_LT(nLimit, 255);
    unit.SetLimitedValue(-5);
    EXPECT_EQ(unit.GetMorale(), 0);
    unit.SetLimitedValue(nLimit + 50);
    EXPECT_EQ(unit.GetMorale(), nLimit);
    unit.AddMorale(-30);
    EXPECT_EQ(unit.GetMorale(), nLimit - 30);
    unit.AddMorale(1000);
    EXPECT_EQ(unit.GetMorale(), nLimit);
    unit.AddMorale(-1000);
    EXPECT_EQ(unit.GetMorale(), 0);
}

TEST_F(CArmyUnitTest, TroopsKeptOrStillInUseAreNotReleased)
{
    CArmyUnitData& first = MakeUnit(3, 20, 2020, 4, 7);
    CArmyUnitData& second = MakeUnit(5, 21, 2021, 4, 7);
    Root().GetArmyUnitList().AppendToSharedList(&first);
    Root().GetArmyUnitList().AppendToSharedList(&second);
    const worldtest::CStandInRecorder recorder;
    first.SetTroopsId(8);  // from none: nothing to leave
    second.SetTroopsId(8);
    first.SetTroopsId(8);  // the id it already has
    first.SetTroopsId(0);  // troops 8 keeps the second unit
    EXPECT_TRUE(recorder.m_dissolvedTroops.empty());
    EXPECT_EQ(second.GetTroopsId(), 8);

    first.SetTroopsId(600);
    EXPECT_EQ(first.GetTroopsId(), 500);
    first.SetTroopsId(-4);
    EXPECT_EQ(first.GetTroopsId(), 0);
}

TEST_F(CArmyUnitTest, LeavingTroopsWithoutUnitsReleasesThem)
{
    if (IsValidRecord(Root().GetTroops(9)))
        GTEST_SKIP() << "the troops record is valid without units; its validity rule follows its units later";
    CArmyUnitData& first = MakeUnit(3, 20, 2020, 4, 7);
    CArmyUnitData& second = MakeUnit(5, 21, 2021, 4, 7);
    Root().GetArmyUnitList().AppendToSharedList(&first);
    Root().GetArmyUnitList().AppendToSharedList(&second);
    first.SetTroopsId(8);
    second.SetTroopsId(8);
    const worldtest::CStandInRecorder recorder;
    first.SetTroopsId(0); // troops 8 keeps the second unit
    EXPECT_TRUE(recorder.m_dissolvedTroops.empty());
    second.SetTroopsId(0); // now it has none
    EXPECT_EQ(recorder.m_dissolvedTroops, std::vector<int>{8});
}

TEST_F(CArmyUnitTest, TroopsReleaseTakesEveryUnitOut)
{
    CArmyUnitData& first = MakeUnit(3, 20, 2020, 4, 7);
    CArmyUnitData& second = MakeUnit(5, 21, 2021, 4, 7);
    CArmyUnitData& other = MakeUnit(6, 22, 2022, 4, 7);
    for (CArmyUnitData* const p : {&first, &second, &other}) Root().GetArmyUnitList().AppendToSharedList(p);
    first.SetTroopsId(8);
    second.SetTroopsId(8);
    other.SetTroopsId(2);
    EXPECT_FALSE(DissolveTroops(Root().GetTroops(0)));
    EXPECT_FALSE(DissolveTroops(nullptr));
    EXPECT_TRUE(DissolveTroops(Root().GetTroops(8)));
    EXPECT_EQ(first.GetTroopsId(), 0);
    EXPECT_EQ(second.GetTroopsId(), 0);
    EXPECT_EQ(other.GetTroopsId(), 2);
}

TEST_F(CArmyUnitTest, CaptivesAreFoundByTheUnitsLocationCode)
{
    struct SPlace { int m_nRecord; int m_nId; int m_nStatus; int m_nLocation; };
    const SPlace persons[] = {
        {30, 3030, person_status::kCaptive, 68},  // held in unit 7 (7 + 61)
        {31, 3031, person_status::kRuler, 68},    // leads it, no captive
        {32, 3032, person_status::kCaptive, 69},  // held in unit 8
        {33, 3033, person_status::kCaptive, 0},   // held nowhere
        {34, 3034, person_status::kCaptive, 68},
    };
    // The person list's order decides, not the pool's.
    for (const int nIndex : {4, 0, 1, 2, 3}) {
        const SPlace& p = persons[nIndex];
        CPersonData& person = *Root().GetPersonAt(p.m_nRecord);
        person.SetPersonId(p.m_nId);
        person.SetStatus(p.m_nStatus);
        if (p.m_nLocation != 0) person.SetLocation(27, p.m_nLocation - 61);
        Root().GetPersonList().AppendToSharedList(&person);
    }
    qlib::ptr_list<CPersonData*> list;
    list.AppendToSharedList(Root().GetPersonAt(1)); // replaced, not added to
    EXPECT_EQ(Unit(7).CollectCaptivesInArmyUnit(list), 2);
    EXPECT_EQ(Ids(list), (std::vector<int>{3034, 3030}));
    EXPECT_EQ(Unit(9).CollectCaptivesInArmyUnit(list), 0);
    // Unit 0 compares against location 0 and so finds the captive held
    // nowhere: kept as the rules expect it.
    EXPECT_EQ(Unit(0).CollectCaptivesInArmyUnit(list), 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{3033}));
}

TEST_F(CArmyUnitTest, NameIsTheLeadersNameAndTheUnitSuffix)
{
    CArmyUnitData& unit = MakeUnit(3, 20, 2020, 4, 7);
    Root().GetPersonAt(20)->SetShortNameA("Oda");
    Root().GetPersonAt(20)->SetShortNameB("Nobu");
    EXPECT_EQ(std::string(unit.GetName()), std::string("OdaNobu") + GetMessageText(850));
    Root().GetPersonAt(20)->SetStatus(person_status::kEmpty);
    EXPECT_STREQ(unit.GetName(), "");
    Root().GetPersonAt(20)->SetStatus(person_status::kRuler);
    unit.SetUnitKind(0);
    EXPECT_STREQ(unit.GetName(), "");
    // A person standing in the unit names it as his location.
    unit.SetUnitKind(1);
    CPersonData& member = MakePerson(21, 2021, 4, 3);
    member.SetLocation(27, 3);
    EXPECT_EQ(std::string(member.GetLocationName()), std::string(unit.GetName()));
}

TEST_F(CArmyUnitTest, PersonalityListsFollowTheLeadersSlots)
{
    CArmyUnitData& unit = MakeUnit(3, 20, 2020, 4, 7);
    CPersonData& leader = *Root().GetPersonAt(20);
    leader.SetPersonality(0, 11);
    leader.SetPersonality(2, 33);
    CArmyUnitData& a = Unit(40);
    CArmyUnitData& b = Unit(41);

    EXPECT_TRUE(unit.AddToPersonalityList(33, &a));
    EXPECT_TRUE(unit.AddToPersonalityList(33, &b));
    EXPECT_TRUE(unit.AddToPersonalityList(33, &a)); // already there: kept once
    EXPECT_FALSE(unit.AddToPersonalityList(99, &a)); // the leader has no such personality
    EXPECT_FALSE(unit.AddToPersonalityList(0, &a));  // an empty slot holds none
    EXPECT_EQ(unit.CountPersonalityList(33), 2);
    EXPECT_EQ(unit.CountPersonalityList(99), 0);
    std::vector<const CArmyUnitData*> walked(unit.BeginPersonalityList(33), unit.EndPersonalityList(33));
    EXPECT_EQ(walked, (std::vector<const CArmyUnitData*>{&a, &b}));
    // Slot 0's list stands in for a personality the leader lacks.
    EXPECT_TRUE(unit.AddToPersonalityList(11, &b));
    EXPECT_EQ(*unit.BeginPersonalityList(99), &b);

    EXPECT_TRUE(unit.RemoveFromPersonalityList(33, &a));
    EXPECT_FALSE(unit.RemoveFromPersonalityList(99, &b));
    EXPECT_EQ(unit.CountPersonalityList(33), 1);
    EXPECT_EQ(unit.CountPersonalityList(11), 1);
    unit.ClearPersonalityList(33);
    EXPECT_EQ(unit.CountPersonalityList(33), 0);
    EXPECT_EQ(unit.CountPersonalityList(11), 1);
    unit.Reset();
    unit.SetLeader(2020);
    EXPECT_EQ(unit.CountPersonalityList(11), 0);
}

TEST_F(CArmyUnitTest, LeaderPersonalitySlots)
{
    CArmyUnitData& unit = MakeUnit(3, 20, 2020, 4, 7);
    CPersonData& leader = *Root().GetPersonAt(20);
    leader.SetPersonality(4, 70);
    EXPECT_EQ(unit.GetLeaderPersonality(4), 0); // not enabled
    unit.SetLeaderPersonalityEnabled(4, true);
    EXPECT_EQ(unit.GetLeaderPersonality(4), 70);
    unit.SetLeaderPersonalityEnabled(9, true); // no slot 9
    EXPECT_EQ(unit.GetLeaderPersonality(9), 0);
    unit.SetLeaderPersonalityEnabled(4, false);
    EXPECT_EQ(unit.GetLeaderPersonality(4), 0);

    struct Case { int m_nSlot; int m_nValue; int m_nStored; };
    const Case cases[] = {{0, 500, 500}, {0, 900, 720}, {0, -3, 0}, {8, 721, 720}, {9, 100, 0}};
    for (const Case& c : cases) {
        unit.SetLeaderPersonalityTimer(c.m_nSlot, c.m_nValue);
        EXPECT_EQ(leader.GetPersonalityCounter(c.m_nSlot), c.m_nStored) << c.m_nSlot << " " << c.m_nValue;
    }
    // The leader's validity is not asked.
    leader.SetStatus(person_status::kEmpty);
    unit.SetLeaderPersonalityTimer(1, 40);
    EXPECT_EQ(leader.GetPersonalityCounter(1), 40);
}

TEST_F(CArmyUnitTest, SmallSlotsIgnoreIndexesOutOfRange)
{
    CArmyUnitData& unit = Unit(3);
    for (int n = -1; n <= 3; ++n) unit.SetStateFlag(n, true);
    EXPECT_FALSE(unit.HasStateFlag(-1));
    EXPECT_TRUE(unit.HasStateFlag(0));
    EXPECT_TRUE(unit.HasStateFlag(2));
    EXPECT_FALSE(unit.HasStateFlag(3));
    unit.SetStateFlag(1, false);
    EXPECT_FALSE(unit.HasStateFlag(1));
    EXPECT_TRUE(unit.HasStateFlag(0));

    unit.SetLinkedUnit(0, 42);
    unit.SetLinkedUnit(2, 900); // clamped to the last unit
    unit.SetLinkedUnit(3, 7);
    EXPECT_EQ(unit.GetLinkedUnit(0), &Unit(42));
    EXPECT_EQ(unit.GetLinkedUnitId(2), 500);
    EXPECT_EQ(unit.GetLinkedUnitId(3), 0);
    EXPECT_EQ(unit.GetLinkedUnit(3), &Unit(0));

    unit.SetCampaignId(60);
    EXPECT_EQ(unit.GetCampaignId(), 50);
    EXPECT_EQ(unit.GetCampaign(), Root().GetCampaign(50));
}

TEST_F(CArmyUnitTest, TacticsAndTargetsResolveThroughTheRoot)
{
    CArmyUnitData& unit = Unit(3);
    unit.SetTacticsId(0, 5);
    unit.SetTacticsId(1, 0);
    unit.SetTacticsId(2, 200); // beyond the tactics: tactics 0, which is no tactics
    qlib::ptr_list<CTacticsData*> list;
    list.AppendToSharedList(Root().GetTactics(9));
    EXPECT_EQ(unit.CollectTactics(list), 1);
    EXPECT_EQ(*list.begin(), Root().GetTactics(5));
    unit.SetTacticsId(1, 130);
    EXPECT_EQ(unit.CollectTactics(list), 2);

    unit.SetTarget(5, 3);
    EXPECT_EQ(unit.GetTargetRecord(), Root().GetCity(3));
    unit.SetTarget(27, 4);
    EXPECT_EQ(unit.GetTargetRecord(), &Unit(4));
    unit.SetTarget(255, 0);
    EXPECT_EQ(unit.GetTargetRecord(), nullptr);
}

TEST_F(CArmyUnitTest, VisualsSkipUnitsKeptInsideTheirHomeFoothold)
{
    PlaceCity(12, 1000);
    CRecordingUnitManager manager;
    auto pInstalled = std::make_unique<CInstalledUnitManager>(manager);
    CArmyUnitData& field = MakeUnit(3, 20, 2020, 4, 7);
    CArmyUnitData& kept = MakeUnit(5, 21, 2021, 4, 7);
    CArmyUnitData& marked = MakeUnit(6, 22, 2022, 4, 7);
    CArmyUnitData& rebel = MakeUnit(8, 23, 2023, 9, 47);
    for (const int nRecord : {20, 21, 22, 23}) Root().GetPersonAt(nRecord)->SetHomeFoothold(5, 12);
    field.SetHexId(1001);
    for (CArmyUnitData* const p : {&kept, &marked, &rebel}) p->SetHexId(1000);
    Root().GetAnnihilatedArmyUnitList().AppendToSharedList(&marked);

    EXPECT_FALSE(IsArmyUnitGarrisoned(&field));
    EXPECT_TRUE(IsArmyUnitGarrisoned(&kept));
    EXPECT_FALSE(IsArmyUnitGarrisoned(&marked)); // on its way out of the world
    EXPECT_FALSE(IsArmyUnitGarrisoned(&rebel));  // special forces are never kept inside
    for (CArmyUnitData* const p : {&field, &kept, &marked, &rebel}) p->CreateVisual();
    field.CreateVisual(); // one visual per unit
    EXPECT_EQ(manager.m_created, (std::vector<int>{3, 6, 8}));
    EXPECT_EQ(kept.GetVisual(), nullptr);

    void* const pVisual = field.GetVisual();
    ASSERT_NE(pVisual, nullptr);
    field.ReleaseVisual();
    field.ReleaseVisual();
    EXPECT_EQ(manager.m_released, (std::vector<void*>{pVisual}));
    EXPECT_EQ(field.GetVisual(), nullptr);
    pInstalled.reset();
    kept.SetHexId(1002);
    kept.CreateVisual(); // no unit manager: nothing
    EXPECT_EQ(kept.GetVisual(), nullptr);
}

TEST_F(CArmyUnitTest, FlagBit0MarksTheUnitForTheAreaRules)
{
    CArmyUnitData& unit = Unit(3);
    EXPECT_FALSE(IsArmyUnitFlagged(&unit));
    unit.SetConditionFlags(0x20);
    EXPECT_FALSE(IsArmyUnitFlagged(&unit));
    unit.SetConditionFlags(0x21);
    EXPECT_TRUE(IsArmyUnitFlagged(&unit));
    EXPECT_FALSE(IsArmyUnitFlagged(nullptr));
}

} // namespace
