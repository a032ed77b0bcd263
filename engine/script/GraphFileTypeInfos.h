#pragma once
// The graph-file resource types, "TaskGraphFile" ("_TGP") and
// "RenderGraphFile" ("_RGP"), under the resource "System" category: a task
// or render graph file read into one block with a table of its node records.
//
// File (little-endian): a 32-byte header, then the node records.
//   +0  magic, four bytes        +16 u32 node record count
//   +4  version "0000"           +20, +24 u32 words carried into the block
//   +8  u32 header size (>= 32; the bytes past 32 are skipped)
//   +12 u32 10                   +28 u32 total size (header and records)
// Each record's size in bytes is its third u32; the next record starts at
// that size rounded up to a multiple of 4. The magic, version and 10 checks
// are skipped while the context's mode word has
// kContextModeSkipDatabaseHeaderCheck. A truncated file, a header size below
// 32, a total below the header size, or records that do not fit the data
// are refused always.
//
// Loaded block, from the context's allocator A (tag 0x3069): the record
// index (the header as read and the table pointer), the table (record
// pointer, record number) and the data.

#include "engine/framework/ResourceFileTypes.h"
#include "engine/framework/TypeInfo.h"

#include <cstdint>

namespace pelk {

inline constexpr std::uint32_t kTaskGraphFileTypeHash = 0x1fdcaa40u;
inline constexpr std::uint32_t kRenderGraphFileTypeHash = 0xb1630f51u;
inline constexpr std::uint32_t kTaskGraphFileMagic = 0x5047545fu;   // "_TGP"
inline constexpr std::uint32_t kRenderGraphFileMagic = 0x5047525fu; // "_RGP"
inline constexpr std::uint32_t kGraphFileVersion = 0x30303030u;     // "0000"
inline constexpr std::uint32_t kGraphFileHeaderCheck = 10;
inline constexpr std::uint32_t kGraphFileHeaderBytes = 32;

// A loaded graph file is the framework's record index over its records:
// the header as read (eight words), the item table pointer, the table
// (record pointer, record number), then the records.
using GraphFileRecordEntry = RecordIndexItem;
using LoadedGraphFile = RecordIndex;
static_assert(sizeof(LoadedGraphFile) == 40 && sizeof(GraphFileRecordEntry) == 16);

std::uint32_t GetGraphFileRecordCount(const LoadedGraphFile& file);
// The header word at the byte offset (0 to 28, a multiple of 4; 0 for any
// other offset).
std::uint32_t GetGraphFileHeaderWord(const LoadedGraphFile& file, std::uint32_t nOffset);

namespace internal {

// A graph-file resource type: the magic its files start with and its key.
template <std::uint32_t Magic, std::uint32_t Hash>
class CGraphFileResourceTypeInfo final : public IResourceTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    std::string& GetTypeName(std::string& out) override;
    std::uint32_t GetTypeHash() override { return Hash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override;
    // pHolder's first member is the framework context. Null on any refusal.
    void* CreateInstance(void* pHolder, vexa::IInputStream* pStream,
                         const CreationParameterList* pParams) override;
    void DestroyInstance(void* pHolder, void* pData) override;
};

} // namespace internal

// The shared load and unload of both graph-file types.
LoadedGraphFile* LoadGraphFile(CFrameworkContext* pContext, vexa::IInputStream* pStream,
                               std::uint32_t nMagic);
void UnloadGraphFile(CFrameworkContext* pContext, LoadedGraphFile* pFile);

IResourceTypeInfo* GetTaskGraphFileTypeInfo();
IResourceTypeInfo* GetRenderGraphFileTypeInfo();
// Their registrars.
bool RegisterTaskGraphFileType(CFrameworkContext* pContext, const char* pszLabel, void* pApplication);
bool RegisterRenderGraphFileType(CFrameworkContext* pContext, const char* pszLabel, void* pApplication);

} // namespace pelk
