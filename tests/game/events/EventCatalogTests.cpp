#include "game/data/world/GorvData.h"
#include "game/events/EventCatalog.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/GameSystemData.h"
#include "tests/support/EventCatalogTest.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/EventTextRecorder.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

using namespace eventwrite;

namespace {

// A world, the catalogue, and the recorders of the texts and the map.
class EventCatalogTest : public worldbuild::CEventCatalogTest {
protected:
    // An entry of the event, as collected.
    static EventCatalogEntry EntryOf(std::int32_t nEventId)
    {
        EventCatalogEntry entry;
        entry.m_pRecord = GetEventCatalog()->GetEventRecord(nEventId);
        return entry;
    }
    static std::vector<std::int32_t> Ids(const std::vector<EventCatalogEntry>& entries)
    {
        std::vector<std::int32_t> ids;
        for (const EventCatalogEntry& entry : entries) ids.push_back(entry.GetEventId());
        return ids;
    }
    static std::vector<std::string> Lines(const EventTriggerInfoArray& info)
    {
        std::vector<std::string> lines;
        for (std::int32_t n = 0; n < info.GetLineCount(); ++n) lines.emplace_back(info.GetLineText(n));
        return lines;
    }

    worldbuild::CRecordingEventTexts m_texts;
    worldbuild::CRecordingEventPresentation m_presentation;
};

TEST_F(EventCatalogTest, FilterGroups)
{
    CEventScriptWriter script;
    script.Event(1).Category(0).Kind(0).Flag(0);
    script.Event(2).Category(1).Kind(2).Flag(1);
    script.Event(3).Category(3).Kind(1).Flag(0);
    script.Event(4).Category(1).Kind(0).Flag(7);
    ASSERT_NO_FATAL_FAILURE(Load(script));
    m_world.World().SetFlagBitA(3, true); // event 3 has occurred

    std::vector<EventCatalogEntry> out;
    CollectEventsByCategoryFlags(out, nullptr);
    EXPECT_EQ(Ids(out), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(out[2].m_nState, kEventStateOccurred);
    EXPECT_EQ(out[1].m_nState, kEventStatePending);

    struct Case {
        const char* m_pszWhat;
        std::vector<std::size_t> m_flags;
        std::vector<std::int32_t> m_ids;
    };
    const Case cases[] = {
        {"no flag set", {}, {1, 2, 3, 4}},
        {"state flag 4 alone: the pending entries of every category", {4}, {1, 2, 4}},
        {"flag 11 alone: record flag 0", {11}, {1, 3}},
        {"flag 12 alone: record flag set", {12}, {2, 4}},
        {"category 1", {1}, {2, 4}},
        {"category 1 and kind 0", {1, 8}, {4}},
        {"kinds 1 and 2", {9, 10}, {2, 3}},
        {"state 1 and category 3", {5, 3}, {3}},
        {"state 2 alone", {6}, {}},
    };
    for (const Case& c : cases) {
        EventFilterFlags filter{};
        for (const std::size_t n : c.m_flags) filter[n] = 1;
        CollectEventsByCategoryFlags(out, &filter);
        EXPECT_EQ(Ids(out), c.m_ids) << c.m_pszWhat;
    }
    EXPECT_FALSE(PassesEventFilter(EventCatalogEntry{}, EventFilterFlags{})) << "an entry without a record";
}

TEST_F(EventCatalogTest, SortKeys)
{
    const auto Entry = [](const std::uint8_t* pRecord, std::uint32_t nTotal, std::uint32_t nCount) {
        EventCatalogEntry entry;
        entry.m_pRecord = pRecord;
        entry.m_nProgressTotal = nTotal;
        entry.m_nProgressCount = nCount;
        return entry;
    };
    CEventScriptWriter script;
    for (const std::int32_t nId : {10, 11, 12, 13}) script.Event(nId);
    ASSERT_NO_FATAL_FAILURE(Load(script));
    const EventCatalog& catalog = *GetEventCatalog();
    // 13: total 0 (ratio 0); 11: ratio 0 of 4; 10: ratio 500; 12: ratio 250.
    std::vector<EventCatalogEntry> entries = {
        Entry(catalog.GetEventRecord(13), 0, 0), Entry(catalog.GetEventRecord(10), 4, 2),
        Entry(catalog.GetEventRecord(12), 4, 1), Entry(catalog.GetEventRecord(11), 4, 0)};
    SortEventEntries(entries, 0, true);
    EXPECT_EQ(Ids(entries), (std::vector<std::int32_t>{10, 11, 12, 13}));
    SortEventEntries(entries, 0, false);
    EXPECT_EQ(Ids(entries), (std::vector<std::int32_t>{13, 12, 11, 10}));
    SortEventEntries(entries, 1, true);
    EXPECT_EQ(Ids(entries), (std::vector<std::int32_t>{11, 13, 12, 10}))
        << "zero total reads ratio 0; ties by id";
    SortEventEntries(entries, 1, false);
    EXPECT_EQ(Ids(entries), (std::vector<std::int32_t>{10, 12, 11, 13}));
    // The second event flag puts an entry first (ascending) or last.
    m_world.World().SetEventFlag(10, true);
    SortEventEntries(entries, 1, true);
    EXPECT_EQ(Ids(entries), (std::vector<std::int32_t>{10, 11, 13, 12}));
    SortEventEntries(entries, 1, false);
    EXPECT_EQ(Ids(entries), (std::vector<std::int32_t>{12, 11, 13, 10}));
    SortEventEntries(entries, 2, true);
    EXPECT_EQ(Ids(entries), (std::vector<std::int32_t>{12, 11, 13, 10})) << "another key leaves the order";
}

TEST_F(EventCatalogTest, EntriesCarryMetConditionsAndProgress)
{
    CEventScriptWriter script;
    script.Event(5).Conditions({True(), False(), Or(), False(), True(), EndOr()});
    ASSERT_NO_FATAL_FAILURE(Load(script));
    std::vector<EventCatalogEntry> out;
    CollectEventsByCategoryFlags(out, nullptr);
    ASSERT_EQ(out.size(), 1u);
    // Met: 0, 4 and the Or at 2; the top level reports 0, 1 and 2.
    EXPECT_EQ(out[0].m_nMetConditions, 0b10101u);
    EXPECT_EQ(out[0].m_nProgressTotal, 3u);
    EXPECT_EQ(out[0].m_nProgressCount, 2u);
    EXPECT_EQ(out[0].GetProgressRatio(), 666u);
}

TEST_F(EventCatalogTest, TriggerInfoIndentsBlocksAndLeavesClosersOut)
{
    CEventScriptWriter script;
    script.Event(7).Conditions({If(), Or(), False(), EndOr(), Then(), And(), EndAnd(), EndIf()});
    ASSERT_NO_FATAL_FAILURE(Load(script));
    EventCatalogEntry entry = EntryOf(7);
    entry.m_nMetConditions = 0b100010;
    // The condition the scripts no longer use tells itself by a fixed text.
    char szNever[kEventDescriptionBytes] = {};
    GRVEvent::GetEventHandler(kFalseOpcode)->Describe(szNever, GRVEvent::CEventFuncDesc{});
    ASSERT_NE(std::string(szNever), "");
    EventTriggerInfoArray info;
    EXPECT_EQ(info.Build(entry), 5);
    EXPECT_EQ(Lines(info), (std::vector<std::string>{"<G31948>", "  <G31951>", "    " + std::string(szNever),
                                                     "  <G31949>", "    <G31952>"}));
    EXPECT_EQ(info.GetLineOrigin(0), std::make_pair(0, 0));
    EXPECT_EQ(info.GetLineOrigin(1), std::make_pair(1, 0));
    EXPECT_EQ(info.GetLineOrigin(2), std::make_pair(2, 0));
    EXPECT_EQ(info.GetLineOrigin(3), std::make_pair(4, 0));
    EXPECT_EQ(info.GetLineOrigin(4), std::make_pair(5, 0));
    EXPECT_EQ(info.GetLineOrigin(5), std::make_pair(-1, -1));
    EXPECT_EQ(info.GetInstructionCount(), 8);
    EXPECT_EQ(info.GetInstructionFlag(1), 1);
    EXPECT_EQ(info.GetInstructionFlag(5), 1);
    EXPECT_EQ(info.GetInstructionFlag(0), 0);
    EXPECT_EQ(info.GetInstructionFlag(8), 0);
    EXPECT_STREQ(info.GetLineText(5), "");
    EXPECT_STREQ(info.GetLineText(-1), "");
}

TEST_F(EventCatalogTest, TriggerInfoSplitsDescriptionsIntoLines)
{
    CEventScriptWriter script;
    script.Event(7).Conditions({Op(kOpThen), WithMode(Op(kOpElse), 1), Op(kOpOr), Op(300)});
    ASSERT_NO_FATAL_FAILURE(Load(script));
    struct Case {
        const char* m_pszWhat;
        std::string m_text;
        std::vector<std::string> m_lines;
    };
    const Case cases[] = {
        {"two lines", "one\ntwo", {"one", "two"}},
        {"a trailing line feed makes no empty line", "one\n", {"one"}},
        // 0x82 leads a double-byte character; the line feed after it is its
        // second byte and does not cut.
        {"a line feed inside a double-byte character", "a\x82\nb\nc", {"a\x82\nb", "c"}},
        {"a line feed at the start stays on the next line", "\nab", {"\nab"}},
        {"a second line feed stays on the next line", "a\n\nb", {"a", "\nb"}},
    };
    for (const Case& c : cases) {
        m_texts.SetText('G', kMessageDescribeThen, c.m_text);
        EventCatalogEntry entry = EntryOf(7);
        entry.m_nMetConditions = ~std::uint64_t{0};
        EventTriggerInfoArray info;
        info.Build(entry);
        std::vector<std::string> lines = Lines(info);
        ASSERT_GE(lines.size(), 1u) << c.m_pszWhat;
        // The Then's lines, then the Or's line, indented under the Then (the
        // Else is of mode 1 while setting 37 is off: no line, met flag 0,
        // but it counts).
        EXPECT_EQ(lines.back(), "  <G31951>") << c.m_pszWhat;
        EXPECT_EQ(info.GetLineOrigin(info.GetLineCount() - 1), std::make_pair(2, 0)) << c.m_pszWhat;
        lines.pop_back();
        EXPECT_EQ(lines, c.m_lines) << c.m_pszWhat;
        for (std::int32_t n = 0; n + 1 < info.GetLineCount(); ++n)
            EXPECT_EQ(info.GetLineOrigin(n), std::make_pair(0, n)) << c.m_pszWhat;
        EXPECT_EQ(info.GetInstructionFlag(0), 1);
        EXPECT_EQ(info.GetInstructionFlag(1), 0) << "a skipped instruction keeps met flag 0";
        EXPECT_EQ(info.GetInstructionFlag(2), 1);
        EXPECT_EQ(info.GetInstructionCount(), 4) << "the skipped instruction and opcode 300 count";
    }
}

// The game writes past its arrays for long scripts; the builder stops.
TEST_F(EventCatalogTest, TriggerInfoKeepsWithinItsArrays)
{
    std::vector<SInstruction> conditions(70, Op(kOpThen));
    CEventScriptWriter script;
    script.Event(7).Conditions(conditions);
    ASSERT_NO_FATAL_FAILURE(Load(script));

    // 70 instructions of 10 lines each: 512 lines kept.
    std::string tenLines;
    for (int n = 0; n < 10; ++n) tenLines += "line\n";
    m_texts.SetText('G', kMessageDescribeThen, tenLines);
    EventCatalogEntry entry = EntryOf(7);
    entry.m_nMetConditions = ~std::uint64_t{0};
    EventTriggerInfoArray info;
    EXPECT_EQ(info.Build(entry), EventTriggerInfoArray::kMaxLines);
    EXPECT_EQ(info.GetLineOrigin(511), std::make_pair(51, 1));
    EXPECT_EQ(info.GetInstructionCount(), 70);
    EXPECT_EQ(info.GetInstructionFlag(63), 1);
    EXPECT_EQ(info.GetInstructionFlag(64), 0) << "no met flags beyond 64";

    // A long line is cut to 2047 characters with its indentation, never
    // inside a double-byte character: the Then inside the If is indented by
    // two, and a run of two-byte characters leaves 2045 bytes -> 2044.
    CEventScriptWriter nested;
    nested.Event(8).Conditions({If(), Then()});
    ASSERT_NO_FATAL_FAILURE(Load(nested));
    std::string wide;
    for (int n = 0; n < 1500; ++n) wide += "\x82\xA0";
    m_texts.SetText('G', kMessageDescribeThen, wide);
    info.Build(EntryOf(8));
    ASSERT_EQ(info.GetLineCount(), 2);
    const std::string line = info.GetLineText(1);
    EXPECT_EQ(line.size(), 2u + 2044u);
    EXPECT_EQ(line.substr(0, 3), "  \x82");
}

TEST_F(EventCatalogTest, IdsOutsideTheScriptHaveNoLines)
{
    CEventScriptWriter script;
    script.Event(7).Conditions({If()});
    ASSERT_NO_FATAL_FAILURE(Load(script));
    EventCatalogEntry entry;
    EventTriggerInfoArray info;
    EXPECT_EQ(info.Build(entry), 0) << "an entry without a record";
    EXPECT_EQ(GetEventCatalog()->GetConditionBlock(8).m_pBegin, nullptr);
    EXPECT_EQ(GetEventCatalog()->GetActionBlock(6).m_pBegin, nullptr);
}

TEST_F(EventCatalogTest, EventTextsAreThreePerId)
{
    CEventScriptWriter script;
    script.Event(332);
    script.Event(333);
    ASSERT_NO_FATAL_FAILURE(Load(script));
    const EventCatalogEntry entry = EntryOf(332);
    EXPECT_STREQ(entry.GetTitleText(), "<E997>");
    EXPECT_STREQ(entry.GetSummaryText(), "<E998>");
    EXPECT_STREQ(entry.GetResultText(), "<E999>");
    m_texts.Clear();
    EXPECT_STREQ(EntryOf(333).GetTitleText(), "") << "ids above 332 have no texts";
    EXPECT_STREQ(EventCatalogEntry{}.GetTitleText(), "") << "an entry without a record";
    EXPECT_TRUE(m_texts.Calls().empty());
}

TEST_F(EventCatalogTest, SuppressionFlag)
{
    EXPECT_FALSE(IsEventScriptRunning());
    GetEventCatalog()->SetSuppressionFlag(true);
    EXPECT_TRUE(IsEventSuppressionOn());
    EXPECT_TRUE(IsEventScriptRunning());
    DestroyEventCatalog();
    EXPECT_FALSE(IsEventScriptRunning()) << "no catalogue reads as clear";
    EXPECT_EQ(CreateEventCatalog(), 1);
    EXPECT_FALSE(IsEventScriptRunning());
}

TEST_F(EventCatalogTest, ThePlayedEventPutsTheCameraBack)
{
    CEventScriptWriter script;
    script.Event(30).Actions({True()});
    ASSERT_NO_FATAL_FAILURE(Load(script));
    m_presentation.m_camera = {1.0F, 2.0F, 3.0F, 4.0F};
    m_presentation.m_settings = {5, 6, 7};

    // Unmoved: no move request.
    EXPECT_TRUE(PlayEventActions(30, nullptr, true));
    EXPECT_TRUE(m_presentation.m_moves.empty());

    // Moved by the event: the saved values go back.
    SEventCameraRequest saved;
    SaveEventCamera(saved);
    EXPECT_TRUE(saved.m_bValid);
    m_presentation.m_camera = {9.0F, 2.0F, 3.0F, 4.0F};
    RestoreEventCamera(saved);
    ASSERT_EQ(m_presentation.m_moves.size(), 1u);
    EXPECT_EQ(m_presentation.m_moves[0].m_position[0], 1.0F);
    EXPECT_EQ(m_presentation.m_moves[0].m_settings[2], 7);

    // Without a map view nothing is saved or moved.
    m_presentation.m_bHasView = false;
    SEventCameraRequest none;
    SaveEventCamera(none);
    EXPECT_FALSE(none.m_bValid);
    RestoreEventCamera(none);
    EXPECT_EQ(m_presentation.m_moves.size(), 1u);

    EXPECT_FALSE(PlayEventActions(31, nullptr, true)) << "an id outside the script";
}

TEST_F(EventCatalogTest, PlayingMarksTheEvent)
{
    m_world.World().SetCurrentDate({201, 4, 17, 9});
    MarkEventPlayed(120, false);
    EXPECT_TRUE(m_world.World().TestFlag(120));
    EXPECT_FALSE(m_world.World().TestEventFlag(120)) << "the tutorial sets the occurred flag only";
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    ASSERT_TRUE(m_world.World().UnpackDateEntry(120, nYear, nMonth, nDay));
    EXPECT_EQ(std::make_tuple(nYear, nMonth, nDay), std::make_tuple(201, 4, 17));

    const bool bWasSeen = GetSystemConfig().IsEventFlagSet(121);
    MarkEventPlayed(121, true);
    EXPECT_TRUE(m_world.World().TestFlag(121));
    EXPECT_TRUE(m_world.World().TestEventFlag(121));
    EXPECT_TRUE(GetSystemConfig().IsEventFlagSet(121));
    GetSystemConfig().SetEventFlag(121, bWasSeen);

    MarkEventPlayed(1024, true); // outside the flags: nothing
    MarkEventPlayed(-1, true);
}

// The strategy screen looks for the pending kind-2 entry of the scenario's
// opening event.
TEST_F(EventCatalogTest, OpeningEventsAreFoundAmongTheEntries)
{
    CEventScriptWriter script;
    for (std::int32_t nId = 1; nId <= 17; ++nId)
        script.Event(nId).Kind(nId == 1 || nId == 3 || nId == 17 ? 2 : 0);
    ASSERT_NO_FATAL_FAILURE(Load(script));
    EventFilterFlags filter{};
    filter[4] = 1;  // pending
    filter[10] = 1; // kind 2
    std::vector<EventCatalogEntry> out;
    CollectEventsByCategoryFlags(out, &filter);
    EXPECT_EQ(Ids(out), (std::vector<std::int32_t>{1, 3, 17}));

    EXPECT_EQ(FindOpeningEventCity(1), 3);
    EXPECT_EQ(FindOpeningEventCity(2), 15);
    EXPECT_EQ(FindOpeningEventCity(3), 13);
    EXPECT_EQ(FindOpeningEventCity(4), 0);
    m_world.World().SetFlagBitA(3, true);
    EXPECT_EQ(FindOpeningEventCity(2), 0) << "an opening that has occurred is not pending";
}

TEST_F(EventCatalogTest, AnOpeningEventOfAnotherKindOpensNothing)
{
    CEventScriptWriter script;
    script.Event(1).Kind(1);
    ASSERT_NO_FATAL_FAILURE(Load(script));
    EXPECT_EQ(FindOpeningEventCity(1), 0);
    GetEventCatalog()->SetScript(nullptr);
    EXPECT_EQ(FindOpeningEventCity(1), 0) << "no script";
}

} // namespace
