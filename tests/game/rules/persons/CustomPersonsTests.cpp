#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/CustomPersons.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kParked = 9;

template <std::size_t N> void Put(std::array<char, N>& field, const char* pszText)
{
    field = {};
    std::memcpy(field.data(), pszText, std::min(N, std::strlen(pszText)));
}

// A world with cities 1 and 5 of force 3 and the person id table built, so
// that ids 3001.. name the custom records' persons.
class CCustomPersonsTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.City(1, 3, HexIdAt(10, 10));
        m_world.City(5, 3, HexIdAt(20, 10));
        Root().BuildPersonIdTable();
    }
    // The record of id 3001 + nSlot in the table, with the given id.
    CustomPersonRecord& Record(int nSlot)
    {
        CustomPersonRecord record;
        record.m_nId = static_cast<std::uint32_t>(custom_persons::kFirstCustomId + nSlot);
        record.m_nBirthYear = 180;
        m_table.SetSlot(nSlot, record);
        return const_cast<CustomPersonRecord&>(*m_table.GetSlot(nSlot));
    }
    CPersonData& Built(int nSlot)
    {
        const int nId = custom_persons::kFirstCustomId + nSlot;
        EXPECT_EQ(BuildPersonFromCustomRecord(m_table, m_table.GetSlot(nSlot), nId), 1);
        return *Root().FindPerson(nId);
    }

    CustomPersonTable m_table;
};

TEST_F(CCustomPersonsTest, BuildClampsTheRecordsValues)
{
    struct Case {
        int birth;
        int comingOfAge;
        int stored;
    };
    // The coming-of-age year is 14 after birth, both capped at 350.
    const Case years[] = {{340, 350, 340}, {400, 350, 350}, {180, 194, 180}};
    for (const Case& c : years) {
        Record(0).m_nBirthYear = static_cast<std::uint16_t>(c.birth);
        const CPersonData& person = Built(0);
        EXPECT_EQ(person.GetAppearanceYear(), c.comingOfAge) << c.birth;
        EXPECT_EQ(person.GetBirthYear(), c.stored) << c.birth;
    }

    CustomPersonRecord& record = Record(1);
    Put(record.m_nameA, "AB");
    Put(record.m_nameB, "CDEFG"); // a full field without its terminator
    record.m_nGender = 5;
    record.m_nCompatibility = 200;
    record.m_abilities = {150, 100, 0, 99, 101};
    record.m_nDoctrine = 20;
    record.m_nPolicy = 150;
    record.m_nPolicyBonus = 11;
    record.m_nCharacter = 20;
    record.m_nFlags = 0xFFFFFFFFu;
    record.m_nFirstLinked = 7000;
    record.m_relationB[0] = 9000;
    record.m_freeText = "memo";
    CPersonData* const pSlot = Root().FindPerson(3002);
    ASSERT_NE(pSlot, nullptr);
    pSlot->SetFormationMask(0x80000000u);
    CPersonData& person = Built(1);
    EXPECT_EQ(person.GetPersonId(), 3002);
    EXPECT_EQ(person.GetStatus(), kParked);
    EXPECT_EQ(person.GetFamilyName(), "AB");
    EXPECT_EQ(person.GetGivenName(), "CDEFG");
    EXPECT_EQ(person.GetGender(), 1);
    EXPECT_EQ(person.GetCompatibility(), 149);
    EXPECT_EQ(person.GetAbility(0), 100);
    EXPECT_EQ(person.GetAbility(4), 100);
    EXPECT_EQ(person.GetAbility(3), 99);
    EXPECT_EQ(person.GetAbilityValueE(2), 10);
    EXPECT_EQ(person.GetAbilityWord(4), 100);
    EXPECT_EQ(person.GetStamina(), 100);
    EXPECT_EQ(person.GetDoctrineIdByte(), 10);
    EXPECT_EQ(person.GetPolicyId(), 100);
    EXPECT_EQ(person.GetPolicyBonus(), 10);
    EXPECT_EQ(person.GetPersonClass(), 16);
    EXPECT_EQ(person.GetVoiceType(), 0) << "only characters 1..13 give a voice";
    EXPECT_EQ(person.GetFormationMask(), 0x001FFFFFu) << "a reset cleared the bit above 20 before bits 0..20 were set";
    EXPECT_EQ(person.GetFirstLinkedPerson(), 6000);
    EXPECT_EQ(person.GetDislikedPerson(0), 6000);
    EXPECT_EQ(person.GetFamilyRank(), 1);
    EXPECT_EQ(person.GetCustomName(), "memo");

    record.m_nCharacter = 7;
    EXPECT_EQ(Built(1).GetVoiceType(), 7);
}

TEST_F(CCustomPersonsTest, NothingIsBuiltFromAMissingOrForeignRecord)
{
    CustomPersonRecord& record = Record(0);
    EXPECT_EQ(BuildPersonFromCustomRecord(m_table, nullptr, 3001), 0);
    EXPECT_EQ(BuildPersonFromCustomRecord(m_table, &record, 2001), 0);
    EXPECT_EQ(BuildPersonFromCustomRecord(m_table, &record, 3151), 0);
    CustomPersonRecord empty;
    EXPECT_EQ(BuildPersonFromCustomRecord(m_table, &empty, 3001), 0);
    EXPECT_EQ(m_table.GetSlot(-1), nullptr);
    EXPECT_EQ(m_table.GetSlot(150), nullptr);
    EXPECT_EQ(m_table.FindById(3151), nullptr);

    // ApplyCustomPersonRecords builds only slots whose record carries an id
    // of the custom range.
    Record(1).m_nId = 42;
    ApplyCustomPersonRecords(m_table);
    EXPECT_EQ(Root().FindPerson(3001)->GetStatus(), kParked);
    EXPECT_EQ(Root().FindPerson(3001)->GetPersonId(), 3001);
    EXPECT_EQ(Root().FindPerson(3002)->GetPersonId(), 0);
}

TEST_F(CCustomPersonsTest, PairingTakesTheScenarioPersonFromHisFormerPartner)
{
    CPersonData& husband = m_world.Officer(500, 500, 3, 1);
    CPersonData& former = m_world.Officer(501, 501, 3, 1);
    husband.SetPartner(501);
    former.SetPartner(500);
    Record(0).m_nPaired = 500;
    CPersonData& custom = Built(0);
    custom.SetStatus(person_status::kOfficer);
    LinkPartner(custom);
    EXPECT_EQ(husband.GetPartner(), 3001);
    EXPECT_EQ(former.GetPartner(), 0);

    // A parked custom partner loses the pairing on both sides.
    Record(1).m_nPaired = 3001;
    CPersonData& second = Built(1);
    custom.SetStatus(kParked);
    LinkPartner(second);
    EXPECT_EQ(second.GetPartner(), 0);
    EXPECT_EQ(custom.GetPartner(), 0);
}

TEST_F(CCustomPersonsTest, KinGroupsOfOneDissolveAndOfThreeFollowTheEldest)
{
    // Head 600 is parked: only 3001 stays, so the group dissolves.
    m_world.Person(600, 600, kParked, 0);
    Record(0).m_nKinGroup = 600;
    CPersonData& alone = Built(0);
    alone.SetStatus(person_status::kOfficer);
    LinkSwornGroup(alone);
    EXPECT_EQ(alone.GetKinGroup(), 0);

    // 3002 (born 180), head 601 (born 170) and 602 (born 165, in the group)
    // all follow 602.
    CPersonData& head = m_world.Officer(601, 601, 3, 1);
    head.SetBirthYear(170);
    CPersonData& eldest = m_world.Officer(602, 602, 3, 1);
    eldest.SetBirthYear(165);
    eldest.SetKinGroup(601);
    Record(1).m_nKinGroup = 601;
    CPersonData& member = Built(1);
    member.SetStatus(person_status::kOfficer);
    LinkSwornGroup(member);
    EXPECT_EQ(member.GetKinGroup(), 602);
    EXPECT_EQ(head.GetKinGroup(), 602);
    EXPECT_EQ(eldest.GetKinGroup(), 602);
}

TEST_F(CCustomPersonsTest, CompatibilitySourcesAgreeAndRingsEnd)
{
    // Two persons naming each other end with one random value.
    Record(0).m_nCompatibilitySource = 3002;
    Record(1).m_nCompatibilitySource = 3001;
    CPersonData& first = Built(0);
    CPersonData& second = Built(1);
    const int nValue = ResolveCompatibility(m_table, first, first);
    EXPECT_GE(nValue, 1);
    EXPECT_LE(nValue, 149);
    EXPECT_EQ(ResolveCompatibility(m_table, second, second), nValue);
    EXPECT_EQ(first.GetCompatibility(), second.GetCompatibility());

    // Three naming one another in a ring, resolved from a fourth that names
    // the ring but is not in it: the walk ends.
    Record(2).m_nCompatibilitySource = 3004;
    Record(3).m_nCompatibilitySource = 3005;
    Record(4).m_nCompatibilitySource = 3003;
    Record(5).m_nCompatibilitySource = 3003;
    for (int n = 2; n <= 5; ++n) Built(n);
    CPersonData& outside = *Root().FindPerson(3006);
    const int nRing = ResolveCompatibility(m_table, outside, outside);
    EXPECT_GE(nRing, 1);
    EXPECT_EQ(Root().FindPerson(3003)->GetCompatibility(), nRing);

    // A scenario source gives his own; a stored value is kept.
    CPersonData& scenario = m_world.Officer(700, 700, 3, 1);
    scenario.SetCompatibility(77);
    Record(6).m_nCompatibilitySource = 700;
    CPersonData& heir = Built(6);
    EXPECT_EQ(ResolveCompatibility(m_table, heir, heir), 77);
    scenario.SetCompatibility(5);
    EXPECT_EQ(ResolveCompatibility(m_table, heir, heir), 77);
}

TEST_F(CCustomPersonsTest, RelationListsDropParkedCustomPersonsAndMoveUp)
{
    m_world.Officer(800, 800, 3, 1);
    m_world.Officer(801, 801, 3, 1);
    CustomPersonRecord& record = Record(0);
    record.m_relationA = {3002, 800, 0, 801};
    record.m_relationB = {801, 3002};
    Record(1);
    Built(1); // parked
    CPersonData& person = Built(0);
    CleanRelationLists(person);
    EXPECT_EQ(person.GetLikedPerson(0), 800);
    EXPECT_EQ(person.GetLikedPerson(1), 801);
    EXPECT_EQ(person.GetLikedPerson(2), 0);
    EXPECT_EQ(person.GetDislikedPerson(0), 801);
    EXPECT_EQ(person.GetDislikedPerson(1), 0);
}

TEST_F(CCustomPersonsTest, InclinationsFromCharacterAndDoctrine)
{
    struct Case {
        int character;
        int doctrine;
        std::array<int, 10> values;
    };
    const Case cases[] = {
        {16, 6, {-20, -10, 20, 0, 0, 0, 0, 0, 10, -10}},
        {1, 1, {20, 20, -10, 0, 0, 0, 0, 0, 0, 10}},
        {9, 0, {0, 0, 10, 0, 0, 0, 0, 0, 0, 10}},
        {0, 9, {}},
    };
    for (const Case& c : cases) {
        CustomPersonRecord& record = Record(0);
        record.m_nCharacter = static_cast<std::uint8_t>(c.character);
        record.m_nDoctrine = static_cast<std::uint8_t>(c.doctrine);
        CPersonData& person = Built(0);
        ComputeInclinationValues(person);
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(person.GetRuleCounter(n), c.values[static_cast<std::size_t>(n)])
                << "character " << c.character << " doctrine " << c.doctrine << " value " << n;
    }
    // Scenario persons keep theirs.
    CPersonData& scenario = m_world.Officer(900, 900, 3, 1);
    scenario.SetPersonClass(16);
    scenario.SetRuleCounter(0, 3);
    ComputeInclinationValues(scenario);
    EXPECT_EQ(scenario.GetRuleCounter(0), 3);
}

TEST_F(CCustomPersonsTest, ReadersAnswerZeroOutsideTheirBlocks)
{
    CustomPersonRecord& record = Record(0);
    Put(record.m_nameA, "AB");
    Put(record.m_nameB, "CD");
    Put(record.m_readingA, "ab");
    Put(record.m_readingB, "cd");
    record.m_abilities = {1, 2, 3, 4, 5};
    record.m_personalities[8] = 9;
    record.m_tactics[9] = 10;
    record.m_nFlags = (1u << 20) | (1u << 21) | 1u;
    EXPECT_EQ(custom_record::FullName(record), "ABCD");
    EXPECT_EQ(custom_record::FullReading(record), "abcd");
    struct Case {
        int (*reader)(const CustomPersonRecord&, int);
        int n;
        int value;
    };
    const Case cases[] = {
        {&custom_record::Ability, 4, 5},      {&custom_record::Ability, 5, 0},    {&custom_record::Ability, -1, 0},
        {&custom_record::Personality, 8, 9},  {&custom_record::Personality, 9, 0}, {&custom_record::Tactics, 9, 10},
        {&custom_record::Tactics, 10, 0},     {&custom_record::Flag, 0, 1},       {&custom_record::Flag, 20, 1},
        {&custom_record::Flag, 21, 0},        {&custom_record::Flag, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.reader(record, c.n), c.value) << c.n;

    // The policy level: base value plus bonus, at least 1; 1 without a
    // valid policy.
    record.m_nPolicy = 0;
    record.m_nPolicyBonus = 3;
    EXPECT_EQ(custom_record::PolicyLevel(record), 1);
    record.m_nPolicy = 4;
    Root().GetPolicy(4)->SetValue(2);
    EXPECT_EQ(custom_record::PolicyLevel(record), 5);
    Root().GetPolicy(4)->SetValue(0);
    record.m_nPolicyBonus = 0;
    EXPECT_EQ(custom_record::PolicyLevel(record), 1) << "at least 1";
    record.m_nPolicy = 101;
    EXPECT_EQ(custom_record::PolicyRecord(record), Root().GetPolicy(0));
}

TEST_F(CCustomPersonsTest, ParkingAndThePreparationForAGame)
{
    CustomPersonRecord& record = Record(0);
    record.m_nDoctrine = 6;
    record.m_nCharacter = 16;
    CPersonData& custom = Built(0);
    CPersonData& bonus = m_world.Officer(1201, 2001, 3, 1);
    ParkSpecialPersons();
    EXPECT_EQ(bonus.GetStatus(), kParked);
    EXPECT_EQ(bonus.GetDistrictId(), 0);

    // A custom person who is to appear (status 7) without a home gets the
    // home of his first linked person; one without one a random city
    // (4 % 46 + 1 = city 5); both stand at home with their own lineage.
    custom.SetStatus(person_status::kNotAppeared);
    CPersonData& linked = m_world.Officer(950, 950, 3, 1);
    custom.SetLinkedPersons(950, 0);
    Record(1);
    CPersonData& drifter = Built(1);
    drifter.SetStatus(person_status::kNotAppeared);
    int nDraws = 0;
    PrepareSpecialPersonsForStart(m_table, [&nDraws] {
        ++nDraws;
        return 4;
    });
    EXPECT_EQ(custom.GetHomeFootholdId(), linked.GetHomeFootholdId());
    EXPECT_EQ(custom.GetLocationCode(), 1);
    EXPECT_EQ(custom.GetFamilyId(), 3001);
    EXPECT_EQ(custom.GetRuleCounter(0), -20);
    EXPECT_EQ(drifter.GetHomeFootholdId(), 5);
    EXPECT_EQ(drifter.GetLocationCode(), 5);
    EXPECT_EQ(nDraws, 1);
    EXPECT_EQ(bonus.GetStatus(), kParked) << "the preparation brings nobody into play";
}

} // namespace
