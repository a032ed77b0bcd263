#include "game/screens/saveload/SaveLoadManager.h"

#include "game/data/world/WorldFiles.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameFile.h"

#include <tuple>

namespace {

bool IsNewer(const SArchiveDateTime& a, const SArchiveDateTime& b)
{
    return std::tie(a.m_nYear, a.m_nMonth, a.m_nDay, a.m_nHour, a.m_nMinute, a.m_nSecond, a.m_nMilliseconds) >
           std::tie(b.m_nYear, b.m_nMonth, b.m_nDay, b.m_nHour, b.m_nMinute, b.m_nSecond, b.m_nMilliseconds);
}

// The header of one slot file, or nothing when the file cannot be read or
// is too short to hold one.
std::optional<CGRVArchive::SaveDataHeader> ReadSlotHeader(int nSlot)
{
    const std::string path = GetSavePath(nSlot);
    baselib::CFile file;
    if (!file.OpenString(path, baselib::kFileOpenRead)) return std::nullopt;
    std::array<std::uint8_t, kSaveHeaderScanBytes> bytes{};
    const std::uint32_t nRead = file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    file.Close();
    if (nRead == 0) return std::nullopt;

    ArchiveStream stream(kArchiveDataVersion);
    if (!stream.OpenMemory(static_cast<const void*>(bytes.data()), nRead, kArchiveModeRead, false))
        return std::nullopt;
    std::int32_t nVersion = kArchiveDataVersion;
    stream.Serialize(nVersion);
    stream.SetVersion(nVersion);
    CGRVArchive::SaveDataHeader header;
    InitSaveHeader(header);
    if (!SerializeSaveHeader(header, stream)) return std::nullopt;
    header.m_szFileName = path;
    return header;
}

} // namespace

void CSaveLoadManager::ScanSaveSlots()
{
    m_nLastAutoSlot = kNoSlot;
    m_nNewestManualSlot = kNoSlot;
    for (int nSlot = 0; nSlot < kSaveSlotCount; ++nSlot) {
        auto& entry = m_headers[static_cast<std::size_t>(nSlot)];
        entry = ReadSlotHeader(nSlot);
        if (!entry) continue;
        int& nNewest = nSlot >= kFirstAutoSaveSlot ? m_nLastAutoSlot : m_nNewestManualSlot;
        if (nNewest == kNoSlot ||
            IsNewer(entry->m_saveTime, m_headers[static_cast<std::size_t>(nNewest)]->m_saveTime))
            nNewest = nSlot;
    }
}

const std::optional<CGRVArchive::SaveDataHeader>& CSaveLoadManager::GetSlotHeader(int nSlot) const
{
    static const std::optional<CGRVArchive::SaveDataHeader> s_none;
    if (nSlot < 0 || nSlot >= kSaveSlotCount) return s_none;
    return m_headers[static_cast<std::size_t>(nSlot)];
}

CSaveLoadManager& GetSaveLoadManager()
{
    static CSaveLoadManager s_manager;
    return s_manager;
}

bool CreateSaveLoadManager()
{
    GetSaveLoadManager();
    return true;
}
