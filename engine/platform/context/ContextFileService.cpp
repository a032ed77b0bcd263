#include "engine/platform/context/ContextFileService.h"

#include "engine/platform/context/EngineContext.h"

namespace vexa {

// pending: file service (engine/platform/files). Until it exists the context
// runs without one: creation succeeds with no service, so GetFileService()
// stays null, as it is for a context created with flag word 0. The wiring,
// once the service is there:
//   size  = FileServiceConfig::GetRequiredSize(config from params)
//   block = allocator.Allocate(size, &kAllocationTagEngineSystem)
//   FileService::Create(&service, config, block, size) == 0, else free block
// and on destruction FileService::Destroy(service) returns the block to free.
bool CreateContextFileService(const SEngineContextParams& params, IMemoryAllocator& allocator,
                              SContextFileService* pOut)
{
    (void)params;
    (void)allocator;
    if (!pOut) return false;
    *pOut = SContextFileService{};
    return true;
}

void DestroyContextFileService(SContextFileService& service, IMemoryAllocator& allocator)
{
    if (service.m_pBlock) allocator.Free(service.m_pBlock);
    service = SContextFileService{};
}

} // namespace vexa
