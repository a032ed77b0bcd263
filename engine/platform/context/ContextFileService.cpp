#include "engine/platform/context/ContextFileService.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/files/FileService.h"

namespace vexa {

bool CreateContextFileService(const SEngineContextParams& params, IMemoryAllocator& allocator,
                              SContextFileService* pOut)
{
    if (!pOut) return false;
    *pOut = SContextFileService{};

    FileServiceConfig config;
    config.m_nFlags = params.m_nFileServiceFlags;
    config.m_nHandleCount = params.m_nHandleCount;
    config.m_nExtraMounts = params.m_nExtraMounts;
    config.m_nWorkerPriority = params.m_nWorkerPriority;
    config.m_nBlockCacheBytes = params.m_nBlockCacheBytes;
    config.m_nMirrorEntries = params.m_nMirrorEntries;
    config.m_pAdoptContext = params.m_pAdoptContext;

    const std::size_t nSize = config.GetRequiredSize();
    void* const pBlock = allocator.Allocate(nSize, &kAllocationTagEngineSystem);
    if (!pBlock) return false;
    FileService* pService = nullptr;
    if (FileService::Create(&pService, &config, pBlock, nSize) != kFileOk) {
        allocator.Free(pBlock);
        return false;
    }
    pOut->m_pService = pService;
    pOut->m_pBlock = pBlock;
    return true;
}

void DestroyContextFileService(SContextFileService& service, IMemoryAllocator& allocator)
{
    void* pBlock = service.m_pBlock;
    if (service.m_pService) pBlock = FileService::Destroy(service.m_pService);
    if (pBlock) allocator.Free(pBlock);
    service = SContextFileService{};
}

} // namespace vexa
