#include "engine/framework/script/ScriptSupport.h"

#include <atomic>
#include <cstring>

namespace pelk {
namespace {

std::atomic<vexa::IMemoryAllocator*> g_pDefaultAllocator{nullptr};

// The script virtual machine's allocation tag.
constexpr vexa::SAllocationTag kScriptTag{30, 0, 0};

} // namespace

std::uint32_t HashStringCombine32(std::string_view text)
{
    std::uint32_t h = 0;
    for (const char ch : text) {
        const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(ch)));
        h ^= c + 0x9e3779b9u + (h << 6) + (h >> 2);
    }
    return h;
}

std::uint32_t HashStringCombine32(const char* pszText)
{
    return pszText ? HashStringCombine32(std::string_view(pszText)) : 0;
}

void SetDefaultScriptAllocator(vexa::IMemoryAllocator* pAllocator) { g_pDefaultAllocator.store(pAllocator); }

vexa::IMemoryAllocator* GetDefaultScriptAllocator() { return g_pDefaultAllocator.load(); }

void* DefaultAllocate(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag)
{
    vexa::IMemoryAllocator* const pAllocator = g_pDefaultAllocator.load();
    return pAllocator ? pAllocator->AllocateAligned(nSize, nAlignment, pTag) : nullptr;
}

void DefaultFree(void* pBlock)
{
    vexa::IMemoryAllocator* const pAllocator = g_pDefaultAllocator.load();
    if (pAllocator && pBlock)
        pAllocator->Free(pBlock);
}

bool MemoryImageReader::Read(void* pDest, std::size_t n)
{
    if (n > GetRemaining())
        return false;
    if (n != 0)
        std::memcpy(pDest, m_pBase + m_nPosition, n);
    m_nPosition += n;
    return true;
}

bool MemoryImageReader::Skip(std::size_t n)
{
    if (n > GetRemaining())
        return false;
    m_nPosition += n;
    return true;
}

bool CheckScriptModuleVersion(vexa::IMemoryAllocator* pAllocator, MemoryImageReader& reader)
{
    std::uint8_t nLength = 0;
    if (!reader.Read(&nLength, 1) || nLength > 128)
        return false;
    char* const pText = static_cast<char*>(pAllocator ? pAllocator->AllocateAligned(nLength + 1u, 1, &kScriptTag)
                                                      : DefaultAllocate(nLength + 1u, 1, &kScriptTag));
    if (!pText)
        return false;
    bool bAccepted = false;
    if (reader.Read(pText, nLength)) {
        pText[nLength] = '\0';
        bAccepted = std::string_view(pText, nLength) == ProgramVersionStamp;
    }
    if (pAllocator)
        pAllocator->Free(pText);
    else
        DefaultFree(pText);
    return bAccepted;
}

} // namespace pelk
