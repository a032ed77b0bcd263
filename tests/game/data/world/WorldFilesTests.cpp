#include "game/app/states/SaveState.h"
#include "game/data/world/WorldFiles.h"
#include "game/rules/map/MapRules.h"
#include "tests/game/data/ArchiveTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using archivetest::Bytes;
using archivetest::CArchiveTest;
using testsupport::CByteBuilder;

namespace {

bool EndsWith(const std::string& text, std::string_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class CWorldFilesTest : public CArchiveTest {
protected:
    // Map data with hex h holding terrain (h % 7) and area (h % 400), except
    // the hexes given by the test.
    static CByteBuilder MapData(std::uint32_t nHexes = kMapDataHexCount)
    {
        CByteBuilder bytes;
        bytes.U32(0x12345678);
        for (std::uint32_t nHex = 0; nHex < nHexes; ++nHex) {
            std::uint16_t nTerrain = static_cast<std::uint16_t>(nHex % 7);
            std::uint16_t nArea = static_cast<std::uint16_t>(nHex % 400);
            if (nHex == 1) {
                nTerrain = 40; // above the last terrain
                nArea = 600;   // above the last area
            }
            bytes.U32(0xFFFFFFFF).U16(nTerrain).U16(nArea).Fill(0xEE, 8);
        }
        return bytes;
    }
    void WriteMapData(const Bytes& bytes) const { m_folder.WriteFile("0000/Map.bin", bytes); }

    // A district whose repair resets it: a force and points but no head.
    void PlantRepairWitness()
    {
        CDistrictData& district = *Root().GetDistrict(20);
        district.SetForceId(3);
        district.SetKind(1);
        district.SetPoints(6);
    }
    bool RepairRan() { return Root().GetDistrict(20)->GetPoints() == 0; }

    std::size_t PendingSaveStates() const { return GetGameStateManager().GetPendingCount(); }
};

TEST_F(CWorldFilesTest, PathsOfTheArchiveFiles)
{
    struct Case {
        int m_nSlot;
        const char* m_pszTail;
    };
    const Case saves[] = {
        {0, "/savedata/svd00.grv"},     {7, "/savedata/svd07.grv"},     {49, "/savedata/svd49.grv"},
        {50, "/savedata/autosd00.grv"}, {59, "/savedata/autosd09.grv"},
    };
    for (const Case& c : saves) {
        const std::string path = GetSavePath(c.m_nSlot);
        EXPECT_TRUE(EndsWith(path, c.m_pszTail)) << path;
        EXPECT_TRUE(EndsWith(path, std::string("Ardenwork/GORV_DEMO") + c.m_pszTail)) << path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(GetSavePath(0)).parent_path()))
        << "building a save path makes its folders";

    const std::string folder = m_folder.Path().string();
    EXPECT_EQ(GetFixedDataPath(), folder + "/0010_JP/fixdata.grv");
    EXPECT_EQ(GetScenarioPath(3), folder + "/0010_JP/sceda03.grv");
    EXPECT_EQ(GetScenarioPath(99), folder + "/0010_JP/sceda99.grv");
    EXPECT_EQ(GetScenarioPath(100), "");
    EXPECT_EQ(GetScenarioPath(-1), "");
}

TEST_F(CWorldFilesTest, AScenarioWithoutAFileFailsWithAnEmptyErrorText)
{
    EXPECT_FALSE(Root().LoadScenario(100));
    EXPECT_TRUE(Root().GetErrorText().empty());
    EXPECT_FALSE(Root().LoadScenario(2));
    EXPECT_FALSE(Root().LoadSave(11, (m_folder / "none.grv").string().c_str()));
    EXPECT_TRUE(Root().GetErrorText().empty());
}

// A save's path argument replaces the slot's path; the slot number only goes
// into the header.
TEST_F(CWorldFilesTest, AGivenPathOverridesTheSlot)
{
    BuildWorld();
    const std::string path = (m_folder / "elsewhere.grv").string();
    CGRVArchive* const pArchive = Root().SaveWorld(12, path.c_str(), nullptr, nullptr);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_EQ(Root().FinishSave(pArchive), kArchiveOk);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(GetSavePath(12)));
    ASSERT_TRUE(Root().LoadSave(40, path.c_str()));
    EXPECT_EQ(World().GetPlayerForceId(), 3);
}

TEST_F(CWorldFilesTest, MapDataSetsEveryHexClamped)
{
    WriteMapData(MapData().Take());
    ASSERT_TRUE(LoadMapData());
    EXPECT_EQ(Root().GetHex(0)->GetTerrainId(), 0);
    EXPECT_EQ(Root().GetHex(1)->GetTerrainId(), 30);
    EXPECT_EQ(Root().GetHex(1)->GetAreaId(), 500);
    EXPECT_EQ(Root().GetHex(5)->GetTerrainId(), 5);
    EXPECT_EQ(Root().GetHex(5)->GetAreaId(), 5);
    EXPECT_EQ(Root().GetHex(48399)->GetTerrainId(), 48399 % 7);
    EXPECT_EQ(Root().GetHex(48399)->GetAreaId(), 48399 % 400);
}

TEST_F(CWorldFilesTest, ShortOrMissingMapDataChangesNoHex)
{
    Root().GetHex(3)->SetTerrainId(9);
    EXPECT_FALSE(LoadMapData()) << "missing";
    Bytes shortData = MapData().Take();
    shortData.pop_back();
    WriteMapData(shortData);
    EXPECT_FALSE(LoadMapData());
    EXPECT_EQ(Root().GetHex(3)->GetTerrainId(), 9);
}

TEST_F(CWorldFilesTest, FixedDataNeedsBothFiles)
{
    BuildWorld();
    ASSERT_EQ(WriteDataFile(GetFixedDataPath(), false, true), kArchiveOk);
    EXPECT_FALSE(LoadFixedData()) << "no map data";
    WriteMapData(MapData().Take());
    EXPECT_TRUE(LoadFixedData());
    std::filesystem::remove(GetFixedDataPath());
    EXPECT_FALSE(LoadFixedData());

    // A scenario loads without its fixed data (the failure is only logged).
    ASSERT_EQ(WriteDataFile(GetScenarioPath(0), true, false), kArchiveOk);
    EXPECT_TRUE(Root().LoadScenario(0));
}

// ---------------------------------------------------------------------------
// The automatic save

TEST_F(CWorldFilesTest, AutomaticSavesRotateOverTheTenSlots)
{
    BuildWorld();
    struct Case {
        int m_nLast;
        int m_nNext;
    };
    const Case cases[] = {{50, 51}, {58, 59}, {59, 50}, {12, 50}, {70, 50}};
    for (const Case& c : cases) {
        GetSaveLoadManager().SetLastAutoSlot(c.m_nLast);
        GetGameStateManager().ClearPending();
        RequestAutoSave();
        EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), c.m_nNext) << c.m_nLast;
        EXPECT_EQ(GetPendingSaveRequest().m_szPath, GetSavePath(c.m_nNext));
        EXPECT_EQ(GetPendingSaveRequest().m_nSlot, 50) << "every automatic request names slot 50";
        EXPECT_TRUE(GetPendingSaveRequest().m_szComment.empty());
        ASSERT_EQ(PendingSaveStates(), 1u);
        const auto* const pState = dynamic_cast<const CSaveState*>(GetGameStateManager().GetPending(0));
        ASSERT_NE(pState, nullptr);
        EXPECT_EQ(pState->GetName(), "CSaveState");
    }
}

// With no last slot known the manager scans the slot files first: the
// newest automatic save decides, and without one the rotation starts at 50.
TEST_F(CWorldFilesTest, AnUnknownLastSlotIsFoundByAScan)
{
    BuildWorld();
    RequestAutoSave();
    EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 50) << "no automatic save yet";

    // Two automatic saves; the one in slot 53 carries the later date-time.
    Bytes older;
    for (const int nSlot : {53, 57}) {
        CGRVArchive::SaveDataHeader header;
        InitSaveHeader(header);
        header.m_saveTime = {2030, 5, 0, 1, 10, 0, 0, 0};
        if (nSlot == 53) header.m_saveTime.m_nDay = 2;
        Bytes file = CByteBuilder().I32(26).Take();
        const Bytes bytes =
            worldtest::Write(26, false, [&](ArchiveStream& s) { SerializeSaveHeader(header, s); });
        file.insert(file.end(), bytes.begin(), bytes.end());
        WriteBytes(GetSavePath(nSlot), file);
    }
    GetSaveLoadManager().SetLastAutoSlot(CSaveLoadManager::kNoSlot);
    RequestAutoSave();
    EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 54);
    ASSERT_TRUE(GetSaveLoadManager().GetSlotHeader(57).has_value());
    EXPECT_FALSE(GetSaveLoadManager().GetSlotHeader(58).has_value());
}

TEST_F(CWorldFilesTest, NoAutomaticSaveDuringATutorialOrWhenSwitchedOffOrHeldByTheWorld)
{
    BuildWorld();
    const auto expectNothing = [&](const char* pszWhy) {
        PlantRepairWitness();
        GetSaveLoadManager().SetLastAutoSlot(55);
        RequestAutoSave();
        EXPECT_FALSE(RepairRan()) << pszWhy << ": not even the repair";
        EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 55) << pszWhy;
        EXPECT_EQ(PendingSaveStates(), 0u) << pszWhy;
    };

    GetTutorialState().m_nRunning = 1;
    expectNothing("tutorial");
    GetTutorialState().m_nRunning = 0;

    GetEnvironment().GetSettings().SetOption(kOptionAutoSave, 0);
    expectNothing("option 36 off");
    GetEnvironment().GetSettings().SetOption(kOptionAutoSave, 1);

    World().SetStateFlags(1);
    expectNothing("world flag bit 0");
    World().SetStateFlags(0);

    PlantRepairWitness();
    RequestAutoSave();
    EXPECT_TRUE(RepairRan()) << "a save that goes ahead repairs the world first";
    EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 56);
    EXPECT_EQ(PendingSaveStates(), 1u);
}

// The request keeps its own copy: the caller's strings are freed.
TEST_F(CWorldFilesTest, APendingSaveRequestIsCopied)
{
    SSaveRequest request{7, "a/b.grv", "comment"};
    SetPendingSaveRequest(request);
    EXPECT_TRUE(request.m_szPath.empty());
    EXPECT_TRUE(request.m_szComment.empty());
    EXPECT_EQ(GetPendingSaveRequest().m_nSlot, 7);
    EXPECT_EQ(GetPendingSaveRequest().m_szPath, "a/b.grv");
    EXPECT_EQ(GetPendingSaveRequest().m_szComment, "comment");
}

} // namespace
