#pragma once
// Feature chains: the material feature components of a decorated shader,
// built in place one after another in a buffer behind the shader, and the
// drivers through which the shader's operations reach every component in
// chain order (see engine/gfx/material/MaterialFeatures.h).
//
// Each component takes its node's component size rounded up to a multiple
// of 16 bytes. Every driver takes the chain's head (never null: a shader
// without components has no chain) and reads a component's next pointer
// before it calls the component, so a component may end its life in the
// call (DestroyFeatureChain).

#include <cstddef>
#include <cstdint>

namespace vexa {

class CComputeTarget;
class CResource;
class CShader;
class IMemoryAllocator;
class ShaderArchive;
class ShaderFeatureComponent;
struct FeatureDescriptorTable;
struct ShaderParameterBlock;
struct ShaderParameterNameTable;

// Extra parameter blocks a shader binds beside its own.
inline constexpr std::uint32_t kMaxFeatureChainBlocks = 4;

// Builds the chain at pBuffer (16-byte aligned, sized by the caller from the
// same nodes' component sizes, each rounded up to 16):
// for the table's descriptors in order, then the extra ones, a descriptor
// whose feature is not registered or whose component size is 0 is skipped;
// otherwise its node constructs the component (descriptor, pArchive), which
// is linked behind the previous one with its descriptor. Stops with false at
// the first component that cannot be constructed (those built stay in the
// buffer); false also when none was built. Null entries of the extra
// array, or a null array, add nothing. The head
// is at pBuffer.
bool BuildFeatureChain(void* pBuffer, const FeatureDescriptorTable& table, const ShaderArchive* pArchive,
                       std::uint32_t nExtraCount, const std::uint8_t* const* apExtraDescriptors);
// The same over the archive's own descriptor table; false for an archive
// whose table runs past its body.
bool BuildFeatureChain(void* pBuffer, const ShaderArchive* pArchive, std::uint32_t nExtraCount,
                       const std::uint8_t* const* apExtraDescriptors);
// The same, and *ppHead = the first component built (null when none), on
// failure too: the components built before a failing one stay in the
// buffer, linked, and only the caller can destroy them.
bool BuildFeatureChain(void* pBuffer, const ShaderArchive* pArchive, std::uint32_t nExtraCount,
                       const std::uint8_t* const* apExtraDescriptors, ShaderFeatureComponent** ppHead);

// pNode = each component's LinkParameterNodes (pNode); the last node.
const ShaderParameterNameTable* LinkFeatureChainNodes(ShaderFeatureComponent* pHead,
                                                      const ShaderParameterNameTable* pNode);
// Destroy (1) on each component.
void DestroyFeatureChain(ShaderFeatureComponent* pHead);
// The first component that answers MatchName (name, hash of the name), or
// null. A null name is the empty name (hash 0).
ShaderFeatureComponent* FindFeatureComponent(ShaderFeatureComponent* pHead, const char* pszName);
// Asks each component for its shared parameter block; the non-null ones are
// stored in order while fewer than kMaxFeatureChainBlocks are stored. Returns
// how many non-null blocks there were, which may exceed what was stored.
std::uint32_t CollectFeatureChainResources(ShaderFeatureComponent* pHead,
                                           ShaderParameterBlock* (&apBlocks)[kMaxFeatureChainBlocks],
                                           IMemoryAllocator* pAllocator);

// Stop at the first component that answers false (the rest are not called).
bool InitializeFeatureChain(ShaderFeatureComponent* pHead, CShader* pShader);
bool BindFeatureChainCompute(ShaderFeatureComponent* pHead, CComputeTarget* pTarget, CShader* pShader);
bool BindFeatureChain(ShaderFeatureComponent* pHead, CShader* pShader);

// Every component, in chain order.
void UnbindFeatureChainCompute(ShaderFeatureComponent* pHead, CComputeTarget* pTarget, CShader* pShader);
void UnbindFeatureChain(ShaderFeatureComponent* pHead, CShader* pShader);
void UpdateFeatureChainParametersCompute(ShaderFeatureComponent* pHead, CComputeTarget* pTarget,
                                         CShader* pShader);
void UpdateFeatureChainParameters(ShaderFeatureComponent* pHead, CShader* pShader);
void EnumerateFeatureChainParameters(ShaderFeatureComponent* pHead, CShader* pShader);
void SetFeatureChainSystemResource(ShaderFeatureComponent* pHead, std::uint32_t nType, void* pView,
                                   CResource* pResource, CShader* pShader);

} // namespace vexa
