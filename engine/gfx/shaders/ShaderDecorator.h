#pragma once
// Shaders built in one block from a prototype, plain or decorated.
//
// A render-state object makes its shader from a prototype of the same
// class: the new shader takes the prototype's archive, and one zero-filled
// allocation holds, in this order, the shader object, its feature
// components (each rounded up to 16 bytes), its option block (the class's
// own rows and the components' rows), its six program arrays and its two
// parameter-set blocks. When the archive names material features that need
// components, the object is the decorated form `CShaderDecorator<T>`: the
// class with its feature chain behind its fields, whose operations run the
// class's and then the chain's (FeatureChain.h).
//
// Every failure returns none; whatever was built is released through the
// new shader's last reference (which destroys the components already made
// and gives the block back), and the prototype's reference that the
// creator was handed is released in every case.

#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/shaders/FeatureChain.h"
#include "engine/gfx/shaders/StandardShader.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace vexa {

// The bytes and parameter rows the archive's material features add: for
// each feature descriptor, its registered node's component size (rounded up
// to 16) and row count. A descriptor without a node is skipped, unless it
// is marked required: then false. False too for an archive whose feature
// table is unreadable, or no archive.
bool MeasureFeatureParameterSizes(const ShaderArchive* pArchive, std::uint32_t* pBytes, std::uint32_t* pRows);

// A class T with its feature chain. The chain lies behind the object in the
// same block; the decorator keeps its head and destroys it with itself.
template <class T> class CShaderDecorator final : public T {
public:
    CShaderDecorator() = default;
    ~CShaderDecorator() override { DestroyFeatureChain(m_pFeatureChain); }

    // Takes the chain built behind the object (none: nothing to drive).
    void AttachFeatureChain(ShaderFeatureComponent* pHead) { m_pFeatureChain = pHead; }
    ShaderFeatureComponent* GetFeatureChain() const { return m_pFeatureChain; }

    // The class's, then, when it succeeded, the chain's.
    bool Bind() override { return T::Bind() && BindFeatureChain(m_pFeatureChain, this); }
    // The chain's, then the class's.
    void Unbind() override
    {
        UnbindFeatureChain(m_pFeatureChain, this);
        T::Unbind();
    }
    // The parameter set refreshed when a working word changed, the program
    // selection updated, the chain's parameters, then the class's commit;
    // state bit 0x800 marks the commit while it runs.
    void CommitParameters() override
    {
        if (this->m_nStateFlags & kShaderStateWorkingChanged) RefreshShaderParameterSet(*this);
        this->m_nStateFlags |= kShaderStateAsyncCommit;
        UpdateShaderProgramSelection(this);
        UpdateFeatureChainParameters(m_pFeatureChain, this);
        T::CommitParameters();
        this->m_nStateFlags &= ~kShaderStateAsyncCommit;
    }
    ShaderFeatureComponent* FindFeatureComponent(const char* pszName) override
    {
        return vexa::FindFeatureComponent(m_pFeatureChain, pszName);
    }
    // The class's, then every component's.
    void SetSystemResource(std::uint32_t nType, const STextureView* pView, CResource* pResource) override
    {
        T::SetSystemResource(nType, pView, pResource);
        SetFeatureChainSystemResource(m_pFeatureChain, nType, const_cast<STextureView*>(pView), pResource, this);
    }
    bool Initialize() override { return T::Initialize() && InitializeFeatureChain(m_pFeatureChain, this); }
    void EnumerateParameters(ShaderBindingTable* pTables) override
    {
        T::EnumerateParameters(pTables);
        EnumerateFeatureChainParameters(m_pFeatureChain, this);
    }
    // A set selected during a commit that re-selects the programs at once
    // (state bits 0x800 and 0x4) gives the chain its parameters again.
    bool SelectParameterSet(std::uint32_t nIndex) override
    {
        if (!T::SelectParameterSet(nIndex)) return false;
        const std::uint32_t nBoth = kShaderStateAsyncCommit | kShaderStateReselectAtOnce;
        if ((this->m_nStateFlags & nBoth) == nBoth) UpdateFeatureChainParameters(m_pFeatureChain, this);
        return true;
    }

private:
    ShaderFeatureComponent* m_pFeatureChain = nullptr;
};

// The creator's arguments: the device; the prototype whose one reference
// the creator takes over; the caller's extra parameter blocks (the
// components' shared blocks come first, together at most 4); the allocator
// of the block; whether to create the programs at once, and whether that
// releases their bytecode; the shared context (none: the one shared context).
struct ShaderCreateRequest {
    CGraphicsDevice* m_pDevice = nullptr;
    CShader* m_pPrototype = nullptr;
    std::uint32_t m_nParameterBlocks = 0;
    ShaderParameterBlock* const* m_ppParameterBlocks = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    bool m_bCreatePrograms = false;
    bool m_bReleaseBytecode = false;
    ShaderSharedContext* m_pSharedContext = nullptr;
};

// How to make one class: its object sizes, its own option rows (none: the
// class has none) and its constructors, plain and decorated.
struct ShaderClassRecipe {
    std::size_t m_nPlainSize = 0;
    std::size_t m_nDecoratedSize = 0;
    const ShaderParameterNameTable* m_pOwnRows = nullptr;
    CShader* (*m_pfnConstructPlain)(void* pMemory) = nullptr;
    CShader* (*m_pfnConstructDecorated)(void* pMemory) = nullptr;
    // Gives a decorated shader its chain's head.
    void (*m_pfnAttachChain)(CShader* pDecorated, ShaderFeatureComponent* pHead) = nullptr;
};

// Measures, allocates, constructs (plain without component bytes,
// decorated otherwise), builds the chain, collects the components' blocks,
// sets the shader up from the prototype's archive and, when asked, creates
// its programs. The new shader with one reference, or none.
CShader* CreateShaderInOneBlock(const ShaderCreateRequest& request, const ShaderClassRecipe& recipe);

// The rows a class adds to its option block; none unless the class says.
template <class T> struct ShaderClassOwnRows {
    static const ShaderParameterNameTable* Get() { return nullptr; }
};

template <class T> ShaderClassRecipe MakeShaderClassRecipe()
{
    ShaderClassRecipe recipe;
    recipe.m_nPlainSize = sizeof(T);
    recipe.m_nDecoratedSize = sizeof(CShaderDecorator<T>);
    recipe.m_pOwnRows = ShaderClassOwnRows<T>::Get();
    recipe.m_pfnConstructPlain = [](void* pMemory) -> CShader* { return ::new (pMemory) T(); };
    recipe.m_pfnConstructDecorated = [](void* pMemory) -> CShader* { return ::new (pMemory) CShaderDecorator<T>(); };
    recipe.m_pfnAttachChain = [](CShader* pDecorated, ShaderFeatureComponent* pHead) {
        static_cast<CShaderDecorator<T>*>(pDecorated)->AttachFeatureChain(pHead);
    };
    return recipe;
}

// The creator of class T's render-state objects: (device, prototype whose
// reference the call takes over, count and array of extra parameter blocks,
// allocator, programs flag, program-creation argument (release the
// bytecode), shared context or none) -> the new shader or none.
template <class T>
CShader* CreateShaderThroughDecorator(CGraphicsDevice* pDevice, CShader* pPrototype, std::uint32_t nBlocks,
                                      ShaderParameterBlock* const* ppBlocks, IMemoryAllocator* pAllocator,
                                      std::uint32_t nPrograms, std::uint32_t nProgramArgument,
                                      ShaderSharedContext* pSharedContext)
{
    ShaderCreateRequest request;
    request.m_pDevice = pDevice;
    request.m_pPrototype = pPrototype;
    request.m_nParameterBlocks = nBlocks;
    request.m_ppParameterBlocks = ppBlocks;
    request.m_pAllocator = pAllocator;
    request.m_bCreatePrograms = nPrograms != 0;
    request.m_bReleaseBytecode = nProgramArgument != 0;
    request.m_pSharedContext = pSharedContext;
    return CreateShaderInOneBlock(request, MakeShaderClassRecipe<T>());
}

} // namespace vexa
