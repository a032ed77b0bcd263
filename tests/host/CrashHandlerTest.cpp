#include "host/CrashHandler.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace host;

constexpr const char* kComment = "Minidump comment: GORV_DEMO crash test\n";

struct SChildResult {
    pid_t m_nPid = -1;
    int m_nStatus = 0;
};

// Runs the body in a child process (without core files) and waits for it.
SChildResult RunInChild(const std::function<void()>& body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    SChildResult result;
    result.m_nPid = ::fork();
    if (result.m_nPid == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        body();
        ::_exit(0);
    }
    ::waitpid(result.m_nPid, &result.m_nStatus, 0);
    return result;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
    return files;
}

// The single report of a child, checked for its name; empty when missing.
std::string ReportOf(const std::filesystem::path& folder, pid_t pid)
{
    const std::vector<std::filesystem::path> files = FilesIn(folder);
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1) return {};
    const std::regex name("crash-[0-9]{8}-[0-9]{6}-" + std::to_string(pid) + "\\.txt");
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), name)) << files[0];
    return testsupport::CTempFolder::ReadFile(files[0]);
}

// At least one frame line after "backtrace:".
bool HasBacktrace(const std::string& report)
{
    const std::size_t at = report.find("backtrace:\n");
    return at != std::string::npos && report.size() > at + 11 && report.find('\n', at + 11) != std::string::npos;
}

TEST(CrashHandler, SignalWritesReportAndEndsWithThatSignal)
{
    struct Case {
        int m_nSignal;
        const char* m_szLine;
    };
    const Case cases[] = {
        {SIGSEGV, "signal: SIGSEGV (11)\n"}, {SIGBUS, "signal: SIGBUS (7)\n"}, {SIGILL, "signal: SIGILL (4)\n"},
        {SIGFPE, "signal: SIGFPE (8)\n"},    {SIGABRT, "signal: SIGABRT (6)\n"},
    };
    for (const Case& c : cases) {
        testsupport::CTempFolder temp;
        const std::filesystem::path folder = temp / "crashes";
        // Signals are raised rather than provoked: a sanitizer run time
        // watches real faults in its own way.
        const SChildResult child = RunInChild([&] {
            if (!InstallCrashHandler(folder)) ::_exit(3);
            SetCrashComment("an older comment");
            SetCrashComment(kComment);
            if (c.m_nSignal == SIGABRT) std::abort();
            ::raise(c.m_nSignal);
        });
        ASSERT_TRUE(WIFSIGNALED(child.m_nStatus)) << c.m_szLine << " status " << child.m_nStatus;
        EXPECT_EQ(WTERMSIG(child.m_nStatus), c.m_nSignal);
        const std::string report = ReportOf(folder, child.m_nPid);
        EXPECT_NE(report.find(c.m_szLine), std::string::npos) << report;
        EXPECT_NE(report.find(std::string("comment: ") + kComment), std::string::npos) << report;
        EXPECT_NE(report.find("sent by process: " + std::to_string(child.m_nPid)), std::string::npos) << report;
        EXPECT_NE(report.find("\nprocess: " + std::to_string(child.m_nPid) + "\n"), std::string::npos);
        EXPECT_TRUE(HasBacktrace(report)) << report;
    }
}

volatile bool g_bRecurse = true;

int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (g_bRecurse) return Recurse(depth + 1) + frame[0];
    return frame[0];
}

void* OverflowThread(void*)
{
    if (!EnableCrashStackOnThisThread()) ::_exit(4);
    Recurse(0);
    return nullptr;
}

TEST(CrashHandler, StackOverflowOnAnotherThreadIsReported)
{
    testsupport::CTempFolder temp;
    const std::filesystem::path folder = temp / "crashes";
    const SChildResult child = RunInChild([&] {
        if (!InstallCrashHandler(folder)) ::_exit(3);
        SetCrashComment(kComment);
        pthread_attr_t attributes;
        ::pthread_attr_init(&attributes);
        ::pthread_attr_setstacksize(&attributes, 256 * 1024);
        pthread_t thread;
        ::pthread_create(&thread, &attributes, &OverflowThread, nullptr);
        ::pthread_join(thread, nullptr);
    });
    ASSERT_TRUE(WIFSIGNALED(child.m_nStatus)) << "status " << child.m_nStatus;
    EXPECT_EQ(WTERMSIG(child.m_nStatus), SIGSEGV);
    const std::string report = ReportOf(folder, child.m_nPid);
    EXPECT_NE(report.find("signal: SIGSEGV (11)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("fault address: 0x"), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("comment: ") + kComment), std::string::npos) << report;
    EXPECT_TRUE(HasBacktrace(report)) << report;
}

class CrashReportTest : public ::testing::Test {
protected:
    void TearDown() override { UninstallCrashHandler(); }

    testsupport::CTempFolder m_temp;
};

TEST_F(CrashReportTest, ReportFromNormalCodeLetsTheProgramGoOn)
{
    EXPECT_EQ(WriteCrashReport(0xC0000005), std::filesystem::path()) << "no folder yet";

    ASSERT_TRUE(InstallCrashHandler(m_temp / "reports"));
    SetCrashComment(kComment);
    const std::filesystem::path first = WriteCrashReport(0xC0000005);
    const std::filesystem::path second = WriteCrashReport(0xE06D7363, "caught by the run function");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second) << "a second report in the same second needs its own name";
    EXPECT_EQ(FilesIn(m_temp / "reports").size(), 2u);

    const std::string firstReport = testsupport::CTempFolder::ReadFile(first);
    EXPECT_NE(firstReport.find("exception code: 0xc0000005\n"), std::string::npos) << firstReport;
    EXPECT_NE(firstReport.find(std::string("comment: ") + kComment), std::string::npos) << firstReport;
    EXPECT_TRUE(HasBacktrace(firstReport)) << firstReport;
    const std::string secondReport = testsupport::CTempFolder::ReadFile(second);
    EXPECT_NE(secondReport.find("exception code: 0xe06d7363\n"), std::string::npos);
    EXPECT_NE(secondReport.find("comment: caught by the run function\n"), std::string::npos) << secondReport;

    UninstallCrashHandler();
    EXPECT_EQ(WriteCrashReport(1), std::filesystem::path()) << "no folder after uninstalling";
}

TEST_F(CrashReportTest, UninstallPutsBackThePreviousActions)
{
    struct sigaction before {};
    ::sigaction(SIGSEGV, nullptr, &before);
    ASSERT_TRUE(InstallCrashHandler(m_temp / "reports"));
    struct sigaction during {};
    ::sigaction(SIGSEGV, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
    UninstallCrashHandler();
    struct sigaction after {};
    ::sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    EXPECT_EQ(after.sa_flags & (SA_SIGINFO | SA_ONSTACK), before.sa_flags & (SA_SIGINFO | SA_ONSTACK));
}

TEST_F(CrashReportTest, FolderThatCannotBeMadeIsRefused)
{
    m_temp.WriteFile("file", "not a folder");
    EXPECT_FALSE(InstallCrashHandler(m_temp / "file/reports"));
    EXPECT_FALSE(InstallCrashHandler(std::string(5000, 'x')));
    EXPECT_FALSE(InstallCrashHandler(""));
}

} // namespace
