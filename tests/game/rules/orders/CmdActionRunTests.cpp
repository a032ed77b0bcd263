#include "game/data/archive/WorldData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/CmdActionBlockWriter.h"
#include "tests/support/RuleRecorders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using worldbuild::SStoredCmdAction;
using worldbuild::SStoredRegistryBlock;
using worldbuild::StoredRegistryBlock;
using worldtest::Bytes;

constexpr std::int32_t kSaveVersion = 26;

// An action whose step is scripted: it notes its id in the run log, then
// runs what the test gave it and answers its result.
class CScriptedAction final : public CCmdActionStay {
public:
    explicit CScriptedAction(std::vector<int>* pLog) : m_pLog(pLog) {}
    int GetKind() const override { return 2; }
    int Execute() override
    {
        m_pLog->push_back(GetId());
        if (m_onExecute) m_onExecute(*this);
        return m_nResult;
    }
    std::vector<int>* m_pLog;
    int m_nResult = kExecuteGoOn;
    std::function<void(CScriptedAction&)> m_onExecute;
};

class CCmdActionRunTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        CWorldTest::SetUp();
        Root().ResetWorld();
        SetHour(8);
    }

    CCmdActionRegistry& Registry() { return *Root().GetOrderRegistry(); }

    void SetHour(int nHour)
    {
        GameDate date{};
        MakeGameDate(date, 201, 5, 10, nHour);
        World().SetCurrentDate(date);
    }

    CScriptedAction& Add(int nResult = CCmdAction::kExecuteGoOn)
    {
        auto* const pAction = GameNew<CScriptedAction>(&m_log);
        EXPECT_TRUE(Registry().Register(pAction));
        pAction->m_nResult = nResult;
        return *pAction;
    }

    // Loads the bytes into the world's (empty) registry: the result.
    bool Load(const Bytes& bytes)
    {
        bool bResult = false;
        worldtest::Read(bytes, kSaveVersion, false,
                        [&](ArchiveStream& stream) { bResult = SerializeCmdActions(Registry(), stream); });
        return bResult;
    }

    std::vector<int> m_log;
    worldbuild::CRecordingRulePresentation m_map;
};

TEST_F(CCmdActionRunTest, IdsGoDownFrom1301AndASweptIdIsReusedFirst)
{
    CScriptedAction& first = Add(CCmdAction::kExecuteEnd);
    CScriptedAction& second = Add();
    EXPECT_EQ(first.GetId(), 1301);
    EXPECT_EQ(second.GetId(), 1300);
    Registry().RunDailyStep();
    EXPECT_EQ(Registry().Find(1301), nullptr) << "swept";
    EXPECT_EQ(Registry().GetFreeHead(), 1301);
    EXPECT_EQ(Registry().GetFreeLink(1301), 1299);
    EXPECT_EQ(Add().GetId(), 1301);
    EXPECT_EQ(Add().GetId(), 1299);
    EXPECT_EQ(m_map.CallsNamed("RemoveCmdActionMarker"),
              (std::vector<worldbuild::SRuleCall>{{"RemoveCmdActionMarker", {1301}}}));
}

TEST_F(CCmdActionRunTest, ARunHappensOnlyAtHours8And22InAscendingIdOrder)
{
    CScriptedAction& a = Add();
    CScriptedAction& b = Add();
    CScriptedAction& c = Add(CCmdAction::kExecuteIdle);
    for (int nHour = 0; nHour < 24; ++nHour) {
        SetHour(nHour);
        m_log.clear();
        Registry().RunDailyStep();
        const bool bRuns = nHour == 8 || nHour == 22;
        EXPECT_EQ(m_log, bRuns ? (std::vector<int>{1299, 1300, 1301}) : std::vector<int>{}) << nHour;
    }
    EXPECT_EQ(a.GetSteppedFlag(), 1);
    EXPECT_EQ(b.GetSteppedFlag(), 1);
    EXPECT_EQ(c.GetSteppedFlag(), 0) << "an idle step changes nothing";
    EXPECT_EQ(c.GetFinishedFlag(), 0);
    EXPECT_EQ(Registry().GetCurrentAction(), nullptr);
}

// An action that ends at 8 runs as the current action, is deleted by the
// sweep and does not run at 22.
TEST_F(CCmdActionRunTest, AnActionThatEndsAt8IsSweptAndDoesNotRunAt22)
{
    CScriptedAction& ending = Add(CCmdAction::kExecuteEnd); // 1301
    Add();                                                  // 1300
    Add();                                                  // 1299
    ending.m_onExecute = [&](CScriptedAction& self) { EXPECT_EQ(Registry().GetCurrentAction(), &self); };
    Registry().RunDailyStep();
    EXPECT_EQ(Registry().Find(1301), nullptr);
    EXPECT_EQ(Registry().GetActiveList().Size(), 2u);
    EXPECT_TRUE(Registry().GetRetiredList().IsEmpty());
    SetHour(22);
    m_log.clear();
    Registry().RunDailyStep();
    EXPECT_EQ(m_log, (std::vector<int>{1299, 1300}));
}

TEST_F(CCmdActionRunTest, AFinishedActionStaysInTheMapUntilTheSweep)
{
    CScriptedAction& watcher = Add();      // 1301, runs last
    CScriptedAction& ending = Add(CCmdAction::kExecuteEnd); // 1300
    bool bStillThere = false;
    watcher.m_onExecute = [&](CScriptedAction&) { bStillThere = Registry().Find(1300) == &ending; };
    Registry().RunDailyStep();
    EXPECT_TRUE(bStillThere);
    EXPECT_EQ(Registry().Find(1300), nullptr);
}

// An action registered during the walk runs in it only when its id lies
// after the one being run; an action that another one finished in the walk
// does not run again.
TEST_F(CCmdActionRunTest, ActionsRegisteredOrFinishedDuringTheWalk)
{
    Add(CCmdAction::kExecuteEnd); // 1301, swept below: the next id is 1301 again
    CScriptedAction& low = Add(); // 1300
    Registry().RunDailyStep();
    ASSERT_EQ(Registry().GetFreeHead(), 1301);
    CScriptedAction* pBorn = nullptr;
    low.m_onExecute = [&](CScriptedAction&) {
        if (!pBorn) pBorn = &Add(); // takes 1301, after 1300
    };
    m_log.clear();
    SetHour(22);
    Registry().RunDailyStep();
    EXPECT_EQ(m_log, (std::vector<int>{1300, 1301})) << "a higher id joins the walk";

    CScriptedAction* pLowBorn = nullptr;
    pBorn->m_onExecute = [&](CScriptedAction&) {
        if (!pLowBorn) pLowBorn = &Add(); // takes 1299, before 1301
    };
    low.m_onExecute = nullptr;
    m_log.clear();
    SetHour(8);
    Registry().RunDailyStep();
    EXPECT_EQ(m_log, (std::vector<int>{1300, 1301})) << "a lower id waits for the next run";

    // 1299 finishes 1300 before its turn: 1300 does not act again.
    pLowBorn->m_onExecute = [&](CScriptedAction&) { low.Finish(); };
    pBorn->m_onExecute = nullptr;
    m_log.clear();
    Registry().RunDailyStep();
    EXPECT_EQ(m_log, (std::vector<int>{1299, 1301}));
    EXPECT_EQ(Registry().Find(1300), nullptr);
}

TEST_F(CCmdActionRunTest, AFullRegistryRefusesAndKeepsItsHead)
{
    for (int i = 0; i < CCmdActionRegistry::kCapacity; ++i) ASSERT_NE(CreateAndRegisterCmdAction(2), nullptr) << i;
    EXPECT_EQ(Registry().GetFreeHead(), 1302);
    EXPECT_EQ(CreateAndRegisterCmdAction(2), nullptr);
    EXPECT_EQ(Registry().GetFreeHead(), 1302);
    EXPECT_EQ(Registry().GetActiveList().Size(), 1302u);
    EXPECT_EQ(CreateAndRegisterCmdAction(0), nullptr);
    EXPECT_EQ(CreateAndRegisterCmdAction(17), nullptr);
}

// The stored block is written byte for byte as the writer of the tests
// builds it, and a stored free chain that lists exactly the unused ids is
// kept as it was (a load and a save give back the same bytes).
TEST_F(CCmdActionRunTest, ASavedBlockMatchesTheStoredFormAndComesBackTheSame)
{
    CCmdAction* const pFirst = CreateAndRegisterCmdAction(16); // 1301
    CCmdAction* const pSecond = CreateAndRegisterCmdAction(4); // 1300
    ASSERT_NE(pSecond, nullptr);
    pFirst->AddMember(2005);
    pFirst->Finish();

    SStoredCmdAction second;
    second.m_nKind = 4;
    second.m_nId = 1300;
    SStoredCmdAction first;
    first.m_nKind = 16;
    first.m_nId = 1301;
    first.m_members = {2005};
    first.m_nFinished = 1;
    SStoredRegistryBlock block;
    block.m_nFreeHead = 1299;
    block.m_active = {second};
    block.m_retired = {first};
    const Bytes expected = StoredRegistryBlock(block);
    const Bytes written =
        worldtest::Write(kSaveVersion, false, [&](ArchiveStream& s) { SerializeCmdActions(Registry(), s); });
    EXPECT_EQ(written, expected);

    Root().ResetWorld();
    ASSERT_TRUE(Load(written));
    EXPECT_EQ(Registry().GetFreeHead(), 1299);
    EXPECT_EQ(worldtest::Write(kSaveVersion, false, [&](ArchiveStream& s) { SerializeCmdActions(Registry(), s); }),
              expected);
    ASSERT_NE(Registry().Find(1301), nullptr);
    EXPECT_EQ(Registry().Find(1301)->GetKind(), 16);
    EXPECT_EQ(Registry().GetRetiredList().Size(), 1u);
}

// Ids outside the registry, an id held twice, an unknown kind and a wrong
// marker fail the load; a free chain that hands out a held id (or loses a
// free one) is built again from the unused ids.
TEST_F(CCmdActionRunTest, ADamagedBlockFailsItsLoadAndAStaleFreeChainIsRebuilt)
{
    const auto action = [](std::int32_t nKind, std::int32_t nId) {
        SStoredCmdAction a;
        a.m_nKind = nKind;
        a.m_nId = nId;
        return a;
    };
    struct Case {
        const char* m_pszWhat;
        SStoredRegistryBlock m_block;
    };
    std::vector<Case> cases;
    cases.push_back({"id 1302", {{}, 1301, {action(2, 1302)}, {}, 0xCA1420}});
    cases.push_back({"a negative id", {{}, 1301, {action(2, -1)}, {}, 0xCA1420}});
    cases.push_back({"an id held twice", {{}, 1301, {action(2, 5), action(3, 5)}, {}, 0xCA1420}});
    cases.push_back({"an active and a retired action of one id", {{}, 1301, {action(2, 5)}, {action(1, 5)}, 0xCA1420}});
    cases.push_back({"a wrong end marker", {{}, 1301, {action(2, 5)}, {}, 0xCA1421}});
    for (const Case& c : cases) {
        Root().ResetWorld();
        EXPECT_FALSE(Load(StoredRegistryBlock(c.m_block))) << c.m_pszWhat;
        EXPECT_LE(Registry().GetIdMap().size(), 1u) << c.m_pszWhat;
        // Whatever was kept, the chain never hands out a held id.
        CCmdAction* const pNew = CreateAndRegisterCmdAction(2);
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(Registry().Find(pNew->GetId()), pNew) << c.m_pszWhat;
        EXPECT_EQ(Registry().GetIdMap().size(), Registry().GetActiveList().Size() + Registry().GetRetiredList().Size())
            << c.m_pszWhat;
    }

    // The stored head names the held id 1301 (the fresh chain of a block
    // whose action took 1301 without the head moving on).
    SStoredRegistryBlock stale{{}, 1301, {action(2, 1301)}, {}, 0xCA1420};
    Root().ResetWorld();
    ASSERT_TRUE(Load(StoredRegistryBlock(stale)));
    EXPECT_EQ(Registry().GetFreeHead(), 1300);
    CCmdAction* const pNext = CreateAndRegisterCmdAction(3);
    ASSERT_NE(pNext, nullptr);
    EXPECT_EQ(pNext->GetId(), 1300);
    EXPECT_EQ(Registry().GetActiveList().Size(), 2u);

    // A chain that loops back on itself.
    std::vector<std::uint16_t> loop = worldbuild::FreshFreeLinks();
    loop[1300] = 1301;
    Root().ResetWorld();
    ASSERT_TRUE(Load(StoredRegistryBlock({loop, 1301, {}, {}, 0xCA1420})));
    std::vector<int> handedOut;
    for (int i = 0; i < CCmdActionRegistry::kCapacity; ++i) handedOut.push_back(CreateAndRegisterCmdAction(2)->GetId());
    EXPECT_EQ(Registry().GetIdMap().size(), 1302u) << "every id handed out once";
    EXPECT_EQ(CreateAndRegisterCmdAction(2), nullptr);
}

} // namespace
