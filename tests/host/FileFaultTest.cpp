#include "host/File.h"
#include "host/FileFaults.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using host::CFile;
using host::CFileFaultScope;
using host::EFileDisposition;
using host::EFileOperation;
using host::SFileFault;
using host::SFileFaultQuery;

class FileFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_temp.WriteFile("data.bin", "0123456789").string();
        ASSERT_TRUE(
            m_file.Open(m_path, host::kAccessReadWrite, host::kShareNone, EFileDisposition::OpenExisting));
    }

    // A hook that injects `fault` into every call of one kind.
    static host::FileFaultHook On(EFileOperation operation, SFileFault fault)
    {
        return [operation, fault](const SFileFaultQuery& query) -> std::optional<SFileFault> {
            if (query.m_eOperation != operation) return std::nullopt;
            return fault;
        };
    }

    testsupport::CTempFolder m_temp;
    std::string m_path;
    CFile m_file;
};

TEST_F(FileFaultTest, TransfersAreCutShortOrFailedAsTold)
{
    struct Case {
        const char* label;
        EFileOperation operation;
        SFileFault fault;
        bool bSucceeds;
        std::size_t done;
        std::uint32_t error;
        const char* fileAfter;
    };
    const Case cases[] = {
        {"short read", EFileOperation::Read, SFileFault::CutShort(3), true, 3, 0, "0123456789"},
        {"short read past the limit", EFileOperation::Read, SFileFault::CutShort(50), true, 6, 0,
         "0123456789"},
        {"failed read", EFileOperation::Read, SFileFault::Fail(host::kErrorNotReady), false, 0,
         host::kErrorNotReady, "0123456789"},
        {"read fails midway", EFileOperation::Read, SFileFault::FailAfter(2, host::kErrorIoDevice), false, 2,
         host::kErrorIoDevice, "0123456789"},
        {"short write", EFileOperation::Write, SFileFault::CutShort(4), true, 4, 0, "0123abcd89"},
        {"failed write", EFileOperation::Write, SFileFault::Fail(host::kErrorDiskFull), false, 0,
         host::kErrorDiskFull, "0123456789"},
        {"write fails midway", EFileOperation::Write, SFileFault::FailAfter(2, host::kErrorDiskFull), false,
         2, host::kErrorDiskFull, "0123ab6789"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_file.WriteAt(0, "0123456789", 10, nullptr));
        const CFileFaultScope scope(On(c.operation, c.fault));
        host::SetLastError(0);
        std::size_t done = 99;
        bool bResult = false;
        std::string buffer(6, '-');
        if (c.operation == EFileOperation::Read) {
            bResult = m_file.ReadAt(4, buffer.data(), buffer.size(), &done);
            EXPECT_EQ(buffer.substr(0, done), std::string("456789").substr(0, done)) << c.label;
        } else {
            bResult = m_file.WriteAt(4, "abcdef", 6, &done);
        }
        EXPECT_EQ(bResult, c.bSucceeds) << c.label;
        EXPECT_EQ(done, c.done) << c.label;
        EXPECT_EQ(host::GetLastError(), c.error) << c.label;
        EXPECT_EQ(testsupport::CTempFolder::ReadFile(m_path), c.fileAfter) << c.label;
    }
}

TEST_F(FileFaultTest, OpenAndFlushFailWithTheChosenNumber)
{
    const std::string fresh = (m_temp / "fresh.bin").string();
    {
        const CFileFaultScope scope(On(EFileOperation::Open, SFileFault::Fail(host::kErrorNotReady)));
        CFile file;
        EXPECT_FALSE(file.Open(fresh, host::kAccessWrite, host::kShareNone, EFileDisposition::CreateAlways));
        EXPECT_EQ(host::GetLastError(), host::kErrorNotReady);
        EXPECT_FALSE(std::filesystem::exists(fresh)) << "a refused open creates nothing";
    }
    {
        const CFileFaultScope scope(On(EFileOperation::Flush, SFileFault::Fail(host::kErrorIoDevice)));
        EXPECT_FALSE(m_file.Flush());
        EXPECT_EQ(host::GetLastError(), host::kErrorIoDevice);
    }
    EXPECT_TRUE(m_file.Flush());
    CFile file;
    EXPECT_TRUE(file.Open(fresh, host::kAccessWrite, host::kShareNone, EFileDisposition::CreateAlways));
}

TEST_F(FileFaultTest, HookSeesWhatIsAskedAndMayUseTheFileLayer)
{
    std::mutex mutex;
    std::vector<SFileFaultQuery> seen;
    std::vector<std::string> paths;
    const std::string other = m_temp.WriteFile("other.bin", "x").string();
    const CFileFaultScope scope([&](const SFileFaultQuery& query) -> std::optional<SFileFault> {
        // The hook runs outside the layer's locks, so it can call it.
        EXPECT_TRUE(host::FileExists(other));
        std::lock_guard lock(mutex);
        seen.push_back(query);
        paths.emplace_back(query.m_szPath);
        return std::nullopt;
    });
    char buffer[3];
    ASSERT_TRUE(m_file.ReadAt(7, buffer, 3, nullptr));
    ASSERT_TRUE(m_file.WriteAt(2, "zz", 2, nullptr));
    ASSERT_TRUE(m_file.Flush());
    CFile second;
    ASSERT_TRUE(second.Open(other, host::kAccessRead, host::kShareRead, EFileDisposition::OpenExisting));

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].m_eOperation, EFileOperation::Read);
    EXPECT_EQ(seen[0].m_nOffset, 7u);
    EXPECT_EQ(seen[0].m_nSize, 3u);
    EXPECT_EQ(paths[0], m_path);
    EXPECT_EQ(seen[1].m_eOperation, EFileOperation::Write);
    EXPECT_EQ(seen[1].m_nOffset, 2u);
    EXPECT_EQ(seen[1].m_nSize, 2u);
    EXPECT_EQ(seen[2].m_eOperation, EFileOperation::Flush);
    EXPECT_EQ(seen[3].m_eOperation, EFileOperation::Open);
    EXPECT_EQ(paths[3], other);
}

TEST_F(FileFaultTest, ScopesRestoreTheHookTheyReplaced)
{
    char buffer[4];
    std::size_t done = 0;
    {
        const CFileFaultScope outer(On(EFileOperation::Read, SFileFault::CutShort(1)));
        {
            const CFileFaultScope inner(On(EFileOperation::Read, SFileFault::CutShort(2)));
            ASSERT_TRUE(m_file.ReadAt(0, buffer, 4, &done));
            EXPECT_EQ(done, 2u);
        }
        ASSERT_TRUE(m_file.ReadAt(0, buffer, 4, &done));
        EXPECT_EQ(done, 1u);
    }
    ASSERT_TRUE(m_file.ReadAt(0, buffer, 4, &done));
    EXPECT_EQ(done, 4u);
    EXPECT_FALSE(host::SetFileFaultHook({})) << "no hook is left installed";
}

} // namespace
