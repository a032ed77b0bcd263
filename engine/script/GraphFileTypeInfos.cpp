#include "engine/script/GraphFileTypeInfos.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "engine/platform/streams/Stream.h"
#include "host/ByteOrder.h"

#include <cstring>

namespace pelk {
namespace {

using host::LoadU32Le;

constexpr std::uint32_t kResourceSystemCategoryHash = 0x6961f4a5u;
constexpr vexa::SAllocationTag kGraphFileTag{vexa::kTagFramework, 0, 0};
// The smallest record: its size word is its third u32.
constexpr std::uint32_t kMinRecordBytes = 12;

CFrameworkContext* ContextOf(void* pHolder)
{
    return pHolder != nullptr ? *static_cast<CFrameworkContext**>(pHolder) : nullptr;
}

bool ReadExactly(vexa::IInputStream* pStream, void* pBuffer, std::uint64_t nBytes)
{
    return pStream->Read(pBuffer, 0, nBytes) == nBytes;
}

} // namespace

std::uint32_t GetGraphFileHeaderWord(const LoadedGraphFile& file, std::uint32_t nOffset)
{
    return nOffset + 4 <= kGraphFileHeaderBytes ? LoadU32Le(file.m_header + nOffset) : 0u;
}

std::uint32_t GetGraphFileRecordCount(const LoadedGraphFile& file)
{
    return GetGraphFileHeaderWord(file, 16);
}

LoadedGraphFile* LoadGraphFile(CFrameworkContext* pContext, vexa::IInputStream* pStream, std::uint32_t nMagic)
{
    if (pContext == nullptr || pStream == nullptr || pContext->GetAllocatorA() == nullptr) return nullptr;
    std::uint8_t header[kGraphFileHeaderBytes];
    if (!ReadExactly(pStream, header, sizeof header)) return nullptr;
    const std::uint32_t nHeaderBytes = LoadU32Le(header + 8);
    const std::uint32_t nCount = LoadU32Le(header + 16);
    const std::uint32_t nTotalBytes = LoadU32Le(header + 28);
    if ((pContext->ModeWord().load() & kContextModeSkipDatabaseHeaderCheck) == 0 &&
        (LoadU32Le(header) != nMagic || LoadU32Le(header + 4) != kGraphFileVersion ||
         LoadU32Le(header + 12) != kGraphFileHeaderCheck))
        return nullptr;
    // Sizes that cannot describe a file are refused even when the checks are
    // bypassed: the data size would wrap, or the records could not fit it.
    if (nHeaderBytes < kGraphFileHeaderBytes || nTotalBytes < nHeaderBytes) return nullptr;
    const std::uint64_t nDataBytes = nTotalBytes - nHeaderBytes;
    if (static_cast<std::uint64_t>(nCount) * kMinRecordBytes > nDataBytes) return nullptr;
    const std::uint64_t nSkip = nHeaderBytes - kGraphFileHeaderBytes;
    if (nSkip != 0 && pStream->Skip(nSkip) != nSkip) return nullptr;

    vexa::IMemoryAllocator* pAllocator = pContext->GetAllocatorA();
    const std::uint64_t nTableBytes = static_cast<std::uint64_t>(nCount) * sizeof(GraphFileRecordEntry);
    auto* pBlock = static_cast<std::uint8_t*>(
        pAllocator->Allocate(sizeof(LoadedGraphFile) + nTableBytes + nDataBytes, &kGraphFileTag));
    if (pBlock == nullptr) return nullptr;
    std::memset(pBlock, 0, sizeof(LoadedGraphFile));
    auto* pTable = reinterpret_cast<GraphFileRecordEntry*>(pBlock + sizeof(LoadedGraphFile));
    std::uint8_t* pData = pBlock + sizeof(LoadedGraphFile) + nTableBytes;
    if (!ReadExactly(pStream, pData, nDataBytes)) {
        pAllocator->Free(pBlock);
        return nullptr;
    }

    // Index the records by their rounded sizes; a size word that is too
    // small or leads past the data refuses the file.
    std::uint64_t nAt = 0;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        if (nAt + kMinRecordBytes > nDataBytes) {
            pAllocator->Free(pBlock);
            return nullptr;
        }
        const std::uint32_t nSize = LoadU32Le(pData + nAt + 8);
        if (nSize < kMinRecordBytes || nSize > nDataBytes - nAt) {
            pAllocator->Free(pBlock);
            return nullptr;
        }
        pTable[i] = GraphFileRecordEntry{pData + nAt, i};
        nAt += (static_cast<std::uint64_t>(nSize) + 3u) & ~std::uint64_t{3};
    }
    auto* pFile = reinterpret_cast<LoadedGraphFile*>(pBlock);
    std::memcpy(pFile->m_header, header, sizeof header);
    pFile->m_pTable = pTable;
    return pFile;
}

void UnloadGraphFile(CFrameworkContext* pContext, LoadedGraphFile* pFile)
{
    if (pFile == nullptr || pContext == nullptr || pContext->GetAllocatorA() == nullptr) return;
    if (pFile->m_pTable != nullptr) {
        const std::uint32_t nCount = GetGraphFileRecordCount(*pFile);
        for (std::uint32_t i = 0; i < nCount; ++i) pFile->m_pTable[i].m_pRecord = nullptr;
    }
    pFile->m_pTable = nullptr;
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
