// The demo data set through the game's own loaders and savers, end to end:
// the set written into a temporary game folder, scenario 0 loaded, army
// units put in the field, the world saved to slot 0 under the temporary
// HOME and loaded back; and corrupt copies of each archive file, which must
// fail with their code and leave the reset world behind.

#include "game/services/save/SaveCompressor.h"
#include "game/data/archive/SaveHeader.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldFiles.h"
#include "tests/game/data/ArchiveTestSupport.h"
#include "tests/support/AreaHexCompare.h"
#include "tests/support/WorldCompare.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoWorld.h"
#include "tools/demodata/WorldCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using archivetest::Bytes;
using namespace demodata;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Offsets into the files as the demo set and the save writer make them.
constexpr std::size_t kDataBodyOffset = 4 + kDataHeaderSize;
using archivetest::kSaveBodyOffset;
// The header's version byte: after the version word, magic, ruler name,
// title, comment, save time, start year and six single bytes.
constexpr std::size_t kSaveHeaderVersionOffset = 4 + 16 + 10 + 17 + 41 + 16 + 2 + 6;
// The first section's count: behind the body version (and, in a state body,
// the empty order block and the state word).
constexpr std::size_t kFixedFirstCountOffset = kDataBodyOffset + 4;
constexpr std::size_t kScenarioFirstCountOffset = kDataBodyOffset + 4 + archivetest::kEmptyOrderBlockBytes + 4;
constexpr std::size_t kSaveFirstCountOffset = archivetest::kStateWordOffset + 4;

// The demo set is built and written once; every test writes the same bytes
// into its own temporary game folder.
class DemoEndToEnd : public archivetest::CArchiveTest {
protected:
    void SetUp() override
    {
        CArchiveTest::SetUp();
        static std::map<std::string, Bytes> s_files;
        if (s_files.empty()) {
            ASSERT_TRUE(BuildDemoWorld(Root()));
            std::string failed;
            ASSERT_EQ(WriteDemoDataSet(m_folder.Path().string(), Root(), &failed), kWriteOk) << failed;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path())) {
                if (entry.is_regular_file())
                    s_files[std::filesystem::relative(entry.path(), m_folder.Path()).string()] =
                        ReadBytes(entry.path());
            }
        } else {
            for (const auto& [relative, bytes] : s_files) WriteBytes(m_folder / relative, bytes);
        }
        Root().ResetWorld();
    }

    static testsupport::SWorldSnapshot Snapshot() { return testsupport::TakeWorldSnapshot(*GetGorvData()); }
};

// The scenario brings back the demo world as its builder made it: written
// again from the loaded world, its body is the same byte for byte (the
// header differs only by its time). Hex owners are no scenario state: they
// stay 0 until the rules set them.
TEST_F(DemoEndToEnd, ScenarioLoadsTheWorldTheBuilderMade)
{
    ASSERT_TRUE(BuildDemoWorld(Root()));
    const std::string builtPath = (m_folder / "built.grv").string();
    const std::string loadedPath = (m_folder / "loaded.grv").string();
    ASSERT_EQ(WriteDataFile(builtPath, true, false), kArchiveOk);
    Root().ResetWorld();

    ASSERT_TRUE(Root().LoadScenario(0)) << Root().GetErrorText();
    EXPECT_EQ(Joined(CheckWorld(Root(), EHexOwners::NotYetSet)), "");
    ASSERT_EQ(WriteDataFile(loadedPath, true, false), kArchiveOk);
    const Bytes built = ReadBytes(builtPath);
    const Bytes loaded = ReadBytes(loadedPath);
    ASSERT_EQ(built.size(), loaded.size());
    const auto mismatch = std::mismatch(built.begin() + kDataBodyOffset, built.end(), loaded.begin() + kDataBodyOffset);
    EXPECT_TRUE(mismatch.first == built.end()) << "first difference at byte " << (mismatch.first - built.begin());

    EXPECT_EQ(Root().GetForceList().Size(), static_cast<std::uint64_t>(kForceCount));
    EXPECT_EQ(Root().GetCityList().Size(), static_cast<std::uint64_t>(kCityCount));
    EXPECT_EQ(Root().GetGateList().Size(), static_cast<std::uint64_t>(kGateCount));
    EXPECT_EQ(Root().GetDistrictList().Size(), static_cast<std::uint64_t>(kDistrictCount));
    // Every person but the one who has not yet appeared is in play.
    EXPECT_EQ(Root().GetPersonList().Size(), static_cast<std::uint64_t>(kPersonCount - 1));
    EXPECT_TRUE(Root().GetArmyUnitList().IsEmpty()) << "a scenario stores no army units";
    EXPECT_EQ(World().GetStartDate().m_nYear, kStartYear);
    EXPECT_EQ(Root().GetHex(AreaCentreHex(kCityAreas[0]))->GetForceId(), 0);
}

TEST_F(DemoEndToEnd, SaveToSlot0LoadsBackFieldForField)
{
    ASSERT_TRUE(Root().LoadScenario(0)) << Root().GetErrorText();
    ASSERT_TRUE(AddDemoArmyUnits(Root()));
    EXPECT_EQ(Joined(CheckWorld(Root(), EHexOwners::NotYetSet)), "");
    ASSERT_EQ(Root().GetArmyUnitList().Size(), static_cast<std::uint64_t>(kArmyUnitCount));
    ASSERT_EQ(CountTroopsArmyUnits(*Root().GetTroops(kDemoTroopsId)), 2);

    ASSERT_EQ(Save(0, "demo"), kArchiveOk);
    const std::filesystem::path slot0 = GetSavePath(0);
    EXPECT_EQ(slot0.filename(), "svd00.grv");
    EXPECT_EQ(slot0.parent_path().filename(), "savedata");
    EXPECT_TRUE(std::filesystem::is_regular_file(slot0));
    EXPECT_EQ(std::filesystem::relative(slot0, m_folder.Path()).native().rfind("..", 0), std::string::npos)
        << "the save lies under the temporary HOME: " << slot0;

    const testsupport::SWorldSnapshot saved = Snapshot();
    Root().ResetWorld();
    ASSERT_NE(testsupport::DescribeWorldDifferences(saved, Snapshot()), "") << "the reset must clear the world";

    ASSERT_TRUE(Root().LoadSave(0, nullptr)) << Root().GetErrorText();
    EXPECT_EQ(testsupport::DescribeWorldDifferences(saved, Snapshot()), "");
    EXPECT_EQ(Joined(CheckWorld(Root(), EHexOwners::NotYetSet)), "");
    // The units are in the field again, their leaders in them.
    for (const SDemoArmyUnit& demo : kDemoArmyUnits) {
        const CArmyUnitData& unit = *Root().GetArmyUnit(demo.m_nUnitId);
        EXPECT_TRUE(unit.IsValid()) << demo.m_nUnitId;
        EXPECT_EQ(unit.GetLeader(), demo.m_nLeader);
        EXPECT_EQ(unit.GetSoldiers(), demo.m_nSoldiers);
        ELocationType eType = ELocationType::None;
        int nIndex = 0;
        Root().FindPerson(demo.m_nLeader)->GetLocation(eType, nIndex);
        EXPECT_EQ(eType, ELocationType::ArmyUnit);
        EXPECT_EQ(nIndex, demo.m_nUnitId);
    }
    EXPECT_EQ(Root().GetArmyUnitList().Size(), static_cast<std::uint64_t>(kArmyUnitCount));
    EXPECT_EQ(CountTroopsArmyUnits(*Root().GetTroops(kDemoTroopsId)), 2);
}

// The area-hex walks read the index the loads keep; after every load, over
// a reset world or over a loaded one, each area's walk yields the hexes the
// walk of the whole pool yields, in its order.
TEST_F(DemoEndToEnd, AreaHexWalksMatchThePoolWalkAfterEveryLoad)
{
    struct SStep {
        const char* pszName;
        bool (*load)();
    };
    const SStep steps[] = {
        {"scenario 0", [] { return GetGorvData()->LoadScenario(0); }},
        {"scenario 0 over the loaded scenario", [] { return GetGorvData()->LoadScenario(0); }},
        {"slot 0", [] { return GetGorvData()->LoadSave(0, nullptr); }},
        {"the fixed data over the loaded save", [] { return ::LoadFixedData(); }},
        {"the fixed data over hexes moved to other areas",
         [] {
             // Every seventh hex to another area or to none; the file's
             // areas then move them back.
             for (int nHex = 0; nHex <= record_ids::kMaxHex; nHex += 7)
                 GetGorvData()->GetHex(nHex)->SetAreaId(nHex % 3 == 0 ? 0 : (nHex * 31) % 500 + 1);
             return ::LoadFixedData();
         }},
        {"scenario 0 over the save", [] { return GetGorvData()->LoadScenario(0); }},
    };
    ASSERT_TRUE(Root().LoadScenario(0)) << Root().GetErrorText();
    ASSERT_TRUE(AddDemoArmyUnits(Root()));
    ASSERT_EQ(Save(0, "demo"), kArchiveOk);
    for (const SStep& step : steps) {
        ASSERT_TRUE(step.load()) << step.pszName << ": " << Root().GetErrorText();
        EXPECT_GT(Root().GetAreaHexIndex().CountIndexedHexes(), 0) << step.pszName;
        EXPECT_EQ(testsupport::DescribeAreaHexWalkDifferences(Root()), "") << step.pszName;
    }
    Root().ResetWorld();
    EXPECT_EQ(Root().GetAreaHexIndex().CountIndexedHexes(), 0);
}

// The loads through the index make the world the pool walks made: every
// stored field, the hexes' owners among them, and the area values the
// rebuild derives from the hexes, which nothing stores.
TEST_F(DemoEndToEnd, LoadsMakeTheSameWorldAsThePoolWalks)
{
    struct SDerived {
        int nPassable;
        int nHeld;
        int nOwner;
        bool bFlagged;
        bool operator==(const SDerived&) const = default;
    };
    const auto derived = [] {
        std::vector<SDerived> values;
        for (int nArea = 0; nArea <= record_ids::kMaxArea; ++nArea) {
            const CAreaData& area = *GetGorvData()->GetArea(nArea);
            values.push_back(
                {area.GetPassableHexes(), area.GetWordB(), area.GetOwner(), area.HasFlaggedArmyUnit()});
        }
        return values;
    };
    ASSERT_TRUE(Root().LoadScenario(0)) << Root().GetErrorText();
    ASSERT_TRUE(AddDemoArmyUnits(Root()));
    ASSERT_EQ(Save(0, "demo"), kArchiveOk);

    struct SLoad {
        const char* pszName;
        bool (*load)();
    };
    const SLoad loads[] = {
        {"scenario 0", [] { return GetGorvData()->LoadScenario(0); }},
        {"slot 0", [] { return GetGorvData()->LoadSave(0, nullptr); }},
    };
    for (const SLoad& load : loads) {
        CAreaHexIterator::SetPoolWalkForReference(true);
        const bool bReferenceLoaded = load.load();
        const testsupport::SWorldSnapshot reference = Snapshot();
        const std::vector<SDerived> referenceDerived = derived();
        CAreaHexIterator::SetPoolWalkForReference(false);
        ASSERT_TRUE(bReferenceLoaded) << load.pszName;

        Root().ResetWorld();
        ASSERT_TRUE(load.load()) << load.pszName << ": " << Root().GetErrorText();
        EXPECT_EQ(testsupport::DescribeWorldDifferences(reference, Snapshot()), "") << load.pszName;
        EXPECT_TRUE(derived() == referenceDerived) << load.pszName;
    }
}

// ---------------------------------------------------------------------------
// Corrupt files

enum class EFile { FixedData, Scenario, Save };

const char* FileName(EFile eFile)
{
    switch (eFile) {
    case EFile::FixedData: return "fixed data";
    case EFile::Scenario: return "scenario";
    case EFile::Save: return "save";
    }
    return "?";
}

class DemoCorruptFiles : public DemoEndToEnd {
protected:
    // The good files, and the plain forms of the scenario and the save,
    // whose framing words lie at known offsets; made once.
    struct SGoodFiles {
        Bytes m_fixed;
        Bytes m_scenario;
        Bytes m_save;
        Bytes m_plainScenario;
        Bytes m_plainSave;
    };

    void SetUp() override
    {
        DemoEndToEnd::SetUp();
        if (HasFatalFailure()) return;
        static SGoodFiles s_good;
        if (s_good.m_save.empty()) {
            ASSERT_TRUE(Root().LoadScenario(0)) << Root().GetErrorText();
            // The scenario again, with a plain body (the loaded world writes
            // the scenario it was read from).
            const std::string plainPath = GetScenarioPath(0) + ".plain";
            ASSERT_EQ(WriteDataFile(plainPath, true, false), kArchiveOk);
            s_good.m_plainScenario = ReadBytes(plainPath);
            ASSERT_TRUE(AddDemoArmyUnits(Root()));
            s_good.m_plainSave = PlainSaveImage(0);
            ASSERT_EQ(Save(0, "demo"), kArchiveOk);
            s_good.m_save = ReadBytes(GetSavePath(0));
            s_good.m_fixed = ReadBytes(GetFixedDataPath());
            s_good.m_scenario = ReadBytes(GetScenarioPath(0));
        }
        m_good = &s_good;
        WriteBytes(GetSavePath(0), s_good.m_save);
        Root().ResetWorld();
        m_resetBodies = WorldBodies();
    }

    // What the world stores, fixed fields and state (with the save-only
    // tail): the bytes of both bodies as they would be written now.
    static Bytes WorldBodies()
    {
        Bytes bytes = FixedBody();
        const Bytes state = StateBody();
        bytes.insert(bytes.end(), state.begin(), state.end());
        return bytes;
    }

    const std::filesystem::path PathOf(EFile eFile) const
    {
        switch (eFile) {
        case EFile::FixedData: return GetFixedDataPath();
        case EFile::Scenario: return GetScenarioPath(0);
        case EFile::Save: return GetSavePath(0);
        }
        return {};
    }
    const Bytes& GoodBytes(EFile eFile) const
    {
        return eFile == EFile::FixedData ? m_good->m_fixed
               : eFile == EFile::Scenario ? m_good->m_scenario
                                           : m_good->m_save;
    }

    // The archive's own code for the file.
    int ArchiveLoad(EFile eFile) const
    {
        CGRVArchive archive;
        switch (eFile) {
        case EFile::FixedData: return archive.LoadFixedData();
        case EFile::Scenario: return archive.LoadScenario(0, nullptr);
        case EFile::Save: return archive.LoadSave(0, nullptr);
        }
        return 1;
    }

    // Puts bytes in the place of the file and checks the archive's code;
    // then loads it through the world and checks that the world stores what
    // the reset world stores (the archive load above has already read into
    // the world whatever it could, so a world load that kept that would
    // show). The good file is put back afterwards.
    void ExpectRefused(EFile eFile, const Bytes& bytes, int nCode, const std::string& what)
    {
        SCOPED_TRACE(std::string(FileName(eFile)) + ": " + what);
        WriteBytes(PathOf(eFile), bytes);
        EXPECT_EQ(ArchiveLoad(eFile), nCode);
        if (eFile == EFile::FixedData)
            EXPECT_FALSE(::LoadFixedData());
        else
            EXPECT_FALSE(eFile == EFile::Scenario ? Root().LoadScenario(0) : Root().LoadSave(0, nullptr));
        const Bytes after = WorldBodies();
        const auto mismatch = std::mismatch(after.begin(), after.end(), m_resetBodies.begin(), m_resetBodies.end());
        EXPECT_TRUE(mismatch.first == after.end() && mismatch.second == m_resetBodies.end())
            << "the world differs from the reset one at byte " << (mismatch.first - after.begin()) << " of "
            << after.size();
        EXPECT_EQ(testsupport::DescribeAreaHexWalkDifferences(Root()), "");
        WriteBytes(PathOf(eFile), GoodBytes(eFile));
    }

    static Bytes Truncated(const Bytes& bytes, std::size_t nKeep) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nKeep)); }
    static Bytes WithI32(Bytes bytes, std::size_t nOffset, std::int32_t nValue)
    {
        PatchI32(bytes, nOffset, nValue);
        return bytes;
    }
    static Bytes Flipped(Bytes bytes, std::size_t nOffset)
    {
        bytes[nOffset] ^= 0xFF;
        return bytes;
    }

    static int BrokenCode(EFile eFile)
    {
        return eFile == EFile::FixedData ? kArchiveFixedDataBroken
               : eFile == EFile::Scenario ? kArchiveScenarioBroken
                                           : kArchiveSaveBroken;
    }

    const SGoodFiles* m_good = nullptr;
    Bytes m_resetBodies;
};

TEST_F(DemoCorruptFiles, TruncatedFilesAreBroken)
{
    for (const EFile eFile : {EFile::FixedData, EFile::Scenario, EFile::Save}) {
        const Bytes& good = GoodBytes(eFile);
        ExpectRefused(eFile, Truncated(good, 60), BrokenCode(eFile), "inside the header");
        ExpectRefused(eFile, Truncated(good, good.size() / 2), BrokenCode(eFile), "half the body");
    }
    ExpectRefused(EFile::Save, {}, kArchiveOpenFailed, "empty");
}

// The leading version word decides the header's layout: an old version reads
// the header at the wrong length and the body behind it falls apart. A save
// whose header names a newer version is refused with its own code. (The
// magic text of the headers is read by no loader, and a leading version
// above 26 reads the same header: neither is found.)
TEST_F(DemoCorruptFiles, AWrongVersionIsRefused)
{
    for (const EFile eFile : {EFile::FixedData, EFile::Scenario, EFile::Save})
        ExpectRefused(eFile, WithI32(GoodBytes(eFile), 0, 1), BrokenCode(eFile), "leading version 1");

    ASSERT_EQ(m_good->m_save[kSaveHeaderVersionOffset], kSaveHeaderVersion);
    Bytes newer = m_good->m_save;
    newer[kSaveHeaderVersionOffset] = kSaveHeaderVersion + 1;
    ExpectRefused(EFile::Save, newer, kArchiveNewerVersion, "header version 27");
}

// The first section (regions) claims one record more than its pool has.
TEST_F(DemoCorruptFiles, ASectionCountPastItsPoolIsBroken)
{
    const std::int32_t nCapacity = I32At(m_good->m_fixed, kFixedFirstCountOffset);
    ASSERT_GT(nCapacity, 0);
    ASSERT_EQ(I32At(m_good->m_plainScenario, kScenarioFirstCountOffset), nCapacity);
    ASSERT_EQ(I32At(m_good->m_plainSave, kSaveFirstCountOffset), nCapacity);
    struct SCase {
        EFile m_eFile;
        const Bytes& m_bytes;
        std::size_t m_nOffset;
    };
    const SCase cases[] = {
        {EFile::FixedData, m_good->m_fixed, kFixedFirstCountOffset},
        {EFile::Scenario, m_good->m_plainScenario, kScenarioFirstCountOffset},
        {EFile::Save, m_good->m_plainSave, kSaveFirstCountOffset},
    };
    for (const SCase& c : cases)
        ExpectRefused(c.m_eFile, WithI32(c.m_bytes, c.m_nOffset, nCapacity + 1), BrokenCode(c.m_eFile),
                      "count past the pool");
}

// A plain body carries no checksum: a flipped byte inside a record's field
// reads as another value and is not found. What is found is a flipped
// framing word: a section number, a marker, the state word.
TEST_F(DemoCorruptFiles, AFlippedFramingByteOfAPlainBodyIsBroken)
{
    struct SCase {
        EFile m_eFile;
        const Bytes& m_bytes;
        std::size_t m_nOffset;
        const char* m_pszWhat;
    };
    const SCase cases[] = {
        {EFile::FixedData, m_good->m_fixed, m_good->m_fixed.size() - 4, "the last marker"},
        {EFile::Scenario, m_good->m_plainScenario, m_good->m_plainScenario.size() - 4, "the last marker"},
        {EFile::Save, m_good->m_plainSave, archivetest::kStateWordOffset, "the state word"},
    };
    for (const SCase& c : cases)
        ExpectRefused(c.m_eFile, Flipped(c.m_bytes, c.m_nOffset), BrokenCode(c.m_eFile), c.m_pszWhat);
}

// A compressed body: its packed length and a byte in the middle of its bit
// stream (the decoder falls out of step and the lengths or the framing no
// longer agree).
TEST_F(DemoCorruptFiles, AFlippedCompressedByteIsBroken)
{
    for (const EFile eFile : {EFile::Scenario, EFile::Save}) {
        const Bytes& good = GoodBytes(eFile);
        const std::size_t nBlock = eFile == EFile::Scenario ? kDataBodyOffset : kSaveBodyOffset;
        ASSERT_EQ(static_cast<std::uint32_t>(I32At(good, nBlock)), kSaveBlockMagic) << FileName(eFile);
        const std::size_t nStream = nBlock + kSaveBlockHeaderSize;
        ExpectRefused(eFile, Flipped(good, nBlock + 8), BrokenCode(eFile), "packed length");
        ExpectRefused(eFile, Flipped(good, nStream + (good.size() - nStream) / 2), BrokenCode(eFile),
                      "middle of the bit stream");
    }
}

} // namespace
