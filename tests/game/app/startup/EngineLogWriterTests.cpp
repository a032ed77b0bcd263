#include "game/app/startup/EngineLogWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SinkLine {
    std::string file;
    int line;
    int severity;
    std::string text;
};
std::vector<SinkLine> g_lines;
std::vector<std::uint32_t> g_sleeps;

void RecordLine(const char* pszFile, int nLine, int nSeverity, const char* pszText)
{
    g_lines.push_back({pszFile ? pszFile : "", nLine, nSeverity, pszText});
}
void RecordSleep(std::uint32_t nMs)
{
    g_sleeps.push_back(nMs);
}

class EngineLogWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lines.clear();
        g_sleeps.clear();
    }
};

TEST_F(EngineLogWriterTest, EnabledLevelsGiveOneLineWithTheLevelNameAndSeverity)
{
    CPELKDebugLogWriter writer(&RecordLine, kGameLogWriterFlags);
    writer.SetSleep(&RecordSleep);
    struct Case {
        int level;
        const char* expected; // null: nothing output
        int severity;
    };
    const Case cases[] = {
        {6, "map.cpp(12): - pelklog - text", 1},
        {7, nullptr, 0},  // "log": its bit is clear
        {8, nullptr, 0},  // "info_r": its bit is clear
        {9, "map.cpp(12): - war1_r - text", 3},
        {11, "map.cpp(12): - war3_r - text", 3},
        {12, "map.cpp(12): - err1_r - text", 4},
        {13, "map.cpp(12): - err2_r - text", 4},
        {14, nullptr, 0}, // "info_f"
        {19, nullptr, 0},
        {5, nullptr, 0},  // outside the table
        {20, nullptr, 0},
        {31, nullptr, 0},
        {-1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        g_lines.clear();
        g_sleeps.clear();
        writer.Write(c.level, false, "map.cpp", 12, "extra", "text");
        if (!c.expected) {
            EXPECT_TRUE(g_lines.empty());
            EXPECT_TRUE(g_sleeps.empty());
            continue;
        }
        ASSERT_EQ(g_lines.size(), 1u);
        EXPECT_EQ(g_lines[0].text, c.expected);
        EXPECT_EQ(g_lines[0].file, "map.cpp");
        EXPECT_EQ(g_lines[0].line, 12);
        EXPECT_EQ(g_lines[0].severity, c.severity);
        EXPECT_EQ(g_sleeps, c.severity == 4 ? std::vector<std::uint32_t>{1} : std::vector<std::uint32_t>{});
    }

    writer.Write(12, true, "map.cpp", 12, nullptr, "suppressed");
    EXPECT_TRUE(g_lines.empty()) << "a suppressed message is not written";
}

TEST_F(EngineLogWriterTest, WithoutASinkLinesAreDroppedButErrorsStillPause)
{
    CPELKDebugLogWriter writer(nullptr, kGameLogWriterFlags);
    writer.SetSleep(&RecordSleep);
    writer.Write(10, false, "a.cpp", 1, nullptr, "warning");
    EXPECT_TRUE(g_sleeps.empty());
    writer.Write(13, false, "a.cpp", 1, nullptr, "error");
    EXPECT_EQ(g_sleeps, std::vector<std::uint32_t>{1});
}

TEST_F(EngineLogWriterTest, PrefixesFollowTheFlagsAndLongLinesAreCut)
{
    EXPECT_EQ(CPELKDebugLogWriter::FormatLine(0, 6, "f.cpp", 3, "x", nullptr), " - pelklog - ");
    EXPECT_EQ(CPELKDebugLogWriter::FormatLine(kLogPrefixExtra, 19, nullptr, 3, "ctx", "m"), "(ctx) - err2_f - m");
    EXPECT_EQ(CPELKDebugLogWriter::FormatLine(kLogPrefixFileLine, 16, nullptr, -4, nullptr, "m"), "(-4): - war2_f - m");
    const std::string longMessage(3000, 'a');
    const std::string line = CPELKDebugLogWriter::FormatLine(kLogPrefixFileLine, 6, "f.cpp", 3, nullptr,
                                                             longMessage.c_str());
    EXPECT_EQ(line.size(), 1023u);
    EXPECT_EQ(line.rfind("f.cpp(3): - pelklog - aaa", 0), 0u);
}

TEST_F(EngineLogWriterTest, TheGameWriterIsInstalledOnceWithItsFlagsAndTheLevelMask)
{
    vexa::IDebugLogWriter* const pOld = vexa::GetDebugLogWriter();
    const std::uint32_t nOldMask = vexa::GetDebugLogLevelMask();
    vexa::SetDebugLogWriter(nullptr);
    InstallGameLogWriter();
    EXPECT_EQ(vexa::GetDebugLogWriter(), &GetGameLogWriter());
    EXPECT_EQ(GetGameLogWriter().GetFlags(), 0x2003E41u);
    EXPECT_EQ(vexa::GetDebugLogLevelMask(), 0x3E40u);
    UninstallGameLogWriter();
    EXPECT_EQ(vexa::GetDebugLogWriter(), nullptr);

    // Another writer already installed is kept.
    CPELKDebugLogWriter other(nullptr, 0);
    vexa::SetDebugLogWriter(&other);
    InstallGameLogWriter();
    EXPECT_EQ(vexa::GetDebugLogWriter(), &other);
    UninstallGameLogWriter();
    EXPECT_EQ(vexa::GetDebugLogWriter(), &other) << "only the game's own writer is uninstalled";
    vexa::SetDebugLogWriter(pOld);
    vexa::SetDebugLogLevelMask(nOldMask);
}

} // namespace
