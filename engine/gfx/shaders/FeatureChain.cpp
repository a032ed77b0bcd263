#include "engine/gfx/shaders/FeatureChain.h"

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/material/MaterialFeatures.h"

namespace vexa {

namespace {

constexpr std::size_t RoundUp16(std::size_t n)
{
    return (n + 15) & ~std::size_t{15};
}

// Calls op on every component; the next pointer is read first.
template <typename Op> void ForEachComponent(ShaderFeatureComponent* pHead, Op op)
{
    for (ShaderFeatureComponent* pComponent = pHead; pComponent;) {
        ShaderFeatureComponent* const pNext = pComponent->m_pNext;
        op(pComponent);
        pComponent = pNext;
    }
}

// Calls op on every component until one answers false.
template <typename Op> bool AllComponents(ShaderFeatureComponent* pHead, Op op)
{
    for (ShaderFeatureComponent* pComponent = pHead; pComponent;) {
        ShaderFeatureComponent* const pNext = pComponent->m_pNext;
        if (!op(pComponent)) return false;
        pComponent = pNext;
    }
    return true;
}

} // namespace

namespace {

bool BuildChain(void* pBuffer, const FeatureDescriptorTable& table, const ShaderArchive* pArchive,
                std::uint32_t nExtraCount, const std::uint8_t* const* apExtraDescriptors,
                ShaderFeatureComponent** ppHead)
{
    *ppHead = nullptr;
    std::uint8_t* pCursor = static_cast<std::uint8_t*>(pBuffer);
    ShaderFeatureComponent* pPrevious = nullptr;
    const std::uint32_t nTotal = table.m_nCount + nExtraCount;
    for (std::uint32_t i = 0; i < nTotal; ++i) {
        // A creator that passes a count without an array passes no extras.
        const std::uint8_t* const pDescriptor = i < table.m_nCount   ? table.Descriptor(i)
                                                : apExtraDescriptors ? apExtraDescriptors[i - table.m_nCount]
                                                                     : nullptr;
        if (!pDescriptor) continue;
        MaterialFeatureNode* const pNode = FindMaterialFeatureNode(pDescriptor);
        if (!pNode) continue;
        const std::uint32_t nSize = pNode->GetComponentSize(pDescriptor);
        if (nSize == 0) continue;
        ShaderFeatureComponent* const pComponent = pNode->CreateComponent(pCursor, pDescriptor, pArchive);
        if (!pComponent) return false;
        if (pPrevious) pPrevious->m_pNext = pComponent;
        else *ppHead = pComponent;
        pComponent->m_pNext = nullptr;
        pComponent->m_pDescriptor = pDescriptor;
        pPrevious = pComponent;
        pCursor += RoundUp16(nSize);
    }
    return pPrevious != nullptr;
}

} // namespace

bool BuildFeatureChain(void* pBuffer, const FeatureDescriptorTable& table, const ShaderArchive* pArchive,
                       std::uint32_t nExtraCount, const std::uint8_t* const* apExtraDescriptors)
{
    ShaderFeatureComponent* pHead = nullptr;
    return BuildChain(pBuffer, table, pArchive, nExtraCount, apExtraDescriptors, &pHead);
}

bool BuildFeatureChain(void* pBuffer, const ShaderArchive* pArchive, std::uint32_t nExtraCount,
                       const std::uint8_t* const* apExtraDescriptors)
{
    ShaderFeatureComponent* pHead = nullptr;
    return BuildFeatureChain(pBuffer, pArchive, nExtraCount, apExtraDescriptors, &pHead);
}

bool BuildFeatureChain(void* pBuffer, const ShaderArchive* pArchive, std::uint32_t nExtraCount,
                       const std::uint8_t* const* apExtraDescriptors, ShaderFeatureComponent** ppHead)
{
    *ppHead = nullptr;
    FeatureDescriptorTable table;
    if (!GetFeatureDescriptorTable(pArchive, &table)) return false;
    return BuildChain(pBuffer, table, pArchive, nExtraCount, apExtraDescriptors, ppHead);
}

const ShaderParameterNameTable* LinkFeatureChainNodes(ShaderFeatureComponent* pHead,
                                                      const ShaderParameterNameTable* pNode)
{
    ForEachComponent(pHead, [&](ShaderFeatureComponent* p) { pNode = p->LinkParameterNodes(pNode); });
    return pNode;
}

void DestroyFeatureChain(ShaderFeatureComponent* pHead)
{
    ForEachComponent(pHead, [](ShaderFeatureComponent* p) { p->Destroy(1); });
}

ShaderFeatureComponent* FindFeatureComponent(ShaderFeatureComponent* pHead, const char* pszName)
{
    const char* const pszKey = pszName ? pszName : "";
    const std::uint32_t nHash = ShaderOptionHash(pszKey);
    for (ShaderFeatureComponent* p = pHead; p; p = p->m_pNext)
        if (p->MatchName(pszKey, nHash)) return p;
    return nullptr;
}

std::uint32_t CollectFeatureChainResources(ShaderFeatureComponent* pHead,
                                           ShaderParameterBlock* (&apBlocks)[kMaxFeatureChainBlocks],
                                           IMemoryAllocator* pAllocator)
{
    std::uint32_t nCount = 0;
    ForEachComponent(pHead, [&](ShaderFeatureComponent* p) {
        ShaderParameterBlock* const pBlock = p->CreateSharedParameterBlock(pAllocator);
        if (!pBlock) return;
        if (nCount < kMaxFeatureChainBlocks) apBlocks[nCount] = pBlock;
        ++nCount;
    });
    return nCount;
}

bool InitializeFeatureChain(ShaderFeatureComponent* pHead, CShader* pShader)
{
    return AllComponents(pHead, [&](ShaderFeatureComponent* p) { return p->Initialize(pShader); });
}

bool BindFeatureChainCompute(ShaderFeatureComponent* pHead, CComputeTarget* pTarget, CShader* pShader)
{
    return AllComponents(pHead, [&](ShaderFeatureComponent* p) { return p->BindCompute(pTarget, pShader); });
}

bool BindFeatureChain(ShaderFeatureComponent* pHead, CShader* pShader)
{
    return AllComponents(pHead, [&](ShaderFeatureComponent* p) { return p->Bind(pShader); });
}

void UnbindFeatureChainCompute(ShaderFeatureComponent* pHead, CComputeTarget* pTarget, CShader* pShader)
{
    ForEachComponent(pHead, [&](ShaderFeatureComponent* p) { p->UnbindCompute(pTarget, pShader); });
}

void UnbindFeatureChain(ShaderFeatureComponent* pHead, CShader* pShader)
{
    ForEachComponent(pHead, [&](ShaderFeatureComponent* p) { p->Unbind(pShader); });
}

void UpdateFeatureChainParametersCompute(ShaderFeatureComponent* pHead, CComputeTarget* pTarget,
                                         CShader* pShader)
{
    ForEachComponent(pHead, [&](ShaderFeatureComponent* p) { p->UpdateParametersCompute(pTarget, pShader); });
}

void UpdateFeatureChainParameters(ShaderFeatureComponent* pHead, CShader* pShader)
{
    ForEachComponent(pHead, [&](ShaderFeatureComponent* p) { p->UpdateParameters(pShader); });
}

void EnumerateFeatureChainParameters(ShaderFeatureComponent* pHead, CShader* pShader)
{
    ForEachComponent(pHead, [&](ShaderFeatureComponent* p) { p->EnumerateParameters(pShader); });
}

void SetFeatureChainSystemResource(ShaderFeatureComponent* pHead, std::uint32_t nType, void* pView,
                                   CResource* pResource, CShader* pShader)
{
    ForEachComponent(
        pHead, [&](ShaderFeatureComponent* p) { p->SetSystemResource(nType, pView, pResource, pShader); });
}

} // namespace vexa
