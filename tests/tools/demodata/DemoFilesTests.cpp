#include "game/ai/AiManager.h"
#include "game/ai/AiStartup.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/script/AiScript.h"
#include "game/data/archive/FieldSerializers.h"
#include "game/data/world/GorvExpData.h"
#include "game/data/world/TextNames.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/text/TextUtil.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/demodata/DemoBehaviorTrees.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoShaders.h"
#include "tools/demodata/DemoTextures.h"
#include "tools/demodata/DemoWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>

namespace {

using namespace demodata;

std::uint32_t U32At(const Bytes& bytes, std::size_t nOffset)
{
    std::uint32_t nValue = 0;
    for (int i = 3; i >= 0; --i) nValue = nValue << 8 | bytes[nOffset + static_cast<std::size_t>(i)];
    return nValue;
}

std::uint16_t U16At(const Bytes& bytes, std::size_t nOffset)
{
    return static_cast<std::uint16_t>(bytes[nOffset] | bytes[nOffset + 1] << 8);
}

// Entry n of a package in layout 0.
std::span<const std::uint8_t> PackageEntry(const Bytes& bytes, std::uint32_t n)
{
    return std::span<const std::uint8_t>(bytes).subspan(U32At(bytes, 4 + 8 * n), U32At(bytes, 8 + 8 * n));
}

class DemoFiles : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        CWorldTest::SetUp();
        ASSERT_TRUE(BuildDemoWorld(Root()));
    }
};

// The game reads the terrain word at +4 and the area word at +6 of each
// hex's record; both must be the world's. The words are read here by hand,
// apart from the game's map data load (LoadHexMapData).
TEST_F(DemoFiles, MapFileHoldsEveryHexInIdOrder)
{
    const Bytes map = BuildMapFile(Root());
    ASSERT_EQ(map.size(), 4 + kMapHexCount * kMapRecordSize);
    EXPECT_EQ(U32At(map, 0), kMapHexCount);
    int nMismatches = 0;
    for (std::uint32_t nHex = 0; nHex < kMapHexCount; ++nHex) {
        const std::size_t nRecord = 4 + nHex * kMapRecordSize;
        const CHexData* const pHex = Root().GetHex(static_cast<int>(nHex));
        if (U16At(map, nRecord + 4) != pHex->GetTerrainId() || U16At(map, nRecord + 6) != pHex->GetAreaId())
            ++nMismatches;
    }
    EXPECT_EQ(nMismatches, 0);
    const std::size_t nCity1 = 4 + static_cast<std::size_t>(Root().GetCity(1)->GetHexId()) * kMapRecordSize;
    EXPECT_EQ(U16At(map, nCity1 + 6), kCityAreas[0]);
    EXPECT_EQ(U16At(map, nCity1 + 4), terrain::kPlain);
}

TEST_F(DemoFiles, ExperienceFileReadsBackThroughTheExperienceTables)
{
    const Bytes file = BuildExperienceFile();
    ASSERT_FALSE(file.empty());
    CGorvExpData tables;
    ASSERT_TRUE(tables.Build());
    ASSERT_TRUE(tables.LoadFromImage(file));
    for (int nLevel = 1; nLevel < CGorvExpData::kLevelCount; ++nLevel) {
        EXPECT_EQ(tables.GetLevelForExperience(DemoLevelThreshold(nLevel)), nLevel);
        EXPECT_EQ(tables.GetLevelForExperience(DemoLevelThreshold(nLevel) - 1), nLevel - 1);
        EXPECT_EQ(tables.GetLevelValue(nLevel), DemoLevelGroupCapacity(nLevel));
        EXPECT_EQ(tables.GetLevelThreshold(nLevel), DemoLevelBonus(nLevel) + CGorvExpData::kLevelValueBase);
    }
    for (const int nValue : {1, 50, 100}) {
        for (int k = 0; k < kAbilityCount; ++k)
            EXPECT_EQ(tables.GetGrowth(nValue)->GetValue(k), DemoGrowthValue(nValue, k))
                << nValue << "/" << k;
    }
    // Thresholds must rise with the value, or abilities would skip values.
    for (int v = 2; v < CGorvExpData::kGrowthCount; ++v)
        EXPECT_GT(tables.GetGrowth(v)->GetValue(4), tables.GetGrowth(v - 1)->GetValue(4));
}

TEST_F(DemoFiles, OpeningCameraFileLooksAtEachRulersCity)
{
    const Bytes file = BuildOpeningCameraFile(Root());
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(U32At(file, 0), 1u);
    const std::span<const std::uint8_t> table = PackageEntry(file, 0);
    ArchiveStream stream(0);
    ASSERT_TRUE(stream.OpenMemory(static_cast<const void*>(table.data()),
                                  static_cast<std::uint32_t>(table.size()), kArchiveModeRead, false));
    SIndexedTable52 cameras;
    ConstructIndexedTable52(cameras);
    SerializeIndexedTable(std::span<SIndexedQuad, SIndexedTable52::kCount>(cameras.m_entries), stream);
    EXPECT_EQ(stream.GetErrorCount(), 0);
    EXPECT_EQ(stream.GetRemaining(), 0u);
    for (int f = 1; f <= kForceCount; ++f) {
        const int nHex = Root().GetForce(f)->GetRulerFoothold()->GetHexId();
        const auto& values = cameras.m_entries[static_cast<std::size_t>(f)].m_values;
        EXPECT_EQ(values[0], nHex % kMapColumns) << f;
        EXPECT_EQ(values[1], nHex / kMapColumns) << f;
        EXPECT_EQ(values[2], kCameraDistance);
    }
    for (const int f : {0, kForceCount + 1, 51})
        EXPECT_EQ(cameras.m_entries[static_cast<std::size_t>(f)].m_values, (std::array<std::int32_t, 4>{}))
            << f;
}

TEST(DemoMessageFiles, GameMessagesFormatToTheirPlaceholders)
{
    const Bytes file = BuildGameMessageFile();
    CMessageManager manager;
    ASSERT_TRUE(manager.LoadFromImage(file.data(), file.size()));
    struct SCase {
        std::uint32_t m_nId;
        const char* m_pszText;
    };
    const SCase cases[] = {
        {0, "message 0"},
        {12, "message 12"},
        {10010, "message 10010"},
        {24829, "message 24829"},
        {40424, "message 40424"},
        {65000, "message 95000"},
        {14999, "message 14999"},
        {15000, ""},
        {50000, ""},
        {69999, "message 99999"},
        {95000, "message 95000"},
    };
    for (const SCase& c : cases) EXPECT_STREQ(manager.FormatMessage(c.m_nId), c.m_pszText) << c.m_nId;
    // A section-0 message read while a later section is current.
    manager.FormatMessage(30001);
    EXPECT_STREQ(manager.FormatMessage(12), "message 12");
}

class DemoDataMessages : public DemoFiles {
protected:
    void SetUp() override
    {
        DemoFiles::SetUp();
        const Bytes file = BuildDataMessageFile();
        ASSERT_TRUE(GetDataMessageTables().LoadFromImage(file.data(), file.size()));
    }
    void TearDown() override
    {
        UnloadDataMessages();
        DemoFiles::TearDown();
    }
};

TEST_F(DemoDataMessages, TextsNameTheirRows)
{
    EXPECT_STREQ(GetPersonOrMessageName(12), "person 12 name");
    EXPECT_STREQ(GetPersonOrMessageName(2156), "person 2156 name");
    EXPECT_STREQ(GetPersonOrMessageName(2157), "");
    EXPECT_STREQ(GetMessageTextCategory205(16), "data 221");
    EXPECT_STREQ(GetMessageText(1173), "male");
    EXPECT_STREQ(GetMessageText(2999), "text 2999");
    EXPECT_STREQ(GetDataMessageTable3Text(999), "table3 999");
    EXPECT_STREQ(GetDataMessageTables().GetText(2, 5), "table2 5");
}

// The texts the text utilities build names and numbers from.
TEST_F(DemoDataMessages, NamesAndNumbersAreBuiltFromThem)
{
    EXPECT_STREQ(FormatFullWidthNumber(-109), "\x81\x7C\x82\x50\x82\x4F\x82\x58");
    EXPECT_STREQ(GetForceNameOfRuler(RulerOfForce(1), false), "F1G1 force");
    EXPECT_EQ(std::string(Root().GetForce(2)->GetName()), "F8G8 force");
}

// The whole set written into a folder and read by the game's own loaders
// through the file service, at the paths the game asks for.
TEST_F(DemoFiles, WrittenSetLoadsThroughTheGameLoaders)
{
    testsupport::CTempFolder folder;
    std::string failed;
    ASSERT_EQ(WriteDemoDataFiles(folder.Path().string(), Root(), &failed), kWriteOk) << failed;
    for (const char* pszPath : {kMapFilePath, kExperienceFilePath, kOpeningCameraFilePath, kAiTreeFilePath,
                                kAiScriptFilePath, kGameMessageFilePath, kDataMessageFilePath,
                                kDemoShaderArchivePath, kDemoTexturedShaderArchivePath, kTestCardTexturePath})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / pszPath)) << pszPath;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "0010_JP"));
    const std::string map = testsupport::CTempFolder::ReadFile(folder / kMapFilePath);
    const Bytes built = BuildMapFile(Root());
    EXPECT_TRUE(map.size() == built.size() && std::memcmp(map.data(), built.data(), built.size()) == 0);

    testsupport::CEngineFixture engine(folder.Path());
    ASSERT_TRUE(engine.IsReady());
    ASSERT_TRUE(LoadGlobalGameMessages());
    EXPECT_STREQ(FormatGameMessage(20001), "message 20001");
    UnloadGameMessages();
    ASSERT_TRUE(LoadDataMessages());
    EXPECT_STREQ(GetPersonOrMessageName(60), "person 60 name");
    UnloadDataMessages();
    ASSERT_TRUE(CreateExpData());
    EXPECT_TRUE(LoadExpData());
    EXPECT_EQ(GetExpData()->GetLevelValue(10), DemoLevelGroupCapacity(10));
    DestroyExpData();
}

// The game's start hands the AI the set's tree file and script file: every
// level gets its tree (the troops one with its stamp, the other three as
// shared instances), and script 0 adds its two arguments.
TEST_F(DemoFiles, WrittenSetGivesTheAIEveryTreeAndItsScript)
{
    testsupport::CTempFolder folder;
    std::string failed;
    ASSERT_EQ(WriteDemoDataFiles(folder.Path().string(), Root(), &failed), kWriteOk) << failed;
    testsupport::CEngineFixture engine(folder.Path());
    ASSERT_TRUE(engine.IsReady());
    // Stops the AI before the engine goes, whichever way the test ends.
    struct SStopAI {
        ~SStopAI() { StopAI(); }
    } stopAI;
    ASSERT_EQ(StartAI(), 1);
    const CQuarlBehaviorTreeManager* const pTrees = GetAIBehaviorTreeManager();
    ASSERT_NE(pTrees, nullptr);
    EXPECT_EQ(pTrees->GetFileVersion(), 2u);
    struct SSlot {
        int m_nSlot;
        std::uint32_t m_nStamp;
        bool m_bShared;
    };
    for (const SSlot& slot : {SSlot{CQuarlBehaviorTreeManager::kForceTreeSlot, kDemoForceTreeStamp, true},
                              SSlot{CQuarlBehaviorTreeManager::kDistrictTreeSlot, kDemoDistrictTreeStamp, true},
                              SSlot{CQuarlBehaviorTreeManager::kTroopsTreeSlot, kDemoTroopsTreeStamp, false},
                              SSlot{CQuarlBehaviorTreeManager::kArmyUnitTreeSlot, kDemoArmyTreeStamp, true}}) {
        EXPECT_NE(pTrees->GetTree(slot.m_nSlot), nullptr) << slot.m_nSlot;
        EXPECT_EQ(pTrees->GetTreeStamp(slot.m_nSlot), slot.m_nStamp) << slot.m_nSlot;
        EXPECT_EQ(pTrees->GetSharedInstance(slot.m_nSlot) != nullptr, slot.m_bShared) << slot.m_nSlot;
    }
    const SAgentTrees& agentTrees = GetAIManager()->GetAgentTrees();
    EXPECT_TRUE(agentTrees.m_pForceInstance && agentTrees.m_pDistrictInstance && agentTrees.m_pArmyUnitInstance);
    EXPECT_EQ(GetAIManager()->GetTroopsTreeStamp(), kDemoTroopsTreeStamp);

    ScriptThreadSlot arguments;
    arguments.m_cells[0].m_nValue = 30;
    arguments.m_cells[1].m_nValue = 12;
    EXPECT_EQ(GetScriptManager().EvaluateScript(0, arguments), 42);
}

TEST_F(DemoFiles, WritingIntoAFileInPlaceOfAFolderFails)
{
    testsupport::CTempFolder folder;
    const std::filesystem::path blocker = folder.WriteFile("blocker", "not a folder");
    std::string failed;
    EXPECT_EQ(WriteDemoDataFiles(blocker.string(), Root(), &failed), kWriteNoFolder);
    EXPECT_EQ(failed, (blocker / "0000").string());
    // A file standing where a data file goes.
    std::filesystem::create_directories(folder / "set/0000/Map.bin");
    EXPECT_EQ(WriteDemoDataFiles((folder / "set").string(), Root(), &failed), kWriteFileFailed);
    EXPECT_EQ(failed, (folder / "set/0000/Map.bin").string());
}

} // namespace
