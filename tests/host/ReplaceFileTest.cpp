#include "host/File.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    std::string Write(std::string_view name, std::string_view bytes) const
    {
        return m_temp.WriteFile(name, bytes).string();
    }
    std::string PathOf(std::string_view name) const { return (m_temp / name).string(); }

    testsupport::CTempFolder m_temp;
};

// The save writer's commit: the new file takes the old one's name in one
// step, and a missing target is simply created.
TEST_F(ReplaceFileTest, ReplacesAnExistingFileOrCreatesTheName)
{
    const std::string from = Write("new.tmp", "new");
    const std::string to = Write("save.grv", "old");
    ASSERT_TRUE(host::ReplaceFile(from, to));
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_EQ(testsupport::CTempFolder::ReadFile(to), "new");

    const std::string next = Write("next.tmp", "next");
    ASSERT_TRUE(host::ReplaceFile(next, PathOf("other.grv")));
    EXPECT_EQ(testsupport::CTempFolder::ReadFile(PathOf("other.grv")), "next");
}

// A target that may not be deleted is not replaced either: both files stay.
TEST_F(ReplaceFileTest, RefusesProtectedTargetsAndKeepsBothFiles)
{
    const std::string from = Write("new.tmp", "new");
    const std::string readOnly = Write("save.grv", "old");
    ASSERT_TRUE(host::SetFileReadOnly(readOnly, true));
    EXPECT_FALSE(host::ReplaceFile(from, readOnly));
    EXPECT_EQ(host::GetLastError(), host::kErrorAccessDenied);
    EXPECT_EQ(testsupport::CTempFolder::ReadFile(readOnly), "old");
    EXPECT_EQ(testsupport::CTempFolder::ReadFile(from), "new");
    ASSERT_TRUE(host::SetFileReadOnly(readOnly, false));

    std::filesystem::create_directory(PathOf("folder"));
    EXPECT_FALSE(host::ReplaceFile(from, PathOf("folder")));
    EXPECT_EQ(host::GetLastError(), host::kErrorAccessDenied);

    host::CFile open;
    ASSERT_TRUE(
        open.Open(readOnly, host::kAccessRead, host::kShareRead, host::EFileDisposition::OpenExisting));
    EXPECT_FALSE(host::ReplaceFile(from, readOnly));
    EXPECT_EQ(host::GetLastError(), host::kErrorSharingViolation);
    open.Close();

    EXPECT_FALSE(host::ReplaceFile(PathOf("missing.tmp"), readOnly));
    EXPECT_EQ(host::GetLastError(), host::kErrorFileNotFound);
    EXPECT_EQ(testsupport::CTempFolder::ReadFile(readOnly), "old");
}

} // namespace
