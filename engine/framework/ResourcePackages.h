#pragma once
// Resource packages (".rdb" files) and the opening and closing of the
// resource table over them.
//
// The application prepares the table for up to 16 packages, registers
// their files, then opens the table: every entry of every package becomes a
// slot, the package offset table is built and the scheduler thread starts.
// Closing waits for the scheduler to finish its work, stops it and frees
// everything. A table that failed to open stays prepared; closing it opens
// it once more with the default settings before tearing it down.

#include "engine/framework/ResourceScheduler.h"

#include <cstdint>

namespace pelk {

inline constexpr std::uint32_t kMaxResourcePackages = 16;
inline constexpr std::uint32_t kResourcePackageMagic = 0x5052445fu; // "_DRP"
inline constexpr std::uint32_t kResourcePackageFormat = 10;
inline constexpr std::uint32_t kResourcePackageHeaderBytes = 24;
inline constexpr std::uint32_t kNameDatabaseFileTypeHash = 0xbf6b52c7u;

struct ResourceSchedulerSettings {
    std::uint32_t m_nSchedulerStackBytes = 0;
    std::uint32_t m_nSchedulerPriority = 0;
    std::uint32_t m_nSchedulerThirdWord = 0;
    std::uint32_t m_nDecompressorWorkers = 0;
    std::uint32_t m_nDecompressorPriority = 0;
    std::uint32_t m_nDecompressorStackBytes = 0;
    const void* m_pDecompressorWorkerTable = nullptr;
    std::uint32_t m_nRingCacheStackBytes = 0;
    std::uint32_t m_nRingCachePriority = 0;
    std::uint32_t m_nRingCacheThirdWord = 0;
};

// The settings the framework opens its table with, for a scheduler stack
// of the given size.
ResourceSchedulerSettings MakeResourceSchedulerSettings(std::uint32_t nSchedulerStackBytes);

// Closes what the table held, then makes room for nCount packages. The
// second device, when given, is a mount of the file service (a
// vexa::FileMount) that package, loose and data files are looked for on
// when the ordinary open fails. False when nCount exceeds 16 or the
// allocation fails.
bool PrepareResourceTable(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nCount,
                          IResourceDataSource* pDataSource, void* pSecondDevice, std::uint64_t nOpenParameter);
// Opens the package into the first free place (on the table's second
// device when the ordinary open fails) and reads its header. False (the
// place left free) when the table is not being prepared, no place is free,
// the file opens on neither (the failure callback is told) or its header is
// refused.
bool RegisterResourcePackage(ResourceTable& table, CFrameworkContext* pContext, const char* pszPath,
                             std::uint32_t nMode, std::int32_t nShareMode);
bool OpenResourceTable(ResourceTable& table, CFrameworkContext* pContext, const ResourceSchedulerSettings& settings);
void CloseResourceTable(ResourceTable& table, CFrameworkContext* pContext);

// Hands a piece-file entry's location (its payload, read from the package
// stream and taken off nRemaining) to the data source.
bool RegisterPieceEntry(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nPackage,
                        std::uint32_t nSlot, const ResourceEntryHeader& header, std::uint64_t& nRemaining,
                        vexa::IInputStream& packageStream);

} // namespace pelk
