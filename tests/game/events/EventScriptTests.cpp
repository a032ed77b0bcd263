#include "game/events/EventScript.h"
#include "tests/support/EventScriptWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace eventwrite;

namespace {

// Three events 100..102 with blocks of different lengths; event 101's
// blocks are empty.
std::vector<std::uint8_t> ThreeEvents()
{
    CEventScriptWriter script;
    script.Event(100).Conditions({True(), False()}).Actions({True()});
    script.Event(101);
    script.Event(102).Conditions({False()}).Actions({True(), True(), False()}).Category(2).Kind(1).Flag(1);
    return script.Build();
}

std::vector<std::int32_t> Opcodes(const SEventBlock& block)
{
    std::vector<std::int32_t> opcodes;
    for (EventInstructionPtr p = block.m_pBegin; p < block.m_pEnd; p += kEventInstructionBytes)
        opcodes.push_back(InstructionOpcode(p));
    return opcodes;
}

TEST(EventScript, TheBaseIdIsTheFirstRecordsEventId)
{
    const std::vector<std::uint8_t> bytes = ThreeEvents();
    const auto pScript = LoadEventScript(bytes.data(), bytes.size());
    ASSERT_NE(pScript, nullptr);
    EXPECT_EQ(pScript->GetEventCount(), 3);
    EXPECT_EQ(pScript->GetBaseEventId(), 100);

    EXPECT_EQ(Opcodes(pScript->GetConditionBlock(100)),
              (std::vector<std::int32_t>{kTrueOpcode, kFalseOpcode}));
    EXPECT_EQ(Opcodes(pScript->GetActionBlock(100)), (std::vector<std::int32_t>{kTrueOpcode}));
    // An event with empty blocks: begin equals end, and not null.
    const SEventBlock empty = pScript->GetConditionBlock(101);
    EXPECT_NE(empty.m_pBegin, nullptr);
    EXPECT_EQ(empty.m_pBegin, empty.m_pEnd);
    EXPECT_EQ(pScript->GetActionBlock(101).Count(), 0);
    // Instructions carry their event's id in word 0.
    EXPECT_EQ(InstructionWord(pScript->GetActionBlock(100).m_pBegin, kInstructionEventId), 100);
}

TEST(EventScript, TheLastEventReadsTheLastOffsetsAndIdsOutsideAnswerNull)
{
    const std::vector<std::uint8_t> bytes = ThreeEvents();
    const auto pScript = LoadEventScript(bytes.data(), bytes.size());
    ASSERT_NE(pScript, nullptr);
    // Event b + N - 1: its condition block ends at entry N, its action block
    // at entry 2N, the end of the file.
    const SEventBlock conditions = pScript->GetConditionBlock(102);
    const SEventBlock actions = pScript->GetActionBlock(102);
    EXPECT_EQ(Opcodes(conditions), (std::vector<std::int32_t>{kFalseOpcode}));
    EXPECT_EQ(conditions.m_pEnd, pScript->GetActionBlock(100).m_pBegin);
    EXPECT_EQ(Opcodes(actions), (std::vector<std::int32_t>{kTrueOpcode, kTrueOpcode, kFalseOpcode}));
    EXPECT_EQ(actions.m_pEnd, pScript->GetBlock() + pScript->GetBlockSize());

    const std::uint8_t* const pRecord = pScript->GetEventRecord(102);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(CEventRecordView(pRecord).GetEventId(), 102);
    EXPECT_EQ(CEventRecordView(pRecord).GetCategory(), 2);
    EXPECT_EQ(CEventRecordView(pRecord).GetKind(), 1);
    EXPECT_EQ(CEventRecordView(pRecord).GetFlag(), 1);

    for (const std::int32_t nId : {99, 103, -100, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(pScript->HasEvent(nId)) << nId;
        EXPECT_EQ(pScript->GetConditionBlock(nId).m_pBegin, nullptr) << nId;
        EXPECT_EQ(pScript->GetActionBlock(nId).m_pEnd, nullptr) << nId;
        EXPECT_EQ(pScript->GetEventRecord(nId), nullptr) << nId;
    }
}

TEST(EventScript, AScriptWithoutEventsAnswersNoId)
{
    const std::vector<std::uint8_t> bytes = CEventScriptWriter().Build();
    const auto pScript = LoadEventScript(bytes.data(), bytes.size());
    ASSERT_NE(pScript, nullptr);
    EXPECT_EQ(pScript->GetEventCount(), 0);
    EXPECT_FALSE(pScript->HasEvent(0));
    EXPECT_EQ(pScript->GetRecordAt(0), nullptr);
}

// The game trusts every word of the file; a damaged one is refused whole.
TEST(EventScript, ADamagedBlockIsRefused)
{
    const std::vector<std::uint8_t> good = ThreeEvents();
    const std::size_t nEnd = good.size();
    struct Case {
        const char* m_pszWhat;
        std::size_t m_nOffset; // word to patch; SIZE_MAX: cut the file instead
        std::int32_t m_nValue;
        EEventScriptError m_eError;
    };
    const std::size_t kCut = SIZE_MAX;
    const Case cases[] = {
        {"cut inside the header", kCut, 60, EEventScriptError::TooShort},
        {"cut inside the offset table", kCut, 68 + 4 * 5, EEventScriptError::TooShort},
        {"negative count", 48, -1, EEventScriptError::NegativeCount},
        {"a count the offset table cannot hold", 48, 0x7FFFFFFF, EEventScriptError::TooShort},
        {"an offset beyond the end", CEventScriptWriter::OffsetEntryAt(6),
         static_cast<std::int32_t>(nEnd + 44), EEventScriptError::OffsetOutside},
        {"offsets descending", CEventScriptWriter::OffsetEntryAt(1), static_cast<std::int32_t>(nEnd - 44),
         EEventScriptError::OffsetsDescending},
        {"a block of part of an instruction", CEventScriptWriter::OffsetEntryAt(1),
         static_cast<std::int32_t>(CEventScriptWriter::RecordTableAt(3) + 3 * 52 + 40),
         EEventScriptError::BlockNotWhole},
        {"records beyond the end", 64, static_cast<std::int32_t>(nEnd - 52),
         EEventScriptError::RecordsOutside},
        {"records far beyond the end", 64, -4, EEventScriptError::RecordsOutside},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        if (c.m_nOffset == kCut)
            bytes.resize(static_cast<std::size_t>(c.m_nValue));
        else
            PatchWord(bytes, c.m_nOffset, c.m_nValue);
        EEventScriptError eError = EEventScriptError::None;
        EXPECT_EQ(LoadEventScript(bytes.data(), bytes.size(), &eError), nullptr) << c.m_pszWhat;
        EXPECT_EQ(eError, c.m_eError) << c.m_pszWhat;
    }
    EXPECT_EQ(LoadEventScript(nullptr, 0), nullptr);
}

TEST(EventScript, TheLoadedBlockIsACopy)
{
    std::vector<std::uint8_t> bytes = ThreeEvents();
    const auto pScript = LoadEventScript(bytes.data(), bytes.size());
    ASSERT_NE(pScript, nullptr);
    // The data-file loader reuses its buffer for the next file.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xEE});
    EXPECT_EQ(pScript->GetBaseEventId(), 100);
    EXPECT_EQ(pScript->GetConditionBlock(100).Count(), 2);
}

} // namespace
