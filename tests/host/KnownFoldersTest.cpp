#include "host/KnownFolders.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace host;

void SetOrUnset(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

TEST(KnownFolders, DocumentsFolderFollowsTheXdgRules)
{
    struct Case {
        const char* m_szWhat;
        std::optional<std::string> m_documentsVariable; // "~" stands for the home folder
        std::optional<std::string> m_userDirs;          // contents of user-dirs.dirs, none: no file
        std::string m_szExpected;                       // below the home folder, or absolute
    };
    const Case cases[] = {
        {"variable wins", "~/Docs", "XDG_DOCUMENTS_DIR=\"$HOME/Other\"\n", "~/Docs"},
        {"relative variable ignored", "Docs", std::nullopt, "~/Documents"},
        {"empty variable ignored", "", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "~/Papers"},
        {"user-dirs below home", std::nullopt, "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         "~/Dokumente"},
        {"user-dirs absolute", std::nullopt, "XDG_DOCUMENTS_DIR=\"/srv/shared docs\"\n", "/srv/shared docs"},
        {"user-dirs escapes and blanks", std::nullopt, "  XDG_DOCUMENTS_DIR = \"$HOME/My \\\"Docs\\\"\"\n",
         "~/My \"Docs\""},
        {"last line wins", std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "~/B"},
        {"home itself", std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "~"},
        {"relative line ignored", std::nullopt, "XDG_DOCUMENTS_DIR=\"Docs\"\n", "~/Documents"},
        {"unquoted line ignored", std::nullopt, "XDG_DOCUMENTS_DIR=$HOME/Docs\n", "~/Documents"},
        {"unclosed quote ignored", std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", "~/Documents"},
        {"other variable name ignored", std::nullopt, "XDG_DOCUMENTS_DIRS=\"$HOME/Docs\"\n", "~/Documents"},
        {"no file", std::nullopt, std::nullopt, "~/Documents"},
    };
    for (const Case& c : cases) {
        testsupport::CTempFolder temp;
        const auto expand = [&](const std::string& text) {
            return text.rfind("~", 0) == 0 ? temp.Home().string() + text.substr(1) : text;
        };
        SetOrUnset("XDG_DOCUMENTS_DIR",
                   c.m_documentsVariable ? std::optional<std::string>(expand(*c.m_documentsVariable)) : std::nullopt);
        if (c.m_userDirs) temp.WriteFile("home/.config/user-dirs.dirs", *c.m_userDirs);
        EXPECT_EQ(DocumentsFolder(), std::filesystem::path(expand(c.m_szExpected)).lexically_normal()) << c.m_szWhat;
    }
}

TEST(KnownFolders, UserDirsFileIsFoundThroughTheConfigurationFolder)
{
    testsupport::CTempFolder temp;
    ::unsetenv("XDG_DOCUMENTS_DIR");
    temp.WriteFile("elsewhere/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromElsewhere\"\n");
    ::setenv("XDG_CONFIG_HOME", (temp / "elsewhere").c_str(), 1);
    EXPECT_EQ(DocumentsFolder(), temp.Home() / "FromElsewhere");
    EXPECT_EQ(ConfigFolder(), temp / "elsewhere");

    ::setenv("XDG_CONFIG_HOME", "not/absolute", 1);
    EXPECT_EQ(ConfigFolder(), temp.Home() / ".config");
    EXPECT_EQ(DocumentsFolder(), temp.Home() / "Documents");
}

TEST(KnownFolders, WithoutHomeNothingIsFound)
{
    testsupport::CTempFolder temp;
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(DocumentsFolder(), std::filesystem::path());
    EXPECT_EQ(ConfigFolder(), std::filesystem::path());

    // A user-dirs line relative to a home that is not there gives nothing
    // either; an absolute one still counts.
    ::setenv("XDG_CONFIG_HOME", temp.ConfigHome().c_str(), 1);
    temp.WriteFile("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(DocumentsFolder(), std::filesystem::path());
    temp.WriteFile("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n");
    EXPECT_EQ(DocumentsFolder(), std::filesystem::path("/data/docs"));
}

TEST(KnownFolders, ProgramFolderHoldsTheTestProgram)
{
    const std::filesystem::path program = ProgramPath();
    EXPECT_TRUE(program.is_absolute()) << program;
    EXPECT_EQ(program.filename(), "host_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(program));
    EXPECT_EQ(ProgramFolder() / "host_tests", program);
}

} // namespace
