// The generation run over stand-in handlers: who proposes, in which pass
// and in which order, with every draw of the global generator forced to 0;
// and the proposal texts, which come from the handlers.
//
// With all draws 0 the shuffles are fixed: swapping each element, from the
// first, with the first one rotates the list so that its last element comes
// first. The ability pick thus takes the lowest score of the kept ten, and
// the random pick the last candidate in district order.

#include "game/rules/proposals/ProposalFlow.h"

#include "game/services/messages/MessageParams.h"
#include "tests/game/rules/proposals/ProposalTestWorld.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace proposaltest;

// What the stand-in handlers saw and whom they refuse.
struct SHandlerLog {
    std::vector<std::pair<int, int>> m_tries; // (kind, person id)
    std::set<int> m_refused;                  // person ids
};

// A handler of a kind with a chosen category and group that proposes for
// anyone not refused, without drawing.
class CStandInHandler final : public CProposalHandler {
public:
    CStandInHandler(int nKind, int nCategory, int nGroup, SHandlerLog& log)
        : m_nKind(nKind), m_nCategory(nCategory), m_nGroup(nGroup), m_log(log)
    {
    }
    int GetKind() const override { return m_nKind; }
    int GetCategory() const override { return m_nCategory; }
    bool TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const override
    {
        m_log.m_tries.emplace_back(m_nKind, proposer.GetPersonId());
        if (m_log.m_refused.contains(proposer.GetPersonId())) return false;
        record.SetKind(m_nKind);
        record.SetState(CProposalData::kStateOpen);
        record.SetProposer(proposer.GetPersonId());
        record.SetParameter(1, nCost);
        return true;
    }
    void GetText(const CProposalData&, char* pszBuffer, int nLength) const override
    {
        std::snprintf(pszBuffer, static_cast<std::size_t>(nLength), "kind %d", m_nKind);
    }
    void Execute(const CProposalData&, CPersonData*, CProposalResults*) const override {}
    int GetCost() const override { return 0; }
    int GetCostValueIndex() const override { return 1; }
    bool IsInGroup(int nGroup) const override { return nGroup == m_nGroup; }
    int GetTargetHex(const CProposalData&) const override { return kProposalNoHex; }

private:
    int m_nKind;
    int m_nCategory;
    int m_nGroup;
    SHandlerLog& m_log;
};

// Kinds 1..3 are domestic officers' kinds (category 1), 4 the recruiting
// (2) and 5 the training officer's (3); kinds 6, 7 and 8 are the original
// kinds, in groups 0, 1 and 2. The rest have a category no person has, so
// that few handlers draw.
constexpr int kUnusedCategory = 9;

class CProposalGenerationTest : public CProposalWorldTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CProposalWorldTest::SetUp());
        m_table[0] = &GetProposalHandler(0);
        for (int nKind = 1; nKind < CProposalHandler::kKindCount; ++nKind) {
            const int nCategory = nKind <= 3 ? 1 : nKind == 4 ? 2 : nKind == 5 ? 3 : nKind <= 8 ? 0 : kUnusedCategory;
            const int nGroup = nKind >= 6 && nKind <= 8 ? nKind - 6 : -1;
            m_handlers.push_back(std::make_unique<CStandInHandler>(nKind, nCategory, nGroup, m_log));
            m_table[static_cast<std::size_t>(nKind)] = m_handlers.back().get();
        }
        SetProposalHandlerTableForTests(&m_table);
        for (int i = 0; i < kMaxForcedRandomResults; ++i) QueueForcedRandomResult(0);
    }
    void TearDown() override
    {
        SetProposalHandlerTableForTests(nullptr);
        CProposalWorldTest::TearDown();
    }

    void Generate()
    {
        CProposalFunc func;
        func.GenerateProposals();
        // Every draw of the run was forced.
        EXPECT_GT(CountForcedRandomResults(), 0);
    }
    // The proposers of records 1..30 with a kind, in record order.
    std::vector<int> Proposers() const
    {
        std::vector<int> ids;
        for (int nId = 1; nId <= 30; ++nId) {
            if (Record(nId).GetKind() != 0) ids.push_back(Record(nId).GetProposer());
        }
        return ids;
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (int nId = 1; nId <= 30; ++nId) {
            if (Record(nId).GetKind() != 0) kinds.push_back(Record(nId).GetKind());
        }
        return kinds;
    }

    SHandlerLog m_log;
    std::vector<std::unique_ptr<CStandInHandler>> m_handlers;
    ProposalHandlerTable m_table{};
};

TEST_F(CProposalGenerationTest, TheAbilityPassFollowsTheAbilityOrderAndRetriesARefusedPick)
{
    // Eight officers 110..117 without the talent, every ability 50 but one
    // low ability each: the pick of ability a is the officer lowest in it.
    constexpr int kLowAbility[][2] = {{113, 4}, {116, 0}, {110, 3}, {115, 1}, {112, 2}, {111, 4}};
    struct Case {
        std::set<int> m_refused;
        std::vector<int> m_proposers;
    };
    const Case cases[] = {
        // Abilities 4, 0, 3, 1, 2, then the last remaining in district
        // order; 111's low ability 4 is never asked again.
        {{}, {113, 116, 110, 115, 112, 117}},
        // 113 refuses: he leaves, and ability 4 picks again (111).
        {{113}, {111, 116, 110, 115, 112, 117}},
    };
    for (int i = 0; i < 8; ++i) Officer(20 + i, 110 + i);
    for (const auto& [nPerson, nAbility] : kLowAbility) {
        Root().FindPerson(nPerson)->SetAbility(nAbility, nPerson == 111 ? 20 : 10);
    }
    for (const Case& c : cases) {
        ClearAllProposals();
        m_log = {};
        m_log.m_refused = c.m_refused;
        ClearForcedRandomResults();
        for (int i = 0; i < kMaxForcedRandomResults; ++i) QueueForcedRandomResult(0);
        Generate();
        EXPECT_EQ(Proposers(), c.m_proposers);
        // Only original kinds, and no officer proposals: nobody holds a
        // post.
        for (const int nKind : Kinds()) EXPECT_TRUE(nKind >= 6 && nKind <= 8) << nKind;
    }
}

TEST_F(CProposalGenerationTest, TheTalentedProposeFirstByTalentUpToTheQuota)
{
    // Seven officers with the talent of proposing (values 1..7 by
    // personality) and one without: the quota of six takes the six best.
    for (int i = 0; i < 7; ++i) m_world.Personality(60 + i, 50, i + 1);
    const int kTalentOf[] = {3, 7, 1, 5, 2, 6, 4}; // officers 110..116
    for (int i = 0; i < 7; ++i) Officer(20 + i, 110 + i).SetPersonality(0, 59 + kTalentOf[i]);
    Officer(27, 117);
    Generate();
    EXPECT_EQ(Proposers(), (std::vector<int>{111, 115, 113, 116, 110, 114}));

    // The best refuses: the talent pass takes him off the candidates
    // anyway, and the ability pass (ability 4) fills the sixth proposal
    // from 112, the least talented, and 117 without the talent. 112's
    // personality adds 10 to his score (60 against 117's 55), so the lowest
    // score, the pick with all draws 0, is 117's.
    Root().FindPerson(117)->SetAbility(4, 55);
    ClearAllProposals();
    m_log = {};
    m_log.m_refused = {111};
    ClearForcedRandomResults();
    for (int i = 0; i < kMaxForcedRandomResults; ++i) QueueForcedRandomResult(0);
    Generate();
    EXPECT_EQ(Proposers(), (std::vector<int>{115, 113, 116, 110, 114, 117}));
    int nTriesOf111 = 0;
    for (const auto& [nKind, nPerson] : m_log.m_tries) nTriesOf111 += nPerson == 111 ? 1 : 0;
    EXPECT_EQ(nTriesOf111, 3) << "one original proposal tried, each of the three original kinds once";
}

TEST_F(CProposalGenerationTest, APostHolderWhoMadeAnOriginalProposalMakesNoOfficerProposal)
{
    // Two domestic officers with room: 110's area is less secure, so he is
    // reserved for an officer proposal; 111 makes an original proposal and
    // leaves the post holders.
    Governor(20, 110, kArea);
    Governor(21, 111, kFarArea);
    Area(kArea).SetPublicOrder(40);
    Area(kFarArea).SetPublicOrder(60);
    Generate();
    EXPECT_EQ(Proposers(), (std::vector<int>{111, 110}));
    const std::vector<int> kinds = Kinds();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_TRUE(kinds[0] >= 6 && kinds[0] <= 8) << kinds[0];
    EXPECT_TRUE(kinds[1] >= 1 && kinds[1] <= 3) << kinds[1];
    for (const auto& [nKind, nPerson] : m_log.m_tries) {
        if (nPerson == 110) {
            EXPECT_LE(nKind, 3) << "the reserved officer makes no original proposal";
        }
    }
}

TEST_F(CProposalGenerationTest, KindsWithThreePendingProposalsAreNotOffered)
{
    Officer(20, 110);
    // Each original kind (6, 7, 8) three times pending: nothing is offered
    // and no handler is asked; a fourth record of a kind carried out does
    // not count.
    for (int nId = 1; nId <= 9; ++nId) Pending(nId, 6 + (nId - 1) / 3, 200, nId);
    Pending(10, 7, 200, 10).SetState(CProposalData::kStateCarriedOut);
    CProposalFunc func;
    EXPECT_FALSE(func.MakeOriginalProposal(*Root().FindPerson(110)));
    EXPECT_TRUE(m_log.m_tries.empty());
    // One of kind 7 carried out: kind 7 alone is offered again.
    Record(4).SetState(CProposalData::kStateCarriedOut);
    EXPECT_TRUE(func.MakeOriginalProposal(*Root().FindPerson(110)));
    ASSERT_EQ(m_log.m_tries.size(), 1u);
    EXPECT_EQ(m_log.m_tries[0], std::make_pair(7, 110));
    EXPECT_EQ(Record(11).GetKind(), 7);
}

TEST_F(CProposalGenerationTest, OfficerProposalsStopAtTwelveAndWhenTheRecordsRunOut)
{
    // Eighteen domestic officers of eighteen areas: one reserved, five
    // original proposals from the other seventeen, then twelve of the
    // thirteen post holders left make an officer proposal.
    for (int i = 0; i < 18; ++i) {
        m_world.Area(30 + i, kCity, HexIdAt(40 + i, 70));
        Governor(20 + i, 110 + i, 30 + i);
    }
    Generate();
    const std::vector<int> kinds = Kinds();
    ASSERT_EQ(kinds.size(), 5u + 12u);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i] >= 6, i < 5) << "record " << i + 1 << " kind " << kinds[i];
    }
    // Twenty-six records carried out: the next run fills the four free
    // ones and stops.
    for (int nId = 1; nId <= 26; ++nId) {
        if (Record(nId).GetKind() == 0) Pending(nId, 8, 200, nId);
        Record(nId).SetState(CProposalData::kStateCarriedOut);
    }
    ClearForcedRandomResults();
    for (int i = 0; i < kMaxForcedRandomResults; ++i) QueueForcedRandomResult(0);
    Generate();
    EXPECT_EQ(CountPendingProposals(0), 4);
    EXPECT_EQ(FindFreeProposal(), nullptr);
}

TEST_F(CProposalGenerationTest, TextsOfOriginalAndOfficerProposals)
{
    Officer(20, 110);
    ClearMessageParams();
    const std::int32_t nCleared = worldbuild::SMessageParamsSnapshot::Take().m_numbers[0];
    SetMessageParamNumber(5, 0);
    struct Case {
        int m_nKind;
        const char* m_pszText;        // GetProposalText
        const char* m_pszDescription; // GetProposalDescription
    };
    // An officer proposal's text is game message 20222 (empty without the
    // message tables) about the proposer and the ruler; an original one's
    // is the handler's. The description is always the handler's.
    const Case cases[] = {{6, "kind 6", "kind 6"}, {1, "", "kind 1"}, {5, "", "kind 5"}};
    for (const Case& c : cases) {
        CProposalData& record = Pending(1, c.m_nKind, 110, 0);
        char szText[32] = "old";
        GetProposalText(record, szText, sizeof(szText));
        EXPECT_EQ(std::string(szText), c.m_pszText) << c.m_nKind;
        char szDescription[32] = "old";
        GetProposalDescription(&record, szDescription, sizeof(szDescription));
        EXPECT_EQ(std::string(szDescription), c.m_pszDescription) << c.m_nKind;
    }
    const worldbuild::SMessageParamsSnapshot params = worldbuild::SMessageParamsSnapshot::Take();
    EXPECT_EQ(params.m_persons[0], 110);
    EXPECT_EQ(params.m_persons[1], kRuler);
    EXPECT_EQ(params.m_numbers[0], nCleared) << "the parameters are cleared first";
    // The text is cut to the buffer.
    char szShort[4] = "old";
    GetProposalText(Pending(1, 6, 110, 0), szShort, sizeof(szShort));
    EXPECT_STREQ(szShort, "kin");
}

} // namespace
