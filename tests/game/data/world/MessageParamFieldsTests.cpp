// What messages show of the world's records: one table of attribute cases
// per record kind over a small world, the record tests of the message
// functions, and whole messages run by the game's manager.

#include "game/app/startup/AppHooks.h"
#include "game/data/world/MessageParamFields.h"
#include "game/map/GameSoundPlayer.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tools/datawriters/MessageWriters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using datawriters::CDataMessageFileWriter;
using datawriters::CMessageAssembler;
using datawriters::CMessageFileWriter;

constexpr const char* kNoText = "<no text>";

// Person ids of the little world.
constexpr int kRuler = 100;    // ruler of force 1, record 1
constexpr int kOfficer = 101;  // officer of force 1, record 2
constexpr int kSpecial = 2030; // record 3, status 0: not valid, shown anyway
constexpr int kLoner = 102;    // unaffiliated, record 4
constexpr int kGhost = 103;    // record 5, status 0: not valid

struct SShown {
    std::string m_text;
    std::int32_t m_nValue;
};

class MessageParamFields : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        // The sound player and the AI's item holders are reached through the
        // application's hooks.
        InstallAppHooks();
        CWorldTest::SetUp();
        if (HasFatalFailure()) return;
        CDataMessageFileWriter data;
        data.Set(1, 847, "-gun");
        data.Set(1, 850, "-tai");
        data.Set(1, 851, "none");
        data.Set(1, 1173, "male");
        data.Set(1, 1174, "female");
        for (int n = 0; n <= 9; ++n) data.Set(0, 195 + n, "status" + std::to_string(n));
        for (int n = 0; n <= 3; ++n) data.Set(0, 236 + n, "ill" + std::to_string(n));
        data.Set(0, 80, "voice0");
        const worldtest::Bytes image = data.Build();
        ASSERT_TRUE(GetDataMessageTables().LoadFromImage(image.data(), image.size()));
        ResetServiceRecords();
        BuildWorld();
    }
    void TearDown() override
    {
        UnloadDataMessages();
        ResetServiceRecords();
        CWorldTest::TearDown();
        RemoveAppHooks();
    }
    void ResetServiceRecords()
    {
        m_personServices.m_calls.clear();
        m_personServices.m_testAnswer.reset();
        SetGameSoundPlayer(nullptr);
    }

    worldtest::CPersonServiceRecorder m_personServices;

    CPersonData& MakePerson(int nRecord, int nPersonId, const char* pszFamily, const char* pszGiven, int nStatus)
    {
        CPersonData& person = *Root().GetPersonAt(nRecord);
        person.SetPersonId(nPersonId);
        person.SetShortNameA(pszFamily);
        person.SetShortNameB(pszGiven);
        person.SetStatus(nStatus);
        return person;
    }

    void BuildWorld()
    {
        CPersonData& ruler = MakePerson(1, kRuler, "Oda", "Nobu", 1);
        ruler.SetDistrictId(1);
        ruler.SetHomeFoothold(5, 5);
        ruler.SetPostId(3);
        ruler.SetPolicyId(4);
        ruler.SetDoctrineId(2);
        ruler.SetCompatibility(40);
        ruler.SetBirthYear(150);
        ruler.SetAppearanceYear(166);
        ruler.SetLifespanEndYear(210);
        ruler.SetCourtOffice(7);
        ruler.SetAbility(0, 70);
        ruler.SetAbility(4, 0);
        ruler.SetIllness(1);
        ruler.SetKinGroup(kRuler);
        ruler.SetPartner(kOfficer);
        ruler.SetRuleCounter(8, -3);
        ruler.SetLocation(27, 7);
        ruler.SetPersonality(0, 12);

        CPersonData& officer = MakePerson(2, kOfficer, "Hide", "Yosi", 2);
        officer.SetDistrictId(1);
        officer.SetShortNameC("Tai");
        officer.SetAttachment(90);
        officer.SetKinGroup(kRuler);

        MakePerson(3, kSpecial, "Sen", "Rik", 0);
        MakePerson(4, kLoner, "Ron", "In", 5).SetAttachment(60);
        MakePerson(5, kGhost, "Bo", "Ko", 0);
        Root().BuildPersonIdTable();

        CForceData& force = *Root().GetForce(1);
        force.SetRuler(kRuler);
        force.SetKingdomId(6);
        force.SetRankId(2);
        force.SetRelation(7, 88);
        Root().GetForce(2)->SetRuler(kLoner); // a force without kingdom
        Root().GetKingdom(6)->SetName("Wei");
        Root().GetRank(2)->SetName("Lord");
        Root().GetPost(3)->SetName("Gen");
        Root().GetPolicy(4)->SetName("Tax");
        Root().GetDoctrine(2)->SetName("Zen");

        CDistrictData& district = *Root().GetDistrict(1);
        district.SetForceId(1);
        district.SetKind(1);
        district.SetHead(kRuler);
        CDistrictData& district47 = *Root().GetDistrict(47);
        district47.SetForceId(47);
        district47.SetKind(2);
        district47.SetHead(kLoner);

        CCityData& city = *Root().GetCity(5);
        city.SetFootholdId(5);
        city.SetName("Kyoto");
        city.SetDistrictId(1);
        city.SetGovernorId(kOfficer);
        CObjectData& object = *Root().GetObject(5); // the city's map object makes it valid
        object.SetHexId(500);
        object.SetFacilityId(1);
        Root().BuildFootholdList();

        CArmyUnitData& unit = *Root().GetArmyUnit(7);
        unit.SetUnitKind(1);
        unit.SetLeader(kRuler);
        Root().GetHex(1234)->SetTerrainId(14);
        unit.SetHexId(1234);

        CItemData& item = *Root().GetItem(9);
        item.SetName("Sword");
        item.SetHolderFields(kOfficer, CItemData::kHeldByPerson);

        CAreaData& area = *Root().GetArea(30);
        area.SetName("Plain");
        area.SetHomeCity(5);
    }

    // One live reference as the message reader makes it: the text starts
    // empty, for army units with the "no text" mark.
    SShown Show(EParamKind eKind, std::int32_t nId, std::uint8_t attribute)
    {
        SOperandText text;
        if (eKind == EParamKind::ArmyUnit) {
            text.MarkNoText();
        } else {
            text.Clear();
        }
        const std::int32_t nValue = GetWorldMessageParamFields().ReadField(eKind, nId, attribute, text);
        const bool bNoText = text.HasNoTextMark() || (eKind == EParamKind::ArmyUnit && text.Get().empty());
        return {bNoText ? kNoText : std::string(text.Get()), nValue};
    }

    std::string ForceName(int nForce) { return std::string(Root().GetForce(nForce)->GetName()); }
};

struct SCase {
    std::uint8_t m_nAttribute;
    std::string m_text;
    std::int32_t m_nValue;
};

void ExpectShown(const char* pszKind, int nId, const SCase& c, const SShown& shown)
{
    EXPECT_EQ(shown.m_text, c.m_text) << pszKind << " " << nId << " attribute " << c.m_nAttribute;
    EXPECT_EQ(shown.m_nValue, c.m_nValue) << pszKind << " " << nId << " attribute " << c.m_nAttribute;
}

TEST_F(MessageParamFields, PersonAttributes)
{
    const std::string title = Root().GetDistrict(1)->GetLeaderNameWithTitle();
    const SCase cases[] = {
        {'2', "", kRuler},
        {'3', "^02OdaNobu^00", 13},
        {'4', "^02Oda^00", 9},
        {'5', "^02Nobu^00", 10},
        {'6', "^02OdaNobu^00", 13},
        {'7', "^02OdaNobu^00", 13},
        {'8', "^02Nobu^00", 10},
        {'<', "male", 0},
        {'>', "150", 150},
        {'?', "166", 166},
        {0x40, "210", 210},
        {'E', "7", 7},
        {'A', "56", 56}, // 70 at 80 percent for illness 1
        {'n', "1", 1}, // the fifth ability is at least 1
        {'G', "^05Lord^00", 2},
        {'H', "status1", 1},
        {'I', "40", 40},
        {'N', "", -3},
        {'P', "none", 0},
        {'Q', "^05" + ForceName(1) + "^00", 1},
        {'R', "^05Wei^00", 6},
        {'S', "^05" + title + "^00", 1},
        {'T', "^05Kyoto^00", 5},
        {'U', "^03ill1^00", 1},
        {'V', "", 1},
        {'W', "", 0},
        {'Y', "", 1},
        {'Z', "", 0},
        {'\\', "", 1},
        {']', "", 1},
        {'^', "", 1},
        {'_', "", 0},
        {'`', "", 1},
        {'b', "", 1},
        {'d', "", 1},
        {'j', "", 0},
        {'o', "^05Gen^00", 3},
        {'p', "^05Tax^00", 4},
        {'r', "^05Zen^00", 2},
        {'q', "", 1},
        {0x8A, "", 0},
        {0x8B, "", 1}, // terrain 14
        {'z', "", 0},  // not an attribute
    };
    for (const SCase& c : cases) ExpectShown("person", kRuler, c, Show(EParamKind::Person, kRuler, c.m_nAttribute));
}

TEST_F(MessageParamFields, PersonAttributesOfOtherPersons)
{
    struct SPersonCase {
        int m_nId;
        SCase m_case;
    };
    const SPersonCase cases[] = {
        {kOfficer, {'7', "^02Tai^00", 9}},   // the third name when it has width
        {kOfficer, {'8', "^02Tai^00", 9}},
        {kOfficer, {'6', "^02HideTai^00", 13}},
        {kOfficer, {'j', "", 1}},
        {kOfficer, {'P', "90", 90}},
        {kOfficer, {'G', "", 0}},           // not a ruler
        {kOfficer, {'\\', "", 0}},          // kin group names someone else
        {kLoner, {'P', "none", 60}},        // unaffiliated: no loyalty
        {kLoner, {'R', "", 0}},             // no valid force
        {kLoner, {'Q', "", 0}},
        {kLoner, {'e', "", 1}},
        {kSpecial, {'3', "^02SenRik^00", 12}}, // 2001..2049 show while not valid
        {kSpecial, {'2', "", kSpecial}},
        {kGhost, {'3', "", 0}},             // not valid
        {kGhost, {'2', "", 0}},
        {0, {'3', "", 0}},                  // out of range
        {6001, {'3', "", 0}},
        {-1, {'2', "", 0}},
        {4000, {'2', "", 0}},               // no person carries it
    };
    for (const SPersonCase& c : cases) {
        ExpectShown("person", c.m_nId, c.m_case, Show(EParamKind::Person, c.m_nId, c.m_case.m_nAttribute));
    }
}

TEST_F(MessageParamFields, PersonFlagsReadRuleCountersSigned)
{
    Root().FindPerson(kOfficer)->SetRuleCounter(1, -20000);
    EXPECT_EQ(Show(EParamKind::Person, kOfficer, 'L').m_nValue, -20000);
}

TEST_F(MessageParamFields, AgeIsShownUnlessUnknownOrInTheAgelessScenario)
{
    // The officer was born in year 0: age 1. The ruler's birth lies ahead
    // of the current year: age 0.
    const int nAge = Root().FindPerson(kOfficer)->GetAge();
    ASSERT_GT(nAge, 0);
    ExpectShown("person", kOfficer, {'=', std::to_string(nAge), nAge}, Show(EParamKind::Person, kOfficer, '='));
    ExpectShown("person", kRuler, {'=', "none", 0}, Show(EParamKind::Person, kRuler, '='));
    World().SetScenarioKind(8);
    ExpectShown("person", kOfficer, {'=', "none", nAge}, Show(EParamKind::Person, kOfficer, '='));
}

TEST_F(MessageParamFields, ForceAttributes)
{
    World().SetFocusPersonId(kOfficer);
    Root().FindPerson(kOfficer)->SetLocation(5, 5);
    Root().GetForce(1)->SetAlliance(3, 2);
    Root().GetForceList().AppendToSharedList(Root().GetForce(3));
    const SCase cases[] = {
        {'2', "^05" + ForceName(1) + "^00", 1},
        {'3', "^05Wei-gun^00", 6},
        {'4', "^05Wei^00", 6},
        {'6', "^02OdaNobu^00", kRuler},
        {'9', "^05Lord^00", 2},
        {':', "", 0},
        {';', "", Root().GetForce(1)->CountDistricts()},
        {'>', "", 1},
        {'?', "", 1},
        {0x40, "", 1},
        {'A', std::to_string(Root().GetForce(1)->GetExperienceLevel()), Root().GetForce(1)->GetExperienceLevel()},
        {'B', "", 1},
        {'Z', "", 0},
    };
    for (const SCase& c : cases) ExpectShown("force", 1, c, Show(EParamKind::Force, 1, c.m_nAttribute));
}

TEST_F(MessageParamFields, ForceAttributesOfOtherForces)
{
    struct SForceCase {
        int m_nId;
        SCase m_case;
    };
    const SForceCase cases[] = {
        {2, {'3', "^05" + ForceName(2) + "^00", 0}}, // kingdom 0: the force's own name
        {2, {'4', "^05" + ForceName(2) + "^00", 0}},
        {2, {0x40, "", 0}},
        {2, {'?', "", 0}},
        {0, {'2', "", 0}}, // force 0 is accepted and shows nothing
        {0, {'3', "", 0}},
        {0, {'6', "", 0}},
        {0, {'B', "", 0}},
        {47, {':', "", 1}},
        {52, {'2', "", 0}}, // out of range
        {-3, {'2', "", 0}},
    };
    for (const SForceCase& c : cases) {
        ExpectShown("force", c.m_nId, c.m_case, Show(EParamKind::Force, c.m_nId, c.m_case.m_nAttribute));
    }
}

TEST_F(MessageParamFields, DistrictFootholdItemAndAreaAttributes)
{
    const std::string title = Root().GetDistrict(1)->GetLeaderNameWithTitle();
    struct SKindCase {
        const char* m_pszKind;
        EParamKind m_eKind;
        int m_nId;
        SCase m_case;
    };
    Root().GetCity(5)->SetGold(1200);
    const int nGold = Root().GetCity(5)->GetGold();
    const SKindCase cases[] = {
        {"district", EParamKind::District, 1, {'3', "^02OdaNobu^00", 13}},
        {"district", EParamKind::District, 1, {'4', "^05" + ForceName(1) + "^00",
                                               static_cast<int>(("^05" + ForceName(1) + "^00").size())}},
        {"district", EParamKind::District, 1, {'5', "^05Wei^00", 9}},
        {"district", EParamKind::District, 1, {'6', "", 0}},
        {"district", EParamKind::District, 2, {'3', "", 0}},  // not valid
        {"district", EParamKind::District, 52, {'3', "", 0}}, // out of range
        {"foothold", EParamKind::Foothold, 5, {'2', "^05Kyoto^00", 11}},
        {"foothold", EParamKind::Foothold, 5, {'4', "^05" + ForceName(1) + "^00", 1}},
        {"foothold", EParamKind::Foothold, 5, {'5', "^05Wei^00", 0}},
        {"foothold", EParamKind::Foothold, 5, {'6', "^05" + title + "^00", 1}},
        {"foothold", EParamKind::Foothold, 5, {'7', "^05HideYosi^00", kOfficer}},
        {"foothold", EParamKind::Foothold, 5, {'8', "^05" + std::to_string(nGold) + "^00", nGold}},
        {"foothold", EParamKind::Foothold, 62, {'2', "", 0}},
        {"foothold", EParamKind::Foothold, 0, {'2', "", 0}},
        {"item", EParamKind::Item, 9, {'2', "^05Sword^00", 11}},
        {"item", EParamKind::Item, 9, {'4', "HideYosi", 8}},
        {"item", EParamKind::Item, 9, {'5', "^05" + ForceName(1) + "^00",
                                       static_cast<int>(("^05" + ForceName(1) + "^00").size())}},
        {"item", EParamKind::Item, 9, {'6', "^05Wei^00", 9}},
        {"item", EParamKind::Item, 9, {'7', "^05" + title + "^00", static_cast<int>(title.size()) + 6}},
        {"item", EParamKind::Item, 8, {'2', "", 0}}, // held by nobody: not valid
        {"item", EParamKind::Item, 201, {'2', "", 0}},
        {"area", EParamKind::Area, 30, {'2', "", 30}},
        {"area", EParamKind::Area, 30, {'3', "^05Plain^00", 11}},
        {"area", EParamKind::Area, 31, {'3', "", 0}},
        {"area", EParamKind::Area, 501, {'2', "", 0}},
    };
    for (const SKindCase& c : cases) ExpectShown(c.m_pszKind, c.m_nId, c.m_case, Show(c.m_eKind, c.m_nId, c.m_case.m_nAttribute));
}

TEST_F(MessageParamFields, ArmyUnitsWriteTextOnlyForTheirName)
{
    const SCase cases[] = {
        {'2', "^02" + std::string(Root().GetArmyUnit(7)->GetName()) + "^00", 0},
        {'E', kNoText, 0},
        {'H', kNoText, 0},
        {'I', kNoText, 0},
        {'M', kNoText, 0},
        {'Z', kNoText, 0},
    };
    for (const SCase& c : cases) ExpectShown("army unit", 7, c, Show(EParamKind::ArmyUnit, 7, c.m_nAttribute));
    // A unit led from a district of the special forces.
    Root().FindPerson(kLoner)->SetDistrictId(47);
    Root().GetArmyUnit(7)->SetLeader(kLoner);
    EXPECT_EQ(Show(EParamKind::ArmyUnit, 7, 'M').m_nValue, 1);
    for (const int nId : {0, 8, 501}) EXPECT_EQ(Show(EParamKind::ArmyUnit, nId, '2').m_text, kNoText) << nId;
}

TEST_F(MessageParamFields, FunctionsTestRecords)
{
    struct SCall {
        std::uint8_t m_nFunction;
        std::int32_t m_nFirst;
        std::int32_t m_nSecond;
        std::int32_t m_nValue;
    };
    const SCall calls[] = {
        {'<', kRuler, 0, 1},    {'<', kGhost, 0, 0},     {'<', 6001, 0, 0},     {'<', 4000, 0, 0},
        {0x40, kRuler, kOfficer, 1}, {0x40, kRuler, kLoner, 0}, {'A', kRuler, kOfficer, 1},
        {'A', kRuler, kGhost, 0}, {'I', kRuler, kOfficer, 0}, {'K', kRuler, kOfficer, 0},
        {'L', kRuler, 12, 1},   {'L', kRuler, 13, 0},    {'L', kRuler, 201, 0}, {'L', kGhost, 12, 0},
        {'P', 1, 0, 1},         {'P', 2, 0, 1},          {'P', 3, 0, 0},        {'P', 60, 0, 0},
        {'Q', 1, 7, 88},        {'Q', 1, 52, 0},         {'Q', 1, -1, 0},       {'Q', 3, 7, 0},
        {'Z', 1, 0, 1},         {'Z', 2, 0, 0},          {'n', 7, 0, 1},        {'n', 8, 0, 0},
        {'x', 5, 0, 1},         {'x', 6, 0, 0},          {0x82, 9, 0, 1},       {0x82, 8, 0, 0},
        {0x96, 30, 0, 1},       {0x96, 31, 0, 0},        {'R', 1, 1, 0},
    };
    for (const SCall& c : calls) {
        EXPECT_EQ(GetWorldMessageParamFields().CallFunction(c.m_nFunction, c.m_nFirst, c.m_nSecond), c.m_nValue)
            << c.m_nFunction << " " << c.m_nFirst << " " << c.m_nSecond;
    }
    EXPECT_TRUE(m_personServices.m_calls.empty());
}

TEST_F(MessageParamFields, FunctionsPassTheRulesAndSoundCallsOn)
{
    using EKind = SPersonServiceCall::EKind;
    struct SCall {
        std::uint8_t m_nFunction;
        EKind m_eKind;
        std::int32_t m_nMode;
    };
    const SCall calls[] = {
        {'=', EKind::IsSeniorTo, 0},
        {'>', EKind::IsJuniorTo, 0},
        {'?', EKind::RanksAtLeastAs, 0},
        {'B', EKind::RefersToPerson, 0},
        {'C', EKind::IsKinOf, 0},
        {'E', EKind::IsKinThroughLinkedPersons, 0},
        {'F', EKind::IsParentsSibling, 1},
        {'G', EKind::IsParentsSibling, 2},
    };
    // The rules' answer is passed on either way; both persons go in order.
    for (const bool bAnswer : {true, false}) {
        m_personServices.m_testAnswer = bAnswer;
        for (const SCall& c : calls) {
            m_personServices.m_calls.clear();
            EXPECT_EQ(GetWorldMessageParamFields().CallFunction(c.m_nFunction, kRuler, kOfficer), bAnswer ? 1 : 0)
                << c.m_nFunction;
            ASSERT_FALSE(m_personServices.m_calls.empty()) << c.m_nFunction;
            EXPECT_EQ(m_personServices.m_calls[0], (SPersonServiceCall{c.m_eKind, kRuler, kOfficer, c.m_nMode}))
                << c.m_nFunction;
        }
    }

    // Kin either way: the second test runs when the first fails.
    m_personServices.m_testAnswer = false;
    m_personServices.m_calls.clear();
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('C', kRuler, kOfficer), 0);
    const std::vector<SPersonServiceCall> bothWays = {{EKind::IsKinOf, kRuler, kOfficer, 0},
                                                      {EKind::IsKinOf, kOfficer, kRuler, 0}};
    EXPECT_EQ(m_personServices.m_calls, bothWays);
    m_personServices.m_testAnswer = true;
    m_personServices.m_calls.clear();
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('C', kRuler, kOfficer), 1);
    EXPECT_EQ(m_personServices.m_calls.size(), 1u);

    // An invalid person stops the test before the rules are asked.
    m_personServices.m_calls.clear();
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('=', kRuler, kGhost), 0);
    EXPECT_TRUE(m_personServices.m_calls.empty());

    // Left to judge, the rules see the ruler and his officer of one force.
    m_personServices.m_testAnswer = std::nullopt;
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('=', kRuler, kOfficer), 1);
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('=', kRuler, kLoner), 0);
}

TEST_F(MessageParamFields, SoundFunctionsGoToThePlayer)
{
    worldtest::CSoundCallRecorder sounds;
    sounds.m_nPersonSoundAnswer = 1;
    // Without a player nothing plays.
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('4', kRuler, 12), 0);
    EXPECT_TRUE(sounds.m_calls.empty());

    GameSoundPlayer player;
    SetGameSoundPlayer(&player);
    // Sounds: (voice kind, person id, 0) and (sound, person id); the
    // player's answer is the function's value.
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('4', kRuler, 12), 1);
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('5', kOfficer, 40), 1);
    const std::vector<SSoundCall> expected = {{ESoundCall::PersonVoice, 12, kRuler, 0, 0},
                                              {ESoundCall::PersonSoundAtHex, 40, kOfficer, 0, 0}};
    EXPECT_EQ(sounds.m_calls, expected);
    sounds.m_nPersonSoundAnswer = 0;
    EXPECT_EQ(GetWorldMessageParamFields().CallFunction('4', kRuler, 10), 0);
}

// Whole messages through the game's manager and the fields the world
// installed.
class MessageParamRuns : public MessageParamFields {
protected:
    void TearDown() override
    {
        GetMessageManager().Unload();
        ClearMessageParams();
        MessageParamFields::TearDown();
    }
    std::string Format(const CMessageAssembler& program)
    {
        CMessageFileWriter writer;
        writer.Set(10000, program);
        const worldtest::Bytes image = writer.Build();
        if (!GetMessageManager().LoadFromImage(image.data(), image.size())) return "<not loaded>";
        return FormatGameMessage(10000);
    }
};

TEST_F(MessageParamRuns, InsertedReferences)
{
    const auto A = [] { return CMessageAssembler(); };
    ClearMessageParams();
    EXPECT_EQ(Format(A().Text("[").Param('F', '3').Text("]").End()), "[]") << "person 0 after a clear";
    EXPECT_EQ(Format(A().Param(0x6E).End()), "501") << "army unit slot after a clear";

    SetMessageParamPersons(kRuler, kSpecial, 0, 0, 0);
    SetMessageParamForces(12, 2, 0, 0, 0);
    SetMessageParamArmyUnit(7, 0);
    EXPECT_EQ(Format(A().Text("[").Param('F').End()), "[") << "a bare person";
    EXPECT_EQ(Format(A().Param('P').End()), "12") << "a bare force";
    EXPECT_EQ(Format(A().Param('G', '3').End()), "^02SenRik^00") << "person 2030 while not valid";
    EXPECT_EQ(Format(A().Param('Q', '3').End()), "^05" + ForceName(2) + "^00") << "kingdom 0";
    EXPECT_EQ(Format(A().Param(0x6E, 'E').End()), "0") << "army unit E";
    EXPECT_EQ(Format(A().Param('F', '3').Text(" of ").Param('F', 'R').End()), "^02OdaNobu^00 of ^05Wei^00");

    // The world gone, its records show nothing.
    DestroyWorldData();
    EXPECT_EQ(GetMessageRecordFields(), nullptr);
    EXPECT_EQ(Format(A().Text("[").Param('F', '3').Text("]").End()), "[]");
    ASSERT_TRUE(CreateWorldData());
    EXPECT_EQ(GetMessageRecordFields(), &GetWorldMessageParamFields());
}

} // namespace
