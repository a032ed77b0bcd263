// The force record, the game log ring and the proposal records.

#include "game/app/startup/AppHooks.h"
#include "game/app/states/GameStateManager.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvExpData.h"
#include "game/events/EventCatalog.h"
#include "game/rules/forces/ForceRules.h"
#include "game/services/messages/DataMessages.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/StackedMainGameState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::CByteBuilder;
using worldtest::Bytes;
using worldtest::Read;
using worldtest::Write;

// --- Force -----------------------------------------------------------------

class CForceTest : public worldtest::CWorldTest {
protected:
    CForceData& Force(int nId) { return *Root().GetForce(nId); }
};

TEST_F(CForceTest, StoredSizesByArchiveKindAndVersion)
{
    EXPECT_EQ(Write(26, true, [&](ArchiveStream& s) { EXPECT_TRUE(Force(3).SerializeState(s)); }).size(), 328u);
    EXPECT_EQ(Write(18, false, [&](ArchiveStream& s) { EXPECT_TRUE(Force(3).SerializeState(s)); }).size(), 353u);
    EXPECT_EQ(Write(19, false, [&](ArchiveStream& s) { EXPECT_TRUE(Force(3).SerializeState(s)); }).size(), 363u);
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { EXPECT_TRUE(Force(3).SerializeFixed(s)); }).size(), 2u);
}

TEST_F(CForceTest, SaveLayoutIsByteExact)
{
    CForceData& force = Force(3);
    force.SetRuler(2001);
    force.SetRelation(4, 150);
    force.SetRankId(2);
    force.SetKingdomId(6);
    force.SetColourIndex(12);
    force.SetByteC(9);
    force.SetValueD(-5);
    force.SetStrategist(2002);
    force.SetGroupPerson(1, 6, 2003);
    force.SetGroupPoints(1, 4);
    force.SetAlliance(4, 24);
    force.SetGemCount(30, 100);
    force.SetPolicyTier(13);
    force.SetFlags(2);
    force.SetHostilityTarget(4, 7);
    force.SetHostilityValue(60000);
    force.AddExperiencePoints(1234);
    force.SetTargetForce(0, 4);
    force.SetFriendForce(4, 51);

    CByteBuilder b;
    b.U16(2001);
    b.Fill(0, 4).U8(150).Fill(0, 47);
    b.U8(2).U8(6).U8(12).U8(9).I8(-5);
    b.U16(2002).U16(1);
    for (int g = 0; g < 5; ++g) {
        for (int n = 0; n < 7; ++n) b.U16(g == 1 && n == 6 ? 2003 : 0);
        b.Fill(0, 14).U8(g == 1 ? 4 : 0);
    }
    b.Fill(0, 4).U8(24).Fill(0, 47);
    for (int n = 0; n < 31; ++n) b.U16(n == 30 ? 100 : 0);
    b.U8(13).U8(0).U16(0).U16(0);
    const Bytes scenario = b.Data();
    b.U8(2);
    const Bytes afterFlags = b.Data();
    const Bytes expectedDate = Write(26, false, [&](ArchiveStream& s) {
        GameDate date = force.GetDate();
        SerializeGameDate(date, s);
    });
    b.Bytes(expectedDate);
    b.U8(4).U8(7).U8(0).U16(60000).U32(1234).U32(0).U16(0).U16(0).U16(0);
    b.U8(4).Fill(0, 4).Fill(0, 4).U8(51);
    const Bytes save = b.Take();
    EXPECT_EQ(Write(26, true, [&](ArchiveStream& s) { force.SerializeState(s); }), scenario);
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { force.SerializeState(s); }), save);

    // Read back into another force; a version-18 save leaves the lists alone.
    CForceData& other = Force(5);
    other.SetTargetForce(2, 9);
    Bytes v18(save.begin(), save.end() - 10);
    const auto result = Read(v18, 18, false, [&](ArchiveStream& s) { EXPECT_TRUE(other.SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(other.GetRulerWord(), 2001);
    EXPECT_EQ(other.GetValueD(), -5);
    EXPECT_EQ(other.GetGroupPerson(1, 6), 2003);
    EXPECT_EQ(other.GetExperience(), 1234u);
    EXPECT_EQ(other.GetTargetForce(2), 9);
    EXPECT_EQ(other.GetTargetForce(0), 0);
    (void)afterFlags;
}

TEST_F(CForceTest, ValidityAndRulerOfForceZero)
{
    EXPECT_FALSE(Force(0).IsValid());
    Force(0).SetRuler(2001);
    EXPECT_FALSE(Force(0).IsValid());
    EXPECT_EQ(Force(0).GetRulerId(), kForceZeroRulerId);
    EXPECT_FALSE(Force(4).IsValid());
    Force(4).SetRuler(2001);
    EXPECT_TRUE(Force(4).IsValid());
    EXPECT_EQ(Force(4).GetRulerId(), 2001);
    CForceDataTmp working(0);
    working.SetRuler(2001);
    EXPECT_FALSE(working.IsValid());
    CForceDataTmp named(7);
    named.SetRuler(2001);
    EXPECT_TRUE(named.IsValid());
}

TEST_F(CForceTest, NameIsTheRulersFullName)
{
    CPersonData& ruler = *Root().GetPersonAt(10);
    ruler.SetPersonId(2001);
    ruler.SetStatus(2);
    ruler.SetShortNameA("Oda");
    ruler.SetShortNameB("Nobu");
    Root().BuildPersonIdTable();
    ASSERT_TRUE(ruler.IsValid());
    Force(4).SetRuler(2001);
    // No message texts are loaded here, so the force suffix is empty.
    EXPECT_EQ(std::string(Force(4).GetName()), std::string("OdaNobu") + GetMessageText(847));
    EXPECT_TRUE(Force(5).GetName().empty());
    EXPECT_EQ(GetPersonByIdWord(Force(4)), &ruler);
}

TEST_F(CForceTest, ColourLabelAndStockLimit)
{
    CPersonData& ruler = *Root().GetPersonAt(10);
    ruler.SetPersonId(2001);
    ruler.SetStatus(2);
    ruler.SetShortNameA("Oda");
    Root().BuildPersonIdTable();
    EXPECT_TRUE(Force(4).GetColourLabel().empty());
    Force(4).SetRuler(2001);
    const std::string label(Force(4).GetColourLabel());
    EXPECT_EQ(label.rfind("^08~", 0), 0u);
    EXPECT_NE(label.find("~\x81\xA1^00~1~Oda"), std::string::npos);
    // A force that is not valid and a special force get the base limit.
    EXPECT_EQ(Force(5).GetForceLimit(), kBaseForceLimit);
    Force(47).SetRuler(2001);
    EXPECT_EQ(Force(47).GetForceLimit(), kBaseForceLimit);
}

TEST_F(CForceTest, OfficerGroups)
{
    CForceData& force = Force(4);
    force.SetGroupPerson(5, 0, 10);
    force.SetGroupPerson(0, 7, 10);
    for (int g = 0; g < 5; ++g) EXPECT_EQ(force.CountGroupMembers(g), 0);
    force.SetGroupPerson(2, 0, 7000);
    EXPECT_EQ(force.GetGroupPerson(2, 0), 6000);
    force.SetGroupPerson(2, 0, 0);
    force.SetGroupPerson(2, 1, 6001); // stored as 6000
    force.SetGroupPerson(2, 2, 5);
    EXPECT_EQ(force.CountGroupMembers(2), 2);
    EXPECT_EQ(force.CountGroupMembers(5), 0);
}

TEST_F(CForceTest, AGroupWithIdsZeroBeyondRangeAndFiveCountsOneMember)
{
    // An id beyond 6000 can only come from an archive.
    CByteBuilder b;
    b.U16(0).Fill(0, 52).Fill(0, 5).U16(0).U16(1);
    b.U16(0).U16(6001).U16(5).Fill(0, 8).Fill(0, 14).U8(0);
    b.Fill(0, 29 * 4).Fill(0, 52).Fill(0, 62).U8(11).U8(0).U16(0).U16(0);
    const Bytes image = b.Take();
    ASSERT_EQ(image.size(), 328u);
    const auto result = Read(image, 26, true, [&](ArchiveStream& s) { EXPECT_TRUE(Force(4).SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(Force(4).CountGroupMembers(0), 1);
}

TEST_F(CForceTest, ExperienceLevelsAndProgress)
{
    ASSERT_TRUE(CreateExpData());
    CGorvExpData& exp = *GetExpData();
    exp.GetLevel(1)->Set(100, 5, 1);
    exp.GetLevel(2)->Set(300, 8, 2);
    exp.GetLevel(3)->Set(600, 12, 3);
    for (int n = 4; n <= 10; ++n) exp.GetLevel(n)->Set(1000u * static_cast<std::uint32_t>(n), 20, n);
    CForceData& force = Force(4);
    force.AddExperiencePoints(299);
    int nLevel = -1, nInLevel = -1, nSpan = -1;
    force.GetExperienceProgress(nLevel, nInLevel, nSpan);
    EXPECT_EQ(nLevel, 1);
    EXPECT_EQ(nInLevel, 199);
    EXPECT_EQ(nSpan, 200);
    EXPECT_EQ(force.GetLevelValue(), 1 + 30);
    force.SetGroupPoints(0, 3);
    force.SetGroupPoints(4, 4);
    EXPECT_EQ(force.GetFreeGroupCapacity(), 5 - 7);
    // At level 10 there is no next level: no progress.
    force.AddExperiencePoints(20000);
    force.GetExperienceProgress(nLevel, nInLevel, nSpan);
    EXPECT_EQ(nLevel, 10);
    EXPECT_EQ(nInLevel, 0);
    EXPECT_EQ(nSpan, 0);
    force.AddExperiencePoints(20000000);
    EXPECT_EQ(force.GetExperience(), 9999999u);
    force.AddExperiencePoints(-20000000);
    EXPECT_EQ(force.GetExperience(), 0u);
    DestroyExpData();
}

TEST_F(CForceTest, ResetKeepsTheColourUnlessFull)
{
    CForceData& force = Force(4);
    force.SetColourIndex(12);
    force.SetRuler(2001);
    force.SetPolicyTier(13);
    force.Reset(false);
    EXPECT_EQ(force.GetColourIndex(), 12);
    EXPECT_EQ(force.GetRulerWord(), 0);
    EXPECT_EQ(force.GetPolicyTier(), 11);
    force.Reset(true);
    EXPECT_EQ(force.GetColourIndex(), 60);
}

TEST_F(CForceTest, EliminationClearsBothSidesAndKeepsColourAndFixedValue)
{
    CForceData& force = Force(4);
    CForceData& other = Force(9);
    force.SetRuler(2001);
    force.SetColourIndex(12);
    force.SetRelation(9, 100);
    force.SetAlliance(9, 20);
    other.SetRelation(4, 110);
    other.SetAlliance(4, 20);
    other.SetRelation(5, 50);
    force.AddExperiencePoints(5000);
    force.SetTargetForce(1, 7);
    const Bytes fixed = CByteBuilder().U16(777).Take();
    Read(fixed, 26, false, [&](ArchiveStream& s) { force.SerializeFixed(s); });
    force.ClearForElimination();
    EXPECT_EQ(force.GetRelation(9), 0);
    EXPECT_EQ(force.GetAlliance(9), 0);
    EXPECT_EQ(other.GetRelation(4), 0);
    EXPECT_EQ(other.GetAlliance(4), 0);
    EXPECT_EQ(other.GetRelation(5), 50);
    EXPECT_EQ(force.GetRulerWord(), 0);
    EXPECT_EQ(force.GetExperience(), 0u);
    EXPECT_EQ(force.GetTargetForce(1), 0);
    EXPECT_EQ(force.GetPolicyTier(), 11);
    EXPECT_EQ(force.GetColourIndex(), 12);
    EXPECT_EQ(force.GetFixedValue(), 777);
}

// Both clears reach every stored state field but the colour index: a force
// read from an image with every byte set writes what a new force writes,
// with the colour it had.
TEST_F(CForceTest, ResetAndEliminationClearEveryStoredStateFieldButTheColour)
{
    const Bytes fresh = Write(26, false, [&](ArchiveStream& s) { EXPECT_TRUE(Force(5).SerializeState(s)); });
    constexpr std::size_t kColourAt = 2 + 52 + 1 + 1; // after the ruler, the relations, the rank and the kingdom
    constexpr std::uint8_t kSet = 3;
    const Bytes full(fresh.size(), kSet);
    Bytes expected = fresh;
    expected[kColourAt] = kSet;
    struct Case {
        const char* pszClear;
        void (*clear)(CForceData&);
    };
    const Case cases[] = {
        {"reset", [](CForceData& force) { force.Reset(false); }},
        {"elimination", [](CForceData& force) { force.ClearForElimination(); }},
    };
    for (const Case& c : cases) {
        CForceData& force = Force(4);
        Read(full, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(force.SerializeState(s)); });
        ASSERT_EQ(force.GetColourIndex(), kSet) << c.pszClear;
        c.clear(force);
        EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { EXPECT_TRUE(force.SerializeState(s)); }), expected)
            << c.pszClear;
    }
}

TEST_F(CForceTest, ValueDAndStrategistCounter)
{
    CForceData& force = Force(4);
    force.SetValueD(-200);
    EXPECT_EQ(force.GetValueD(), -128);
    force.SetValueD(300);
    EXPECT_EQ(force.GetValueD(), 127);
    force.SetStrategistCounter(9);
    force.SetStrategist(2005);
    EXPECT_EQ(force.GetStrategistCounter(), 0);
}

// --- Game log --------------------------------------------------------------

// The main game state's log display and the event scripts are reached
// through the application's hooks.
class CLogTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        InstallAppHooks();
        CWorldTest::SetUp();
        ASSERT_NE(m_state.Get(), nullptr);
    }
    void TearDown() override
    {
        m_state.Remove();
        CWorldTest::TearDown();
        RemoveAppHooks();
    }

    struct CRecordingState : CGameState {
        void AddLogEntry(const CLogData& entry) override { m_entries.push_back(entry.GetId()); }
        std::vector<int> m_entries;
    };

    CLogData* Add(std::string_view title = "T", int nKind = 1)
    {
        return AddGameLogRecord(nKind, 3, 100, false, 10, title, "body", 5, false, false, false);
    }

    testsupport::CStackedMainGameState<CRecordingState> m_state;
};

TEST_F(CLogTest, StoredLayoutIs195Bytes)
{
    CLogData& entry = *Root().GetLog(1);
    EXPECT_EQ(Write(26, true, [&](ArchiveStream& s) { EXPECT_TRUE(entry.SerializeState(s)); }),
              CByteBuilder().Fill(0, 61).U16(0).U8(0).U16(48400).U8(0).U8(255).U16(0).Fill(0, 121).U8(0).Fill(0, 3).Take());
}

TEST_F(CLogTest, RingWrapsAfter2000)
{
    World().SetLogRingPosition(2000);
    EXPECT_EQ(Add(), Root().GetLog(0));
    EXPECT_EQ(World().GetLogRingPosition(), 0);
    EXPECT_EQ(Add(), Root().GetLog(1));
    EXPECT_EQ(m_state->m_entries, (std::vector<int>{0, 1}));
}

TEST_F(CLogTest, The2002ndEntryOverwritesTheFirst)
{
    CLogData* const pFirst = Add("first");
    for (int n = 0; n < 2000; ++n) Add("x");
    EXPECT_EQ(pFirst->GetTitle(), "first");
    EXPECT_EQ(Add("again"), pFirst);
    EXPECT_EQ(pFirst->GetTitle(), "again");
}

TEST_F(CLogTest, ArgumentsAreClamped)
{
    CLogData* pEntry = AddGameLogRecord(9, 60, 50000, true, 70000, "t", "b", 0, true, false, true);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->GetKind(), 5);
    EXPECT_EQ(pEntry->GetDistrictId(), 51);
    EXPECT_EQ(pEntry->GetHexId(), 48399);
    EXPECT_EQ(pEntry->GetStamp(), 65535);
    EXPECT_EQ(pEntry->GetPersonId(), 1);
    EXPECT_EQ(pEntry->GetFlags(), 0x01 | 0x02 | 0x08 | 0x20);
    pEntry = AddGameLogRecord(-1, -1, -1, false, -5, "t", "b", 7000, false, false, false);
    EXPECT_EQ(pEntry->GetKind(), 0);
    EXPECT_EQ(pEntry->GetPersonId(), 6000);
    EXPECT_EQ(pEntry->GetStamp(), 0);
    EXPECT_EQ(pEntry->GetFlags(), 0x02);
}

TEST_F(CLogTest, ALongTitleIsCutWithoutSplittingACharacter)
{
    std::string title(59, 'a');
    title += "\x88\x9f"; // a double-byte character across bytes 60 and 61
    title += "zz";
    CLogData* const pEntry = Add(title);
    EXPECT_EQ(pEntry->GetTitle(), title.substr(0, 61));
    std::string split(60, 'a');
    split += "\x88\x9f";
    EXPECT_EQ(Add(split)->GetTitle(), std::string(60, 'a'));
}

TEST_F(CLogTest, AnEmptyTitleKeepsColourAndMarkAndDoesNotNotify)
{
    // District 3 of force 4, whose kingdom has a name.
    CDistrictData& district = *Root().GetDistrict(3);
    district.SetForceId(4);
    district.SetKind(1);
    district.SetHead(2001);
    ASSERT_TRUE(district.IsValid());
    Root().GetForce(4)->SetColourIndex(17);
    Root().GetForce(4)->SetKingdomId(8);
    Root().GetKingdom(8)->SetName("\x88\x9f" "BC");
    World().SetLogRingPosition(2000);
    CLogData* const pEntry = Add("titled");
    EXPECT_EQ(pEntry->GetColourIndex(), 17);
    EXPECT_EQ(pEntry->GetMark(), "\x88\x9f");

    Root().GetForce(4)->SetColourIndex(30);
    World().SetLogRingPosition(2000);
    m_state->m_entries.clear();
    EXPECT_EQ(Add(""), pEntry);
    EXPECT_EQ(World().GetLogRingPosition(), 0);
    EXPECT_EQ(pEntry->GetColourIndex(), 17);
    EXPECT_EQ(pEntry->GetMark(), "\x88\x9f");
    EXPECT_TRUE(m_state->m_entries.empty());
}

TEST_F(CLogTest, AnInvalidDistrictGivesColour60AndNoMark)
{
    CLogData* const pEntry = Add("t");
    EXPECT_EQ(pEntry->GetColourIndex(), 60);
    EXPECT_TRUE(pEntry->GetMark().empty());
}

TEST_F(CLogTest, WithoutTheMainGameStateTheEntryStaysWritten)
{
    m_state.Remove();
    EXPECT_EQ(Add("t"), nullptr);
    EXPECT_EQ(World().GetLogRingPosition(), 1);
    EXPECT_EQ(Root().GetLog(1)->GetTitle(), "t");
}

TEST_F(CLogTest, NothingMovesWhileAnEventScriptRuns)
{
    CreateEventCatalog();
    GetEventCatalog()->SetSuppressionFlag(true);
    EXPECT_EQ(Add("t"), nullptr);
    EXPECT_EQ(World().GetLogRingPosition(), 0);
    EXPECT_EQ(Root().GetLog(1)->GetKind(), CLogData::kEmptyKind);
    GetEventCatalog()->SetSuppressionFlag(false);
    EXPECT_EQ(Add("t"), Root().GetLog(1));
    DestroyEventCatalog();
}

// --- Proposals -------------------------------------------------------------

class CProposalTest : public worldtest::CWorldTest {};

TEST_F(CProposalTest, MatchesComparesTheNamedParameters)
{
    CProposalData& proposal = *Root().GetProposal(4);
    proposal.SetKind(5);
    proposal.SetParameter(2, 17);
    EXPECT_TRUE(proposal.Matches(5, 2, 17, 0, 123, 0, 456));
    EXPECT_FALSE(proposal.Matches(5, 2, 18, 0, 0, 0, 0));
    EXPECT_FALSE(proposal.Matches(6, 2, 17, 0, 0, 0, 0));
    // An index outside 1..5 names no parameter and never matches.
    EXPECT_FALSE(proposal.Matches(5, 6, 0, 0, 0, 0, 0));
    EXPECT_FALSE(proposal.Matches(5, -1, 0, 0, 0, 0, 0));
    proposal.SetParameter(3, -4);
    EXPECT_EQ(proposal.GetParameter(3), 0u);
    // A carried-out proposal still matches, but is no longer open.
    proposal.SetState(CProposalData::kStateCarriedOut);
    EXPECT_TRUE(FindMatchingProposal(5, 2, 17, 0, 0, 0, 0));
    EXPECT_FALSE(proposal.IsOpen());
    proposal.Clear();
    EXPECT_FALSE(FindMatchingProposal(5, 2, 17, 0, 0, 0, 0));
    // Record 0 takes part in the search: every free record has kind 0.
    EXPECT_TRUE(FindMatchingProposal(0, 0, 0, 0, 0, 0, 0));
}

TEST_F(CProposalTest, StoredInSavesOnly)
{
    CProposalData& proposal = *Root().GetProposal(4);
    proposal.SetKind(24);
    proposal.SetState(1);
    proposal.SetProposer(7000);
    proposal.SetParameter(5, 0x12345678);
    const Bytes save = CByteBuilder().U16(24).U8(1).U16(6000).U32(0).U32(0).U32(0).U32(0).U32(0x12345678).Take();
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { EXPECT_TRUE(proposal.SerializeState(s)); }), save);
    EXPECT_TRUE(Write(26, true, [&](ArchiveStream& s) { EXPECT_TRUE(proposal.SerializeState(s)); }).empty());
    CProposalData& other = *Root().GetProposal(5);
    other.SetKind(3);
    const auto result = Read(save, 26, true, [&](ArchiveStream& s) { other.SerializeState(s); });
    EXPECT_EQ(result.m_nLeft, save.size());
    EXPECT_EQ(other.GetKind(), 3);
}

TEST_F(CProposalTest, AKindBeyondTheHandlersIsClearedAtLoad)
{
    // Kind 24 is the last handler; 25 and the largest 16-bit kind come
    // only from a damaged save and read back as a free record.
    for (const int nKind : {24, 25, 0xFFFF}) {
        const Bytes save = CByteBuilder()
                               .U16(static_cast<std::uint16_t>(nKind))
                               .U8(1)
                               .U16(12)
                               .U32(200)
                               .U32(0)
                               .U32(7)
                               .U32(0)
                               .U32(0)
                               .Take();
        CProposalData& proposal = *Root().GetProposal(6);
        const auto result = Read(save, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(proposal.SerializeState(s)); });
        EXPECT_EQ(result.m_nLeft, 0u) << nKind;
        const bool bKept = nKind <= CProposalData::kMaxKind;
        EXPECT_EQ(proposal.GetKind(), bKept ? nKind : 0) << nKind;
        EXPECT_EQ(proposal.GetState(), bKept ? 1 : 0) << nKind;
        EXPECT_EQ(proposal.GetParameter(3), bKept ? 7u : 0u) << nKind;
    }
}

} // namespace
