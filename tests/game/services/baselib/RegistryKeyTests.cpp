#include "game/services/baselib/RegistryKey.h"
#include "host/Registry.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr const char* kGameKey = "software\\Ardenwork\\GORV_DEMO\\Configs";

// The process store follows XDG_CONFIG_HOME, which the temporary folder
// points inside itself.
class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(host::DefaultRegistryPath().parent_path().parent_path().parent_path(), m_temp.ConfigHome());
    }

    testsupport::CTempFolder m_temp;
};

TEST_F(RegistryKeyTest, CreateWriteAndReadDwords)
{
    RegistryKey key;
    EXPECT_TRUE(key.IsEmpty());
    std::uint32_t nDisposition = 0;
    ASSERT_EQ(key.Create(host::kHkeyCurrentUser, kGameKey, host::kKeyAllAccess, &nDisposition), host::kRegOk);
    EXPECT_EQ(nDisposition, host::kRegCreatedNewKey);
    EXPECT_FALSE(key.IsEmpty());
    EXPECT_EQ(key.WriteDword("WIDTH", 1920), host::kRegOk);

    RegistryKey reader;
    ASSERT_EQ(reader.Open(host::kHkeyCurrentUser, kGameKey, host::kKeyRead), host::kRegOk);
    std::uint32_t nWidth = 0;
    EXPECT_EQ(reader.ReadDword("WIDTH", &nWidth), host::kRegOk);
    EXPECT_EQ(nWidth, 1920u);
    EXPECT_EQ(reader.ReadDword("HEIGHT", &nWidth), host::kRegFileNotFound);

    ASSERT_EQ(key.Create(host::kHkeyCurrentUser, kGameKey, host::kKeyAllAccess, nullptr), host::kRegOk);
    ASSERT_EQ(key.Create(host::kHkeyCurrentUser, kGameKey, host::kKeyAllAccess, &nDisposition), host::kRegOk);
    EXPECT_EQ(nDisposition, host::kRegOpenedExistingKey);
    key.Close();
    EXPECT_TRUE(key.IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(host::DefaultRegistryPath()));
}

TEST_F(RegistryKeyTest, ReadDwordOfAStringValueIsInvalidData)
{
    RegistryKey key;
    ASSERT_EQ(key.Create(host::kHkeyCurrentUser, kGameKey, host::kKeyAllAccess, nullptr), host::kRegOk);
    ASSERT_EQ(host::Registry().WriteString(key.Get(), "TITLE", "GORVANE"), host::kRegOk);
    ASSERT_EQ(host::Registry().WriteString(key.Get(), "T", "ab"), host::kRegOk);
    std::uint32_t nValue = 77;
    EXPECT_EQ(key.ReadDword("TITLE", &nValue), host::kRegInvalidData);
    EXPECT_EQ(key.ReadDword("T", &nValue), host::kRegInvalidData);
    EXPECT_EQ(nValue, 77u);
}

TEST_F(RegistryKeyTest, AFailedOpenKeepsTheHeldKey)
{
    RegistryKey key;
    ASSERT_EQ(key.Create(host::kHkeyCurrentUser, kGameKey, host::kKeyAllAccess, nullptr), host::kRegOk);
    ASSERT_EQ(key.WriteDword("REG_VER", 1), host::kRegOk);
    const host::RegKey held = key.Get();

    EXPECT_EQ(key.Open(host::kHkeyCurrentUser, "software\\Nobody", host::kKeyRead), host::kRegFileNotFound);
    EXPECT_EQ(key.Get(), held);
    std::uint32_t nVersion = 0;
    EXPECT_EQ(key.ReadDword("REG_VER", &nVersion), host::kRegOk) << "the held key still works";
    EXPECT_EQ(nVersion, 1u);

    // A successful open closes the key held before.
    ASSERT_EQ(key.Open(host::kHkeyCurrentUser, "software\\Ardenwork", host::kKeyRead), host::kRegOk);
    EXPECT_NE(key.Get(), held);
    EXPECT_EQ(host::Registry().CloseKey(held), host::kRegInvalidHandle);
}

TEST_F(RegistryKeyTest, AFailedCreateStillStoresTheDisposition)
{
    RegistryKey key;
    std::uint32_t nDisposition = 0xDEAD;
    // An unopened parent handle.
    EXPECT_EQ(key.Create(0x1234, "sub", host::kKeyAllAccess, &nDisposition), host::kRegInvalidHandle);
    EXPECT_EQ(nDisposition, 0u);
    EXPECT_TRUE(key.IsEmpty());
    // No create-sub-key right on the parent.
    RegistryKey parent;
    ASSERT_EQ(parent.Create(host::kHkeyCurrentUser, "software\\Ardenwork", host::kKeyRead, nullptr),
              host::kRegOk);
    nDisposition = 0xDEAD;
    EXPECT_EQ(key.Create(parent.Get(), "New", host::kKeyAllAccess, &nDisposition), host::kRegAccessDenied);
    EXPECT_EQ(nDisposition, 0u);
}

} // namespace
