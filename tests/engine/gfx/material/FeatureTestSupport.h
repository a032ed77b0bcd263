#pragma once
// Material feature test doubles: a descriptor encoder of its own, and a
// node whose 32-byte components log every operation into a shared list.

#include "engine/gfx/material/MaterialFeatures.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace featuretest {

inline std::uint32_t NameHash(const std::string& name)
{
    std::uint32_t h = 0;
    for (const char c : name)
        h = h * 27u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return h;
}

// A descriptor as an archive stores it: name hash, flags, option count,
// the {option hash, value} pairs, the name with its NUL.
inline std::vector<std::uint8_t>
Descriptor(const std::string& name, std::uint32_t nFlags = 0,
           const std::vector<std::pair<std::string, std::uint32_t>>& options = {})
{
    std::vector<std::uint8_t> bytes;
    const auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(NameHash(name));
    put(nFlags);
    put(static_cast<std::uint32_t>(options.size()));
    for (const auto& [option, value] : options) {
        put(NameHash(option));
        put(value);
    }
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    return bytes;
}

class CountingNode;

// The component: the base fields and its node (32 bytes).
class CountingComponent final : public vexa::ShaderFeatureComponent {
public:
    explicit CountingComponent(CountingNode* pNode) : m_pNode(pNode) {}

    void Destroy(std::uint32_t nFlags) override;
    const vexa::ShaderParameterNameTable*
    LinkParameterNodes(const vexa::ShaderParameterNameTable* pPrevious) override;
    vexa::ShaderParameterBlock* CreateSharedParameterBlock(vexa::IMemoryAllocator* pAllocator) override;
    bool Initialize(vexa::CShader* pShader) override;
    bool BindCompute(vexa::CComputeTarget* pTarget, vexa::CShader* pShader) override;
    bool Bind(vexa::CShader* pShader) override;
    void UnbindCompute(vexa::CComputeTarget* pTarget, vexa::CShader* pShader) override;
    void Unbind(vexa::CShader* pShader) override;
    void UpdateParametersCompute(vexa::CComputeTarget* pTarget, vexa::CShader* pShader) override;
    void UpdateParameters(vexa::CShader* pShader) override;
    void EnumerateParameters(vexa::CShader* pShader) override;
    void SetSystemResource(std::uint32_t nType, void* pView, vexa::CResource* pResource,
                           vexa::CShader* pShader) override;
    bool MatchName(const char* pszName, std::uint32_t nHash) const override;

    CountingNode* m_pNode;
};
static_assert(sizeof(CountingComponent) == 32);

// What the components answer and where they log ("<label>.<operation>").
class CountingNode final : public vexa::MaterialFeatureNode {
public:
    CountingNode(std::vector<std::string>* pLog, std::string label, std::uint32_t nSize)
        : m_pLog(pLog), m_label(std::move(label)), m_nSize(nSize)
    {
    }

    std::uint32_t GetParameterCount(const std::uint8_t*) const override { return m_nRows; }
    std::uint32_t GetComponentSize(const std::uint8_t*) const override { return m_nSize; }
    vexa::ShaderFeatureComponent* ConstructComponent(void* pMemory, const std::uint8_t* pDescriptor,
                                                     const vexa::ShaderArchive* pArchive) override
    {
        ++m_nConstructed;
        m_pLastDescriptor = pDescriptor;
        m_pLastArchive = pArchive;
        if (m_bFailConstruct) return nullptr;
        return new (pMemory) CountingComponent(this);
    }

    void Log(const std::string& what) const { m_pLog->push_back(m_label + "." + what); }

    std::vector<std::string>* m_pLog;
    std::string m_label;
    std::uint32_t m_nSize;
    std::uint32_t m_nRows = 0;
    bool m_bFailConstruct = false;
    bool m_bInitialize = true;
    bool m_bBind = true;
    bool m_bBindCompute = true;
    bool m_bMatch = false;
    vexa::ShaderParameterBlock* m_pSharedBlock = nullptr;
    const vexa::ShaderParameterNameTable* m_pOwnNode = nullptr; // null: no rows
    int m_nConstructed = 0;
    const std::uint8_t* m_pLastDescriptor = nullptr;
    const vexa::ShaderArchive* m_pLastArchive = nullptr;
    std::uint32_t m_nLastHash = 0xFFFFFFFFu;
    const vexa::ShaderParameterNameTable* m_pLinkedAfter = nullptr;
};

inline void CountingComponent::Destroy(std::uint32_t nFlags)
{
    m_pNode->Log("destroy" + std::to_string(nFlags));
    void* const pMemory = this;
    vexa::ShaderFeatureComponent::Destroy(nFlags);
    // The memory is the shader's: scribble over it so that a driver reading
    // the next pointer after the destroy would fail.
    std::memset(pMemory, 0xCD, sizeof(CountingComponent));
}
inline const vexa::ShaderParameterNameTable*
CountingComponent::LinkParameterNodes(const vexa::ShaderParameterNameTable* pPrevious)
{
    m_pNode->Log("link");
    m_pNode->m_pLinkedAfter = pPrevious;
    return m_pNode->m_pOwnNode ? m_pNode->m_pOwnNode : pPrevious;
}
inline vexa::ShaderParameterBlock* CountingComponent::CreateSharedParameterBlock(vexa::IMemoryAllocator*)
{
    m_pNode->Log("block");
    return m_pNode->m_pSharedBlock;
}
inline bool CountingComponent::Initialize(vexa::CShader*)
{
    m_pNode->Log("initialize");
    return m_pNode->m_bInitialize;
}
inline bool CountingComponent::BindCompute(vexa::CComputeTarget*, vexa::CShader*)
{
    m_pNode->Log("bindcompute");
    return m_pNode->m_bBindCompute;
}
inline bool CountingComponent::Bind(vexa::CShader*)
{
    m_pNode->Log("bind");
    return m_pNode->m_bBind;
}
inline void CountingComponent::UnbindCompute(vexa::CComputeTarget*, vexa::CShader*)
{
    m_pNode->Log("unbindcompute");
}
inline void CountingComponent::Unbind(vexa::CShader*)
{
    m_pNode->Log("unbind");
}
inline void CountingComponent::UpdateParametersCompute(vexa::CComputeTarget*, vexa::CShader*)
{
    m_pNode->Log("updatecompute");
}
inline void CountingComponent::UpdateParameters(vexa::CShader*)
{
    m_pNode->Log("update");
}
inline void CountingComponent::EnumerateParameters(vexa::CShader*)
{
    m_pNode->Log("enumerate");
}
inline void CountingComponent::SetSystemResource(std::uint32_t nType, void*, vexa::CResource*, vexa::CShader*)
{
    m_pNode->Log("resource" + std::to_string(nType));
}
inline bool CountingComponent::MatchName(const char* pszName, std::uint32_t nHash) const
{
    m_pNode->Log(std::string("match:") + pszName);
    m_pNode->m_nLastHash = nHash;
    return m_pNode->m_bMatch;
}

} // namespace featuretest
