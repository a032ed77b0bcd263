#include "game/services/baselib/BaseLibLog.h"
#include "host/Sync.h"
#include "host/Thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// "<letter><number>\n", one thread's numbered line.
std::string NumberedLine(char cThread, int nLine)
{
    char szLine[32];
    const int nLength = std::snprintf(szLine, sizeof szLine, "%c%d\n", cThread, nLine);
    return std::string(szLine, static_cast<std::size_t>(nLength));
}

// What a recording output saw; it outlives the output, which the log owns.
struct SRecord {
    std::mutex m_lock;
    std::vector<std::string> m_writes;
    int m_nFlushes = 0;
    int m_nCloses = 0;
    bool m_bDestroyed = false;

    std::string Text()
    {
        const std::lock_guard guard(m_lock);
        std::string text;
        for (const std::string& write : m_writes) text += write;
        return text;
    }
};

class CRecordingOutput final : public baselib::ILogOutput {
public:
    explicit CRecordingOutput(std::shared_ptr<SRecord> pRecord) : m_pRecord(std::move(pRecord)) {}
    ~CRecordingOutput() override { m_pRecord->m_bDestroyed = true; }
    void Write(const char* pData, std::size_t nBytes) override
    {
        const std::lock_guard guard(m_pRecord->m_lock);
        m_pRecord->m_writes.emplace_back(pData, nBytes);
    }
    void Flush() override { ++m_pRecord->m_nFlushes; }
    void Close() override { ++m_pRecord->m_nCloses; }

private:
    std::shared_ptr<SRecord> m_pRecord;
};

std::shared_ptr<SRecord> AttachRecorder(baselib::CBaseLibLog& log)
{
    auto pRecord = std::make_shared<SRecord>();
    log.AttachOutput(std::make_unique<CRecordingOutput>(pRecord));
    return pRecord;
}

TEST(BaseLibLog, LinesGoOutInOrderAtFlushAndTheEndMarkAtClose)
{
    baselib::CBaseLibLog log;
    const auto pRecord = AttachRecorder(log);
    log.AddLine("boot_path:");
    log.AddLine("/opt/gorv");
    log.AddLine("\n");
    EXPECT_EQ(log.GetLineCount(), 3u);
    EXPECT_TRUE(pRecord->m_writes.empty()) << "lines wait for a flush";

    log.Flush();
    EXPECT_EQ(pRecord->m_writes, (std::vector<std::string>{"boot_path:", "/opt/gorv", "\n"}));
    EXPECT_EQ(pRecord->m_nFlushes, 1);
    EXPECT_EQ(log.GetLineCount(), 0u);

    log.Flush(); // nothing to write: the output is not flushed again
    EXPECT_EQ(pRecord->m_nFlushes, 1);

    log.AddLine("last\n");
    log.Close();
    EXPECT_EQ(pRecord->Text(), "boot_path:/opt/gorv\nlast\n\r\nlog end.");
    EXPECT_EQ(pRecord->m_nCloses, 1);
    EXPECT_TRUE(pRecord->m_bDestroyed);
    EXPECT_FALSE(log.HasOutput());

    log.Close(); // a second close has no output left to end
    EXPECT_EQ(pRecord->m_nCloses, 1);
}

TEST(BaseLibLog, TheFiveHundredthLineFlushes)
{
    baselib::CBaseLibLog log;
    const auto pRecord = AttachRecorder(log);
    EXPECT_EQ(log.GetThreshold(), 500u);
    for (int i = 1; i <= 499; ++i) log.AddLine("line\n");
    EXPECT_EQ(log.GetLineCount(), 499u);
    EXPECT_TRUE(pRecord->m_writes.empty());

    log.AddLine("line 500\n");
    EXPECT_EQ(log.GetLineCount(), 0u);
    EXPECT_EQ(pRecord->m_writes.size(), 500u);
    EXPECT_EQ(pRecord->m_writes.back(), "line 500\n");
    EXPECT_EQ(pRecord->m_nFlushes, 1);
}

TEST(BaseLibLog, WithoutAnOutputAFlushDropsTheLines)
{
    baselib::CBaseLibLog log;
    for (int i = 0; i < 10; ++i) log.AddLine("x\n");
    log.Flush();
    EXPECT_EQ(log.GetLineCount(), 0u);
    // The 500-line bound holds without an output too.
    for (int i = 0; i < 1200; ++i) log.AddLine("x\n");
    EXPECT_EQ(log.GetLineCount(), 200u);
}

TEST(BaseLibLog, ThresholdZeroSwitchesTheLogOff)
{
    baselib::CBaseLibLog log;
    const auto pRecord = AttachRecorder(log);
    log.SetThreshold(0);
    log.AddLine("ignored\n");
    log.Printf("ignored %d\n", 1);
    EXPECT_EQ(log.GetLineCount(), 0u);
    log.SetThreshold(2);
    log.AddLine("a");
    log.AddLine("b");
    EXPECT_EQ(pRecord->Text(), "ab");
}

TEST(BaseLibLog, PrintfKeepsAtMost1023Characters)
{
    baselib::CBaseLibLog log;
    const auto pRecord = AttachRecorder(log);
    const std::string szLong(2000, 'p');
    log.Printf("%s", szLong.c_str());
    log.Printf("%s=%d\n", "WIDTH", 1920);
    log.Flush();
    ASSERT_EQ(pRecord->m_writes.size(), 2u);
    EXPECT_EQ(pRecord->m_writes[0], std::string(1023, 'p'));
    EXPECT_EQ(pRecord->m_writes[1], "WIDTH=1920\n");
}

TEST(BaseLibLog, AttachingAnotherOutputEndsTheFirst)
{
    baselib::CBaseLibLog log;
    const auto pFirst = AttachRecorder(log);
    log.AddLine("one\n");
    const auto pSecond = AttachRecorder(log);
    log.AddLine("two\n");
    log.Flush();
    EXPECT_EQ(pFirst->Text(), "one\n\r\nlog end.");
    EXPECT_TRUE(pFirst->m_bDestroyed);
    EXPECT_EQ(pSecond->Text(), "two\n");
}

TEST(BaseLibLog, TheDestructorClosesTheOutput)
{
    auto pRecord = std::make_shared<SRecord>();
    {
        baselib::CBaseLibLog log;
        log.AttachOutput(std::make_unique<CRecordingOutput>(pRecord));
        log.AddLine("kept\n");
    }
    EXPECT_EQ(pRecord->Text(), "kept\n\r\nlog end.");
    EXPECT_TRUE(pRecord->m_bDestroyed);
}

TEST(BaseLibLog, LinesFromSeveralThreadsAreEachWrittenWhole)
{
    baselib::CBaseLibLog log;
    const auto pRecord = AttachRecorder(log);
    log.SetThreshold(7); // flushes often while the threads add
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    host::CEvent go(host::EEventReset::kManual, false);
    std::vector<std::unique_ptr<host::CThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<host::CThread>(
            [&, t] {
                go.Wait();
                for (int i = 0; i < kLines; ++i) {
                    if (i % 2 == 0) {
                        log.AddLine(NumberedLine(static_cast<char>('a' + t), i));
                    } else {
                        log.Printf("%c%d\n", 'a' + t, i);
                    }
                }
                return 0u;
            },
            "logger"));
        threads.back()->Resume();
    }
    go.Set();
    for (auto& pThread : threads) pThread->Wait();
    log.Flush();

    // Each thread's lines arrive whole and in the thread's own order.
    std::vector<int> next(kThreads, 0);
    ASSERT_EQ(pRecord->m_writes.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const std::string& line : pRecord->m_writes) {
        const int t = line[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(line, NumberedLine(line[0], next[t]));
        ++next[t];
    }
}

TEST(BaseLibLog, TheProcessLogIsOne)
{
    EXPECT_EQ(&baselib::GetBaseLibLog(), &baselib::GetBaseLibLog());
    EXPECT_EQ(baselib::GetBaseLibLog().GetThreshold(), 500u);
    EXPECT_FALSE(baselib::GetBaseLibLog().HasOutput());
}

} // namespace
