#include "game/data/records/CmdAction.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using worldtest::Bytes;
using worldtest::Read;
using worldtest::Write;

constexpr std::int32_t kSaveVersion = 26;

// A move order of a fixed duration whose daily step answers what the test
// sets.
class CTestMove : public CCmdActionMove {
public:
    int GetDuration() const override { return m_nDuration; }
    int Execute() override { return m_nStep; }
    int m_nDuration = 20;
    int m_nStep = kExecuteIdle;
};

class CCmdActionTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        CWorldTest::SetUp();
        Root().ResetWorld(); // the command action registry
        SetToday(200, 3, 10);
    }

    void SetToday(int nYear, int nMonth, int nDay)
    {
        GameDate date{};
        MakeGameDate(date, nYear, nMonth, nDay, 8);
        World().SetCurrentDate(date);
    }

    GameDate Today() { return World().GetCurrentDate(); }

    // Today := the remembered start date + nDays.
    void AddDays(int nDays)
    {
        GameDate date = m_start;
        AddHoursToGameDate(date, nDays * kGameHoursPerDay);
        World().SetCurrentDate(date);
    }

    static CUnionData HexTarget(CHexData* pHex)
    {
        CUnionData target;
        MakeUnionData(target, pHex);
        return target;
    }

    GameDate m_start{};
};

CUnionData HexTargetOf(CGorvData& root, int nHexId)
{
    CUnionData target;
    MakeUnionData(target, root.GetHex(nHexId));
    return target;
}

// Every base field with a value of its own.
void FillBase(CCmdAction& order, CGorvData& root)
{
    order.SetId(1234);
    order.AddMember(2001);
    order.AddMember(2002);
    order.SetDistrictId(7);
    order.SetFootholdId(12);
    order.SetStartedFlag(-2);
    order.SetAbortFlag(3);
    order.AddTarget(HexTargetOf(root, 900));
    order.SetSteppedFlag(4);
    order.SetStartHex(0x1234);
    order.SetPlayerFlag(1);
    order.SetSuccessRate(55);
}

CByteBuilder BaseBytes()
{
    return std::move(CByteBuilder()
                         .I32(1234)
                         .I32(2)
                         .I32(2001)
                         .I32(2002)
                         .U8(7)
                         .U16(12)
                         .I32(-2)
                         .I32(0) // registered flag
                         .I32(3)
                         .I32(1) // one target: a hex
                         .I32(5)
                         .I32(900)
                         .I32(4)
                         .U16(0x1234)
                         .I32(1)
                         .I32(55));
}

TEST_F(CCmdActionTest, MoveOrderStoredLayoutRoundTrips)
{
    CCmdActionMove order;
    FillBase(order, Root());
    GameDate start{};
    MakeGameDate(start, 201, 4, 5, 6);
    order.SetStartDate(start);
    qlib::ptr_list<CHexData*> route;
    route.AppendToSharedList(Root().GetHex(300));
    route.AppendToSharedList(Root().GetHex(301));
    order.SetRoute(route);

    const Bytes image =
        Write(kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(order.SerializeState(s)); });
    // The move tail: the date in 5 bytes, then 4 + 4 x 2 for the route.
    EXPECT_EQ(image, BaseBytes().I16(201).U8(4).U8(5).U8(6).I32(2).I32(300).I32(301).Take());

    CCmdActionMove loaded;
    const auto result =
        Read(image, kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(loaded.SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(Write(kSaveVersion, false, [&](ArchiveStream& s) { loaded.SerializeState(s); }), image);
    EXPECT_EQ(loaded.GetTargetHex(), Root().GetHex(900));
    EXPECT_EQ(loaded.GetRouteLength(), 2);
    EXPECT_TRUE(loaded.HasMember(2002));
}

TEST_F(CCmdActionTest, StayOrderStoredLayoutRoundTrips)
{
    CCmdActionStay order;
    FillBase(order, Root());
    GameDate start{};
    MakeGameDate(start, 201, 4, 5, 6);
    GameDate end{};
    MakeGameDate(end, 201, 5, 1, 0);
    order.SetStartDate(start);
    order.SetEndDate(end);
    order.SetStayHex(777);

    const Bytes image =
        Write(kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(order.SerializeState(s)); });
    EXPECT_EQ(image, BaseBytes().I16(201).U8(4).U8(5).U8(6).I16(201).U8(5).U8(1).U8(0).U16(777).Take())
        << "a 12-byte tail";
    CCmdActionStay loaded;
    Read(image, kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(loaded.SerializeState(s)); });
    EXPECT_EQ(Write(kSaveVersion, false, [&](ArchiveStream& s) { loaded.SerializeState(s); }), image);
    EXPECT_EQ(loaded.GetTargetHex(), Root().GetHex(777));
}

// Only the low 16 bits of the action number survive storing, in both
// directions; as a signed value, so an action outside the registry stays outside.
TEST_F(CCmdActionTest, ActionNumberKeepsItsLow16Bits)
{
    struct Case {
        std::int32_t nNumber;
        std::int32_t nKept;
    };
    const Case cases[] = {{1301, 1301}, {70000, 70000 - 65536}, {-1, -1}, {0x12345, 0x2345}, {0xFFFF, -1}};
    for (const Case& c : cases) {
        CCmdActionStay order;
        order.SetId(c.nNumber);
        const Bytes image = Write(kSaveVersion, false, [&](ArchiveStream& s) { order.SerializeState(s); });
        EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), CByteBuilder().I32(c.nNumber).Take())
            << "stored whole";
        EXPECT_EQ(order.GetId(), c.nKept) << c.nNumber << " after writing";
        CCmdActionStay loaded;
        Read(image, kSaveVersion, false, [&](ArchiveStream& s) { loaded.SerializeState(s); });
        EXPECT_EQ(loaded.GetId(), c.nKept) << c.nNumber << " after reading";
        EXPECT_EQ(loaded.IsValid(), c.nKept != -1);
    }
}

TEST_F(CCmdActionTest, RoutePosition)
{
    struct Case {
        int nElapsed, nLength, nDuration, nPosition;
    };
    const Case cases[] = {
        {5, 10, 20, 2},           {0, 10, 20, 0},  {19, 10, 20, 9}, {20, 10, 20, 10}, {25, 10, 20, 10},
        {3, 10, 0, 10},           {3, 10, -4, 10}, {-6, 10, 20, 0}, // before the start date: the route's
                                                                    // start
        {1000000, 1000, 1, 1000},                                   // no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRoutePosition(c.nElapsed, c.nLength, c.nDuration), c.nPosition)
            << c.nElapsed << " " << c.nLength << " " << c.nDuration;
}

TEST_F(CCmdActionTest, MoveOrderWalksItsRouteToTheTarget)
{
    CTestMove order;
    EXPECT_EQ(order.GetCurrentHex(), nullptr) << "no route";
    order.AddTarget(HexTarget(Root().GetHex(5000)));
    m_start = Today();
    qlib::ptr_list<CHexData*> route;
    for (int n = 0; n < 10; ++n) route.AppendToSharedList(Root().GetHex(100 + n));
    order.SetRoute(route);

    AddDays(5);
    EXPECT_EQ(order.GetElapsed(), 5);
    EXPECT_EQ(order.GetCurrentHex(), Root().GetHex(102)) << "route entry 2";
    EXPECT_EQ(order.GetRemaining(), 15);
    AddDays(25);
    EXPECT_EQ(order.GetCurrentHex(), Root().GetHex(5000)) << "beyond the route: the target";
    EXPECT_EQ(order.GetRemaining(), 0);
    AddDays(-3);
    EXPECT_EQ(order.GetElapsed(), 0) << "a move order's elapsed time is never negative";
}

TEST_F(CCmdActionTest, MoveOrderDurationIsAtLeastOneDay)
{
    CCmdActionMove order;
    order.SetStartHex(10);
    EXPECT_GE(order.GetDuration(), 1);
    order.AddTarget(HexTarget(Root().GetHex(20)));
    EXPECT_GE(order.GetDuration(), 1);
}

TEST_F(CCmdActionTest, StayOrderDatesAndPlace)
{
    CCmdActionStay order;
    GameDate start = Today();
    AddHoursToGameDate(start, 4 * kGameHoursPerDay);
    GameDate end = start;
    AddHoursToGameDate(end, 10 * kGameHoursPerDay);
    order.SetStartDate(start);
    order.SetEndDate(end);
    EXPECT_EQ(order.GetDuration(), 10);
    EXPECT_EQ(order.GetElapsed(), -4) << "not clamped";
    EXPECT_EQ(order.GetRemaining(), 14);

    order.SetStartHex(321);
    order.SetStayHex(321);
    EXPECT_EQ(order.GetCurrentHex(), Root().GetHex(321)) << "already there";
    order.SetStayHex(654);
    EXPECT_EQ(order.GetCurrentHex(), Root().GetHex(654)) << "no route between them: at the place";
    EXPECT_EQ(order.GetTargetHex(), Root().GetHex(654));
}

TEST_F(CCmdActionTest, HexIdsAreClampedToTheMap)
{
    struct Case {
        int nId, nStored;
    };
    const Case cases[] = {{50000, 48399}, {-3, 0}, {48400, 48399}, {123, 123}};
    for (const Case& c : cases) {
        CCmdActionStay order;
        order.SetStartHex(c.nId);
        order.SetStayHex(c.nId);
        EXPECT_EQ(order.GetStartHexId(), c.nStored) << c.nId;
        EXPECT_EQ(order.GetStayHexId(), c.nStored) << c.nId;
    }
    CCmdActionMove fresh;
    EXPECT_EQ(fresh.GetStartHexId(), 48400) << "none until set";
}

TEST_F(CCmdActionTest, MoveOrderRestartsItsDateWhenItsFirstTargetChanges)
{
    m_start = Today();
    CCmdActionMove order;
    const GameDate initial = order.GetStartDate();
    EXPECT_EQ(initial.m_nYear, 0);
    EXPECT_EQ(initial.m_nMonth, 1);
    EXPECT_EQ(initial.m_nDay, 1);

    order.RemoveFirstTarget();
    EXPECT_EQ(order.GetStartDate(), initial) << "nothing to remove";
    order.AddTarget(HexTarget(Root().GetHex(1)));
    EXPECT_EQ(order.GetStartDate(), Today()) << "the first target";
    const GameDate first = Today();
    AddDays(3);
    order.AddTarget(HexTarget(Root().GetHex(2)));
    EXPECT_EQ(order.GetStartDate(), first) << "a second target keeps the date";
    order.InsertTargetFront(HexTarget(Root().GetHex(3)));
    EXPECT_EQ(order.GetStartDate(), Today());
    EXPECT_EQ(order.GetTargetHex(), Root().GetHex(3));
    AddDays(4);
    order.RemoveFirstTarget();
    EXPECT_EQ(order.GetStartDate(), Today());
    EXPECT_EQ(order.GetTargetHex(), Root().GetHex(1));
    EXPECT_EQ(order.GetTargets().Size(), 2u);

    CCmdActionStay stay;
    const GameDate stayStart = stay.GetStartDate();
    stay.AddTarget(HexTarget(Root().GetHex(1)));
    stay.InsertTargetFront(HexTarget(Root().GetHex(2)));
    EXPECT_EQ(stay.GetStartDate(), stayStart) << "a stay order's dates are its own";
    EXPECT_EQ(stay.GetFirstTarget()->GetRecord(), Root().GetHex(2));
}

TEST_F(CCmdActionTest, MembersAreRemovedByEveryOccurrence)
{
    CCmdActionStay order;
    for (const int nId : {5, 7, 5, 0, 6001, 5}) order.AddMember(nId);
    order.RemoveMember(5);
    order.RemoveMember(0);
    order.RemoveMember(6001);
    std::vector<int> left(order.GetMembers().begin(), order.GetMembers().end());
    EXPECT_EQ(left, (std::vector<int>{7, 0, 6001})) << "ids outside 1..6000 are ignored";
}

// RunDay: a step of 0 finishes the action (handed to the registry's
// retired list, once), a step of 1 marks it as stepped, anything else
// changes nothing.
TEST_F(CCmdActionTest, RunDayActsOnTheStepResult)
{
    CCmdActionRegistry& registry = *Root().GetOrderRegistry();
    struct Case {
        int nStep;
        std::int32_t nRegistered, nValueB;
        bool bEnded;
    };
    const Case cases[] = {{0, 1, 0, true}, {1, 0, 1, false}, {2, 0, 0, false}, {-1, 0, 0, false}};
    for (const Case& c : cases) {
        CTestMove* const pOrder = GameNew<CTestMove>();
        ASSERT_TRUE(registry.Register(pOrder));
        pOrder->m_nStep = c.nStep;
        EXPECT_EQ(pOrder->RunDay(), c.nStep);
        EXPECT_EQ(pOrder->GetFinishedFlag(), c.nRegistered) << c.nStep;
        EXPECT_EQ(pOrder->GetSteppedFlag(), c.nValueB) << c.nStep;
        const bool bEnded = std::find(registry.GetRetiredList().begin(), registry.GetRetiredList().end(), pOrder) !=
                            registry.GetRetiredList().end();
        EXPECT_EQ(bEnded, c.bEnded) << c.nStep;
    }
    const std::uint64_t nEnded = registry.GetRetiredList().Size();
    CCmdAction* const pEnded = *registry.GetRetiredList().begin();
    pEnded->Finish();
    EXPECT_EQ(registry.GetRetiredList().Size(), nEnded) << "registered once";
}

// Persons on an order: record n carries person id 2000 + n and stands in
// area 10, whose centre is hex 4321; city 12 (district 6) is their home.
class CSendHomeTest : public CCmdActionTest {
protected:
    void SetUp() override
    {
        CCmdActionTest::SetUp();
        CCityData* const pCity = Root().GetCity(12);
        pCity->SetFootholdId(12);
        pCity->SetDistrictId(6);
        Root().BuildFootholdList();
        Root().GetArea(10)->SetCentreHex(4321);
        Root().GetHex(4321)->SetAreaId(10);
    }

    CPersonData& MakePerson(int nRecord, int nStatus)
    {
        CPersonData& person = *Root().GetPersonAt(nRecord);
        person.SetPersonId(2000 + nRecord);
        person.SetStatus(nStatus);
        person.SetHomeFoothold(static_cast<int>(ELocationType::City), 12);
        person.SetLocation(static_cast<int>(ELocationType::Area), 10);
        Root().BuildPersonIdTable();
        return person;
    }
};

TEST_F(CSendHomeTest, OrderOfCaptivesAndTheDeadEndsWithoutAReturnOrder)
{
    MakePerson(1, person_status::kCaptive);
    MakePerson(2, person_status::kOutOfPlay);
    CCmdActionStay order;
    EXPECT_EQ(order.SendMembersHome(), nullptr) << "no members";
    order.AddMember(2001);
    order.AddMember(2002);
    order.AddMember(4999); // carried by nobody
    EXPECT_EQ(order.SendMembersHome(), nullptr);
    order.Abort();
    EXPECT_TRUE(Root().GetOrderRegistry()->GetActiveList().IsEmpty());
}

TEST_F(CSendHomeTest, ServingMembersGoHomeWithANewReturnOrder)
{
    MakePerson(1, person_status::kCaptive);
    CPersonData& serving = MakePerson(2, 3);
    CPersonData& ruler = MakePerson(3, person_status::kRuler);
    CCmdActionStay order;
    order.AddMember(2001);
    order.AddMember(2002);
    order.AddMember(2003);
    order.SetPlayerFlag(7);

    CCmdAction* const pReturn = order.SendMembersHome();
    ASSERT_NE(pReturn, nullptr);
    EXPECT_EQ(pReturn->GetKind(), CCmdAction::kReturnKind);
    EXPECT_TRUE(pReturn->IsValid()) << "taken by the registry";
    EXPECT_EQ(*Root().GetOrderRegistry()->GetActiveList().begin(), pReturn);
    EXPECT_EQ(pReturn->GetPlayerFlag(), 1);
    std::vector<int> members(pReturn->GetMembers().begin(), pReturn->GetMembers().end());
    EXPECT_EQ(members, (std::vector<int>{2002, 2003}));
    EXPECT_EQ(pReturn->GetFoothold(), Root().GetCity(12));
    EXPECT_EQ(pReturn->GetDistrictId(), 6);
    EXPECT_EQ(pReturn->GetStartHexId(), 4321);
    EXPECT_EQ(pReturn->GetTarget(), Root().GetCity(12));
    EXPECT_EQ(serving.GetPersonFlags() & 1, 1);
    EXPECT_EQ(ruler.GetPersonFlags() & 1, 1);
    EXPECT_EQ(Root().GetPersonAt(1)->GetPersonFlags() & 1, 0) << "the captive stays";
}

TEST_F(CCmdActionTest, ForceAndPlayerDistrict)
{
    CForceData& force = *Root().GetForce(3);
    force.SetRuler(2900);
    CDistrictData& district = *Root().GetDistrict(5);
    district.SetForceId(3);
    district.SetKind(1);
    district.SetHead(2900);
    CCmdActionStay order;
    order.SetDistrictId(5);
    EXPECT_EQ(order.GetForce(), &force);
    EXPECT_FALSE(order.IsOfPlayerForce());
    EXPECT_FALSE(IsActionOfPlayerMainDistrict(order));

    World().SetPlayerForceId(3);
    EXPECT_TRUE(order.IsOfPlayerForce());
    EXPECT_TRUE(IsActionOfPlayerMainDistrict(order));
    order.SetDistrictId(60);
    EXPECT_EQ(order.GetDistrictId(), 51) << "clamped";
    EXPECT_EQ(order.GetForce(), Root().GetForce(0)) << "district 51 is not valid";
    EXPECT_FALSE(IsActionOfPlayerMainDistrict(order));
}

} // namespace
