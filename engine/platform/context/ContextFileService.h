#pragma once
// Where the engine context meets the file service: the one place that sizes,
// creates and destroys the service for the context.

#include "engine/platform/memory/MemoryAllocator.h"

namespace vexa {

class FileService;
struct SEngineContextParams;

// The context's file service and the block of the context's allocator that
// it lives in.
struct SContextFileService {
    FileService* m_pService = nullptr;
    void* m_pBlock = nullptr;
};

// Creates the file service the parameters ask for (their flag word is not 0):
// asks the service how much memory these settings need, takes that from the
// allocator (tag {2, 0}) and creates the service in it. False when the memory
// or the service cannot be had; whatever was taken is given back first and
// *pOut stays empty.
bool CreateContextFileService(const SEngineContextParams& params, IMemoryAllocator& allocator,
                              SContextFileService* pOut);

// Destroys the service and returns its block to the allocator; the record is
// left empty. Does nothing for an empty record.
void DestroyContextFileService(SContextFileService& service, IMemoryAllocator& allocator);

} // namespace vexa
