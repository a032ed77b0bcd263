#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/services/random/Random.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::SBorderScenario;

constexpr int kLeader = SBorderScenario::kWestRulerOfficer;
constexpr int kSpecialForce = 47;
// Generated persons live at records 1300 - 68 .. 1299, templates from 1100.
constexpr int kFirstGeneratedRecord = 1232;
constexpr int kFirstTemplateRecord = 1100;

template <class T> bool Listed(const qlib::ptr_list<T*>& list, const T* pRecord)
{
    return std::find(list.begin(), list.end(), pRecord) != list.end();
}

class CArmyUnitCreationTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
        SetRandomSeed(7);
    }
    CCityData& Home() const { return *Root().GetCity(SBorderScenario::kWestCity); }
    ArmyUnitRequest Request(int nSoldiers) const
    {
        ArmyUnitRequest request;
        request.m_nLeaderId = kLeader;
        request.m_nSoldiers = nSoldiers;
        return request;
    }
    // A unit in use whose leader (a new officer of the west) has his home
    // in the west's city, with a sequence number; garrisoned in the city or
    // out in the field.
    CArmyUnitData& NumberedUnit(int nUnit, int nNumber, bool bGarrisoned)
    {
        CPersonData& leader = m_world.Officer(600 + nUnit, 600 + nUnit, SBorderScenario::kWest, SBorderScenario::kWestCity);
        const int nHex = bGarrisoned ? Home().GetHexId() : HexIdAt(100, 100 + nUnit);
        CArmyUnitData& unit = m_world.ArmyUnit(nUnit, leader.GetPersonId(), nHex);
        unit.SetSequenceNumber(nNumber);
        return unit;
    }
    // The generated person slots (ids 4033..4100, none in play) and the
    // five templates of force 47 (4008..4012).
    void GeneratedSlots()
    {
        for (int n = 0; n < CGorvData::kLastGeneratedPersonId - CGorvData::kFirstGeneratedPersonId + 1; ++n)
            m_world.Person(kFirstGeneratedRecord + n, CGorvData::kFirstGeneratedPersonId + n, 0, 0);
        for (int n = 0; n < 5; ++n) {
            CPersonData& person = m_world.Person(kFirstTemplateRecord + n, 4008 + n, 7, 0);
            person.SetShortNameA("Zhang");
            person.SetFaceNumber(300 + n);
            person.SetBirthYear(400);
            person.SetFamilyId(77);
            for (int a = 0; a < 5; ++a) person.SetAbility(a, 95);
        }
        m_world.Force(kSpecialForce);
    }
};

TEST_F(CArmyUnitCreationTest, ADepartureFillsTheUnitFromTheRequestAndPaysOnlyOnceItStands)
{
    ArmyUnitRequest request = Request(1200);
    request.m_nMovePoints = -3;
    request.m_tactics = {7, 200, -1};
    request.m_route = {army_creation::kNoHex, 50000, -5, 100, army_creation::kNoHex};
    request.m_nOrderKind = 40;
    request.m_nSortieCountdown = 12;
    request.m_nEngageMode = 5;
    request.m_nHoldFlag = 1;
    request.m_nLineFlag = 2;
    request.m_nOrderTextIndex = -1;
    request.m_nBuildFacilityId = 31;
    CArmyUnitData* const pUnit = CreateArmyUnitFromRequest(request);
    ASSERT_NE(pUnit, nullptr);
    const CArmyUnitData& unit = *pUnit;
    EXPECT_EQ(unit.GetId(), 1) << "the first free record";
    EXPECT_EQ(unit.GetUnitKind(), CArmyUnitData::kFightingUnit);
    EXPECT_EQ(unit.GetLeader(), kLeader);
    EXPECT_EQ(unit.GetSequenceNumber(), 0);
    EXPECT_EQ(unit.GetMovePoints(), 0);
    EXPECT_EQ(unit.GetSoldiers(), 1200);
    EXPECT_EQ(Home().GetSoldiers(), 5000 - 1200);
    EXPECT_EQ(unit.GetTacticsId(0), 7);
    EXPECT_EQ(unit.GetTacticsId(1), 130);
    EXPECT_EQ(unit.GetTacticsId(2), 0);
    EXPECT_EQ(unit.GetTacticsWait(0), 0);
    EXPECT_EQ(unit.GetTacticsWait(1), 240);
    EXPECT_EQ(unit.GetTacticsWait(2), 240);
    const int routes[] = {army_creation::kNoHex, 48399, 0, 100, army_creation::kNoHex};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(unit.GetRouteHex(n), routes[n]) << n;
    EXPECT_EQ(unit.GetOrderKind(), 16);
    EXPECT_EQ(unit.GetTargetKind(), 255);
    EXPECT_EQ(unit.GetSortieCountdown(), 9);
    EXPECT_EQ(unit.GetEngageMode(), 2);
    EXPECT_EQ(unit.GetConditionFlags() & (army_creation::kFlagHold | army_creation::kFlagLine), army_creation::kFlagHold);
    EXPECT_EQ(unit.GetOrderTextIndex(), 0);
    EXPECT_EQ(unit.GetBuildFacilityId(), 30);
    EXPECT_EQ(unit.GetHexId(), Home().GetHexId());
    EXPECT_EQ(unit.GetSnapshotHexId(), Home().GetHexId());
    EXPECT_TRUE(Listed(Root().GetArmyUnitList(), pUnit));
    EXPECT_EQ(Root().FindPerson(kLeader)->GetArmyUnit(true), pUnit);
    const CTroopsData* const pTroops = unit.GetTroops();
    ASSERT_TRUE(IsValidRecord(pTroops));
    EXPECT_EQ(pTroops->GetLeaderId(), kLeader);
}

TEST_F(CArmyUnitCreationTest, ARequestAboveTheFootholdsSoldiersStillGivesTheUnitEverySoldierAsked)
{
    Home().SetSoldiers(2000);
    CArmyUnitData* const pUnit = CreateArmyUnitFromRequest(Request(3000));
    ASSERT_NE(pUnit, nullptr);
    EXPECT_EQ(pUnit->GetSoldiers(), 3000);
    EXPECT_EQ(Home().GetSoldiers(), 0);
}

TEST_F(CArmyUnitCreationTest, SequenceNumbersFollowTheGarrisonForADepartureAndEveryUnitForATransport)
{
    NumberedUnit(1, 0, true);
    NumberedUnit(2, 3, true);
    NumberedUnit(3, 7, false);
    CArmyUnitData* const pUnit = CreateArmyUnitFromRequest(Request(1000));
    ASSERT_NE(pUnit, nullptr);
    EXPECT_EQ(pUnit->GetSequenceNumber(), 4) << "the field unit numbered 7 is not counted";

    TransportRequest transport;
    transport.m_nLeaderId = SBorderScenario::kWestOfficer;
    transport.m_nOrderKind = 2;
    Root().FindPerson(SBorderScenario::kWestOfficer)->SetHomeFoothold(worldbuild::kHomeCity, SBorderScenario::kWestCity);
    CArmyUnitData* const pTransport = CreateTransportUnitFromRequest(transport);
    ASSERT_NE(pTransport, nullptr);
    EXPECT_EQ(pTransport->GetSequenceNumber(), 8);
}

TEST_F(CArmyUnitCreationTest, RefusedCreationsLeaveTheWorldAsItWas)
{
    struct Case {
        const char* pszWhat;
        int nLeader;
        int nTransportOrder; // 0: a fighting unit
        bool bBusyLeader;
        bool bPoolFull;
    };
    const Case cases[] = {
        {"no such leader", 4999, 0, false, false},
        {"the leader leads a unit already", kLeader, 0, true, false},
        {"no free record", kLeader, 0, false, true},
        {"a transport with order 0", kLeader, -1, false, false},
        {"a transport with order 4", kLeader, 4, false, false},
        {"a transport without a free record", kLeader, 1, false, true},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        if (c.bBusyLeader) {
            m_world.ArmyUnit(400, kLeader, HexIdAt(120, 120));
            Root().FindPerson(kLeader)->SetLocation(static_cast<int>(ELocationType::ArmyUnit), 400);
        }
        if (c.bPoolFull) {
            for (int nUnit = 1; nUnit <= 500; ++nUnit) m_world.ArmyUnit(nUnit, 1004, HexIdAt(nUnit % 200, 150 + nUnit / 200));
        }
        const std::uint64_t nUnits = Root().GetArmyUnitList().Size();
        CArmyUnitData* pUnit = nullptr;
        if (c.nTransportOrder == 0) {
            ArmyUnitRequest request = Request(1000);
            request.m_nLeaderId = c.nLeader;
            pUnit = CreateArmyUnitFromRequest(request);
        } else {
            TransportRequest request;
            request.m_nLeaderId = c.nLeader;
            request.m_nSoldiers = 1000;
            request.m_nOrderKind = c.nTransportOrder < 0 ? 0 : c.nTransportOrder;
            pUnit = CreateTransportUnitFromRequest(request);
        }
        EXPECT_EQ(pUnit, nullptr) << c.pszWhat;
        EXPECT_EQ(Root().GetArmyUnitList().Size(), nUnits) << c.pszWhat;
        EXPECT_EQ(Home().GetSoldiers(), 5000) << c.pszWhat;
    }
}

TEST_F(CArmyUnitCreationTest, ARecordTheListRefusesIsResetBeforeTheFootholdPays)
{
    // Record 1 is out of use but still listed: the list will not take it
    // again.
    CArmyUnitData& stale = m_world.ArmyUnit(1, 1004, HexIdAt(120, 120));
    stale.SetUnitKind(0);
    EXPECT_EQ(CreateArmyUnitFromRequest(Request(1500)), nullptr);
    EXPECT_EQ(Home().GetSoldiers(), 5000);
    EXPECT_EQ(stale.GetLeader(), 0) << "the filled record was reset";
    EXPECT_NE(Root().FindPerson(kLeader)->GetLocationType(), ELocationType::ArmyUnit);
}

TEST_F(CArmyUnitCreationTest, ATransportCarriesItsCargoWithinItsLimitsAndTheFootholdLosesWhatWasAsked)
{
    m_world.Formation(19, false);
    m_world.Formation(20, false, true);
    Home().SetGold(150000);
    Home().SetFood(8000);
    TransportRequest request;
    request.m_nLeaderId = kLeader;
    request.m_nSoldiers = 1500;
    request.m_nStock = 120000;
    request.m_nSecondStock = -50;
    request.m_nOrderKind = 3;
    request.m_nTransportFlag = 1;
    const int nGoldBefore = Home().GetGold();
    CArmyUnitData* const pUnit = CreateTransportUnitFromRequest(request);
    ASSERT_NE(pUnit, nullptr);
    EXPECT_EQ(pUnit->GetUnitKind(), CArmyUnitData::kTransportUnit);
    EXPECT_EQ(pUnit->GetLandFormation(), 19);
    EXPECT_EQ(pUnit->GetWaterFormation(), 20);
    EXPECT_EQ(pUnit->GetGold(), 100000u);
    EXPECT_EQ(pUnit->GetFood(), 0u) << "a negative cargo asks for nothing";
    EXPECT_EQ(Home().GetGold(), std::max(nGoldBefore - 120000, 0));
    EXPECT_EQ(Home().GetFood(), 8000) << "and takes nothing from the foothold";
    EXPECT_EQ(Home().GetSoldiers(), 3500);
    EXPECT_EQ(pUnit->GetConditionFlags() & army_creation::kFlagTransport, army_creation::kFlagTransport);
    EXPECT_EQ(pUnit->GetNextHex(), army_creation::kNoHex);
}

TEST_F(CArmyUnitCreationTest, AGovernorWhoLeavesWithTheUnitHandsHisFootholdOn)
{
    CCityData& city = *Root().GetCity(SBorderScenario::kEastBorderCity);
    ASSERT_EQ(city.GetGovernorId(), SBorderScenario::kEastGovernor);
    ArmyUnitRequest request = Request(1000);
    request.m_nLeaderId = SBorderScenario::kEastGovernor;
    ASSERT_NE(CreateArmyUnitFromRequest(request), nullptr);
    EXPECT_NE(city.GetGovernorId(), SBorderScenario::kEastGovernor);
}

TEST_F(CArmyUnitCreationTest, AGeneratedLeaderIsMadeFromATemplateOfTheForce)
{
    GeneratedSlots();
    CPersonData* const pPerson = CreateSpecialForcePerson(kSpecialForce);
    ASSERT_TRUE(IsValidRecord(pPerson));
    EXPECT_EQ(pPerson->GetPersonId(), CGorvData::kFirstGeneratedPersonId);
    EXPECT_EQ(pPerson->GetFamilyName(), "Zhang");
    EXPECT_GE(pPerson->GetFaceNumber(), 300);
    EXPECT_LE(pPerson->GetFaceNumber(), 304);
    EXPECT_EQ(pPerson->GetBirthYear(), army_creation::kMaxTemplateYear);
    EXPECT_EQ(pPerson->GetFamilyId(), 77);
    EXPECT_EQ(pPerson->GetStatus(), person_status::kOfficer);
    EXPECT_EQ(pPerson->GetDistrictId(), kSpecialForce);
    for (int a = 0; a < 5; ++a) {
        EXPECT_GE(pPerson->GetAbility(a), 95) << a;
        EXPECT_LE(pPerson->GetAbility(a), 100) << a;
    }
    EXPECT_TRUE(Listed(Root().GetPersonList(), pPerson));
}

class CSpecialForceUnitTest : public CArmyUnitCreationTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CArmyUnitCreationTest::SetUp());
        GeneratedSlots();
    }
    // The candidates A, B and C (the list is built after the world's list
    // pools, so each test keeps its own).
    void Candidates(qlib::ptr_list<CHexData*>& list)
    {
        for (int nHex : {A(), B(), C()}) list.AppendToSharedList(&Hex(nHex));
    }
    CAreaData& Area() const { return *Root().GetArea(SBorderScenario::kWestCity); }
    // Three hexes of the west city's area; A stands next to another unit.
    static int A() { return HexIdAt(17, 18); }
    static int B() { return HexIdAt(23, 23); }
    static int C() { return HexIdAt(100, 100); } // outside the area
};

TEST_F(CSpecialForceUnitTest, TheUnitRisesWhereFewestStandAndAttacksTheNearestHeldCity)
{
    m_world.ArmyUnit(300, 1004, HexIdAt(17, 19));
    qlib::ptr_list<CHexData*> candidates;
    Candidates(candidates);
    CArmyUnitData* const pUnit = CreateSpecialForceArmyUnit(&Area(), 3, candidates, kSpecialForce);
    ASSERT_NE(pUnit, nullptr);
    EXPECT_EQ(pUnit->GetHexId(), B());
    EXPECT_EQ(Hex(B()).GetArmyUnitIndex(), pUnit->GetId());
    EXPECT_EQ(pUnit->GetSoldiers() % army_creation::kSpecialSoldierStep, 0);
    EXPECT_GE(pUnit->GetSoldiers(), 500);
    EXPECT_LE(pUnit->GetSoldiers(), 3000);
    EXPECT_EQ(pUnit->GetOrderKind(), 4);
    EXPECT_EQ(pUnit->GetTargetKind(), 5);
    EXPECT_EQ(pUnit->GetTargetIndex(), SBorderScenario::kWestCity);
    EXPECT_EQ(pUnit->GetEngageMode(), 1);
    EXPECT_EQ(pUnit->GetOrderTextIndex(), 2);
    EXPECT_EQ(pUnit->GetForceId(), kSpecialForce);
    EXPECT_EQ(Hex(B()).GetForceId(), 0) << "a special force holds no ground";
    EXPECT_FALSE(Listed(candidates, &Hex(B()))) << "the next unit rises elsewhere";
    EXPECT_EQ(candidates.Size(), 2u);
    EXPECT_TRUE(IsValidRecord(pUnit->GetTroops()));
}

TEST_F(CSpecialForceUnitTest, SoldiersComeInStepsOf250WithinTwoToTwelveSteps)
{
    std::set<int> sizes;
    for (int nRun = 0; nRun < 40; ++nRun) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        SetRandomSeed(nRun);
        qlib::ptr_list<CHexData*> candidates;
        Candidates(candidates);
        CArmyUnitData* const pUnit = CreateSpecialForceArmyUnit(&Area(), 3, candidates, kSpecialForce);
        ASSERT_NE(pUnit, nullptr);
        sizes.insert(pUnit->GetSoldiers());
    }
    for (const int nSize : sizes) {
        EXPECT_EQ(nSize % 250, 0) << nSize;
        EXPECT_GE(nSize, 500);
        EXPECT_LE(nSize, 3000);
    }
    EXPECT_GT(sizes.size(), 3u);
}

TEST_F(CSpecialForceUnitTest, AFailedRisingDropsItsLeaderAndFreesHisSlotAgain)
{
    qlib::ptr_list<CHexData*> outside;
    outside.AppendToSharedList(&Hex(C()));
    const std::uint64_t nPersons = Root().GetPersonList().Size();
    EXPECT_EQ(CreateSpecialForceArmyUnit(&Area(), 1, outside, kSpecialForce), nullptr);
    outside.ClearSharedList();
    EXPECT_EQ(Root().GetPersonList().Size(), nPersons);
    CPersonData* const pAgain = CreateSpecialForcePerson(kSpecialForce);
    ASSERT_TRUE(IsValidRecord(pAgain));
    EXPECT_EQ(pAgain->GetPersonId(), CGorvData::kFirstGeneratedPersonId) << "the dropped slot is free again";
}

TEST_F(CSpecialForceUnitTest, WithEveryGeneratedIdInUseNoUnitRises)
{
    for (int n = 0; n < 68; ++n) Root().GetPersonAt(kFirstGeneratedRecord + n)->SetStatus(person_status::kOfficer);
    EXPECT_FALSE(IsValidRecord(CreateSpecialForcePerson(kSpecialForce)));
    qlib::ptr_list<CHexData*> candidates;
    Candidates(candidates);
    EXPECT_EQ(CreateSpecialForceArmyUnit(&Area(), 1, candidates, kSpecialForce), nullptr);
    EXPECT_EQ(Root().GetArmyUnitList().Size(), 0u);
}

TEST_F(CArmyUnitCreationTest, OccupantsAroundCountAnObjectOnceWithItsUnitAndLoneUnits)
{
    const int nCentre = HexIdAt(120, 120);
    // An object on two neighbours with a unit on each (the one on the hex
    // met later counts nothing), and a unit on a bare neighbour.
    m_world.Facility(9, 1);
    m_world.MapObject(900, {HexIdAt(120, 119), HexIdAt(121, 120)}, 9);
    m_world.ArmyUnit(1, 1004, HexIdAt(120, 119));
    m_world.ArmyUnit(3, 1004, HexIdAt(121, 120));
    m_world.ArmyUnit(2, 1003, HexIdAt(120, 121));
    EXPECT_EQ(CountOccupantsAround(&Hex(nCentre), 1), 3);
    EXPECT_EQ(CountOccupantsAround(&Hex(nCentre), 0), 0);
}

TEST_F(CArmyUnitCreationTest, TheNearestHeldTargetIsAnObjectOfTheAreaOrAnyHeldAreaSeat)
{
    // From the west city's area: its own city object lies nearest.
    const CHexData* const pTarget = FindNearestHeldTargetHex(&Hex(HexIdAt(22, 20)));
    ASSERT_NE(pTarget, nullptr);
    EXPECT_EQ(pTarget->GetId(), SBorderScenario::CentreOf(1));
    // From an area-less hex far east: only the area seats count.
    const CHexData* const pFar = FindNearestHeldTargetHex(&Hex(HexIdAt(80, 20)));
    ASSERT_NE(pFar, nullptr);
    EXPECT_EQ(pFar->GetId(), SBorderScenario::CentreOf(6));
}

} // namespace
