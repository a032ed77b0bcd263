#include "game/services/save/SaveCompressor.h"
#include "game/data/archive/GRVArchive.h"
#include "game/data/archive/SaveHeader.h"
#include "game/data/world/WorldFiles.h"
#include "host/Error.h"
#include "host/File.h"
#include "host/FileFaults.h"
#include "tests/game/data/ArchiveTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using archivetest::Bytes;
using archivetest::CArchiveTest;
using archivetest::kSaveBodyOffset;
using archivetest::kStateWordOffset;
using testsupport::CByteBuilder;

namespace {

using Header = CGRVArchive::SaveDataHeader;

// The bytes a header serializes to at a version.
Bytes HeaderBytes(Header& header, std::int32_t nVersion)
{
    return worldtest::Write(nVersion, false, [&](ArchiveStream& s) { SerializeSaveHeader(header, s); });
}

std::string TextAt(const Bytes& bytes, std::size_t nOffset, std::size_t nLength)
{
    return std::string(reinterpret_cast<const char*>(bytes.data() + nOffset), nLength);
}

std::uint16_t U16At(const Bytes& bytes, std::size_t nOffset)
{
    return static_cast<std::uint16_t>(bytes[nOffset] | bytes[nOffset + 1] << 8);
}

class CGRVArchiveTest : public CArchiveTest {
protected:
    // The world's 17-byte title, placed through the world state's stored
    // leading part (the record has no setter for it).
    void SetWorldTitle(std::string_view title)
    {
        Bytes image =
            worldtest::Write(kArchiveDataVersion, true, [&](ArchiveStream& s) { World().SerializeState(s); });
        std::fill(image.begin(), image.begin() + 17, 0);
        std::memcpy(image.data(), title.data(), std::min<std::size_t>(title.size(), 17));
        worldtest::Read(image, kArchiveDataVersion, true,
                        [&](ArchiveStream& s) { World().SerializeState(s); });
    }

    // Writes the bytes as the file of save slot nSlot.
    void WriteSlot(int nSlot, const Bytes& bytes) const { WriteBytes(GetSavePath(nSlot), bytes); }

    int LoadSlot(int nSlot)
    {
        CGRVArchive archive;
        return archive.LoadSave(nSlot, nullptr);
    }
};

// ---------------------------------------------------------------------------
// Round trips

// The strongest test of the archive: every stored field of every record, the
// order block, the environment block and the world state come back, so the
// world writes the same state body after a save and a load.
TEST_F(CGRVArchiveTest, SaveThenLoadGivesAnEqualWorld)
{
    BuildWorld();
    Root().RepairAll();
    const Bytes before = StateBody();

    ASSERT_EQ(Save(3), kArchiveOk);
    EXPECT_TRUE(Root().GetErrorText().empty());
    World().SetSeedValue(1);
    Root().GetDistrict(3)->SetPoints(1);

    ASSERT_TRUE(Root().LoadSave(3, nullptr));
    EXPECT_EQ(StateBody(), before);
    EXPECT_EQ(Root().GetDistrict(3)->GetPoints(), 9);
    EXPECT_TRUE(Root().GetErrorText().empty());
    // The save replaced nothing but its slot file: no temporary file stays.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(GetSavePath(3)).parent_path()))
        EXPECT_EQ(entry.path().extension(), ".grv") << entry.path();
}

// What the data tool writes, the loaders read: fixed data into a fresh root
// gives the same fixed body, a scenario the same scenario-form state body,
// plain or compressed.
TEST_F(CGRVArchiveTest, DataFilesWrittenFromTheWorldReadBack)
{
    for (const bool bCompressed : {false, true}) {
        SCOPED_TRACE(bCompressed ? "compressed" : "plain");
        BuildWorld();
        worldtest::Read(CByteBuilder().U16(10).U16(20).U16(11).U16(12).U16(13).U16(14).U16(15).Take(),
                        kArchiveDataVersion, true,
                        [&](ArchiveStream& s) { Root().GetNeighborInterp(3)->SerializeFixed(s); });
        Root().RepairAll();
        const Bytes fixedBefore = FixedBody();
        const Bytes scenarioBefore = StateBody(true);
        ASSERT_EQ(WriteDataFile(GetFixedDataPath(), false, bCompressed), kArchiveOk);
        ASSERT_EQ(WriteDataFile(GetScenarioPath(4), true, bCompressed), kArchiveOk);

        // A fresh root, as the game has at start.
        DestroyWorldData();
        ASSERT_TRUE(CreateWorldData());
        m_pRoot = GetGorvData();
        CGRVArchive fixed;
        ASSERT_EQ(fixed.LoadFixedData(), kArchiveOk);
        EXPECT_EQ(fixed.GetCompressed(), bCompressed ? 1 : 0);
        EXPECT_EQ(FixedBody(), fixedBefore);
        EXPECT_EQ(Root().GetNeighborInterp(3)->GetToHex(), 20);

        ASSERT_TRUE(Root().LoadScenario(4));
        EXPECT_EQ(StateBody(true), scenarioBefore);
        // Save-only fields are not in a scenario: they hold their reset values.
        EXPECT_FALSE(World().TestFlag(5));
        EXPECT_EQ(World().GetPackedDate(12), 0u);
        EXPECT_EQ(Root().GetDistrict(3)->GetPoints(), 0);
        EXPECT_EQ(World().GetPlayerForceId(), 0) << "the player's force is a save-only field";
        Root().ResetWorld();
    }
}

// ---------------------------------------------------------------------------
// Framing

TEST_F(CGRVArchiveTest, ASaveBeginsWithVersionHeaderVersionOrdersStateWordAndSectionZero)
{
    BuildWorld();
    const Bytes image = PlainSaveImage(0);
    ASSERT_GT(image.size(), kStateWordOffset + 8);

    EXPECT_EQ(I32At(image, 0), 26);
    EXPECT_EQ(image[4 + 108], 26) << "header version";
    EXPECT_EQ(image[4 + 109], 1) << "compressed flag";
    EXPECT_EQ(I32At(image, kSaveBodyOffset), 26) << "the body's own version";
    EXPECT_EQ(I32At(image, kStateWordOffset - 4), 13243424) << "the order block's end marker";
    EXPECT_EQ(I32At(image, kStateWordOffset), 0) << "state word";
    EXPECT_EQ(I32At(image, kStateWordOffset + 4), 12) << "section 0: the 12 regions";
    EXPECT_EQ(I32At(image, kStateWordOffset + 8), 0) << "regions store no state; section number 0";
    EXPECT_EQ(I32At(image, kStateWordOffset + 12), 23) << "section 1: the 23 states";
    EXPECT_EQ(I32At(image, image.size() - 4), 105);
    EXPECT_EQ(I32At(image, image.size() - 8), 104);

    // On disk the header stays plain and the body behind it is one
    // compressed block.
    const Bytes stored = ReadBytes(GetSavePath(0));
    ASSERT_GT(stored.size(), kSaveBodyOffset + 4);
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + kSaveBodyOffset, image.begin()));
    EXPECT_EQ(static_cast<std::uint32_t>(I32At(stored, kSaveBodyOffset)), kSaveBlockMagic);
    EXPECT_LT(stored.size(), image.size() / 4);
}

TEST_F(CGRVArchiveTest, TheSaveHeaderFieldsLieAtTheirOffsets)
{
    BuildWorld();
    SetWorldTitle("Campaign of Ardenwick");
    // A full name of 15 bytes fills the 10-byte field with no terminator.
    Root().GetPersonAt(10)->SetShortNameB("wickeshire");
    Root().GetRank(2)->SetName("Duke");
    Root().GetForce(3)->SetRankId(2);
    CGRVArchive archive;
    archive.SetComment("ignored");
    Header header;
    BuildSaveHeader(header, archive, "autumn");
    const Bytes bytes = HeaderBytes(header, kArchiveDataVersion);
    ASSERT_EQ(bytes.size(), kSaveHeaderSize);

    EXPECT_EQ(TextAt(bytes, 0, 16), std::string("GRVNSVD_VER0000\0", 16));
    EXPECT_EQ(TextAt(bytes, 16, 10), "Ardenwicke");
    EXPECT_EQ(TextAt(bytes, 26, 17), "Campaign of Arden");
    EXPECT_EQ(TextAt(bytes, 43, 7), std::string("autumn\0", 7))
        << "the argument wins over the archive's comment";
    EXPECT_EQ(U16At(bytes, 84), header.m_saveTime.m_nYear);
    EXPECT_GE(header.m_saveTime.m_nYear, 2024);
    EXPECT_EQ(U16At(bytes, 84 + 4), 0) << "day of week";
    EXPECT_EQ(U16At(bytes, 84 + 14), 0) << "milliseconds";
    struct Case {
        std::size_t m_nOffset;
        unsigned m_nValue;
        const char* m_pszWhat;
    };
    const Case bytesAt[] = {
        {102, 0, "slot"},
        {103, 2, "scenario kind"},
        {104, 1, "start month"},
        {105, 1, "start day"},
        {106, 2, "option 5"},
        {108, 26, "version"},
        {109, 1, "compressed"},
        {110, 0, "reserved"},
        {154, 1, "cities of the player"},
        {157, 5, "current month"},
        {158, 10, "current day"},
        {160 + 0, 60, "city 0 is never valid"},
        {160 + 4, 7, "city 4 of force 3"},
        {160 + 6, 9, "city 6 of force 5"},
        {160 + 7, 60, "city 7 is not placed"},
        {212, 7, "player colour"},
    };
    for (const Case& c : bytesAt) EXPECT_EQ(bytes[c.m_nOffset], c.m_nValue) << c.m_pszWhat;
    const Case wordsAt[] = {
        {100, 200, "start year"},
        {114, 321, "face"},
        {117, 3, "elapsed years"},
        {155, 203, "current year"},
    };
    for (const Case& c : wordsAt) EXPECT_EQ(U16At(bytes, c.m_nOffset), c.m_nValue) << c.m_pszWhat;
    EXPECT_EQ(TextAt(bytes, 134, 5), std::string("Duke\0", 5));

    // Read back into defaults, every field returns.
    Header back;
    InitSaveHeader(back);
    worldtest::Read(bytes, kArchiveDataVersion, false,
                    [&](ArchiveStream& s) { EXPECT_TRUE(SerializeSaveHeader(back, s)); });
    back.m_szFileName = header.m_szFileName;
    EXPECT_EQ(HeaderBytes(back, kArchiveDataVersion), bytes);
}

TEST_F(CGRVArchiveTest, PlayerColourAndFaceWithoutCitiesOrRuler)
{
    BuildWorld();
    World().SetPlayerForceId(8); // a force without ruler or cities
    CGRVArchive archive;
    Header header;
    BuildSaveHeader(header, archive, nullptr);
    EXPECT_EQ(header.m_nPlayerColour, 0);
    EXPECT_EQ(header.m_cityColours[4], 7) << "every city still carries its owner's colour";
    EXPECT_EQ(header.m_cityColours[6], 9);
    EXPECT_EQ(header.m_nFaceNumber, 0xFFFF);
    EXPECT_EQ(header.m_szRulerName[0], '\0');
}

TEST_F(CGRVArchiveTest, ElapsedYearsAreWholeGameYears)
{
    struct Case {
        int m_start[3];
        int m_current[3];
        int m_nYears;
    };
    const Case cases[] = {
        {{200, 1, 1}, {200, 1, 1}, 0},   {{200, 1, 1}, {200, 12, 30}, 0}, {{200, 1, 1}, {201, 1, 1}, 1},
        {{200, 6, 15}, {201, 6, 14}, 0}, {{200, 6, 15}, {203, 6, 15}, 3},
    };
    for (const Case& c : cases) {
        GameDate start;
        GameDate current;
        MakeGameDate(start, c.m_start[0], c.m_start[1], c.m_start[2], 0);
        MakeGameDate(current, c.m_current[0], c.m_current[1], c.m_current[2], 0);
        World().SetStartDate(start);
        World().SetCurrentDate(current);
        CGRVArchive archive;
        Header header;
        BuildSaveHeader(header, archive, nullptr);
        EXPECT_EQ(header.m_nElapsedYears, c.m_nYears)
            << c.m_current[0] << "/" << c.m_current[1] << "/" << c.m_current[2];
    }
}

TEST_F(CGRVArchiveTest, HeaderSizesFollowTheVersion)
{
    Header header;
    InitSaveHeader(header);
    EXPECT_EQ(HeaderBytes(header, 26).size(), kSaveHeaderSize);
    EXPECT_EQ(HeaderBytes(header, 13).size(), kSaveHeaderSize);
    EXPECT_EQ(HeaderBytes(header, 12).size(), kSaveHeaderSizeV12);
    SDataFileHeader data;
    EXPECT_EQ(worldtest::Write(23, true, [&](ArchiveStream& s) { SerializeDataHeader(data, s); }).size(),
              kDataHeaderSize);
    EXPECT_EQ(worldtest::Write(22, true, [&](ArchiveStream& s) { SerializeDataHeader(data, s); }).size(),
              kDataHeaderSizeV22);

    // A version 12 header puts the elapsed years before a dropped byte and
    // has no city colours: they read as 0.
    header.m_nElapsedYears = 4;
    header.m_nOption38 = 0;
    header.m_cityColours.fill(9);
    header.m_nPlayerColour = 9;
    const Bytes old = HeaderBytes(header, 12);
    Header back;
    InitSaveHeader(back);
    const auto left =
        worldtest::Read(old, 12, false, [&](ArchiveStream& s) { SerializeSaveHeader(back, s); });
    EXPECT_EQ(left.m_nErrors, 0);
    EXPECT_EQ(left.m_nLeft, 0u);
    EXPECT_EQ(back.m_nElapsedYears, 4);
    EXPECT_EQ(back.m_nOption38, 0);
    EXPECT_EQ(back.m_cityColours[0], 0);
    EXPECT_EQ(back.m_nPlayerColour, 0);
}

// A version 12 save: the header is 220 bytes, so the body starts at 224.
TEST_F(CGRVArchiveTest, AVersion12SaveHasItsBodyAt224)
{
    Header header;
    InitSaveHeader(header);
    Bytes file = CByteBuilder().I32(12).Take();
    const Bytes headerBytes = HeaderBytes(header, 12);
    file.insert(file.end(), headerBytes.begin(), headerBytes.end());
    WriteSlot(1, file);
    CGRVArchive archive;
    EXPECT_EQ(archive.LoadSave(1, nullptr), kArchiveSaveBroken) << "a save with no body";
    EXPECT_EQ(archive.GetHeaderLength(), 224);
}

// ---------------------------------------------------------------------------
// Result codes of the loaders

TEST_F(CGRVArchiveTest, AHeaderVersionAbove26IsRefusedWhateverTheLeadingVersion)
{
    BuildWorld();
    ASSERT_EQ(Save(2), kArchiveOk);
    Bytes stored = ReadBytes(GetSavePath(2));
    stored[4 + 108] = 27;
    PatchI32(stored, 0, 20);
    WriteSlot(2, stored);
    EXPECT_EQ(LoadSlot(2), kArchiveNewerVersion);
    EXPECT_FALSE(Root().LoadSave(2, nullptr));
    EXPECT_EQ(Root().GetErrorText(), "\n");
}

TEST_F(CGRVArchiveTest, MissingEmptyAndTruncatedFilesGiveTheirCodes)
{
    BuildWorld();
    ASSERT_EQ(WriteDataFile(GetFixedDataPath(), false, false), kArchiveOk);
    ASSERT_EQ(WriteDataFile(GetScenarioPath(1), true, true), kArchiveOk);
    ASSERT_EQ(Save(5), kArchiveOk);
    const auto loadFixed = [] { return CGRVArchive().LoadFixedData(); };
    const auto loadScenario = [] { return CGRVArchive().LoadScenario(1, nullptr); };
    const auto loadSave = [] { return CGRVArchive().LoadSave(5, nullptr); };
    EXPECT_EQ(loadFixed(), kArchiveOk);
    EXPECT_EQ(loadScenario(), kArchiveOk);
    EXPECT_EQ(loadSave(), kArchiveOk);

    struct Case {
        std::string m_path;
        int (*m_pfnLoad)();
        int m_nBroken;
    };
    const Case cases[] = {
        {GetFixedDataPath(), +loadFixed, kArchiveFixedDataBroken},
        {GetScenarioPath(1), +loadScenario, kArchiveScenarioBroken},
        {GetSavePath(5), +loadSave, kArchiveSaveBroken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_path);
        const Bytes whole = ReadBytes(c.m_path);
        // Cut inside the header, inside the body, and just before the end.
        for (const std::size_t nKeep : {std::size_t{100}, whole.size() / 2, whole.size() - 1}) {
            WriteBytes(c.m_path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(nKeep)));
            EXPECT_EQ(c.m_pfnLoad(), c.m_nBroken) << nKeep << " of " << whole.size() << " bytes";
        }
        // An empty file cannot be read at all.
        WriteBytes(c.m_path, {});
        EXPECT_EQ(c.m_pfnLoad(), kArchiveOpenFailed);
        std::filesystem::remove(c.m_path);
        EXPECT_EQ(c.m_pfnLoad(), kArchiveOpenFailed);
    }
    EXPECT_EQ(CGRVArchive().LoadScenario(100, nullptr), kArchiveOpenFailed) << "scenario 100 has no path";
    EXPECT_EQ(CGRVArchive().Probe(5, nullptr), kArchiveOpenFailed);
}

// The framing a reader checks: a section count outside its table, a state
// word other than 0 and a marker that does not match all fail the load with
// the save's stream-error code instead of passing for success.
TEST_F(CGRVArchiveTest, BrokenFramingFailsTheLoad)
{
    BuildWorld();
    const Bytes image = PlainSaveImage(6);
    ASSERT_EQ(CGRVArchive().Probe(6, nullptr), kArchiveOk);
    struct Case {
        const char* m_pszWhat;
        std::size_t m_nOffset;
        std::int32_t m_nValue;
    };
    const Case cases[] = {
        {"section 0 count above 12", kStateWordOffset + 4, 13},
        {"section 0 count below 0", kStateWordOffset + 4, -1},
        {"section 0 number", kStateWordOffset + 8, 1},
        {"state word", kStateWordOffset, 1},
        {"order block end marker", kStateWordOffset - 4, 7},
        {"marker 105", image.size() - 4, 106},
        {"marker 101", image.size() - 16, 100},
    };
    for (const Case& c : cases) {
        Bytes broken = image;
        PatchI32(broken, c.m_nOffset, c.m_nValue);
        WriteSlot(6, broken);
        EXPECT_EQ(LoadSlot(6), kArchiveSaveBroken) << c.m_pszWhat;
    }
    // Data after the last marker is not an error; the plain image loads.
    Bytes longer = image;
    longer.push_back(0xAB);
    WriteSlot(6, longer);
    EXPECT_EQ(LoadSlot(6), kArchiveOk);
}

// A section may hold fewer records than its table: the records beyond the
// count keep what the reset before the load left them.
TEST_F(CGRVArchiveTest, ASectionCountBelowTheCapacityIsTaken)
{
    BuildWorld();
    Root().GetState(21)->SetStateValue(4);
    Root().GetState(22)->SetStateValue(5);
    Bytes image = PlainSaveImage(7);
    const std::size_t nSection1 = kStateWordOffset + 4 + 8;
    ASSERT_EQ(I32At(image, nSection1), 23);
    ASSERT_EQ(image[nSection1 + 4 + 22], 5) << "a state stores one byte";
    image.erase(image.begin() + static_cast<std::ptrdiff_t>(nSection1 + 4 + 22));
    PatchI32(image, nSection1, 22);
    WriteSlot(7, image);

    ASSERT_TRUE(Root().LoadSave(7, nullptr));
    EXPECT_EQ(Root().GetState(21)->GetStateValue(), 4);
    EXPECT_EQ(Root().GetState(22)->GetStateValue(), 0);
}

// An archive of version 15 has no neighbour-interpolation section: its
// records keep the values the fixed data gave them.
TEST_F(CGRVArchiveTest, AVersion15SaveKeepsTheFixedNeighbourValues)
{
    BuildWorld();
    worldtest::Read(CByteBuilder().U16(30).U16(40).Fill(0, 10).Take(), kArchiveDataVersion, true,
                    [&](ArchiveStream& s) { Root().GetNeighborInterp(2)->SerializeFixed(s); });
    ASSERT_EQ(WriteDataFile(GetFixedDataPath(), false, true), kArchiveOk);
    Root().RepairAll();

    Header header;
    InitSaveHeader(header);
    header.m_nCompressed = 0;
    Bytes file = CByteBuilder().I32(15).Take();
    const Bytes headerBytes = HeaderBytes(header, 15);
    const Bytes body = StateBody(false, 15);
    file.insert(file.end(), headerBytes.begin(), headerBytes.end());
    file.insert(file.end(), body.begin(), body.end());
    WriteSlot(8, file);

    ASSERT_TRUE(Root().LoadSave(8, nullptr));
    EXPECT_EQ(Root().GetNeighborInterp(2)->GetFromHex(), 30);
    EXPECT_EQ(Root().GetNeighborInterp(2)->GetToHex(), 40);
    EXPECT_EQ(Root().GetDistrict(3)->GetPoints(), 9);
    EXPECT_EQ(StateBody(false, 15), body);
}

// ---------------------------------------------------------------------------
// Result codes of the writer

TEST_F(CGRVArchiveTest, ATemporaryFileThatCannotBeCreatedGives402)
{
    BuildWorld();
    // "savedata" is a file, so nothing can be created in it.
    const std::filesystem::path folder = std::filesystem::path(GetSavePath(0)).parent_path();
    std::filesystem::remove_all(folder);
    m_folder.WriteFile(std::filesystem::relative(folder, m_folder.Path()).string(), "not a folder");
    EXPECT_EQ(Root().SaveWorld(0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(Root().GetErrorText(), "\nfailed to create file");
    CGRVArchive archive;
    EXPECT_EQ(archive.BeginSave(0, nullptr), kArchiveCreateFailed);
    EXPECT_EQ(archive.CommitSave(), kArchiveCreateFailed) << "the result is sticky";
    EXPECT_EQ(WriteDataFile((folder / "fixdata.grv").string(), false, false), kArchiveCreateFailed);
}

TEST_F(CGRVArchiveTest, AProtectedSaveIsNotReplacedAndBothFilesStay)
{
    BuildWorld();
    ASSERT_EQ(Save(9), kArchiveOk);
    const std::string path = GetSavePath(9);
    const Bytes old = ReadBytes(path);
    ASSERT_TRUE(host::SetFileReadOnly(path, true));
    World().SetSeedValue(4242);

    EXPECT_EQ(Save(9), kArchiveCannotReplace);
    EXPECT_TRUE(Root().GetErrorText().empty());
    EXPECT_EQ(ReadBytes(path), old);
    int nTemporary = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        nTemporary += entry.path().extension() == ".tmp" ? 1 : 0;
    EXPECT_EQ(nTemporary, 1) << "the new image stays beside the protected save";
    ASSERT_TRUE(host::SetFileReadOnly(path, false));
}

// A write that fails leaves the old save as it was and no temporary file.
TEST_F(CGRVArchiveTest, AFailedWriteKeepsTheOldSaveAndRemovesTheTemporaryFile)
{
    BuildWorld();
    ASSERT_EQ(Save(10), kArchiveOk);
    const std::string path = GetSavePath(10);
    const Bytes old = ReadBytes(path);
    World().SetSeedValue(99);
    {
        host::CFileFaultScope fault(
            [](const host::SFileFaultQuery& query) -> std::optional<host::SFileFault> {
                if (query.m_eOperation == host::EFileOperation::Write &&
                    query.m_szPath.find(".tmp") != std::string_view::npos)
                    return host::SFileFault::FailAfter(100, host::kErrorDiskFull);
                return std::nullopt;
            });
        EXPECT_EQ(Save(10), kArchiveWriteFailed);
    }
    EXPECT_EQ(ReadBytes(path), old);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    EXPECT_TRUE(Root().GetErrorText().empty());
}

// A save file that cannot take the new image's name (its folder is gone)
// fails with -300 and leaves no temporary file.
TEST_F(CGRVArchiveTest, ARenameThatFailsGives300)
{
    BuildWorld();
    const std::string path = (m_folder / "gone/svd.grv").string();
    CGRVArchive* const pArchive = Root().SaveWorld(0, path.c_str(), nullptr, nullptr);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_EQ(Root().FinishSave(pArchive), kArchiveWriteFailed);
    EXPECT_FALSE(std::filesystem::exists(path));
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(GetSavePath(0)).parent_path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

} // namespace
