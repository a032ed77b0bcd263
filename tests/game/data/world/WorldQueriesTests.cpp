#include "game/data/world/WorldQueries.h"

#include "game/app/startup/AppHooks.h"
#include "game/app/states/TutorialState.h"
#include "game/data/records/CmdAction.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/environment/Environment.h"
#include "game/services/random/Random.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/game/data/world/QueryWorldTest.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using worldtest::Bytes;

GameDate Date(int nMonth, int nDay, int nHour = 0)
{
    GameDate date;
    date.m_nYear = 200;
    date.m_nMonth = static_cast<std::int8_t>(nMonth);
    date.m_nDay = static_cast<std::int8_t>(nDay);
    date.m_nHour = static_cast<std::int8_t>(nHour);
    return date;
}

// The queries read the tutorial state and the data lists' garrison status
// through the application's hooks.
class CWorldQueryTest : public worldtest::CQueryWorldTest {
protected:
    void SetUp() override
    {
        CQueryWorldTest::SetUp();
        m_personServices.m_calls.clear();
        InstallAppHooks();
    }
    void TearDown() override
    {
        RemoveAppHooks();
        GetTutorialState() = {};
        CQueryWorldTest::TearDown();
    }

    worldtest::CPersonServiceRecorder m_personServices;
};

// --- Calendar ---

TEST(WorldCalendar, SeasonsAreQuartersOfTheYear)
{
    const int expected[13] = {-1, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int nMonth = 1; nMonth <= 12; ++nMonth) EXPECT_EQ(GetSeasonOfMonth(nMonth), expected[nMonth]) << nMonth;
}

TEST_F(CWorldQueryTest, SeasonStartNewYearAndNextMonthFollowTheDate)
{
    struct Case {
        int m_nMonth, m_nDay;
        bool m_bSeasonStart, m_bNewYear;
        int m_nNextMonth;
    };
    const Case cases[] = {
        {4, 10, true, false, 5}, {4, 11, false, false, 5}, {5, 5, false, false, 6},
        {1, 1, true, true, 2},   {1, 11, false, false, 2}, {12, 1, false, false, 1},
        {10, 10, true, false, 11},
    };
    for (const Case& c : cases) {
        World().SetCurrentDate(Date(c.m_nMonth, c.m_nDay));
        EXPECT_EQ(World().IsSeasonStartPeriod(), c.m_bSeasonStart) << c.m_nMonth << "/" << c.m_nDay;
        EXPECT_EQ(World().IsNewYearPeriod(), c.m_bNewYear) << c.m_nMonth << "/" << c.m_nDay;
        EXPECT_EQ(World().GetNextMonth(), c.m_nNextMonth) << c.m_nMonth;
        EXPECT_EQ(World().GetSeason(), GetSeasonOfMonth(c.m_nMonth));
    }
    World().SetCurrentDate(Date(3, 4, 22));
    EXPECT_EQ(World().GetCurrentHour(), 22);
    EXPECT_TRUE(IsGameDateHour(World().GetCurrentDate(), 22));
    EXPECT_FALSE(IsGameDateHour(World().GetCurrentDate(), 8));
}

// --- Foothold distances ---

TEST_F(CWorldQueryTest, FootholdDistanceIsZeroWithoutTouchingTheCache)
{
    PlaceCity(5, 1000);
    PlaceCity(7, 5000);
    const int pairs[][2] = {{5, 5}, {0, 5}, {5, 62}, {-3, 7}, {5, 9} /* city 9 is not placed */};
    for (const auto& pair : pairs) {
        EXPECT_EQ(Root().GetFootholdDistance(pair[0], pair[1]), 0) << pair[0] << "," << pair[1];
        EXPECT_EQ(Root().GetCachedTravelTime(pair[0], pair[1]), -1) << pair[0] << "," << pair[1];
    }
}

TEST_F(CWorldQueryTest, FootholdDistanceIsComputedOnceForTheUnorderedPair)
{
    PlaceCity(3, 1000);
    PlaceCity(7, 5000);
    const int nTime = Root().GetFootholdDistance(7, 3);
    EXPECT_GT(nTime, 0);
    EXPECT_EQ(Root().GetCachedTravelTime(3, 7), nTime);
    EXPECT_EQ(Root().GetFootholdDistance(3, 7), nTime);
    // A cached entry is answered as it stands: the route is not searched again.
    Root().SetCachedTravelTime(3, 7, 555);
    EXPECT_EQ(Root().GetFootholdDistance(7, 3), 555);
    Root().ResetWorld();
    EXPECT_EQ(Root().GetCachedTravelTime(3, 7), -1);
}

TEST_F(CWorldQueryTest, CitiesWithoutDistrictAreCountedOnTheCityList)
{
    for (const int nCity : {1, 2, 3}) Root().GetCityList().AppendToSharedList(Root().GetCity(nCity));
    GiveCity(2, 4);
    EXPECT_EQ(Root().CountCitiesWithoutDistrict(), 2);
}

// --- Focus person, listed persons and forces ---

TEST_F(CWorldQueryTest, FocusPersonCityAndForce)
{
    MakeForce(6, 6, 500, 10);
    PlaceCity(12, 2000);
    GiveCity(12, 6);
    CPersonData& focus = MakePerson(20, 77, person_status::kLastServing, 6);
    World().SetFocusPersonId(77);

    focus.SetLocation(static_cast<int>(ELocationType::City), 12);
    EXPECT_EQ(World().GetFocusPersonCity(), Root().GetCity(12));
    EXPECT_EQ(World().GetFocusPersonForce(), Root().GetForce(6));

    // Standing in an area, or not being a valid person, gives city 0 and
    // force 0.
    focus.SetLocation(static_cast<int>(ELocationType::Area), 12);
    EXPECT_EQ(World().GetFocusPersonCity(), Root().GetCity(0));
    EXPECT_EQ(World().GetFocusPersonForce(), Root().GetForce(0));
    focus.SetLocation(static_cast<int>(ELocationType::City), 12);
    focus.SetStatus(person_status::kEmpty);
    EXPECT_EQ(World().GetFocusPersonCity(), Root().GetCity(0));
    World().SetFocusPersonId(999); // nobody carries it
    EXPECT_EQ(World().GetFocusPersonCity(), Root().GetCity(0));
}

TEST_F(CWorldQueryTest, ListedPersonsAndForcesResolveByTheirRules)
{
    MakePerson(30, 1234, person_status::kUnaffiliated, 0);
    World().SetListedPerson(0, 1234, 7);
    World().SetListedPerson(5, 1234, 7); // no such slot
    EXPECT_EQ(World().GetListedPerson(0), Root().FindPerson(1234));
    EXPECT_EQ(World().GetListedPerson(1), Root().GetPersonAt(0));
    EXPECT_EQ(World().GetListedPerson(5), Root().GetPersonAt(0));

    qlib::ptr_list<CForceData*> forces;
    EXPECT_EQ(World().GetFirstListedForceNode(), nullptr);
    EXPECT_EQ(World().CollectListedForces(forces), 0);
    World().GetListedForces().Append(9);
    World().GetListedForces().Append(80);
    forces.AppendToSharedList(Root().GetForce(3)); // emptied first
    ASSERT_EQ(World().CollectListedForces(forces), 2);
    EXPECT_EQ(*forces.begin(), Root().GetForce(9));
    EXPECT_EQ(forces.GetLast(), Root().GetForce(0));
    auto* pNode = World().GetFirstListedForceNode();
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->value, 9);
    ClearOutPointer(pNode);
    EXPECT_EQ(pNode, nullptr);
}

// --- Gates and game state ---

TEST_F(CWorldQueryTest, AchievementsAreBlockedByFlagTutorialOrBlockWord)
{
    struct Case {
        int m_nFlags;
        int m_nTutorial;
        int m_nBlockWord;
        bool m_bAllowed;
    };
    const Case cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {2, 0, 0, true}, {0, 1, 0, false}, {0, 0, 3, false}};
    for (const Case& c : cases) {
        World().SetStateFlags(c.m_nFlags);
        GetTutorialState().m_nRunning = c.m_nTutorial;
        World().SetAchievementBlockWord(c.m_nBlockWord);
        EXPECT_EQ(AreAchievementsAllowed(), c.m_bAllowed) << c.m_nFlags << c.m_nTutorial << c.m_nBlockWord;
        EXPECT_EQ(GetWorldFlagBit0(), (c.m_nFlags & 1) != 0);
    }
}

TEST(SaveHeaders, VersionsThirteenToTwentySixLoad)
{
    const std::pair<int, bool> cases[] = {{0, false}, {12, false}, {13, true}, {26, true}, {27, false}, {255, false}};
    for (const auto& [nVersion, bLoadable] : cases) {
        CGRVArchive::SaveDataHeader header;
        InitSaveHeader(header);
        header.m_nVersion = static_cast<std::uint8_t>(nVersion);
        EXPECT_EQ(IsSaveHeaderVersionSupported(header), bLoadable) << nVersion;
    }
}

// --- Army unit markers ---

TEST_F(CWorldQueryTest, MarkerKindOfArmyUnits)
{
    MakeForce(4, 4, 400, 11);
    CCityData& city = PlaceCity(8, 3000);
    GiveCity(8, 4);
    // The city's own area, which makes it the city of its foothold's hex.
    CAreaData& area = *Root().GetArea(20);
    area.SetHomeCity(8);
    area.SetCityId(8);
    area.SetCentreHex(3000);
    Root().GetHex(3000)->SetAreaId(20);
    CPersonData& leader = MakePerson(40, 401, person_status::kLastServing, 4);
    leader.SetHomeFoothold(static_cast<int>(ELocationType::City), 8);
    CArmyUnitData& unit = *Root().GetArmyUnit(3);
    unit.SetUnitKind(1);
    unit.SetLeader(401);
    unit.SetHexId(3000);

    EXPECT_EQ(GetArmyUnitMarkerKind(nullptr), kMarkerKindNoStatus);
    EXPECT_EQ(GetArmyUnitMarkerKind(Root().GetArmyUnit(0)), kMarkerKindNoStatus);
    EXPECT_EQ(GetArmyUnitMarkerKind(&unit), kMarkerKindDefault) << "not the player's force";
    World().SetPlayerForceId(4);
    EXPECT_EQ(GetArmyUnitMarkerKind(&unit), kMarkerKindDefault) << "city flag bit 1 clear";
    city.SetCityFlags(2);
    EXPECT_EQ(GetArmyUnitMarkerKind(&unit), kMarkerKindPlayerMarkedCity);
    unit.SetHexId(3001); // away from its home: garrisons nothing
    EXPECT_EQ(GetArmyUnitMarkerKind(&unit), kMarkerKindNoStatus);
}

// --- Opening camera ---

Bytes CameraBlock(std::int32_t nCount, const std::vector<std::vector<std::int32_t>>& records)
{
    CByteBuilder b;
    b.I32(nCount);
    for (const auto& record : records)
        for (const std::int32_t v : record) b.I32(v);
    return b.Take();
}

bool Load(SOpeningCameraTable& table, const Bytes& block)
{
    return LoadOpeningCameraTableFromImage(table, block.data(), static_cast<std::uint32_t>(block.size()));
}

TEST(OpeningCamera, RecordsGoToTheirIndexAndWords)
{
    SOpeningCameraTable table;
    const Bytes block = CameraBlock(3, {{2, 11, 12, 13, 14}, {7}, {0, 1, 2, 3, 4}});
    ASSERT_TRUE(Load(table, block));
    const std::array<std::int32_t, 6> expected2 = {11, 0, 12, 13, 0, 14};
    EXPECT_EQ(GetOpeningCameraEntry(table, 2)->m_words, expected2);
    EXPECT_EQ(GetOpeningCameraEntry(table, 0)->m_words[5], 4);
    EXPECT_EQ(GetOpeningCameraEntry(table, 1)->m_words, (std::array<std::int32_t, 6>{}));
    EXPECT_NE(GetOpeningCameraEntry(table, 51), nullptr);
    EXPECT_EQ(GetOpeningCameraEntry(table, 52), nullptr);
    EXPECT_EQ(GetOpeningCameraEntry(table, -1), nullptr);
    ClearOpeningCameraTable(table);
    EXPECT_EQ(GetOpeningCameraEntry(table, 2)->m_words, (std::array<std::int32_t, 6>{}));
}

TEST(OpeningCamera, CountZeroReadsNothing)
{
    SOpeningCameraTable table;
    table.m_entries[4].m_words[0] = 9;
    EXPECT_TRUE(Load(table, CameraBlock(0, {})));
    EXPECT_EQ(table.m_entries[4].m_words[0], 9);
}

TEST(OpeningCamera, IndexesBeyondTheTableOrNegativeReadNothingMore)
{
    // A count above 52 with an index of 55: the table has no such entry, so
    // nothing is written beyond it; the following words are indexes again.
    std::vector<std::vector<std::int32_t>> records = {{55}, {-1}, {51, 5, 6, 7, 8}};
    for (int i = 0; i < 57; ++i) records.push_back({-1});
    SOpeningCameraTable table;
    ASSERT_TRUE(Load(table, CameraBlock(60, records)));
    EXPECT_EQ(GetOpeningCameraEntry(table, 51)->m_words, (std::array<std::int32_t, 6>{5, 0, 6, 7, 0, 8}));
}

TEST(OpeningCamera, ABlockCutShortLeavesTheTableAlone)
{
    SOpeningCameraTable table;
    table.m_entries[0].m_words[0] = 42;
    const Bytes cases[] = {CameraBlock(2, {{0, 1, 2, 3, 4}, {1, 5}}), CameraBlock(1000, {{0, 1, 2, 3, 4}}), Bytes{1, 0}};
    for (const Bytes& block : cases) {
        EXPECT_FALSE(Load(table, block)) << block.size();
        EXPECT_EQ(table.m_entries[0].m_words[0], 42);
        EXPECT_EQ(table.m_entries[1].m_words[0], 0);
    }
    EXPECT_FALSE(LoadOpeningCameraTableFromImage(table, nullptr, 0));
}

TEST(OpeningCamera, LoadsEntryZeroOfTheCameraDataFile)
{
    SOpeningCameraTable table;
    testsupport::CTempFolder folder;
    {
        testsupport::CEngineFixture engine(folder.Path());
        ASSERT_TRUE(engine.IsReady());
        EXPECT_FALSE(LoadOpeningCameraTable(table)) << "no file";
    }
    const Bytes block = CameraBlock(4, {{3, 21, 22, 23, 24}, {-1}, {-1}, {-1}});
    CByteBuilder package;
    package.U32(1).U32(12).U32(static_cast<std::uint32_t>(block.size()));
    Bytes file = package.Take();
    file.insert(file.end(), block.begin(), block.end());
    folder.WriteFile("0000/opcamera_data.bin", std::vector<unsigned char>(file.begin(), file.end()));
    testsupport::CEngineFixture engine(folder.Path());
    ASSERT_TRUE(engine.IsReady());
    ASSERT_TRUE(LoadOpeningCameraTable(table));
    EXPECT_EQ(GetOpeningCameraEntry(table, 3)->m_words, (std::array<std::int32_t, 6>{21, 0, 22, 23, 0, 24}));
}

// --- New game options ---

class CNewGameOptionsTest : public CWorldQueryTest {
protected:
    void SetUp() override
    {
        CWorldQueryTest::SetUp();
        m_saved = GetEnvironment().GetSettings();
    }
    void TearDown() override
    {
        GetEnvironment().GetSettings() = m_saved;
        CWorldQueryTest::TearDown();
    }
    void SetOptions(int nOption37, int nOption38)
    {
        GetEnvironment().GetSettings().SetOption(37, nOption37);
        GetEnvironment().GetSettings().SetOption(38, nOption38);
    }
    GameSettings m_saved;
};

TEST_F(CNewGameOptionsTest, Option37TakesWomenOutOfPlayButPerson383)
{
    PlaceCity(4, 4000);
    struct Case {
        int m_nRecord, m_nPersonId, m_nGender;
        bool m_bLeaves;
    };
    const Case cases[] = {{1, 10, 1, true}, {2, 383, 1, false}, {3, 1001, 1, false}, {4, 11, 0, false}};
    for (const Case& c : cases) {
        CPersonData& person = MakePerson(c.m_nRecord, c.m_nPersonId, person_status::kLastServing, 0);
        person.SetGender(c.m_nGender);
        person.SetHomeFoothold(static_cast<int>(ELocationType::City), 4);
        person.SetPartner(99);
    }
    SetOptions(1, 0);
    ApplyNewGameOptions();
    for (const Case& c : cases) {
        const CPersonData& person = *Root().GetPersonAt(c.m_nRecord);
        EXPECT_EQ(person.GetStatus(), c.m_bLeaves ? person_status::kOutOfPlay : person_status::kLastServing)
            << c.m_nPersonId;
        EXPECT_EQ(person.GetPartner(), c.m_bLeaves ? 0 : 99) << c.m_nPersonId;
        EXPECT_EQ(person.GetPersonId(), c.m_nPersonId);
    }
    using EKind = SPersonServiceCall::EKind;
    const std::vector<SPersonServiceCall> expected = {{EKind::HandOver, 10, 0}, {EKind::ReassignGovernor, 4, 0}};
    EXPECT_EQ(m_personServices.m_calls, expected);
}

TEST_F(CNewGameOptionsTest, Option38SendsPersonsWithoutForceToRandomCities)
{
    const int statuses[] = {person_status::kUnaffiliated, person_status::kNotAppeared,
                            person_status::kAppearedWithoutForce, person_status::kLastServing,
                            person_status::kUnaffiliated};
    const int ids[] = {100, 200, 300, 400, 3001};
    for (int i = 0; i < 5; ++i) MakePerson(i + 1, ids[i], statuses[i], 0);
    SetRandomSeed(1234);
    std::vector<int> expectedCities;
    for (int i = 0; i < 3; ++i) expectedCities.push_back(RandomBelow(46) + 1);
    SetRandomSeed(1234);
    SetOptions(0, 1);
    ApplyNewGameOptions();
    for (int i = 0; i < 3; ++i) {
        const CPersonData& person = *Root().GetPersonAt(i + 1);
        EXPECT_EQ(person.GetHomeFootholdId(), expectedCities[static_cast<std::size_t>(i)]) << ids[i];
        EXPECT_EQ(person.GetLocationCode(), expectedCities[static_cast<std::size_t>(i)]) << ids[i];
        EXPECT_EQ(person.GetLocationType(), ELocationType::City);
    }
    EXPECT_EQ(Root().GetPersonAt(4)->GetHomeFootholdId(), 0) << "serving";
    EXPECT_EQ(Root().GetPersonAt(5)->GetHomeFootholdId(), 0) << "id above 3000";
    EXPECT_TRUE(m_personServices.m_calls.empty());
}

TEST_F(CNewGameOptionsTest, NothingChangesWithBothOptionsOff)
{
    CPersonData& person = MakePerson(1, 10, person_status::kUnaffiliated, 0);
    person.SetGender(1);
    SetOptions(0, 0);
    const std::int32_t nSeed = GetRandomSeed();
    ApplyNewGameOptions();
    EXPECT_EQ(person.GetStatus(), person_status::kUnaffiliated);
    EXPECT_EQ(GetRandomSeed(), nSeed);
}

// --- Orders ---

class CKindOrder : public CCmdAction {
public:
    explicit CKindOrder(int nKind) : m_nKind(nKind) {}
    int GetKind() const override { return m_nKind; }

private:
    int m_nKind;
};

TEST_F(CWorldQueryTest, OrderMembersAreSentOnlyByMoveAndReturnOrders)
{
    CCityData& city = PlaceCity(9, 9000);
    MakePerson(1, 10, person_status::kLastServing, 0);
    struct Case {
        int m_nKind;
        std::vector<int> m_members;
        bool m_bNumbered;
        bool m_bSent;
    };
    const Case cases[] = {
        {1, {10, 7000}, true, true}, {15, {10}, true, true}, {2, {10}, true, false},
        {1, {10}, false, false},     {1, {7000, 0}, true, false},
    };
    for (const Case& c : cases) {
        CKindOrder order(c.m_nKind);
        if (c.m_bNumbered) order.SetId(3);
        for (const int nId : c.m_members) order.AddMember(nId);
        m_personServices.m_calls.clear();
        EXPECT_EQ(SendOrderMembersToFoothold(&order, &city), c.m_bSent) << c.m_nKind;
        EXPECT_EQ(m_personServices.m_calls.size(), c.m_bSent ? 1u : 0u);
    }
    CKindOrder order(1);
    order.SetId(3);
    order.AddMember(10);
    EXPECT_FALSE(SendOrderMembersToFoothold(&order, Root().GetCity(10))) << "foothold not valid";
    EXPECT_FALSE(SendOrderMembersToFoothold(nullptr, &city));
}

TEST_F(CWorldQueryTest, ActedMembersGoverningTheirHomeHaveItChosenAgain)
{
    CCityData& city = PlaceCity(9, 9000);
    CPersonData& governor = MakePerson(1, 10, person_status::kLastServing, 0);
    CPersonData& other = MakePerson(2, 11, person_status::kLastServing, 0);
    for (CPersonData* pPerson : {&governor, &other})
        pPerson->SetHomeFoothold(static_cast<int>(ELocationType::City), 9);
    city.SetGovernorId(10);
    other.SetPersonFlags(4);
    CKindOrder order(1);
    order.AddMember(10);
    order.AddMember(11);
    MarkOrderMembersActed(&order);
    EXPECT_EQ(governor.GetPersonFlags(), 1);
    EXPECT_EQ(other.GetPersonFlags(), 5);
    const std::vector<SPersonServiceCall> expected = {{SPersonServiceCall::EKind::ReassignGovernor, 9, 0}};
    EXPECT_EQ(m_personServices.m_calls, expected);
    MarkOrderMembersActed(nullptr);
}

TEST_F(CWorldQueryTest, AnOrderMovesToTheEndedList)
{
    Root().ResetWorld(); // the reset makes the command action registry
    ASSERT_NE(Root().GetOrderRegistry(), nullptr);
    CCmdActionRegistry& registry = *Root().GetOrderRegistry();
    CCmdAction* const pAction = GameNew<CCmdAction>();
    ASSERT_TRUE(registry.Register(pAction));
    MoveCmdActionToEnded(pAction);
    EXPECT_TRUE(registry.GetActiveList().IsEmpty());
    EXPECT_EQ(registry.GetRetiredList().GetLast(), pAction);
}

TEST_F(CWorldQueryTest, AFinishedOrderIsRegisteredAsEnded)
{
    Root().ResetWorld();
    CCmdActionRegistry& registry = *Root().GetOrderRegistry();
    CCmdAction* const pAction = GameNew<CCmdAction>();
    ASSERT_TRUE(registry.Register(pAction));
    AbortAndFinish(pAction);
    AbortAndFinish(nullptr);
    EXPECT_TRUE(registry.GetActiveList().IsEmpty());
    EXPECT_EQ(registry.GetRetiredList().GetLast(), pAction);
}

} // namespace
