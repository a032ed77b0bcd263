#include "game/data/world/GorvExpData.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempFolder.h"

#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using testsupport::CTempFolder;
using worldtest::Bytes;

class CExpDataTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        CWorldTest::SetUp();
        ASSERT_TRUE(CreateExpData());
        m_pExp = GetExpData();
        ASSERT_NE(m_pExp, nullptr);
    }

    void TearDown() override
    {
        DestroyExpData();
        CWorldTest::TearDown();
    }

    // Levels 1..10 begin at 100, 300, 600, ... and carry capacity 10 + n and
    // bonus n.
    void SetLevels()
    {
        std::uint32_t nThreshold = 0;
        for (int n = 1; n <= 10; ++n) {
            nThreshold += 100u * static_cast<std::uint32_t>(n);
            m_pExp->GetLevel(n)->Set(nThreshold, 10 + n, n);
        }
    }

    CGorvExpData* m_pExp = nullptr;
};

// The experience file: a package (entry count, then offset and size of each
// entry) holding the level table and the growth table, each an indexed table.
Bytes ExperienceFile(std::uint32_t nEntries = 2)
{
    CByteBuilder levels;
    levels.I32(11);
    for (int n = 0; n < 11; ++n)
        levels.I32(n)
            .U32(static_cast<std::uint32_t>(n * 1000))
            .U8(static_cast<std::uint8_t>(n + 5))
            .U8(static_cast<std::uint8_t>(n));
    CByteBuilder growth;
    growth.I32(101);
    for (int v = 0; v < 101; ++v) {
        growth.I32(v);
        for (int a = 0; a < 5; ++a) growth.U32(static_cast<std::uint32_t>(v * 10 + a));
    }
    const Bytes levelBytes = levels.Take();
    const Bytes growthBytes = growth.Take();
    const std::uint32_t nHeader = 4 + 8 * nEntries;
    CByteBuilder file;
    file.U32(nEntries);
    file.U32(nHeader).U32(static_cast<std::uint32_t>(levelBytes.size()));
    if (nEntries > 1)
        file.U32(nHeader + static_cast<std::uint32_t>(levelBytes.size()))
            .U32(static_cast<std::uint32_t>(growthBytes.size()));
    file.Bytes(levelBytes).Bytes(growthBytes);
    return file.Take();
}

TEST_F(CExpDataTest, LevelsFollowTheThresholds)
{
    SetLevels(); // 100, 300, 600, 1000, ...
    struct SCase {
        std::uint32_t nExperience;
        int nLevel;
    };
    const SCase cases[] = {{0, 0},   {99, 0},   {100, 1},   {299, 1},
                           {300, 2}, {5499, 9}, {5500, 10}, {0xFFFFFFFF, 10}};
    for (const SCase& c : cases)
        EXPECT_EQ(m_pExp->GetLevelForExperience(c.nExperience), c.nLevel) << c.nExperience;
}

TEST_F(CExpDataTest, LevelValuesReadTheLevelEntryOrLevelZero)
{
    SetLevels();
    EXPECT_EQ(m_pExp->GetLevelValue(3), 13);
    EXPECT_EQ(m_pExp->GetLevelThreshold(3), 3 + 30);
    EXPECT_EQ(m_pExp->GetLevelThreshold(10), 10 + 30);
    // Level 0 is never valid, so it and every level beyond 10 give 0, not 30.
    m_pExp->GetLevel(0)->Set(0, 99, 99);
    for (const int nLevel : {0, 11, -1}) {
        EXPECT_EQ(m_pExp->GetLevelThreshold(nLevel), 0) << nLevel;
        EXPECT_EQ(m_pExp->GetLevelValue(nLevel), 0) << nLevel;
    }
    EXPECT_FALSE(IsValidExpRecord(nullptr));
    EXPECT_FALSE(IsValidExpRecord(m_pExp->GetGrowth(0)));
    EXPECT_TRUE(IsValidExpRecord(m_pExp->GetGrowth(100)));
    EXPECT_EQ(m_pExp->GetGrowth(101), nullptr);
    EXPECT_EQ(m_pExp->GetGrowth(7)->GetValue(5), 0u);
}

TEST_F(CExpDataTest, TablesAreReadFromTheExperienceFile)
{
    ASSERT_TRUE(m_pExp->LoadFromImage(ExperienceFile()));
    EXPECT_EQ(m_pExp->GetLevel(4)->GetThreshold(), 4000u);
    EXPECT_EQ(m_pExp->GetLevel(4)->GetGroupCapacity(), 9);
    EXPECT_EQ(m_pExp->GetLevel(4)->GetLevelBonus(), 4);
    EXPECT_EQ(m_pExp->GetGrowth(100)->GetValue(4), 1004u);
    EXPECT_EQ(m_pExp->GetLevelForExperience(4500), 4);
}

TEST_F(CExpDataTest, AnExperienceFileThatIsNoPackageIsRefused)
{
    Bytes wrongOffset = ExperienceFile();
    wrongOffset[4] = 0xF0; // the level table's offset lies beyond the file
    const Bytes cases[] = {ExperienceFile(1), wrongOffset, Bytes{1, 0, 0}, Bytes{}};
    for (const Bytes& image : cases) EXPECT_FALSE(m_pExp->LoadFromImage(image)) << image.size();
}

TEST_F(CExpDataTest, LoadReadsTheDataFileOfTheProgramFolder)
{
    EXPECT_FALSE(LoadExpData()) << "no file in the test's folder";

    CTempFolder folder;
    const Bytes file = ExperienceFile();
    folder.WriteFile("0000/experience_data.bin", std::vector<unsigned char>(file.begin(), file.end()));
    testsupport::CEngineFixture engine(folder.Path());
    ASSERT_TRUE(engine.IsReady());
    EXPECT_TRUE(LoadExpData());
    EXPECT_EQ(m_pExp->GetLevel(2)->GetThreshold(), 2000u);
}

TEST(ExpData, NothingToLoadWithoutTheHolder)
{
    EXPECT_EQ(GetExpData(), nullptr);
    EXPECT_FALSE(LoadExpData());
    DestroyExpData(); // no holder: nothing happens
}

} // namespace
