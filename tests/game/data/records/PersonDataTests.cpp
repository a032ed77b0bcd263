#include "game/data/records/CmdAction.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using testsupport::Utf8ToCp932;
using worldtest::Bytes;
using worldtest::Read;
using worldtest::Write;

template <std::size_t N> using U8s = std::array<std::uint8_t, N>;
template <std::size_t N> using U16s = std::array<std::uint16_t, N>;

// Every stored field of a person, in the stored order, with a value of its
// own; tests change what they need and store it.
struct SPerson {
    std::string family = "ABCDE", given = "FGHIJ", third = "KL";
    std::string familyReading = "abcdefghijklm", givenReading = "nop", thirdReading = "q";
    std::uint16_t nFace = 1234, nPersonId = 2001, nPartner = 2002, nKinGroup = 2003;
    std::uint8_t nDistrict = 5;
    std::uint16_t nHome = 12, nLocation = 12;
    std::uint8_t nStatus = 2, nPost = 10, nAttachment = 80;
    std::uint16_t nWordD = 4444;
    U8s<5> abilities{90, 80, 70, 60, 50}, valuesE{1, 2, 3, 4, 5};
    U8s<9> personalities{11, 12, 13, 14, 15, 16, 17, 18, 19};
    std::uint32_t nValueF = 0xF00F;
    U8s<10> tactics{21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    std::uint8_t nPolicy = 7, nVoiceType = 3, nVoice = 30;
    U8s<2> bytesJ{4, 5};
    std::uint16_t nEntryYear = 190;
    std::uint8_t nByteA = 66, nGender = 1;
    std::uint16_t nAppearance = 180, nBirth = 170, nLifespan = 230;
    std::uint8_t nByteB = 67;
    std::uint16_t nOrigin = 3000, nFirstLinked = 2100, nSecondLinked = 2101;
    std::uint8_t nByteC = 68, nCompatibility = 140;
    U16s<8> liked{2201, 2202, 2203, 2204, 2205, 2206, 2207, 2208};
    U16s<8> disliked{2301, 2302, 2303, 2304, 2305, 2306, 2307, 2308};
    U16s<5> abilityWords{401, 402, 403, 404, 405};
    std::uint8_t nDoctrine = 2, nByteP = 69;
    std::array<std::int16_t, 10> counters{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10};
    std::uint8_t nPolicyBonus = 9;
    // Saves only.
    std::uint8_t nByteD = 77;
    std::array<std::uint32_t, 5> experience{1000, 1001, 1002, 1003, 1004};
    U16s<9> wordsH{501, 502, 503, 504, 505, 506, 507, 508, 509};
    U16s<6> wordsK{601, 602, 603, 604, 605, 606};
    std::uint8_t nLifeFlags = 0x81, nIllness = 1;
    std::uint16_t nBlockPerson = 2400;
    std::uint8_t nBlockValue = 200, nReturnByte = 1, nByteO = 70;
    std::uint16_t nEnableBits = 0x1FF;
    U16s<9> personalityCounters{700, 701, 702, 703, 704, 705, 706, 707, 708};
    std::string customName = "Hiro";

    Bytes Store(std::int32_t nVersion, bool bScenario) const
    {
        CByteBuilder b;
        b.Bytes(Fixed(family, 5)).Bytes(Fixed(given, 5)).Bytes(Fixed(third, 5));
        b.Bytes(Fixed(familyReading, 13)).Bytes(Fixed(givenReading, 13)).Bytes(Fixed(thirdReading, 13));
        b.U16(nFace).U16(nPersonId).U16(nPartner).U16(nKinGroup).U8(nDistrict).U16(1).U16(nHome).U16(
            nLocation);
        b.U8(nStatus).U8(nPost);
        if (nVersion <= 14) b.U16(0xBEEF);
        b.U8(nAttachment).U16(nWordD);
        Add(b, abilities), Add(b, valuesE), Add(b, personalities);
        b.U32(nValueF);
        Add(b, tactics);
        b.U8(nPolicy).U8(nVoiceType).U8(nVoice);
        Add(b, bytesJ);
        b.U16(nEntryYear).U8(nByteA).U8(1).U8(nGender).U16(nAppearance).U16(nBirth).U16(nLifespan).U8(nByteB);
        b.U16(nOrigin).U16(nFirstLinked).U16(nSecondLinked).U8(nByteC).U8(nCompatibility);
        Add(b, liked), Add(b, disliked), Add(b, abilityWords);
        b.U8(nDoctrine).U8(nByteP);
        for (const std::int16_t nCounter : counters) b.I16(nCounter);
        b.U8(nPolicyBonus);
        if (bScenario) return b.Take();
        b.U8(nByteD);
        for (const std::uint32_t nValue : experience) b.U32(nValue);
        Add(b, wordsH), Add(b, wordsK);
        b.U8(nLifeFlags).U8(nIllness).U16(nBlockPerson).U8(nBlockValue).U8(nReturnByte).U8(nByteO);
        b.U16(nEnableBits);
        Add(b, personalityCounters);
        if (nVersion >= 21) {
            if (customName.empty())
                b.I32(0);
            else
                b.I32(static_cast<std::int32_t>(customName.size() + 1)).CString(customName);
        }
        return b.Take();
    }

    static Bytes Fixed(const std::string& text, std::size_t nWidth)
    {
        Bytes bytes(text.begin(), text.end());
        bytes.resize(nWidth, 0);
        return bytes;
    }
    template <std::size_t N> static void Add(CByteBuilder& b, const U8s<N>& values)
    {
        for (const std::uint8_t nValue : values) b.U8(nValue);
    }
    template <std::size_t N> static void Add(CByteBuilder& b, const U16s<N>& values)
    {
        for (const std::uint16_t nValue : values) b.U16(nValue);
    }
};

class CPersonTest : public worldtest::CWorldTest {
protected:
    // Reads a person's stored form into record nPosition; true when it read
    // cleanly and to the end.
    bool Load(int nPosition, const SPerson& fields, std::int32_t nVersion = 26, bool bScenario = false)
    {
        const Bytes image = fields.Store(nVersion, bScenario);
        const auto result = Read(image, nVersion, bScenario,
                                 [&](ArchiveStream& s) { Root().GetPersonAt(nPosition)->SerializeState(s); });
        return result.m_nErrors == 0 && result.m_nLeft == 0;
    }
    CPersonData& Person(int nPosition) { return *Root().GetPersonAt(nPosition); }

    // A force of id nForce with a ruler and rank, and district nDistrict in
    // use by it.
    void MakeForce(int nForce, int nDistrict, int nRuler, int nRank)
    {
        Root().GetForce(nForce)->SetRuler(nRuler);
        Root().GetForce(nForce)->SetRankId(nRank);
        CDistrictData* const pDistrict = Root().GetDistrict(nDistrict);
        pDistrict->SetForceId(nForce);
        pDistrict->SetKind(1);
        pDistrict->SetHead(nRuler);
    }
};

TEST_F(CPersonTest, StoredLayoutOfScenariosAndSaves)
{
    SPerson fields;
    const Bytes scenario = fields.Store(26, true);
    const Bytes save = fields.Store(26, false);
    ASSERT_EQ(scenario.size(), 197u);
    ASSERT_EQ(save.size(), 275u + 4u + 5u);

    ASSERT_TRUE(Load(7, fields));
    const CPersonData& person = Person(7);
    EXPECT_EQ(person.GetPersonId(), 2001);
    EXPECT_EQ(person.GetStatus(), 2);
    EXPECT_EQ(person.GetLocationCode(), 12);
    EXPECT_EQ(person.GetAbility(0), 90);
    EXPECT_EQ(person.GetBirthYear(), 170);
    EXPECT_EQ(person.GetLikedPerson(7), 2208);
    EXPECT_EQ(person.GetRuleCounter(9), -10);
    EXPECT_EQ(person.GetByteD(), 77);
    EXPECT_EQ(person.GetPersonalityCounter(8), 708);
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { EXPECT_TRUE(Person(7).SerializeState(s)); }), save);
    EXPECT_EQ(Write(26, true, [&](ArchiveStream& s) { EXPECT_TRUE(Person(7).SerializeState(s)); }), scenario);
}

TEST_F(CPersonTest, VersionGatesOfThePersonRecord)
{
    SPerson fields;
    fields.nPersonId = 3005; // a person with a free-text name
    // Version 14 carries a word after the post id.
    EXPECT_EQ(fields.Store(14, false).size(), 277u);
    ASSERT_TRUE(Load(3, fields, 14));
    EXPECT_EQ(Person(3).GetAttachment(), 80);
    EXPECT_EQ(Person(3).GetPostId(), 10);
    // Version 20 has no free-text name after the personality counters.
    Person(3).SetCustomName("kept");
    EXPECT_EQ(fields.Store(20, false).size(), 275u);
    ASSERT_TRUE(Load(3, fields, 20));
    EXPECT_EQ(Person(3).GetCustomName(), "kept");
    ASSERT_TRUE(Load(3, fields, 21));
    EXPECT_EQ(Person(3).GetCustomName(), "Hiro");
}

TEST_F(CPersonTest, AScenarioLeavesTheSaveOnlyRowsAlone)
{
    SPerson saved;
    ASSERT_TRUE(Load(4, saved));
    SPerson scenario;
    scenario.nByteD = 1;
    scenario.experience = {};
    scenario.nLifeFlags = 0;
    scenario.personalityCounters = {};
    scenario.nStatus = 3;
    ASSERT_TRUE(Load(4, scenario, 26, true));
    EXPECT_EQ(Person(4).GetStatus(), 3);
    EXPECT_EQ(Person(4).GetByteD(), 77);
    EXPECT_EQ(Person(4).GetAbilityExperience(4), 1004u);
    EXPECT_EQ(Person(4).GetPersonFlags(), 0x81);
    EXPECT_EQ(Person(4).GetPersonalityCounter(0), 700);
    EXPECT_EQ(Person(4).GetIllness(), 1);
}

// A person id is a stored word: one beyond 6000 must not reach past the
// person id table.
TEST_F(CPersonTest, AStoredPersonIdBeyondTheTableNamesNobody)
{
    SPerson fields;
    fields.nPersonId = 65535;
    ASSERT_TRUE(Load(6, fields));
    Root().BuildPersonIdTable();
    EXPECT_EQ(Person(6).GetPersonId(), 65535);
    EXPECT_EQ(Root().FindPerson(6000), nullptr);
    EXPECT_EQ(Root().FindPerson(65535), Root().GetPersonAt(0));
}

TEST_F(CPersonTest, ValidityGoesByStatusAndTheSpecialIds)
{
    struct SCase {
        int nPosition;
        std::uint16_t nPersonId;
        std::uint8_t nStatus;
        bool bValid;
    };
    const SCase cases[] = {
        {5, 5050, 0, true}, {5, 5001, 0, true}, {5, 5100, 0, true},  {5, 5101, 0, false},
        {5, 120, 0, false}, {5, 120, 9, true},  {0, 5050, 0, false}, {0, 120, 2, false},
    };
    for (const SCase& c : cases) {
        SPerson fields;
        fields.nPersonId = c.nPersonId;
        fields.nStatus = c.nStatus;
        ASSERT_TRUE(Load(c.nPosition, fields));
        EXPECT_EQ(Person(c.nPosition).IsValid(), c.bValid) << c.nPosition << ", " << c.nPersonId;
    }
}

TEST_F(CPersonTest, LocationCodesSplitIntoTypeAndIndex)
{
    struct SCase {
        std::uint16_t nCode;
        ELocationType type;
        int nIndex;
    };
    const SCase cases[] = {
        {0, ELocationType::None, 0},         {1, ELocationType::City, 1},
        {51, ELocationType::City, 51},       {52, ELocationType::Gate, 1},
        {61, ELocationType::Gate, 10},       {62, ELocationType::ArmyUnit, 1},
        {561, ELocationType::ArmyUnit, 500}, {562, ELocationType::Area, 1},
        {1061, ELocationType::Area, 500},    {1062, ELocationType::None, 0},
        {65535, ELocationType::None, 0},
    };
    for (const SCase& c : cases) {
        SPerson fields;
        fields.nLocation = c.nCode;
        ASSERT_TRUE(Load(2, fields));
        ELocationType type = ELocationType::City;
        int nIndex = -1;
        Person(2).GetLocation(type, nIndex);
        EXPECT_EQ(type, c.type) << c.nCode;
        EXPECT_EQ(nIndex, c.nIndex) << c.nCode;
        EXPECT_EQ(Person(2).IsInFoothold(), c.type == ELocationType::City || c.type == ELocationType::Gate);
    }
}

TEST_F(CPersonTest, SettingLocationsAndHomeFootholds)
{
    CPersonData& person = Person(2);
    struct SCase {
        int nType;
        int nIndex;
        int nCode;
    };
    // Every type other than city, gate and army unit names an area.
    const SCase locations[] = {
        {27, 501, 0}, {27, 500, 561}, {27, 0, 0}, {10, 500, 1061}, {3, 1, 562}, {10, 501, 0},
        {5, 51, 51},  {5, 52, 0},     {5, -1, 0}, {6, 10, 61},     {6, 0, 0},   {6, 11, 0},
    };
    for (const SCase& c : locations) {
        person.SetLocation(10, 7);
        person.SetLocation(c.nType, c.nIndex);
        EXPECT_EQ(person.GetLocationCode(), c.nCode) << c.nType << ", " << c.nIndex;
    }

    const SCase homes[] = {{6, 11, 0}, {6, 1, 52},  {6, 10, 61}, {5, 51, 51},
                           {5, 52, 0}, {27, 5, 33}, {10, 1, 33}};
    for (const SCase& c : homes) {
        person.SetHomeFoothold(5, 33);
        person.SetHomeFoothold(c.nType, c.nIndex);
        EXPECT_EQ(person.GetHomeFootholdId(), c.nCode) << c.nType << ", " << c.nIndex;
    }

    struct SHome {
        std::uint16_t nHome;
        ELocationType type;
        int nIndex;
    };
    const SHome splits[] = {{51, ELocationType::City, 51},
                            {52, ELocationType::Gate, 1},
                            {0, ELocationType::City, 0},
                            {62, ELocationType::City, 0}};
    for (const SHome& c : splits) {
        SPerson fields;
        fields.nHome = c.nHome;
        ASSERT_TRUE(Load(2, fields));
        ELocationType type = ELocationType::None;
        int nIndex = -1;
        person.GetHomeFootholdLocation(type, nIndex);
        EXPECT_EQ(type, c.type) << c.nHome;
        EXPECT_EQ(nIndex, c.nIndex) << c.nHome;
    }
}

TEST_F(CPersonTest, EffectiveAbilityOfARuler)
{
    Root().BuildPersonIdTable();
    MakeForce(3, 5, 2001, 2);
    Root().GetRank(2)->SetAbilityBonus(0, 5);
    SPerson fields;
    fields.nStatus = 1; // a ruler: the rank gives the bonus
    fields.abilities = {90, 0, 100, 100, 100};
    fields.nIllness = 2;
    ASSERT_TRUE(Load(8, fields));
    const CPersonData& person = Person(8);
    EXPECT_EQ(person.GetEffectiveAbility(0), 50) << "90 x 50% + 5";
    EXPECT_EQ(person.GetEffectiveAbility(1), 1) << "a sum of 0 reads as 1";
    EXPECT_EQ(person.GetEffectiveAbility(5), 0);

    // An item raising ability 1 (kind 1) and the item of position 123.
    CItemData* const pBooster = Root().GetItem(40);
    pBooster->SetHolderFields(2001, CItemData::kHeldByPerson);
    pBooster->SetAbility(1, 95);
    Root().GetHeldItemList().AppendToSharedList(pBooster);
    CItemData* const pSpecial = Root().GetItem(123);
    pSpecial->SetHolderFields(2001, CItemData::kHeldByPerson);
    Root().GetHeldItemList().AppendToSharedList(pSpecial);
    EXPECT_EQ(person.GetEffectiveAbility(0), 120) << "95 + 45 + 5 capped";
    EXPECT_EQ(person.GetEffectiveAbility(4), 100) << "the item of position 123";

    pSpecial->SetHolderFields(2002, CItemData::kHeldByPerson);
    SPerson healthy = fields;
    healthy.nIllness = 0;
    ASSERT_TRUE(Load(8, healthy));
    Root().GetRank(2)->SetAbilityBonus(4, 20);
    EXPECT_EQ(person.GetEffectiveAbility(4), 100) << "the fifth ability is capped at 100";
    EXPECT_EQ(person.GetTotalAbility(true), 390);
    EXPECT_EQ(person.GetMaxEffectiveAbility(), 120);
}

TEST_F(CPersonTest, EffectiveAbilityOfAnOfficerUsesHisPost)
{
    Root().BuildPersonIdTable();
    MakeForce(3, 5, 2900, 2);
    Root().GetRank(2)->SetAbilityBonus(2, 50);
    Root().GetPost(10)->SetAbilityBonus(2, 7);
    SPerson fields; // status 2, post 10
    fields.abilities = {0, 0, 40, 0, 0};
    fields.nIllness = 9; // not an illness level: nothing of the raw value counts
    ASSERT_TRUE(Load(8, fields));
    EXPECT_EQ(Person(8).GetEffectiveAbility(2), 7);
    SPerson ill = fields;
    ill.nIllness = 3;
    ASSERT_TRUE(Load(8, ill));
    EXPECT_EQ(Person(8).GetEffectiveAbility(2), 7 + 8) << "40 x 20%";
}

TEST_F(CPersonTest, AfterLoadReleasesAPersonWhoseForceIsGone)
{
    // District 5 is in use by force 7, which has no ruler any more.
    CDistrictData* const pDistrict = Root().GetDistrict(5);
    pDistrict->SetForceId(7);
    pDistrict->SetKind(1);
    pDistrict->SetHead(99);
    SPerson fields;
    fields.nStatus = 2;
    fields.nHome = 52;
    fields.nLocation = 300;
    fields.abilities = {150, 100, 101, 0, 255};
    ASSERT_TRUE(Load(9, fields));
    Person(9).AfterLoad();
    EXPECT_EQ(Person(9).GetStatus(), 5);
    EXPECT_EQ(Person(9).GetLocationCode(), 52) << "he stands at his home foothold";
    EXPECT_EQ(Person(9).GetAbility(0), 100);
    EXPECT_EQ(Person(9).GetAbility(4), 100);

    // The special forces 46..51 keep their persons.
    pDistrict->SetForceId(47);
    ASSERT_TRUE(Load(9, fields));
    Person(9).AfterLoad();
    EXPECT_EQ(Person(9).GetStatus(), 2);
    EXPECT_EQ(Person(9).GetLocationCode(), 300);
}

TEST_F(CPersonTest, AfterLoadMovesAnOfficerToHisHomeFootholdsDistrict)
{
    Root().BuildPersonIdTable();
    MakeForce(3, 5, 2900, 1);
    MakeForce(3, 6, 2900, 1);
    // City 12 stands on the map and belongs to district 6 of the same force.
    Root().GetObject(12)->SetHexId(1000);
    Root().GetObject(12)->SetFacilityId(1);
    CCityData* const pCity = Root().GetCity(12);
    pCity->SetFootholdId(12);
    pCity->SetDistrictId(6);
    Root().BuildFootholdList();
    ASSERT_TRUE(pCity->IsValid());

    SPerson fields; // serving, district 5, home 12
    ASSERT_TRUE(Load(9, fields));
    Person(9).AfterLoad();
    EXPECT_EQ(Person(9).GetDistrictId(), 6);
    EXPECT_EQ(Person(9).GetStatus(), 2);

    // A home foothold of another force leaves him where he is.
    MakeForce(4, 6, 2901, 1);
    ASSERT_TRUE(Load(9, fields));
    Person(9).AfterLoad();
    EXPECT_EQ(Person(9).GetDistrictId(), 6) << "the foothold's force differs: he takes its district";
    SPerson unaffiliated = fields;
    unaffiliated.nStatus = 5;
    ASSERT_TRUE(Load(9, unaffiliated));
    Person(9).AfterLoad();
    EXPECT_EQ(Person(9).GetDistrictId(), 5) << "only serving persons follow their home foothold";
}

TEST_F(CPersonTest, AFullNameFieldHasNoTerminator)
{
    SPerson fields;
    fields.family = "ABCDE";
    fields.given = "FG";
    ASSERT_TRUE(Load(2, fields));
    EXPECT_EQ(Person(2).GetFamilyName(), "ABCDE");
    EXPECT_EQ(std::string(Person(2).GetFullName()), "ABCDEFG");
    EXPECT_EQ(std::string(Person(2).GetFullNameReading()), "abcdefghijklmnop");
    EXPECT_EQ(std::string(Person(2).GetNameWithThirdName()), "ABCDEKL");
    fields.third = "";
    ASSERT_TRUE(Load(2, fields));
    EXPECT_EQ(std::string(Person(2).GetNameWithThirdName()), "ABCDEFG");
}

// A double-byte character goes into a name field whole or not at all.
TEST_F(CPersonTest, NameSettersNeverSplitADoubleByteCharacter)
{
    const std::string aiu = Utf8ToCp932("あいう"); // three double-byte characters
    struct SCase {
        std::string text;
        std::string stored; // the field's five bytes
    };
    const SCase cases[] = {
        {"ABCDEFG", "ABCDE"},
        {aiu, aiu.substr(0, 4) + std::string(1, '\0')},
        {"A" + aiu.substr(0, 4), "A" + aiu.substr(0, 4)},
        {"AB" + aiu, "AB" + aiu.substr(0, 2) + std::string(1, '\0')},
        {"ABCD" + aiu, std::string("ABCD") + std::string(1, '\0')},
        {"AB", std::string("AB") + std::string(3, '\0')},
        {std::string("A\x82", 2), std::string("A") + std::string(4, '\0')}, // a lead byte without its trail
    };
    for (const SCase& c : cases) {
        CPersonData& person = Person(2);
        person.SetShortNameA("ZZZZZ");
        person.SetShortNameA(c.text);
        const Bytes stored = Write(26, true, [&](ArchiveStream& s) { person.SerializeState(s); });
        EXPECT_EQ(std::string(stored.begin(), stored.begin() + 5), c.stored) << c.text;
    }
    Person(2).SetLongNameB("ABCDEFGHIJK" + aiu);
    EXPECT_EQ(Person(2).GetGivenNameReading(), "ABCDEFGHIJK" + aiu.substr(0, 2));
}

TEST_F(CPersonTest, RemovingFromARelationListKeepsItPacked)
{
    SPerson other;
    other.nPersonId = 2202;
    ASSERT_TRUE(Load(30, other));
    SPerson fields;
    fields.liked = {2201, 2202, 0, 2202, 6500, 2205, 0, 2209};
    fields.disliked = {0, 2202, 2301, 0, 0, 0, 0, 0};
    ASSERT_TRUE(Load(2, fields));
    Person(2).RemoveLikedPerson(&Person(30));
    Person(2).RemoveDislikedPerson(&Person(30));
    std::vector<int> liked, disliked;
    for (int n = 0; n < 8; ++n) {
        liked.push_back(Person(2).GetLikedPerson(n));
        disliked.push_back(Person(2).GetDislikedPerson(n));
    }
    EXPECT_EQ(liked, (std::vector<int>{2201, 2205, 2209, 0, 0, 0, 0, 0}));
    EXPECT_EQ(disliked, (std::vector<int>{2301, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CPersonTest, RelationListsHoldTheValidPersonsOfTheSlots)
{
    SPerson a;
    a.nPersonId = 2201;
    ASSERT_TRUE(Load(31, a));
    SPerson b;
    b.nPersonId = 2203;
    b.nStatus = 0; // not valid
    ASSERT_TRUE(Load(32, b));
    SPerson fields;
    ASSERT_TRUE(Load(2, fields));
    Root().BuildPersonIdTable();

    qlib::ptr_list<CPersonData*> list;
    list.AppendToSharedList(&Person(40));
    EXPECT_EQ(Person(2).GetRelationListA(list), 1);
    EXPECT_EQ(list.GetLast(), &Person(31));
    EXPECT_TRUE(Person(2).IsInRelationListA(&Person(31)));
    EXPECT_FALSE(Person(2).IsInRelationListA(&Person(32))) << "not valid";
    EXPECT_FALSE(Person(2).IsInRelationListB(&Person(31)));
    EXPECT_FALSE(Person(2).IsInRelationListA(nullptr));
    EXPECT_EQ(Person(2).GetRelationListB(list), 0);
}

TEST_F(CPersonTest, ChangingAPersonalityClearsItsSlotState)
{
    SPerson fields; // personalities 11..19, every enable bit set, counters 700..708
    ASSERT_TRUE(Load(2, fields));
    CPersonData& person = Person(2);
    person.SetPersonality(2, 13); // the same id: nothing changes
    EXPECT_TRUE(person.IsPersonalityEnabled(2));
    EXPECT_EQ(person.GetPersonalityCounter(2), 702);
    person.SetPersonality(2, 250);
    EXPECT_EQ(person.GetPersonalityId(2), 200);
    EXPECT_FALSE(person.IsPersonalityEnabled(2));
    EXPECT_EQ(person.GetPersonalityCounter(2), 0);
    EXPECT_TRUE(person.IsPersonalityEnabled(1));
    EXPECT_EQ(person.GetPersonalityCounter(3), 703);
    person.SetPersonality(9, 5); // there is no tenth slot
    person.SetPersonalityCounter(9, 5);
    person.SetPersonalityCounter(0, 1000);
    EXPECT_EQ(person.GetPersonalityCounter(0), 720);
    EXPECT_TRUE(person.HasPersonality(19));
    EXPECT_FALSE(person.HasPersonality(13));

    Root().GetPersonality(200)->SetEffect(0, 77, 4);
    qlib::ptr_list<CPersonalityData*> list;
    EXPECT_EQ(person.GetPersonalities(list), 9);
}

// A person leaving the world keeps who he is and loses his ties.
TEST_F(CPersonTest, ClearStateKeepsIdentityNamesAndCharacter)
{
    const SPerson fields;
    ASSERT_TRUE(Load(2, fields));
    Person(2).SetTransientValue(5);
    Person(2).ClearState();

    SPerson expected; // kept: id, names, face, byte A, gender, years, byte B, origin, linked persons,
                      // byte C, compatibility, abilities, byte D, doctrine, voice type and voice,
                      // the first byte J and byte P; all else 0
    expected.nPartner = 0, expected.nKinGroup = 0, expected.nDistrict = 0, expected.nHome = 0;
    expected.nLocation = 0, expected.nStatus = 0, expected.nPost = 0, expected.nAttachment = 0;
    expected.nWordD = 0, expected.valuesE = {}, expected.personalities = {}, expected.nValueF = 0;
    expected.tactics = {}, expected.nPolicy = 0, expected.bytesJ = {4, 0}, expected.nEntryYear = 0;
    expected.liked = {}, expected.disliked = {}, expected.abilityWords = {}, expected.counters = {};
    expected.nPolicyBonus = 0, expected.experience = {}, expected.wordsH = {}, expected.wordsK = {};
    expected.nLifeFlags = 0, expected.nIllness = 0, expected.nBlockPerson = 0, expected.nBlockValue = 0;
    expected.nReturnByte = 0, expected.nByteO = 0, expected.nEnableBits = 0,
    expected.personalityCounters = {};
    expected.customName = "";
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { Person(2).SerializeState(s); }),
              expected.Store(26, false));
    EXPECT_EQ(Person(2).GetTransientValue(), 0u);
}

TEST_F(CPersonTest, ResetClearsEverythingButByteD)
{
    ASSERT_TRUE(Load(2, SPerson{}));
    Person(2).SetEvalValue(3);
    Person(2).Reset();
    EXPECT_EQ(Person(2).GetByteD(), 100);
    EXPECT_EQ(Person(2).GetPersonId(), 0);
    EXPECT_EQ(Person(2).GetFamilyName(), "");
    EXPECT_EQ(Person(2).GetEvalValue(), 3) << "the record's spare word is not a person field";
}

TEST_F(CPersonTest, OnlyPersonsMadeDuringPlayCarryAFreeTextName)
{
    for (const std::uint16_t nId : {3000, 3001, 3150, 3151}) {
        SPerson fields;
        fields.nPersonId = nId;
        fields.customName = "";
        ASSERT_TRUE(Load(2, fields));
        Person(2).SetCustomName("Tomo");
        const bool bCarries = nId >= 3001 && nId <= 3150;
        EXPECT_EQ(Person(2).GetCustomName(), bCarries ? "Tomo" : "") << nId;
    }
    // Names are cut to what an archive can store, never inside a character.
    SPerson made;
    made.nPersonId = 3001;
    ASSERT_TRUE(Load(2, made));
    const std::string long1023 = std::string(1022, 'x') + Utf8ToCp932("あ");
    Person(2).SetCustomName(long1023);
    EXPECT_EQ(Person(2).GetCustomName().size(), 1022u);
    Person(2).SetCustomName(std::string(2000, 'y'));
    EXPECT_EQ(Person(2).GetCustomName().size(), 1023u);
    const Bytes stored =
        Write(26, false, [&](ArchiveStream& s) { EXPECT_TRUE(Person(2).SerializeState(s)); });
    EXPECT_EQ(stored.size(), 275u + 4u + 1024u);
    Person(2).SetCustomName("");
    EXPECT_EQ(Person(2).GetCustomName(), "");
}

TEST_F(CPersonTest, StatusFilters)
{
    struct SCase {
        std::uint8_t nStatus;
        std::array<bool, 6> filters; // modes 0..4 and 7
    };
    const SCase cases[] = {
        {1, {true, false, false, false, true, false}}, {4, {true, false, false, false, true, false}},
        {5, {false, false, true, false, true, false}}, {6, {false, true, false, false, true, false}},
        {8, {false, false, false, true, true, false}}, {9, {false, false, false, false, true, false}},
    };
    const int modes[] = {0, 1, 2, 3, 4, 7};
    for (const SCase& c : cases) {
        Person(2).SetStatus(c.nStatus);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Person(2).MatchesStatusFilter(modes[i]), c.filters[static_cast<std::size_t>(i)])
                << int{c.nStatus} << " mode " << modes[i];
    }
    Person(2).SetStatus(12);
    EXPECT_EQ(Person(2).GetStatus(), 9);
}

TEST_F(CPersonTest, PolicyRatingAgainstTheRulersDoctrine)
{
    MakeForce(3, 5, 2900, 1);
    Root().GetPolicy(7)->SetValue(20);
    for (int n = 1; n <= 6; ++n) {
        Root().GetDoctrine(n)->SetName("doc");
        Root().GetDoctrine(n)->SetPosition(n * 2);
    }
    SPerson ruler;
    ruler.nPersonId = 2900;
    ruler.nStatus = 1;
    ruler.nDoctrine = 6; // position 12
    ASSERT_TRUE(Load(20, ruler));
    SPerson fields; // policy 7 with bonus 9; doctrine 2 (position 4)
    ASSERT_TRUE(Load(21, fields));
    Root().BuildPersonIdTable();

    int nNear = -1;
    EXPECT_EQ(Person(21).GetPolicyRating(nNear, true), 29);
    EXPECT_EQ(nNear, 0);
    EXPECT_EQ(Person(21).GetPolicyRating(nNear, false), 29 + 8 - 3);
    EXPECT_EQ(nNear, 0);
    SPerson near = fields;
    near.nDoctrine = 5; // position 10: two steps from the ruler's
    ASSERT_TRUE(Load(21, near));
    EXPECT_EQ(Person(21).GetPolicyRating(nNear, false), 29 - 1);
    EXPECT_EQ(nNear, 1);
    EXPECT_EQ(Person(20).GetPolicyRating(nNear, false), 29) << "the ruler himself: no doctrine term";
}

TEST_F(CPersonTest, OrdersTellWhereAPersonIs)
{
    SPerson fields;
    fields.nLocation = 562 + 9; // area 10
    ASSERT_TRUE(Load(2, fields));
    Root().GetArea(10)->SetCentreHex(4321);
    EXPECT_EQ(Person(2).GetHex(), Root().GetHex(4321));
    EXPECT_EQ(Person(2).GetCmdAction(), nullptr) << "no order book before the first reset";

    Root().ResetWorld();
    ASSERT_TRUE(Load(2, fields));
    Root().GetArea(10)->SetCentreHex(4321);
    CCmdAction* const pAction = GameNew<CCmdAction>();
    ASSERT_NE(pAction, nullptr);
    pAction->AddMember(7);
    pAction->AddMember(2001);
    pAction->SetStartHex(999);
    ASSERT_TRUE(Root().GetOrderRegistry()->Register(pAction));
    EXPECT_EQ(pAction->GetId(), 1301);
    EXPECT_EQ(Person(2).GetCmdAction(), pAction);
    EXPECT_EQ(Person(2).GetHex(), Root().GetHex(999)) << "on an order he is where the order is";
    EXPECT_FALSE(Person(2).IsOnOrderKind16());
    EXPECT_TRUE(Person(2).IsAwayFromHome()) << "serving, and not at his home foothold";
}

} // namespace

namespace {

TEST_F(CPersonTest, AgeAndCommandLimit)
{
    SPerson fields; // born in 170, post 10
    ASSERT_TRUE(Load(2, fields));
    World().SetCurrentDate(GameDate{200, 1, 1, 0});
    EXPECT_EQ(Person(2).GetAge(), 31);
    World().SetCurrentDate(GameDate{100, 1, 1, 0});
    EXPECT_EQ(Person(2).GetAge(), 0) << "not born yet";

    Root().GetPost(10)->SetCommandLimit(40);
    Root().GetPersonality(11)->SetEffect(1, 77, 6);
    Root().GetPersonality(12)->SetEffect(0, 77, -2);
    EXPECT_EQ(Person(2).GetCommandLimit(), 40 + 6 - 2);
    Person(2).SetStatus(0);
    EXPECT_EQ(Person(2).GetCommandLimit(), 0) << "a person not in the world has none";
}

TEST_F(CPersonTest, DistrictAndForce)
{
    MakeForce(3, 5, 2900, 1);
    SPerson fields; // district 5
    ASSERT_TRUE(Load(2, fields));
    EXPECT_EQ(Person(2).GetDistrict(), Root().GetDistrict(5));
    EXPECT_EQ(Person(2).GetForce(), Root().GetForce(3));
    EXPECT_EQ(Person(2).GetForceId(), 3);
    Person(2).SetDistrictId(60);
    EXPECT_EQ(Person(2).GetDistrictId(), 51);
    EXPECT_EQ(Person(2).GetForce(), Root().GetForce(0)) << "district 51 is not in use";
    EXPECT_EQ(Person(2).GetForceId(), 0);
}

} // namespace
