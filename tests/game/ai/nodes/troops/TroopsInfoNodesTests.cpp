// The troops leaves that read facts of their own troops and set its plan:
// the agent as the record read, the purpose target looked up and stored by
// the purpose's kind, the campaign check of the setters, and the weighted
// sums that must not overflow.

#include "game/ai/nodes/troops/TroopsInfoNodes.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "tests/support/TroopsNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

class TroopsInfoTest : public testsupport::CTroopsNodeFixture {
protected:
    void SetUp() override
    {
        CTroopsNodeFixture::SetUp();
        m_world.Area(7, 1, HexIdAt(30, 30));
        m_pCity = &m_world.City(1, 3, HexIdAt(10, 10));
        m_world.Facility(5, 1);
        m_pObject = &m_world.MapObject(120, HexIdAt(40, 40), 5);
        m_pFirst = &m_world.ForceArmyUnit(4, 3, HexIdAt(12, 10));
        m_pSecond = &m_world.ForceArmyUnit(6, 3, HexIdAt(13, 10));
        m_pTroops = &Troops(5, {m_pFirst, m_pSecond});
        Root().GetCautionTroops(3)->SetTroopsId(9);
    }
    void TearDown() override
    {
        Root().GetCautionTroops(3)->Reset();
        CTroopsNodeFixture::TearDown();
    }

    template <class T> vexa::BehaviorTreeStatus Info(int nKind)
    {
        return RunAs(MakeNode<T>({nKind, KeyWord("Out")}), *m_pTroops);
    }
    std::int32_t OutInt() const
    {
        std::int32_t nValue = -1;
        EXPECT_TRUE(GetInt("Out", nValue));
        return nValue;
    }

    CCityData* m_pCity = nullptr;
    CObjectData* m_pObject = nullptr;
    CArmyUnitData* m_pFirst = nullptr;
    CArmyUnitData* m_pSecond = nullptr;
    CTroopsData* m_pTroops = nullptr;
};

TEST_F(TroopsInfoTest, MyselfIsTheAgentTroopsOrNull)
{
    auto& node = MakeNode<CGetMyselfTroopsNode>({KeyWord("Me")});
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Me"), m_pTroops);
    // A district tree running the node: the agent is no troops record.
    SetInt("AgentType", 3);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("Me"));
    EXPECT_EQ(GetPointer("Me"), nullptr);
    EXPECT_EQ(Info<CGetMyselfTroopsInfoNode>(0), kBehaviorTreeFailure) << "no valid agent troops";
}

TEST_F(TroopsInfoTest, PlainFactsOfTheAgentTroops)
{
    m_pTroops->SetPurpose(13);
    m_pTroops->SetEvalValue(-77);
    m_pFirst->SetGold(300);
    m_pSecond->SetGold(20);
    m_pFirst->SetFood(5);
    m_pSecond->SetFood(6);
    m_pFirst->SetSoldiers(1000);
    m_pSecond->SetSoldiers(234);
    struct SCase {
        int m_nKind;
        std::int32_t m_nValue;
    };
    const SCase cases[] = {{0, 5}, {1, 13}, {6, -77}, {8, 320}, {9, 11}, {10, 1234}};
    for (const SCase& c : cases) {
        ASSERT_EQ(Info<CGetMyselfTroopsInfoNode>(c.m_nKind), kBehaviorTreeSuccess) << c.m_nKind;
        EXPECT_EQ(OutInt(), c.m_nValue) << c.m_nKind;
    }
    ASSERT_EQ(Info<CGetMyselfTroopsInfoNode>(7), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Out"), m_pTroops->GetDistrict());
    EXPECT_EQ(Info<CGetMyselfTroopsInfoNode>(15), kBehaviorTreeFailure);
    EXPECT_EQ(Info<CGetMyselfTroopsInfoNode>(-1), kBehaviorTreeFailure);

    ASSERT_EQ(RunAs(MakeNode<CGetMyselfTroopsInfoNode>({3, KeyWord("Units")}), *m_pTroops),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Units"), (std::vector<void*>{m_pFirst, m_pSecond}));
    m_pTroops->SetWaypoint(0, HexIdAt(20, 20));
    m_pTroops->SetWaypoint(1, HexIdAt(21, 20));
    m_pTroops->SetWaypoint(3, HexIdAt(22, 20)); // after the list's end
    ASSERT_EQ(RunAs(MakeNode<CGetMyselfTroopsInfoNode>({14, KeyWord("Hexes")}), *m_pTroops),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Hexes"),
              (std::vector<void*>{&m_world.Hex(HexIdAt(20, 20)), &m_world.Hex(HexIdAt(21, 20))}));
}

TEST_F(TroopsInfoTest, LeadUnitIsTheLeadersElseTheLowestId)
{
    ASSERT_EQ(Info<CGetMyselfTroopsInfoNode>(2), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Out"), m_pFirst);
    m_pTroops->SetLeaderId(m_pSecond->GetLeader());
    PlaceLeaderInUnit(*m_pSecond);
    ASSERT_EQ(Info<CGetMyselfTroopsInfoNode>(2), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Out"), m_pSecond);
}

TEST_F(TroopsInfoTest, PurposeTargetRecordByPurpose)
{
    struct SCase {
        int m_nPurpose;
        int m_nTarget;
        const void* m_pExpected; // null: nothing stored
    };
    const SCase cases[] = {
        {0, 1, m_pCity},         {12, 1, m_pCity},
        {18, 62, nullptr},       {1, 3, Root().GetCautionTroops(3)},
        {19, 501, nullptr},      {13, 7, Root().GetArea(7)},
        {21, 501, nullptr},      {4, 120, m_pObject},
        {20, 3001, nullptr},     {5, HexIdAt(40, 40), &m_world.Hex(HexIdAt(40, 40))},
        {7, 0, &m_world.Hex(0)}, {6, 48400, nullptr},
        {22, 1, nullptr},
    };
    int nCase = 0;
    for (const SCase& c : cases) {
        // A key of its own for each case, so that nothing stored shows.
        const std::string key = "Out" + std::to_string(nCase++);
        m_pTroops->SetPurpose(c.m_nPurpose);
        m_pTroops->SetTargetIndex(c.m_nTarget);
        EXPECT_EQ(RunAs(MakeNode<CGetMyselfTroopsInfoNode>({4, KeyWord(key.c_str())}), *m_pTroops),
                  kBehaviorTreeSuccess)
            << c.m_nPurpose;
        EXPECT_EQ(HasPointer(key.c_str()), c.m_pExpected != nullptr) << c.m_nPurpose;
        EXPECT_EQ(GetPointer(key.c_str()), c.m_pExpected) << c.m_nPurpose;
    }
}

TEST_F(TroopsInfoTest, WeightedSumsUseTheBestLeaderAndDoNotOverflow)
{
    m_pFirst->SetSoldiers(1000);
    m_pSecond->SetSoldiers(1000);
    m_world.LeaderOf(4).SetAbility(0, 50);
    m_world.LeaderOf(6).SetAbility(0, 90);
    m_world.LeaderOf(4).SetRuleCounter(0, 90);
    m_world.LeaderOf(6).SetRuleCounter(0, 20);
    ASSERT_EQ(Info<CGetMyselfTroopsInfoNode>(5), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 2000 + 2000 * 20 * 150 / 10000);

    // Carried stocks of millions weighed by a tendency of 100 go far past
    // 32 bits before the division.
    m_pFirst->SetGold(5'000'000);
    m_pSecond->SetGold(5'000'000);
    m_pFirst->SetFood(4'000'000);
    m_pSecond->SetFood(0);
    m_world.LeaderOf(6).SetRuleCounter(3, 100);
    m_world.LeaderOf(6).SetRuleCounter(4, -30);
    ASSERT_EQ(Info<CGetMyselfTroopsInfoNode>(11), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 10'000'000 - std::int64_t{10'000'000} * 100 * 150 / 10000);
    ASSERT_EQ(Info<CGetMyselfTroopsInfoNode>(12), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 4'000'000 + std::int64_t{4'000'000} * 30 * 150 / 10000);
}

TEST_F(TroopsInfoTest, SetPurposeWritesFirstAndFailsOnACampaign)
{
    auto& node = MakeNode<CTroopsSetPurposeNode>({70000});
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pTroops->GetPurpose(), 65535);
    m_pSecond->SetCampaignId(2);
    EXPECT_EQ(RunAs(MakeNode<CTroopsSetPurposeNode>({3}), *m_pTroops), kBehaviorTreeFailure);
    EXPECT_EQ(m_pTroops->GetPurpose(), 3) << "the purpose is written before the check";

    m_pTroops->SetTargetIndex(44);
    SetPointer("T", m_pTroops);
    SetPointer("R", m_pCity);
    EXPECT_EQ(Run(MakeNode<CSpecifiedTroopsSetPurposeNode>({KeyWord("T"), 0, KeyWord("R")})),
              kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CTroopsSetTargetTroopsNode>({KeyWord("T"), KeyWord("R")})), kBehaviorTreeFailure);
    EXPECT_EQ(m_pTroops->GetPurpose(), 3);
    EXPECT_EQ(m_pTroops->GetTargetIndex(), 44);
}

TEST_F(TroopsInfoTest, SpecifiedPurposeStoresTheTargetOfItsKind)
{
    SetPointer("T", m_pTroops);
    SetPointer("City", m_pCity);
    SetPointer("City0", Root().FindFoothold(0));
    SetPointer("Entry", Root().GetCautionTroops(3));
    SetPointer("Entry0", Root().GetCautionTroops(2));
    SetPointer("Area", Root().GetArea(7));
    SetPointer("Object", m_pObject);
    SetPointer("Hex", &m_world.Hex(HexIdAt(40, 40)));
    struct SCase {
        int m_nPurpose;
        const char* m_pszTarget;
        int m_nPurposeStored;
        int m_nTargetStored;
    };
    const SCase cases[] = {
        {0, "City", 0, 1},      {0, "City0", 0, 0}, // purpose 0 wants a valid foothold
        {8, "City", 8, 1},      {2, "Missing", 2, 0}, {1, "Entry", 1, 3},
        {19, "Entry", 1, 3},    {19, "Entry0", 1, 0}, {14, "Area", 14, 7},
        {20, "Object", 4, 120}, {4, "Missing", 4, 0}, {6, "Hex", 6, HexIdAt(40, 40)},
    };
    for (const SCase& c : cases) {
        m_pTroops->SetPurpose(99);
        m_pTroops->SetTargetIndex(99);
        EXPECT_EQ(Run(MakeNode<CSpecifiedTroopsSetPurposeNode>(
                      {KeyWord("T"), c.m_nPurpose, KeyWord(c.m_pszTarget)})),
                  kBehaviorTreeSuccess)
            << c.m_nPurpose << ' ' << c.m_pszTarget;
        EXPECT_EQ(m_pTroops->GetPurpose(), c.m_nPurposeStored) << c.m_nPurpose << ' ' << c.m_pszTarget;
        EXPECT_EQ(m_pTroops->GetTargetIndex(), c.m_nTargetStored) << c.m_nPurpose << ' ' << c.m_pszTarget;
    }
    EXPECT_EQ(Run(MakeNode<CSpecifiedTroopsSetPurposeNode>({KeyWord("T"), 22, KeyWord("City")})),
              kBehaviorTreeFailure);
    EXPECT_EQ(m_pTroops->GetPurpose(), 6);
    EXPECT_EQ(Run(MakeNode<CSpecifiedTroopsSetPurposeNode>({KeyWord("None"), 0, KeyWord("City")})),
              kBehaviorTreeFailure);
}

TEST_F(TroopsInfoTest, TargetFollowsTheTroopsPurpose)
{
    SetPointer("T", m_pTroops);
    SetPointer("Area", Root().GetArea(7));
    SetPointer("Entry0", Root().GetCautionTroops(2));
    SetPointer("City0", Root().FindFoothold(0));
    struct SCase {
        int m_nPurpose;
        const char* m_pszTarget;
        int m_nTargetStored;
    };
    const SCase cases[] = {
        {3, "Area", 7},
        {19, "Entry0", 0},
        {17, "Missing", 0},
        {22, "Area", 99}, // beyond the table: unchanged
    };
    for (const SCase& c : cases) {
        m_pTroops->SetPurpose(c.m_nPurpose);
        m_pTroops->SetTargetIndex(99);
        EXPECT_EQ(Run(MakeNode<CTroopsSetTargetTroopsNode>({KeyWord("T"), KeyWord(c.m_pszTarget)})),
                  kBehaviorTreeSuccess)
            << c.m_nPurpose;
        EXPECT_EQ(m_pTroops->GetTargetIndex(), c.m_nTargetStored) << c.m_nPurpose;
    }
}

TEST_F(TroopsInfoTest, EvaluationNeedsTheRecordAndTheInteger)
{
    CCautionTroopsData& entry = *Root().GetCautionTroops(3);
    auto& node = MakeNode<CSetTroopsEvaluationNode>({KeyWord("R"), KeyWord("V")});
    SetPointer("R", &entry);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no integer";
    SetInt("V", std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(entry.GetEvalValue(), std::numeric_limits<std::int32_t>::min());
    SetPointer("R", m_pTroops);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pTroops->GetEvalValue(), std::numeric_limits<std::int32_t>::min());
    SetPointer("R", nullptr);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);
}

} // namespace
