#include "game/screens/commands/PendingCommandStates.h"
#include "game/screens/info/PendingInfoMenuState.h"
#include "game/screens/lists/PendingDialogStates.h"
#include "game/screens/mainbar/PendingConfigDlgState.h"
#include "game/screens/reports/PendingReportStates.h"
#include "game/screens/units/PendingUnitTargetState.h"
#include "game/ui/PendingMovieState.h"

#include "game/app/states/AdviceState.h"
#include "game/app/states/FlowStates.h"
#include "game/services/states/StateThreads.h"

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/PtrList.h"

#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class CDistrictData;
class CForceData;

namespace {

using Names = std::vector<std::string>;
using Callback = std::function<void(IGameState*)>;

// Distinct record addresses the states only carry, never read.
template <class Record>
Record* FakeRecord(std::uintptr_t nAddress)
{
    return reinterpret_cast<Record*>(nAddress);
}

// The push of the state class with the parameter (none: the class takes
// none), under the name and with the callback given at the call.
template <class State, class... Param>
std::function<void(const char*, Callback)> Pusher(Param... param)
{
    return [param...](const char* pszName, Callback callback) {
        PushGameState<State>(pszName, param..., std::move(callback));
    };
}
template <class State>
std::function<void(const char*, Callback)> Pusher()
{
    return [](const char* pszName, Callback callback) { PushGameState<State>(pszName, {}, std::move(callback)); };
}

// The state is of the class and keeps the record it was requested with.
template <class State, class Record>
std::function<bool(IGameState*)> Carries(Record* pRecord)
{
    return [pRecord](IGameState* pState) {
        const auto* const pTyped = dynamic_cast<State*>(pState);
        return pTyped && pTyped->GetRecord() == pRecord;
    };
}

class ScreenStateRequestsTest : public testsupport::CGameStatesTest {
protected:
    // A callback that writes the finished state's name and result.
    Callback Recorder()
    {
        return [this](IGameState* pState) {
            m_finished.emplace_back(pState->m_szName);
            m_results.push_back(pState->m_nResult);
        };
    }
    Names m_finished;
    std::vector<std::int32_t> m_results;
};

// Each screen state is requested by its class name with its parameter,
// enters under that name carrying what the parameter said, ends at its
// first turn and runs its callback once.
TEST_F(ScreenStateRequestsTest, ScreenStatesCarryTheirParameterAndEndWithTheirCallback)
{
    auto* const pForce = FakeRecord<CForceData>(0x1000);
    auto* const pDistrict = FakeRecord<CDistrictData>(0x2000);
    auto* const pHex = FakeRecord<CHexData>(0x3000);
    auto* const pCity = FakeRecord<CCityData>(0x4000);
    auto* const pGate = FakeRecord<CGateData>(0x5000);
    const HexScreenPosition position{640.0f, 360.5f};
    std::uint32_t nAmount = 500;
    std::vector<UnitTargetEntry*> entries;
    std::vector<CArmyUnitData*> units;

    struct SCase {
        const char* m_pszName;
        std::function<void(const char*, Callback)> m_push;
        // Checks the entered state; true when it carries the parameter.
        std::function<bool(IGameState*)> m_carries;
    };
    const auto none = [](IGameState*) { return true; };
    const SCase kCases[] = {
        {"CCmnMovieState", Pusher<CCmnMovieState>(9),
         [](IGameState* p) { return dynamic_cast<CCmnMovieState*>(p)->GetMovieIndex() == 9; }},
        {"CConfigDlgState", Pusher<CConfigDlgState>(), none},
        {"CInfoMenuState", Pusher<CInfoMenuState>(), none},
        {"CHelpCommandState", Pusher<CHelpCommandState>(), none},
        {"CReportDisplayState", Pusher<CReportDisplayState>(), none},
        {"CReportWaitState", Pusher<CReportWaitState>(123456),
         [](IGameState* p) { return dynamic_cast<CReportWaitState*>(p)->GetRequestTime() == 123456; }},
        {"CProposalAdoptState", Pusher<CProposalAdoptState>(), none},
        {"CStrategyAdviceState", Pusher<CStrategyAdviceState>(), none},
        {"CStrategyAreaHexState", Pusher<CStrategyAreaHexState>(AreaHexParam{pHex, position, 1}),
         [=](IGameState* p) {
             const auto* s = dynamic_cast<CStrategyAreaHexState*>(p);
             return s->GetTarget() == pHex && s->GetPosition().x == position.x && s->GetPosition().y == position.y &&
                    s->GetPlayerTurn() == 1;
         }},
        {"CStrategyEnemyCityHexState", Pusher<CStrategyEnemyCityHexState>(EnemyCityHexParam{pCity, position, 0}),
         [=](IGameState* p) {
             const auto* s = dynamic_cast<CStrategyEnemyCityHexState*>(p);
             return s->GetTarget() == pCity && s->GetPosition().y == position.y && s->GetPlayerTurn() == 0;
         }},
        {"CStrategyEnemyGateHexState", Pusher<CStrategyEnemyGateHexState>(EnemyGateHexParam{pGate, position, 1}),
         [=](IGameState* p) {
             const auto* s = dynamic_cast<CStrategyEnemyGateHexState*>(p);
             return s->GetTarget() == pGate && s->GetPlayerTurn() == 1;
         }},
        {"CStrategyUserCityHexState", Pusher<CStrategyUserCityHexState>(UserCityHexParam{pCity, position}),
         [=](IGameState* p) {
             const auto* s = dynamic_cast<CStrategyUserCityHexState*>(p);
             return s->GetFoothold() == pCity && s->GetPosition().x == position.x;
         }},
        {"CStrategyUserGateHexState", Pusher<CStrategyUserGateHexState>(UserGateHexParam{pGate, position}),
         [=](IGameState* p) { return dynamic_cast<CStrategyUserGateHexState*>(p)->GetFoothold() == pGate; }},
        {"CStrategyDiplomacyState", Pusher<CStrategyDiplomacyState>(StrategyCommandParam{8, pDistrict}),
         [=](IGameState* p) {
             const auto* s = dynamic_cast<CStrategyDiplomacyState*>(p);
             return s->GetKind() == 8 && s->GetDistrict() == pDistrict;
         }},
        {"CStrategyStrategicState", Pusher<CStrategyStrategicState>(StrategyCommandParam{14, pDistrict}),
         [=](IGameState* p) {
             const auto* s = dynamic_cast<CStrategyStrategicState*>(p);
             return s->GetKind() == 14 && s->GetDistrict() == pDistrict;
         }},
        {"CStrategyCampaignState", Pusher<CStrategyCampaignState>(pForce), Carries<CStrategyCampaignState>(pForce)},
        {"CStrategyCampaignAllRetreatState", Pusher<CStrategyCampaignAllRetreatState>(pForce),
         Carries<CStrategyCampaignAllRetreatState>(pForce)},
        {"CStrategyGovernmentState", Pusher<CStrategyGovernmentState>(pForce),
         Carries<CStrategyGovernmentState>(pForce)},
        {"CStrategyPostState", Pusher<CStrategyPostState>(pForce), Carries<CStrategyPostState>(pForce)},
        {"CStrategyNewDistrictState", Pusher<CStrategyNewDistrictState>(pForce),
         Carries<CStrategyNewDistrictState>(pForce)},
        {"CStrategyEditDistrictState", Pusher<CStrategyEditDistrictState>(pForce),
         Carries<CStrategyEditDistrictState>(pForce)},
        {"CStrategyLearnState", Pusher<CStrategyLearnState>(pForce), Carries<CStrategyLearnState>(pForce)},
        {"CStrategySearchState", Pusher<CStrategySearchState>(pDistrict), Carries<CStrategySearchState>(pDistrict)},
        {"CStrategyEmployState", Pusher<CStrategyEmployState>(pDistrict), Carries<CStrategyEmployState>(pDistrict)},
        {"CStrategyItemState", Pusher<CStrategyItemState>(pDistrict), Carries<CStrategyItemState>(pDistrict)},
        {"CStrategyRewardState", Pusher<CStrategyRewardState>(pDistrict), Carries<CStrategyRewardState>(pDistrict)},
        {"CStrategyBanishState", Pusher<CStrategyBanishState>(pDistrict), Carries<CStrategyBanishState>(pDistrict)},
        {"CStrategyUnitTargetState",
         Pusher<CStrategyUnitTargetState>(
             UnitTargetParam{UnitTargetParam::kSelectedUnits, &entries, pDistrict, nullptr, &units}),
         [&](IGameState* p) {
             const UnitTargetParam& param = dynamic_cast<CStrategyUnitTargetState*>(p)->GetParam();
             return param.kind == UnitTargetParam::kSelectedUnits && param.entries == &entries &&
                    param.district == pDistrict && param.target == nullptr && param.units == &units;
         }},
        {"CDialogGameStateBase<CCalculatorDialog>",
         [&](const char* n, Callback cb) { OpenCalculatorDialog(n, {860, 352, "gold", 0, 9999, &nAmount}, cb); },
         [&](IGameState* p) {
             const CalculatorDialogParam& param =
                 dynamic_cast<CDialogGameStateBase<CCalculatorDialog>*>(p)->GetParam();
             return param.x == 860 && param.y == 352 && std::strcmp(param.title, "gold") == 0 &&
                    param.minimum == 0 && param.maximum == 9999 && param.value == &nAmount;
         }},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszName);
        m_finished.clear();
        m_results.clear();
        c.m_push(c.m_pszName, Recorder());
        Update(); // entered, asks to close at its first turn
        ASSERT_EQ(StackNames(), (Names{c.m_pszName}));
        IGameState* const pState = FindGameStateByName(c.m_pszName);
        EXPECT_TRUE(c.m_carries(pState));
        EXPECT_TRUE(m_finished.empty());
        Update();
        EXPECT_TRUE(StackNames().empty());
        EXPECT_EQ(m_finished, (Names{c.m_pszName}));
        EXPECT_EQ(m_results, (std::vector<std::int32_t>{-1}));
    }
    EXPECT_EQ(nAmount, 500U) << "nothing confirmed: the caller's value stays";
}

// A screen given a record that lacks what it needs is refused: the screen
// below keeps the top, and the caller's callback still runs once, with -1,
// so a caller parked on it goes on. The post and learning screens also
// open without a force.
TEST_F(ScreenStateRequestsTest, ScreensWithoutTheirRecordAreRefusedAndStillRunTheirCallback)
{
    auto* const pDistrict = FakeRecord<CDistrictData>(0x2000);
    std::vector<UnitTargetEntry*> entries;
    CForceData* const pNoForce = nullptr;
    CDistrictData* const pNoDistrict = nullptr;
    struct SCase {
        const char* m_pszName;
        std::function<void(const char*, Callback)> m_push;
        bool m_bOpens;
    };
    const SCase kCases[] = {
        {"CStrategyCampaignState", Pusher<CStrategyCampaignState>(pNoForce), false},
        {"CStrategyCampaignAllRetreatState", Pusher<CStrategyCampaignAllRetreatState>(pNoForce), false},
        {"CStrategyGovernmentState", Pusher<CStrategyGovernmentState>(pNoForce), false},
        {"CStrategyNewDistrictState", Pusher<CStrategyNewDistrictState>(pNoForce), false},
        {"CStrategyEditDistrictState", Pusher<CStrategyEditDistrictState>(pNoForce), false},
        {"CStrategyPostState", Pusher<CStrategyPostState>(pNoForce), true},
        {"CStrategyLearnState", Pusher<CStrategyLearnState>(pNoForce), true},
        {"CStrategySearchState", Pusher<CStrategySearchState>(pNoDistrict), false},
        {"CStrategyEmployState", Pusher<CStrategyEmployState>(pNoDistrict), false},
        {"CStrategyItemState", Pusher<CStrategyItemState>(pNoDistrict), false},
        {"CStrategyRewardState", Pusher<CStrategyRewardState>(pNoDistrict), false},
        {"CStrategyBanishState", Pusher<CStrategyBanishState>(pNoDistrict), false},
        {"CStrategyAreaHexState", Pusher<CStrategyAreaHexState>(AreaHexParam{}), false},
        {"CStrategyEnemyCityHexState", Pusher<CStrategyEnemyCityHexState>(EnemyCityHexParam{}), false},
        {"CStrategyEnemyGateHexState", Pusher<CStrategyEnemyGateHexState>(EnemyGateHexParam{}), false},
        {"CStrategyEnemyArmyUnitHexState", Pusher<CStrategyEnemyArmyUnitHexState>(EnemyArmyUnitHexParam{}), false},
        {"CStrategyUserCityHexState", Pusher<CStrategyUserCityHexState>(UserCityHexParam{}), false},
        {"CStrategyUserGateHexState", Pusher<CStrategyUserGateHexState>(UserGateHexParam{}), false},
        {"CStrategyDiplomacyState", Pusher<CStrategyDiplomacyState>(StrategyCommandParam{4, nullptr}), false},
        {"CStrategyDiplomacyState", Pusher<CStrategyDiplomacyState>(StrategyCommandParam{10, pDistrict}), false},
        {"CStrategyDiplomacyState", Pusher<CStrategyDiplomacyState>(StrategyCommandParam{9, pDistrict}), true},
        {"CStrategyStrategicState", Pusher<CStrategyStrategicState>(StrategyCommandParam{9, pDistrict}), false},
        {"CStrategyStrategicState", Pusher<CStrategyStrategicState>(StrategyCommandParam{10, pDistrict}), true},
        {"CStrategyUnitTargetState",
         Pusher<CStrategyUnitTargetState>(UnitTargetParam{UnitTargetParam::kSelectedUnits, &entries}), false},
        {"CDialogGameStateBase<CCalculatorDialog>",
         [](const char* n, Callback cb) { OpenCalculatorDialog(n, {0, 0, "x", 0, 10, nullptr}, cb); }, false},
    };
    PushGameState<CUserStrategyState>("CUserStrategyState");
    Update();
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszName);
        m_finished.clear();
        m_results.clear();
        c.m_push(c.m_pszName, Recorder());
        Update();
        const Names opened{"CUserStrategyState", c.m_pszName};
        EXPECT_EQ(StackNames(), c.m_bOpens ? opened : Names{"CUserStrategyState"});
        EXPECT_EQ(m_finished, c.m_bOpens ? Names{} : Names{c.m_pszName});
        Update();
        Update();
        EXPECT_EQ(StackNames(), (Names{"CUserStrategyState"}));
        EXPECT_EQ(m_finished, (Names{c.m_pszName}));
        EXPECT_EQ(m_results, (std::vector<std::int32_t>{-1}));
    }
}

// The records are read as the request is made: the caller's list and
// records may change or go at once.
TEST_F(ScreenStateRequestsTest, TheStatesKeepTheirOwnCopiesOfTheRecords)
{
    vexa::CMallocMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(std::size_t{1} << 20, 4));
    ASSERT_TRUE(qlib::InitializeSharedListPool(&allocator, 256, 16));
    auto* const pUnitA = FakeRecord<CArmyUnitData>(0x6000);
    auto* const pUnitB = FakeRecord<CArmyUnitData>(0x7000);
    {
        qlib::ptr_list<CArmyUnitData*> selection;
        selection.AppendToSharedList(pUnitA);
        selection.AppendToSharedList(pUnitB);
        PushGameState<CStrategyEnemyArmyUnitHexState>("CStrategyEnemyArmyUnitHexState",
                                                      EnemyArmyUnitHexParam{&selection, {10.0f, 20.0f}, 1}, {});
        selection.RemoveFirst(); // the player's selection moves on
    }
    StrategyCommandParam command{5, FakeRecord<CDistrictData>(0x2000)};
    PushGameState<CStrategyDiplomacyState>("CStrategyDiplomacyState", command, {});
    command = {};
    Update();
    const auto* const pUnits =
        dynamic_cast<CStrategyEnemyArmyUnitHexState*>(FindGameStateByName("CStrategyEnemyArmyUnitHexState"));
    ASSERT_NE(pUnits, nullptr);
    EXPECT_EQ(pUnits->GetUnits(), (std::vector<CArmyUnitData*>{pUnitA, pUnitB}));
    EXPECT_EQ(pUnits->GetPosition().y, 20.0f);
    EXPECT_EQ(pUnits->GetPlayerTurn(), 1);
    const auto* const pDiplomacy = dynamic_cast<CStrategyDiplomacyState*>(FindGameStateByName("CStrategyDiplomacyState"));
    ASSERT_NE(pDiplomacy, nullptr);
    EXPECT_EQ(pDiplomacy->GetKind(), 5);
    EXPECT_EQ(pDiplomacy->GetDistrict(), FakeRecord<CDistrictData>(0x2000));
    GetGameStateManager().Shutdown(nullptr, nullptr);
    qlib::TerminateSharedListPool();
}

// The unit target screen parks its own worker while one of its dialogs is
// open; the dialog's decide or cancel signal gives the screen its modal
// result and lets it go on at its next turn. Any other signal still
// releases it, leaving the modal result as it was.
TEST_F(ScreenStateRequestsTest, UnitTargetScreenGoesOnWithTheOutcomeOfItsDialog)
{
    class CWaitingTargetScreen final : public CStrategyUnitTargetState {
    public:
        using CStrategyUnitTargetState::CStrategyUnitTargetState;
        void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override
        {
            if (m_bDone) return;
            m_bDone = true;
            m_nModalResult = 7;
            BlockGameStateThread(this);
            m_nSeen = m_nModalResult;
        }
        bool m_bDone = false;
        std::int32_t m_nSeen = -100;
    };
    struct SCase {
        std::int32_t m_nSignal;
        std::int32_t m_nSeen;
    };
    const SCase kCases[] = {
        {CStrategyUnitTargetState::kDecidedSignal, 1},
        {CStrategyUnitTargetState::kCancelledSignal, 0},
        {100, 7},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_nSignal);
        PushGameState<CWaitingTargetScreen>("CStrategyUnitTargetState",
                                            UnitTargetParam{0, nullptr, FakeRecord<CDistrictData>(0x2000)}, {});
        Update(); // enters and parks
        auto* const pScreen = dynamic_cast<CWaitingTargetScreen*>(FindGameStateByName("CStrategyUnitTargetState"));
        ASSERT_NE(pScreen, nullptr);
        ASSERT_NE(pScreen->m_pWorker, nullptr);
        Update(); // still parked
        EXPECT_EQ(pScreen->m_nSeen, -100);
        pScreen->OnDecideOrCancel(c.m_nSignal);
        Update(); // goes on
        EXPECT_EQ(pScreen->m_nSeen, c.m_nSeen);
        EXPECT_EQ(pScreen->m_pWorker, nullptr);
        EXPECT_EQ(GetStateThreadManager().GetLentCount(), 0);
        GetGameStateManager().Shutdown(nullptr, nullptr);
    }
    // Without a worker only the modal result changes.
    CStrategyUnitTargetState idle(UnitTargetParam{});
    idle.OnDecideOrCancel(CStrategyUnitTargetState::kDecidedSignal);
    EXPECT_EQ(idle.m_nModalResult, 1);
    EXPECT_EQ(TakePendingCloseBlockAdjustments(), 0);
}

} // namespace
