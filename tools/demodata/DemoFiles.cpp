#include "tools/demodata/DemoFiles.h"

#include "game/data/archive/FieldSerializers.h"
#include "game/data/archive/GRVArchive.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/GorvExpData.h"
#include "game/services/archive/ArchiveStream.h"
#include "tools/datawriters/MessageWriters.h"
#include "tools/datawriters/XLTableWriter.h"
#include "tools/demodata/DemoBehaviorTrees.h"
#include "tools/demodata/DemoSystemDatabases.h"
#include "tools/demodata/DemoShaders.h"
#include "tools/demodata/DemoTextures.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>
#include <vector>

namespace demodata {

namespace {

// Runs an indexed table through the game's own serializer in write mode.
template <class TEntry, std::size_t N> Bytes WriteIndexedTable(std::array<TEntry, N>& entries)
{
    // Every entry is a few dozen bytes at most; the room is generous so a
    // write never fills the stream exactly.
    Bytes buffer(8 + N * 64);
    ArchiveStream stream(0);
    if (!stream.OpenMemory(static_cast<void*>(buffer.data()), static_cast<std::uint32_t>(buffer.size()),
                           kArchiveModeWrite, false))
        return {};
    SerializeIndexedTable(std::span<TEntry, N>(entries), stream);
    const bool bClean = stream.GetErrorCount() == 0;
    buffer.resize(bClean ? stream.GetPosition() : 0);
    stream.Close();
    return buffer;
}

// CP932 full-width digits 0..9 and minus sign.
constexpr std::array<const char*, 10> kFullWidthDigits = {
    "\x82\x4F", "\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53",
    "\x82\x54", "\x82\x55", "\x82\x56", "\x82\x57", "\x82\x58",
};
constexpr const char* kFullWidthMinus = "\x81\x7C";

} // namespace

Bytes BuildMapFile(const CGorvData& root)
{
    Bytes out;
    out.reserve(4 + kMapHexCount * kMapRecordSize);
    datawriters::PutU32(out, kMapHexCount);
    for (std::uint32_t nHex = 0; nHex < kMapHexCount; ++nHex) {
        const CHexData* const pHex = root.GetHex(static_cast<int>(nHex));
        datawriters::PutU16(out, static_cast<std::uint16_t>(nHex % kMapColumns));
        datawriters::PutU16(out, static_cast<std::uint16_t>(nHex / kMapColumns));
        datawriters::PutU16(out, static_cast<std::uint16_t>(pHex ? pHex->GetTerrainId() : 0));
        datawriters::PutU16(out, static_cast<std::uint16_t>(pHex ? pHex->GetAreaId() : 0));
        out.push_back(static_cast<std::uint8_t>(pHex ? pHex->GetForceId() : 0));
        out.insert(out.end(), 7, 0);
    }
    return out;
}

std::uint32_t DemoLevelThreshold(int nLevel)
{
    return static_cast<std::uint32_t>(1000 * nLevel * nLevel);
}

int DemoLevelGroupCapacity(int nLevel)
{
    return 3 + nLevel;
}

int DemoLevelBonus(int nLevel)
{
    return 2 * nLevel;
}

std::uint32_t DemoGrowthValue(int nValue, int nAbility)
{
    return static_cast<std::uint32_t>(40 * nValue * nValue + 10 * nAbility * nValue);
}

Bytes BuildExperienceFile()
{
    // Entry 0 of each table is the none entry; it is stored all the same.
    std::array<CDoctrineExpData, CGorvExpData::kLevelCount> levels{};
    for (int n = 0; n < CGorvExpData::kLevelCount; ++n) {
        levels[static_cast<std::size_t>(n)].SetIndex(n);
        if (n > 0)
            levels[static_cast<std::size_t>(n)].Set(DemoLevelThreshold(n), DemoLevelGroupCapacity(n),
                                                    DemoLevelBonus(n));
    }
    std::array<CGrowthExpData, CGorvExpData::kGrowthCount> growth{};
    for (int v = 0; v < CGorvExpData::kGrowthCount; ++v) {
        growth[static_cast<std::size_t>(v)].SetIndex(v);
        for (int k = 0; v > 0 && k < kAbilityCount; ++k)
            growth[static_cast<std::size_t>(v)].SetValue(k, DemoGrowthValue(v, k));
    }
    const Bytes levelTable = WriteIndexedTable(levels);
    const Bytes growthTable = WriteIndexedTable(growth);
    if (levelTable.empty() || growthTable.empty()) return {};
    datawriters::CPackageWriter package(0);
    package.Add(levelTable);
    package.Add(growthTable);
    return package.Build();
}

Bytes BuildOpeningCameraFile(const CGorvData& root)
{
    std::array<SIndexedQuad, SIndexedTable52::kCount> cameras{};
    for (int f = 1; f < SIndexedTable52::kCount; ++f) {
        const CForceData* const pForce = root.GetForce(f);
        if (!IsValidRecord(pForce)) continue;
        const CPersonData* const pRuler = root.FindPerson(pForce->GetRulerWord());
        if (!IsValidRecord(pRuler)) continue;
        const CFootholdData* const pSeat = root.FindFoothold(pRuler->GetHomeFootholdId());
        const int nHexId = IsValidRecord(pSeat) ? pSeat->GetHexId() : record_ids::kNoHex;
        if (nHexId > record_ids::kMaxHex) continue;
        cameras[static_cast<std::size_t>(f)].m_values = {nHexId % kMapColumns, nHexId / kMapColumns,
                                                         kCameraDistance, kCameraAngle};
    }
    const Bytes table = WriteIndexedTable(cameras);
    if (table.empty()) return {};
    datawriters::CPackageWriter package(0);
    package.Add(table);
    return package.Build();
}

std::string GameMessageText(std::uint32_t nId)
{
    return "message " + std::to_string(nId);
}

Bytes BuildGameMessageFile()
{
    datawriters::CMessageFileWriter writer;
    for (const std::uint32_t nSection : {0u, 1u, 2u, 3u, 4u, 9u}) {
        // Section 9 answers every id 60000..69999, all ten thousand of them.
        const std::uint32_t nCount = nSection == 9 ? 10000 : kMessagesPerSection;
        for (std::uint32_t i = 0; i < nCount; ++i) {
            const std::uint32_t nId = nSection * 10000 + i;
            writer.Set(nId, datawriters::CMessageAssembler().Text(GameMessageText(nId)).End());
        }
    }
    return writer.Build();
}

std::string DataMessageText(std::size_t nTable, std::uint32_t nRow)
{
    const std::string row = std::to_string(nRow);
    switch (nTable) {
    case 0:
        if (nRow > kPersonNameRowBase && nRow < kDataTable0Rows)
            return "person " + std::to_string(nRow - kPersonNameRowBase) + " name";
        return "data " + row;
    case 1:
        if (nRow >= 827 && nRow <= 836) return kFullWidthDigits[nRow - 827];
        switch (nRow) {
        case 847:
            return " force";
        case 848:
            return " (title)";
        case 850:
            return " army";
        case 851:
            return kFullWidthMinus;
        case 1173:
            return "male";
        case 1174:
            return "female";
        default:
            return "text " + row;
        }
    case 2:
        return "table2 " + row;
    default:
        return "table3 " + row;
    }
}

Bytes BuildDataMessageFile()
{
    const std::array<std::uint32_t, datawriters::CDataMessageFileWriter::kTableCount> rows = {
        kDataTable0Rows, kDataTable1Rows, kDataTable2Rows, kDataTable3Rows};
    datawriters::CDataMessageFileWriter writer;
    for (std::size_t t = 0; t < rows.size(); ++t) {
        for (std::uint32_t r = 0; r < rows[t]; ++r) writer.Set(t, r, DataMessageText(t, r));
    }
    return writer.Build();
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

int WriteDemoDataFiles(const std::string& folder, const CGorvData& root, std::string* pFailedPath)
{
    const std::filesystem::path base(folder);
    const auto fail = [pFailedPath](const std::filesystem::path& path, int nCode) {
        if (pFailedPath) *pFailedPath = path.string();
        return nCode;
    };
    for (const char* pszSub : {"0000", "0001_JP", "0010_JP"}) {
        std::error_code error;
        std::filesystem::create_directories(base / pszSub, error);
        if (error || !std::filesystem::is_directory(base / pszSub))
            return fail(base / pszSub, kWriteNoFolder);
    }
    struct SFile {
        const char* m_pszPath;
        Bytes m_bytes;
    };
    const SFile files[] = {
        {kMapFilePath, BuildMapFile(root)},
        {kExperienceFilePath, BuildExperienceFile()},
        {kOpeningCameraFilePath, BuildOpeningCameraFile(root)},
        {kAiTreeFilePath, BuildDemoTreeFile()},
        {kAiScriptFilePath, BuildDemoScriptFile()},
        {kGameMessageFilePath, BuildGameMessageFile()},
        {kDataMessageFilePath, BuildDataMessageFile()},
        {kTestCardTexturePath, BuildTestCardTexture()},
        {kDemoShaderArchivePath, BuildDemoShaderArchive()},
        {kDemoTexturedShaderArchivePath, BuildDemoTexturedShaderArchive()},
    };
    for (const SFile& file : files) {
        const std::filesystem::path path = base / file.m_pszPath;
        if (file.m_bytes.empty() || !WriteWholeFile(path.string(), file.m_bytes))
            return fail(path, kWriteFileFailed);
    }
    return kWriteOk;
}

int WriteDemoArchiveFiles(const std::string& folder, std::string* pFailedPath)
{
    const std::filesystem::path base(folder);
    std::error_code error;
    std::filesystem::create_directories(base / "0010_JP", error);
    if (error || !std::filesystem::is_directory(base / "0010_JP")) {
        if (pFailedPath) *pFailedPath = (base / "0010_JP").string();
        return kWriteNoFolder;
    }
    struct SArchiveFile {
        const char* m_pszPath;
        bool m_bScenario; // also compressed
    };
    for (const SArchiveFile& file : {SArchiveFile{kFixedDataFilePath, false}, SArchiveFile{kScenarioFilePath, true}}) {
        const std::filesystem::path path = base / file.m_pszPath;
        if (WriteDataFile(path.string(), file.m_bScenario, file.m_bScenario) < 0) {
            if (pFailedPath) *pFailedPath = path.string();
            return kWriteFileFailed;
        }
    }
    return kWriteOk;
}

int WriteDemoDataSet(const std::string& folder, const CGorvData& root, std::string* pFailedPath)
{
    int nResult = WriteDemoDataFiles(folder, root, pFailedPath);
    if (nResult == kWriteOk) nResult = WriteDemoSystemDatabases(folder, pFailedPath);
    return nResult != kWriteOk ? nResult : WriteDemoArchiveFiles(folder, pFailedPath);
}

} // namespace demodata
