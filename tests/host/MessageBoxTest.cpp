#include "host/MessageBox.h"

#include "host/DebugOutput.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

using namespace host;

TEST(MessageBox, DefaultButtonAnswersTheBox)
{
    struct Case {
        std::uint32_t m_nStyle;
        int m_nResult;
    };
    const Case cases[] = {
        {kMbOk, kIdOk},
        {kMbOk | kMbIconWarning, kIdOk},
        {kMbOkCancel, kIdOk},
        {kMbOkCancel | kMbDefButton2, kIdCancel},
        {kMbYesNo | kMbIconError, kIdYes},
        {kMbYesNo | kMbDefButton2, kIdNo},
        {kMbYesNo | kMbDefButton3, kIdYes}, // no third button: the first
        {kMbYesNoCancel | kMbDefButton3, kIdCancel},
        {kMbAbortRetryIgnore | kMbDefButton2, kIdRetry},
        {kMbRetryCancel | kMbIconInformation, kIdRetry},
        {0xE, kIdOk}, // a button style the game never uses
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultButtonResult(c.m_nStyle), c.m_nResult) << std::hex << c.m_nStyle;
}

// Sends stderr into a file while it lives.
class CStderrCapture {
public:
    CStderrCapture() : m_path(m_temp / "stderr.txt")
    {
        std::fflush(stderr);
        m_nSaved = ::dup(STDERR_FILENO);
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CStderrCapture() { Restore(); }

    std::string Text()
    {
        Restore();
        return testsupport::CTempFolder::ReadFile(m_path);
    }

private:
    void Restore()
    {
        if (m_nSaved < 0) return;
        std::fflush(stderr);
        ::dup2(m_nSaved, STDERR_FILENO);
        ::close(m_nSaved);
        m_nSaved = -1;
    }

    testsupport::CTempFolder m_temp;
    std::filesystem::path m_path;
    int m_nSaved = -1;
};

TEST(MessageBox, ConsoleBoxWritesCaptionAndTextAsGiven)
{
    const std::string text = testsupport::Utf8ToCp932("画面サイズが小さすぎます");
    host::CDebugCapture debug;
    CStderrCapture error;
    EXPECT_EQ(ShowMessageBox(text, "ERROR", kMbOkCancel | kMbIconWarning), kIdOk);
    // A text that ends its own line gets no second line feed.
    EXPECT_EQ(ShowMessageBox("ERROR_FILE_NOT_FOUND\n", "GORVANE", kMbOk), kIdOk);
    const std::string expected = "ERROR: " + text + "\nGORVANE: ERROR_FILE_NOT_FOUND\n";
    EXPECT_EQ(error.Text(), expected);
    EXPECT_EQ(debug.Text(), expected);
}

struct SShown {
    std::string m_szText;
    std::string m_szCaption;
    std::uint32_t m_nStyle = 0;
};
SShown g_shown;

int RecordingBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    g_shown = {std::string(text), std::string(caption), style};
    return kIdNo;
}

TEST(MessageBox, BackendCanBeReplacedAndRestored)
{
    const MessageBoxBackend previous = SetMessageBoxBackend(&RecordingBox);
    EXPECT_EQ(previous, &ConsoleMessageBox);
    EXPECT_EQ(ShowMessageBox("Quit?", "GORVANE", kMbYesNo), kIdNo);
    EXPECT_EQ(g_shown.m_szText, "Quit?");
    EXPECT_EQ(g_shown.m_szCaption, "GORVANE");
    EXPECT_EQ(g_shown.m_nStyle, kMbYesNo);

    EXPECT_EQ(SetMessageBoxBackend(nullptr), &RecordingBox);
    host::CDebugCapture debug;
    CStderrCapture error;
    EXPECT_EQ(ShowMessageBox("back", "C", kMbYesNo), kIdYes);
    EXPECT_EQ(error.Text(), "C: back\n");
    EXPECT_EQ(debug.Text(), "C: back\n");
}

// With the debug output on stderr itself, the console box prints its line
// once, not twice.
TEST(MessageBox, TheConsoleBoxPrintsOnceWhenDebugOutputIsStderr)
{
    ASSERT_TRUE(IsDebugOutputOnStderr());
    CStderrCapture error;
    EXPECT_EQ(ShowMessageBox("once", "C", kMbOk), kIdOk);
    EXPECT_EQ(error.Text(), "C: once\n");
}

} // namespace
