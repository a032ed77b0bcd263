#include "engine/gfx/shaders/ShaderDecorator.h"

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/material/MaterialFeatures.h"
#include "engine/platform/memory/MemoryAllocator.h"

namespace vexa {

namespace {

constexpr std::size_t RoundUp16(std::size_t n)
{
    return (n + 15) & ~std::size_t{15};
}

// Where the parts of a shader's block lie, as offsets from its start.
struct ShaderBlockLayout {
    std::size_t m_nChain = 0;
    std::size_t m_nOptionBlock = 0;
    std::size_t m_nPrograms[kProgramStageCount] = {};
    std::size_t m_nParameterSets = 0;
    std::size_t m_nTotal = 0;
};

ShaderBlockLayout LayOutShaderBlock(const ShaderArchive& archive, std::size_t nObject, std::uint32_t nComponentBytes,
                                    std::uint32_t nRows)
{
    ShaderBlockLayout layout;
    std::size_t nAt = RoundUp16(nObject);
    layout.m_nChain = nAt;
    nAt += nComponentBytes;
    layout.m_nOptionBlock = nAt;
    if (nRows > 0) nAt += RoundUp16(sizeof(ShaderParameterBlock) + std::size_t{nRows} * sizeof(ShaderParameterEntry));
    std::size_t nProgramBytes = 0;
    for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
        layout.m_nPrograms[s] = nAt + nProgramBytes;
        nProgramBytes += std::size_t{archive.StageCount(s)} * sizeof(ShaderStageProgram*);
    }
    nAt += RoundUp16(nProgramBytes);
    layout.m_nParameterSets = nAt;
    if (archive.ReadWord(kHeaderValueCounts + 6 * 4) > 0)
        nAt += RoundUp16(2 * std::size_t{archive.ReadWord(kHeaderOption7BlockSize)});
    layout.m_nTotal = nAt;
    return layout;
}

// The new shader's last reference: its destruction runs on what it holds
// and DeleteThis gives the block back.
CShader* Discard(CShader* pShader)
{
    pShader->Release();
    return nullptr;
}

CShader* CreateFromArchive(const ShaderCreateRequest& request, const ShaderClassRecipe& recipe,
                           ShaderArchive* pArchive)
{
    if (!pArchive || !request.m_pAllocator || request.m_nParameterBlocks > kMaxFeatureChainBlocks ||
        (request.m_nParameterBlocks > 0 && !request.m_ppParameterBlocks))
        return nullptr;
    std::uint32_t nComponentBytes = 0;
    std::uint32_t nComponentRows = 0;
    if (!MeasureFeatureParameterSizes(pArchive, &nComponentBytes, &nComponentRows)) return nullptr;
    const bool bDecorated = nComponentBytes > 0;
    const std::uint32_t nRows = CountChainEntries(recipe.m_pOwnRows) + nComponentRows;
    const ShaderBlockLayout layout = LayOutShaderBlock(
        *pArchive, bDecorated ? recipe.m_nDecoratedSize : recipe.m_nPlainSize, nComponentBytes, nRows);
    auto* const pBlock = static_cast<std::uint8_t*>(request.m_pAllocator->AllocateZeroed(layout.m_nTotal, nullptr));
    if (!pBlock) return nullptr;

    CShader* const pShader = bDecorated ? recipe.m_pfnConstructDecorated(pBlock) : recipe.m_pfnConstructPlain(pBlock);
    // From here the block goes back through the shader's last reference.
    pShader->m_pAllocator = request.m_pAllocator;
    ShaderParameterBlock* apBlocks[kMaxFeatureChainBlocks] = {};
    std::uint32_t nBlocks = 0;
    const ShaderParameterNameTable* pRows = recipe.m_pOwnRows;
    if (bDecorated) {
        pShader->m_nStateFlags &= ~kShaderStateAsyncCommit;
        ShaderFeatureComponent* pHead = nullptr;
        const bool bBuilt = BuildFeatureChain(pBlock + layout.m_nChain, pArchive, 0, nullptr, &pHead);
        recipe.m_pfnAttachChain(pShader, pHead);
        if (!bBuilt) return Discard(pShader);
        pRows = LinkFeatureChainNodes(pHead, pRows);
        // A component whose rows run past what its node declared would
        // write past the option block.
        if (CountChainEntries(pRows) > nRows) return Discard(pShader);
        nBlocks = CollectFeatureChainResources(pHead, apBlocks, request.m_pAllocator);
        // The components' blocks are theirs (the set-up counts its own
        // references), like the caller's.
        if (nBlocks + request.m_nParameterBlocks > kMaxFeatureChainBlocks) return Discard(pShader);
    }
    for (std::uint32_t i = 0; i < request.m_nParameterBlocks; ++i) apBlocks[nBlocks++] = request.m_ppParameterBlocks[i];

    ShaderStageProgram** apPrograms[kProgramStageCount];
    for (std::uint32_t s = 0; s < kProgramStageCount; ++s)
        apPrograms[s] = reinterpret_cast<ShaderStageProgram**>(pBlock + layout.m_nPrograms[s]);
    void* const pOptionStorage = nRows > 0 ? pBlock + layout.m_nOptionBlock : nullptr;
    const bool bSetUp = SetUpShader(*pShader, request.m_pDevice, request.m_pAllocator, pArchive, pOptionStorage,
                                    nRows > 0 ? pRows : nullptr, nBlocks, apBlocks, apPrograms[0], apPrograms[1],
                                    apPrograms[2], apPrograms[3], apPrograms[4], apPrograms[5],
                                    pBlock + layout.m_nParameterSets, request.m_pSharedContext);
    if (!bSetUp) return Discard(pShader);
    if (request.m_bCreatePrograms && !CreateShaderPrograms(*pShader, request.m_bReleaseBytecode))
        return Discard(pShader);
    return pShader;
}

} // namespace

bool MeasureFeatureParameterSizes(const ShaderArchive* pArchive, std::uint32_t* pBytes, std::uint32_t* pRows)
{
    *pBytes = 0;
    *pRows = 0;
    FeatureDescriptorTable table;
    if (!pArchive || !GetFeatureDescriptorTable(pArchive, &table)) return false;
    std::uint32_t nBytes = 0;
    std::uint32_t nRows = 0;
    for (std::uint32_t i = 0; i < table.m_nCount; ++i) {
        const std::uint8_t* const pDescriptor = table.Descriptor(i);
        const MaterialFeatureNode* const pNode = pDescriptor ? FindMaterialFeatureNode(pDescriptor) : nullptr;
        if (!pNode) {
            if (pDescriptor && (FeatureDescriptorFlags(pDescriptor) & kFeatureDescriptorRequired)) return false;
            continue;
        }
        nRows += pNode->GetParameterCount(pDescriptor);
        nBytes += static_cast<std::uint32_t>(RoundUp16(pNode->GetComponentSize(pDescriptor)));
    }
    *pBytes = nBytes;
    *pRows = nRows;
    return true;
}

CShader* CreateShaderInOneBlock(const ShaderCreateRequest& request, const ShaderClassRecipe& recipe)
{
    CShader* const pPrototype = request.m_pPrototype;
    CShader* const pShader = CreateFromArchive(request, recipe, pPrototype ? pPrototype->m_pArchive : nullptr);
    if (pPrototype) pPrototype->Release();
    return pShader;
}

} // namespace vexa
