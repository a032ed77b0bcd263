#pragma once
// The data source for entries whose data lies in a package's numbered data
// files ("piece files"). The package keeps only a location text per entry:
// hexadecimal offset, then '@' size, '#' piece number and '&' part number.
// The entry (header, parameter block, payload) is read from that region of
// the data file named by the package path and the piece code:
//
//   part 15, piece 0xfff   "<package>.bin"          the base data file
//   part 15                "<package>.bin<piece>"
//   piece 0xfff            "<package>.bin_<part>"
//   otherwise              "<package>.bin<piece>_<part>"
//
// At most three piece files stay open, most recently used kept; a file
// still read from is not closed until its reads end. Used only from the
// loading side (the scheduler thread and the table's opening), so it takes
// no lock.

#include "engine/framework/ResourceScheduler.h"

#include <cstdint>
#include <string>

namespace pelk {

inline constexpr std::uint16_t kPieceCodeBaseFile = 0xffff;
inline constexpr std::uint32_t kPieceHandleCacheSize = 3;
inline constexpr std::uint32_t kPieceLocationMaxChars = 48;

struct PieceLocation {
    std::uint64_t m_nOffset = 0;
    std::uint64_t m_nSize = 0;
    std::uint16_t m_nCode = kPieceCodeBaseFile; // part << 12 | piece number
};

// Parses a location text (at most 48 characters, or up to a NUL).
PieceLocation ParsePieceLocation(const char* pText, std::uint32_t nLength);
// The data file name of a piece code for the package path.
std::string FormatPieceFileName(const char* pszPackagePath, std::uint16_t nCode);

class PieceFileSource final : public IResourceDataSource {
public:
    // pSecondDevice: a mount of the file service the data files are looked
    // for on when the ordinary open fails (null: none).
    PieceFileSource(CFrameworkContext* pContext, std::uint32_t nPackages, std::uint32_t nOpenMode,
                    std::int32_t nShareMode, void* pSecondDevice = nullptr, std::uint64_t nDeviceParameter = 0);
    ~PieceFileSource() override;
    PieceFileSource(const PieceFileSource&) = delete;
    PieceFileSource& operator=(const PieceFileSource&) = delete;

    bool RegisterLocation(std::uint32_t nPackage, std::uint32_t nSlot, std::uint32_t nKeyHash, const char* pText,
                          std::uint32_t nLength) override;
    std::uint32_t GetStreamObjectSize(std::uint32_t nSlot) override;
    vexa::IInputStream* OpenStream(std::uint32_t nSlot, void* pMemory, std::uint32_t nSize, vexa::FileHandle* pFile,
                                   std::uint64_t* pOffset) override;
    void CloseStream(std::uint32_t nSlot, vexa::IInputStream* pStream) override;
    // Refused (kept) once Prepare has run.
    void SetEntryCapacity(std::uint32_t nCapacity) override;
    void SetFailureCallback(void* pCallback) override { m_pFailureCallback = pCallback; }
    bool Prepare() override;

    // The open handle of the package's data file for the piece code; 0 when
    // it cannot be opened. Counts one use (released by CloseStream) for
    // cached piece files.
    vexa::FileHandle OpenPieceFile(std::uint32_t nPackage, std::uint16_t nCode, std::uint32_t& nHandleNumber);

    const PieceLocation* GetLocation(std::uint32_t nSlot) const;
    std::uint32_t GetOpenPieceFileCount() const;

private:
    struct CachedFile {
        vexa::FileHandle m_nHandle = 0;
        std::uint32_t m_nUses = 0;
        std::uint32_t m_nPackage = 0;
        std::uint16_t m_nCode = 0;
        std::uint64_t m_nLastUse = 0; // larger: more recent
    };

    vexa::FileHandle OpenDataFile(std::uint32_t nPackage, std::uint16_t nCode);
    void CloseCached(CachedFile& file);

    CFrameworkContext* m_pContext;
    std::uint32_t m_nPackages;
    std::uint32_t m_nCapacity = 0;
    std::uint32_t m_nOpenMode;
    std::int32_t m_nShareMode;
    void* m_pSecondDevice;
    std::uint64_t m_nDeviceParameter; // carried: the host file service takes none
    void* m_pFailureCallback = nullptr;
    bool m_bPrepared = false;
    vexa::FileHandle* m_pBaseFiles = nullptr; // one per package
    PieceLocation* m_pLocations = nullptr;    // one per slot
    CachedFile m_cache[kPieceHandleCacheSize];
    std::uint64_t m_nUseClock = 0;
};

// Created from the context's general allocator; null when that fails.
PieceFileSource* CreatePieceFileSource(CFrameworkContext* pContext, std::uint32_t nPackages, std::uint32_t nOpenMode,
                                       std::int32_t nShareMode, void* pSecondDevice = nullptr,
                                       std::uint64_t nDeviceParameter = 0);
// Closes every file and frees the source; after the table is closed.
void DestroyPieceFileSource(CFrameworkContext* pContext, PieceFileSource* pSource);

} // namespace pelk
