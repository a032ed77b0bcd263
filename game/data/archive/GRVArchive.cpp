#include "game/data/archive/GRVArchive.h"

#include "game/data/archive/SaveHeader.h"
#include "game/data/archive/WorldData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldFiles.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameFile.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/UserFolder.h"
#include "host/Error.h"
#include "host/File.h"

#include <type_traits>

namespace {

// Open flags of the archive files: reading (0x10 is ignored), and writing
// into a new or emptied file (0x20 is ignored).
constexpr std::uint32_t kArchiveReadFlags = baselib::kFileOpenRead | 0x10;
constexpr std::uint32_t kArchiveCreateFlags = baselib::kFileOpenWrite | baselib::kFileOpenCreate | 0x20;

// The last section of scenario and save bodies before version 16.
constexpr int kLastSectionBeforeNeighbors = 32;

enum class EPart { Fixed, State };

// One section: the int32 count (written: the table's capacity), the
// records 0 .. count-1 in pool order, the int32 section number. A count
// outside 0..capacity names records that do not exist: it counts a stream
// error and nothing more is read. Reading stops at the first record that
// leaves an error, so later records are not overwritten with the zeros a
// failed stream yields.
template <class TPool>
bool SerializeSection(ArchiveStream& stream, std::int32_t nSection, const TPool& pool, EPart ePart)
{
    constexpr auto nCapacity = static_cast<std::int32_t>(TPool::kCount);
    std::int32_t nCount = nCapacity;
    stream.Serialize(nCount);
    if (nCount < 0 || nCount > nCapacity) {
        stream.CountError();
        return false;
    }
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto* const pRecord = pool.At(i);
        if (!pRecord) {
            stream.CountError();
            return false;
        }
        const bool bOk =
            ePart == EPart::Fixed ? pRecord->SerializeFixed(stream) : pRecord->SerializeState(stream);
        if (!bOk && stream.GetErrorCount() != 0) return false;
    }
    std::int32_t nNumber = nSection;
    stream.Serialize(nNumber);
    return nNumber == nSection && IsStreamClean(stream);
}

// The section of the pool whose records are of class TRecord.
template <class TRecord>
bool SerializeSectionOf(const CGorvData& root, ArchiveStream& stream, std::int32_t nSection, EPart ePart)
{
    bool bOk = false;
    root.ForEachPool([&](const auto& pool) {
        using TPool = std::remove_cvref_t<decltype(pool)>;
        if constexpr (std::is_same_v<typename TPool::record_type, TRecord>)
            bOk = SerializeSection(stream, nSection, pool, ePart);
    });
    return bOk;
}

// Sections 0 .. nLast in order; false at the first that fails.
bool SerializeSections(const CGorvData& root, ArchiveStream& stream, int nLast, EPart ePart)
{
    using Serializer = bool (*)(const CGorvData&, ArchiveStream&, std::int32_t, EPart);
    static constexpr Serializer kSections[kArchiveSectionCount] = {
        &SerializeSectionOf<CRegionData>,         // 0
        &SerializeSectionOf<CStateData>,          // 1
        &SerializeSectionOf<CCityData>,           // 2
        &SerializeSectionOf<CGateData>,           // 3
        &SerializeSectionOf<CForceData>,          // 4
        &SerializeSectionOf<CDistrictData>,       // 5
        &SerializeSectionOf<CHexData>,            // 6
        &SerializeSectionOf<CAreaData>,           // 7
        &SerializeSectionOf<CObjectData>,         // 8
        &SerializeSectionOf<CTerrainData>,        // 9
        &SerializeSectionOf<CFacilityData>,       // 10
        &SerializeSectionOf<CPersonData>,         // 11
        &SerializeSectionOf<CFormationData>,      // 12
        &SerializeSectionOf<CTacticsData>,        // 13
        &SerializeSectionOf<CItemData>,           // 14
        &SerializeSectionOf<CKingdomData>,        // 15
        &SerializeSectionOf<CRankData>,           // 16
        &SerializeSectionOf<CPostData>,           // 17
        &SerializeSectionOf<CDoctrineData>,       // 18
        &SerializeSectionOf<CPolicyData>,         // 19
        &SerializeSectionOf<CGemData>,            // 20
        &SerializeSectionOf<CMakeNameData>,       // 21
        &SerializeSectionOf<CLogData>,            // 22
        &SerializeSectionOf<CPersonalityData>,    // 23
        &SerializeSectionOf<CArmyUnitData>,       // 24
        &SerializeSectionOf<CProposalData>,       // 25
        &SerializeSectionOf<CTroopsData>,         // 26
        &SerializeSectionOf<CPolicyEffectData>,   // 27
        &SerializeSectionOf<CCautionTroopsData>,  // 28
        &SerializeSectionOf<CHintData>,           // 29
        &SerializeSectionOf<CDictionaryData>,     // 30
        &SerializeSectionOf<CCampaignData>,       // 31
        &SerializeSectionOf<CHistoryData>,        // 32
        &SerializeSectionOf<CNeighborInterpData>, // 33
    };
    for (int n = 0; n <= nLast; ++n) {
        if (!kSections[n](root, stream, n, ePart)) return false;
    }
    return true;
}

// The body's leading data version: written from the stream, read into it.
void SerializeBodyVersion(ArchiveStream& stream)
{
    std::int32_t nVersion = stream.GetVersion();
    stream.Serialize(nVersion);
    if (stream.IsReading() && IsStreamClean(stream)) stream.SetVersion(nVersion);
}

// One int32 marker: written, or read and compared.
bool SerializeMarker(ArchiveStream& stream, std::int32_t nMarker)
{
    std::int32_t nValue = nMarker;
    stream.Serialize(nValue);
    return nValue == nMarker && IsStreamClean(stream);
}

// Makes every folder on the way to a file (the data tool writes into a new
// tree). Folders that exist, or cannot be made, are left to the open that
// follows to report.
void CreateFoldersOf(const std::string& path)
{
    for (std::size_t nSlash = path.find('/', 1); nSlash != std::string::npos;
         nSlash = path.find('/', nSlash + 1))
        host::CreateDirectory(std::string_view(path).substr(0, nSlash));
}

int BrokenCodeOf(bool bFixedData, bool bScenario)
{
    if (bFixedData) return kArchiveFixedDataBroken;
    return bScenario ? kArchiveScenarioBroken : kArchiveSaveBroken;
}

} // namespace

bool SerializeFixedBody(CGRVArchive& /*archive*/, ArchiveStream& stream)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) {
        stream.CountError();
        return false;
    }
    SerializeBodyVersion(stream);
    if (!SerializeSections(*pRoot, stream, kArchiveSectionCount - 1, EPart::Fixed)) return false;
    if (CWorldData* const pWorld = pRoot->GetWorldState()) pWorld->SerializeFixed(stream);
    return SerializeMarker(stream, kArchiveMarkerEnvironment);
}

bool SerializeStateBody(CGRVArchive& /*archive*/, ArchiveStream& stream)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) {
        stream.CountError();
        return false;
    }
    SerializeBodyVersion(stream);
    // 1. The command actions. A world without its registry (before its
    // first reset, or when the heap could not give one) still writes and
    // reads the block, through an empty registry, so that the framing never
    // depends on it: a reader that skipped it would read the actions as
    // sections.
    if (CCmdActionRegistry* const pRegistry = pRoot->GetOrderRegistry()) {
        if (!SerializeCmdActions(*pRegistry, stream)) return false;
    } else {
        CCmdActionRegistry emptyRegistry;
        if (!SerializeCmdActions(emptyRegistry, stream)) return false;
    }
    // 2. The state word: a body that does not carry 0 here is not read on.
    std::int32_t nStateWord = 0;
    stream.Serialize(nStateWord);
    if (nStateWord != 0 || !IsStreamClean(stream)) return false;
    // 3. The record sections; the neighbour interpolation table came with
    // version 16, and an older archive leaves it at the fixed data's values.
    const int nLast = stream.GetVersion() >= kVersionNeighborSection ? kArchiveSectionCount - 1
                                                                          : kLastSectionBeforeNeighbors;
    if (!SerializeSections(*pRoot, stream, nLast, EPart::State)) return false;
    // 4. The environment block, the world state and the markers.
    GetEnvironment().SerializeSettings(stream);
    if (!SerializeMarker(stream, kArchiveMarkerEnvironment)) return false;
    if (CWorldData* const pWorld = pRoot->GetWorldState()) pWorld->SerializeState(stream);
    for (const std::int32_t nMarker : kArchiveMarkersAfterWorld) {
        if (!SerializeMarker(stream, nMarker)) return false;
    }
    return IsStreamClean(stream);
}

CGRVArchive::CGRVArchive() = default;

CGRVArchive::~CGRVArchive()
{
    CloseAll();
}

void CGRVArchive::CloseAll()
{
    if (m_pStream) m_pStream->Close();
    if (m_pFile) m_pFile->Close();
    m_pStream.reset();
    m_pFile.reset();
}

bool CGRVArchive::CreateFileAndStream()
{
    CloseAll();
    m_pFile = std::make_unique<baselib::CFile>();
    m_pStream = std::make_unique<ArchiveStream>(kArchiveDataVersion);
    return true;
}

void CGRVArchive::RemoveTemporaryFile()
{
    if (m_pStream) m_pStream->Close();
    if (m_pFile) m_pFile->Close();
    if (!m_szTemporaryPath.empty()) DeleteGameFile(m_szTemporaryPath.c_str());
    m_szTemporaryPath.clear();
}

int CGRVArchive::LoadFixedData()
{
    return Load(EKind::FixedData, 0, GetFixedDataPath());
}

int CGRVArchive::LoadScenario(int nScenario, const char* pszPath)
{
    const std::string path =
        pszPath && pszPath[0] != '\0' ? std::string(pszPath) : GetScenarioPath(nScenario);
    return Load(EKind::Scenario, nScenario, path);
}

int CGRVArchive::LoadSave(int nSlot, const char* pszPath)
{
    const std::string path = pszPath && pszPath[0] != '\0' ? std::string(pszPath) : GetSavePath(nSlot);
    return Load(EKind::Save, nSlot, path);
}

int CGRVArchive::Probe(int nSlot, const char* pszPath)
{
    m_nResult = kArchiveOk;
    m_nSlot = nSlot;
    CreateFileAndStream();
    m_szPath = pszPath && pszPath[0] != '\0' ? std::string(pszPath) : GetSavePath(nSlot);
    if (!m_pFile->OpenString(m_szPath, kArchiveReadFlags) ||
        !m_pStream->OpenFile(m_pFile.get(), kArchiveModeRead, false, kArchiveBlockCapacity,
                             kArchiveWholeFile))
        m_nResult = kArchiveOpenFailed;
    else
        m_pStream->Finish();
    CloseAll();
    return m_nResult;
}

int CGRVArchive::Load(EKind eKind, int nSlot, const std::string& path)
{
    const bool bFixedData = eKind == EKind::FixedData;
    const bool bSave = eKind == EKind::Save;
    // 1. A fresh file and stream.
    m_nResult = kArchiveOk;
    m_nSlot = nSlot;
    CreateFileAndStream();
    m_szPath = path;
    ArchiveStream& stream = *m_pStream;

    // 2, 3. Open the file and read it whole. An empty path (a scenario
    // number of 100 or more), a missing file and one that cannot be read
    // (an empty file among them) all fail here, before the world is touched.
    if (!m_pFile->OpenString(m_szPath, kArchiveReadFlags) ||
        !stream.OpenFile(m_pFile.get(), kArchiveModeRead, !bSave, kArchiveBlockCapacity, kArchiveWholeFile)) {
        m_nResult = kArchiveOpenFailed;
        CloseAll();
        return m_nResult;
    }

    // 4. The version every gate below tests.
    std::int32_t nVersion = kArchiveDataVersion;
    stream.Serialize(nVersion);
    stream.SetVersion(nVersion);
    m_nVersion = nVersion;

    // 5. The header.
    std::uint8_t nCompressed = 0;
    if (bSave) {
        SaveDataHeader header;
        InitSaveHeader(header);
        SerializeSaveHeader(header, stream);
        if (header.m_nVersion > kSaveHeaderVersion) m_nResult = kArchiveNewerVersion;
        nCompressed = header.m_nCompressed;
    } else {
        SDataFileHeader header;
        SerializeDataHeader(header, stream);
        nCompressed = header.m_nCompressed;
    }

    // 6. The body. A truncated header is not read past: the body would only
    // fill the records with the zeros a failed stream yields.
    if (m_nResult == kArchiveOk) {
        const int nBroken = BrokenCodeOf(bFixedData, !bSave);
        if (stream.GetErrorCount() != 0) {
            m_nResult = nBroken;
        } else {
            m_nHeaderLength = static_cast<std::int32_t>(stream.GetPosition());
            m_nCompressed = nCompressed;
            if (nCompressed != 0) stream.DecompressBody();
            const bool bBody =
                stream.GetErrorCount() == 0 &&
                (bFixedData ? SerializeFixedBody(*this, stream) : SerializeStateBody(*this, stream));
            // A section number, marker or state word that does not match
            // means the data is not what it claims to be: as broken as a
            // short file.
            if (!bBody || stream.GetErrorCount() != 0) m_nResult = nBroken;
        }
        stream.Finish();
    }

    // 7, 8. Close everything, whatever the result.
    CloseAll();
    return m_nResult;
}

int CGRVArchive::BeginSave(int nSlot, const char* pszPath)
{
    m_nResult = kArchiveOk;
    m_nSlot = nSlot;
    CreateFileAndStream();
    m_szPath = pszPath && pszPath[0] != '\0' ? std::string(pszPath) : GetSavePath(nSlot);

    // The temporary file is claimed exclusively in the save folder, so the
    // final rename stays on one file system.
    const char* const pszTemporary = MakeTemporaryFilePath();
    if (!pszTemporary) {
        m_nResult = kArchiveCreateFailed;
        return m_nResult;
    }
    m_szTemporaryPath = pszTemporary;
    if (!m_pFile->Open(m_szTemporaryPath.c_str(), kArchiveCreateFlags)) {
        m_nResult = kArchiveCreateFailed;
        RemoveTemporaryFile();
        return m_nResult;
    }
    if (!m_pStream->OpenFile(m_pFile.get(), kArchiveModeWrite, false, kArchiveBlockCapacity,
                             kArchiveWholeFile)) {
        m_nResult = kArchiveSaveStreamFailed;
        RemoveTemporaryFile();
        return m_nResult;
    }
    return WriteSave();
}

int CGRVArchive::WriteSave()
{
    if (m_nResult != kArchiveOk) return m_nResult;
    if (!m_pStream) {
        m_nResult = kArchiveSaveStreamFailed;
        return m_nResult;
    }
    ArchiveStream& stream = *m_pStream;
    std::int32_t nVersion = stream.GetVersion();
    stream.Serialize(nVersion);

    SaveDataHeader header;
    BuildSaveHeader(header, *this, m_szComment.c_str());
    SerializeSaveHeader(header, stream);
    m_nHeaderLength = static_cast<std::int32_t>(stream.GetPosition());
    m_nCompressed = header.m_nCompressed;

    const bool bBody = SerializeStateBody(*this, stream);
    if (!bBody || stream.GetErrorCount() != 0) {
        m_nResult = kArchiveSaveStreamFailed;
        RemoveTemporaryFile();
    }
    return m_nResult;
}

int CGRVArchive::CommitSave()
{
    if (m_nResult != kArchiveOk || !m_pStream) return m_nResult;
    ArchiveStream& stream = *m_pStream;
    // A compressor that declines leaves the image plain; the reader takes
    // data without the block magic as it is.
    if (m_nCompressed != 0) stream.CompressBody(static_cast<std::uint32_t>(m_nHeaderLength));

    // The whole image in one write, then pushed to the disk before the file
    // takes the slot's name: a crash leaves either the old save or the new
    // one, never a part of one.
    const bool bWritten = stream.Finish() && m_pFile && m_pFile->Flush();
    if (m_pFile) m_pFile->Close();
    if (!bWritten) {
        m_nResult = kArchiveWriteFailed;
        RemoveTemporaryFile();
        return m_nResult;
    }

    if (!ReplaceGameFile(m_szTemporaryPath.c_str(), m_szPath.c_str())) {
        if (host::GetLastError() == host::kErrorAccessDenied) {
            // The old save is protected (read-only): both files stay, the new
            // image beside the old one.
            m_nResult = kArchiveCannotReplace;
        } else {
            m_nResult = kArchiveWriteFailed;
            RemoveTemporaryFile();
        }
        return m_nResult;
    }
    m_szTemporaryPath.clear();
    return m_nResult;
}

int WriteDataFile(const std::string& path, bool bScenario, bool bCompressed)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kArchiveSaveStreamFailed;
    CreateFoldersOf(path);
    baselib::CFile file;
    if (!file.OpenString(path, kArchiveCreateFlags)) return kArchiveCreateFailed;
    ArchiveStream stream(kArchiveDataVersion);
    // Fixed data and scenarios are read with the scenario flag set, so they
    // are written with it.
    if (!stream.OpenFile(&file, kArchiveModeWrite, true, kArchiveBlockCapacity, kArchiveWholeFile)) {
        file.Close();
        DeleteGameFile(path.c_str());
        return kArchiveSaveStreamFailed;
    }

    std::int32_t nVersion = kArchiveDataVersion;
    stream.Serialize(nVersion);
    SDataFileHeader header;
    SetFieldText(header.m_szMagic, kArchiveMagicText);
    header.m_dateTime = GetArchiveLocalTime();
    header.m_nCompressed = bCompressed ? 1 : 0;
    SerializeDataHeader(header, stream);
    const std::uint32_t nHeaderLength = stream.GetPosition();

    CGRVArchive archive;
    const bool bBody = bScenario ? SerializeStateBody(archive, stream) : SerializeFixedBody(archive, stream);
    if (!bBody || stream.GetErrorCount() != 0) {
        stream.Close();
        file.Close();
        DeleteGameFile(path.c_str());
        return kArchiveSaveStreamFailed;
    }
    if (bCompressed) stream.CompressBody(nHeaderLength);
    const bool bWritten = stream.Finish() && file.Flush();
    stream.Close();
    file.Close();
    if (!bWritten) {
        DeleteGameFile(path.c_str());
        return kArchiveWriteFailed;
    }
    return kArchiveOk;
}
