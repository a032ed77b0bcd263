#include "engine/gfx/material/MaterialFeatures.h"

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"

#include <cstring>
#include <mutex>
#include <new>

namespace vexa {

namespace {

// The registry: nodes in ascending hash order (unsigned).
MaterialFeatureNode* g_pFeatureRegistry = nullptr;

// Serialises inserts and unlinks. Never destroyed: static nodes unlink
// themselves at exit, after function-local statics made later are gone.
std::mutex& RegistryLock()
{
    static std::mutex* const s_pLock = new std::mutex;
    return *s_pLock;
}

// Removes pNode; the lock is held. True when it was registered.
bool UnlinkLocked(MaterialFeatureNode* pNode)
{
    for (MaterialFeatureNode** ppLink = &g_pFeatureRegistry; *ppLink; ppLink = &(*ppLink)->m_pNext) {
        if (*ppLink != pNode) continue;
        *ppLink = pNode->m_pNext;
        pNode->m_pNext = nullptr;
        return true;
    }
    return false;
}

} // namespace

// ---- Components ------------------------------------------------------------

void ShaderFeatureComponent::Destroy(std::uint32_t /*nFlags*/)
{
    this->~ShaderFeatureComponent();
}

const ShaderParameterNameTable*
ShaderFeatureComponent::LinkParameterNodes(const ShaderParameterNameTable* pPrevious)
{
    return pPrevious;
}

ShaderParameterBlock* ShaderFeatureComponent::CreateSharedParameterBlock(IMemoryAllocator* /*pAllocator*/)
{
    return nullptr;
}

bool ShaderFeatureComponent::Initialize(CShader* /*pShader*/)
{
    return true;
}
bool ShaderFeatureComponent::BindCompute(CComputeTarget* /*pTarget*/, CShader* /*pShader*/)
{
    return true;
}
bool ShaderFeatureComponent::Bind(CShader* /*pShader*/)
{
    return true;
}
void ShaderFeatureComponent::UnbindCompute(CComputeTarget* /*pTarget*/, CShader* /*pShader*/)
{
}
void ShaderFeatureComponent::Unbind(CShader* /*pShader*/)
{
}
void ShaderFeatureComponent::UpdateParametersCompute(CComputeTarget* /*pTarget*/, CShader* /*pShader*/)
{
}
void ShaderFeatureComponent::UpdateParameters(CShader* /*pShader*/)
{
}
void ShaderFeatureComponent::EnumerateParameters(CShader* /*pShader*/)
{
}
void ShaderFeatureComponent::SetSystemResource(std::uint32_t /*nType*/, void* /*pView*/,
                                               CResource* /*pResource*/, CShader* /*pShader*/)
{
}

bool ShaderFeatureComponent::MatchName(const char* pszName, std::uint32_t nHash) const
{
    return MatchFeatureComponentName(this, pszName, nHash);
}

ShaderFeatureComponent* ConstructShaderFeatureComponentBase(void* pMemory)
{
    return new (pMemory) ShaderFeatureComponent();
}

bool MatchFeatureComponentName(const ShaderFeatureComponent* pComponent, const char* pszName,
                               std::uint32_t nHash)
{
    const std::uint8_t* const pDescriptor = pComponent->m_pDescriptor;
    if (!pDescriptor || nHash != FeatureDescriptorNameHash(pDescriptor)) return false;
    return std::strcmp(pszName ? pszName : "", FeatureDescriptorName(pDescriptor)) == 0;
}

// ---- Nodes and the registry -------------------------------------------------

MaterialFeatureNode::~MaterialFeatureNode()
{
    UnlinkMaterialFeatureNode(this);
}

void MaterialFeatureNode::Destroy(std::uint32_t nFlags)
{
    UnlinkMaterialFeatureNode(this);
    if (nFlags & 1) delete this;
}

std::uint32_t MaterialFeatureNode::GetParameterCount(const std::uint8_t* /*pDescriptor*/) const
{
    return 0;
}

ShaderFeatureComponent* MaterialFeatureNode::CreateComponent(void* pMemory, const std::uint8_t* pDescriptor,
                                                             const ShaderArchive* pArchive)
{
    return ConstructComponent(pMemory, pDescriptor, pArchive);
}

MaterialFeatureNode* RegisterMaterialFeatureNode(MaterialFeatureNode* pNode, const char* pszName)
{
    const std::lock_guard<std::mutex> lock(RegistryLock());
    // Linking a registered node a second time would close the list into a
    // loop; it is moved to its new place instead.
    UnlinkLocked(pNode);
    pNode->m_pszName = pszName;
    pNode->m_nNameHash = ShaderOptionHash(pszName);
    MaterialFeatureNode** ppLink = &g_pFeatureRegistry;
    while (*ppLink && (*ppLink)->m_nNameHash < pNode->m_nNameHash) ppLink = &(*ppLink)->m_pNext;
    pNode->m_pNext = *ppLink;
    *ppLink = pNode;
    return pNode;
}

void UnlinkMaterialFeatureNode(MaterialFeatureNode* pNode)
{
    const std::lock_guard<std::mutex> lock(RegistryLock());
    UnlinkLocked(pNode);
}

MaterialFeatureNode* FindMaterialFeatureNode(const std::uint8_t* pDescriptor)
{
    const std::uint32_t nHash = FeatureDescriptorNameHash(pDescriptor);
    const char* const pszName = FeatureDescriptorName(pDescriptor);
    for (MaterialFeatureNode* pNode = g_pFeatureRegistry; pNode; pNode = pNode->m_pNext) {
        if (nHash < pNode->m_nNameHash) return nullptr;
        if (nHash == pNode->m_nNameHash &&
            std::strcmp(pszName, pNode->m_pszName ? pNode->m_pszName : "") == 0)
            return pNode;
    }
    return nullptr;
}

MaterialFeatureNode* FirstMaterialFeatureNode()
{
    return g_pFeatureRegistry;
}

} // namespace vexa
