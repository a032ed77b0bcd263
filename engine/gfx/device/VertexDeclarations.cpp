#include "engine/gfx/device/VertexDeclarations.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <cstring>
#include <mutex>
#include <new>

namespace vexa {

using host::gpu::Format;
using host::gpu::GpuRef;

namespace {

constexpr SAllocationTag kDeviceTag{5, 0, 0};

constexpr const char* kSemanticNames[kSemanticCount][2] = {
    {"POSITION", "SV_Position"},
    {"BLENDWEIGHT", "BLENDWEIGHT"},
    {"BLENDINDICES", "BLENDINDICES"},
    {"NORMAL", "NORMAL"},
    {"PSIZE", "PSIZE"},
    {"TEXCOORD", "TEXCOORD"},
    {"TANGENT", "TANGENT"},
    {"BINORMAL", "BINORMAL"},
    {"TESSFACTOR", "TESSFACTOR"},
    {"POSITIONT", "POSITIONT"},
    {"COLOR", "COLOR"},
    {"FOG", "FOG"},
    {"DEPTH", "SV_Depth"},
    {"SAMPLE", "SAMPLE"},
};

constexpr Format kVertexFormats[] = {
    Format::Unknown,
    Format::R32_Float,
    Format::R32G32_Float,
    Format::R32G32B32_Float,
    Format::R32G32B32A32_Float,
    Format::R8G8B8A8_Uint,
    Format::R8G8B8A8_Unorm,
    Format::R16G16_Sint,
    Format::R16G16B16A16_Sint,
    Format::R16G16_Snorm,
    Format::R16G16B16A16_Snorm,
    Format::R16G16_Unorm,
    Format::R16G16B16A16_Unorm,
    Format::B8G8R8A8_Unorm,
    Format::R16G16_Float,
    Format::R16G16B16A16_Float,
    Format::R10G10B10A2_Unorm,
    Format::R32_Uint,
};

} // namespace

const char* GetSemanticName(std::uint32_t nId, std::uint32_t nColumn)
{
    return nId < kSemanticCount && nColumn < 2 ? kSemanticNames[nId][nColumn] : nullptr;
}

std::uint32_t FindSemanticId(std::string_view name, std::uint32_t nColumn)
{
    if (nColumn > 1) return kSemanticUnknown;
    for (std::uint32_t nId = 0; nId < kSemanticCount; ++nId)
        if (name == kSemanticNames[nId][nColumn]) return nId;
    return kSemanticUnknown;
}

Format GetVertexElementFormat(std::int32_t nType)
{
    return nType >= 0 && static_cast<std::size_t>(nType) < std::size(kVertexFormats) ? kVertexFormats[nType]
                                                                                     : Format::Unknown;
}

std::uint32_t ComputeVertexDeclarationHash(const VertexDeclarationElement* pElements, std::uint32_t nCount)
{
    if (!pElements || nCount == 0) return 0;
    const auto* const pBytes = reinterpret_cast<const std::int8_t*>(pElements);
    const std::size_t nBytes = std::size_t{nCount} * sizeof(VertexDeclarationElement);
    std::uint32_t nHash = static_cast<std::uint32_t>(pBytes[0]);
    std::uint32_t nWeight = 1;
    for (std::size_t i = 0; i < nBytes; ++i) {
        nWeight *= 31u;
        nHash += static_cast<std::uint32_t>(pBytes[i]) * nWeight;
    }
    return nHash;
}

// ---- Declarations ----------------------------------------------------------------------

VertexDeclaration::VertexDeclaration(CGraphicsDevice* pDevice, const VertexDeclarationElement* pElements,
                                     std::uint32_t nCount, std::uint32_t nHash)
    : CGpuObjectBase(pDevice), m_nHash(nHash), m_nElementCount(nCount)
{
    auto* const pCopy = reinterpret_cast<VertexDeclarationElement*>(this + 1);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        new (pCopy + i) VertexDeclarationElement(pElements[i]);
        const std::uint8_t nStream = static_cast<std::uint8_t>(pElements[i].m_nStream & 0xFF);
        bool bSeen = false;
        for (std::uint32_t k = 0; k < m_nStreamCount && !bSeen; ++k) bSeen = m_anStreams[k] == nStream;
        if (!bSeen) m_anStreams[m_nStreamCount++] = nStream;
    }
}

std::size_t VertexDeclaration::BlockSize(std::uint32_t nCount)
{
    return sizeof(VertexDeclaration) + std::size_t{nCount} * sizeof(VertexDeclarationElement);
}

bool VertexDeclaration::SameElements(const VertexDeclarationElement* pElements, std::uint32_t nCount,
                                     std::uint32_t nHash) const
{
    return m_nHash == nHash && m_nElementCount == nCount &&
           (nCount == 0 ||
            std::memcmp(Elements(), pElements, nCount * sizeof(VertexDeclarationElement)) == 0);
}

void VertexDeclaration::HandBack()
{
    GetDevice()->ReleaseVertexDeclaration(this);
}

VertexDeclaration* AcquireVertexDeclaration(CGraphicsDevice* pDevice,
                                            const VertexDeclarationElement* pElements, std::uint32_t nCount)
{
    if (!pDevice || nCount > kMaxDeclarationElements || (nCount && !pElements)) return nullptr;
    const std::uint32_t nHash = ComputeVertexDeclarationHash(pElements, nCount);
    const std::lock_guard lock(pDevice->m_objectListLock);
    for (VertexDeclaration* p = pDevice->m_pDeclarations; p; p = p->m_pNext) {
        // A declaration whose last reference has gone waits for this lock to
        // unlink itself: it is passed over.
        if (p->SameElements(pElements, nCount, nHash) && TryAddRefLocked(p)) return p;
    }
    void* const pBlock = pDevice->AllocateBlock(VertexDeclaration::BlockSize(nCount));
    if (!pBlock) return nullptr;
    VertexDeclaration* const pDeclaration = new (pBlock) VertexDeclaration(pDevice, pElements, nCount, nHash);
    AddRefLocked(pDeclaration);
    pDeclaration->m_pNext = pDevice->m_pDeclarations;
    pDevice->m_pDeclarations = pDeclaration;
    return pDeclaration;
}

std::uint32_t GetVertexDeclarationElements(const VertexDeclaration* pDeclaration,
                                           VertexDeclarationElement* pElements)
{
    if (!pDeclaration) return 0;
    const std::uint32_t nCount = pDeclaration->ElementCount();
    if (pElements && nCount)
        std::memcpy(pElements, pDeclaration->Elements(), nCount * sizeof(VertexDeclarationElement));
    return nCount;
}

// ---- Input signatures ------------------------------------------------------------------

VertexSignatureElement MakeVertexSignatureElement(const host::gpu::ShaderSignatureElement& input)
{
    VertexSignatureElement element;
    element.m_nSemantic = static_cast<std::uint8_t>(FindSemanticId(input.semanticName, 0));
    element.m_nSemanticIndex = static_cast<std::uint8_t>(input.semanticIndex);
    element.m_nSystemValue = static_cast<std::uint8_t>(input.systemValue);
    element.m_nRegister = static_cast<std::uint8_t>(input.registerIndex);
    element.m_nComponentType = static_cast<std::uint8_t>(input.componentType);
    element.m_nMask = input.mask;
    element.m_nReadMask = input.readWriteMask;
    return element;
}

VertexInputSignature::VertexInputSignature(CGraphicsDevice* pDevice,
                                           const host::gpu::CShaderReflection& reflection)
    : CGpuObjectBase(pDevice), m_nElementCount(static_cast<std::uint32_t>(reflection.Inputs().size()))
{
    auto* const pElements = reinterpret_cast<VertexSignatureElement*>(this + 1);
    for (std::uint32_t i = 0; i < m_nElementCount; ++i)
        new (pElements + i) VertexSignatureElement(MakeVertexSignatureElement(reflection.Inputs()[i]));
}

VertexInputSignature::~VertexInputSignature()
{
    while (m_pLayouts) {
        InputLayoutCacheNode* const pNode = m_pLayouts;
        m_pLayouts = pNode->m_pNext;
        FreeNode(pNode);
    }
}

std::size_t VertexInputSignature::BlockSize(std::uint32_t nCount)
{
    return sizeof(VertexInputSignature) + std::size_t{nCount ? nCount : 1} * sizeof(VertexSignatureElement);
}

void VertexInputSignature::HandBack()
{
    GetDevice()->DestroyVertexSignature(this);
}

void VertexInputSignature::FreeNode(InputLayoutCacheNode* pNode)
{
    GpuRef<host::gpu::CGpuInputLayout>* const pLayouts = pNode->Layouts();
    for (std::uint32_t i = 0; i < pNode->m_nVariantCount; ++i) pLayouts[i].~GpuRef();
    IMemoryAllocator* const pAllocator = pNode->m_pAllocator;
    pNode->~InputLayoutCacheNode();
    if (pAllocator)
        pAllocator->Free(pNode);
    else
        GetDevice()->FreeBlock(pNode);
}

bool VertexSignatureMatches(const VertexInputSignature* pSignature,
                            const host::gpu::CShaderReflection& reflection)
{
    const std::span<const host::gpu::ShaderSignatureElement> inputs = reflection.Inputs();
    const std::uint32_t nCount = pSignature->ElementCount();
    if (inputs.size() != nCount) return false;
    // A program has few inputs (at most 32 registers): a bit set of the
    // elements matched so far is enough.
    std::uint64_t nUsed[4] = {};
    for (const host::gpu::ShaderSignatureElement& input : inputs) {
        const VertexSignatureElement element = MakeVertexSignatureElement(input);
        bool bFound = false;
        for (std::uint32_t i = 0; i < nCount && !bFound; ++i) {
            if ((nUsed[i / 64 % 4] >> (i % 64) & 1) || !(pSignature->Elements()[i] == element)) continue;
            nUsed[i / 64 % 4] |= std::uint64_t{1} << (i % 64);
            bFound = true;
        }
        if (!bFound) return false;
    }
    return true;
}

VertexInputSignature* AcquireVertexInputSignature(CGraphicsDevice* pDevice,
                                                  const host::gpu::CShaderReflection& reflection)
{
    if (!pDevice) return nullptr;
    // Held over the walk and the creation, so that two loader threads with
    // the same inputs end with one signature.
    const std::lock_guard lock(pDevice->m_objectListLock);
    for (VertexInputSignature* p = pDevice->m_pSignatures; p; p = p->m_pNext)
        if (VertexSignatureMatches(p, reflection) && TryAddRefLocked(p)) return p;
    return CreateVertexInputSignature(pDevice, reflection);
}

VertexInputSignature* CreateVertexInputSignature(CGraphicsDevice* pDevice,
                                                 const host::gpu::CShaderReflection& reflection)
{
    if (!pDevice) return nullptr;
    const std::lock_guard lock(pDevice->m_objectListLock);
    const std::uint32_t nCount = static_cast<std::uint32_t>(reflection.Inputs().size());
    void* const pBlock = pDevice->AllocateBlock(VertexInputSignature::BlockSize(nCount));
    if (!pBlock) return nullptr;
    VertexInputSignature* const pSignature = new (pBlock) VertexInputSignature(pDevice, reflection);
    AddRefLocked(pSignature);
    pSignature->m_pNext = pDevice->m_pSignatures;
    pDevice->m_pSignatures = pSignature;
    return pSignature;
}

host::gpu::CGpuInputLayout* GetInputLayout(VertexInputSignature* pSignature,
                                           const VertexDeclaration* pDeclaration,
                                           const VertexShaderObject* pShader,
                                           const std::uint8_t* pnStreamFlags)
{
    if (!pSignature || !pDeclaration || !pShader || !pnStreamFlags) return nullptr;
    const std::uint32_t nStreams = pDeclaration->StreamCount();
    // Each distinct stream doubles the variants; past the GPU's slots the
    // layout could not be made anyway.
    if (nStreams > host::gpu::kVertexBufferSlots) return nullptr;

    InputLayoutCacheNode* pNode = pSignature->m_pLayouts;
    while (pNode && pNode->m_pDeclaration != pDeclaration) pNode = pNode->m_pNext;
    if (!pNode) {
        const std::uint32_t nVariants = 1u << nStreams;
        const std::size_t nBytes = InputLayoutCacheNode::BlockSize(nVariants);
        IMemoryAllocator* const pAllocator = pSignature->GetDevice()->GetSettings().m_pSecondAllocator;
        void* const pBlock = pAllocator ? pAllocator->AllocateAligned(nBytes, 16, &kDeviceTag)
                                        : pSignature->GetDevice()->AllocateBlock(nBytes);
        if (!pBlock) return nullptr;
        pNode = new (pBlock) InputLayoutCacheNode;
        pNode->m_pAllocator = pAllocator;
        pNode->m_pDeclaration = pDeclaration;
        pNode->m_pElements = pSignature->Elements();
        pNode->m_nElementCount = pSignature->ElementCount();
        pNode->m_nVariantCount = nVariants;
        for (std::uint32_t i = 0; i < nVariants; ++i)
            new (pNode->Layouts() + i) GpuRef<host::gpu::CGpuInputLayout>;
        std::memset(pNode->Tried(), 0, nVariants);
        pNode->m_pNext = pSignature->m_pLayouts;
        pSignature->m_pLayouts = pNode;
    }

    std::uint32_t nVariant = 0;
    for (std::uint32_t i = 0; i < nStreams; ++i)
        nVariant |= static_cast<std::uint32_t>(pnStreamFlags[pDeclaration->Streams()[i] % 32] & 1) << i;
    GpuRef<host::gpu::CGpuInputLayout>& slot = pNode->Layouts()[nVariant];
    if (slot) return slot.Get();
    // A variant whose layout failed stays null: it is not tried again.
    if (pNode->Tried()[nVariant]) return nullptr;

    const std::uint32_t nInputs = pSignature->ElementCount();
    std::uint64_t nUsed[4] = {};
    const auto isUsed = [&nUsed](std::uint32_t i) { return (nUsed[i / 64 % 4] >> (i % 64) & 1) != 0; };
    host::gpu::InputElementDesc descs[kMaxDeclarationElements + 64];
    std::uint32_t nDescs = 0;
    const VertexDeclarationElement* const pElements = pDeclaration->Elements();
    for (std::uint32_t e = 0; e < pDeclaration->ElementCount(); ++e) {
        const VertexDeclarationElement& element = pElements[e];
        for (std::uint32_t i = 0; i < nInputs; ++i) {
            const VertexSignatureElement& input = pSignature->Elements()[i];
            if (isUsed(i) || input.m_nSemantic != element.m_nUsage ||
                input.m_nSemanticIndex != element.m_nUsageIndex)
                continue;
            const std::uint32_t nStream = static_cast<std::uint16_t>(element.m_nStream);
            const bool bPerVertex = (pnStreamFlags[nStream % 32] & 1) != 0;
            host::gpu::InputElementDesc& desc = descs[nDescs++];
            desc.semanticName = kSemanticNames[element.m_nUsage][0];
            desc.semanticIndex = element.m_nUsageIndex;
            desc.format = GetVertexElementFormat(element.m_nType);
            desc.inputSlot = nStream;
            desc.alignedByteOffset = static_cast<std::uint16_t>(element.m_nOffset);
            desc.perInstance = !bPerVertex;
            desc.instanceStepRate = bPerVertex ? 0 : 1;
            nUsed[i / 64 % 4] |= std::uint64_t{1} << (i % 64);
            break;
        }
    }
    // Every input the declaration lacks reads the first element, so that
    // each input of the program has a source.
    if (nDescs > 0) {
        for (std::uint32_t i = 0; i < nInputs && nDescs < std::size(descs); ++i) {
            const VertexSignatureElement& input = pSignature->Elements()[i];
            if (isUsed(i) || input.m_nSemantic >= kSemanticCount) continue;
            host::gpu::InputElementDesc& desc = descs[nDescs++];
            desc = descs[0];
            desc.semanticName = kSemanticNames[input.m_nSemantic][0];
            desc.semanticIndex = input.m_nSemanticIndex;
        }
    }
    CGraphicsDevice* const pDevice = pSignature->GetDevice();
    GpuRef<host::gpu::CGpuInputLayout> layout;
    if (pDevice->Report(pDevice->GetGpu()->CreateInputLayout(descs, nDescs, pShader->GetShader(), &layout)))
        layout = nullptr;
    pNode->Tried()[nVariant] = 1;
    slot = std::move(layout);
    return slot.Get();
}

bool RemoveDeclarationLayouts(VertexInputSignature* pSignature, const VertexDeclaration* pDeclaration)
{
    if (!pSignature) return false;
    for (InputLayoutCacheNode** pp = &pSignature->m_pLayouts; *pp; pp = &(*pp)->m_pNext) {
        InputLayoutCacheNode* const pNode = *pp;
        if (pNode->m_pDeclaration != pDeclaration) continue;
        *pp = pNode->m_pNext;
        pSignature->FreeNode(pNode);
        return true;
    }
    return false;
}

} // namespace vexa
