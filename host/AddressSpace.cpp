#include "host/AddressSpace.h"

#include <sys/mman.h>

namespace host {

void* ReserveAddressSpace(std::size_t nSize)
{
    if (nSize == 0) return nullptr;
    void* const pBlock =
        ::mmap(nullptr, nSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return pBlock == MAP_FAILED ? nullptr : pBlock;
}

void ReleaseAddressSpace(void* pBlock, std::size_t nSize)
{
    if (pBlock && nSize != 0) ::munmap(pBlock, nSize);
}

} // namespace host
