#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/baselib/RegistryKey.h"
#include "game/services/environment/Environment.h"
#include "host/Registry.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempFolder.h"

#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kGameKey = "software\\Ardenwork\\GORV_DEMO";

// Every test works on the registry file and the documents folder of its own
// temporary folder.
class EnvironmentTest : public ::testing::Test {
protected:
    static std::string KeyPath(std::string_view subKey)
    {
        return std::string(kGameKey) + "\\" + std::string(subKey);
    }

    static void WriteValue(std::string_view subKey, std::string_view name, std::uint32_t nValue)
    {
        RegistryKey key;
        ASSERT_EQ(key.Create(host::kHkeyCurrentUser, KeyPath(subKey), host::kKeyAllAccess, nullptr),
                  host::kRegOk);
        ASSERT_EQ(key.WriteDword(name, nValue), host::kRegOk);
    }

    static std::optional<std::uint32_t> ReadValue(std::string_view subKey, std::string_view name)
    {
        RegistryKey key;
        if (key.Open(host::kHkeyCurrentUser, KeyPath(subKey), host::kKeyRead) != host::kRegOk)
            return std::nullopt;
        std::uint32_t nValue = 0;
        if (key.ReadDword(name, &nValue) != host::kRegOk) return std::nullopt;
        return nValue;
    }

    static bool KeyExists(std::string_view subKey)
    {
        RegistryKey key;
        return key.Open(host::kHkeyCurrentUser, KeyPath(subKey), host::kKeyRead) == host::kRegOk;
    }

    // The changed flag is cleared only by ReadGameConfiguration.
    static void ClearChangedFlag(CEnvironment& environment)
    {
        const std::uint8_t nByte = 0;
        ArchiveStream stream(kArchiveVersionCurrent);
        ASSERT_TRUE(stream.OpenMemory(static_cast<const void*>(&nByte), 1, kArchiveModeRead, false));
        ASSERT_TRUE(environment.ReadGameConfiguration(stream));
        ASSERT_FALSE(environment.IsChanged());
    }

    std::filesystem::path OptionsFile() const
    {
        return m_temp.Documents() / "Ardenwork/GORV_DEMO/savedata/configS.grv";
    }

    testsupport::CTempFolder m_temp;
};

TEST_F(EnvironmentTest, MissingKeysReadAsDefaultsAndAreCreated)
{
    CEnvironment environment;
    GameSettings& stored = *environment.GetStoredOptions();
    stored.m_nAdapterNo = 4;
    stored.m_nCameraFar = 2;
    stored.m_nFlags = kSettingsFlagAutosaveDisable | kSettingsFlagFirstBoot; // BGM, SE, voice, movies off
    ASSERT_FALSE(KeyExists("Configs"));

    EXPECT_EQ(environment.SaveOrLoadConfiguration(false), 1);

    EXPECT_EQ(stored.m_nWidth, 1920);
    EXPECT_EQ(stored.m_nHeight, 1080);
    EXPECT_EQ(stored.m_nWindowMode, 0);
    EXPECT_EQ(stored.m_nGraphicsQuality, 0);
    EXPECT_EQ(stored.m_nHardwareCursor, 0);
    EXPECT_EQ(stored.m_nOutputNo, 0);
    EXPECT_EQ(stored.m_nAdapterNo, 0);
    EXPECT_EQ(stored.m_nCameraFar, 0);
    // The sound and movie switches default to on; the other flags keep what
    // they were.
    EXPECT_EQ(stored.m_nFlags, kSettingsFlagBgm | kSettingsFlagVoice | kSettingsFlagSe |
                                   kSettingsFlagMoviePlay | kSettingsFlagAutosaveDisable |
                                   kSettingsFlagFirstBoot);
    EXPECT_TRUE(KeyExists("Configs"));
    EXPECT_TRUE(KeyExists("GameOption"));
    // Reading writes no values.
    EXPECT_FALSE(ReadValue("Configs", "WIDTH"));
}

TEST_F(EnvironmentTest, RegistryValuesReadIntoTheStoredSettings)
{
    WriteValue("Configs", "WIDTH", 1280);
    WriteValue("Configs", "HEIGHT", 720);
    WriteValue("Configs", "OUTPUT_NO", 1);
    WriteValue("Configs", "ADAPTER_NO", 3);
    WriteValue("Configs", "CG_QUALITY", 3);
    WriteValue("Configs", "WINDOW_MODE", 2);
    WriteValue("Configs", "CPU_CHECK", 0);
    WriteValue("Configs", "AUTOSAVE_DISABLE", 7);
    WriteValue("Configs", "MOVIE_PLAY", 0);
    WriteValue("Configs", "TUTORIAL_INDUCTION", 1);
    WriteValue("GameOption", "CameraFar", 2);

    CEnvironment environment;
    environment.SaveOrLoadConfiguration(false);
    const GameSettings& stored = *environment.GetStoredOptions();
    EXPECT_EQ(stored.m_nWidth, 1280);
    EXPECT_EQ(stored.m_nHeight, 720);
    EXPECT_EQ(stored.m_nOutputNo, 1);
    EXPECT_EQ(stored.m_nAdapterNo, 0); // never read
    EXPECT_EQ(stored.m_nGraphicsQuality, 3);
    EXPECT_EQ(stored.m_nWindowMode, 2);
    EXPECT_EQ(stored.m_nCameraFar, 2);
    EXPECT_FALSE(stored.HasFlag(kSettingsFlagCpuCheck));
    EXPECT_TRUE(stored.HasFlag(kSettingsFlagAutosaveDisable));
    EXPECT_FALSE(stored.HasFlag(kSettingsFlagMoviePlay));
    EXPECT_TRUE(stored.HasFlag(kSettingsFlagTutorialInduction));
    EXPECT_TRUE(environment.IsTutorialInductionOn());
    // The current settings are untouched until the display options apply.
    EXPECT_EQ(environment.GetSettings(), GameSettings());
}

TEST_F(EnvironmentTest, HardwareCursorKeepsOnlyOneForPositiveValues)
{
    struct Case {
        std::uint32_t nStored;
        std::int32_t nRead;
    };
    const Case cases[] = {{5, 1}, {1, 1}, {0, 0}, {0xFFFFFFFFu, -1}, {0x80000000u, INT32_MIN}};
    for (const Case& c : cases) {
        WriteValue("Configs", "HW_CURSOR", c.nStored);
        CEnvironment environment;
        environment.SaveOrLoadConfiguration(false);
        EXPECT_EQ(environment.GetStoredOptions()->m_nHardwareCursor, c.nRead) << c.nStored;
    }
}

TEST_F(EnvironmentTest, ValueOfAnotherTypeReadsAsItsDefault)
{
    RegistryKey key;
    ASSERT_EQ(key.Create(host::kHkeyCurrentUser, KeyPath("Configs"), host::kKeyAllAccess, nullptr),
              host::kRegOk);
    ASSERT_EQ(host::Registry().WriteString(key.Get(), "WIDTH", "800"), host::kRegOk);
    EXPECT_EQ(ReadConfigurationDword("Configs", "WIDTH", 1920), 1920);
    EXPECT_EQ(ReadConfigurationDword("Configs", "NO_SUCH_VALUE", -5), -5);
}

// Writing puts every value of the table, flags as 0 or 1, REG_VER as 1, and
// reading them back gives the same stored settings (the adapter aside).
TEST_F(EnvironmentTest, WrittenConfigurationReadsBackTheSame)
{
    CEnvironment writer;
    GameSettings& stored = *writer.GetStoredOptions();
    stored.m_nAdapterNo = 2;
    stored.m_nOutputNo = 1;
    stored.m_nWidth = 1600;
    stored.m_nHeight = 900;
    stored.m_nGraphicsQuality = 1;
    stored.m_nHardwareCursor = -1;
    stored.m_nWindowMode = 1;
    stored.m_nCameraFar = 0;
    stored.m_nFlags = kSettingsFlagSe | kSettingsFlagSystemInfo | kSettingsFlagTutorialInduction | 0x4000;
    EXPECT_EQ(writer.SaveOrLoadConfiguration(true), 1);

    struct Case {
        const char* pszSubKey;
        const char* pszName;
        std::uint32_t nValue;
    };
    const Case cases[] = {
        {"Configs", "REG_VER", 1},
        {"Configs", "ADAPTER_NO", 2},
        {"Configs", "OUTPUT_NO", 1},
        {"Configs", "WIDTH", 1600},
        {"Configs", "HEIGHT", 900},
        {"Configs", "CG_QUALITY", 1},
        {"Configs", "HW_CURSOR", 0xFFFFFFFFu},
        {"Configs", "WINDOW_MODE", 1},
        {"Configs", "CPU_CHECK", 0},
        {"Configs", "SYSTEMINFO", 1},
        {"Configs", "AUTOSAVE_DISABLE", 0},
        {"Configs", "FIRST_BOOT", 0},
        {"Configs", "INITIALIZE_BGM", 0},
        {"Configs", "INITIALIZE_VOICE", 0},
        {"Configs", "INITIALIZE_SE", 1},
        {"Configs", "MOVIE_PLAY", 0},
        {"Configs", "TUTORIAL_INDUCTION", 1},
        {"GameOption", "CameraFar", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadValue(c.pszSubKey, c.pszName), c.nValue) << c.pszName;
    EXPECT_FALSE(ReadValue("Configs", "FL_DX10"));

    CEnvironment reader;
    reader.GetStoredOptions()->m_nFlags = ~std::uint64_t{0}; // every flag from the registry, not from here
    reader.SaveOrLoadConfiguration(false);
    GameSettings expected = stored;
    expected.m_nAdapterNo = 0;
    const std::uint64_t nRegistryFlags = kSettingsFlagBgm | kSettingsFlagSe | kSettingsFlagVoice |
                                         kSettingsFlagMoviePlay | kSettingsFlagFirstBoot |
                                         kSettingsFlagCpuCheck | kSettingsFlagSystemInfo |
                                         kSettingsFlagAutosaveDisable | kSettingsFlagTutorialInduction;
    expected.m_nFlags = (~std::uint64_t{0} & ~nRegistryFlags) | (stored.m_nFlags & nRegistryFlags);
    EXPECT_EQ(*reader.GetStoredOptions(), expected);
}

// The second registry read that an intact options file allows: the
// tutorial induction stays, options 4 and 5 become 2, flag 0x80000 goes,
// FL_DX10 raises the quality to 2 and the camera class follows it.
TEST_F(EnvironmentTest, ReadGameConfigurationAppliesItsOverrides)
{
    WriteValue("Configs", "FL_DX10", 1);
    WriteValue("Configs", "CG_QUALITY", 0);
    WriteValue("Configs", "TUTORIAL_INDUCTION", 1);
    WriteValue("Configs", "WIDTH", 1280);

    CEnvironment environment;
    GameSettings& stored = *environment.GetStoredOptions();
    stored.m_nOption4 = 9;
    stored.m_nOption5 = 9;
    stored.m_nFlags |= kSettingsFlagOption46;
    ASSERT_TRUE(environment.IsChanged());

    const std::uint8_t nByte = 0;
    ArchiveStream stream(kArchiveVersionCurrent);
    ASSERT_TRUE(stream.OpenMemory(static_cast<const void*>(&nByte), 1, kArchiveModeRead, false));
    EXPECT_TRUE(environment.ReadGameConfiguration(stream));

    EXPECT_EQ(stored.m_nWidth, 1280);
    EXPECT_EQ(stored.m_nGraphicsQuality, 2);
    EXPECT_EQ(stored.m_nCameraFar, 1);
    EXPECT_EQ(stored.m_nOption4, 2);
    EXPECT_EQ(stored.m_nOption5, 2);
    EXPECT_FALSE(stored.HasFlag(kSettingsFlagOption46));
    EXPECT_FALSE(stored.HasFlag(kSettingsFlagTutorialInduction));
    EXPECT_FALSE(environment.IsChanged());
    EXPECT_EQ(stream.GetPosition(), 0u); // the file's contents are not read

    // A stream that has failed makes the result false.
    std::uint32_t nWord = 0;
    EXPECT_FALSE(stream.Serialize(nWord));
    EXPECT_FALSE(environment.ReadGameConfiguration(stream));
}

TEST_F(EnvironmentTest, OptionsFileWithFlDx10SetsQualityTwoAndCameraClassOne)
{
    WriteValue("Configs", "FL_DX10", 1);
    WriteValue("Configs", "WIDTH", 1280);
    m_temp.WriteFile((OptionsFile().lexically_relative(m_temp.Path())).string(), "options");
    testsupport::CEngineFixture engine(m_temp.Path());
    ASSERT_TRUE(engine.IsReady());

    CEnvironment environment;
    EXPECT_EQ(environment.LoadConfiguration(), 1);
    EXPECT_EQ(environment.GetStoredOptions()->m_nGraphicsQuality, 2);
    EXPECT_EQ(environment.GetStoredOptions()->m_nCameraFar, 1);
    EXPECT_EQ(environment.GetSettings(), *environment.GetStoredOptions());
    EXPECT_EQ(environment.GetSettings().m_nWidth, 1280);
    EXPECT_FALSE(environment.IsChanged());
}

// Without an intact options file the registry is not read again; the
// current settings follow the stored ones only when the file service runs.
TEST_F(EnvironmentTest, MissingOrDamagedOptionsFileSkipsTheSecondRead)
{
    WriteValue("Configs", "FL_DX10", 1);
    const Bytes damaged = CByteBuilder().U32(0x1a43574c).U32(100).U32(5).Fill(0, 8).Take();
    const std::string relative = OptionsFile().lexically_relative(m_temp.Path()).string();
    // The file is really opened and read, so a damaged body is seen as such.
    testsupport::CEngineFixture engine(m_temp.Path());
    ASSERT_TRUE(engine.IsReady());

    struct Case {
        const char* pszName;
        std::function<void()> makeFile;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"empty", [&] { m_temp.WriteFile(relative, ""); }},
        {"damaged compressed body", [&] { m_temp.WriteFile(relative, damaged); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(OptionsFile());
        c.makeFile();
        for (const bool bFileServiceReady : {false, true}) {
            CEnvironment environment;
            GameSettings& stored = *environment.GetStoredOptions();
            stored.m_nGraphicsQuality = 2;
            stored.m_nWidth = 800;
            const std::string path = OptionsFile().string();
            EXPECT_EQ(environment.LoadConfiguration(path, bFileServiceReady), 1);
            EXPECT_EQ(stored.m_nGraphicsQuality, 2) << c.pszName;
            EXPECT_TRUE(environment.IsChanged()) << c.pszName;
            if (bFileServiceReady) {
                EXPECT_EQ(stored.m_nCameraFar, 1) << c.pszName;
                EXPECT_EQ(environment.GetSettings(), stored) << c.pszName;
            } else {
                EXPECT_EQ(stored.m_nCameraFar, 3) << c.pszName;
                EXPECT_EQ(environment.GetSettings(), GameSettings()) << c.pszName;
            }
        }
    }
}

// The camera class table has four entries; a quality the registry holds
// outside 0..3 gives the default class instead of reading past it.
TEST_F(EnvironmentTest, CameraDistanceClassComesFromTheGraphicsQuality)
{
    struct Case {
        std::int32_t nQuality;
        std::int32_t nClass;
    };
    const Case cases[] = {{0, 3}, {1, 3}, {2, 1}, {3, 0}, {4, 3}, {1000, 3}, {-1, 3}, {INT32_MIN, 3}};
    for (const Case& c : cases) EXPECT_EQ(CameraDistanceClassFromQuality(c.nQuality), c.nClass) << c.nQuality;

    WriteValue("Configs", "CG_QUALITY", 0xFFFFFFF0u);
    CEnvironment environment;
    environment.SaveOrLoadConfiguration(false);
    environment.ApplyStoredDisplayOptions();
    EXPECT_EQ(environment.GetSettings().m_nGraphicsQuality, -16);
    EXPECT_EQ(environment.GetSettings().m_nCameraFar, 3);
}

TEST(Environment, MessageWaitLimitIsClampedToItsTable)
{
    struct Case {
        std::int32_t nIndex;
        std::int32_t nLimit;
    };
    const Case cases[] = {{0, 0x7FFFFFFF}, {1, 60},         {2, 35},         {3, 15},
                          {4, 15},         {INT32_MAX, 15}, {-1, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        CEnvironment environment;
        environment.GetSettings().SetOption(kOptionMessageWait, c.nIndex);
        EXPECT_EQ(environment.GetMessageWaitLimit(), c.nLimit) << c.nIndex;
    }
}

class CRecordingOutput final : public baselib::ILogOutput {
public:
    explicit CRecordingOutput(std::string& text) : m_text(text) {}
    void Write(const char* pData, std::size_t nBytes) override { m_text.append(pData, nBytes); }
    void Flush() override { m_text += "<flush>"; }
    void Close() override {}

private:
    std::string& m_text;
};

TEST(Environment, DumpWritesTheCurrentValuesAndFlushes)
{
    std::string text;
    baselib::CBaseLibLog log;
    log.AttachOutput(std::make_unique<CRecordingOutput>(text));

    CEnvironment environment;
    GameSettings settings;
    settings.m_nWidth = 1600;
    settings.m_nHeight = 900;
    settings.m_nGraphicsQuality = 2;
    settings.m_nWindowMode = 0;
    settings.m_nFlags = kSettingsFlagVoice | kSettingsFlagFirstBoot | kSettingsFlagTutorialInduction;
    environment.SetGameSettings(settings);
    environment.GetStoredOptions()->m_nWidth = 640; // the stored settings are not dumped
    environment.DumpEnvironment(log);

    EXPECT_EQ(text, "SCREENSIZE_CX 1600\nSCREENSIZE_CY 900\nCG_QUALITY 2\nWINDOW_MODE 0\nCPU_CHECK 0\n"
                    "SYSTEMINFO 0\nAUTOSAVE_DISABLE 0\nFIRST_BOOT 1\nINITIALIZE_BGM 0\nINITIALIZE_VOICE 1\n"
                    "INITIALIZE_SE 0\nMOVIE_PLAY 0\nTUTORIAL_INDUCTION 1\n<flush>");
    EXPECT_EQ(log.GetLineCount(), 0u);
}

// Settings with a distinct value in every field of the environment block.
GameSettings BlockSettings()
{
    GameSettings settings;
    settings.m_nOption5 = 2;
    settings.m_nOption6 = 6;
    settings.m_nOption7 = 7;
    settings.m_nOption37 = 1;
    settings.m_nOption38 = 0;
    settings.m_nOption39 = 39;
    settings.m_nOption9 = 9;
    settings.m_nOption10 = -10;
    settings.m_nOption40 = 1;
    settings.m_nOption44 = 44;
    settings.SetExtraValues(0.5f, -1.25f, 8.0f, 11, 12, 13, 14);
    settings.m_nExtraByte = 0xEE;
    return settings;
}

Bytes BlockBytes(bool bWithOption44)
{
    CByteBuilder block;
    block.I32(2).I32(6).I32(7).U8(1).U8(0).I32(39).I32(9).I32(-10).U8(1);
    if (bWithOption44) block.I32(44);
    block.F32(0.5f).F32(-1.25f).F32(8.0f).I32(11).I32(12).I32(13).I32(14).U8(0xEE);
    return block.Take();
}

Bytes WriteBlock(CEnvironment& environment, std::int32_t nVersion)
{
    ArchiveStream stream(nVersion);
    EXPECT_TRUE(stream.OpenCopy(nullptr, kArchiveModeWrite, false, kArchiveBlockCapacity, 0));
    EXPECT_TRUE(environment.SerializeSettings(stream));
    EXPECT_TRUE(stream.Consolidate());
    const std::span<const std::uint8_t> image = stream.GetBlock(0);
    return {image.begin(), image.end()};
}

TEST(EnvironmentBlock, IsWrittenFieldByFieldWithOption44FromVersion18)
{
    CEnvironment environment;
    environment.SetGameSettings(BlockSettings());
    EXPECT_EQ(WriteBlock(environment, kArchiveVersionCurrent), BlockBytes(true));
    EXPECT_EQ(WriteBlock(environment, 18), BlockBytes(true));
    EXPECT_EQ(WriteBlock(environment, 17), BlockBytes(false));
    EXPECT_EQ(BlockBytes(true).size(), 60u);
}

// Reading starts from the stored settings: the block's fields replace
// theirs, and a version-17 block, which has no option 44, leaves the stored
// option 44 in the current settings.
TEST(EnvironmentBlock, ReadingStartsFromTheStoredSettings)
{
    for (const std::int32_t nVersion : {17, 26}) {
        CEnvironment environment;
        GameSettings& stored = *environment.GetStoredOptions();
        stored.m_nWidth = 1280;
        stored.m_nOption44 = 5;
        environment.GetSettings().m_nWidth = 640;

        const Bytes block = BlockBytes(nVersion > 17);
        ArchiveStream stream(nVersion);
        ASSERT_TRUE(stream.OpenMemory(static_cast<const void*>(block.data()),
                                      static_cast<std::uint32_t>(block.size()), kArchiveModeRead, false));
        EXPECT_TRUE(environment.SerializeSettings(stream));
        EXPECT_EQ(stream.GetPosition(), block.size());

        GameSettings expected = BlockSettings();
        expected.m_nWidth = 1280;
        expected.m_nOption44 = nVersion > 17 ? 44 : 5;
        EXPECT_EQ(environment.GetSettings(), expected) << nVersion;
        EXPECT_EQ(stored.m_nOption6, 0); // the stored settings are not changed
    }
}

TEST(EnvironmentBlock, ShortBlockFails)
{
    const Bytes block = BlockBytes(true);
    for (const std::size_t nLength : {std::size_t{0}, std::size_t{1}, std::size_t{30}, block.size() - 1}) {
        CEnvironment environment;
        ArchiveStream stream(kArchiveVersionCurrent);
        const std::uint8_t nSpare = 0;
        const void* const pData = nLength ? static_cast<const void*>(block.data()) : &nSpare;
        ASSERT_TRUE(stream.OpenMemory(pData, static_cast<std::uint32_t>(nLength), kArchiveModeRead, false));
        EXPECT_FALSE(environment.SerializeSettings(stream)) << nLength;
        EXPECT_GT(stream.GetErrorCount(), 0) << nLength;
    }
}

// ApplyGameSettings raises the changed flag for the fields that are
// persisted with a game and not for the others, and always takes the record.
TEST_F(EnvironmentTest, ApplyGameSettingsComparesOnlyTheListedFields)
{
    struct Case {
        const char* pszField;
        std::function<void(GameSettings&)> change;
        bool bChanged;
    };
    const Case cases[] = {
        {"option 3", [](GameSettings& s) { s.m_nMessageWait = 1; }, true},
        {"option 4", [](GameSettings& s) { s.m_nOption4 = 1; }, true},
        {"option 5", [](GameSettings& s) { s.m_nOption5 = 1; }, true},
        {"option 6", [](GameSettings& s) { s.m_nOption6 = 1; }, true},
        {"option 7", [](GameSettings& s) { s.m_nOption7 = 0; }, true},
        {"option 8", [](GameSettings& s) { s.m_nOption8 = 1; }, true},
        {"option 43", [](GameSettings& s) { s.m_nOption43 = 0; }, true},
        {"option 9", [](GameSettings& s) { s.m_nOption9 = 1; }, true},
        {"option 10", [](GameSettings& s) { s.m_nOption10 = 0; }, true},
        {"option 12", [](GameSettings& s) { s.m_nOption12 = 1; }, true},
        {"option 13", [](GameSettings& s) { s.m_nOption13 = 1; }, true},
        {"option 14", [](GameSettings& s) { s.m_nOption14 = 1; }, true},
        {"value A", [](GameSettings& s) { s.m_nValueA = 0; }, true},
        {"value B", [](GameSettings& s) { s.m_nValueB = 0; }, true},
        {"option 29", [](GameSettings& s) { s.m_nOption29 = 1; }, true},
        {"option 37", [](GameSettings& s) { s.m_nOption37 = 1; }, true},
        {"option 38", [](GameSettings& s) { s.m_nOption38 = 1; }, true},
        {"option 39", [](GameSettings& s) { s.m_nOption39 = 0; }, true},
        {"option 44", [](GameSettings& s) { s.m_nOption44 = 0; }, true},
        {"byte D", [](GameSettings& s) { s.m_nByteD = 1; }, true},
        {"value E", [](GameSettings& s) { s.m_nValueE = 1; }, true},
        {"option 15", [](GameSettings& s) { s.m_nOption15 = 1; }, true},
        {"option 16", [](GameSettings& s) { s.m_nOption16 = 1; }, true},
        {"option 17", [](GameSettings& s) { s.m_nOption17 = 1; }, true},
        {"value C", [](GameSettings& s) { s.m_nValueC = 1; }, true},
        {"flag word", [](GameSettings& s) { s.m_nFlags ^= kSettingsFlagAutosaveDisable; }, true},
        {"adapter", [](GameSettings& s) { s.m_nAdapterNo = 1; }, true},
        {"output", [](GameSettings& s) { s.m_nOutputNo = 1; }, true},
        {"width", [](GameSettings& s) { s.m_nWidth = 1280; }, true},
        {"height", [](GameSettings& s) { s.m_nHeight = 720; }, true},
        {"graphics quality", [](GameSettings& s) { s.m_nGraphicsQuality = 1; }, true},
        {"camera class", [](GameSettings& s) { s.m_nCameraFar = 1; }, true},
        {"window mode", [](GameSettings& s) { s.m_nWindowMode = 0; }, false},
        {"option 11", [](GameSettings& s) { s.m_nOption11 = 0; }, false},
        {"hardware cursor", [](GameSettings& s) { s.m_nHardwareCursor = 1; }, false},
        {"option 40", [](GameSettings& s) { s.m_nOption40 = 1; }, false},
        {"extra values", [](GameSettings& s) { s.SetExtraValues(1, 2, 3, 4, 5, 6, 7); }, false},
        {"extra byte", [](GameSettings& s) { s.m_nExtraByte = 1; }, false},
    };
    CEnvironment unchanged;
    ClearChangedFlag(unchanged);
    for (const Case& c : cases) {
        CEnvironment environment = unchanged;
        GameSettings settings = *environment.GetStoredOptions();
        c.change(settings);
        environment.ApplyGameSettings(settings);
        EXPECT_EQ(environment.IsChanged(), c.bChanged) << c.pszField;
        EXPECT_EQ(*environment.GetStoredOptions(), settings) << c.pszField;
    }

    // The flag is never lowered here.
    CEnvironment environment;
    ASSERT_TRUE(environment.IsChanged());
    environment.ApplyGameSettings(*environment.GetStoredOptions());
    EXPECT_TRUE(environment.IsChanged());
}

TEST(Environment, TheProcessEnvironmentStartsAtTheDefaults)
{
    CEnvironment& environment = GetEnvironment();
    EXPECT_EQ(&environment, &GetEnvironment());
    EXPECT_EQ(environment.GetSettings(), GameSettings());
    EXPECT_EQ(*environment.GetStoredOptions(), GameSettings());
    EXPECT_TRUE(environment.IsChanged());
    EXPECT_TRUE(environment.IsWindowMode1());
    EXPECT_TRUE(environment.IsMoviePlayOn());
    EXPECT_FALSE(environment.IsTutorialInductionOn());
}

} // namespace
