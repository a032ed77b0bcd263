#include "game/rules/persons/PersonDeath.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kEnemy = 5;
constexpr int kRuler = worldbuild::kRulerIdBase + kForce;
constexpr int kEnemyRuler = worldbuild::kRulerIdBase + kEnemy;

// Force 3 rules cities 1 and 2 from its main district, its ruler standing
// in city 1; force 5 is its enemy with city 3. Persons live in city 1
// unless a test moves them.
class PersonDeathTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        Build();
    }
    void Build()
    {
        m_world.Date(200, 5, 1);
        m_world.Force(kForce).Relation(kEnemy, 100);
        m_world.Force(kEnemy).Relation(kForce, 100);
        m_world.City(1, kForce, HexIdAt(10, 10));
        m_world.City(2, kForce, HexIdAt(16, 10));
        m_world.City(3, kEnemy, HexIdAt(30, 10));
        m_world.Area(1, 1, HexIdAt(10, 12));
        m_world.Area(2, 1, HexIdAt(10, 14));
        Place(Person(kRuler), 1);
        Person(kRuler).SetBirthYear(150);
        Place(Person(kEnemyRuler), 3);
        m_world.Person(1200, 5012, person_status::kOfficer, 0);
    }

    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    static void Place(CPersonData& person, int nCity)
    {
        person.SetHomeFoothold(worldbuild::kHomeCity, nCity);
        person.SetLocation(worldbuild::kHomeCity, nCity);
    }
    CPersonData& Officer(int nId, int nDistrict = kForce, int nStatus = person_status::kOfficer)
    {
        CPersonData& person = m_world.Person(nId, nId, nStatus, nDistrict);
        Place(person, 1);
        person.SetBirthYear(170);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, 50);
        return person;
    }
    CItemData& GiveItem(int nItem, const CPersonData& holder) const
    {
        CItemData& item = *Root().GetItem(nItem);
        CItemData::SetHolder(&item, holder.GetPersonId(), 0, CItemData::kHeldByPerson, false);
        return item;
    }
    int Die(int nId, CPersonData* pKiller = nullptr, int nCause = person_death::kCauseNatural) const
    {
        return Person(nId).Die(pKiller, nCause, true, true, nullptr, true);
    }
    bool InPersonList(const CPersonData& person) const
    {
        for (const CPersonData* const pPerson : Root().GetPersonList()) {
            if (pPerson == &person) return true;
        }
        return false;
    }

    worldbuild::CRecordingRuleDialogs m_dialogs;
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(PersonDeathTest, TheDeadLeaveTheWorldAndEveryTie)
{
    CPersonData& dead = Officer(101);
    CPersonData& spouse = Officer(102);
    CPersonData& friendly = Officer(103);
    dead.SetPartner(102);
    spouse.SetPartner(101);
    friendly.SetLikedPerson(0, 101);
    friendly.SetLikedPerson(1, 102);
    friendly.SetDislikedPerson(0, 101);
    dead.SetGrudgePersonId(kEnemyRuler);
    dead.SetGrudgeMonths(12);
    dead.SetEntryYear(190);

    EXPECT_EQ(Die(101), 0);
    EXPECT_EQ(dead.GetStatus(), person_status::kOutOfPlay);
    EXPECT_FALSE(InPersonList(dead));
    EXPECT_EQ(spouse.GetPartner(), 0);
    EXPECT_EQ(friendly.GetLikedPerson(0), 102);
    EXPECT_EQ(friendly.GetLikedPerson(1), 0);
    EXPECT_EQ(friendly.GetDislikedPerson(0), 0);
    EXPECT_EQ(dead.GetGrudgePersonId(), 0);
    EXPECT_EQ(dead.GetGrudgeMonths(), 0);
    EXPECT_EQ(dead.GetEntryYear(), 0);
}

TEST_F(PersonDeathTest, TheSwornGroupPassesToItsEldestOrDissolves)
{
    for (const int nId : {101, 102, 103, 104}) Officer(nId).SetKinGroup(101);
    Person(103).SetBirthYear(160); // the eldest after the head
    Person(102).SetBirthYear(165);
    Person(104).SetBirthYear(160); // as old as 103: the smaller id leads
    Die(101);
    for (const int nId : {102, 103, 104}) EXPECT_EQ(Person(nId).GetKinGroup(), 103) << nId;

    // Two left: when one dies the other is alone and the group dissolves.
    Die(104);
    Die(103);
    EXPECT_EQ(Person(102).GetKinGroup(), 0);
}

TEST_F(PersonDeathTest, RelationTowardsTheKillersForceFallsByRank)
{
    m_world.Root().GetPost(10)->SetGrade(1); // a high post
    m_world.Root().GetPost(73)->SetGrade(5);
    struct Case {
        const char* m_pszWhy;
        int m_nPost;
        int m_nLoss;
    };
    const Case cases[] = {
        {"a high officer", 10, 20},
        {"a plain officer", 73, 5},
        {"an officer of no post", 0, 5},
    };
    int nId = 101;
    for (const Case& c : cases) {
        Root().GetForce(kForce)->SetRelation(kEnemy, 100);
        Root().GetForce(kEnemy)->SetRelation(kForce, 100);
        Officer(nId).SetPostId(c.m_nPost);
        Die(nId++, &Person(kEnemyRuler), person_death::kCauseBattle);
        EXPECT_EQ(Root().GetForce(kForce)->GetRelation(kEnemy), 100 - c.m_nLoss) << c.m_pszWhy;
    }
}

TEST_F(PersonDeathTest, AReportedDeathIsToldAndLogged)
{
    m_world.SetPlayerForce(kForce);
    Officer(101);
    std::string text;
    Person(101).Die(&Person(kEnemyRuler), person_death::kCauseBattle, true, true, &text, true);
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], 10220);
    EXPECT_EQ(m_dialogs.Messages()[0].m_nPersonId, 101);
    EXPECT_EQ(m_dialogs.Messages()[0].m_params.m_persons[1], kEnemyRuler);
    EXPECT_EQ(shown[1], 10344);
}

TEST_F(PersonDeathTest, ANaturalDeathOfThePlayersOfficerShowsItsPictureAndIsLogged)
{
    m_world.SetPlayerForce(kForce);
    const struct {
        int m_nGender;
        int m_nPicture;
    } cases[] = {{0, 4}, {1, 5}};
    int nId = 101;
    for (const auto& c : cases) {
        m_presentation.Clear();
        CPersonData& person = Officer(nId);
        person.SetGender(c.m_nGender);
        CWorldData& world = m_world.World();
        const int nStart = world.GetLogRingPosition();
        Die(nId);
        const std::vector<worldbuild::SRuleCall> expected = {
            {"ShowEventPicture", {c.m_nPicture}},
            {"HideEventPicture", {}},
            {"PlaySound", {21, record_ids::kNoHex}},
        };
        EXPECT_EQ(m_presentation.Calls(), expected) << "gender " << c.m_nGender;
        ASSERT_EQ(world.GetLogRingPosition(), nStart + 1);
        const CLogData& line = *Root().GetLog(world.GetLogRingPosition());
        EXPECT_EQ(line.GetKind(), 1);
        EXPECT_EQ(line.GetDistrictId(), kForce);
        ++nId;
    }

    // Without the show flag nothing is shown; the log still is written.
    m_dialogs.Clear();
    Officer(nId);
    const int nStart = m_world.World().GetLogRingPosition();
    Person(nId).Die(nullptr, person_death::kCauseNatural, true, false, nullptr, true);
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 10319), 0);
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nStart + 1);
}

TEST_F(PersonDeathTest, AnUnremarkableDeathOfAComputerForceIsSilent)
{
    Officer(101);
    Die(101);
    EXPECT_TRUE(m_dialogs.Messages().empty());
    EXPECT_TRUE(m_presentation.CallsNamed("ShowEventPicture").empty());
}

// --- Items ---

TEST_F(PersonDeathTest, ItemsGoToTheKillerElseToTheClosestKin)
{
    CPersonData& dead = Officer(101);
    CPersonData& child = Officer(102);
    CPersonData& sworn = Officer(103);
    child.SetLinkedPersons(101, 0);
    dead.SetKinGroup(101);
    sworn.SetKinGroup(101);
    sworn.SetBirthYear(100); // older, but a child goes first
    CItemData& item = GiveItem(5, dead);
    Die(101);
    EXPECT_EQ(item.GetHolderPerson(), 102);
    EXPECT_EQ(item.GetHolderKind(), CItemData::kHeldByPerson);

    CItemData& other = GiveItem(6, child);
    Die(102, &Person(kEnemyRuler), person_death::kCauseDuel);
    EXPECT_EQ(other.GetHolderPerson(), kEnemyRuler);
}

TEST_F(PersonDeathTest, KinTheDeadDislikedInheritsNothing)
{
    CPersonData& dead = Officer(101);
    Officer(102).SetLinkedPersons(101, 0);
    dead.SetDislikedPerson(0, 102);
    CItemData& item = GiveItem(5, dead);
    Die(101);
    EXPECT_NE(item.GetHolderPerson(), 102);
    EXPECT_EQ(item.GetHolderKind(), CItemData::kHeldByArmyUnit); // lying in an area of city 1
    const int nArea = item.GetHolderArmyUnit();
    EXPECT_TRUE(nArea == 1 || nArea == 2) << nArea;
}

// An heirless item lies in a random area of the home city; a city with no
// area leaves it nowhere instead of drawing RandomBelow(0).
TEST_F(PersonDeathTest, AnHeirlessItemOfACityWithoutAreasLiesNowhere)
{
    CPersonData& dead = Officer(101);
    Place(dead, 2);
    CItemData& item = GiveItem(5, dead);
    Die(101);
    EXPECT_EQ(item.GetHolderKind(), CItemData::kHeldByNobody);
    for (const CItemData* const pHeld : Root().GetHeldItemList()) EXPECT_NE(pHeld, &item);
}

TEST_F(PersonDeathTest, ACaptivesItemsGoToTheRulerWhoHoldsHim)
{
    CPersonData& captive = m_world.Person(101, 101, person_status::kCaptive, 0);
    Place(captive, 3);
    Officer(102).SetLinkedPersons(101, 0); // kin of his old force
    CItemData& item = GiveItem(5, captive);
    Die(101);
    EXPECT_EQ(item.GetHolderPerson(), kEnemyRuler);
}

// The gift of his running diplomacy action stays promised to it, though he
// leaves the action before his items are handed on.
TEST_F(PersonDeathTest, AnItemPromisedByHisDiplomacyActionStays)
{
    // The world's reset makes its command action registry.
    Root().ResetWorld();
    Build();
    ASSERT_NE(Root().GetOrderRegistry(), nullptr);
    CPersonData& dead = Officer(101);
    Officer(102).SetLinkedPersons(101, 0);
    CItemData& gift = GiveItem(5, dead);
    CItemData& other = GiveItem(6, dead);
    auto* const pAction = GameNew<CCmdActionDiplomacy>(4);
    ASSERT_TRUE(Root().GetOrderRegistry()->Register(pAction));
    pAction->AddMember(101);
    pAction->SetGiftItemId(5);
    Die(101);
    EXPECT_EQ(gift.GetHolderPerson(), 101);
    EXPECT_EQ(gift.GetHolderKind(), CItemData::kHeldByPerson);
    EXPECT_EQ(other.GetHolderPerson(), 102);
    EXPECT_FALSE(pAction->HasMember(101));
}

// --- Status-dependent consequences ---

TEST_F(PersonDeathTest, AHeadAloneInHisDistrictHandsItToTheMainDistrict)
{
    CDistrictData& district = *Root().GetDistrict(8);
    district.SetForceId(kForce);
    district.SetKind(2);
    district.SetHead(101);
    Root().AddDistrict(&district);
    Root().GetCity(2)->SetDistrictId(8);
    Place(Officer(101, 8, person_status::kDistrictHead), 2);
    Die(101);
    EXPECT_EQ(Root().GetCity(2)->GetDistrictId(), kForce);
}

TEST_F(PersonDeathTest, TheGovernorOfTheHomeFootholdIsChosenAgain)
{
    Officer(101, kForce, person_status::kGovernor);
    Officer(102);
    Root().GetCity(1)->SetGovernorId(101);
    Die(101);
    EXPECT_NE(Root().GetCity(1)->GetGovernorId(), 101);
}

// --- Rulers ---

TEST_F(PersonDeathTest, ARulerKilledInHisForcesLastCityEndsTheForce)
{
    Root().GetCity(2)->SetDistrictId(0);
    Officer(101);
    Officer(102);
    const int nResult = Die(kRuler, &Person(kEnemyRuler), person_death::kCauseBattle);
    // Nobody succeeds him: the force is eliminated, and when that ends the
    // game the ruler is left as he was.
    EXPECT_NE(Person(101).GetStatus(), person_status::kRuler);
    EXPECT_NE(Person(102).GetStatus(), person_status::kRuler);
    if (nResult != 0) {
        EXPECT_EQ(nResult, person_status::kRuler);
        EXPECT_EQ(Person(kRuler).GetStatus(), person_status::kRuler);
    }
}

TEST_F(PersonDeathTest, ARulerOfTwoCitiesIsSucceededAndHisItemsGoToTheHeir)
{
    Officer(101);
    Officer(102).SetAbility(0, 90); // the largest total when no test passes
    CItemData& item = GiveItem(5, Person(kRuler));
    EXPECT_EQ(Die(kRuler), 0);
    CForceData& force = *Root().GetForce(kForce);
    EXPECT_EQ(force.GetRulerId(), 102);
    EXPECT_EQ(Person(102).GetStatus(), person_status::kRuler);
    EXPECT_EQ(Person(102).GetPostId(), 73);
    EXPECT_EQ(Person(kRuler).GetStatus(), person_status::kOutOfPlay);
    EXPECT_EQ(item.GetHolderPerson(), 102);
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), 10360), shown.end());
}

TEST_F(PersonDeathTest, AKilledRulersItemsGoToTheKiller)
{
    Officer(101);
    Officer(102);
    CItemData& item = GiveItem(5, Person(kRuler));
    Die(kRuler, &Person(kEnemyRuler), person_death::kCauseDuel);
    EXPECT_EQ(item.GetHolderPerson(), kEnemyRuler);
    EXPECT_EQ(Root().GetForce(kForce)->GetRelation(kEnemy), 100 - 80);
}

TEST_F(PersonDeathTest, TheFirstSuccessionTestThatAnybodyPassesDecides)
{
    struct Case {
        const char* m_pszWhy;
        void (*m_setup)(CPersonData& ruler, CPersonData& a, CPersonData& b);
        int m_nExpected;
    };
    const Case cases[] = {
        {"a spouse (test 5) beats a liked person (test 8)",
         [](CPersonData& ruler, CPersonData& a, CPersonData& b) {
             ruler.SetLikedPerson(0, a.GetPersonId());
             b.SetPartner(ruler.GetPersonId());
         },
         102},
        {"two children: the older",
         [](CPersonData& ruler, CPersonData& a, CPersonData& b) {
             a.SetLinkedPersons(ruler.GetPersonId(), 0);
             b.SetLinkedPersons(ruler.GetPersonId(), 0);
             a.SetBirthYear(175);
             b.SetBirthYear(172);
         },
         102},
        {"two children: a son before an older daughter",
         [](CPersonData& ruler, CPersonData& a, CPersonData& b) {
             a.SetLinkedPersons(ruler.GetPersonId(), 0);
             b.SetLinkedPersons(ruler.GetPersonId(), 0);
             b.SetGender(1);
             b.SetBirthYear(160);
         },
         101},
        {"nobody passes: the largest ability total",
         [](CPersonData&, CPersonData& a, CPersonData&) { a.SetAbility(4, 99); }, 101},
        {"nobody passes, equal totals: the first in force order", [](CPersonData&, CPersonData&, CPersonData&) {},
         101},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CPersonData& a = Officer(101);
        CPersonData& b = Officer(102);
        c.m_setup(Person(kRuler), a, b);
        Die(kRuler);
        EXPECT_EQ(Root().GetForce(kForce)->GetRulerId(), c.m_nExpected) << c.m_pszWhy;
    }
}

// Ruler 35 of a computer force with his child and person 34 serving: the
// fixed heir table names 34 while the world's setting is on; otherwise the
// child passes the first succession test.
TEST_F(PersonDeathTest, AFixedHeirSucceedsAheadOfAChildWhileTheSettingIsOn)
{
    const struct {
        int m_nSetting;
        int m_nSuccessor;
    } cases[] = {{1, 34}, {0, 101}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CPersonData& ruler = m_world.Person(35, 35, person_status::kRuler, kForce);
        Place(ruler, 1);
        ruler.SetFamilyId(35);
        Root().GetForce(kForce)->SetRuler(35);
        Root().GetDistrict(kForce)->SetHead(35);
        Person(kRuler).SetStatus(person_status::kOfficer);
        Officer(101).SetLinkedPersons(35, 0);
        Person(101).SetFamilyId(35);
        Officer(34);
        m_world.World().SetFixedHeirSetting(c.m_nSetting);
        Die(35);
        EXPECT_EQ(Root().GetForce(kForce)->GetRulerId(), c.m_nSuccessor) << "setting " << c.m_nSetting;
    }
}

TEST_F(PersonDeathTest, ThePlayerChoosesHisSuccessorAndMayNotDecline)
{
    m_world.SetPlayerForce(kForce);
    Officer(101);
    Officer(102);
    m_dialogs.QueueAnswer(-1); // the choice cannot be cancelled: asked again
    m_dialogs.QueueAnswer(1);
    Die(kRuler);
    EXPECT_EQ(Root().GetForce(kForce)->GetRulerId(), 102);
    int nPrompts = 0;
    for (const auto& call : m_dialogs.Calls()) nPrompts += call.m_name == "ChooseCandidate" ? 1 : 0;
    EXPECT_EQ(nPrompts, 2);
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 10358), 2);
}

TEST_F(PersonDeathTest, APlayerWhoNeverChoosesGetsTheFirstCandidate)
{
    m_world.SetPlayerForce(kForce);
    Officer(101);
    Officer(102);
    for (int n = 0; n < 200; ++n) m_dialogs.QueueAnswer(-1);
    Die(kRuler);
    EXPECT_EQ(Root().GetForce(kForce)->GetRulerId(), 101);
}

TEST_F(PersonDeathTest, SeniorHeirCandidateNeedsAmbitionPostAndYears)
{
    struct Case {
        int m_nAmbition, m_nPost, m_nEntryYear;
        bool m_bPasses;
    };
    const Case cases[] = {
        {10, 25, 195, true}, {9, 25, 195, false}, {10, 24, 195, false}, {10, 25, 196, false}, {30, 99, 100, true},
    };
    CPersonData& person = Officer(101);
    for (const Case& c : cases) {
        person.SetRuleCounter(CPersonData::kAmbitionCounter, c.m_nAmbition);
        person.SetPostId(c.m_nPost);
        person.SetEntryYear(c.m_nEntryYear);
        EXPECT_EQ(IsSeniorHeirCandidate(&person), c.m_bPasses)
            << c.m_nAmbition << ' ' << c.m_nPost << ' ' << c.m_nEntryYear;
    }
    EXPECT_FALSE(IsSeniorHeirCandidate(nullptr));
}

// --- The coalition ---

TEST_F(PersonDeathTest, DeathOfTheCoalitionsLeaderEndsIt)
{
    m_world.Coalition(kEnemy, kForce, 20, {kForce});
    Officer(101);
    Officer(102);
    Die(kRuler);
    EXPECT_EQ(m_world.World().GetCoalitionTargetForceId(), 0);
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), 10354), shown.end());
}

TEST_F(PersonDeathTest, TheTargetRulersDeathByAnOutsiderEndsTheCoalition)
{
    m_world.City(4, kEnemy, HexIdAt(36, 10));
    Officer(201, kEnemy);
    Officer(202, kEnemy);
    m_world.Coalition(kEnemy, kForce, 20, {kForce});
    Person(kEnemyRuler).Die(nullptr, person_death::kCauseNatural, true, true, nullptr, true);
    EXPECT_EQ(m_world.World().GetCoalitionTargetForceId(), 0);
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), 10357), shown.end());
}

TEST_F(PersonDeathTest, ScenarioCoalitionMarkNeedsEveryCondition)
{
    // Target ruled by 736, leader by 35, member 521 a ruler of a member
    // force, flag 3 set, within 720 days of date entry 3, a focus person.
    m_world.Force(9);
    m_world.Force(11);
    Root().GetForce(kEnemy)->SetRuler(736);
    m_world.Person(736, 736, person_status::kRuler, kEnemy);
    Root().GetForce(kForce)->SetRuler(35);
    m_world.Person(35, 35, person_status::kRuler, kForce);
    Root().GetForce(9)->SetRuler(521);
    m_world.Person(521, 521, person_status::kRuler, 9);
    m_world.Coalition(kEnemy, kForce, 20, {9});
    CWorldData& world = m_world.World();
    world.SetFlagBitA(3, true);
    world.SetPackedDate(3, 199, 6, 1);
    world.SetFocusPersonId(101);
    Officer(101);

    world.SetFlagBitA(5, true);
    CheckScenarioCoalitionFlag();
    EXPECT_EQ(world.GetScenarioFlags() & person_death::kScenarioCoalitionBit, 0u);
    world.SetFlagBitA(5, false);
    CheckScenarioCoalitionFlag();
    EXPECT_EQ(world.GetScenarioFlags() & person_death::kScenarioCoalitionBit, person_death::kScenarioCoalitionBit);

    world.SetScenarioFlags(0);
    world.SetPackedDate(3, 198, 4, 1); // more than 720 days ago
    CheckScenarioCoalitionFlag();
    EXPECT_EQ(world.GetScenarioFlags(), 0u);
}

} // namespace
