#include "engine/script/GraphFileTypeInfos.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "engine/platform/streams/Stream.h"

#include <cstring>
#include <new>

namespace pelk {
namespace {


constexpr std::uint32_t kResourceSystemCategoryHash = 0x6961f4a5u;
constexpr vexa::SAllocationTag kGraphFileTag{vexa::kTagFramework, 0, 0};
// The smallest record: its size word is its third u32.
constexpr std::uint32_t kMinRecordBytes = 12;

CFrameworkContext* ContextOf(void* pHolder)
{
    return pHolder != nullptr ? *static_cast<CFrameworkContext**>(pHolder) : nullptr;
}

} // namespace

std::uint32_t GetGraphFileHeaderWord(const LoadedGraphFile& file, std::uint32_t nOffset)
{
    return nOffset % 4 == 0 && nOffset < kGraphFileHeaderBytes ? file.m_anHeader[nOffset / 4] : 0u;
}

std::uint32_t GetGraphFileRecordCount(const LoadedGraphFile& file)
{
    return file.m_anHeader[4];
}

LoadedGraphFile* LoadGraphFile(CFrameworkContext* pContext, vexa::IInputStream* pStream, std::uint32_t nMagic)
{
    if (pContext == nullptr || pStream == nullptr || pContext->GetAllocatorA() == nullptr) return nullptr;
    // The 32-byte header, and whatever a longer one holds skipped.
    std::uint32_t header[8];
    if (!ReadResourceFileHeader(header, *pStream)) return nullptr;
    const std::uint32_t nHeaderBytes = header[2];
    const std::uint32_t nCount = header[4];
    const std::uint32_t nTotalBytes = header[7];
    if ((pContext->ModeWord().load() & kContextModeSkipDatabaseHeaderCheck) == 0 &&
        (header[0] != nMagic || header[1] != kGraphFileVersion || header[3] != kGraphFileHeaderCheck))
        return nullptr;
    // Sizes that cannot describe a file are refused even when the checks are
    // bypassed: the data size would wrap, or the records could not fit it.
    if (nHeaderBytes < kGraphFileHeaderBytes || nTotalBytes < nHeaderBytes) return nullptr;
    const std::uint64_t nDataBytes = nTotalBytes - nHeaderBytes;
    if (static_cast<std::uint64_t>(nCount) * kMinRecordBytes > nDataBytes) return nullptr;

    vexa::IMemoryAllocator* pAllocator = pContext->GetAllocatorA();
    const std::uint64_t nTableBytes = static_cast<std::uint64_t>(nCount) * sizeof(GraphFileRecordEntry);
    auto* pBlock = static_cast<std::uint8_t*>(
        pAllocator->Allocate(sizeof(LoadedGraphFile) + nTableBytes + nDataBytes, &kGraphFileTag));
    if (pBlock == nullptr) return nullptr;
    auto* pFile = new (pBlock) LoadedGraphFile;
    auto* pTable = reinterpret_cast<GraphFileRecordEntry*>(pBlock + sizeof(LoadedGraphFile));
    std::uint8_t* pData = pBlock + sizeof(LoadedGraphFile) + nTableBytes;
    // Records are indexed by their rounded sizes; a size word that is too
    // small or leads past the data refuses the file.
    if (pStream->Read(pData, 0, nDataBytes) != nDataBytes ||
        BuildRecordIndex(*pFile, header, pTable, pData, nDataBytes) == nullptr) {
        pAllocator->Free(pBlock);
        return nullptr;
    }
    return pFile;
}

void UnloadGraphFile(CFrameworkContext* pContext, LoadedGraphFile* pFile)
{
    if (pFile == nullptr || pContext == nullptr || pContext->GetAllocatorA() == nullptr) return;
    ClearRecordIndex(*pFile);
    pContext->GetAllocatorA()->Free(pFile);
}

namespace internal {

template <std::uint32_t Magic, std::uint32_t Hash>
std::string& CGraphFileResourceTypeInfo<Magic, Hash>::GetTypeName(std::string& out)
{
    return out = (Magic == kTaskGraphFileMagic ? "TaskGraphFile" : "RenderGraphFile");
}

template <std::uint32_t Magic, std::uint32_t Hash>
std::uint32_t CGraphFileResourceTypeInfo<Magic, Hash>::GetBaseTypeHash(std::uint32_t nIndex)
{
    return nIndex == 0 ? kResourceSystemCategoryHash : 0u;
}

template <std::uint32_t Magic, std::uint32_t Hash>
void* CGraphFileResourceTypeInfo<Magic, Hash>::CreateInstance(void* pHolder, vexa::IInputStream* pStream,
                                                              const CreationParameterList* /*pParams*/)
{
    return LoadGraphFile(ContextOf(pHolder), pStream, Magic);
}

template <std::uint32_t Magic, std::uint32_t Hash>
void CGraphFileResourceTypeInfo<Magic, Hash>::DestroyInstance(void* pHolder, void* pData)
{
    UnloadGraphFile(ContextOf(pHolder), static_cast<LoadedGraphFile*>(pData));
}

using CTaskGraphFileTypeInfo = CGraphFileResourceTypeInfo<kTaskGraphFileMagic, kTaskGraphFileTypeHash>;
using CRenderGraphFileTypeInfo = CGraphFileResourceTypeInfo<kRenderGraphFileMagic, kRenderGraphFileTypeHash>;
template class CGraphFileResourceTypeInfo<kTaskGraphFileMagic, kTaskGraphFileTypeHash>;
template class CGraphFileResourceTypeInfo<kRenderGraphFileMagic, kRenderGraphFileTypeHash>;

} // namespace internal

IResourceTypeInfo* GetTaskGraphFileTypeInfo()
{
    static internal::CTaskGraphFileTypeInfo s_info;
    return &s_info;
}

IResourceTypeInfo* GetRenderGraphFileTypeInfo()
{
    static internal::CRenderGraphFileTypeInfo s_info;
    return &s_info;
}

bool RegisterTaskGraphFileType(CFrameworkContext* pContext, const char* /*pszLabel*/, void* /*pApplication*/)
{
    return RegisterTypeInfo(pContext, kTaskGraphFileTypeHash, GetTaskGraphFileTypeInfo());
}

bool RegisterRenderGraphFileType(CFrameworkContext* pContext, const char* /*pszLabel*/,
                                 void* /*pApplication*/)
{
    return RegisterTypeInfo(pContext, kRenderGraphFileTypeHash, GetRenderGraphFileTypeInfo());
}

} // namespace pelk
