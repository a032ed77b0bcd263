#include "game/data/world/WorldFiles.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/turn/HexMapData.h"
#include "tests/game/data/ArchiveTestSupport.h"
#include "tests/support/WorldBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using archivetest::Bytes;
using archivetest::CArchiveTest;
using worldbuild::CWorldBuilder;

namespace {

bool EndsWith(const std::string& text, std::string_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class CWorldFilesTest : public CArchiveTest {
protected:
    // Map data with hex h holding terrain (h % 7) and area (h % 400), except
    // hex 1, which holds a terrain above the last (40) and an area above the
    // last (600).
    static Bytes MapData()
    {
        return CWorldBuilder::MapDataBytes([](int nHex) { return nHex == 1 ? 40 : nHex % 7; },
                                           [](int nHex) { return nHex == 1 ? 600 : nHex % 400; },
                                           {0x12345678, 0xFF, 0xEE});
    }
    void WriteMapData(const Bytes& bytes) const { m_folder.WriteFile("0000/Map.bin", bytes); }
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
    WriteMapData(MapData());
    ASSERT_TRUE(LoadHexMapData());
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
    EXPECT_FALSE(LoadHexMapData()) << "missing";
    Bytes shortData = MapData();
    shortData.pop_back();
    WriteMapData(shortData);
    EXPECT_FALSE(LoadHexMapData());
    EXPECT_EQ(Root().GetHex(3)->GetTerrainId(), 9);
}

// One record per hex in the stored layout: terrain word at +4, area word at
// +6; the other twelve bytes are not the hex's.
TEST_F(CWorldFilesTest, HexMapDataClampsAndTouchesNothingElse)
{
    struct Case {
        int m_nHex;
        std::uint16_t m_nTerrain;
        std::uint16_t m_nArea;
        int m_nTerrainStored;
        int m_nAreaStored;
    };
    const Case cases[] = {
        {7, 45, 700, 30, 500}, {8, 30, 500, 30, 500}, {9, 31, 501, 30, 500}, {10, 0xFFFF, 0xFFFF, 30, 500},
        {48399, 3, 499, 3, 499},
    };
    const auto stored = [&cases](int nHex, std::uint16_t nDefault, std::uint16_t Case::*pField) {
        for (const Case& c : cases) {
            if (c.m_nHex == nHex) return c.*pField;
        }
        return nDefault;
    };
    const auto terrain = [&stored](int nHex) { return stored(nHex, 1, &Case::m_nTerrain); };
    const auto area = [&stored](int nHex) { return stored(nHex, 2, &Case::m_nArea); };
    const Bytes file = CWorldBuilder::MapDataBytes(terrain, area, {0, 0xA5, 0x5A});
    ASSERT_EQ(file.size(), kMapDataFileBytes);
    Root().GetHex(7)->SetForceId(6);
    Root().GetHex(7)->SetConditionTime(300);
    WriteMapData(file);
    ASSERT_TRUE(LoadHexMapData());
    for (const Case& c : cases) {
        EXPECT_EQ(Root().GetHex(c.m_nHex)->GetTerrainId(), c.m_nTerrainStored) << c.m_nHex;
        EXPECT_EQ(Root().GetHex(c.m_nHex)->GetAreaId(), c.m_nAreaStored) << c.m_nHex;
    }
    EXPECT_EQ(Root().GetHex(0)->GetAreaId(), 2);
    EXPECT_EQ(Root().GetHex(7)->GetForceId(), 6) << "the owner is not the file's";
    EXPECT_EQ(Root().GetHex(7)->GetConditionTime(), 300);
}

TEST_F(CWorldFilesTest, HexMapDataOfAnyShortLengthChangesNoHex)
{
    Root().GetHex(0)->SetTerrainId(9);
    Root().GetHex(0)->SetAreaId(9);
    const Bytes full = MapData();
    for (const std::size_t nSize : {std::size_t{0}, std::size_t{4}, std::size_t{4 + 16}, full.size() - 16,
                                    full.size() - 1}) {
        WriteMapData(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(nSize)));
        EXPECT_FALSE(LoadHexMapData()) << nSize;
        EXPECT_EQ(Root().GetHex(0)->GetTerrainId(), 9) << nSize;
        EXPECT_EQ(Root().GetHex(0)->GetAreaId(), 9) << nSize;
    }
    Bytes longer = full;
    longer.push_back(0);
    WriteMapData(longer);
    EXPECT_TRUE(LoadHexMapData()) << "bytes past the last hex are not read";
}

TEST_F(CWorldFilesTest, FixedDataNeedsBothFiles)
{
    BuildWorld();
    ASSERT_EQ(WriteDataFile(GetFixedDataPath(), false, true), kArchiveOk);
    EXPECT_FALSE(LoadFixedData()) << "no map data";
    WriteMapData(MapData());
    EXPECT_TRUE(LoadFixedData());
    std::filesystem::remove(GetFixedDataPath());
    EXPECT_FALSE(LoadFixedData());

    // A scenario loads without its fixed data (the failure is only logged).
    ASSERT_EQ(WriteDataFile(GetScenarioPath(0), true, false), kArchiveOk);
    EXPECT_TRUE(Root().LoadScenario(0));
}

} // namespace
