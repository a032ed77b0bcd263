#include "engine/platform/context/DebugLog.h"
#include "host/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexa;

namespace {

TEST(DebugLog, PrintDebugMessageFormatsAndSendsUpTo1023Characters)
{
    host::CDebugCapture capture;
    PrintDebugMessage("thread %s started with %d\n", "StateThread0", 4);
    EXPECT_EQ(capture.Text(), "thread StateThread0 started with 4\n");

    const std::string szLongest(kMaxDebugMessageBytes, 'x');
    PrintDebugMessage("%s", szLongest.c_str());
    EXPECT_EQ(capture.Text().size(), 35 + kMaxDebugMessageBytes);

    // One character more and the message is not sent at all.
    PrintDebugMessage("%s!", szLongest.c_str());
    EXPECT_EQ(capture.Text().size(), 35 + kMaxDebugMessageBytes);
}

class CNullWriter final : public IDebugLogWriter {
public:
    void WriteMessage(int, bool, const char*, int, const char*, const char*) override {}
};

TEST(DebugLog, TheWriterIsNoneUntilSet)
{
    EXPECT_EQ(GetDebugLogWriter(), nullptr);
    CNullWriter writer;
    SetDebugLogWriter(&writer);
    EXPECT_EQ(GetDebugLogWriter(), &writer);
    SetDebugLogWriter(nullptr);
    EXPECT_EQ(GetDebugLogWriter(), nullptr);
}

} // namespace
