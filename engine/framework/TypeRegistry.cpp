#include "engine/framework/TypeRegistry.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/TypeInfo.h"

#include <cstring>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};
// Deeper base chains than this are taken for a loop of misregistered hashes.
constexpr int kMaxBaseDepth = 64;

bool IsRegistrationRefused(CFrameworkContext* pContext)
{
    const std::uint32_t nState = pContext->StateWord().load(std::memory_order_acquire);
    return (nState & kContextStateTypeRegistrationOpen) == 0 || (nState & kContextStateRunLoopStarted) != 0;
}

ITypeInfo** RegisteredInfos(TypeRegistryState& state)
{
    return reinterpret_cast<ITypeInfo**>(state.m_pRegistrationArrays + state.m_registry.m_nCapacity);
}

bool InheritsAtDepth(ITypeInfo* pInfo, CFrameworkContext* pContext, std::uint32_t nHash, int nDepth)
{
    if (nDepth > kMaxBaseDepth)
        return false;
    const std::uint32_t nBases = pInfo->GetBaseTypeCount();
    for (std::uint32_t i = 0; i < nBases; ++i) {
        const std::uint32_t nBase = pInfo->GetBaseTypeHash(i);
        if (nBase == nHash)
            return true;
        ITypeInfo* pBase = FindTypeInfoByHash(pContext, nBase);
        if (pBase && InheritsAtDepth(pBase, pContext, nHash, nDepth + 1))
            return true;
    }
    return false;
}

std::uint32_t CountInstanceProperties(IObjectTypeInfo* pInfo)
{
    std::uint32_t nCount = 0;
    ParameterDescriptor descriptor;
    while (pInfo->EnumerateInstanceProperties(&descriptor, 1, nCount) != 0)
        ++nCount;
    return nCount;
}

// The template table of the object types with instance properties. The
// registration hash array serves as the list of such types. Without memory
// the context simply has no template table.
void BuildTypeTemplateTable(CFrameworkContext* pContext, std::uint32_t* pHashes)
{
    TypeRegistryState& state = pContext->TypeRegistry();
    const HashPagedTable& registry = state.m_registry;
    std::uint32_t nTypes = 0;
    std::uint64_t nDescriptors = 0;
    for (std::uint32_t i = 0; i < registry.m_nCount; ++i) {
        ITypeInfo* pInfo = *static_cast<ITypeInfo**>(GetPagedValueAt(registry, i));
        if (!pInfo || pInfo->IsNullType() || !DerivesFromObjectType(pInfo, pContext))
            continue;
        auto* pObjectInfo = static_cast<IObjectTypeInfo*>(pInfo);
        const std::uint32_t nCount = CountInstanceProperties(pObjectInfo);
        if (nCount == 0)
            continue;
        pHashes[nTypes++] = LookupImplicitTreeEntry(registry, i);
        nDescriptors += nCount;
    }
    if (nTypes == 0)
        return;

    HashPagedTable& table = state.m_templates;
    const std::size_t nTableBytes = GetHashPagedTableSize(table, nTypes);
    const std::size_t nBytes = nTableBytes + nDescriptors * sizeof(ParameterDescriptor);
    void* pBuffer = pContext->GetAllocatorA()->AllocateAligned(nBytes, table.m_nPageBytes, &kFrameworkTag);
    if (!pBuffer)
        return;
    InitHashPagedTable(table, nTypes, pBuffer, nBytes);
    for (std::uint32_t i = 0; i < nTypes; ++i)
        AddHashPagedTableKey(table, pHashes[i]);
    BuildHashPagedTableIndex(table);
    state.m_pTemplateBuffer = pBuffer;

    auto* pDescriptors = reinterpret_cast<ParameterDescriptor*>(static_cast<std::uint8_t*>(pBuffer) + nTableBytes);
    for (std::uint32_t i = 0; i < nTypes; ++i) {
        auto* pInfo = static_cast<IObjectTypeInfo*>(FindTypeInfoByHash(pContext, pHashes[i]));
        std::uint32_t nCount = 0;
        while (pInfo->EnumerateInstanceProperties(pDescriptors + nCount, 1, nCount) != 0)
            ++nCount;
        auto* pTemplate = static_cast<TypeTemplate*>(FindPagedValue(table, pHashes[i]));
        pTemplate->m_nDescriptorCount = nCount;
        pTemplate->m_pDescriptors = pDescriptors;
        pDescriptors += nCount;
    }
}

} // namespace

bool BeginTypeRegistration(CFrameworkContext* pContext, std::uint32_t nCapacity)
{
    TypeRegistryState& state = pContext->TypeRegistry();
    const std::uint32_t nState = pContext->StateWord().load(std::memory_order_acquire);
    if (state.m_registry.m_nCapacity != 0 || state.m_pRegistryBuffer ||
        (nState & (kContextStateTypeRegistrationOpen | kContextStateRunLoopStarted)) != 0)
        return false;
    vexa::IMemoryAllocator* pAllocatorA = pContext->GetAllocatorA();
    vexa::IMemoryAllocator* pAllocatorB = pContext->GetAllocatorB();
    if (!pAllocatorA || !pAllocatorB)
        return false;
    const std::size_t nBytes = GetHashPagedTableSize(state.m_registry, nCapacity);
    void* pBuffer = pAllocatorA->AllocateAligned(nBytes, state.m_registry.m_nPageBytes, &kFrameworkTag);
    if (!pBuffer)
        return false;
    InitHashPagedTable(state.m_registry, nCapacity, pBuffer, nBytes);
    state.m_pRegistryBuffer = pBuffer;
    pContext->StateWord().fetch_or(kContextStateTypeRegistrationOpen);

    const std::size_t nArrayBytes = std::size_t{nCapacity} * (sizeof(std::uint32_t) + sizeof(ITypeInfo*));
    state.m_pRegistrationArrays = static_cast<std::uint32_t*>(pAllocatorB->AllocateZeroed(nArrayBytes, &kFrameworkTag));
    if (!state.m_pRegistrationArrays) {
        EndTypeRegistration(pContext);
        pAllocatorA->Free(pBuffer);
        state.m_pRegistryBuffer = nullptr;
        state.m_registry = MakeHashPagedTable(8);
        return false;
    }
    return true;
}

bool RegisterTypeInfo(CFrameworkContext* pContext, std::uint32_t nHash, ITypeInfo* pInfo)
{
    if (!pInfo || IsRegistrationRefused(pContext))
        return false;
    TypeRegistryState& state = pContext->TypeRegistry();
    HashPagedTable& registry = state.m_registry;
    if (registry.m_nCount >= registry.m_nCapacity || nHash == kTableFillerKey)
        return false;
    if (pInfo->GetBaseTypeCount() == 0 && pInfo->GetTypeHash() != kRootTypeHash)
        return false;
    for (std::uint32_t i = 0; i < registry.m_nCount; ++i) {
        if (state.m_pRegistrationArrays[i] == nHash)
            return false;
    }
    if (!pInfo->OnRegister(pContext))
        return false;
    state.m_pRegistrationArrays[registry.m_nCount] = nHash;
    RegisteredInfos(state)[registry.m_nCount] = pInfo;
    AddHashPagedTableKey(registry, nHash);
    return true;
}

bool EndTypeRegistration(CFrameworkContext* pContext)
{
    if (IsRegistrationRefused(pContext))
        return false;
    TypeRegistryState& state = pContext->TypeRegistry();
    HashPagedTable& registry = state.m_registry;
    std::uint32_t* pArrays = state.m_pRegistrationArrays;
    if (pArrays) {
        // The arrays' layout follows the capacity asked for at the start,
        // which the build replaces by the count.
        ITypeInfo** ppInfos = RegisteredInfos(state);
        BuildHashPagedTableIndex(registry);
        for (std::uint32_t i = 0; i < registry.m_nCount; ++i)
            *static_cast<ITypeInfo**>(FindPagedValue(registry, pArrays[i])) = ppInfos[i];
    } else {
        BuildHashPagedTableIndex(registry);
    }
    state.m_pRegistrationArrays = nullptr;
    pContext->StateWord().fetch_and(~kContextStateTypeRegistrationOpen);

    if (pArrays) {
        // The registration hash array is scratch from here.
        if ((pContext->ModeWord().load() & kContextModeKeepPropertyTables) != 0)
            BuildTypeTemplateTable(pContext, pArrays);
        pContext->GetAllocatorB()->Free(pArrays);
    }
    if (IRenderer* pRenderer = pContext->GetRenderer())
        pRenderer->OnTypeRegistrationEnded(pContext);
    return true;
}

void ReleaseTypeRegistry(CFrameworkContext* pContext)
{
    TypeRegistryState& state = pContext->TypeRegistry();
    if ((pContext->StateWord().load() & kContextStateTypeRegistrationOpen) == 0) {
        for (std::uint32_t i = 0; i < state.m_registry.m_nCount; ++i) {
            if (ITypeInfo* pInfo = *static_cast<ITypeInfo**>(GetPagedValueAt(state.m_registry, i)))
                pInfo->OnUnregister(pContext);
        }
    }
    if (state.m_pRegistrationArrays && pContext->GetAllocatorB())
        pContext->GetAllocatorB()->Free(state.m_pRegistrationArrays);
    if (vexa::IMemoryAllocator* pAllocatorA = pContext->GetAllocatorA()) {
        if (state.m_pRegistryBuffer)
            pAllocatorA->Free(state.m_pRegistryBuffer);
        if (state.m_pTemplateBuffer)
            pAllocatorA->Free(state.m_pTemplateBuffer);
    }
    state = TypeRegistryState{};
    pContext->StateWord().fetch_and(~kContextStateTypeRegistrationOpen);
}

ITypeInfo* FindTypeInfoByHash(CFrameworkContext* pContext, std::uint32_t nHash)
{
    if (!pContext)
        return nullptr;
    // An open registry is not searchable yet.
    if ((pContext->StateWord().load(std::memory_order_acquire) & kContextStateTypeRegistrationOpen) != 0)
        return nullptr;
    void* pSlot = FindPagedValue(pContext->TypeRegistry().m_registry, nHash);
    return pSlot ? *static_cast<ITypeInfo**>(pSlot) : nullptr;
}

const TypeTemplate* FindTypeTemplate(CFrameworkContext* pContext, std::uint32_t nTypeHash)
{
    return static_cast<const TypeTemplate*>(FindPagedValue(pContext->TypeRegistry().m_templates, nTypeHash));
}

bool InheritsFromTypeHash(ITypeInfo* pInfo, CFrameworkContext* pContext, std::uint32_t nHash)
{
    return pInfo && InheritsAtDepth(pInfo, pContext, nHash, 0);
}

bool DerivesFromObjectType(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return InheritsFromTypeHash(pInfo, pContext, kObjectTypeHash);
}

bool BuildPropertyIndex(PropertyIndex& index, ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    FreePropertyIndex(index, pContext);
    std::uint32_t nCount = 0;
    PropertyDescriptor descriptor;
    while (pInfo->EnumerateProperties(&descriptor, 1, nCount) != 0)
        ++nCount;
    vexa::IMemoryAllocator* pAllocator = pContext->GetAllocatorA();
    if (!pAllocator)
        return false;
    const std::size_t nBytes = GetHashPagedTableSize(index.m_table, nCount);
    void* pBuffer = pAllocator->AllocateAligned(nBytes, index.m_table.m_nPageBytes, &kFrameworkTag);
    if (!pBuffer)
        return false;
    InitHashPagedTable(index.m_table, nCount, pBuffer, nBytes);
    index.m_pBuffer = pBuffer;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        pInfo->EnumerateProperties(&descriptor, 1, i);
        AddHashPagedTableKey(index.m_table, descriptor.m_nNameHash);
    }
    BuildHashPagedTableIndex(index.m_table);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        pInfo->EnumerateProperties(&descriptor, 1, i);
        if (void* pSlot = FindPagedValue(index.m_table, descriptor.m_nNameHash))
            std::memcpy(pSlot, &i, sizeof(i));
    }
    return true;
}

void FreePropertyIndex(PropertyIndex& index, CFrameworkContext* pContext)
{
    if (index.m_pBuffer && pContext->GetAllocatorA())
        pContext->GetAllocatorA()->Free(index.m_pBuffer);
    index = PropertyIndex{};
}

bool FindPropertyIndexed(const PropertyIndex& index, ITypeInfo* pInfo, std::uint32_t nHash, PropertyDescriptor& out)
{
    const void* pSlot = FindPagedValue(index.m_table, nHash);
    if (!pSlot)
        return false;
    std::uint32_t nIndex = 0;
    std::memcpy(&nIndex, pSlot, sizeof(nIndex));
    return pInfo->EnumerateProperties(&out, 1, nIndex) == 1;
}

} // namespace pelk
