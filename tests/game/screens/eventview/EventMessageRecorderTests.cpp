#include "game/screens/eventview/EventMessageRecorder.h"

#include <gtest/gtest.h>

namespace {

TEST(EventMessageRecorder, ClearingFreesTheLinesAndTheActivePointer)
{
    CEventMessageRecorder recorder;
    recorder.AddLine(0, "narration");
    recorder.AddLine(125, "\x82\xa0\x82\xa2");
    ASSERT_EQ(recorder.GetLineCount(), 2u);
    EXPECT_EQ(recorder.GetLine(1)->m_nPersonId, 125);
    EXPECT_EQ(recorder.GetLine(1)->m_szText, "\x82\xa0\x82\xa2");
    EXPECT_EQ(recorder.GetLine(2), nullptr);

    EXPECT_EQ(GetEventMessageRecorder(), nullptr);
    SetEventMessageRecorder(&recorder);
    EXPECT_EQ(GetEventMessageRecorder(), &recorder);

    // What leaving for the strategy map does.
    if (CEventMessageRecorder* const pRecorder = GetEventMessageRecorder()) pRecorder->ClearRecordedLines();
    ClearEventMessageRecorder();
    EXPECT_EQ(GetEventMessageRecorder(), nullptr);
    EXPECT_EQ(recorder.GetLineCount(), 0u);
    EXPECT_EQ(recorder.GetLine(0), nullptr);
}

} // namespace
