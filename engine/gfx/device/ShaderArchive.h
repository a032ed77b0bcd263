#pragma once
// Shader archives: every compiled program of one shader with the tables that
// say which program combination serves which set of option values.
//
// A file is a header (220 bytes "_S2V" "1000", 232 "_S2V" "2000", 256
// "_S2V" "3000", or 184 "LHSP" "7110"), a body (option tables, the program
// entry table, the stage program tables, binding blocks and their names) up
// to the body end, and a tail of compiled programs back to back. Loading
// normalises every archive to the 256-byte "_S2V" "3000" header: the offsets
// of a shorter header are shifted by the bytes it lacks, "LHSP" entries are
// rebuilt as 16-byte entries after the body, and the magic and version are
// rewritten. Offsets count from the first byte of the header.
//
// Archives are external input. Beyond the magic, version, sizes and target
// word the loader also refuses an archive when any table, entry stage index,
// binding block, name string or program record lies outside the body or the
// tail, so nothing read later through the archive leaves its block.
//
// Programs are held in one of three modes:
//   - tail mode: the tail bytes are kept and each access creates a program;
//   - table mode: every program was created at load and each access hands
//     out a reference;
//   - open-file mode: each access reads the program from the open archive
//     file into a read buffer and creates it.
//
// Threads: loading may run on a loader thread; an archive is then used from
// one thread at a time. Reference counts are changed without locks.

#include "engine/gfx/device/ShaderObjects.h"
#include "engine/platform/context/Resource.h"
#include "engine/platform/files/FileTypes.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class FileService;
class IInputStream;
class IMemoryAllocator;

// Allocation tag of archives, program tables and parameter blocks.
inline constexpr std::uint32_t kTagShaderData = 6;

// The program object of one stage that an archive creates and hands out.
using ArchiveProgram = ShaderProgramObject;

// Stages in archive order (program entries, stage tables, profile codes).
enum EArchiveStage : std::uint32_t {
    kArchiveVertex = 0,
    kArchivePixel = 1,
    kArchiveHull = 2,
    kArchiveDomain = 3,
    kArchiveGeometry = 4,
    kArchiveCompute = 5,
    kArchiveStageCount = 6,
};

// Magic and version words as read from the file (four ASCII characters).
inline constexpr std::uint32_t kArchiveMagicS2V = 0x5632535F;  // "_S2V"
inline constexpr std::uint32_t kArchiveMagicLHSP = 0x5053484C; // "LHSP"
inline constexpr std::uint32_t kArchiveVersion1000 = 0x30303031;
inline constexpr std::uint32_t kArchiveVersion2000 = 0x30303032;
inline constexpr std::uint32_t kArchiveVersion3000 = 0x30303033;
inline constexpr std::uint32_t kArchiveVersion7110 = 0x30313137;

// Header sizes of the four forms; the loaded header is always 256 bytes.
inline constexpr std::uint32_t kArchiveHeaderSize = 256;
inline constexpr std::uint32_t kArchiveHeaderSize1000 = 220;
inline constexpr std::uint32_t kArchiveHeaderSize2000 = 232;
inline constexpr std::uint32_t kArchiveHeaderSizeLHSP = 184;

// Header fields of the 256-byte layout (byte offsets).
enum EArchiveHeaderField : std::uint32_t {
    kHeaderMagic = 0,
    kHeaderVersion = 4,
    kHeaderTotalSize = 8,             // header + body + tail
    kHeaderTargetWord = 14,           // u16; see RejectsTarget
    kHeaderVertexProfile = 52,
    kHeaderPixelProfile = 56,
    kHeaderEntriesPerCombination = 60,
    kHeaderFeatureWord = 64,          // u64
    kHeaderValueCounts = 72,          // 7 x u32, option dimensions 1 to 7
    kHeaderOption7BlockSize = 100,
    kHeaderVertexCount = 104,
    kHeaderPixelCount = 108,
    kHeaderOptionTables = 120,        // 7 x u32
    kHeaderEntryTable = 148,
    kHeaderVertexTable = 152,
    kHeaderPixelTable = 156,
    kHeaderBodyEnd = 176,
    kHeaderTailSize = 180,
    kHeaderHullProfile = 184,
    kHeaderDomainProfile = 188,
    kHeaderGeometryProfile = 192,
    kHeaderHullCount = 196,
    kHeaderDomainCount = 200,
    kHeaderGeometryCount = 204,
    kHeaderHullTable = 208,
    kHeaderDomainTable = 212,
    kHeaderGeometryTable = 216,
    kHeaderComputeProfile = 220,
    kHeaderComputeCount = 224,
    kHeaderComputeTable = 228,
    kHeaderResetWords = 232,          // 5 x u32, -1 after loading an older archive
};

inline constexpr std::uint32_t kOptionDimensionCount = 7;
inline constexpr std::uint32_t kProgramEntrySize = 16;
inline constexpr std::uint32_t kBindingRecordSize = 12;

// One program entry as stored (16 bytes; stage indices signed, -1 none).
struct ShaderProgramEntry {
    std::int16_t m_nVertex = -1;
    std::int16_t m_nPixel = -1;
    std::uint32_t m_nBindingBlock = 0; // offset of the entry's binding block
    std::int16_t m_nHull = -1;
    std::int16_t m_nDomain = -1;
    std::int16_t m_nGeometry = -1;
    std::int16_t m_nCompute = -1;

    std::int16_t StageIndex(std::uint32_t nStage) const;
};

// One record of a binding block as stored (12 bytes).
struct ShaderBindingRecord {
    std::int16_t m_nFirstRegister = 0;  // 0: none
    std::int16_t m_nSecondRegister = 0; // 0: none
    std::int16_t m_nSlotCode = 0;
    std::int16_t m_nValue = 0;
    std::uint32_t m_nNameOffset = 0;
};

// The programs of table mode: six arrays in archive stage order.
struct ShaderProgramTable {
    ArchiveProgram** m_apStages[kArchiveStageCount] = {};
};

class ShaderArchive final : public CResource {
public:
    // The normalised header, followed by the body (and, for an archive that
    // was "LHSP", the rebuilt entry table after the body).
    const std::uint8_t* Image() const { return m_pImage; }
    std::uint32_t ReadWord(std::uint32_t nOffset) const;
    std::uint32_t BodyEnd() const { return m_nBodyEnd; }
    std::uint32_t TailSize() const;
    std::uint32_t StageCount(std::uint32_t nStage) const;
    std::uint32_t EntryCount() const { return m_nEntryCount; }

    // The entry at nIndex of the whole entry table (index < EntryCount()).
    ShaderProgramEntry ReadEntry(std::uint32_t nIndex) const;
    // The address of entry nIndex, or null when it lies past the table.
    const std::uint8_t* EntryAddress(std::uint32_t nIndex) const;
    // A binding block's record count, extra texture-slot count and record.
    std::uint16_t BlockRecordCount(const std::uint8_t* pBlock) const;
    std::uint16_t BlockExtraSlotCount(const std::uint8_t* pBlock) const;
    ShaderBindingRecord BlockRecord(const std::uint8_t* pBlock, std::uint32_t nRecord) const;
    // The name string of a record (checked at load to end inside the body).
    const char* RecordName(const ShaderBindingRecord& record) const;

    // Which mode the programs are in.
    bool IsTableMode() const { return m_pProgramBytes && !m_pTailAllocator; }
    bool HasOpenFile() const { return m_nFile != 0; }

private:
    friend struct ShaderArchiveAccess;
    ShaderArchive() = default;
    void Destroy() override;

    IMemoryAllocator* m_pAllocator = nullptr;
    FileService* m_pFileService = nullptr;
    FileHandle m_nFile = 0;
    void* m_pProgramBytes = nullptr;             // tail, program table or read buffer
    IMemoryAllocator* m_pTailAllocator = nullptr; // null in table mode
    std::uint64_t m_nReadBufferSize = 0;         // open-file mode
    std::uint8_t* m_pImage = nullptr;            // header and body, same block as the object
    std::uint32_t m_nBodyEnd = 0;
    std::uint32_t m_nFileTailStart = 0;          // where the tail starts in the file
    std::uint32_t m_nEntryCount = 0;
};

// Entries per combination x the product of the seven value counts (each
// taken as at least 1), of a 256-byte header. 64-bit: a file may hold any
// counts, and the loader refuses a table that cannot fit the body.
std::uint64_t CountShaderProgramEntries(const std::uint8_t* pHeader);

// Reads header and body from the stream's current position; the archive
// with one reference, or null.
ShaderArchive* ReadShaderArchive(IInputStream* pStream, IMemoryAllocator* pAllocator);
// ReadShaderArchive, then the tail into a block of pTailAllocator (tail mode).
ShaderArchive* LoadShaderArchive(IInputStream* pStream, IMemoryAllocator* pAllocator,
                                 IMemoryAllocator* pTailAllocator);
// LoadShaderArchive, then every program created stage by stage (table
// mode); null when any program cannot be created.
ShaderArchive* LoadShaderArchiveAndPrograms(CGraphicsDevice* pDevice, IInputStream* pStream,
                                            IMemoryAllocator* pAllocator, IMemoryAllocator* pTailAllocator);

// Puts an archive without program bytes into open-file mode: the archive
// takes the open file (positioned anywhere; the archive starts at offset 0)
// and a read buffer from pBufferAllocator sized for its largest program.
// False (nothing taken) when the archive already holds program bytes or a
// file, or when the buffer cannot be allocated.
bool AttachShaderArchiveFile(ShaderArchive* pArchive, FileService* pService, FileHandle nFile,
                             IMemoryAllocator* pBufferAllocator);

// A program by stage and index with one reference added for the caller, or
// null (index outside the stage's table, no program bytes, a failed seek,
// read or creation).
ArchiveProgram* GetArchiveProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::uint32_t nStage,
                                  std::int32_t nIndex);
ArchiveProgram* GetArchiveVertexProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex);
ArchiveProgram* GetArchivePixelProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex);
ArchiveProgram* GetArchiveHullProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex);
ArchiveProgram* GetArchiveDomainProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex);
ArchiveProgram* GetArchiveGeometryProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex);
ArchiveProgram* GetArchiveComputeProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex);

// Closes the open file, then frees the tail or read buffer, or releases
// every program (vertex first, index order) and frees the table.
void ReleaseShaderArchivePrograms(ShaderArchive* pArchive);

// Creates one program from its bytecode through the device's creator of
// that stage (archive stage order).
ArchiveProgram* CreateArchiveProgram(CGraphicsDevice* pDevice, std::uint32_t nStage, const std::uint8_t* pCode,
                                     std::uint32_t nSize);

// ---- Feature descriptors ----------------------------------------------------
// The material features the archive's programs were compiled with: a count
// at header offset 112 and, at the offset at 116 (relocated with the other
// body offsets), a table of count 32-bit offsets, each counted from the
// table's start, to one descriptor:
//   name hash (u32), flags (u32; kFeatureDescriptorRequired), option count n
//   (u32), n pairs {option-name hash (u32), value (u32)}, then the name,
//   NUL-terminated.
// The option pairs read like an option block (FindShaderOption).
inline constexpr std::uint32_t kHeaderFeatureCount = 112;
inline constexpr std::uint32_t kHeaderFeatureTable = 116;
inline constexpr std::uint32_t kFeatureDescriptorPairsAt = 12;
inline constexpr std::uint32_t kFeatureDescriptorRequired = 2; // flags bit 1

struct FeatureDescriptorTable {
    const std::uint8_t* m_pTable = nullptr; // the offsets
    std::uint32_t m_nCount = 0;

    // Descriptor nIndex, or null past the count.
    const std::uint8_t* Descriptor(std::uint32_t nIndex) const;
};

// The archive's descriptor table. An archive without features gives an
// empty table. False, with an empty table, when the table or any
// descriptor (its pairs and its name with the NUL) runs past the body:
// archives are external input, and the chain builders read every byte.
bool GetFeatureDescriptorTable(const ShaderArchive* pArchive, FeatureDescriptorTable* pTable);

// Fields of a descriptor (checked by GetFeatureDescriptorTable, or built
// in memory by the caller).
std::uint32_t FeatureDescriptorNameHash(const std::uint8_t* pDescriptor);
std::uint32_t FeatureDescriptorFlags(const std::uint8_t* pDescriptor);
std::uint32_t FeatureDescriptorOptionCount(const std::uint8_t* pDescriptor);
const char* FeatureDescriptorName(const std::uint8_t* pDescriptor);
// Bytes up to the name: what FindShaderOption may read of it.
std::size_t FeatureDescriptorOptionBytes(const std::uint8_t* pDescriptor);

} // namespace vexa
