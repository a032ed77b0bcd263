#include "host/Registry.h"

#include "host/DebugOutput.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace host;

constexpr std::string_view kConfigsKey = "software\\Ardenwork\\GORV_DEMO\\Configs";

class RegistryTest : public ::testing::Test {
protected:
    std::filesystem::path FilePath() const { return m_temp / "config/registry.ini"; }

    // Creates (or opens) the game's configuration key in a store.
    static RegKey Configs(CRegistryStore& store, std::uint32_t access = kKeyAllAccess)
    {
        RegKey key = 0;
        EXPECT_EQ(store.CreateKey(kHkeyCurrentUser, kConfigsKey, access, &key, nullptr), kRegOk);
        return key;
    }

    testsupport::CTempFolder m_temp;
    CRegistryStore m_store{FilePath()};
};

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTripThroughAnotherStore)
{
    // Bytes that the text form has to escape, and CP932 text as the game
    // stores it.
    const std::string text = std::string("a\\b\"c\n=]\t[\x01\x7f\r;#%", 16) + std::string(1, '\0') + "z" +
                             testsupport::Utf8ToCp932("設定ソフト");
    std::vector<std::uint8_t> block(256);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(255 - i);

    const RegKey key = Configs(m_store);
    ASSERT_EQ(m_store.WriteDword(key, "WIDTH", 1920), kRegOk);
    ASSERT_EQ(m_store.WriteDword(key, "HW_CURSOR", 0xFFFFFFFF), kRegOk);
    ASSERT_EQ(m_store.WriteString(key, "Title", text), kRegOk);
    ASSERT_EQ(m_store.SetValue(key, "GameOption", kRegBinary, block.data(), 256), kRegOk);
    ASSERT_EQ(m_store.SetValue(key, "Empty", kRegBinary, nullptr, 0), kRegOk);
    const std::uint8_t multi[] = {'a', 0, 'b', 0, 0};
    ASSERT_EQ(m_store.SetValue(key, "List", 7, multi, sizeof multi), kRegOk);
    EXPECT_EQ(m_store.CloseKey(key), kRegOk);

    CRegistryStore other(FilePath()); // the other program
    RegKey read = 0;
    ASSERT_EQ(other.OpenKey(kHkeyCurrentUser, kConfigsKey, kKeyRead, &read), kRegOk);
    std::uint32_t number = 0;
    EXPECT_EQ(other.ReadDword(read, "WIDTH", &number), kRegOk);
    EXPECT_EQ(number, 1920u);
    EXPECT_EQ(other.ReadDword(read, "HW_CURSOR", &number), kRegOk);
    EXPECT_EQ(number, 0xFFFFFFFFu);
    std::string readText;
    EXPECT_EQ(other.ReadString(read, "Title", &readText), kRegOk);
    EXPECT_EQ(readText, text);

    std::vector<std::uint8_t> readBlock(300);
    std::uint32_t type = 0;
    std::uint32_t size = 300;
    EXPECT_EQ(other.QueryValue(read, "GameOption", &type, readBlock.data(), &size), kRegOk);
    EXPECT_EQ(type, kRegBinary);
    readBlock.resize(size);
    EXPECT_EQ(readBlock, block);
    EXPECT_EQ(other.QueryValue(read, "Empty", &type, nullptr, &size), kRegOk);
    EXPECT_EQ(size, 0u);
    std::uint8_t readMulti[8] = {};
    size = sizeof readMulti;
    EXPECT_EQ(other.QueryValue(read, "List", &type, readMulti, &size), kRegOk);
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(readMulti), size), std::string("a\0b\0\0", 5));

    // The file stays readable for a person.
    const std::string file = testsupport::CTempFolder::ReadFile(FilePath());
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\software\\Ardenwork\\GORV_DEMO\\Configs]\n"), std::string::npos);
    EXPECT_NE(file.find("\nWIDTH=dword:00000780\n"), std::string::npos);
}

TEST_F(RegistryTest, AnyValueNameRoundTrips)
{
    const std::string names[] = {"",  " lead and trail ", "a=b", "[section]", ";comment", "#hash", "100%",
                                 "back\\slash", "quote\"", std::string("nul\0byte", 8),
                                 testsupport::Utf8ToCp932("表示モード")};
    const RegKey key = Configs(m_store);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        ASSERT_EQ(m_store.WriteDword(key, names[i], static_cast<std::uint32_t>(i)), kRegOk) << names[i];
    }
    CRegistryStore other(FilePath());
    const RegKey read = Configs(other);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        std::uint32_t value = 99;
        EXPECT_EQ(other.ReadDword(read, names[i], &value), kRegOk) << names[i];
        EXPECT_EQ(value, i) << names[i];
    }
}

TEST_F(RegistryTest, QueryValueReportsSizesLikeThePlatform)
{
    const RegKey key = Configs(m_store);
    ASSERT_EQ(m_store.WriteString(key, "Name", "abc"), kRegOk);
    std::uint32_t type = 0;
    std::uint32_t size = 0;

    // No buffer: the size, with the string's terminator.
    EXPECT_EQ(m_store.QueryValue(key, "Name", &type, nullptr, &size), kRegOk);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(size, 4u);

    // Too small: 234, the size needed, and the buffer untouched.
    std::uint8_t buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    size = 3;
    EXPECT_EQ(m_store.QueryValue(key, "Name", &type, buffer, &size), kRegMoreData);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 'x');

    size = 4;
    EXPECT_EQ(m_store.QueryValue(key, "Name", &type, buffer, &size), kRegOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), std::string("abc\0", 4));

    // A string written with its terminator is not stored with two.
    const std::uint8_t withZero[] = {'h', 'i', 0};
    ASSERT_EQ(m_store.SetValue(key, "Name", kRegSz, withZero, 3), kRegOk);
    EXPECT_EQ(m_store.QueryValue(key, "Name", nullptr, nullptr, &size), kRegOk);
    EXPECT_EQ(size, 3u);

    // A buffer without a size is refused.
    EXPECT_EQ(m_store.QueryValue(key, "Name", &type, buffer, nullptr), kRegInvalidParameter);
}

TEST_F(RegistryTest, ValueOfAnotherTypeIsInvalidData)
{
    const RegKey key = Configs(m_store);
    const std::uint8_t four[] = {1, 2, 3, 4};
    ASSERT_EQ(m_store.WriteString(key, "WIDTH", "1920"), kRegOk);
    ASSERT_EQ(m_store.SetValue(key, "Block", kRegBinary, four, 4), kRegOk);
    ASSERT_EQ(m_store.WriteDword(key, "HEIGHT", 1080), kRegOk);

    std::uint32_t number = 7;
    EXPECT_EQ(m_store.ReadDword(key, "WIDTH", &number), kRegInvalidData);
    EXPECT_EQ(m_store.ReadDword(key, "Block", &number), kRegInvalidData);
    EXPECT_EQ(number, 7u);
    std::string text = "kept";
    EXPECT_EQ(m_store.ReadString(key, "HEIGHT", &text), kRegInvalidData);
    EXPECT_EQ(text, "kept");

    // A launcher reading WIDTH with a 4-byte buffer sees the type and 234.
    std::uint32_t type = 0;
    std::uint8_t buffer[4];
    std::uint32_t size = 4;
    EXPECT_EQ(m_store.QueryValue(key, "WIDTH", &type, buffer, &size), kRegMoreData);
    EXPECT_EQ(type, kRegSz);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound)
{
    RegKey key = 0;
    EXPECT_EQ(m_store.OpenKey(kHkeyCurrentUser, kConfigsKey, kKeyRead, &key), kRegFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(FilePath())) << "opening must not make the file";

    key = Configs(m_store);
    std::uint32_t number = 0;
    std::string text;
    EXPECT_EQ(m_store.ReadDword(key, "WIDTH", &number), kRegFileNotFound);
    EXPECT_EQ(m_store.ReadString(key, "WIDTH", &text), kRegFileNotFound);
    EXPECT_EQ(m_store.QueryValue(key, "WIDTH", nullptr, nullptr, &number), kRegFileNotFound);
    EXPECT_EQ(m_store.DeleteValue(key, "WIDTH"), kRegFileNotFound);

    ASSERT_EQ(m_store.WriteDword(key, "WIDTH", 1), kRegOk);
    EXPECT_EQ(m_store.DeleteValue(key, "width"), kRegOk);
    EXPECT_EQ(m_store.ReadDword(key, "WIDTH", &number), kRegFileNotFound);
}

TEST_F(RegistryTest, CreateKeyMakesTheWholePathOnce)
{
    RegKey key = 0;
    std::uint32_t disposition = 0;
    ASSERT_EQ(m_store.CreateKey(kHkeyCurrentUser, kConfigsKey, kKeyAllAccess, &key, &disposition), kRegOk);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    ASSERT_EQ(m_store.CreateKey(kHkeyCurrentUser, kConfigsKey, kKeyAllAccess, &key, &disposition), kRegOk);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);

    // The keys on the way exist, and an empty key survives in the file for
    // another program (the launcher's first-run check opens it).
    CRegistryStore other(FilePath());
    RegKey software = 0;
    ASSERT_EQ(other.OpenKey(kHkeyCurrentUser, "software", kKeyAllAccess, &software), kRegOk);
    RegKey product = 0;
    EXPECT_EQ(other.OpenKey(software, "Ardenwork\\GORV_DEMO", kKeyAllAccess, &product), kRegOk);
    RegKey sameAgain = 0;
    EXPECT_EQ(other.OpenKey(product, "", kKeyRead, &sameAgain), kRegOk);
    EXPECT_EQ(other.OpenKey(product, "Configs", kKeyRead, &key), kRegOk);

    // Keys made step by step below an opened key, as the game does it.
    ASSERT_EQ(other.CreateKey(product, "GameOption", kKeyAllAccess, &key, &disposition), kRegOk);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    EXPECT_EQ(m_store.OpenKey(kHkeyCurrentUser, "software\\Ardenwork\\GORV_DEMO\\GameOption", kKeyRead, &key),
              kRegOk);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheFirstSpelling)
{
    const RegKey key = Configs(m_store);
    ASSERT_EQ(m_store.WriteDword(key, "Width", 1), kRegOk);
    ASSERT_EQ(m_store.WriteDword(key, "WIDTH", 2), kRegOk);

    RegKey upper = 0;
    ASSERT_EQ(m_store.OpenKey(kHkeyCurrentUser, "SOFTWARE\\ARDENWORK\\gorv_demo\\CONFIGS", kKeyRead, &upper), kRegOk);
    std::uint32_t value = 0;
    EXPECT_EQ(m_store.ReadDword(upper, "wIdTh", &value), kRegOk);
    EXPECT_EQ(value, 2u);
    std::uint32_t disposition = 0;
    RegKey again = 0;
    ASSERT_EQ(m_store.CreateKey(kHkeyCurrentUser, "SOFTWARE\\Ardenwork", kKeyAllAccess, &again, &disposition), kRegOk);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);

    const std::string file = testsupport::CTempFolder::ReadFile(FilePath());
    EXPECT_NE(file.find("\nWidth=dword:00000002\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("WIDTH"), std::string::npos) << file;
    EXPECT_EQ(file.find("SOFTWARE"), std::string::npos) << file;

    // CP932: the trail byte 0x41 of one character is not the letter A, so
    // these two different characters name two different keys.
    ASSERT_EQ(testsupport::Utf8ToCp932("ア"), "\x83\x41");
    ASSERT_EQ(m_store.CreateKey(key, "\x83\x41", kKeyAllAccess, &again, &disposition), kRegOk);
    ASSERT_EQ(m_store.CreateKey(key, "\x83\x61", kKeyAllAccess, &again, &disposition), kRegOk);
    EXPECT_EQ(disposition, kRegCreatedNewKey) << "a folded trail byte made two characters one";

    // Nor is the trail byte 0x5C of a character a separator: "ソ\\child" is
    // a key "ソ" with a key "child" below it, also after a round trip.
    const std::string so = testsupport::Utf8ToCp932("ソ");
    ASSERT_EQ(so, "\x83\x5c");
    ASSERT_EQ(m_store.CreateKey(key, so + "\\child", kKeyAllAccess, &again, &disposition), kRegOk);
    CRegistryStore other(FilePath());
    RegKey parent = 0;
    EXPECT_EQ(other.OpenKey(kHkeyCurrentUser, std::string(kConfigsKey) + "\\" + so, kKeyRead, &parent),
              kRegOk);
    EXPECT_EQ(other.OpenKey(parent, "child", kKeyRead, &again), kRegOk);
    // A character cut in half at the end is not a name.
    EXPECT_EQ(m_store.CreateKey(key, "abc\x83", kKeyAllAccess, &again, &disposition), kRegInvalidParameter);
}

TEST_F(RegistryTest, WritesLeaveNoTemporaryFiles)
{
    const RegKey key = Configs(m_store);
    for (std::uint32_t i = 0; i < 5; ++i) ASSERT_EQ(m_store.WriteDword(key, "N" + std::to_string(i), i), kRegOk);
    ASSERT_EQ(m_store.DeleteValue(key, "N0"), kRegOk);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FilePath().parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.ini", "registry.ini.lock"}));
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndTheRestIsRead)
{
    using namespace std::string_literals;
    m_temp.WriteFile("config/registry.ini",
                     "ORPHAN=dword:00000001\n"                          // before any key
                     "[HKEY_CURRENT_USER\\software\\Ardenwork\\GORV_DEMO\\Configs]\r\n"
                     "WIDTH=dword:00000500\r\n"
                     "HEIGHT=dword:xyz\n"                               // not hex
                     "BIG=dword:123456789\n"                            // nine digits
                     "Open=sz:\"never closed\n"
                     "Escape=sz:\"bad \\q escape\"\n"
                     "Short=sz:\"\\x4\"\n"
                     "Hex=hex:01,02,\n"                                 // trailing comma
                     "Kind=hex(4):01,02\n"                              // a dword of two bytes
                     "no equals sign\n"
                     "Name%zz=dword:1\n"                                 // bad %-escape
                     "Unknown=qword:1\n"
                     "OUTPUT_NO=dword:2\n"
                     "[HKEY_NOWHERE\\x]\n"                              // unknown root
                     "LOST=dword:3\n"
                     "[HKEY_CURRENT_USER\\\\double]\n"                  // empty key name
                     "[HKEY_CURRENT_USER\\software\\Ardenwork\\GORV_DEMO\\Configs]\n"
                     "CG_QUALITY=dword:2\n"
                     "\x01\xff\x00garbage\n"s);
    const RegKey key = Configs(m_store);
    std::uint32_t value = 0;
    EXPECT_EQ(m_store.ReadDword(key, "WIDTH", &value), kRegOk);
    EXPECT_EQ(value, 0x500u);
    EXPECT_EQ(m_store.ReadDword(key, "OUTPUT_NO", &value), kRegOk);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(m_store.ReadDword(key, "CG_QUALITY", &value), kRegOk);
    EXPECT_EQ(value, 2u);
    for (const char* name : {"ORPHAN", "HEIGHT", "BIG", "Open", "Escape", "Short", "Hex", "Kind", "Unknown", "LOST"}) {
        EXPECT_EQ(m_store.QueryValue(key, name, nullptr, nullptr, &value), kRegFileNotFound) << name;
    }
    RegKey lost = 0;
    EXPECT_EQ(m_store.OpenKey(kHkeyCurrentUser, "x", kKeyRead, &lost), kRegFileNotFound);

    // The next write keeps the good values, drops the damage and says so.
    host::CDebugCapture capture;
    ASSERT_EQ(m_store.WriteDword(key, "HEIGHT", 720), kRegOk);
    EXPECT_NE(capture.Text().find("unreadable"), std::string::npos);
    const std::string file = testsupport::CTempFolder::ReadFile(FilePath());
    EXPECT_EQ(file.find("xyz"), std::string::npos);
    EXPECT_EQ(file.find("garbage"), std::string::npos);
    EXPECT_NE(file.find("WIDTH=dword:00000500"), std::string::npos);
    EXPECT_NE(file.find("HEIGHT=dword:000002d0"), std::string::npos);
}

TEST_F(RegistryTest, RandomFileContentsNeverBreakTheStore)
{
    // Pieces of the format shuffled together: whatever comes out, the store
    // reads what it can, writes, and reads its own file back the same.
    const std::string pieces[] = {"[", "]", "\\", "=", "\"", "%", "%4", "%41", "\\x", "\\x4", "dword:", "sz:",
                                  "hex:", "hex(", "):", ",", "0", "ff", "HKEY_CURRENT_USER", "a", "\n", "\r\n",
                                  std::string(1, '\0'), "\xff", "\x83", ";", " "};
    host::CDebugCapture quiet; // the rewrites report the skipped lines
    std::mt19937 random(1234);
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        m_temp.WriteFile("config/registry.ini", text);

        const RegKey key = Configs(m_store);
        ASSERT_NE(key, 0u) << "round " << round;
        ASSERT_EQ(m_store.WriteDword(key, "Round", static_cast<std::uint32_t>(round)), kRegOk);
        const std::string first = testsupport::CTempFolder::ReadFile(FilePath());
        ASSERT_EQ(m_store.WriteDword(key, "Extra", 1), kRegOk);
        ASSERT_EQ(m_store.DeleteValue(key, "Extra"), kRegOk);
        EXPECT_EQ(testsupport::CTempFolder::ReadFile(FilePath()), first) << "round " << round;
        m_store.CloseKey(key);
    }
}

TEST_F(RegistryTest, AccessRightsOfTheOpenedKeyAreChecked)
{
    const RegKey full = Configs(m_store);
    ASSERT_EQ(m_store.WriteDword(full, "WIDTH", 1), kRegOk);

    RegKey readOnly = 0;
    ASSERT_EQ(m_store.OpenKey(kHkeyCurrentUser, kConfigsKey, kKeyRead, &readOnly), kRegOk);
    EXPECT_EQ(m_store.WriteDword(readOnly, "WIDTH", 2), kRegAccessDenied);
    EXPECT_EQ(m_store.DeleteValue(readOnly, "WIDTH"), kRegAccessDenied);
    RegKey child = 0;
    EXPECT_EQ(m_store.CreateKey(readOnly, "New", kKeyAllAccess, &child, nullptr), kRegAccessDenied);

    RegKey writeOnly = 0;
    ASSERT_EQ(m_store.OpenKey(kHkeyCurrentUser, kConfigsKey, kKeySetValue, &writeOnly), kRegOk);
    std::uint32_t value = 0;
    EXPECT_EQ(m_store.ReadDword(writeOnly, "WIDTH", &value), kRegAccessDenied);
    EXPECT_EQ(m_store.WriteDword(writeOnly, "WIDTH", 3), kRegOk);
}

TEST_F(RegistryTest, BadHandlesNamesAndSizesAreRefused)
{
    const RegKey key = Configs(m_store);
    RegKey out = 0;
    for (const std::string_view bad : {"\\software", "software\\", "software\\\\Ardenwork"}) {
        EXPECT_EQ(m_store.OpenKey(kHkeyCurrentUser, bad, kKeyRead, &out), kRegInvalidParameter) << bad;
        EXPECT_EQ(m_store.CreateKey(kHkeyCurrentUser, bad, kKeyRead, &out, nullptr), kRegInvalidParameter) << bad;
    }
    EXPECT_EQ(m_store.CreateKey(key, std::string(256, 'k'), kKeyAllAccess, &out, nullptr), kRegInvalidParameter);
    EXPECT_EQ(m_store.CreateKey(key, std::string(255, 'k'), kKeyAllAccess, &out, nullptr), kRegOk);

    const std::uint8_t three[] = {1, 2, 3};
    EXPECT_EQ(m_store.SetValue(key, "D", kRegDword, three, 3), kRegInvalidParameter);
    EXPECT_EQ(m_store.SetValue(key, "D", kRegBinary, nullptr, 3), kRegInvalidParameter);
    EXPECT_EQ(m_store.OpenKey(kHkeyCurrentUser, "software", kKeyRead, nullptr), kRegInvalidParameter);

    // Closed, never opened, or opened in another store.
    CRegistryStore other(FilePath());
    std::uint32_t value = 0;
    EXPECT_EQ(other.ReadDword(key, "D", &value), kRegInvalidHandle);
    EXPECT_EQ(other.CloseKey(key), kRegInvalidHandle);
    EXPECT_EQ(m_store.CloseKey(key), kRegOk);
    EXPECT_EQ(m_store.CloseKey(key), kRegInvalidHandle);
    EXPECT_EQ(m_store.WriteDword(key, "D", 1), kRegInvalidHandle);
    EXPECT_EQ(m_store.ReadDword(12345, "D", &value), kRegInvalidHandle);
    EXPECT_EQ(m_store.CloseKey(kHkeyCurrentUser), kRegOk);
}

TEST_F(RegistryTest, WritersInTwoStoresLoseNoValue)
{
    // Each thread stands for one program writing its own values; without
    // the lock around read-modify-write, one program's rewrite drops the
    // other's values.
    constexpr int kWrites = 25;
    const auto writer = [this](const char* prefix) {
        CRegistryStore store(FilePath());
        const RegKey key = Configs(store);
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(store.WriteDword(key, prefix + std::to_string(i), static_cast<std::uint32_t>(i)), kRegOk);
        }
    };
    std::thread game(writer, "game");
    std::thread launcher(writer, "launcher");
    game.join();
    launcher.join();

    const RegKey key = Configs(m_store);
    for (const char* prefix : {"game", "launcher"}) {
        for (int i = 0; i < kWrites; ++i) {
            std::uint32_t value = 999;
            EXPECT_EQ(m_store.ReadDword(key, prefix + std::to_string(i), &value), kRegOk) << prefix << i;
            EXPECT_EQ(value, static_cast<std::uint32_t>(i));
        }
    }
}

TEST_F(RegistryTest, ProcessStoreFollowsTheUsersConfigurationFolder)
{
    EXPECT_EQ(DefaultRegistryPath(), m_temp.ConfigHome() / "Ardenwork/GORV_DEMO/registry.ini");
    RegKey key = 0;
    ASSERT_EQ(host::CreateKey(kHkeyCurrentUser, kConfigsKey, kKeyAllAccess, &key, nullptr), kRegOk);
    ASSERT_EQ(host::WriteDword(key, "REG_VER", 1), kRegOk);
    EXPECT_EQ(host::CloseKey(key), kRegOk);
    EXPECT_NE(testsupport::CTempFolder::ReadFile(DefaultRegistryPath()).find("REG_VER=dword:00000001"),
              std::string::npos);

    // A relative XDG_CONFIG_HOME is ignored; without HOME there is no file:
    // keys read as missing and writes are refused.
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(DefaultRegistryPath(), m_temp.Home() / ".config/Ardenwork/GORV_DEMO/registry.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(DefaultRegistryPath(), std::filesystem::path());
    EXPECT_EQ(host::OpenKey(kHkeyCurrentUser, kConfigsKey, kKeyRead, &key), kRegFileNotFound);
    EXPECT_EQ(host::CreateKey(kHkeyCurrentUser, kConfigsKey, kKeyAllAccess, &key, nullptr), kRegAccessDenied);
}

TEST_F(RegistryTest, FileThatCannotBeWrittenGivesAccessDenied)
{
    // The folder of the file is a file: nothing can be made or locked there.
    m_temp.WriteFile("blocked", "a file where the folder should be");
    CRegistryStore blocked(m_temp / "blocked/registry.ini");
    RegKey key = 0;
    EXPECT_EQ(blocked.CreateKey(kHkeyCurrentUser, kConfigsKey, kKeyAllAccess, &key, nullptr), kRegAccessDenied);
    EXPECT_EQ(blocked.WriteDword(kHkeyCurrentUser, "WIDTH", 1), kRegAccessDenied);
    std::uint32_t value = 0;
    EXPECT_EQ(blocked.ReadDword(kHkeyCurrentUser, "WIDTH", &value), kRegFileNotFound);
}

} // namespace
