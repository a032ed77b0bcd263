#include "game/data/records/FootholdData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/PersonData.h"
#include "game/events/EventInterpreter.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/EventTextRecorder.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eventwrite;

namespace {

// A view that writes each operation as one line: its name and its numbers,
// persons by id (0 for none).
class CLineView final : public IEventView {
public:
    void BlackOut(std::int32_t nMs) override { Add("BlackOut", {nMs}); }
    void BlackIn(std::int32_t nMs) override { Add("BlackIn", {nMs}); }
    void MoveCameraToHex(std::int32_t nHexId, std::int32_t nMs) override { Add("MoveCameraToHex", {nHexId, nMs}); }
    void SetBackground(std::int32_t nKind, std::int32_t nImage) override { Add("SetBackground", {nKind, nImage}); }
    void ShowEventStill(std::int32_t n) override { Add("ShowEventStill", {n}); }
    void ShowEventSmallStill(std::int32_t n) override { Add("ShowEventSmallStill", {n}); }
    void ShowItemStill(std::int32_t n) override { Add("ShowItemStill", {n}); }
    void ShowTutorialStill(std::int32_t n) override { Add("ShowTutorialStill", {n}); }
    void HideStill(EEventStill eStill) override { Add("HideStill", {static_cast<std::int32_t>(eStill)}); }
    void ResetStandingPositions() override { Add("ResetStandingPositions", {}); }
    void SetStandingPerson(std::int32_t nPosition, const CPersonData* pPerson, const char*) override
    {
        Add("SetStandingPerson", {nPosition, Id(pPerson)});
    }
    void DarkenPortraits() override { Add("DarkenPortraits", {}); }
    void SetPortraits(const CPersonData* pP, const CPersonData* pQ) override
    {
        Add("SetPortraits", {Id(pP), Id(pQ)});
    }
    void SetPortraits3(const CPersonData* pP, const CPersonData* pQ, const CPersonData* pR) override
    {
        Add("SetPortraits3", {Id(pP), Id(pQ), Id(pR)});
    }
    void HidePersons(std::int32_t nValue, const std::vector<const CPersonData*>& persons) override
    {
        std::vector<std::int32_t> values{nValue};
        for (const CPersonData* pPerson : persons) values.push_back(Id(pPerson));
        Add("HidePersons", values);
    }
    void SetMessageWindowVisible(bool bVisible) override { Add("SetMessageWindowVisible", {bVisible ? 1 : 0}); }
    void ShowNarration(std::int32_t nMessageId) override { Add("ShowNarration", {nMessageId}); }
    void ShowPersonSpeech(const CPersonData* pPerson, std::int32_t nMessageId) override
    {
        Add("ShowPersonSpeech", {Id(pPerson), nMessageId});
    }
    void ShowPersonMessageById(const CPersonData* pPerson, std::int32_t nMessageId, const CPersonData* pSecond,
                               std::int32_t nNameMessageId) override
    {
        Add("ShowPersonMessageById", {Id(pPerson), nMessageId, Id(pSecond), nNameMessageId});
    }
    void PushTimeWait(std::int32_t nMs) override { Add("PushTimeWait", {nMs}); }
    void PushInputWait() override { Add("PushInputWait", {}); }

    std::vector<std::string> m_lines;

private:
    static std::int32_t Id(const CPersonData* pPerson) { return pPerson ? pPerson->GetPersonId() : 0; }
    void Add(const char* pszName, const std::vector<std::int32_t>& values)
    {
        std::string line = pszName;
        for (const std::int32_t n : values) line += " " + std::to_string(n);
        m_lines.push_back(line);
    }
};

class EventPresentationActionsTest : public worldbuild::CWorldBuilderTest {
protected:
    // Runs the instructions as an action block on a working state drawing
    // on the view (or on none); every action answers 1.
    void Run(const std::vector<SInstruction>& program, IEventView* pView)
    {
        const std::vector<std::uint8_t> bytes = InstructionBytes(program);
        m_work.Init();
        m_work.m_pView = pView;
        std::vector<std::int32_t> results;
        RunEventInstructions(bytes.data(), bytes.data() + bytes.size(), m_work,
                             [&results](std::int32_t, std::int32_t nResult, std::int32_t) {
                                 results.push_back(nResult);
                             });
        EXPECT_EQ(results, std::vector<std::int32_t>(program.size(), 1));
    }

    CEventWorkState m_work;
    worldbuild::CRecordingEventTexts m_texts;
    worldbuild::CRecordingEventPresentation m_presentation;
};

TEST_F(EventPresentationActionsTest, EachActionDrawsOnTheView)
{
    const int nCityHex = worldbuild::HexIdAt(10, 12);
    m_world.City(1, 3, nCityHex);
    m_world.ForceArmyUnit(1, 3, worldbuild::HexIdAt(20, 20), 1); // its leader's home is city 1
    const int nP = worldbuild::kLeaderIdBase + 1;
    m_world.Person(130, 130, 2, 3);
    const int nQ = 130;
    Root().FindPerson(m_world.Force(3).RulerId())->SetHomeFoothold(worldbuild::kHomeCity, 1);

    struct Case {
        SInstruction m_instruction;
        std::vector<std::string> m_lines;
    };
    const Case cases[] = {
        {Op(110, {-1}), {"BlackOut -1"}},
        {Op(111, {250}), {"BlackIn 250"}},
        {Op(82, {1, 700}), {"MoveCameraToHex " + std::to_string(nCityHex) + " 700", "BlackOut -1", "PushTimeWait 1000"}},
        {Op(83, {m_world.Force(3).RulerId(), 200}), {"MoveCameraToHex " + std::to_string(nCityHex) + " 200", "BlackOut -1", "PushTimeWait 1000"}},
        // A force is named by its ruler; no ruler, no hex.
        {Op(83, {nQ, 200}), {"MoveCameraToHex 48400 200", "BlackOut -1", "PushTimeWait 1000"}},
        {Op(84, {nP, -1}), {"MoveCameraToHex " + std::to_string(nCityHex) + " -1", "BlackOut -1", "PushTimeWait 1000"}},
        {Op(85, {12}), {"SetBackground 6 12", "BlackIn -1"}},
        {Op(86, {4}), {"SetBackground 5 4"}},
        {Op(87, {9, 77}), {"ShowEventStill 9"}},
        {Op(87, {0}), {"HideStill 0"}},
        {Op(88, {3}), {"ShowEventSmallStill 3"}},
        {Op(88, {0}), {"HideStill 1"}},
        {Op(253, {0}), {"HideStill 3"}},
        {Op(253, {8}), {"ShowTutorialStill 8"}},
        {Op(105), {"ResetStandingPositions"}},
        {Op(106, {nP, nQ}),
         {"SetStandingPerson 1 0", "SetStandingPerson 0 0", "SetStandingPerson 2 0", "DarkenPortraits",
          "SetPortraits " + std::to_string(nP) + " " + std::to_string(nQ),
          "SetStandingPerson 3 " + std::to_string(nP), "SetStandingPerson 4 " + std::to_string(nQ)}},
        {Op(107, {nP, 0, nQ}),
         {"SetStandingPerson 3 0", "SetStandingPerson 4 0", "DarkenPortraits",
          "SetPortraits3 " + std::to_string(nP) + " 0 " + std::to_string(nQ),
          "SetStandingPerson 1 " + std::to_string(nP), "SetStandingPerson 0 0",
          "SetStandingPerson 2 " + std::to_string(nQ)}},
        // Zero codes and persons that do not exist are left out of the list.
        {Op(108, {5, 0, nQ, 4999, nP}), {"HidePersons 5 " + std::to_string(nQ) + " " + std::to_string(nP)}},
        {Op(108, {2}), {"HidePersons 2"}},
        {Op(94, {7, 31000}), {"SetMessageWindowVisible 0", "ShowNarration 31000"}},
        {Op(95, {nP, 31001}), {"SetMessageWindowVisible 0", "ShowPersonSpeech " + std::to_string(nP) + " 31001"}},
        {Op(96, {nQ, 31002}), {"ShowPersonMessageById " + std::to_string(nQ) + " 31002 0 -1"}},
        {Op(96, {4999, 31002}), {}}, // no such person: nothing is shown
        {Op(97, {nQ, 31003, 0, 1500}), {"ShowPersonMessageById " + std::to_string(nQ) + " 31003 0 1500"}},
        {Op(249), {"SetMessageWindowVisible 0"}},
        {Op(241), {"PushInputWait"}},
    };
    for (const Case& c : cases) {
        CLineView view;
        Run({c.m_instruction}, &view);
        EXPECT_EQ(view.m_lines, c.m_lines) << "opcode " << c.m_instruction.m_nOpcode;
    }

    // Without a view the actions draw nothing and still answer 1.
    Run({Op(110, {-1}), Op(106, {nP, nQ}), Op(94, {0, 31000})}, nullptr);
}

TEST_F(EventPresentationActionsTest, ItemStillShowsAValidItemsPicture)
{
    m_world.Person(130, 130, 4, 3);
    ASSERT_TRUE(CItemData::SetHolder(Root().GetItem(3), 130, 0, CItemData::kHeldByPerson, false));
    struct Case {
        std::int32_t m_nItem;
        std::vector<std::string> m_lines;
    };
    const Case cases[] = {
        {3, {"ShowItemStill " + std::to_string(Root().GetItem(3)->GetPictureId())}},
        {4, {}}, // held by nobody: not a valid item
        {0, {"HideStill 2"}},
        {201, {"HideStill 2"}},
        {-1, {"HideStill 2"}},
    };
    for (const Case& c : cases) {
        CLineView view;
        Run({Op(89, {c.m_nItem, 5})}, &view);
        EXPECT_EQ(view.m_lines, c.m_lines) << c.m_nItem;
    }
}

TEST_F(EventPresentationActionsTest, SpeechSetsMessagePersonsOneToThree)
{
    m_world.Person(130, 130, 2, 3);
    m_world.Person(131, 131, 2, 3);
    m_world.Person(132, 132, 2, 3);
    CLineView view;
    // A3..A5 of speech, then A4..A6 of a message with a name (which the
    // second sets over the first).
    Run({Op(95, {130, 31001, 0, 132, 131, 130})}, &view);
    Run({Op(97, {130, 31003, 0, 1500, 130, 131, 132})}, &view);
    // The view of the tests formats nothing; the message persons are read
    // through the texts recorder's view of the parameters.
    ASSERT_EQ(m_texts.Calls().size(), 0u);
    (void)GetEventTexts().GetGameMessage(1);
    ASSERT_EQ(m_texts.Calls().size(), 1u);
    EXPECT_EQ(m_texts.Calls()[0].m_persons[1], 130);
    EXPECT_EQ(m_texts.Calls()[0].m_persons[2], 131);
    EXPECT_EQ(m_texts.Calls()[0].m_persons[3], 132);
}

TEST_F(EventPresentationActionsTest, ShowEffectUsesTheTableAndTheThreeSlots)
{
    // Effect 13 is beyond the table; the fourth effect finds no free slot;
    // 0 stops the three, and a slot is free again.
    Run({Op(109, {1}), Op(109, {8}), Op(109, {12}), Op(109, {13}), Op(109, {2}), Op(109, {0}), Op(109, {2})},
        nullptr);
    EXPECT_EQ(m_presentation.m_started,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{135, 2}, {142, 1}, {146, 2}, {136, 2}}));
    EXPECT_EQ(m_presentation.m_stopped, (std::vector<EventEffectHandle>{1, 2, 3}));
}

TEST_F(EventPresentationActionsTest, MusicAndSoundEffects)
{
    struct Case {
        std::int32_t m_n;
        std::int32_t m_nSoundId;
    };
    // Sounds 1..88 are ids 56..143, 89..92 are 20..23; above, -1 plays nothing.
    const Case cases[] = {{1, 56}, {88, 143}, {89, 20}, {92, 23}, {93, -1}, {1000, -1}};
    std::vector<SInstruction> program;
    std::vector<std::int32_t> expected;
    for (const Case& c : cases) {
        program.push_back(Op(92, {c.m_n}));
        expected.push_back(c.m_nSoundId);
    }
    program.push_back(Op(92, {0}));
    program.push_back(Op(92, {-5}));
    program.push_back(Op(91, {14}));
    Run(program, nullptr);
    EXPECT_EQ(m_presentation.m_soundEffects, expected);
    EXPECT_EQ(m_presentation.m_nSoundStops, 2) << "below 1 stops the playing sound effects";
    EXPECT_EQ(m_presentation.m_music, (std::vector<std::int32_t>{14}));
}

} // namespace
