#include "engine/platform/files/FileDevice.h"
#include "tests/engine/platform/files/FileTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vexa;
using filetest::CTestService;
using filetest::kAllDevices;
using filetest::MakeConfig;

std::string Narrow(const char16_t* text)
{
    char out[2048];
    if (WideToMultiByte(host::ECodePage::kUtf8, text, out, sizeof(out)) != kFileOk) return "<bad>";
    return out;
}

struct SResolveCase {
    const char16_t* path;
    std::int32_t code;
    const char16_t* mount; // null: no mount
    const char16_t* out;
};

void CheckResolve(FileService& service, const SResolveCase& c, bool bBackslash = false)
{
    FileMount* mount = reinterpret_cast<FileMount*>(1);
    char16_t out[kFilePathChars];
    EXPECT_EQ(service.ResolvePath(c.path, &mount, out, kFilePathChars, bBackslash), c.code) << Narrow(c.path);
    if (c.code != kFileOk) return;
    if (c.mount == nullptr) {
        EXPECT_EQ(mount, nullptr) << Narrow(c.path);
    } else {
        ASSERT_NE(mount, nullptr) << Narrow(c.path);
        EXPECT_EQ(std::u16string(mount->GetName()), c.mount) << Narrow(c.path);
    }
    EXPECT_EQ(std::u16string(out), c.out) << Narrow(c.path);
}

class DriveModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_service.GetCreateCode(), kFileOk);
        ASSERT_EQ(m_service->AddMount(u"C:", u"C:"), kFileOk);
        ASSERT_EQ(m_service->SetCurrentDirectory(u"C:\\Games\\X"), kFileOk);
    }

    host::CDriveTableScope m_drives;
    CTestService m_service{MakeConfig(kAllDevices)};
};

TEST_F(DriveModeTest, PathsResolveAgainstTheMountAndItsCurrentDirectory)
{
    const SResolveCase cases[] = {
        {u"data/a.bin", kFileOk, u"C:", u"/Games/X/data/a.bin"},
        {u"c:\\tmp\\b.txt", kFileOk, u"C:", u"/tmp/b.txt"},
        {u"C:data", kFileOk, u"C:", u"/Games/X/data"},
        {u"C:", kFileOk, u"C:", u"/Games/X"},
        {u"C:\\", kFileOk, u"C:", u""},
        {u"..\\..\\y", kFileOk, u"C:", u"/y"},
        {u"./dir/", kFileOk, u"C:", u"/Games/X/dir/"},
        {u"D:\\x", kFileErrorUnresolvedPath, nullptr, nullptr},
        {u"a//b", kFileErrorUnresolvedPath, nullptr, nullptr},
        {u"../../../x", kFileErrorUnresolvedPath, nullptr, nullptr},
        {u"\\\\server\\share\\a", kFileErrorUnresolvedPath, nullptr, nullptr},
        {u"a\x01" u"b", kFileErrorUnresolvedPath, nullptr, nullptr},
    };
    for (const SResolveCase& c : cases) CheckResolve(*m_service.Get(), c);
    CheckResolve(*m_service.Get(), {u"data/a.bin", kFileOk, u"C:", u"\\Games\\X\\data\\a.bin"}, true);
}

TEST_F(DriveModeTest, CurrentDirectoryOfTheRootIsEmptyAndSurvivesAnotherCurrentMount)
{
    ASSERT_EQ(m_service->AddMount(u"C:\\Other", u"E:"), kFileOk);
    EXPECT_EQ(std::u16string(m_service->GetCurrentMount()->GetName()), u"C:"); // the first mount stays current
    ASSERT_EQ(m_service->SetCurrentDirectory(u"E:\\"), kFileOk);
    FileMount* const mountE = m_service->GetCurrentMount();
    EXPECT_EQ(std::u16string(mountE->GetName()), u"E:");
    EXPECT_EQ(std::u16string(mountE->m_szCurrentDirectory), u"");
    CheckResolve(*m_service.Get(), {u"a.bin", kFileOk, u"E:", u"/a.bin"});
    // C: kept its directory while E: was current.
    CheckResolve(*m_service.Get(), {u"C:a.bin", kFileOk, u"C:", u"/Games/X/a.bin"});
    // A failed change leaves everything as it was.
    EXPECT_EQ(m_service->SetCurrentDirectory(u"Q:\\x"), kFileErrorUnresolvedPath);
    EXPECT_EQ(m_service->GetCurrentMount(), mountE);
}

TEST(DriveModeMounts, AddMountChecksRootNameAndDevice)
{
    host::CDriveTableScope drives;
    ASSERT_TRUE(host::SetDrive('D', "/", host::kDriveCdrom));
    CTestService service(MakeConfig(kFileServiceHardDisk, 4, 2)); // no disc device, two mount slots
    ASSERT_EQ(service.GetCreateCode(), kFileOk);
    struct Case {
        const char16_t* root;
        const char16_t* name;
        std::int32_t code;
    };
    const Case cases[] = {
        {u"Games", u"G:", kFileErrorUnresolvedPath},      // no ':'
        {u":x", u"G:", kFileErrorUnresolvedPath},         // ':' at index 0
        {u"AB:\\x", u"G:", kFileErrorUnresolvedPath},     // ':' not at index 1
        {u"Q:\\", u"G:", kFileErrorUnresolvedPath},       // no such drive
        {u"D:\\", u"G:", kFileErrorNoDevice},             // a CD-ROM drive without the disc device
        {u"C:\\", u"G", kFileErrorInvalidArgument},       // one character
        {u"C:\\", u"G:x", kFileErrorInvalidArgument},     // ':' not last
        {u"C:\\", u"G-H", kFileErrorInvalidArgument},     // bad character
        {u"C:\\", u"Games_1", kFileOk},
        {u"C:\\", u"c:", kFileOk},
        {u"C:\\x", u"C:", kFileErrorMountExists},         // another letter case, same name
        {u"C:\\", u"third", kFileErrorNoMountSlot},
    };
    for (const Case& c : cases) EXPECT_EQ(service->AddMount(c.root, c.name), c.code) << Narrow(c.name);
}

class SlashModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_service.GetCreateCode(), kFileOk);
        ASSERT_EQ(m_service->AddMount(u"C:", u"/C"), kFileOk);
    }

    host::CDriveTableScope m_drives;
    CTestService m_service{MakeConfig(kAllDevices | kFileServiceSlashMode)};
};

TEST_F(SlashModeTest, PathsAreRootedAtSlashAndMatchMountsWithCase)
{
    EXPECT_EQ(m_service->GetCurrentMount(), nullptr); // slash mode makes no mount current by itself
    const SResolveCase cases[] = {
        {u"/C/Games/a.bin", kFileOk, u"/C", u"/Games/a.bin"},
        {u"/C\\Games\\a.bin", kFileOk, u"/C", u"/Games/a.bin"},
        {u"/C", kFileOk, u"/C", u""},
        {u"/", kFileOk, nullptr, u"/"},
        {u"a.bin", kFileErrorUnresolvedPath, nullptr, nullptr}, // no current mount: "/a.bin" is on no mount
        {u"..", kFileErrorUnresolvedPath, nullptr, nullptr},
        {u"/c/Games/a.bin", kFileErrorUnresolvedPath, nullptr, nullptr},
        {u"/Cx/a", kFileErrorUnresolvedPath, nullptr, nullptr},
        {u"//C", kFileErrorUnresolvedPath, nullptr, nullptr},
        {u"\\\\srv\\x", kFileErrorUnresolvedPath, nullptr, nullptr},
    };
    for (const SResolveCase& c : cases) CheckResolve(*m_service.Get(), c);
    CheckResolve(*m_service.Get(), {u"/", kFileOk, nullptr, u"\\"}, true);
}

TEST_F(SlashModeTest, RelativePathsJoinTheCurrentMountAndDirectory)
{
    ASSERT_EQ(m_service->SetCurrentDirectory(u"/C/Games"), kFileOk);
    EXPECT_EQ(std::u16string(m_service->GetCurrentMount()->m_szCurrentDirectory), u"/Games");
    const SResolveCase cases[] = {
        {u"a.bin", kFileOk, u"/C", u"/Games/a.bin"},
        {u"../x", kFileOk, u"/C", u"/x"},
        {u"../..", kFileOk, nullptr, u""}, // climbs to the empty virtual root
        {u"../../..", kFileErrorUnresolvedPath, nullptr, nullptr},
    };
    for (const SResolveCase& c : cases) CheckResolve(*m_service.Get(), c);
    // The virtual root can be current too.
    ASSERT_EQ(m_service->SetCurrentDirectory(u"/"), kFileOk);
    EXPECT_EQ(m_service->GetCurrentMount(), nullptr);
}

TEST_F(SlashModeTest, NamesCompareWithCaseAndTheNewestMountWins)
{
    EXPECT_EQ(m_service->AddMount(u"C:\\", u"/c"), kFileOk);
    EXPECT_EQ(m_service->AddMount(u"C:\\", u"/C"), kFileErrorMountExists);
    EXPECT_EQ(m_service->AddMount(u"C:\\sub", u"/C/sub"), kFileOk);
    CheckResolve(*m_service.Get(), {u"/C/sub/a", kFileOk, u"/C/sub", u"/a"});
    CheckResolve(*m_service.Get(), {u"/C/subway", kFileOk, u"/C", u"/subway"});
    const char16_t* const badNames[] = {u"C", u"/", u"/C/", u"//C", u"/C-D", u"/C:"};
    for (const char16_t* name : badNames)
        EXPECT_EQ(m_service->AddMount(u"C:\\", name), kFileErrorInvalidArgument) << Narrow(name);
}

TEST(CurrentDrive, InitialisationMountsTheCurrentDriveAndDirectory)
{
    host::CDriveTableScope drives;
    std::string cwd;
    ASSERT_TRUE(host::GetCurrentDirectory(cwd));
    char16_t expected[kFilePathChars];
    ASSERT_EQ(MultiByteToWide(host::ECodePage::kUtf8, cwd.c_str(), expected, kFilePathChars), kFileOk);
    std::u16string expectedDirectory = expected;
    if (expectedDirectory == u"/") expectedDirectory.clear();

    for (const bool bSlash : {false, true}) {
        CTestService service(
            MakeConfig(kAllDevices | kFileServiceCurrentDrive | (bSlash ? kFileServiceSlashMode : 0u), 4, 0));
        ASSERT_EQ(service.GetCreateCode(), kFileOk);
        FileMount* const mount = service->GetCurrentMount();
        ASSERT_NE(mount, nullptr);
        EXPECT_EQ(std::u16string(mount->GetName()), bSlash ? u"/C" : u"C:");
        EXPECT_EQ(std::u16string(mount->GetRoot()), u"C:");
        EXPECT_EQ(std::u16string(mount->m_szCurrentDirectory), expectedDirectory);
        EXPECT_EQ(mount->GetDevice(), service->GetDevice(kFileDeviceHardDisk));
        // The only mount slot is taken.
        EXPECT_EQ(service->AddMount(u"C:\\", bSlash ? u"/E" : u"E:"), kFileErrorNoMountSlot);
    }
}

} // namespace
